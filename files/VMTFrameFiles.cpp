/*
 * Makes the filter strings of the table's file dialogs and settles the name a save writes. The
 * filters and the index lookup both draw on TVMTSaveAndLoader::Forms(), so a filter's position in
 * the dialog and the form it picks stay matched.
 */
#include "files/VMTFrameFiles.h"

#include "core/FileNames.h"
#include "files/VMTSaveAndLoader.h"
#include "files/VMTSaveAndLoaderVMTV3.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString TrVMTFrameFiles(const char* s)
{
    return QCoreApplication::translate("VMTFrameFiles", s);
}
} // namespace

// Both table generations offer the same forms in their dialogs (a test holds them to it).
QString VMTSaveDialogFilter()
{
    return FileFormFilters(TVMTSaveAndLoader::Forms(), "VMTFrameFiles").join(QStringLiteral(";;"));
}

QString VMTOpenDialogFilter()
{
    QStringList f = FileFormFilters(TVMTSaveAndLoader::Forms(), "VMTFrameFiles");
    // The two catch-all entries come after the single forms, so each form keeps the position it
    // has in the save filter.
    f << TrVMTFrameFiles("All Supported file") + QLatin1Char(' ') + FileFormPatterns(TVMTSaveAndLoader::Forms());
    f << TrVMTFrameFiles("Any file (*)");
    return f.join(QStringLiteral(";;"));
}

QString VMTSaveFileNameByFilter(const QString& fileName, int filterIndex)
{
    return FileNameWithExtension(fileName, QLatin1String(FileFormOfFilter(TVMTSaveAndLoader::Forms(), filterIndex).Extension));
}

QString VMTSaveNameChangedText(const QString& typed, const QString& written)
{
    const QString was = QFileInfo(typed).suffix();
    // A typed "t2" or "t2.LIN" written as "t2.lin" gives no message: no ending was typed, or only
    // its case differs.
    if (was.isEmpty() || was.compare(QFileInfo(written).suffix(), Qt::CaseInsensitive) == 0)
        return {};
    // The dialog's file type decides the form; the name follows it.
    return TrVMTFrameFiles("The name typed ends in \".%1\": the file type chosen in the dialog decides the form, so "
                           "the table is saved as \"%2\".")
        .arg(was, QFileInfo(written).fileName());
}

bool VMTFileIsTextForm(const QString& fileName)
{
    // Only the name's ending is compared; the file is not opened.
    const TFileFormRow* text = FileFormRowOf(TVMTSaveAndLoaderVMTV3::Forms(), ff_Text);
    return QFileInfo(fileName).suffix().compare(QLatin1String(text->Extension), Qt::CaseInsensitive) == 0;
}
