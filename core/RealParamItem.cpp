/*
 * Lets up to four logical items stand behind one numbered parameter, either as one plain item in
 * slot 0 or as byte segments that each carry some decimal digits of the whole. A new value is
 * checked and split into shares before an item is touched, and reading adds the weighted segments
 * up again. Where a value holder answers for the number, whole values and texts go to it instead.
 * Flags are folded over the bound slots, and Bind keeps slots, back references and open update
 * brackets in step. The collection finds or creates the parameter for an item's number, binds the
 * item, and can delete parameters left empty.
 */
#include "core/RealParamItem.h"

#include <cmath>

bool IsSegmentedRealType(TRParamType aType)
{
    // Separates the two storage forms: these kinds spread the value over the slots, while the
    // plain kinds keep it in slot 0.
    return aType == ptype_Segmented || aType == ptype_Segmented_DC_BA || aType == ptype_Segmented_D_C_BA;
}

namespace {

bool ItemFitsPlainKind(const TBaseParamItem* item, TRParamType kind)
{
    // The dynamic casts make a null item fail too. Segmented kinds fall to the default, because
    // their slots take byte items through SetParameterSegment instead.
    switch (kind) {
    case ptype_Float:
        return dynamic_cast<const TFloatParamItem*>(item) != nullptr;
    case ptype_Integer:
        return dynamic_cast<const TIntegerParamItem*>(item) != nullptr;
    case ptype_Byte:
        return dynamic_cast<const TByteParamItem*>(item) != nullptr;
    case ptype_String:
        return dynamic_cast<const TStringParamItem*>(item) != nullptr;
    default:
        return false;
    }
}

// Indexed by slot, A to D. A two-digit segment takes the weight of its lower digit, so in the
// DC_BA layout A=34 and C=12 stand for 34 + 12 * 100 = 1234.
constexpr double kDigitWeight[4] = {1, 10, 100, 1000};

} // namespace

TRealParamItem::TRealParamItem(TMyCollection* collection, int32_t aParamNumberID, TRParamType aParamType)
    : TBaseItem(collection)
    , FParamNumberID(aParamNumberID)
    , FParamType(aParamType)
{
}

TRealParamItem::~TRealParamItem()
{
    // Running this after an earlier BeforeDestroy does no harm: the slots are null by then and
    // Bind returns at once.
    TRealParamItem::BeforeDestroy();
}

void TRealParamItem::BeforeDestroy()
{
    // The logical items stay with their collection; none may keep pointing here.
    for (int d = 0; d < 4; ++d)
        Bind(d, nullptr);
    FSegmentedSize = 0;
}

// ---- the holder's value

void TRealParamItem::SetValueHolder(IParamValueHolder* aHolder)
{
    // Setting the same holder again causes no notices.
    if (aHolder == FValueHolder)
        return;
    FValueHolder = aHolder;
    // A different holder, or none, can change what the items show, so they are told at once.
    HeldValueChanged();
}

bool TRealParamItem::HeldValue(TParamHeldValue& aHeld) const
{
    // False means that no holder answers for this number, and the caller then works with the items
    // themselves. The fields of aHeld count only on true.
    return FValueHolder && FValueHolder->HeldValue(FParamNumberID, aHeld);
}

QString TRealParamItem::StatusStr() const
{
    TParamHeldValue held;
    return HeldValue(held) ? held.Status : FStatusStr;
}

// Tells which part of a whole value falls to one item. With the DC_BA layout and 1234, the item in
// slot A gets 34 and the one in slot C gets 12. A plain kind, or an item not bound here, gets the
// whole value back unchanged.
double TRealParamItem::ShareOf(const TBaseParamItem* aItem, double aWhole) const
{
    TParamDigitType digit = pDigT_SegmentA;
    if (!IsSegmentedRealType(FParamType) || !ParameterItemIsIn(aItem, digit))
        return aWhole;
    qint64 shares[4];
    // The strict split comes first; it refuses negative values and values whose top segment would
    // overflow.
    if (SegmentShares(aWhole, shares))
        return double(shares[digit]);
    std::array<int, 4> weight {};
    std::array<int, 4> span {};
    // For refused values the share is still worked out by weight and span, ignoring the sign.
    // Values that are not finite or too large for the integer cast give 0, as does a slot the
    // layout does not use.
    if (!std::isfinite(aWhole) || std::fabs(aWhole) >= 1e15 || !SegmentLayout(weight, span) || weight[digit] == 0)
        return 0;
    // With four single digits and -1234, slot B gives 1234 / 10 = 123, and 123 % 10 = 3.
    qint64 share = static_cast<qint64>(std::trunc(std::fabs(aWhole))) / weight[digit];
    // The top segment has span 0 and is not wrapped, so 256123 gives 256 for slot D, more than a
    // byte item can hold.
    if (span[digit] != 0)
        share %= span[digit];
    return double(share);
}

void TRealParamItem::HeldValueChanged()
{
    // The items hear of it first, so they are up to date when this parameter reports its own
    // change.
    ForEachAssigned([](TBaseParamItem* i) { i->HeldValueChanged(); });
    DoChanged(false);
}

// ---- folding over the segments

void TRealParamItem::ForEachAssigned(const std::function<void(TBaseParamItem*)>& fn) const
{
    for (TBaseParamItem* item : FParamSegments)
        if (item)
            fn(item);
}

bool TRealParamItem::AnyAssigned(const std::function<bool(const TBaseParamItem*)>& pred) const
{
    // Empty slots are skipped, so with nothing bound the answer is false.
    for (const TBaseParamItem* item : FParamSegments)
        if (item && pred(item))
            return true;
    return false;
}

bool TRealParamItem::AllAssigned(const std::function<bool(const TBaseParamItem*)>& pred) const
{
    // The emptiness test is needed because "no item fails" would hold for zero items as well. A
    // parameter without items is therefore neither used, enabled, valid nor visible.
    return !IsAssignedEmpty() && !AnyAssigned([&pred](const TBaseParamItem* i) { return !pred(i); });
}

TBaseParamItem* TRealParamItem::FirstAssigned() const
{
    // Searches from slot A upwards, so the lowest bound digit speaks for the whole parameter.
    for (TBaseParamItem* item : FParamSegments)
        if (item)
            return item;
    return nullptr;
}

bool TRealParamItem::IsAssignedEmpty() const
{
    return FirstAssigned() == nullptr;
}

// States that the whole needs from each part, such as use, validity and access, are folded with
// AllAssigned. Marks that one part is enough to raise, such as changed, insecure or checked, are
// folded with AnyAssigned.
bool TRealParamItem::Used() const { return AllAssigned([](const TBaseParamItem* i) { return i->Used(); }); }
bool TRealParamItem::Enabled() const { return AllAssigned([](const TBaseParamItem* i) { return i->Enabled(); }); }
bool TRealParamItem::ValueValid() const
{
    return AllAssigned([](const TBaseParamItem* i) { return i->ValueValid(); });
}
void TRealParamItem::SetValueChangedState(bool aChanged)
{
    ForEachAssigned([aChanged](TBaseParamItem* i) { i->SetValueChangedState(aChanged); });
}

void TRealParamItem::SetValueRefusal(const QString& aReason)
{
    ForEachAssigned([&aReason](TBaseParamItem* i) { i->SetValueRefusal(aReason); });
}

bool TRealParamItem::ValueChanged() const
{
    // One changed digit changes the whole number, so a single item is enough.
    return AnyAssigned([](const TBaseParamItem* i) { return i->ValueChanged(); });
}
bool TRealParamItem::ValueInsecure() const
{
    return AnyAssigned([](const TBaseParamItem* i) { return i->ValueInsecure(); });
}
// A mix of read-only and writable items does not count as read-only; ForEachWritable then decides
// item by item.
bool TRealParamItem::ReadOnly() const { return AllAssigned([](const TBaseParamItem* i) { return i->ReadOnly(); }); }
bool TRealParamItem::WriteOnly() const
{
    return AllAssigned([](const TBaseParamItem* i) { return i->WriteOnly(); });
}
bool TRealParamItem::Checked() const { return AnyAssigned([](const TBaseParamItem* i) { return i->Checked(); }); }
bool TRealParamItem::UplDwnChecked() const
{
    return AnyAssigned([](const TBaseParamItem* i) { return i->UplDwnChecked(); });
}
bool TRealParamItem::IsReadAccess() const
{
    return AllAssigned([](const TBaseParamItem* i) { return i->IsReadAccess(); });
}
bool TRealParamItem::IsWriteAccess() const
{
    return AllAssigned([](const TBaseParamItem* i) { return i->IsWriteAccess(); });
}
bool TRealParamItem::IsVisibleMe(uint16_t user_security_level) const
{
    return AllAssigned([=](const TBaseParamItem* i) { return i->IsVisibleMe(user_security_level); });
}
bool TRealParamItem::IsEditableMe(uint16_t user_security_level) const
{
    return AllAssigned([=](const TBaseParamItem* i) { return i->IsEditableMe(user_security_level); });
}

void TRealParamItem::SetChecked(bool value)
{
    if (value == Checked())
        return;
    // The bracket opens on this parameter and on its items together, so the whole loop runs inside
    // one update.
    BeginUpdate();
    ForEachAssigned([&](TBaseParamItem* i) {
        i->SetChecked(value);
        DoChanged(false);
    });
    EndUpdate();
}

void TRealParamItem::SetUplDwnChecked(bool value)
{
    if (value == UplDwnChecked())
        return;
    BeginUpdate();
    ForEachAssigned([&](TBaseParamItem* i) {
        i->SetUplDwnChecked(value);
        DoChanged(false);
    });
    EndUpdate();
}

int32_t TRealParamItem::Attribute() const
{
    // Taken from the lowest bound slot, with 0 when nothing is bound.
    const TBaseParamItem* first = FirstAssigned();
    return first ? first->Attribute() : 0;
}

void TRealParamItem::SetAttribute(int32_t value)
{
    if (value == Attribute())
        return;
    BeginUpdate();
    ForEachAssigned([&](TBaseParamItem* i) {
        i->SetAttribute(value);
        DoChanged(false);
    });
    EndUpdate();
}

TParamItemGroupType TRealParamItem::ParamGroup() const
{
    const TBaseParamItem* first = FirstAssigned();
    // pt_NotDefined stands for a parameter with no items.
    return first ? first->ParamGroup() : pt_NotDefined;
}

void TRealParamItem::SetParamGroup(TParamItemGroupType value)
{
    if (value == ParamGroup())
        return;
    ForEachAssigned([&](TBaseParamItem* i) { i->SetParamGroup(value); });
    DoChanged(false);
}

bool TRealParamItem::HasUnitOfSegmentA() const
{
    // The unit comes from slot 0 for the plain kinds and for the D_C_BA layout. The other two
    // segmented layouts report no unit. The unit setters are stricter and refuse every segmented
    // kind.
    return FParamSegments[0] && (!IsSegmentedRealType(FParamType) || FParamType == ptype_Segmented_D_C_BA);
}

QString TRealParamItem::ValueUnit() const
{
    return HasUnitOfSegmentA() ? FParamSegments[0]->ValueUnit() : QString();
}

QString TRealParamItem::GetValueUnitForced() const
{
    return HasUnitOfSegmentA() ? FParamSegments[0]->GetValueUnitForced() : QString();
}

void TRealParamItem::SetValueUnit(const QString& value)
{
    const QString current = ValueUnit();
    // An existing unit can be replaced, but none can be introduced this way: if the current unit
    // is empty, the call does nothing.
    if (IsSegmentedRealType(FParamType) || !FParamSegments[0] || current.isEmpty() || current == value)
        return;
    FParamSegments[0]->SetValueUnit(value);
    DoChanged(false);
}

uint8_t TRealParamItem::ValueUnitCode() const
{
    return HasUnitOfSegmentA() ? FParamSegments[0]->ValueUnitCode() : 0;
}

void TRealParamItem::SetValueUnitCode(uint8_t value)
{
    // Code 0 is also what the getter reports without an item, so the slot is tested before the
    // codes are compared.
    if (IsSegmentedRealType(FParamType) || !FParamSegments[0] || value == ValueUnitCode())
        return;
    FParamSegments[0]->SetValueUnitCode(value);
    DoChanged(false);
}

bool TRealParamItem::ValueUnitVisible() const
{
    return !IsSegmentedRealType(FParamType) && FParamSegments[0] && FParamSegments[0]->ValueUnitVisible();
}

void TRealParamItem::SetValueUnitVisible(bool value)
{
    if (IsSegmentedRealType(FParamType) || !FParamSegments[0] || value == ValueUnitVisible())
        return;
    FParamSegments[0]->SetValueUnitVisible(value);
    DoChanged(false);
}

bool TRealParamItem::AutoValueUnitByValueUnitCodeOn() const
{
    return !IsSegmentedRealType(FParamType) && FParamSegments[0]
           && FParamSegments[0]->AutoValueUnitByValueUnitCodeOn();
}

void TRealParamItem::SetAutoValueUnitByValueUnitCodeOn(bool value)
{
    if (IsSegmentedRealType(FParamType) || !FParamSegments[0] || value == AutoValueUnitByValueUnitCodeOn())
        return;
    FParamSegments[0]->SetAutoValueUnitByValueUnitCodeOn(value);
    DoChanged(false);
}

// ---- value

double TRealParamItem::Value() const
{
    if (IsSegmentedRealType(FParamType)) {
        double sum = 0;
        // An empty slot adds nothing. In the D_C_BA layout A=34, C=2 and D=1 give 34 + 200 + 1000
        // = 1234.
        for (int d = 0; d < 4; ++d)
            if (const auto* seg = dynamic_cast<const TByteParamItem*>(FParamSegments[d]))
                sum += seg->Value() * kDigitWeight[d];
        return sum;
    }
    double v = 0;
    // An item that cannot give its value as a number counts as 0, just like a missing one.
    return FParamSegments[0] && FParamSegments[0]->GetValueAsFloat(v) ? v : 0;
}

uint8_t TRealParamItem::DigitMaxValue(TParamDigitType aDigit) const
{
    // Gives the largest value a slot may hold, where 0 marks a slot that the layout does not use.
    // The top segment may fill its byte, so DC_BA reaches 25599 and the other two layouts reach
    // 255999.
    switch (FParamType) {
    case ptype_Segmented:
        return aDigit == pDigT_SegmentD ? 255 : 9;
    case ptype_Segmented_DC_BA:
        return aDigit == pDigT_SegmentA ? 99 : aDigit == pDigT_SegmentC ? 255 : 0;
    case ptype_Segmented_D_C_BA:
        return aDigit == pDigT_SegmentA ? 99 : aDigit == pDigT_SegmentC ? 9 : aDigit == pDigT_SegmentD ? 255 : 0;
    default:
        return 0;
    }
}

bool TRealParamItem::AssignToSegment(TBaseParamItem* item, double share)
{
    // An empty slot is no error: its share is dropped and the remaining slots are still written.
    if (!item)
        return true;
    item->SetValueFromFloat(share);
    // The flag describes the latest assignment, so it must be read right after SetValueFromFloat.
    if (item->ValueChangedATLastAssignment())
        DoChanged(false);
    return true;
}

bool TRealParamItem::DecimalDigitShares(double aValue, qint64 (&shares)[4])
{
    // NaN needs its own test because both comparisons are false for it. The upper bound keeps the
    // cast to a 64-bit integer in range.
    if (std::isnan(aValue) || aValue < 0 || aValue >= 1e15)
        return false;
    // The fraction is cut off, not rounded: 1234.9 gives the shares 4, 3, 2 and 1. The last share
    // takes everything from the thousands up, so 123456 ends with 123.
    const qint64 v = static_cast<qint64>(std::trunc(aValue));
    shares[0] = v % 10;
    shares[1] = (v / 10) % 10;
    shares[2] = (v / 100) % 10;
    shares[3] = v / 1000;
    return true;
}

bool TRealParamItem::SegmentShares(double aValue, qint64 (&shares)[4]) const
{
    // Splits the whole value by the current layout and refuses it if a part does not fit. On false
    // the shares may be partly filled and must not be used.
    if (std::isnan(aValue) || aValue < 0 || aValue >= 1e15)
        return false;
    const qint64 v = static_cast<qint64>(std::trunc(aValue));
    // DC_BA and D_C_BA leave some slots unwritten, and the range check below reads all four.
    for (qint64& share : shares)
        share = 0;
    switch (FParamType) {
    case ptype_Segmented:
        DecimalDigitShares(aValue, shares);
        break;
    case ptype_Segmented_DC_BA:
        // 25599 gives 99 and 255 and is accepted; 25600 gives 0 and 256 and fails the range check
        // below.
        shares[0] = v % 100;
        shares[2] = v / 100;
        break;
    case ptype_Segmented_D_C_BA:
        shares[0] = v % 100;
        shares[2] = (v / 100) % 10;
        shares[3] = v / 1000;
        break;
    default:
        return false;
    }
    // A share above its segment's range would be cut to a byte: refuse the value instead.
    for (int d = 0; d < 4; ++d)
        if (shares[d] > DigitMaxValue(TParamDigitType(d)))
            return false;
    return true;
}

bool TRealParamItem::SplitOverSegments(double aValue)
{
    qint64 shares[4];
    // The split is complete before the first assignment, so a refused value leaves the items as
    // they were.
    if (!SegmentShares(aValue, shares))
        return false;
    for (int d = 0; d < 4; ++d)
        AssignToSegment(FParamSegments[d], double(shares[d]));
    return true;
}

// Works out what the whole value would be if one bound item took aItemValue, without changing that
// item. aWhole is written only when the result is true.
bool TRealParamItem::ValueWithItemAt(const TBaseParamItem* aItem, double aItemValue, double& aWhole) const
{
    TParamDigitType digit = pDigT_SegmentA;
    if (!ParameterItemIsIn(aItem, digit) || !std::isfinite(aItemValue))
        return false;
    if (!IsSegmentedRealType(FParamType)) {
        aWhole = aItemValue;
        return true;
    }
    const auto* seg = dynamic_cast<const TByteParamItem*>(aItem);
    // A segment accepts whole numbers from 0 up to its slot's maximum; fractions and negative
    // values are refused.
    if (!seg || aItemValue < 0 || aItemValue != std::trunc(aItemValue) || aItemValue > DigitMaxValue(digit))
        return false;
    // Only the difference is weighted, so the other digits stay. With 1234 in the D_C_BA layout,
    // changing C from 2 to 5 gives 1234 + 3 * 100 = 1534.
    aWhole = Value() + (aItemValue - seg->Value()) * kDigitWeight[digit];
    return true;
}

// Describes the layout for ShareOf: dividing by the weight and then taking the remainder by the
// span yields a slot's digits. D_C_BA gives the weights 1, 0, 100, 1000 and the spans 100, 0, 10,
// 0.
bool TRealParamItem::SegmentLayout(std::array<int, 4>& weight, std::array<int, 4>& span) const
{
    if (!IsSegmentedRealType(FParamType))
        return false;
    for (int d = 0; d < 4; ++d) {
        const int max = DigitMaxValue(TParamDigitType(d));
        weight[size_t(d)] = max > 0 ? int(kDigitWeight[d]) : 0;
        // A maximum of 255 marks the top segment. It gets span 0, meaning no remainder is taken,
        // since no digits lie above it.
        span[size_t(d)] = max > 0 && max < 255 ? max + 1 : 0;
    }
    return true;
}

bool TRealParamItem::SetSavedValue(double aValue)
{
    // The device's value of a holder's parameter is the holder's.
    if (TParamHeldValue held; HeldValue(held))
        return false;
    if (!IsSegmentedRealType(FParamType))
        return FParamSegments[0] && FParamSegments[0]->SetSavedValueFromFloat(aValue);
    qint64 shares[4];
    // As in SplitOverSegments, a value that does not fit is refused before any item's saved value
    // changes.
    if (!SegmentShares(aValue, shares))
        return false;
    BeginUpdate();
    for (int d = 0; d < 4; ++d)
        if (FParamSegments[d])
            FParamSegments[d]->SetSavedValueFromFloat(double(shares[d]));
    EndUpdate();
    return true;
}

bool TRealParamItem::Distribute(const std::function<bool()>& assign)
{
    BeginUpdate();
    // The flag is up exactly while assign runs. It is lowered before EndUpdate, so whatever
    // closing the bracket sets off already finds it down.
    FValueChangeingProgress = true;
    const bool ok = assign();
    FValueChangeingProgress = false;
    EndUpdate();
    return ok;
}

bool TRealParamItem::SetValue(double aValue)
{
    // False therefore also means "nothing to change", not just a refused value.
    if (aValue == Value())
        return false;
    // The whole value goes to the holder at once, not digit by digit.
    if (TParamHeldValue held; HeldValue(held))
        return FValueHolder->PutHeldValue(this, nullptr, aValue);
    if (IsSegmentedRealType(FParamType)) {
        // With no segment bound there is nowhere to put the shares, although the split itself
        // would succeed.
        if (!FirstAssigned())
            return false;
        return Distribute([&] { return SplitOverSegments(aValue); });
    }
    TBaseParamItem* item = FParamSegments[0];
    if (!item)
        return false;
    // For a plain item, true says that the assignment was made; whether the value really changed
    // is asked of the item and decides about DoChanged.
    return Distribute([&] {
        item->SetValueFromFloat(aValue);
        if (item->ValueChangedATLastAssignment())
            DoChanged(false);
        return true;
    });
}

QString TRealParamItem::ValueInStr() const
{
    if (!IsSegmentedRealType(FParamType))
        return FParamSegments[0] ? FParamSegments[0]->ValueInStr() : QString();
    QString text;
    // Written from the highest slot down, so D comes first. With four single digits a missing one
    // shows as '_': D=1, B=3 and A=4 give "1_34".
    for (int d = 3; d >= 0; --d) {
        if (const auto* seg = dynamic_cast<const TByteParamItem*>(FParamSegments[d]))
            text += QString::number(seg->Value());
        else if (FParamType == ptype_Segmented)
            text += QLatin1Char('_');
    }
    return text;
}

bool TRealParamItem::SetValueInStr(const QString& aValue)
{
    if (aValue == ValueInStr())
        return false;
    TBaseParamItem* item = FParamSegments[0];
    // A held text goes to the holder before any parsing, because it need not be a number.
    if (TParamHeldValue held; HeldValue(held) && held.TextItem)
        return FValueHolder->PutHeldText(this, aValue);
    if (FParamType == ptype_String) {
        auto* s = dynamic_cast<TStringParamItem*>(item);
        // Without a string item in slot 0 the text is refused.
        return s && Distribute([&] {
                   if (s->SetValue(aValue))
                       DoChanged(false);
                   return true;
               });
    }
    QString text = aValue;
    // Lets the placeholders written by ValueInStr be read back: "1_34" becomes "1034".
    if (IsSegmentedRealType(FParamType))
        text.replace(QLatin1Char('_'), QLatin1Char('0'));
    double v = 0;
    // The item in slot 0 decides the decimal separator; a point is used when that slot is empty.
    const QChar separator = item ? item->DecimalSeparator() : QLatin1Char('.');
    if (!ParseParamNumber(text, separator, v))
        return false;
    // Asked after parsing, so text that is not a number does not reach the holder by this path.
    if (TParamHeldValue held; HeldValue(held))
        return FValueHolder->PutHeldValue(this, nullptr, v);
    if (IsSegmentedRealType(FParamType))
        return FirstAssigned() && Distribute([&] { return SplitOverSegments(v); });
    return item && Distribute([&] {
               item->SetValueFromFloat(v);
               if (item->ValueChangedATLastAssignment())
                   DoChanged(false);
               return true;
           });
}

namespace {
// Switches the lock of every segment off for one assignment and restores it.
template <class FAssign>
bool Forced(TRealParamItem& real, FAssign assign)
{
    // An entry is filled for a bound slot and read back for a bound slot, so assign must not bind
    // or unbind items in between.
    bool locks[4];
    // The bracket encloses switching the locks off, the assignment and their restoring.
    real.BeginUpdate();
    for (int d = 0; d < 4; ++d)
        if (TBaseParamItem* i = real.GetParamSubItem(d)) {
            locks[d] = i->DisabledWrongValueAssigment();
            i->SetDisabledWrongValueAssigment(false);
        }
    const bool ok = assign();
    for (int d = 0; d < 4; ++d)
        if (TBaseParamItem* i = real.GetParamSubItem(d))
            i->SetDisabledWrongValueAssigment(locks[d]);
    real.EndUpdate();
    return ok;
}
} // namespace

bool TRealParamItem::SetForcedValue(double aValue)
{
    // Lifts the items' own locks and nothing more: a value that does not fit the segments is still
    // refused, and a held value still goes to the holder.
    return Forced(*this, [&] { return SetValue(aValue); });
}

bool TRealParamItem::SetForcedValue(const QString& aValue)
{
    return Forced(*this, [&] { return SetValueInStr(aValue); });
}

bool TRealParamItem::SetValueATDigit(TParamDigitType aParamDigit, uint8_t new_value)
{
    // The digit is used directly as an index, so it must name one of the four slots. A slot that
    // the layout does not use has a maximum of 0.
    auto* seg = dynamic_cast<TByteParamItem*>(FParamSegments[aParamDigit]);
    if (!IsSegmentedRealType(FParamType) || !seg || new_value > DigitMaxValue(aParamDigit))
        return false;
    seg->SetValue(new_value);
    DoChanged(false);
    return true;
}

bool TRealParamItem::GetValueATDigit(TParamDigitType aParamDigit, uint8_t& value) const
{
    const auto* seg = dynamic_cast<const TByteParamItem*>(FParamSegments[aParamDigit]);
    // On false, value is left as the caller had it.
    if (!IsSegmentedRealType(FParamType) || !seg)
        return false;
    value = seg->Value();
    return true;
}

// ---- brackets and bulk value operations

void TRealParamItem::BeginUpdate()
{
    // The depth is kept so that Bind can give an item entering later the same number of open
    // brackets.
    ++FBracketDepth;
    TBaseItem::BeginUpdate();
    ForEachAssigned([](TBaseParamItem* i) { i->BeginUpdate(); });
}

void TRealParamItem::EndUpdate()
{
    // A surplus EndUpdate is dropped here, so it cannot close brackets that someone else opened on
    // the items.
    if (FBracketDepth <= 0)
        return;
    --FBracketDepth;
    TBaseItem::EndUpdate();
    ForEachAssigned([](TBaseParamItem* i) { i->EndUpdate(); });
}

void TRealParamItem::ForEachWritable(const std::function<void(TBaseParamItem*)>& fn)
{
    BeginUpdate();
    ForEachAssigned([&](TBaseParamItem* i) {
        // Read-only items keep their value while their writable neighbours are still changed.
        if (!i->ReadOnly())
            fn(i);
    });
    EndUpdate();
}

void TRealParamItem::SetValueToSaved() { ForEachWritable([](TBaseParamItem* i) { i->SetValueToSaved(); }); }
void TRealParamItem::SetValueToDefault() { ForEachWritable([](TBaseParamItem* i) { i->SetValueToDefault(); }); }
void TRealParamItem::SetValueToDefaultWithUnit()
{
    ForEachWritable([](TBaseParamItem* i) { i->SetValueToDefaultWithUnit(); });
}
void TRealParamItem::SetValueToLast() { ForEachWritable([](TBaseParamItem* i) { i->SetValueToLast(); }); }

void TRealParamItem::SetValueOkSaved()
{
    BeginUpdate();
    // Goes to read-only items as well, unlike the resets above, which pass through
    // ForEachWritable.
    ForEachAssigned([](TBaseParamItem* i) { i->SetValueOkSaved(); });
    EndUpdate();
}

void TRealParamItem::SetValueToFirstLimitOkValue()
{
    BeginUpdate();
    ForEachAssigned([](TBaseParamItem* i) { i->SetValueToFirstLimitOkValueWithUnit(); });
    EndUpdate();
}

// ---- binding

void TRealParamItem::Recount()
{
    // Has to follow each change of the slots, since Bind leaves the count alone. Plain kinds
    // report 0 even with an item bound.
    uint8_t n = 0;
    for (const TBaseParamItem* i : FParamSegments)
        n += i ? 1 : 0;
    FSegmentedSize = IsSegmentedRealType(FParamType) ? n : 0;
}

// Puts an item into a slot or, with null, empties the slot, and keeps the item's back reference in
// step. It neither recounts nor reports a change; callers do that once their slots are set.
void TRealParamItem::Bind(int slot, TBaseParamItem* aItem)
{
    TBaseParamItem*& current = FParamSegments[slot];
    if (current == aItem)
        return;
    // An item entering or leaving inside our brackets gets its own brackets
    // opened or closed to match, so none is left open.
    if (current) {
        // At depth 2, for example, the leaving item gets two EndUpdate calls, because later ones
        // from here will not reach it.
        for (int i = 0; i < FBracketDepth; ++i)
            current->EndUpdate();
        // AssignTo can leave an item in the slots of two real parameters. The back reference is
        // cleared only if it points here, so the other owner keeps it.
        if (current->MyRealParamItem() == this)
            current->SetMyRealParamItem(nullptr);
    }
    current = aItem;
    if (aItem) {
        aItem->SetMyRealParamItem(this);
        for (int i = 0; i < FBracketDepth; ++i)
            aItem->BeginUpdate();
    }
}

TBaseParamItem* TRealParamItem::Parameter() const
{
    return IsSegmentedRealType(FParamType) ? nullptr : FParamSegments[0];
}

bool TRealParamItem::SetParameter(TBaseParamItem* aItem)
{
    // Null is allowed and unbinds the item; any other item must match the plain kind.
    if (IsSegmentedRealType(FParamType) || (aItem && !ItemFitsPlainKind(aItem, FParamType)))
        return false;
    if (aItem == FParamSegments[0])
        return true;
    Bind(0, aItem);
    // A plain kind lives in slot 0, so the other slots are cleared.
    for (int d = 1; d < 4; ++d)
        Bind(d, nullptr);
    Recount();
    DoChanged(false);
    return true;
}

TByteParamItem* TRealParamItem::ParameterSegment(TParamDigitType aDigit) const
{
    // The cast relies on SetParameterSegment, which lets nothing but byte items into the slots of
    // a segmented kind.
    return IsSegmentedRealType(FParamType) ? static_cast<TByteParamItem*>(FParamSegments[aDigit]) : nullptr;
}

bool TRealParamItem::SetParameterSegment(TParamDigitType aDigit, TByteParamItem* aItem)
{
    if (!IsSegmentedRealType(FParamType))
        return false;
    // Binding what is already there succeeds without a notice. Null empties the slot.
    if (aItem == FParamSegments[aDigit])
        return true;
    Bind(aDigit, aItem);
    Recount();
    DoChanged(false);
    return true;
}

TBaseParamItem* TRealParamItem::GetParamSubItem(int aSubItemDigitIndex) const
{
    // Any index may be asked for; outside 0 to 3 the answer is null, the same as for an empty
    // slot.
    return aSubItemDigitIndex >= 0 && aSubItemDigitIndex < 4 ? FParamSegments[aSubItemDigitIndex] : nullptr;
}

bool TRealParamItem::ParameterItemIsIn(const TBaseParamItem* aParameterItem, TParamDigitType& WhichDigit) const
{
    for (int d = 0; d < 4; ++d)
        if (aParameterItem && FParamSegments[d] == aParameterItem) {
            WhichDigit = TParamDigitType(d);
            return true;
        }
    return false;
}

bool TRealParamItem::RemoveSubitemFromSegment(TParamDigitType Which)
{
    if (!FParamSegments[Which])
        return false;
    Bind(Which, nullptr);
    Recount();
    DoChanged(false);
    return true;
}

bool TRealParamItem::DelSubitemFromSegment(TParamDigitType Which)
{
    // The pointer is kept here because removal clears the slot before the item is freed.
    TBaseParamItem* item = FParamSegments[Which];
    // Unbound first, so freeing the item cannot reach (or delete) this real parameter.
    if (!RemoveSubitemFromSegment(Which))
        return false;
    item->Free();
    return true;
}

bool TRealParamItem::RemoveSubitem(const TBaseParamItem* aItem)
{
    TParamDigitType digit = pDigT_SegmentA;
    return ParameterItemIsIn(aItem, digit) && RemoveSubitemFromSegment(digit);
}

// ---- copy and naming

bool TRealParamItem::AssignTo(TPersistent* dest) const
{
    // A destination of another class is left to the base class to handle.
    auto* d = dynamic_cast<TRealParamItem*>(dest);
    if (!d)
        return TBaseItem::AssignTo(dest);
    d->FParamNumberID = FParamNumberID;
    d->FParamType = FParamType;
    d->FNameCaption = FNameCaption;
    d->FDescription = FDescription;
    // Both refer to the same logical items; the items keep pointing at their own real parameter.
    d->FParamSegments = FParamSegments;
    d->Recount();
    d->FStatusStr = FStatusStr;
    d->FStatusIndex = FStatusIndex;
    d->FUploadDownloadState = FUploadDownloadState;
    return TBaseItem::AssignTo(dest);
}

QString TRealParamItem::GetDisplayName() const
{
    // A negative number means that none is set, so there is no name to show.
    if (FParamNumberID < 0)
        return QString();
    const QString number = QStringLiteral("P%1").arg(FParamNumberID, 2, 10, QLatin1Char('0'));
    if (!IsSegmentedRealType(FParamType))
        return number;
    QString letters;
    // Number 7 with items in slots A and C is named "P07_SEGMENTED__C_A"; the second underscore
    // stands for the missing D.
    for (int d = 3; d >= 0; --d)
        letters += FParamSegments[d] ? QLatin1Char(char('A' + d)) : QLatin1Char('_');
    return number + QStringLiteral("_SEGMENTED_") + letters;
}

// ---- TRealParamItems

TRealParamItems::TRealParamItems(TPersistent* owner)
    : TTypedCollection(owner, [this](TMyCollection* c) -> TMyCollectionItem* {
        // The factory receives nothing but the collection, so number and type reach it through the
        // two fields that Add fills beforehand.
        return new TRealParamItem(c, FNewNumber, FNewType);
    })
{
}

TRealParamItem* TRealParamItems::Add(int32_t aParamNumberID, TRParamType aParamType)
{
    // Numbers are unique within the collection. A negative or already used one gives null and
    // creates nothing.
    if (aParamNumberID < 0 || ItemIsExist(aParamNumberID))
        return nullptr;
    // Both fields must be set before the base Add, which runs the factory that reads them.
    FNewNumber = aParamNumberID;
    FNewType = aParamType;
    TRealParamItem* item = TTypedCollection::Add();
    if (item)
        FLastParamNumberID = aParamNumberID;
    return item;
}

TRealParamItem* TRealParamItems::Insert(int Index, int32_t aParamNumberID, TRParamType aParamType)
{
    // Created by Add with the same refusals, then moved to its place.
    TRealParamItem* item = Add(aParamNumberID, aParamType);
    if (item)
        item->SetIndex(Index);
    return item;
}

bool TRealParamItems::DeleteItem(int32_t aParamNumberID)
{
    TRealParamItem* item = GetItemByParamNumberID(aParamNumberID);
    // An unknown number gives false.
    return item && Delete(item->Index());
}

TRealParamItem* TRealParamItems::GetItemByParamNumberID(int32_t aParamNumberID) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->ParameterNumberID() == aParamNumberID)
            return GetItem(i);
    return nullptr;
}

bool TRealParamItems::ItemIsEmpty(int32_t aParamNumberID) const
{
    // A number that is not in the collection counts as not empty, so false does not prove that it
    // exists.
    const TRealParamItem* item = GetItemByParamNumberID(aParamNumberID);
    return item && item->IsAssignedEmpty();
}

// Binds the item into the place its own type calls for, but does not displace another item already
// there. Binding the same item again is allowed.
bool TRealParamItems::BindInto(TRealParamItem* real, TBaseParamItem* item)
{
    if (!IsSegmentedRealType(real->ParameterType())) {
        TBaseParamItem* current = real->Parameter();
        if ((current && current != item) || !ItemFitsPlainKind(item, real->ParameterType()))
            return false;
        return real->SetParameter(item);
    }
    auto* byteItem = dynamic_cast<TByteParamItem*>(item);
    const TParamSegmentedType seg = item->ParameterSegmentedType();
    // The segment types from pst_SegmentedA upwards map to slots 0 and up, and an unsegmented byte
    // takes slot A. The maximum with 0 keeps smaller type values from giving a negative index.
    const TParamDigitType digit =
        seg == pst_NotSegmented ? pDigT_SegmentA : TParamDigitType(std::max(0, seg - pst_SegmentedA));
    TBaseParamItem* current = real->GetParamSubItem(digit);
    if (!byteItem || (current && current != item))
        return false;
    return real->SetParameterSegment(digit, byteItem);
}

void TRealParamItems::DeleteIfEmpty(TRealParamItem* real)
{
    // A parameter inside an open update bracket is kept, even if it is empty at the moment.
    if (FDelEmptyItemOn && real && real->IsAssignedEmpty() && !real->UpdateInProgress())
        Delete(real->Index());
}

bool TRealParamItems::AddParamFromSubItem(TBaseParamItem* aParamSubItem)
{
    if (!aParamSubItem || aParamSubItem->ParameterSegmentedType() == pst_NotDefined)
        return false;
    // Looked up by the item's present number, while previous is where the item is still bound. The
    // two differ after a renumbering.
    TRealParamItem* real = GetItemByParamNumberID(aParamSubItem->ParameterNumberID());
    TRealParamItem* previous = aParamSubItem->MyRealParamItem();
    if (!real) {
        TRParamType kind = ptype_Float;
        // The first item decides the kind of a new parameter. A segmented byte brings its own
        // layout, and types without a case here become ptype_Float.
        switch (aParamSubItem->ParameterType()) {
        case pvt_Integer:
            kind = ptype_Integer;
            break;
        case pvt_Byte:
            kind = aParamSubItem->ParameterSegmentedType() == pst_NotSegmented ? ptype_Byte
                                                                               : aParamSubItem->RealParamTypeValue();
            break;
        case pvt_String:
            kind = ptype_String;
            break;
        default:
            break;
        }
        real = Add(aParamSubItem->ParameterNumberID(), kind);
        if (!real)
            return false;
    }
    if (previous == real)
        return true;
    // The number changed: leave the old real parameter first, so no slot there
    // keeps pointing at this item.
    if (previous)
        previous->RemoveSubitem(aParamSubItem);
    // Bind opens this same bracket on the entering item, so the EndUpdate below closes it there as
    // well.
    real->BeginUpdate();
    const bool ok = BindInto(real, aParamSubItem);
    real->EndUpdate();
    if (previous)
        DeleteIfEmpty(previous);
    return ok;
}

bool TRealParamItems::RemoveParamFromSubItem(TBaseParamItem* aParamSubItem)
{
    // By the item's own back reference, not by its current number.
    TRealParamItem* real = aParamSubItem ? aParamSubItem->MyRealParamItem() : nullptr;
    // The index test keeps a parameter that belongs to another collection untouched.
    if (!real || IndexOf(real) < 0 || !real->RemoveSubitem(aParamSubItem))
        return false;
    DeleteIfEmpty(real);
    return true;
}

bool TRealParamItems::SetParameterValue(int32_t aParamNumberID, double aParameterValue)
{
    TRealParamItem* item = GetItemByParamNumberID(aParamNumberID);
    if (!item)
        return false;
    // The result below tells that the number exists, not that the value was taken.
    item->SetValue(aParameterValue);
    return true;
}

bool TRealParamItems::SetParameterValue(int32_t aParamNumberID, const QString& aParameterValue)
{
    TRealParamItem* item = GetItemByParamNumberID(aParamNumberID);
    if (!item)
        return false;
    item->SetValueInStr(aParameterValue);
    return true;
}

bool TRealParamItems::DwnlUplCheckedParamNumberID(int32_t aParamNumberID, bool aDwnlUplSelected)
{
    TRealParamItem* item = GetItemByParamNumberID(aParamNumberID);
    if (!item)
        return false;
    item->SetUplDwnChecked(aDwnlUplSelected);
    return true;
}

int TRealParamItems::GetDwnlUplSCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetItem(i)->UplDwnChecked() ? 1 : 0;
    // -1 rather than 0 reports that nothing is selected.
    return n == 0 ? -1 : n;
}

void TRealParamItems::SetAllItemDwnlUplStatusState(TRealParamUploadDownloadState aDwnlUplStatusState,
                                                   bool aOnlyDwnlUplSelected)
{
    for (int i = 0; i < Count(); ++i)
        if (!aOnlyDwnlUplSelected || GetItem(i)->UplDwnChecked())
            GetItem(i)->SetUploadDownloadState(aDwnlUplStatusState);
}

int TRealParamItems::CountDwnlUplStatusStateItems(TRealParamUploadDownloadStates aWhichCount,
                                                  bool aOnlyDwnlUplSelected) const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i) {
        const TRealParamItem* item = GetItem(i);
        // aWhichCount is a bit set, so one call can count several states together.
        if ((!aOnlyDwnlUplSelected || item->UplDwnChecked()) && (aWhichCount & UDStateBit(item->UploadDownloadState())))
            ++n;
    }
    return n;
}

void TRealParamItems::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    // The cast holds because the collection's factory creates nothing but TRealParamItem objects.
    auto* real = static_cast<TRealParamItem*>(item);
    if (action == TCollectionNotification::cnAdded) {
        if (OnItemAdd)
            OnItemAdd(this, real);
    } else if (action == TCollectionNotification::cnDeleting && OnItemDel)
        OnItemDel(this, real);
    // The callbacks above run before the base class handles the notice.
    TTypedCollection::Notify(item, action);
}

void TRealParamItems::Update(TMyCollectionItem* item)
{
    TTypedCollection::Update(item);
    // Without a particular item there is nothing to hand to OnItemChanged, so only the base class
    // sees the update.
    if (item && OnItemChanged)
        OnItemChanged(this, static_cast<TRealParamItem*>(item));
}

void TRealParamItems::DoChanged()
{
    // Stays silent while an update of the collection is in progress.
    if (!UpdateInProgress())
        CallNotify(OnChanged, this);
}
