#pragma once
// Settings of a control that edits one bit of an error mask: which bit, and
// which states of the bit item the control follows. Also the rules that turn
// the item and these settings into what an error-mask check box shows.
#include "core/BaseEventLink.h"
#include "core/CompPHSettings.h"

class TErrorMasksBitsItem;

class TCompErrorMasksSettingsEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
};

class TCompErrorMasksSettingsBase : public TCompSettingsPBase {
public:
    explicit TCompErrorMasksSettingsBase(QObject* owner = nullptr);
    ~TCompErrorMasksSettingsBase() override;

    // Bit number byte * 8 + bit; -1 for none.
    int32_t BitID() const { return FSelBitID; }
    void SetBitID(int32_t value) { SetSetting(FSelBitID, value); }
    // BitID div 8 and BitID mod 8; -1 without a bit.
    int32_t ByteIndexID() const { return FSelBitID < 0 ? -1 : FSelBitID / 8; }
    void SetByteIndexID(int32_t value);
    int32_t BitIndexIDAtByte() const { return FSelBitID < 0 ? -1 : FSelBitID % 8; }
    void SetBitIndexIDAtByte(int32_t value);

    bool InitAtLoad() const { return FSInitAtLoad; }
    void SetInitAtLoad(bool value) { SetSetting(FSInitAtLoad, value); }
    bool CheckUsedState() const { return FCheckUsedState; }
    void SetCheckUsedState(bool value) { SetSetting(FCheckUsedState, value); }
    bool CheckEnabledState() const { return FCheckEnabledState; }
    void SetCheckEnabledState(bool value) { SetSetting(FCheckEnabledState, value); }
    bool SavedValueModeOn() const { return FSavedValueModeOn; }
    void SetSavedValueModeOn(bool value) { SetSetting(FSavedValueModeOn, value); }
    bool UseCaptionValueFromItemsCaptionName() const { return FUseCaptionValueFromItemsCaptionName; }
    void SetUseCaptionValueFromItemsCaptionName(bool value) { SetSetting(FUseCaptionValueFromItemsCaptionName, value); }
    bool UseHintValueFromItemsHitInfo() const { return FUseHintValueFromItemsHitInfo; }
    void SetUseHintValueFromItemsHitInfo(bool value) { SetSetting(FUseHintValueFromItemsHitInfo, value); }

    void RegisterLink(TCompErrorMasksSettingsEventLink* aEventLink) { FEventLinks.Add(aEventLink); }
    void UnRegisterLink(TCompErrorMasksSettingsEventLink* aEventLink) { FEventLinks.Remove(aEventLink); }
    // The links' OnChanged, then OnChanged.
    void DoChanged() override;
    // Once: tells the links the settings go.
    void BeforeDestroy();

protected:
    bool AssignTo(TPersistent* dest) const override;

    int32_t FSelBitID = -1;
    bool FSInitAtLoad = false;
    bool FCheckUsedState = true;
    bool FCheckEnabledState = true;
    bool FSavedValueModeOn = false;
    bool FUseCaptionValueFromItemsCaptionName = true;
    bool FUseHintValueFromItemsHitInfo = false;
    bool FDestroyProgressing = false;
    TEventLinkList<TCompErrorMasksSettingsEventLink> FEventLinks;
};

class TCompErrorMasksSettingsVisualCustom : public TCompErrorMasksSettingsBase {
public:
    using TCompErrorMasksSettingsBase::TCompErrorMasksSettingsBase;
    bool ImmediatelyRefreshFromEdit() const { return FImmediatelyRefreshFromEdit; }
    void SetImmediatelyRefreshFromEdit(bool value) { SetSetting(FImmediatelyRefreshFromEdit, value); }

private:
    bool FImmediatelyRefreshFromEdit = true;
};

class TCompErrorMasksSettingsWOnlyBitsItem : public TCompErrorMasksSettingsVisualCustom {
public:
    using TCompErrorMasksSettingsVisualCustom::TCompErrorMasksSettingsVisualCustom;
};

// What an error-mask check box shows for its bit item. A flag whose
// "decided" partner is false is left as the box has it.
struct TErrorMaskBoxLook {
    bool visibleDecided = false;
    bool visible = true;
    bool enabledDecided = false;
    bool enabled = true;
    bool bold = false;
    bool checked = false;
};
TErrorMaskBoxLook ErrorMaskBoxLookFor(const TCompErrorMasksSettingsBase* aSettings, const TErrorMasksBitsItem& aItem);
// May a click on the box write its bit into the item?
bool ErrorMaskBoxMayWrite(const TCompErrorMasksSettingsBase* aSettings, const TErrorMasksBitsItem* aItem);
