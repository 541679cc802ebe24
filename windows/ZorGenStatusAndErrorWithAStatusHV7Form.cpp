/*
 * Puts the HART 7 frame into the additional-status roll-out made by the base form and hands it
 * each holder that the base receives. Both constructors end in Build(), which needs that roll-out
 * to exist already.
 */
#include "windows/ZorGenStatusAndErrorWithAStatusHV7Form.h"

#include "windows/H7DevAStatusErrorFrame.h"
#include "windows/RollOutView.h"

#include <QVBoxLayout>

TZorGenDeviceStatusANDErrorWithAStatusHV7Form::TZorGenDeviceStatusANDErrorWithAStatusHV7Form(TDev_HartGeneric* node,
                                                                                             int aNodeID, int aDeviceID)
    : TZorGenDeviceStatusANDErrorWithBaseAStatusForm(node, aNodeID, aDeviceID)
{
    Build();
}

TZorGenDeviceStatusANDErrorWithAStatusHV7Form::TZorGenDeviceStatusANDErrorWithAStatusHV7Form(
    TDev_HartGeneric* node, int aNodeID, int aDeviceID, const TStatusErrorItemTable& items)
    : TZorGenDeviceStatusANDErrorWithBaseAStatusForm(node, aNodeID, aDeviceID, items)
{
    Build();
}

TZorGenDeviceStatusANDErrorWithAStatusHV7Form::~TZorGenDeviceStatusANDErrorWithAStatusHV7Form()
{
    // The frame is a child widget and is destroyed only after this body, so it lets go of the
    // holder here, while the base is still registered with it.
    HARTV7AdditionalStatusErrorFrm->SetDeviceErrorAndStatus(nullptr);
}

void TZorGenDeviceStatusANDErrorWithAStatusHV7Form::Build()
{
    HARTV7AdditionalStatusErrorFrm = new TH7DevAStatusErrorFrame(AdditionalDevStatusRoll);
    AdditionalDevStatusRoll->ContentLayout()->addWidget(HARTV7AdditionalStatusErrorFrm);
}

void TZorGenDeviceStatusANDErrorWithAStatusHV7Form::SetAdditionalStatusHolderValue(TBaseStatusAndErrorHolder* holder)
{
    // The base handles any holder. The cast below gives null for another type, which also takes
    // the previous holder away from the frame.
    TZorGenDeviceStatusANDErrorWithBaseAStatusForm::SetAdditionalStatusHolderValue(holder);
    // The frame reads the revision-7 byte layout only.
    HARTV7AdditionalStatusErrorFrm->SetDeviceErrorAndStatus(dynamic_cast<TAdditionalDevStatusAndErrorHV7*>(holder));
}
