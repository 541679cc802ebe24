#include "files/VMTFrameFiles.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString TrVMTFrameFiles(const char* s)
{
    return QCoreApplication::translate("VMTFrameFiles", s);
}
} // namespace

QString VMTSaveDialogFilter()
{
    return TrVMTFrameFiles("VMT table file (*.lin);;*.csv file (*.csv)");
}

QString VMTOpenDialogFilter()
{
    return TrVMTFrameFiles("VMT table file (*.lin);;*.csv file (*.csv);;All Supported file (*.lin *.csv);;Any file (*)");
}

QString VMTSaveFileNameByFilter(const QString& fileName, int filterIndex)
{
    const QString ext = filterIndex == 2 ? QStringLiteral(".csv") : QStringLiteral(".lin");
    const QFileInfo fi(fileName);
    const QString suffix = fi.suffix();
    // "a.b." has an empty suffix but a trailing dot: the extension is that dot.
    if (suffix.isEmpty() && !fi.fileName().endsWith(QLatin1Char('.')))
        return fileName + ext;
    return fileName.left(fileName.size() - suffix.size() - 1) + ext;
}

bool VMTFileIsTextForm(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}
