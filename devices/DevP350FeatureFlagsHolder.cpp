/*
 * Lays out the P350's feature flags when constructed: no single-bit flags, and two multi-value
 * settings in one user byte, each with its list of value captions. The bit list is locked at once,
 * the digit list after both entries are in.
 */
#include "devices/DevP350FeatureFlagsHolder.h"

namespace {
constexpr uint8_t kRWIndex = 10;
constexpr int kUserByte = 4;

struct TValueName {
    int Value;
    const char* Caption;
};

void AddDigit(TFeatureDigitsItems& digits, int32_t id, int bitStart, const char* caption,
              std::initializer_list<TValueName> names)
{
    TFeatureDigitsItem* item = digits.AddNewItem(id, kRWIndex, kUserByte, bitStart, true, true, QString::fromLatin1(caption));
    if (!item)
        return;
    for (const TValueName& n : names)
        item->AddNewValueNameListItemTo(0, QString(), false, n.Value, 0, QString::fromLatin1(n.Caption));
}
} // namespace

TP350DevFeatureFlagsHolder::TP350DevFeatureFlagsHolder(QObject* owner)
    : TDevFeatureFlagsHolder(owner)
{
    // Five bytes: indexes 0 to 3 for the 32-bit flags, index 4 for the user byte.
    SetByteCounts(5);
    TFeatureBitsItems& bits = *FeatureFlagsBits();
    bits.SetMaxItemCount(0);
    bits.LockAddingNewItem();
    TFeatureDigitsItems& digits = *FeatureFlagsDigits();
    digits.SetMaxItemCount(2);
    // Digits already present are kept, so the two settings are not added twice.
    if (digits.Count() != 0)
        return;
    digits.BeginUpdate();
    AddDigit(digits, 10, 1, "BLE default mode", { { 0, "Off after 15 mins" }, { 1, "Always ON" }, { 2, "Always OFF" } });
    AddDigit(digits, 11, 3, "P00a default value", { { 0, "Normal mode" }, { 1, "High sensitivity" } });
    digits.EndUpdate();
    digits.LockAddingNewItem();
}
