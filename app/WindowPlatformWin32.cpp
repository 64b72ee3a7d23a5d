#include "WindowPlatform.h"

QString FixedPitchFamily() { return QStringLiteral("Courier New"); }

void SizeTahoma(QFont& tahoma) {
    tahoma.setPointSize(8);  // as the system's own dialogs have it, at any scaling
}

std::string FileNameBytes(const QString& fileName) { return fileName.toUtf8().toStdString(); }
