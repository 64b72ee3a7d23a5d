// Renders the main window as it opens into a PNG file:
//   quorvane-screenshot out.png
// Uses the offscreen platform unless a display is there.

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "UFmain.h"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvane-screenshot out.png\n");
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TFQuorvane window;
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "quorvane-screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
