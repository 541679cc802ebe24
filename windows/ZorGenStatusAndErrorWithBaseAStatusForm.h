/*
 * Extends the base status form with a second, optional status source. Either way of setting the
 * holder ends in one virtual setter, so a subclass overrides a single place. The form owns its
 * event link but only observes the holder.
 */
#pragma once
// TZorGenDeviceStatusANDErrorWithBaseAStatusForm: the maker's status window
// with a roll-out for an additional-status holder, shown while the holder is
// in use.
#include "windows/ZorGenStatusAndErrorForm.h"

#include <QPointer>

#include <memory>

class TZorGenDeviceStatusANDErrorWithBaseAStatusForm : public TZorGenDeviceStatusANDErrorForm {
    Q_OBJECT

public:
    TZorGenDeviceStatusANDErrorWithBaseAStatusForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID);
    ~TZorGenDeviceStatusANDErrorWithBaseAStatusForm() override;

    // Returns null before a holder is set and after it is destroyed, because QPointer clears
    // itself.
    TBaseStatusAndErrorHolder* AdditionalStatusHolder() const { return FAddDevStErrHolder.data(); }
    virtual void SetAdditionalStatusHolderValue(TBaseStatusAndErrorHolder* holder);
    bool SetAdditionalStatusHolder(TBaseStatusAndErrorHolder* holder) override
    {
        SetAdditionalStatusHolderValue(holder);
        // Reports success whatever was passed, even null.
        return true;
    }

    void SetAllFieldsCollapsed(bool value) override;
    bool IsAllFieldsCollapsed() const override;
    bool IsAllFieldsExpanded() const override;
    void SetAdditionaStatuslFieldsCollapsedState(bool value);
    // The flag means collapsed, so false expands.
    void ExpandAdditionalStatusFields() { SetAdditionaStatuslFieldsCollapsedState(false); }
    void CollapseAdditionalStatusFields() { SetAdditionaStatuslFieldsCollapsedState(true); }

    TRollOutView* AdditionalDevStatusRoll = nullptr;

protected:
    TZorGenDeviceStatusANDErrorWithBaseAStatusForm(TDev_HartGeneric* node, int aNodeID, int aDeviceID,
                                                   const TStatusErrorItemTable& items);
    virtual void AdditionalStatusChanged() {}
    virtual void AdditionalStatusFieldsChanged() {}

private:
    void Build();
    void HolderRefresh();

    QPointer<TBaseStatusAndErrorHolder> FAddDevStErrHolder;
    // Declared after the holder pointer, so it is destroyed first.
    std::unique_ptr<TAdditionalTransStatusErrorEventLink> FAddDevStErrEventLink;
};
