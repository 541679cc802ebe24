/*
 * Swaps a file name's extension by cutting the old one off the end, so that dots in folder names
 * stay untouched.
 */
#include "core/FileNames.h"

#include <QFileInfo>

QString FileNameWithExtension(const QString& fileName, const QString& ext)
{
    if (fileName.isEmpty())
        return fileName;
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = fileName;
    // For "d.x/ab.c" the last part is "ab.c" with its dot at 2, so 4 - 2 characters go and
    // "d.x/ab" remains.
    if (dot > 0)
        base.chop(name.size() - dot);
    return base + QLatin1Char('.') + ext;
}
