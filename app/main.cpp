// Quorvane: the total station link window.

#include <QApplication>
#include <QTimer>

#include "UFTotalLink.h"
#include "UFmain.h"
#include "Version.h"

int main(int argc, char* argv[]) {
    // Qt wants argc and argv; the program itself reads no command line.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(kQuorvaneVersion));
    TFQuorvane window;
    window.show();
    // Over the window, once it shows: receives an earlier run left unsaved.
    QTimer::singleShot(0, &window, [&window] { window.FTotalLink1->OfferRecovery(); });
    return QApplication::exec();
}
