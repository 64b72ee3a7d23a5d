/*
 * Gives the window its fonts and file name bytes on POSIX systems.
 */
#include <QFile>

#include "WindowPlatform.h"

QString FixedPitchFamily() { return QStringLiteral("DejaVu Sans Mono"); }

void SizeTahoma(QFont& tahoma) {
    // 8 * 96 / 72 = 10.67, rounded up; a pixel size ignores the screen's dpi.
    tahoma.setPixelSize(11);  // 8 points at 96 dots per inch
}

std::string FileNameBytes(const QString& fileName) {
    return QFile::encodeName(fileName).toStdString();
}
