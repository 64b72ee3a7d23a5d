#include "UFTotalLink.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "CodePage.h"
#include "FileCommands.h"
#include "Instruments.h"
#include "LinkProgress.h"
#include "MapView.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "PortNames.h"
#include "RadioGroup.h"
#include "ReadAs.h"
#include "SerialLink.h"
#include "TextArea.h"
#include "UploadRecord.h"

namespace {

constexpr int kStatusDelayMs = 250;
// Each row of the instrument group after its first.
constexpr int kInstrumentRowHeight = 17;

// "1 line", "2 lines".
QString CountText(std::size_t count, const QString& noun) {
    return QStringLiteral("%1 %2%3").arg(count).arg(noun,
                                                    count == 1 ? QString() : QStringLiteral("s"));
}

const QString kReceivedLines = QStringLiteral("received lines");

// Fixed pitch, so that the 16-character columns of a dump line up.
QFont TextAreaFont(int pixelSize) {
#ifdef _WIN32
    QFont font(QStringLiteral("Courier New"));
#else
    QFont font(QStringLiteral("DejaVu Sans Mono"));
#endif
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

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
    button->setAutoDefault(false);
    return button;
}

std::string FileNameBytes(const QString& fileName) {
#ifdef _WIN32
    // The file layer takes UTF-8 names on Windows (OutputFile.h).
    return fileName.toUtf8().toStdString();
#else
    return QFile::encodeName(fileName).toStdString();
#endif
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
    SetAreaCodePage(SystemCodePage());

    BuildCommandPanel();
    BuildPages();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Panel1);

    // The command panel first, then the tab control.
    QWidget* order[] = {Button1,
                        RadioGroup2->Button(RadioGroup2->ItemIndex()),
                        Button2,
                        Button3,
                        Button4,
                        ComboBox1,
                        RadioGrInstrument->Button(RadioGrInstrument->ItemIndex()),
                        Button6,
                        Button7,
                        Button8,
                        ETimeOut,
                        PageControl1,
                        Memo1,
                        mStarter,
                        Memo2,
                        mEnder};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

TFTotalLink::~TFTotalLink() = default;

void TFTotalLink::BuildCommandPanel() {
    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);

    Button1 = MakeButton(Panel1, QStringLiteral("Start"), 3, 8, 168, 23);
    Button1->setStatusTip(QStringLiteral("آماده دريافت"));
    RadioGroup2 = new TRadioGroup(QStringLiteral("BaudRate"),
                                  {"1200", "2400", "4800", "9600", "19200", "38400"}, 2, Panel1);
    RadioGroup2->setGeometry(171, 32, 107, 81);
    RadioGroup2->SetItemIndex(kDefaultBaudIndex);
    Button2 = MakeButton(Panel1, QStringLiteral("Save Raw File"), 3, 31, 168, 27);
    Button2->setStatusTip(QStringLiteral("ذخيره فايل خام داده ها"));
    Button3 = MakeButton(Panel1, QStringLiteral("Save Coord File"), 3, 58, 168, 27);
    Button4 = MakeButton(Panel1, QStringLiteral("Save DXF File"), 3, 112, 168, 27);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(PortItems());
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setGeometry(174, 5, 102, 21);
    QStringList instruments;
    for (const Instrument& instrument : Instruments())
        instruments << QString::fromLatin1(instrument.Caption);
    // Four to a row, filled row by row: the first four keep their places and
    // each further instrument adds a row below them.
    RadioGrInstrument = new TRadioGroup(QStringLiteral("Instrument"), instruments, 4, Panel1,
                                        TRadioGroup::Fill::RowsFirst);
    const int instrumentRows = (RadioGrInstrument->Count() + 3) / 4;
    RadioGrInstrument->setGeometry(3, 139, 374, 37 + (instrumentRows - 1) * kInstrumentRowHeight);
    RadioGrInstrument->SetItemIndex(0);
    Button6 = MakeButton(Panel1, QStringLiteral("Save Ang File"), 3, 85, 168, 27);
    Button5 = MakeButton(Panel1, QStringLiteral("Read Autocogo file"), 184, 120, 97, 25);
    Button5->setFocusPolicy(Qt::NoFocus);
    Button5->setVisible(false);
    Button7 = MakeButton(Panel1, QStringLiteral("ارسال"), 288, 112, 73, 25);
    Button8 = MakeButton(Panel1, QStringLiteral("تبديل ارسال"), 288, 88, 75, 25);
    ETimeOut = new QLineEdit(QStringLiteral("5"), Panel1);
    ETimeOut->setGeometry(296, 24, 65, 21);
    LTimeOut = new QLabel(QStringLiteral("TimeOut:"), Panel1);
    LTimeOut->move(296, 8);
    LTimeOut->adjustSize();  // as wide as its caption in the font at hand
    // The panel never gets narrower than its controls reach, so that the
    // advertisement panel never covers them.
    Panel1->setMinimumWidth(kCommandPanelWidth);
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
}

void TFTotalLink::BuildPages() {
    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("دريافت"));
    PageControl1->addTab(TabSheet2, QStringLiteral("ارسال"));
    TabSheet3 = new QWidget;
    PageControl1->addTab(TabSheet3, QStringLiteral("نقشه"));
    PageControl1->setCurrentIndex(0);

    Memo1 = MakeTextArea(TabSheet1, false);
    LReceivedStatus = new QLabel(TabSheet1);
    LReceivedStatus->setContentsMargins(3, 1, 3, 1);
    LReceivedStatus->installEventFilter(this);
    readAsButton = new QPushButton(TabSheet1);
    readAsButton->setObjectName(QStringLiteral("readAsButton"));
    readAsButton->setVisible(false);
    connect(readAsButton, &QPushButton::clicked, this, &TFTotalLink::TakeReadAsHint);
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->addWidget(LReceivedStatus, 1);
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
    for (QPlainTextEdit* area : {Memo1, mStarter, Memo2, mEnder})
        area->document()->clearUndoRedoStacks();

    MapView1 = new MapView(TabSheet3);
    auto* mapLayout = new QVBoxLayout(TabSheet3);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->addWidget(MapView1);
    MapView1->SetSource([this] {
        return MapSource{ReceivedBytes(QStringLiteral("drawn")),
                         static_cast<InstrumentKind>(RadioGrInstrument->ItemIndex())};
    });
    connect(Memo1, &QPlainTextEdit::textChanged, MapView1, &MapView::MarkStale);
    connect(RadioGrInstrument, &TRadioGroup::Clicked, MapView1, &MapView::MarkStale);
}

void TFTotalLink::ScheduleReceivedStatus() {
    if (!m_statusTimer->isActive()) m_statusTimer->start();
}

void TFTotalLink::UpdateReceivedStatus() {
    m_statusTimer->stop();
    const int index = RadioGrInstrument->ItemIndex();
    if (index < 0 || index >= RadioGrInstrument->Count()) {
        const AreaCount count = CountAreaPoints(*Memo1, InstrumentKind::Sokkia, '.');
        LReceivedStatus->setText(CountText(count.lines, QStringLiteral("line")));
        return;
    }
    const auto kind = static_cast<InstrumentKind>(index);
    const char separator = LocaleDecimalSeparator();
    const AreaCount count = CountAreaPoints(*Memo1, kind, separator);
    std::optional<ReadAsHint> hint;
    if (count.points == 0 && count.lines > 0) {
        // Only the first lines: the hint never waits on a large dump.
        QTextBlock block = Memo1->document()->begin();
        hint = FindReadAs(
            [&](std::string& line) {
                if (!block.isValid()) return false;
                line = LineBytes(block).value_or(std::string());
                block = block.next();
                return true;
            },
            kind, separator);
    }
    m_readAsIndex = hint ? static_cast<int>(hint->Kind) : -1;
    LReceivedStatus->setText(CountText(count.lines, QStringLiteral("line")) + QStringLiteral(", ") +
                             QString::fromLatin1(PointsStatusText(count.points, kind, hint)));
    if (hint)
        readAsButton->setText(
            QStringLiteral("Read as %1").arg(QString::fromLatin1(InstrumentCaption(hint->Kind))));
    readAsButton->setVisible(hint.has_value());
    LReceivedStatus->setCursor(hint ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFTotalLink::TakeReadAsHint() {
    if (m_readAsIndex < 0 || m_readAsIndex >= RadioGrInstrument->Count()) return;
    RadioGrInstrument->SetItemIndex(m_readAsIndex);
    UpdateReceivedStatus();
}

bool TFTotalLink::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LReceivedStatus && event->type() == QEvent::MouseButtonRelease &&
        m_readAsIndex >= 0) {
        TakeReadAsHint();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

QStringList TFTotalLink::PortItems() {
    QStringList items;
    for (int i = 1; i <= 9; ++i) items << QStringLiteral("COM%1:").arg(i);
    for (const std::string& device : ListSerialDevices()) items << QString::fromStdString(device);
    return items;
}

void TFTotalLink::SetFileDialogs(FileDialogs* dialogs) {
    m_dialogs = dialogs ? dialogs : m_ownDialogs.get();
}

void TFTotalLink::SetMessageBoxes(MessageBoxes* boxes) {
    m_boxes = boxes ? boxes : m_ownBoxes.get();
}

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

void TFTotalLink::SaveWith(
    const QString& suffix,
    const std::function<void(const std::string& fileName, const std::string& text)>& save) {
    RunCommand([&] {
        const std::string text = ReceivedBytes(QStringLiteral("saved"));
        // The filter's entry reads just the extension; it lists files that have it.
        const std::optional<QString> fileName =
            m_dialogs->AskSaveFileName(suffix, QStringLiteral("%1 (*.%1)").arg(suffix));
        if (!fileName) return;
        save(FileNameBytes(*fileName), text);
    });
}

void TFTotalLink::Button2Click() {
    SaveWith(QStringLiteral("txt"), [](const std::string& fileName, const std::string& text) {
        SaveRawFile(fileName, text);
    });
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
            if (made.Failure) throw *made.Failure;
        },
        QDir::toNativeSeparators(*fileName));
}

void TFTotalLink::Button8Click() {
    RunCommand(
        [&] {
            const std::string text = ReceivedBytes(QStringLiteral("converted"));
            Memo2->clear();
            // The records of the lines before a failing one stay.
            const LinesMade made = UploadRecordsOf(text, LocaleDecimalSeparator());
            SetAreaLines(*Memo2, made.Lines);
            if (made.Failure) throw *made.Failure;
        },
        QStringLiteral("the ") + kReceivedLines);
}

void TFTotalLink::Button1Click() {
    RunCommand([&] {
        TakeLinkSettings(m_linkSettings, ComboBox1->currentText().toStdString(),
                         RadioGroup2->ItemIndex());
        LinkProgress progress(window(), Panel1);
        const LinkOutcome outcome =
            progress.Receive(m_linkSettings, ETimeOut->text().toStdString(), *Memo1);
        ShowLinkReport(*m_boxes, LinkReportOf(outcome));
    });
}

void TFTotalLink::Button7Click() {
    RunCommand([&] {
        TakeLinkSettings(m_linkSettings, ComboBox1->currentText().toStdString(),
                         RadioGroup2->ItemIndex());
        const QString verb = QStringLiteral("sent");
        const std::string header = AreaBytes(*mStarter, QStringLiteral("upload header"), verb);
        const std::string uploadText = AreaBytes(*Memo2, QStringLiteral("upload lines"), verb);
        const std::string trailer = AreaBytes(*mEnder, QStringLiteral("upload trailer"), verb);
        LinkProgress progress(window(), Panel1);
        const LinkOutcome outcome = progress.Send(m_linkSettings, ETimeOut->text().toStdString(),
                                                  header, uploadText, trailer);
        ShowLinkReport(*m_boxes, LinkReportOf(outcome));
    });
}
