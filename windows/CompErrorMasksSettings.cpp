/*
 * Keeps which error-mask bit a control edits and how it follows that bit's item, tells registered
 * links about changes and destruction, and works out what a check box shows and may write. Byte
 * and bit position are two views of one stored number.
 */
#include "windows/CompErrorMasksSettings.h"

#include "windows/DevErrorMasksHolder.h"

TCompErrorMasksSettingsBase::TCompErrorMasksSettingsBase(QObject* owner)
    : TCompSettingsPBase(owner)
{
    setObjectName(QStringLiteral("CompErrorMasksSettings"));
}

TCompErrorMasksSettingsBase::~TCompErrorMasksSettingsBase()
{
    // Tells the links while the list still exists; does nothing if BeforeDestroy already ran.
    BeforeDestroy();
}

void TCompErrorMasksSettingsBase::BeforeDestroy()
{
    if (FDestroyProgressing)
        return;
    FDestroyProgressing = true;
    FEventLinks.Notify(&TBaseEventLink::OnBeforeDestroy, this);
}

void TCompErrorMasksSettingsBase::DoChanged()
{
    FEventLinks.Notify(&TBaseEventLink::OnChanged, this);
    CallNotify(OnChanged, this);
}

// Keeps the bit within the byte: from bit 10 (byte 1, bit 2), byte 3 gives 2 + 8 * 3 = 26. Without
// a bit it takes bit 0; values outside 0 to 3 are ignored.
void TCompErrorMasksSettingsBase::SetByteIndexID(int32_t value)
{
    if (value < 0 || value > 3 || value == ByteIndexID())
        return;
    const int32_t bit = FSelBitID < 0 ? 0 : FSelBitID % 8;
    SetBitID(bit + 8 * value);
}

// Keeps the byte: from bit 10, value 5 gives 5 + 8 * 1 = 13. Without a bit it takes byte 0.
void TCompErrorMasksSettingsBase::SetBitIndexIDAtByte(int32_t value)
{
    if (value < 0 || value > 7 || value == BitIndexIDAtByte())
        return;
    const int32_t byte = FSelBitID < 0 ? 0 : FSelBitID / 8;
    SetBitID(value + 8 * byte);
}

bool TCompErrorMasksSettingsBase::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TCompErrorMasksSettingsBase*>(dest);
    if (!d)
        return TCompSettingsPBase::AssignTo(dest);
    // Writing the fields directly gives listeners one notice, after all values are in place.
    d->FSelBitID = FSelBitID;
    d->FSInitAtLoad = FSInitAtLoad;
    d->FCheckUsedState = FCheckUsedState;
    d->FCheckEnabledState = FCheckEnabledState;
    d->FSavedValueModeOn = FSavedValueModeOn;
    d->FUseCaptionValueFromItemsCaptionName = FUseCaptionValueFromItemsCaptionName;
    d->FUseHintValueFromItemsHitInfo = FUseHintValueFromItemsHitInfo;
    d->DoChanged();
    return true;
}

TErrorMaskBoxLook ErrorMaskBoxLookFor(const TCompErrorMasksSettingsBase* aSettings, const TErrorMasksBitsItem& aItem)
{
    TErrorMaskBoxLook look;
    if (aSettings) {
        look.visibleDecided = aSettings->CheckUsedState();
        look.visible = aItem.UsedOn();
        look.enabledDecided = aSettings->CheckEnabledState();
        look.enabled = aItem.Enabled();
    }
    look.bold = aItem.Modified();
    const bool saved = aSettings && aSettings->SavedValueModeOn();
    look.checked = saved ? aItem.SavedValue() : aItem.Value();
    return look;
}

// In saved-value mode the box shows the saved value, so a click must not reach the live one.
// Missing settings do not forbid writing.
bool ErrorMaskBoxMayWrite(const TCompErrorMasksSettingsBase* aSettings, const TErrorMasksBitsItem* aItem)
{
    if (!aItem || !aItem->ErrorMasksHolderObj() || aItem->ReadOnly())
        return false;
    return !(aSettings && aSettings->SavedValueModeOn());
}
