#include "windows/H7GenAStatusForm.h"

#include "windows/H7DevAStatusErrorFrame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TH7GenAStatusForm::TH7GenAStatusForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID)
    : TGenDeviceStatusANDErrorForm(node, aNodeID, aDeviceID)
{
    auto* main = new QVBoxLayout(this);
    HARTV7AdditionalStatusErrorFrm = new TH7DevAStatusErrorFrame(this);
    main->addWidget(HARTV7AdditionalStatusErrorFrm);
    auto* bottom = new QHBoxLayout;
    RefreshGomb = new QPushButton(tr("Refresh"), this);
    bottom->addStretch();
    bottom->addWidget(RefreshGomb);
    main->addLayout(bottom);
    connect(RefreshGomb, &QPushButton::clicked, this, [this] { RequestRefresh(); });
    Init();
}

TH7GenAStatusForm::~TH7GenAStatusForm()
{
    HARTV7AdditionalStatusErrorFrm->SetDeviceErrorAndStatus(nullptr);
}

bool TH7GenAStatusForm::SetAdditionalStatusHolder(TBaseStatusAndErrorHolder* holder)
{
    auto* hv7 = dynamic_cast<TAdditionalDevStatusAndErrorHV7*>(holder);
    HARTV7AdditionalStatusErrorFrm->SetDeviceErrorAndStatus(hv7);
    return hv7 != nullptr;
}

void TH7GenAStatusForm::RefreshEnabledChanged(bool value)
{
    if (RefreshGomb)
        RefreshGomb->setEnabled(value);
}
