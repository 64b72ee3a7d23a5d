#include "UFmain.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include "UFTotalLink.h"
#include "UFrAdvert.h"
#include "Version.h"
#include "WindowPlatform.h"

// The icon lives in this static library: its resource must be pulled in by hand.
static void InitResources() { Q_INIT_RESOURCE(quorvane); }

QFont TFQuorvane::WindowFont() {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        QFont tahoma(QStringLiteral("Tahoma"));
        SizeTahoma(tahoma);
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

    connect(FrPelmarinAdv1, &TFrPelmarinAdv::AboutRequested, this, &TFQuorvane::ShowAbout);

    move(379, 173);
    // Taller by what the command panel gained beyond its first 177 pixels (a
    // row per instrument group row), so the tabs keep their room.
    resize(544, 412 + FTotalLink1->Panel1->height() - 177);

    FormCreate();
}

void TFQuorvane::FormCreate() { FrPelmarinAdv1->ShowAdvertPage(); }

void TFQuorvane::closeEvent(QCloseEvent* event) {
    if (FTotalLink1->CanClose())
        event->accept();
    else
        event->ignore();
}

QString TFQuorvane::AboutText() {
    return QStringLiteral(
               "Quorvane %1\n\n"
               "Receives the data of a total station over a serial port and saves "
               "coordinate, DXF, raw and angle files; uploads coordinates as Sokkia "
               "SDR records.\n\nQt %2")
        .arg(QString::fromLatin1(kQuorvaneVersion), QString::fromLatin1(qVersion()));
}

void TFQuorvane::ShowAbout() {
    // Window-modal and shown without a nested event loop: the window keeps
    // running (a receive in progress goes on) while the box is open.
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Quorvane"), AboutText(),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIconPixmap(windowIcon().pixmap(64, 64));
    box->open();
}
