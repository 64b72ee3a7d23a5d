#include "Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

std::optional<QString> WidgetFileDialogs::AskSaveFileName(const QString& defaultSuffix,
                                                          const QString& filter) {
    m_save.setDefaultSuffix(defaultSuffix);
    m_save.setNameFilter(filter);
    // Offer the last chosen name again, folder and extension included; after a
    // cancel too, since the dialog may have wandered elsewhere meanwhile.
    if (!m_lastSaveName.isEmpty()) m_save.selectFile(m_lastSaveName);
    if (m_save.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = m_save.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    m_lastSaveName = chosen.front();
    return m_lastSaveName;
}

std::optional<QString> WidgetFileDialogs::AskOpenFileName() {
    if (m_open.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = m_open.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return chosen.front();
}

void WidgetMessageBoxes::ShowMessage(const QString& text) {
    QMessageBox::information(&m_parent, kMessageTitle, text);
}

void WidgetMessageBoxes::ShowWarning(const QString& text) {
    QMessageBox::warning(&m_parent, kMessageTitle, text);
}

void WidgetMessageBoxes::ShowError(const QString& text) {
    QMessageBox::critical(&m_parent, kMessageTitle, text);
}
