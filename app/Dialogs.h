#pragma once
// What the link panel asks of the operator: file names and messages. The panel
// talks to these interfaces only, so that tests can answer in place of a person.

#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    // A file name to save to, or nullopt when the operator cancels. The dialog
    // offers the name chosen last time, by any save command, with
    // `defaultSuffix` in place of its extension, and asks before it lets an
    // existing file be chosen.
    virtual std::optional<QString> AskSaveFileName(const QString& defaultSuffix,
                                                   const QString& filter) = 0;
    // A file to read, or nullopt when the operator cancels.
    virtual std::optional<QString> AskOpenFileName() = 0;
};

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // A modal message with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // A modal message with a warning icon and an OK button: the command ended
    // short of what was asked (cancelled, the link broke), what it did is kept.
    virtual void ShowWarning(const QString& text) = 0;
    // A modal error box: a command failed with `text`.
    virtual void ShowError(const QString& text) = 0;
    // At start, about a receive that was never saved. Later keeps it for the
    // next start; Escape and the close button mean Later, so that no key
    // loses a receive.
    enum class RestoreAnswer { Restore, Later, Discard };
    virtual RestoreAnswer AskRestore(const QString& text) = 0;
    // Asked once more before a receive is deleted for good: true for
    // "Discard"; "Cancel", Escape and the close button give false.
    virtual bool ConfirmDiscard(const QString& text) = 0;
    // Before the window closes with received lines not saved.
    enum class CloseAnswer { SaveRawFile, Discard, Cancel };
    virtual CloseAnswer AskBeforeClose(const QString& text) = 0;
};

// The real dialogs: one save dialog shared by every save command and one open
// dialog, both owned by the caller.
class WidgetFileDialogs : public FileDialogs {
  public:
    WidgetFileDialogs(QFileDialog& saveDialog, QFileDialog& openDialog)
        : m_save(saveDialog), m_open(openDialog) {}
    std::optional<QString> AskSaveFileName(const QString& defaultSuffix,
                                           const QString& filter) override;
    std::optional<QString> AskOpenFileName() override;

  private:
    QFileDialog& m_save;
    QFileDialog& m_open;
    QString m_lastSaveName;
};

class WidgetMessageBoxes : public MessageBoxes {
  public:
    explicit WidgetMessageBoxes(QWidget& parent) : m_parent(parent) {}
    void ShowMessage(const QString& text) override;
    void ShowWarning(const QString& text) override;
    void ShowError(const QString& text) override;
    // Buttons "Restore", "Later" and "Discard".
    RestoreAnswer AskRestore(const QString& text) override;
    // Buttons "Discard" and "Cancel", Cancel the default.
    bool ConfirmDiscard(const QString& text) override;
    // Buttons "Save Raw File", "Discard" and "Cancel"; Escape cancels.
    CloseAnswer AskBeforeClose(const QString& text) override;

  private:
    QWidget& m_parent;
};

// `fileName` with its extension (the part after the last dot of its last
// part) replaced by `suffix`, or `suffix` added where it has none.
QString WithSuffix(const QString& fileName, const QString& suffix);

// The title of every message and error box.
inline const QString kMessageTitle = QStringLiteral("Quorvane");
