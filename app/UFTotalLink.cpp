/*
 * The window's link panel: it receives an instrument's dump over a serial line into Memo1, writes
 * that text out as raw, coordinate, angle or DXF files, and converts it into records that can be
 * sent back. The constructor builds the command panel and then the three tabs, which rely on the
 * instrument group being there. Most commands run inside RunCommand, which turns an exception into
 * one error box, and the four save buttons share SaveWith. Received bytes are also kept in
 * recovery files, held in m_recoveries until the raw text is saved or the lines are discarded, so
 * receiving, saving, closing and the next start all work on that list.
 */
#include "UFTotalLink.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <ctime>
#include <exception>

#include "CodePage.h"
#include "FileCommands.h"
#include "Instruments.h"
#include "LineDialog.h"
#include "LinkProgress.h"
#include "MapView.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "PortBox.h"
#include "RadioGroup.h"
#include "ReadAs.h"
#include "RecoveryFile.h"
#include "SerialLink.h"
#include "TextArea.h"
#include "UploadRecord.h"
#include "WindowPlatform.h"

namespace {

// ScheduleReceivedStatus doesn't restart a running timer, so under a steady stream of changes the
// status is still counted about every 250 ms instead of waiting for a pause.
constexpr int kStatusDelayMs = 250;
// Each row of the instrument group after its first.
constexpr int kInstrumentRowHeight = 17;

// "1 line", "2 lines".
QString CountText(std::size_t count, const QString& noun) {
    // Only a count of 1 drops the "s", so an empty area reads "0 lines".
    return QStringLiteral("%1 %2%3").arg(count).arg(noun,
                                                    count == 1 ? QString() : QStringLiteral("s"));
}

const QString kReceivedLines = QStringLiteral("received lines");
const QString kUnsavedQuestion =
    QStringLiteral("The received lines have changed since they were last saved.");

// Fixed pitch, so that the 16-character columns of a dump line up.
QFont TextAreaFont(int pixelSize) {
    QFont font(FixedPitchFamily());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

// The size goes through QFontInfo because a font set in points reports a pixelSize of -1, while
// QFontInfo gives the pixels really used.
QPlainTextEdit* MakeTextArea(QWidget* parent, bool wraps) {
    auto* area = new ByteTextArea(parent);
    area->setFont(TextAreaFont(QFontInfo(parent->font()).pixelSize()));
    area->setLineWrapMode(wraps ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    area->setVerticalScrollBarPolicy(wraps ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    // No horizontal bar: the view still follows the caret sideways.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return area;
}

QPushButton* MakeButton(QWidget* parent, const QString& caption, int left, int top, int width,
                        int height) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(left, top, width, height);
    // In a dialog an auto-default button can be pressed by Enter typed in another field; these
    // buttons act only when pressed themselves.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TFTotalLink::TFTotalLink(QWidget* parent) : QFrame(parent) {
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    m_ownDialogs = std::make_unique<WidgetFileDialogs>(*SaveDialog1, *OpenDialog1);
    m_ownBoxes = std::make_unique<WidgetMessageBoxes>(*this);
    m_dialogs = m_ownDialogs.get();
    m_boxes = m_ownBoxes.get();
    // Has to come before BuildPages, which turns the default upload header, lines and trailer from
    // bytes into text under this code page.
    SetAreaCodePage(SystemCodePage());
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without a data folder m_recoveryFolder stays empty: OfferRecovery then does nothing, and a
    // receive goes on but warns that its bytes are not kept.
    if (!dataFolder.isEmpty()) SetRecoveryFolder(dataFolder + QStringLiteral("/recovery"));

    BuildCommandPanel();
    BuildPages();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Panel1);

    // The command panel first, then the tab control.
    QWidget* order[] = {Button1,      RadioGroup2->Button(RadioGroup2->ItemIndex()),
                        lineButton,   Button2,
                        Button3,      Button4,
                        ComboBox1,    RadioGrInstrument->Button(RadioGrInstrument->ItemIndex()),
                        Button6,      Button7,
                        Button8,      ETimeOut,
                        PageControl1, Memo1,
                        mStarter,     Memo2,
                        mEnder};
    // setTabOrder links two widgets at a time, so the loop starts at 1 and chains each entry to
    // the one before. A radio group takes part through the button that is checked now.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

TFTotalLink::~TFTotalLink() = default;

void TFTotalLink::BuildCommandPanel() {
    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);

    Button1 = MakeButton(Panel1, QStringLiteral("Start"), 3, 8, 168, 23);
    Button1->setStatusTip(QStringLiteral("آماده دريافت"));
    QStringList bauds;
    for (std::uint16_t rate : kBaudRates) bauds << QString::number(rate);
    RadioGroup2 = new TRadioGroup(QStringLiteral("BaudRate"), bauds, 2, Panel1);
    RadioGroup2->setGeometry(171, 32, 107, 81);
    RadioGroup2->SetItemIndex(kDefaultBaudIndex);
    Button2 = MakeButton(Panel1, QStringLiteral("Save Raw File"), 3, 31, 168, 27);
    Button2->setStatusTip(QStringLiteral("ذخيره فايل خام داده ها"));
    Button3 = MakeButton(Panel1, QStringLiteral("Save Coord File"), 3, 58, 168, 27);
    Button4 = MakeButton(Panel1, QStringLiteral("Save DXF File"), 3, 112, 168, 27);
    ComboBox1 = new PortBox(Panel1);
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setGeometry(174, 5, 102, 21);
    QStringList instruments;
    for (const Instrument& instrument : Instruments())
        instruments << QString::fromLatin1(instrument.Caption);
    // Four to a row, filled row by row: the first four keep their places and
    // each further instrument adds a row below them.
    RadioGrInstrument = new TRadioGroup(QStringLiteral("Instrument"), instruments, 4, Panel1,
                                        TRadioGroup::Fill::RowsFirst);
    // Rounds up to whole rows: 4 instruments give (4 + 3) / 4 = 1 row and a height of 37, 5 give 2
    // rows and 37 + 17 = 54.
    const int instrumentRows = (RadioGrInstrument->Count() + 3) / 4;
    RadioGrInstrument->setGeometry(3, 139, 374, 37 + (instrumentRows - 1) * kInstrumentRowHeight);
    RadioGrInstrument->SetItemIndex(0);
    Button6 = MakeButton(Panel1, QStringLiteral("Save Ang File"), 3, 85, 168, 27);
    Button5 = MakeButton(Panel1, QStringLiteral("Read Autocogo file"), 184, 120, 97, 25);
    Button5->setFocusPolicy(Qt::NoFocus);
    Button5->setVisible(false);
    Button7 = MakeButton(Panel1, QStringLiteral("ارسال"), 288, 112, 73, 25);
    Button8 = MakeButton(Panel1, QStringLiteral("تبديل ارسال"), 288, 88, 75, 25);
    ETimeOut = new QLineEdit(QString::number(kDefaultTimeOutSeconds), Panel1);
    ETimeOut->setGeometry(296, 24, 65, 21);
    LTimeOut = new QLabel(QStringLiteral("TimeOut:"), Panel1);
    LTimeOut->move(296, 8);
    LTimeOut->adjustSize();  // as wide as its caption in the font at hand
    // Under the baud rate, where the hidden import button sits.
    lineButton = MakeButton(Panel1, QStringLiteral("Line"), 171, 114, 107, 24);
    lineButton->setObjectName(QStringLiteral("lineButton"));
    LoadLineChoice(m_linkSettings);
    // The loaded fields are copied onto themselves here; the call is made for the button's caption
    // and tips, which SetLineChoice sets through ShowLineChoice.
    SetLineChoice(m_linkSettings);
    // The panel never gets narrower than its controls reach, so that the
    // advertisement panel never covers them.
    Panel1->setMinimumWidth(kCommandPanelWidth);
    // QRect::bottom() is top + height - 1, so one row gives 139 + 37 - 1 = 175 and a panel 177
    // high, one pixel more than the group needs. The group's geometry must be set before this.
    Panel1->setFixedHeight(RadioGrInstrument->geometry().bottom() + 2);

    connect(Button1, &QPushButton::clicked, this, &TFTotalLink::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFTotalLink::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFTotalLink::Button3Click);
    connect(Button6, &QPushButton::clicked, this, &TFTotalLink::Button6Click);
    connect(Button4, &QPushButton::clicked, this, &TFTotalLink::Button4Click);
    connect(RadioGrInstrument, &TRadioGroup::Clicked, this, &TFTotalLink::RadioGrInstrumentClick);
    connect(Button5, &QPushButton::clicked, this, &TFTotalLink::Button5Click);
    connect(Button7, &QPushButton::clicked, this, &TFTotalLink::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TFTotalLink::Button8Click);
    connect(lineButton, &QPushButton::clicked, this, &TFTotalLink::ChooseLineSettings);
}

// Builds the receive, send and map tabs. The status line, the hint button and the timer must all
// exist before the first UpdateReceivedStatus, which uses all three.
void TFTotalLink::BuildPages() {
    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("دريافت"));
    PageControl1->addTab(TabSheet2, QStringLiteral("ارسال"));
    mapTab = new QWidget;
    mapTab->setObjectName(QStringLiteral("mapTab"));
    PageControl1->addTab(mapTab, QStringLiteral("نقشه"));
    PageControl1->setCurrentIndex(0);

    Memo1 = MakeTextArea(TabSheet1, false);
    statusLine = new QLabel(TabSheet1);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusLine->setContentsMargins(3, 1, 3, 1);
    // The words of observations and of lines not read run longer than the
    // window is wide: they go on in a second line rather than off the edge.
    statusLine->setWordWrap(true);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release and takes the
    // hint from there.
    statusLine->installEventFilter(this);
    // A long status wraps within the tab (the whole of it in the tooltip too)
    // rather than widening the window.
    statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    readAsButton = new QPushButton(TabSheet1);
    readAsButton->setObjectName(QStringLiteral("readAsButton"));
    readAsButton->setVisible(false);
    // As tall as the button, so that the status line and the received lines
    // above it stay put when the button comes and goes.
    statusLine->setMinimumHeight(readAsButton->sizeHint().height());
    connect(readAsButton, &QPushButton::clicked, this, &TFTotalLink::TakeReadAsHint);
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->addWidget(statusLine, 1);
    statusRow->addWidget(readAsButton);
    auto* receiveLayout = new QVBoxLayout(TabSheet1);
    receiveLayout->setContentsMargins(0, 0, 0, 0);
    receiveLayout->setSpacing(0);
    receiveLayout->addWidget(Memo1, 1);
    receiveLayout->addLayout(statusRow);

    // Counted at most every so often, never per keystroke: each count reads
    // only the lines changed since the last one, but walks them all.
    m_statusTimer = new QTimer(this);
    m_statusTimer->setSingleShot(true);
    m_statusTimer->setInterval(kStatusDelayMs);
    connect(m_statusTimer, &QTimer::timeout, this, &TFTotalLink::UpdateReceivedStatus);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TFTotalLink::ScheduleReceivedStatus);
    connect(RadioGrInstrument, &TRadioGroup::Clicked, this, &TFTotalLink::ScheduleReceivedStatus);
    // Called directly, since no text change has started the timer yet and the status line would
    // otherwise stay blank until the first edit.
    UpdateReceivedStatus();

    mStarter = MakeTextArea(TabSheet2, false);
    mStarter->setFixedHeight(86);
    mEnder = MakeTextArea(TabSheet2, false);
    mEnder->setFixedHeight(29);
    Memo2 = MakeTextArea(TabSheet2, true);
    auto* sendLayout = new QVBoxLayout(TabSheet2);
    sendLayout->setContentsMargins(0, 0, 0, 0);
    sendLayout->setSpacing(0);
    sendLayout->addWidget(mStarter);
    sendLayout->addWidget(Memo2, 1);
    sendLayout->addWidget(mEnder);

    SetAreaBytes(*mStarter, DefaultUploadHeader());
    SetAreaBytes(*Memo2, DefaultUploadLines());
    SetAreaBytes(*mEnder, DefaultUploadTrailer());
    // Without this, the operator's first undo could take the default upload texts away again.
    for (QPlainTextEdit* area : {Memo1, mStarter, Memo2, mEnder})
        area->document()->clearUndoRedoStacks();

    mapView = new MapView(mapTab);

    mapView->setObjectName(QStringLiteral("mapView"));
    auto* mapLayout = new QVBoxLayout(mapTab);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->addWidget(mapView);
    // The view fetches text and instrument through this callback, so it gets them as they are at
    // that moment. A character without a byte makes ReceivedBytes throw UnsavableText out of the
    // callback into the view, with "drawn" as the verb of the message.
    mapView->SetSource([this] {
        return MapSource{ReceivedBytes(QStringLiteral("drawn")),
                         static_cast<InstrumentKind>(RadioGrInstrument->ItemIndex())};
    });
    // The text and the instrument are the two inputs of MapSource, so a change of either makes the
    // map stale.
    connect(Memo1, &QPlainTextEdit::textChanged, mapView, &MapView::MarkStale);
    connect(RadioGrInstrument, &TRadioGroup::Clicked, mapView, &MapView::MarkStale);
}

void TFTotalLink::ScheduleReceivedStatus() {
    if (!m_statusTimer->isActive()) m_statusTimer->start();
}

void TFTotalLink::UpdateReceivedStatus() {
    // A direct call, as from TakeReadAsHint, makes a count that is still pending needless.
    m_statusTimer->stop();
    const int index = RadioGrInstrument->ItemIndex();
    if (index < 0 || index >= RadioGrInstrument->Count()) {
        // With no valid instrument only the number of lines is shown; the kind and the separator
        // merely fill the parameters, and the points counted under them are not used.
        const AreaCount count = CountAreaPoints(*Memo1, InstrumentKind::Sokkia, '.');
        statusLine->setText(CountText(count.lines, QStringLiteral("line")));
        statusLine->setToolTip(statusLine->text());
        return;
    }
    // The group's buttons stand in the order of Instruments(), and the index is used as the
    // InstrumentKind value here and in the save commands, so the table and the enum must keep the
    // same order.
    const auto kind = static_cast<InstrumentKind>(index);
    const char separator = LocaleDecimalSeparator();
    const AreaCount count = CountAreaPoints(*Memo1, kind, separator);
    std::optional<ReadAsHint> hint;
    // Another instrument is looked for only when there are lines and none of them gives a point
    // under the chosen one; a single point is enough to drop the hint.
    if (count.points == 0 && count.lines > 0) {
        // Only the first lines: the hint never waits on a large dump.
        QTextBlock block = Memo1->document()->begin();
        // FindReadAs pulls lines through this callback until it has enough or gets false at the
        // end of the document. A line with a character that has no byte is handed over as empty
        // text, so it doesn't end the search.
        hint = FindReadAs(
            [&](std::string& line) {
                if (!block.isValid()) return false;
                line = LineBytes(block).value_or(std::string());
                block = block.next();
                return true;
            },
            kind, separator);
    }
    // -1 stands for no hint; eventFilter and TakeReadAsHint both test for it, so a click on the
    // plain status line does nothing.
    m_readAsIndex = hint ? static_cast<int>(hint->Kind) : -1;
    statusLine->setText(CountText(count.lines, QStringLiteral("line")) + QStringLiteral(", ") +
                        BytesToAreaText(PointsStatusText(count.tally, kind, hint, separator)));
    statusLine->setToolTip(statusLine->text());
    if (hint)
        readAsButton->setText(
            QStringLiteral("Read as %1").arg(QString::fromLatin1(InstrumentCaption(hint->Kind))));
    readAsButton->setVisible(hint.has_value());
    statusLine->setCursor(hint ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFTotalLink::TakeReadAsHint() {
    if (m_readAsIndex < 0 || m_readAsIndex >= RadioGrInstrument->Count()) return;
    RadioGrInstrument->SetItemIndex(m_readAsIndex);
    // Recounts at once instead of waiting for the timer, so that the points, the hint and its
    // button match the new instrument right after the click.
    UpdateReceivedStatus();
}

// Takes the release on the status line only while a hint is shown; other events go on to QFrame,
// so the label otherwise behaves as usual.
bool TFTotalLink::eventFilter(QObject* watched, QEvent* event) {
    if (watched == statusLine && event->type() == QEvent::MouseButtonRelease &&
        m_readAsIndex >= 0) {
        TakeReadAsHint();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void TFTotalLink::SetFileDialogs(FileDialogs* dialogs) {
    // The panel does not own what is passed in, so it must outlive its use here; null puts the
    // panel's own dialogs back. SetMessageBoxes works the same way.
    m_dialogs = dialogs ? dialogs : m_ownDialogs.get();
}

void TFTotalLink::SetMessageBoxes(MessageBoxes* boxes) {
    m_boxes = boxes ? boxes : m_ownBoxes.get();
}

// Runs the command and shows at most one error box. Handlers are tried in order, so the two
// specific ones stand before std::exception, which also takes UnsavableText. `numbersFrom` names
// the text that a NotANumber's line index counts in; when it is empty, no line is added to the
// message. What is not a std::exception passes through to the caller.
void TFTotalLink::RunCommand(const std::function<void()>& command, const QString& numbersFrom) {
    QString message;
    try {
        command();
        return;
    } catch (const NotANumber& e) {
        // The number text comes from a text area or a file: 8-bit text, which
        // may hold a NUL byte that a message box would end at.
        message = BytesToAreaText(e.message());
        message.replace(QChar(0), QChar(0x2400));
        if (e.lineIndex() && !numbersFrom.isEmpty())
            message += QStringLiteral("\n") + QString::fromStdString(FailedLineText(
                                                  *e.lineIndex(), numbersFrom.toStdString()));
    } catch (const InvalidTimeOut& e) {
        message = QString::fromUtf8(e.what()) + QStringLiteral("\nIn the TimeOut box.");
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    m_boxes->ShowError(message);
}

std::string TFTotalLink::ReceivedBytes(const QString& verb) const {
    return AreaBytes(*Memo1, kReceivedLines, verb);
}

// Returns true only once `save` has come back without throwing; a cancelled dialog and a failure
// already shown by RunCommand both give false.
bool TFTotalLink::SaveWith(
    const QString& suffix,
    const std::function<void(const std::string& fileName, const std::string& text)>& save) {
    bool saved = false;
    RunCommand([&] {
        // Read before the dialog opens, so a character that cannot be saved is reported before the
        // operator has picked a file name.
        const std::string text = ReceivedBytes(QStringLiteral("saved"));
        // The filter's entry reads just the extension; it lists files that have it.
        const std::optional<QString> fileName =
            m_dialogs->AskSaveFileName(suffix, QStringLiteral("%1 (*.%1)").arg(suffix));
        if (!fileName) return;
        save(FileNameBytes(*fileName), text);
        saved = true;
    });
    return saved;
}

void TFTotalLink::Button2Click() { SaveReceivedRaw(); }

bool TFTotalLink::SaveReceivedRaw() {
    const bool saved = SaveWith(
        QStringLiteral("txt"),
        [](const std::string& fileName, const std::string& text) { SaveRawFile(fileName, text); });
    // Only the raw file holds the lines as they are: the other files are
    // made from them and leave out what is no point or angle.
    if (saved) {
        // The modified flag is what CanClose goes by: cleared here, it lets the window close
        // without a question until the lines change again.
        Memo1->document()->setModified(false);
        DropRecoveries();
    }
    return saved;
}

void TFTotalLink::SetRecoveryFolder(const QString& folder) {
    m_recoveryFolder = FileNameBytes(folder);
}

void TFTotalLink::DropRecoveries() {
    for (auto& file : m_recoveries) {
        try {
            file->Remove();
        } catch (const FileError&) {
            // Left behind, it is offered again at the next start: no harm.
        }
    }
    // The list is emptied even when a removal failed, so a later save or close does not try that
    // file again.
    m_recoveries.clear();
}

void TFTotalLink::OfferRecovery() {
    if (m_recoveryFolder.empty()) return;
    for (auto& file : TakePendingReceives(m_recoveryFolder)) {
        const QString question =
            QString::fromStdString(RestoreQuestion(file->Size(), file->Started()));
        MessageBoxes::RestoreAnswer answer = m_boxes->AskRestore(question);
        // A discard has to be confirmed. Refusing brings the first question back, so the loop ends
        // with Restore, Later or a confirmed Discard, and nothing is removed by one stray click.
        while (answer == MessageBoxes::RestoreAnswer::Discard &&
               !m_boxes->ConfirmDiscard(
                   QString::fromStdString(DiscardQuestion(file->Size(), file->Started()))))
            answer = m_boxes->AskRestore(question);
        switch (answer) {
            case MessageBoxes::RestoreAnswer::Later:
                // Let go of, not removed: the next start offers it again.
                file.reset();
                break;
            case MessageBoxes::RestoreAnswer::Discard:
                try {
                    file->Remove();
                } catch (const FileError&) {
                    // Offered again at the next start.
                }
                break;
            case MessageBoxes::RestoreAnswer::Restore:
                RunCommand([&] {
                    // The file joins m_recoveries only after its bytes are in the area. If reading
                    // throws, RunCommand reports it and the file stays out of the list, so a later
                    // save does not remove bytes that were never restored.
                    ChunkAppender(*Memo1).Append(file->ReadBytes());
                    m_recoveries.push_back(std::move(file));
                });
                break;
        }
    }
}

// Returns whether the window may close now. During a receive the answer is no: the receive is
// cancelled and m_closeAfterReceive set, and Button1Click closes the window again once the receive
// has ended, when m_receiving is null and the questions below can be asked.
bool TFTotalLink::CanClose() {
    if (m_receiving) {
        m_closeAfterReceive = true;
        m_receiving->Cancel();
        return false;
    }
    const QTextDocument* lines = Memo1->document();
    // Unchanged or empty text leaves nothing to ask about, so the recovery files go without a
    // question.
    if (!lines->isModified() || lines->isEmpty()) {
        DropRecoveries();
        return true;
    }
    switch (m_boxes->AskBeforeClose(kUnsavedQuestion)) {
        case MessageBoxes::CloseAnswer::SaveRawFile:
            // A save that fails or is cancelled returns false and so keeps the window open with
            // its lines.
            return SaveReceivedRaw();
        case MessageBoxes::CloseAnswer::Discard:
            DropRecoveries();
            return true;
        case MessageBoxes::CloseAnswer::Cancel:
            break;
    }
    return false;
}

void TFTotalLink::Button3Click() {
    const auto kind = static_cast<InstrumentKind>(RadioGrInstrument->ItemIndex());
    SaveWith(QStringLiteral("txt"), [kind](const std::string& fileName, const std::string& text) {
        SaveCoordFile(fileName, text, kind, LocaleDecimalSeparator());
    });
}

void TFTotalLink::Button6Click() {
    SaveWith(QStringLiteral("txt"), [this](const std::string& fileName, const std::string& text) {
        SaveAngFile(fileName, text, CurrentInstrument);
    });
}

void TFTotalLink::Button4Click() {
    const auto kind = static_cast<InstrumentKind>(RadioGrInstrument->ItemIndex());
    SaveWith(QStringLiteral("dxf"), [kind](const std::string& fileName, const std::string& text) {
        SaveDxfFile(fileName, text, kind, LocaleDecimalSeparator());
    });
}

void TFTotalLink::RadioGrInstrumentClick() {
    const int index = RadioGrInstrument->ItemIndex();
    // An index outside the group, such as -1 for no choice, leaves CurrentInstrument at the last
    // valid instrument.
    if (index >= 0 && index < RadioGrInstrument->Count())
        CurrentInstrument = static_cast<std::uint16_t>(index);
}

void TFTotalLink::Button5Click() {
    const std::optional<QString> fileName = m_dialogs->AskOpenFileName();
    if (!fileName) return;
    RunCommand(
        [&] {
            // The lines read before a failing one stay.
            const LinesMade made =
                AutocogoLinesOf(FileNameBytes(*fileName), LocaleDecimalSeparator());
            AppendAreaLines(*Memo1, made.Lines);
            // Thrown only after the good lines are in the area. RunCommand then adds the failing
            // line's number and the file's path to the message.
            if (made.Failure) throw *made.Failure;
        },
        QDir::toNativeSeparators(*fileName));
}

void TFTotalLink::Button8Click() {
    RunCommand(
        [&] {
            // Taken before Memo2 is cleared, so a received character without a byte stops the
            // command with the old upload lines still in place.
            const std::string text = ReceivedBytes(QStringLiteral("converted"));
            Memo2->clear();
            // The records of the lines before a failing one stay.
            const LinesMade made = UploadRecordsOf(text, LocaleDecimalSeparator());
            SetAreaLines(*Memo2, made.Lines);
            if (made.Failure) throw *made.Failure;
        },
        QStringLiteral("the ") + kReceivedLines);
}

void TFTotalLink::ChooseLineSettings() {
    LineDialog dialog(m_linkSettings, this);
    if (dialog.exec() == QDialog::Accepted) SetLineChoice(dialog.Chosen(m_linkSettings));
}

// Copies just the four line fields, so the port and baud rate in m_linkSettings stay as they were,
// and stores the choice at once.
void TFTotalLink::SetLineChoice(const LinkSettings& line) {
    m_linkSettings.DataBits = line.DataBits;
    m_linkSettings.Parity = line.Parity;
    m_linkSettings.StopBits = line.StopBits;
    m_linkSettings.Flow = line.Flow;
    SaveLineChoice(m_linkSettings);
    // What a port made of the choice before is no longer known.
    ShowLineChoice(LineCheck());
}

void TFTotalLink::ShowLineChoice(const LineCheck& check) {
    const QString text = LineChoiceText(m_linkSettings, check);
    lineButton->setToolTip(text);
    lineButton->setStatusTip(text);
    // The line in short, as much of it as the button's fixed place holds; the
    // whole of it in the tip.
    for (const std::string& caption : LineSettingsTexts(m_linkSettings, check)) {
        lineButton->setText(QStringLiteral("Line ") + QString::fromLatin1(caption.c_str()));
        if (lineButton->sizeHint().width() <= lineButton->width()) break;
    }
}

void TFTotalLink::Button1Click() {
    RunCommand([&] {
        // Puts the port and baud rate now chosen into m_linkSettings, beside the line fields that
        // SetLineChoice keeps there.
        TakeLinkSettings(m_linkSettings, ComboBox1->currentText().toStdString(),
                         RadioGroup2->ItemIndex());
        LinkProgress progress(window(), Panel1);
        QString keepFailure;
        const LinkOutcome outcome =
            ReceiveKeeping(progress, m_linkSettings, ETimeOut->text().toStdString(), keepFailure);
        ShowLineChoice(outcome.line);
        if (progress.Interrupted()) return;  // the program ends: the bytes wait in their file
        // A close comes in through CanClose, a quit through the progress object; either one leaves
        // out the link report.
        const bool closing = m_closeAfterReceive || progress.QuitRequested();
        if (!closing) ShowLinkReport(*m_boxes, LinkReportOf(outcome));
        // Said before a close or a quit too: the operator then knows that
        // the lines asked about exist nowhere else.
        if (!keepFailure.isEmpty())
            m_boxes->ShowWarning(
                QStringLiteral("The received bytes are not kept against a crash: ") + keepFailure);
        if (closing) {
            // Closed or asked to quit meanwhile: that goes on now, asking
            // about the lines as ever.
            if (progress.QuitRequested())
                QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
            else
                QTimer::singleShot(0, window(), &QWidget::close);
            m_closeAfterReceive = false;
        }
    });
}

// Receives into Memo1 while writing each chunk to a recovery file as well. Trouble with that file
// never ends the receive: it comes back as text in `keepFailure`, which is empty when all went
// well. If the receive itself throws, the file is still finished and the exception goes on to
// RunCommand.
LinkOutcome TFTotalLink::ReceiveKeeping(LinkProgress& progress, const LinkSettings& settings,
                                        const std::string& timeOutText, QString& keepFailure) {
    // Called only for the exception it throws on a bad text, before a recovery file is made;
    // Receive gets the text itself.
    LinkTimeOutSeconds(timeOutText);  // a time-out that cannot be used keeps nothing
    std::unique_ptr<RecoveryFile> recovery;
    std::string failure;
    try {
        // Thrown to reach the handler just below, so a missing folder and a file that cannot be
        // made are both reported through `failure`.
        if (m_recoveryFolder.empty()) throw FileError("the system names no data folder");
        recovery = RecoveryFile::Create(m_recoveryFolder, std::time(nullptr));
        recovery->SyncEvery(std::chrono::seconds(1));
    } catch (const FileError& e) {
        failure = e.what();
        recovery.reset();
    }
    // On the receive's thread: a failure stops the keeping, never the receive.
    bool appending = recovery != nullptr;
    auto keep = [&](std::string_view chunk) {
        if (!appending) return;
        try {
            recovery->Append(chunk);
        } catch (const FileError& e) {
            // After the first failed write the later chunks are skipped, so the file never holds
            // text with a gap in the middle.
            appending = false;
            failure = e.what();
        }
    };
    // However the receive ends, what came stays kept until saved or discarded.
    auto finish = [&] {
        // Cleared on both ways out, since CanClose would otherwise call Cancel on a progress
        // object that no longer exists.
        m_receiving = nullptr;
        if (!recovery) return;
        try {
            recovery->Finish();
        } catch (const FileError& e) {
            // An earlier failure is kept, as it tells why the keeping stopped; one from Finish
            // counts only when there was none before.
            if (failure.empty()) failure = e.what();
        }
        if (recovery->Size() > 0) {
            m_recoveries.push_back(std::move(recovery));
            return;
        }
        try {
            recovery->Remove();
        } catch (const FileError&) {
            // An empty one is removed at the next start.
        }
    };
    m_receiving = &progress;
    LinkOutcome outcome;
    try {
        outcome = progress.Receive(settings, timeOutText, *Memo1, keep);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    keepFailure = QString::fromUtf8(failure.c_str());
    return outcome;
}

void TFTotalLink::Button7Click() {
    RunCommand([&] {
        TakeLinkSettings(m_linkSettings, ComboBox1->currentText().toStdString(),
                         RadioGroup2->ItemIndex());
        const QString verb = QStringLiteral("sent");
        // All three areas become bytes before the link is opened, so a character without a byte in
        // the trailer stops the command before any of the header has been sent.
        const std::string header = AreaBytes(*mStarter, QStringLiteral("upload header"), verb);
        const std::string uploadText = AreaBytes(*Memo2, QStringLiteral("upload lines"), verb);
        const std::string trailer = AreaBytes(*mEnder, QStringLiteral("upload trailer"), verb);
        LinkProgress progress(window(), Panel1);
        const LinkOutcome outcome = progress.Send(m_linkSettings, ETimeOut->text().toStdString(),
                                                  header, uploadText, trailer);
        ShowLineChoice(outcome.line);
        ShowLinkReport(*m_boxes, LinkReportOf(outcome));
    });
}
