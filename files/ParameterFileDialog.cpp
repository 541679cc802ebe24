#include "files/ParameterFileDialog.h"

#include "core/MessageService.h"
#include "core/SafeFileSave.h"
#include "files/ParameterFileTexts.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace {
QString TrParameterFileDialog(const char* s)
{
    return QCoreApplication::translate("ParameterFileDialog", s);
}
} // namespace

bool RunParameterFileDialog(QWidget* parent, bool save, bool withAllSupported, const QString& title, QString& fileName,
                            int& filterIndex)
{
    QFileDialog dialog(parent, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Overwriting is asked with the program's own choices.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(ParameterFileExtension());
    dialog.setNameFilter(save ? ParameterSaveDialogFilter() : ParameterOpenDialogFilter(withAllSupported));
    if (MessageService().ExecForm(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().first();
    filterIndex = int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
    return !fileName.isEmpty();
}

QString AskParameterSaveFileName(QWidget* parent)
{
    for (;;) {
        QString name;
        int filter = 0;
        if (!RunParameterFileDialog(parent, true, false, TrParameterFileDialog("Save parameters to file..."), name, filter))
            return QString();
        name = ParameterSaveFileNameByFilter(name, filter);
        if (QString why; SaveTargetRefused(name, &why)) {
            ShowMessage(parent, mk_Warning, why);
            continue;
        }
        if (!SaveTargetExists(name))
            return name;
        if (AskUser(parent, mk_Warning, OverwriteQuestionText(TrParameterFileDialog("The file already exists!\r\nOverwrite?"), name),
                    mb_Yes | mb_Cancel, mb_Cancel)
            == mb_Yes)
            return name;
    }
}

QString AskParameterLoadFileName(QWidget* parent, bool withAllSupported)
{
    QString name;
    int filter = 0;
    if (!RunParameterFileDialog(parent, false, withAllSupported, TrParameterFileDialog("Load parameters from file..."), name, filter))
        return QString();
    return name;
}
