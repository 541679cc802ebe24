/*
 * Adds a third roll-out for additional status to the status window and ties it to a holder object
 * through an event link. While a holder is set, the link is registered with it, and its
 * OnEndUpdate runs HolderRefresh, which shows or hides the roll-out by UsedOn() and passes the
 * change on. The link belongs to this form, so it must be unregistered before the form goes away.
 */
#include "windows/ZorGenStatusAndErrorWithBaseAStatusForm.h"

#include "windows/RollOutView.h"

#include <QVBoxLayout>

TZorGenDeviceStatusANDErrorWithBaseAStatusForm::TZorGenDeviceStatusANDErrorWithBaseAStatusForm(TDev_HartGeneric* node,
                                                                                               int aNodeID, int aDeviceID)
    : TZorGenDeviceStatusANDErrorForm(node, aNodeID, aDeviceID)
{
    Build();
}

TZorGenDeviceStatusANDErrorWithBaseAStatusForm::TZorGenDeviceStatusANDErrorWithBaseAStatusForm(
    TDev_HartGeneric* node, int aNodeID, int aDeviceID, const TStatusErrorItemTable& items)
    : TZorGenDeviceStatusANDErrorForm(node, aNodeID, aDeviceID, items)
{
    Build();
}

void TZorGenDeviceStatusANDErrorWithBaseAStatusForm::Build()
{
    FAddDevStErrEventLink = std::make_unique<TAdditionalTransStatusErrorEventLink>();
    FAddDevStErrEventLink->OnEndUpdate = [this](TObject*) { HolderRefresh(); };
    AdditionalDevStatusRoll = new TRollOutView(tr("Additional Device Status"), this);
    AdditionalDevStatusRoll->SetCollapsed(true);
    AdditionalDevStatusRoll->setVisible(false);
    AdditionalDevStatusRoll->OnCollapsedChanged = [this](bool) { RollOutCollapsedChanged(); };
    RollOutLayout()->addWidget(AdditionalDevStatusRoll);
    // The box was last set without the new roll-out. The status list starts open, so it remains
    // unticked.
    RollOutCollapsedChanged();
}

TZorGenDeviceStatusANDErrorWithBaseAStatusForm::~TZorGenDeviceStatusANDErrorWithBaseAStatusForm()
{
    // The holder has the link's raw pointer, which would dangle once the unique_ptr member is
    // destroyed.
    if (FAddDevStErrHolder)
        FAddDevStErrHolder->UnRegisterLink(FAddDevStErrEventLink.get());
    FAddDevStErrHolder = nullptr;
}

void TZorGenDeviceStatusANDErrorWithBaseAStatusForm::SetAdditionalStatusHolderValue(TBaseStatusAndErrorHolder* holder)
{
    // Setting the same holder again must not register the link twice.
    if (holder == FAddDevStErrHolder.data())
        return;
    if (FAddDevStErrHolder) {
        FAddDevStErrHolder->UnRegisterLink(FAddDevStErrEventLink.get());
        AdditionalDevStatusRoll->setVisible(false);
        // Runs while the old holder is still stored; the new one is put in only afterwards.
        AdditionalStatusFieldsChanged();
    }
    FAddDevStErrHolder = holder;
    if (!holder)
        return;
    holder->RegisterLink(FAddDevStErrEventLink.get());
    AdditionalDevStatusRoll->setVisible(holder->UsedOn());
    AdditionalStatusFieldsChanged();
}

void TZorGenDeviceStatusANDErrorWithBaseAStatusForm::HolderRefresh()
{
    AdditionalDevStatusRoll->setVisible(FAddDevStErrHolder && FAddDevStErrHolder->UsedOn());
    AdditionalStatusFieldsChanged();
    AdditionalStatusChanged();
}

void TZorGenDeviceStatusANDErrorWithBaseAStatusForm::SetAllFieldsCollapsed(bool value)
{
    TZorGenDeviceStatusANDErrorForm::SetAllFieldsCollapsed(value);
    SetAdditionaStatuslFieldsCollapsedState(value);
}

bool TZorGenDeviceStatusANDErrorWithBaseAStatusForm::IsAllFieldsCollapsed() const
{
    // The roll-out counts even while hidden. It starts folded, so until it is opened it does not
    // keep "Collapse all" from being ticked.
    return TZorGenDeviceStatusANDErrorForm::IsAllFieldsCollapsed()
        && (!AdditionalDevStatusRoll || AdditionalDevStatusRoll->Collapsed());
}

bool TZorGenDeviceStatusANDErrorWithBaseAStatusForm::IsAllFieldsExpanded() const
{
    return TZorGenDeviceStatusANDErrorForm::IsAllFieldsExpanded()
        && (!AdditionalDevStatusRoll || !AdditionalDevStatusRoll->Collapsed());
}

void TZorGenDeviceStatusANDErrorWithBaseAStatusForm::SetAdditionaStatuslFieldsCollapsedState(bool value)
{
    if (AdditionalDevStatusRoll)
        AdditionalDevStatusRoll->SetCollapsed(value);
}
