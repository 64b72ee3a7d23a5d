#include "UFTotalLink.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

#include "FileCommands.h"
#include "LinkProgress.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "PortNames.h"
#include "RadioGroup.h"
#include "SerialLink.h"
#include "TextArea.h"
#include "UploadRecord.h"

namespace {

const QString kReceivedLines = QStringLiteral("received lines");

QPlainTextEdit* MakeTextArea(QWidget* parent, bool wraps) {
    auto* area = new QPlainTextEdit(parent);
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
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    m_ownDialogs = std::make_unique<WidgetFileDialogs>(*SaveDialog1, *OpenDialog1);
    m_ownBoxes = std::make_unique<WidgetMessageBoxes>(*this);
    m_dialogs = m_ownDialogs.get();
    m_boxes = m_ownBoxes.get();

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
    Panel1->setFixedHeight(177);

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
    RadioGrInstrument = new TRadioGroup(QStringLiteral("Instrument"),
                                        {"Sokkia", "Pentax CSV", "Zeiss R4", "Leica"}, 4, Panel1);
    RadioGrInstrument->setGeometry(3, 139, 374, 37);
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
    PageControl1->setCurrentIndex(0);

    Memo1 = MakeTextArea(TabSheet1, false);
    auto* receiveLayout = new QVBoxLayout(TabSheet1);
    receiveLayout->setContentsMargins(0, 0, 0, 0);
    receiveLayout->addWidget(Memo1);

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

    mStarter->setPlainText(BytesToAreaText(DefaultUploadHeader()));
    Memo2->setPlainText(BytesToAreaText(DefaultUploadLines()));
    mEnder->setPlainText(BytesToAreaText(DefaultUploadTrailer()));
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

void TFTotalLink::RunCommand(const std::function<void()>& command) {
    QString message;
    try {
        command();
        return;
    } catch (const NotANumber& e) {
        // The number text comes from a text area or a file: 8-bit text, which
        // may hold a NUL byte that a message box would end at.
        const std::string& bytes = e.message();
        message = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        message.replace(QChar(0), QChar(0x2400));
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
    if (index >= 0 && index <= 3) CurrentInstrument = static_cast<std::uint16_t>(index);
}

void TFTotalLink::Button5Click() {
    RunCommand([&] {
        const std::optional<QString> fileName = m_dialogs->AskOpenFileName();
        if (!fileName) return;
        std::vector<std::string> lines;
        try {
            ReadAutocogoFile(FileNameBytes(*fileName), LocaleDecimalSeparator(), lines);
        } catch (...) {
            // The lines read before the failing one stay.
            AppendAreaLines(*Memo1, lines);
            throw;
        }
        AppendAreaLines(*Memo1, lines);
    });
}

void TFTotalLink::Button8Click() {
    RunCommand([&] {
        const std::string text = ReceivedBytes(QStringLiteral("converted"));
        Memo2->clear();
        std::vector<std::string> records;
        try {
            ConvertToUploadRecords(text, LocaleDecimalSeparator(), records);
        } catch (...) {
            // The records of the lines before the failing one stay.
            SetAreaLines(*Memo2, records);
            throw;
        }
        SetAreaLines(*Memo2, records);
    });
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
