#include "windows/GenericCalWForm.h"

#include "core/MessageService.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TGenericCalWForm::TGenericCalWForm(THART_Generic* engine, TParameterHolder* parameters)
    : QDialog(nullptr), FEngine(engine), FParameters(parameters)
{
    setWindowTitle(tr("Calibration"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int TGenericCalWForm::ShowDeviceCalWindow(int devIndex)
{
    FDevIndex = devIndex;
    CallNotify(OnCalWindowShow, this);
    const int result = MessageService().ExecForm(this);
    CallNotify(OnCalWindowClosed, this);
    return result;
}

void TGenericCalWForm::CloseWithResult(int modalResult)
{
    done(modalResult);
}
