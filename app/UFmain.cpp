#include "UFmain.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QTextEdit>

#include "UFTotalLink.h"
#include "UFrAdvert.h"

// The icon lives in this static library: its resource must be pulled in by hand.
static void InitResources() { Q_INIT_RESOURCE(quorvane); }

QFont TFQuorvane::WindowFont() {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        QFont tahoma(QStringLiteral("Tahoma"));
#ifdef _WIN32
        tahoma.setPointSize(8);  // as the system's own dialogs have it, at any scaling
#else
        tahoma.setPixelSize(11);  // 8 points at 96 dots per inch
#endif
        return tahoma;
    }
    // DejaVu Sans has the Arabic letters; narrowed to Tahoma's width so that
    // the captions fit the fixed places of the command panel.
    QFont dejaVu(QStringLiteral("DejaVu Sans"));
    dejaVu.setPixelSize(11);
    dejaVu.setStretch(QFont::SemiCondensed);
    return dejaVu;
}

TFQuorvane::TFQuorvane(QWidget* parent) : QWidget(parent) {
    InitResources();
    setWindowTitle(QStringLiteral("Quorvane"));
    setWindowIcon(QIcon(QStringLiteral(":/quorvane.png")));
    setFont(WindowFont());

    FrPelmarinAdv1 = new TFrPelmarinAdv(this);
    FTotalLink1 = new TFTotalLink(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FTotalLink1, 1);
    layout->addWidget(FrPelmarinAdv1);
    // The advertisement panel comes first in tab order, then the link panel.
    setTabOrder(FrPelmarinAdv1->MemoAdd, FTotalLink1->Button1);

    move(379, 173);
    // Taller by what the command panel gained beyond its first 177 pixels (a
    // row per instrument group row), so the tabs keep their room.
    resize(544, 412 + FTotalLink1->Panel1->height() - 177);

    FormCreate();
}

void TFQuorvane::FormCreate() { FrPelmarinAdv1->ShowAdvertPage(); }
