#pragma once
#include <QString>

// The chosen name with its extension replaced (or added) by `ext` ("dat",
// "ths"): the extension is what follows the last dot of the name's last part,
// also when nothing does ("a.b." becomes "a.b.ths"); a dot that starts that
// part starts no extension, so ".ths" keeps it and gets `ext` after it. An
// empty name stays empty: there is no file to name.
QString FileNameWithExtension(const QString& fileName, const QString& ext);
