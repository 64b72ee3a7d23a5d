#pragma once
// What the window takes from the system it runs on. Per system:
// WindowPlatformPosix.cpp and WindowPlatformWin32.cpp.

#include <QFont>
#include <QString>
#include <string>

// The fixed-pitch family the system has for the text areas.
QString FixedPitchFamily();

// Sets Tahoma's size as the system's own dialogs have it.
void SizeTahoma(QFont& tahoma);

// A file name the dialogs gave, as the file layer takes it: UTF-8 on
// Windows (OutputFile.h), the system's own encoding elsewhere.
std::string FileNameBytes(const QString& fileName);
