/*
 * Builds a fixed-width panel of three read-only text areas and turns its pages on a timer. The
 * constructor lays out the areas and starts the timer, but they stay empty until ShowAdvertPage
 * converts the two UTF-8 tables into the page lists. AdvertPageIndex is the shared state:
 * ShowAdvertPage sets it to 0, each tick moves it on, and ShowPage writes that entry of both lists
 * into the title and detail areas. Ticks leave the contact area alone.
 */
#include "UFrAdvert.h"

#include <QMenu>
#include <QPalette>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace {

// Page 0 names the product; pages 1 to 9 each present one of its features.
constexpr const char* kTitles[TFrPelmarinAdv::kPageCount] = {
    "Pelmarin 1", "محاسبه مساحت", "سرشکني پيمايش",   "تقاطع و امتداد", "تفکيک زمين",
    "ترسيم نقشه", "خروجي DXF",    "حجم عمليات خاکي", "منحني ميزان",    "گزارش آماده چاپ",
};

// Entry i belongs to entry i of kTitles, so both tables must be reordered together. A missing
// entry would still compile, as a null pointer, and show an empty page.
constexpr const char* kDetails[TFrPelmarinAdv::kPageCount] = {
    "نرم افزار Pelmarin همراه نقشه بردار براي محاسبات زميني و تهيه نقشه قطعات است.",
    "مساحت و محيط هر قطعه زمين را از مختصات گوشه هاي آن با دقت بالا به دست مي آورد.",
    "پيمايش هاي باز و بسته را سرشکن مي کند و خطاي بست زاويه و طول را گزارش مي دهد.",
    "محل برخورد خطوط و امتدادها را از روي مختصات نقاط به سادگي محاسبه مي کند.",
    "زمين را به قطعه هايي با مساحت دلخواه تقسيم مي کند و مختصات گوشه هاي تازه را مي دهد.",
    "نقاط را با نام، ارتفاع و کد آن ها روي صفحه رسم مي کند و قطعات را نمايش مي دهد.",
    "نقشه را براي باز کردن در نرم افزارهاي ترسيمي به صورت فايل DXF ذخيره مي کند.",
    "حجم خاکبرداري و خاکريزي را از روي نقاط برداشت شده و طرح محاسبه مي کند.",
    "منحني هاي ميزان را از نقاط ارتفاعي برداشت شده مي سازد و روي نقشه مي گذارد.",
    "از همه محاسبات گزارشي مرتب و آماده چاپ براي کارفرما تهيه مي کند.",
};

constexpr const char* kContact =
    "براي تماس با ما:     info@pelmarin.example.com     www.pelmarin.example.com     "
    "021-5550100     021-5550101";

// Every paragraph of the area in `direction`, its lines against the right edge.
void SetAreaText(QTextEdit* area, const QString& text) {
    // The text goes in first because the block format is merged into paragraphs that already
    // exist.
    area->setPlainText(text);
    QTextBlockFormat format;
    format.setLayoutDirection(area->layoutDirection());
    // Without AlignAbsolute Qt mirrors AlignRight in a right-to-left paragraph, which would put
    // the lines at the left edge.
    format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    QTextCursor cursor(area->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}

QTextEdit* MakeArea(QWidget* parent, int left, int top, int width, int height,
                    Qt::LayoutDirection direction, const QColor& background) {
    auto* area = new QTextEdit(parent);
    area->setGeometry(left, top, width, height);
    area->setReadOnly(true);
    area->setAcceptRichText(false);
    // Comes after setReadOnly, which sets these flags itself and would drop selection by keyboard.
    area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    area->setLineWrapMode(QTextEdit::WidgetWidth);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // SetAreaText reads this direction back for each paragraph it formats.
    area->setLayoutDirection(direction);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Base, background);
    area->setPalette(palette);
    return area;
}

}  // namespace

TFrPelmarinAdv::TFrPelmarinAdv(QWidget* parent) : QFrame(parent) {
    setFixedWidth(159);
    const QColor buttonFace = palette().color(QPalette::Button);
    const QColor light3d = palette().color(QPalette::Midlight);

    Timer1 = new QTimer(this);
    // The areas are stacked one pixel apart: the title ends at 39, the detail runs from 40 to 143,
    // and the contact text from 144 to 190. A change to one height has to move the areas below it.
    MemoDetail = MakeArea(this, 0, 40, 157, 103, Qt::RightToLeft, light3d);
    MemoTitle = MakeArea(this, 0, 0, 157, 39, Qt::RightToLeft, buttonFace);
    MemoAdd = MakeArea(this, 1, 144, 155, 46, Qt::LeftToRight, buttonFace);

    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setBold(true);
    MemoTitle->setFont(titleFont);
    // Starts from the area's own palette so that the background set by MakeArea is kept.
    QPalette titlePalette = MemoTitle->palette();
    titlePalette.setColor(QPalette::Text, QColor(0, 0, 128));
    MemoTitle->setPalette(titlePalette);

    for (QTextEdit* area : {MemoDetail, MemoTitle, MemoAdd}) {
        area->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(area, &QWidget::customContextMenuRequested, this, [this, area](QPoint at) {
            QMenu* menu = MakeContextMenu(area);
            // popup returns at once and the menu belongs to this caller, so it must delete itself;
            // otherwise each right click would leave one more behind.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // For a scroll area Qt reports the position in viewport coordinates, so the viewport
            // has to map it.
            menu->popup(area->viewport()->mapToGlobal(at));
        });
    }

    setTabOrder(MemoDetail, MemoTitle);
    setTabOrder(MemoTitle, MemoAdd);

    connect(Timer1, &QTimer::timeout, this, &TFrPelmarinAdv::Timer1Timer);
    Timer1->start(kTimerInterval);
}

QString TFrPelmarinAdv::ContactText() { return QString::fromUtf8(kContact); }

QMenu* TFrPelmarinAdv::MakeContextMenu(QTextEdit* area) {
    QMenu* menu = area->createStandardContextMenu();
    menu->addSeparator();
    // Connects signal to signal: choosing the entry only emits AboutRequested, and whoever listens
    // opens the box.
    menu->addAction(QStringLiteral("About Quorvane"), this, &TFrPelmarinAdv::AboutRequested);
    return menu;
}

void TFrPelmarinAdv::ShowAdvertPage() {
    AdvertPageIndex = 0;
    for (int i = 0; i < kPageCount; ++i) AdvertTitles[i] = QString::fromUtf8(kTitles[i]);
    for (int i = 0; i < kPageCount; ++i) AdvertDetails[i] = QString::fromUtf8(kDetails[i]);
    SetAreaText(MemoAdd, ContactText());
    ShowPage();
}

void TFrPelmarinAdv::Timer1Timer() {
    // Index 8 goes to 9 and index 9 back to 0, so the spare entry 10 is not reached.
    if (AdvertPageIndex >= kPageCount - 1)
        AdvertPageIndex = 0;
    else
        ++AdvertPageIndex;
    ShowPage();
}

// The index is used unchecked; both callers leave it between 0 and 9.
void TFrPelmarinAdv::ShowPage() {
    SetAreaText(MemoTitle, AdvertTitles[AdvertPageIndex]);
    SetAreaText(MemoDetail, AdvertDetails[AdvertPageIndex]);
}
