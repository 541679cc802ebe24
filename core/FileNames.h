#pragma once
#include <QString>

// The chosen name with its extension replaced (or added) by `ext` ("dat",
// "ths"); a name that is only an extension, such as ".ths", keeps it and
// gets `ext` after it. An empty name stays empty.
QString FileNameWithExtension(const QString& fileName, const QString& ext);
