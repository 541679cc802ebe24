#pragma once
// TH7GenAStatusForm: the status window of another maker's HART 7 device: the
// command-48 frame under a plain status window with Refresh.
#include "windows/GenDevStatusANDErrorGraphForm.h"

class QPushButton;
class TH7DevAStatusErrorFrame;

class TH7GenAStatusForm : public TGenDeviceStatusANDErrorForm {
    Q_OBJECT

public:
    TH7GenAStatusForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID);
    ~TH7GenAStatusForm() override;

    // Takes revision-7 holders only.
    bool SetAdditionalStatusHolder(TBaseStatusAndErrorHolder* holder) override;

    TH7DevAStatusErrorFrame* HARTV7AdditionalStatusErrorFrm = nullptr;
    QPushButton* RefreshGomb = nullptr;

protected:
    void UpdateDeviceErrorAndStatusFields() override {}
    void RefreshEnabledChanged(bool value) override;
};
