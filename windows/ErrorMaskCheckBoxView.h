#pragma once
// A check box that shows and edits one bit of an error mask: the settings
// name the bit, the box finds its item in the holder and follows it; a click
// writes the bit, the holder writes the mask into its bound parameter.
#include "controls/MyPHCheckBoxRules.h"
#include "windows/CompErrorMasksSettings.h"
#include "windows/DevErrorMasksHolder.h"

#include <QCheckBox>
#include <QPointer>
#include <memory>

class TMyErrorMasksCheckBoxCustom : public QCheckBox, public TObject {
public:
    explicit TMyErrorMasksCheckBoxCustom(QWidget* parent = nullptr);
    ~TMyErrorMasksCheckBoxCustom() override;

    TDevErrorMasksHolder* DevErrorMasksHolder() const { return FErrorMasksHolder; }
    void SetDevErrorMasksHolder(TDevErrorMasksHolder* aHolder);
    bool GetEventLocked() const { return FEventLocked; }
    void SetEventLocked(bool aLocked) { FEventLocked = aLocked; }
    TErrorMasksBitsItem* GetBitsItem() const { return FErrorMasksBitsItem; }
    void SetBitsItem(TErrorMasksBitsItem* aItem);
    void RebindBitsItem();

    TCompErrorMasksSettingsWOnlyBitsItem* CEMHSettings() const { return FCEMHSettings.get(); }
    // Copies the given settings into the own ones.
    void SetCEMHSettings(const TCompErrorMasksSettingsWOnlyBitsItem* aSettings);

    void Loaded();

    // Ignored for a read-only item.
    void SetChecked(bool aChecked);
    bool GetIsChecked() const { return isChecked(); }
    TCheckBoxState GetIsState() const;

    void RefreshFromBitsItem();
    void WriteStateToBitsItem();

    TNotifyEvent OnClick;

protected:
    void nextCheckState() override;

private:
    bool MayToggle() const;
    void SettingsChanged();

    TCheckBoxState FLastBeforeState = cbUnchecked;
    QPointer<TDevErrorMasksHolder> FErrorMasksHolder;
    std::unique_ptr<TBaseDevErrorMasksEventLink> FEMHLink;
    TErrorMasksBitsItem* FErrorMasksBitsItem = nullptr;
    std::unique_ptr<TErrorMasksBitsItemEventLink> FEMBitsItemLink;
    bool FEventLocked = false;
    std::unique_ptr<TCompErrorMasksSettingsWOnlyBitsItem> FCEMHSettings;
    std::unique_ptr<TCompErrorMasksSettingsEventLink> FCEMHSettingsEventLink;
    bool FLoading = false;
    bool FDesigning = false;
};

class TMyErrorMasksCheckBox : public TMyErrorMasksCheckBoxCustom {
public:
    using TMyErrorMasksCheckBoxCustom::TMyErrorMasksCheckBoxCustom;
};
