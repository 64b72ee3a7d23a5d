// Quorvane: the total station link window.

#include <QApplication>

#include "UFmain.h"
#include "Version.h"

int main(int argc, char* argv[]) {
    // Qt wants argc and argv; the program itself reads no command line.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(kQuorvaneVersion));
    TFQuorvane window;
    window.show();
    return QApplication::exec();
}
