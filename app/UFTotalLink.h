#pragma once
// The link panel: every control the operator works with, and the commands its
// buttons run. The panel's controls hold all the working data: the received
// lines (Memo1), the upload header (mStarter), upload lines (Memo2) and
// trailer (mEnder), the port, baud rate, time-out and instrument.
//
// The names are those of the program's first, Delphi, form ("U" a unit, "T"
// a class, "F" a form or frame) and are kept so that the two read alike:
//   UFTotalLink      this unit, the link panel       TFTotalLink  its class
//   Panel1           the command panel (bottom)      PageControl1 the two tabs
//   TabSheet1/2      the tabs "دريافت" (receive) and "ارسال" (send)
//   Memo1            received lines                  Memo2        upload lines
//   mStarter/mEnder  upload header / trailer         ComboBox1    port box
//   RadioGroup2      "BaudRate"                      RadioGrInstrument "Instrument"
//   ETimeOut/LTimeOut the time-out box and its label
//   lineButton       "Line 8N1": data bits, parity, stop bits, flow control (LineDialog)
//   SaveDialog1/OpenDialog1 the save dialog of every save command / the import's
//   Button1 "Start" (receive)      Button2 "Save Raw File"   Button3 "Save Coord File"
//   Button4 "Save DXF File"        Button5 "Read Autocogo file" (hidden: the import)
//   Button6 "Save Ang File"        Button7 "ارسال" (send)    Button8 "تبديل ارسال" (convert)
//   ButtonNClick     the command of ButtonN; RadioGrInstrumentClick keeps CurrentInstrument

#include <QFrame>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "SerialLink.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;
class TRadioGroup;
class MapView;
class ChunkAppender;
class LinkProgress;
class RecoveryFile;

class TFTotalLink : public QFrame {
    Q_OBJECT
  public:
    explicit TFTotalLink(QWidget* parent = nullptr);
    ~TFTotalLink() override;

    QFrame* Panel1;
    QPushButton* Button1;
    TRadioGroup* RadioGroup2;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QComboBox* ComboBox1;
    TRadioGroup* RadioGrInstrument;
    QPushButton* Button6;
    QPushButton* Button5;
    QPushButton* Button7;
    QFileDialog* SaveDialog1;
    QFileDialog* OpenDialog1;
    QPushButton* Button8;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* mStarter;
    QPlainTextEdit* mEnder;
    QPlainTextEdit* Memo2;
    QLineEdit* ETimeOut;
    QLabel* LTimeOut;
    // "Line 8N1", under the baud rate: the line settings in short; it opens
    // the dialog that chooses them. Kept between runs. Where parity is left
    // to the port, a receive or send adds the port's own: "Line 8-1 (even)".
    QPushButton* lineButton;
    // The map tab, "نقشه": the received points drawn.
    QWidget* mapTab;
    MapView* mapView;
    // Under the received lines: what a coordinate file would hold,
    // "N lines, M points (Sokkia)", kept current as the lines change. With no
    // points, and another instrument that reads the first lines, it says so:
    // "8 lines, 0 points (Sokkia); read as Leica: 45 points"; clicking it,
    // or readAsButton beside it, chooses that instrument.
    QLabel* statusLine;
    QPushButton* readAsButton;

    // The command panel's width, at which every one of its controls is whole.
    static constexpr int kCommandPanelWidth = 385;

    // "Start": receive from the port into Memo1.
    void Button1Click();
    // "Save Raw File".
    void Button2Click();
    // "Save Coord File".
    void Button3Click();
    // "Save Ang File".
    void Button6Click();
    // "Save DXF File".
    void Button4Click();
    // Keeps CurrentInstrument in step with the instrument group.
    void RadioGrInstrumentClick();
    // "Read Autocogo file" (its button is hidden).
    void Button5Click();
    // "ارسال": transmit mStarter, Memo2 and mEnder.
    void Button7Click();
    // "تبديل ارسال": convert Memo1 into upload records in Memo2.
    void Button8Click();
    // The line button: asks for the line settings.
    void ChooseLineSettings();
    // Takes the line settings of `line` (port and baud rate aside) for the next
    // commands, and keeps them for the next run.
    void SetLineChoice(const LinkSettings& line);
    // Shows the line choice on the line button, with the parity the port had
    // when `check` knows it and the choice left parity to the port.
    void ShowLineChoice(const LineCheck& check);

    // The instrument last chosen in the instrument group, its index.
    std::uint16_t CurrentInstrument = 0;

    // PortName and BaudRate as the last receive or send command took them,
    // the line settings as last chosen.
    const LinkSettings& CurrentLinkSettings() const { return m_linkSettings; }

    // Where the panel asks for file names and shows messages. The panel keeps
    // its own real ones; these replace them (the caller keeps ownership;
    // nullptr goes back to the real ones).
    void SetFileDialogs(FileDialogs* dialogs);
    void SetMessageBoxes(MessageBoxes* boxes);

    // Every receive is kept in a recovery file in `folder` until the received
    // lines are saved with "Save Raw File" or discarded; by default the
    // user's data folder.
    void SetRecoveryFolder(const QString& folder);
    // At start: offers back each receive that a program left unsaved, oldest
    // first; "Restore" appends it to the received lines, "Later" keeps it for
    // the next start, "Discard" deletes it once confirmed (a declined
    // confirmation asks again).
    void OfferRecovery();
    // Whether the window may close now. Received lines changed since the
    // last save ask first: "Save Raw File", "Discard" or "Cancel". A receive
    // that runs is cancelled instead, and the window closed when it has ended.
    bool CanClose();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildCommandPanel();
    void BuildPages();
    // Runs `command`, showing what it throws in the error box. A number
    // error that knows its line names it in `numbersFrom` ("the received
    // lines", a file name).
    void RunCommand(const std::function<void()>& command, const QString& numbersFrom = QString());
    // Counts the received lines again soon; at once in UpdateReceivedStatus.
    void ScheduleReceivedStatus();
    void UpdateReceivedStatus();
    // Chooses the instrument the status line names after "read as".
    void TakeReadAsHint();
    // Asks for a save file name and writes it with `save`; true once written.
    bool SaveWith(
        const QString& suffix,
        const std::function<void(const std::string& fileName, const std::string& text)>& save);
    std::string ReceivedBytes(const QString& verb) const;
    // The received lines are saved or discarded: their recovery files go.
    void DropRecoveries();
    // "Save Raw File"; true once saved.
    bool SaveReceivedRaw();
    // Receives into Memo1 behind `progress`, keeping the bytes in a recovery
    // file as they come; `keepFailure` says why they could not be kept.
    LinkOutcome ReceiveKeeping(LinkProgress& progress, const LinkSettings& settings,
                               const std::string& timeOutText, QString& keepFailure);

    std::unique_ptr<WidgetFileDialogs> m_ownDialogs;
    std::unique_ptr<WidgetMessageBoxes> m_ownBoxes;
    FileDialogs* m_dialogs;
    MessageBoxes* m_boxes;
    LinkSettings m_linkSettings;
    QTimer* m_statusTimer;
    std::string m_recoveryFolder;
    // The receives in Memo1 since it was last saved.
    std::vector<std::unique_ptr<RecoveryFile>> m_recoveries;
    LinkProgress* m_receiving = nullptr;
    bool m_closeAfterReceive = false;
    int m_readAsIndex = -1;  // the instrument the status line offers, or -1
};
