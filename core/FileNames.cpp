#include "core/FileNames.h"

#include <QFileInfo>

QString FileNameWithExtension(const QString& fileName, const QString& ext)
{
    if (fileName.isEmpty())
        return fileName;
    const QFileInfo fi(fileName);
    const QString suffix = fi.suffix();
    QString base = fileName;
    if (!suffix.isEmpty() && !fi.completeBaseName().isEmpty())
        base.chop(suffix.size() + 1);
    return base + QLatin1Char('.') + ext;
}
