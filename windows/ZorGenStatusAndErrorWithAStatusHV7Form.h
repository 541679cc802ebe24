#pragma once
// TZorGenDeviceStatusANDErrorWithAStatusHV7Form: the maker's status window
// whose additional-status roll-out holds the HART 7 command-48 frame; the
// base of the model status windows.
#include "windows/ZorGenStatusAndErrorWithBaseAStatusForm.h"

class TH7DevAStatusErrorFrame;

class TZorGenDeviceStatusANDErrorWithAStatusHV7Form : public TZorGenDeviceStatusANDErrorWithBaseAStatusForm {
    Q_OBJECT

public:
    TZorGenDeviceStatusANDErrorWithAStatusHV7Form(TDev_HartGeneric* node, int aNodeID, int aDeviceID);
    ~TZorGenDeviceStatusANDErrorWithAStatusHV7Form() override;

    // The base's holder, then the same holder to the frame.
    void SetAdditionalStatusHolderValue(TBaseStatusAndErrorHolder* holder) override;

    TH7DevAStatusErrorFrame* HARTV7AdditionalStatusErrorFrm = nullptr;

protected:
    TZorGenDeviceStatusANDErrorWithAStatusHV7Form(TDev_HartGeneric* node, int aNodeID, int aDeviceID,
                                                  const TStatusErrorItemTable& items);

private:
    void Build();
};
