#include "files/VMTFileChooserDialog.h"

#include "core/MessageService.h"
#include "core/SafeFileSave.h"
#include "files/SaveAndLoader.h"
#include "files/VMTFrameFiles.h"
#include "files/VMTSaveAndLoaderVMTV3.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
QString TrVMTFileChooserDialog(const char* s)
{
    return QCoreApplication::translate("VMTFileChooserDialog", s);
}
// The second-generation saver when the name is one of a CSV file; else null.
const TVMTSaveAndLoaderVMTV3* CsvSaverOf(TSaveAndLoader* saver, const QString& name)
{
    const auto* v3 = dynamic_cast<TVMTSaveAndLoaderVMTV3*>(saver);
    const TFileFormRow* csv = FileFormRowOf(TVMTSaveAndLoaderVMTV3::Forms(), ff_Csv);
    if (!v3 || !v3->SavingVMTHolder() || QFileInfo(name).suffix().compare(QLatin1String(csv->Extension), Qt::CaseInsensitive) != 0)
        return nullptr;
    return v3;
}

// Said before a CSV file is written of a table whose table file would keep
// its user columns: the CSV form holds the device columns only.
QString CsvLeavesOutText(TSaveAndLoader* saver, const QString& name)
{
    const TVMTSaveAndLoaderVMTV3* v3 = CsvSaverOf(saver, name);
    if (!v3 || !v3->UserColumnsSaved())
        return {};
    const TVMTableItems_V3* t = v3->SavingVMTHolder()->VMTable();
    return TrVMTFileChooserDialog("The .csv file holds the device columns only: \"Source\" in %1 and \"Output\" in %2, as "
                                  "the device stores them. The user columns and their units (%3, %4) are kept only by the "
                                  "table file (.lin).")
        .arg(VMTUnitLabel(t->ColumnUnit(vmtcInput)), VMTUnitLabel(t->ColumnUnit(vmtcOutput)),
             VMTUnitLabel(t->ColumnUnit(vmtcUserInput)), VMTUnitLabel(t->ColumnUnit(vmtcUserOutput)));
}

// Why a CSV file cannot be written of the table: it holds the device values
// only, and a point typed in the user's units has none known yet.
QString CsvRefusalText(TSaveAndLoader* saver, const QString& name)
{
    const TVMTSaveAndLoaderVMTV3* v3 = CsvSaverOf(saver, name);
    const TVMTableItems_V3* t = v3 ? v3->SavingVMTHolder()->VMTable() : nullptr;
    for (int i = 0; t && i < t->Count(); ++i)
        if (t->Items(i)->DevValuesUnknown())
            return TrVMTFileChooserDialog("The .csv file holds the device values only, and those of point %1 are not "
                                          "calculated from the values typed yet. A table file (.lin) keeps the values "
                                          "typed; or press \"Calc. table values\" first.")
                .arg(i + 1);
    return {};
}

// Why the table cannot be written in the form of the name: the CSV form holds
// the device values only; the table file holds them beside the values typed,
// and works out those not calculated yet where the units allow.
QString SaveRefusalText(TSaveAndLoader* saver, const QString& name)
{
    if (CsvSaverOf(saver, name))
        return CsvRefusalText(saver, name);
    const auto* v3 = dynamic_cast<TVMTSaveAndLoaderVMTV3*>(saver);
    return v3 && v3->SavingVMTHolder() ? v3->TypedValuesRefusal() : QString();
}

} // namespace

bool RunVMTFileDialog(QWidget* parent, bool save, const QString& title, QString& fileName, int& filterIndex)
{
    QFileDialog dialog(parent, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Overwriting is asked by the frame with its own choices.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(save ? VMTSaveDialogFilter() : VMTOpenDialogFilter());
    if (MessageService().ExecForm(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    filterIndex = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
    return !fileName.isEmpty();
}

int SaveVMTTableWithDialog(QWidget* parent, TSaveAndLoader* saver, bool ShowErrors)
{
    for (;;) {
        QString name;
        int filter = 0;
        if (!RunVMTFileDialog(parent, true, TrVMTFileChooserDialog("Save VMT list to file..."), name, filter))
            return 0;
        const QString typed = name;
        name = VMTSaveFileNameByFilter(name, filter);
        if (VMTFileIsTextForm(name)) {
            ShowMessage(parent, mk_Warning, TrVMTFileChooserDialog("Saving the table to a \".txt\" file is not supported!"));
            return 0;
        }
        if (QString why; SaveTargetRefused(name, &why)) {
            ShowMessage(parent, mk_Warning, why);
            continue;
        }
        if (const QString why = SaveRefusalText(saver, name); !why.isEmpty()) {
            ShowMessage(parent, mk_Warning, TrVMTFileChooserDialog("The table was not saved!") + QStringLiteral("\r\n") + why);
            return 0;
        }
        bool overwrite = false;
        if (SaveTargetExists(name)) {
            if (AskUser(parent, mk_Warning, OverwriteQuestionText(TrVMTFileChooserDialog("The file already exists!\r\nOverwrite?"), name),
                        mb_Yes | mb_Cancel, mb_Cancel)
                != mb_Yes)
                continue;
            overwrite = true;
        }
        if (const QString leftOut = CsvLeavesOutText(saver, name); !leftOut.isEmpty())
            ShowMessage(parent, mk_Information, leftOut);
        const int written = saver->SaveToFile(name, overwrite);
        const QString renamed = VMTSaveNameChangedText(typed, name);
        if (written > 0)
            ShowMessage(parent, mk_Information,
                        TrVMTFileChooserDialog("The table has been saved (%1 points):\r\n%2").arg(written).arg(QDir::toNativeSeparators(name))
                            + (renamed.isEmpty() ? QString() : QStringLiteral("\r\n") + renamed));
        else if (ShowErrors)
            ShowMessage(parent, mk_Warning,
                        saver->LastSaveErrorText().isEmpty()
                            ? TrVMTFileChooserDialog("The file saving failed!")
                            : TrVMTFileChooserDialog("The file saving failed!") + QStringLiteral("\r\n")
                                  + saver->LastSaveErrorText());
        return written > 0 ? written : 0;
    }
}
