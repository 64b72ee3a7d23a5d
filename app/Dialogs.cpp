/*
 * Puts questions to the operator in modal Qt dialogs and turns the outcome into an optional file
 * name, a bool or an enum. The file dialogs are borrowed, so they must outlive this object, and
 * they keep their own state between calls. The save path also remembers the last accepted name.
 * The question boxes share one pattern: add the buttons, run the box, then compare the clicked
 * button with the stored pointers, where anything unmatched becomes the answer that discards
 * nothing.
 */
#include "Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

// Only the last extension is replaced: "job.v2.txt" with "dxf" gives "job.v2.dxf", and "job" gives
// "job.dxf". A name that is all extension counts as having none, so ".raw" becomes ".raw.dxf". The
// suffix is passed without its dot.
QString WithSuffix(const QString& fileName, const QString& suffix) {
    const QFileInfo info(fileName);
    // A path ending in a slash has no file name to extend and is returned unchanged.
    if (suffix.isEmpty() || info.fileName().isEmpty()) return fileName;
    const QString base = info.suffix().isEmpty() || info.completeBaseName().isEmpty()
                             ? info.fileName()
                             : info.completeBaseName();
    return info.dir().filePath(base + QLatin1Char('.') + suffix);
}

std::optional<QString> WidgetFileDialogs::AskSaveFileName(const QString& defaultSuffix,
                                                          const QString& filter) {
    // Both are set on every call because the save commands share this dialog and the previous one
    // may have left other values.
    m_save.setDefaultSuffix(defaultSuffix);
    m_save.setNameFilter(filter);
    // Offer the last chosen name again, folder included, after a cancel too,
    // since the dialog may have wandered elsewhere meanwhile; but with this
    // command's extension, so that Enter does not put a drawing in place of
    // the coordinate file of the same name.
    if (!m_lastSaveName.isEmpty()) m_save.selectFile(WithSuffix(m_lastSaveName, defaultSuffix));
    if (m_save.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = m_save.selectedFiles();
    // An accepted dialog without a usable name counts as a cancel; the list is tested first
    // because front() needs an element.
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    // Reached only with a non-empty name, so a cancel leaves the earlier one to be offered next
    // time.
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

MessageBoxes::RestoreAnswer WidgetMessageBoxes::AskRestore(const QString& text) {
    QMessageBox box(QMessageBox::Question, kMessageTitle, text, QMessageBox::NoButton, &m_parent);
    // The pointers are kept because exec gives no meaningful code for custom buttons; the box owns
    // the buttons, so they stay valid until the function returns.
    QPushButton* restore = box.addButton(QStringLiteral("Restore"), QMessageBox::AcceptRole);
    QPushButton* later = box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    QPushButton* discard = box.addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    box.setDefaultButton(restore);
    // Without an escape button Qt would take the one answer of the reject
    // role it finds, or ignore the close button.
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == restore) return RestoreAnswer::Restore;
    if (box.clickedButton() == discard) return RestoreAnswer::Discard;
    // Covers the Later button, Escape and the close button alike.
    return RestoreAnswer::Later;
}

bool WidgetMessageBoxes::ConfirmDiscard(const QString& text) {
    QMessageBox box(QMessageBox::Warning, kMessageTitle, text, QMessageBox::NoButton, &m_parent);
    QPushButton* discard = box.addButton(QMessageBox::Discard);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Enter lands on Cancel, so deleting takes a deliberate choice.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == discard;
}

MessageBoxes::CloseAnswer WidgetMessageBoxes::AskBeforeClose(const QString& text) {
    QMessageBox box(QMessageBox::Warning, kMessageTitle, text, QMessageBox::NoButton, &m_parent);
    QPushButton* save = box.addButton(QStringLiteral("Save Raw File"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QMessageBox::Discard);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Here Enter saves, while Escape keeps the window open.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // Only the answer is returned; the saving itself is left to the caller.
    if (box.clickedButton() == save) return CloseAnswer::SaveRawFile;
    if (box.clickedButton() == discard) return CloseAnswer::Discard;
    return CloseAnswer::Cancel;
}
