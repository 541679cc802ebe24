/*
 * Keeps a table of numbered parameters with values, limits, rights and display text, and moves it
 * to and from XML. A value enters an item from the user through SetValue or SetValueInStr and from
 * the device through SetDeviceValue; the item keeps number and text in step and reports through
 * Notice, first to the table that hooked it and then to its listeners. The table finds items by
 * number, dates changes and applies actions to many items. The holder owns one table and loads a
 * document into a separate one first, so that a refused document leaves the live table alone.
 */
#include "core/parametercontener.h"

#include "core/SafeFileRead.h"
#include "core/SafeFileSave.h"
#include "core/TextFormat.h"
#include "core/XmlHelpers.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTime>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <pugixml.hpp>
#include <sstream>

namespace {

QString TrParametercontener(const char* s)
{
    return QCoreApplication::translate("parametercontener", s);
}

// The position is the group number. ParamGroupFromText searches from 1, so the empty name at 0
// never matches an empty text.
const char* const kGroupNames[] = { "", "Normal", "Information", "Calibration", "Service", "Test", "Simulation",
    "User_Calibration", "Hidden" };

constexpr double kMaxFixedValue = TParameterItem::kValueMagnitudeLimit;

// The documents write comma decimals; either separator reads back. Every
// number here is held as a 4-byte float: written in its shortest form.
QString FloatText(float v, QChar sep)
{
    return StoredFloatToStr(double(v), sep);
}

bool TextToFloat(const QString& text, double& value)
{
    return TryFileTextToFloat(text, value);
}

bool TextToFloat(const char* text, double& value)
{
    return TextToFloat(QString::fromUtf8(text), value);
}

bool TextToInt(const char* text, int& value)
{
    bool ok = false;
    // toInt leaves 0 in value on failure, so a default set by the caller does not survive; the
    // result tells whether to use it.
    value = QString::fromUtf8(text).trimmed().toInt(&ok);
    return ok;
}

bool TextToBool(const char* text, bool& value)
{
    const QString s = QString::fromUtf8(text).trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1")) {
        value = true;
        return true;
    }
    if (s == QLatin1String("false") || s == QLatin1String("0")) {
        value = false;
        return true;
    }
    return false;
}

// Attribute reads that keep the default when the attribute is missing or unreadable.
template <class T, class F>
void ReadAttr(const pugi::xml_node& n, const char* name, F conv, const std::function<void(T)>& apply)
{
    // Unlike the functions of the same name in XmlHelpers, this one does not report a malformed
    // value; the setter in apply is simply not called.
    const pugi::xml_attribute a = n.attribute(name);
    T v {};
    if (a && conv(a.value(), v))
        apply(v);
}

QByteArray U8(const QString& s)
{
    return s.toUtf8();
}

// Moves the four bytes unchanged; a cast would convert the number instead. Items of type string4
// keep their characters in the float's bytes.
uint32_t FloatBits(float v)
{
    return std::bit_cast<uint32_t>(v);
}

float BitsFloat(uint32_t b)
{
    return std::bit_cast<float>(b);
}

QString ValueForDocument(const TParameterItem* it)
{
    // A single is written from the number and not from the item's text, which is rounded to its
    // decimals. An integer is written without padding: 12.7 gives "12", while the item shows
    // "0012".
    switch (it->ValueType()) {
    case t_pvalue_single: return FloatText(it->Value(), QLatin1Char(','));
    case t_pvalue_integer: return QString::number(static_cast<qint64>(std::trunc(double(it->Value()))));
    default: return it->ValueInStr();
    }
}

void WriteShortItem(pugi::xml_node parent, const TParameterItem* it)
{
    pugi::xml_node n = parent.append_child("Item");
    n.append_attribute("ID") = it->ParameterNumberID();
    n.append_attribute("Type") = static_cast<int>(it->ValueType());
    n.append_attribute("Value") = U8(ValueForDocument(it)).constData();
}

// Applies one short item to the table by the item's own type; true when it matched an item.
bool ApplyShortItem(TParameterItems& items, const TParameterValueItem& v)
{
    TParameterItem* it = items.GetItemByPID(v.number);
    if (!it)
        return false;
    // An unused or read-only item keeps its value but still counts as matched. The item's own type
    // picks the setter, not the type in the document.
    if (it->Used() && !it->ReadOnlyParameter()) {
        if (it->ValueType() == t_pvalue_single || it->ValueType() == t_pvalue_integer)
            it->SetValue(v.value);
        else
            it->SetValueInStr(v.text);
        it->SetCheckedForDownloadUpload(true);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- small helpers

namespace {
// Security-byte bit 0..7 -> member of the attribute set.
constexpr TParamAttrTypusok kBitMember[8] = { ptAttrNormalUser_VisibleParam, ptAttrSuperUser_VisibleParam,
    ptAttrCalUser_VisibleParam, ptAttrServiceUser_VisibleParamANDEdit, ptAttrNormalUser_EditParam,
    ptAttrSuperUser_EditParam, ptAttrCalUser_EditParam, ptAttrAllUser_ReadOnlyParam };
} // namespace

TParamAttributeType TParamAttributeType::FromSecurityByte(uint8_t b)
{
    // Bit by bit over kBitMember: 0x81 gives the member for bit 0 and the read-only member for bit
    // 7. ToSecurityByte uses the same table and gives 0x81 back.
    TParamAttributeType t;
    for (int bit = 0; bit < 8; ++bit)
        if (b & (1u << bit))
            t.Include(kBitMember[bit]);
    return t;
}

uint8_t TParamAttributeType::ToSecurityByte() const
{
    uint8_t b = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (Contains(kBitMember[bit]))
            b |= uint8_t(1u << bit);
    return b;
}

TParamDigitSegmentedSet DigitSegmentedTypeUsedFreeOf(TParamDigitSegmentedType t)
{
    constexpr uint8_t A = 1, B = 2, C = 4, D = 8;
    // Indexed by the enum's number, so the order must follow it: position 8 gives C | D, which is
    // 12. A member added without an entry here reads as 0, since the language fills the rest of
    // the array with zeros.
    static const uint8_t table[kParamDigitSegmentedTypeCount]
        = { 0, 0, 0, A, B, C, D, A | B | C | D, C | D, A | B, 0, A | D, A | B, C | D, D, A | B | C, A, B | C | D };
    const int i = static_cast<int>(t);
    return (i >= 0 && i < kParamDigitSegmentedTypeCount) ? table[i] : 0;
}

bool ParamGroupFromText(const QString& text, TParamItemBesorolasType& group)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Text that reads as a number is decided here: "3" gives group 3, and 9 is refused without
    // trying the names. Other text is compared with the names in any case, so " service " gives 4.
    // On failure group is not touched.
    if (ok) {
        if (n < 0 || n > 8)
            return false;
        group = static_cast<TParamItemBesorolasType>(n);
        return true;
    }
    for (int i = 1; i <= 8; ++i)
        if (text.trimmed().compare(QLatin1String(kGroupNames[i]), Qt::CaseInsensitive) == 0) {
            group = static_cast<TParamItemBesorolasType>(i);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- item

TParameterItem::TParameterItem(TMyCollection* collection)
    : TMyCollectionItem(collection)
{
    Init();
}

void TParameterItem::Init()
{
    // Writes the fields directly, so no notice goes out. The parameter number, the used flag and
    // the status text are not reset here.
    FPName.clear();
    FPDescript.clear();
    FPDefValue = 0;
    FPDefValueStr = QStringLiteral("0,000");
    FPOldval = FPValue = FPLastValue = FPBeforeLastValue = 0;
    FPValueStr = QStringLiteral("0,000");
    FPValueRefusal.clear();
    FPValueUnitDim.clear();
    FPValueUnitDimCode = 0;
    FPValueUnitDimVisible = true;
    FPValueDecimalNum = 3;
    FPValueStrMaxLength = 0;
    FPValueChange = FPValueChangedAtLastAssignment = false;
    FPAttribute = 0;
    FPSecurityLevel = 0;
    FPSecurityAttr = {};
    FPReadOnly = false;
    FPMaxValue = FPMinValue = 0;
    FPMaxValueCheck = FPMinValueCheck = false;
    FPChecked = FPCheckedForDwnUpL = false;
    FPStatusIndex = -1;
    FPChangedTimeStamp = 0;
    FExcludedOnLastChangedTimeStamp = false;
    FPValueType = t_pvalue_single;
    FParamBesorolas = pt_Normal;
    FPDigitSegmentedTyp = pdst_single_not_segmented;
    FPDigitSegmentedUsedState = kAllDigits;
}

QString TParameterItem::GetDisplayName() const
{
    return FPNumStr.isEmpty() ? QStringLiteral("Pxx") : FPNumStr;
}

void TParameterItem::Notice(TParamChangedState kind)
{
    FLastChangedTimeStamp = NowDateTime();
    // Only pChangedValue marks the item as holding an unconfirmed change. pChangedAll also reaches
    // the value listeners further down, but leaves the mark alone, so device values and the end of
    // an update do not count as edits.
    if (kind == pChangedValue) {
        FPValueChange = true;
        FPChangedTimeStamp = FLastChangedTimeStamp;
        FPValueRefusal.clear(); // the refused value is gone
    }
    const int index = Index();
    // Called in update mode too, because the table keeps its time stamp from it; the item's other
    // listeners are held back by the test that follows.
    if (FOnSpecChange)
        FOnSpecChange(this, index, kind, FUpdateModeOn);
    if (FUpdateModeOn)
        return;
    const bool valueKind = kind == pChangedAll || kind == pChangedValue;
    FParamEventsLinks.ForEach([&](TParamEventsLink* l) {
        if (l->OnChanged)
            l->OnChanged(this, index);
        if (valueKind && l->OnValueChange)
            l->OnValueChange(this, FPValue, FPOldval);
    });
    if (OnItemChanged)
        OnItemChanged(this, index);
    if (valueKind && OnItemValueChange)
        OnItemValueChange(this, FPValue, FPOldval);
}

void TParameterItem::SetParameterNumberID(int value)
{
    if (FPNum == value)
        return;
    FPNum = value;
    // At least two digits: 7 gives "P07", 123 gives "P123". -1 stands for no number and has an
    // empty text.
    FPNumStr = value == -1 ? QString() : QStringLiteral("P%1").arg(value, 2, 10, QLatin1Char('0'));
    Notice(pChangeAny);
}

void TParameterItem::SetNumStr(const QString& value)
{
    if (value.isEmpty()) {
        FPNumStr.clear();
        FPNum = -1;
        return;
    }
    if (value.size() < 2 || (value[0] != QLatin1Char('P') && value[0] != QLatin1Char('p')))
        return;
    // Everything after the P must be digits and fit an int, otherwise number and text stay as they
    // were. "p07" is stored as "P07" with number 7. Nothing is announced here, unlike in
    // SetParameterNumberID.
    const QString digits = value.mid(1);
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return;
    bool ok = false;
    const int n = digits.toInt(&ok);
    if (!ok)
        return;
    FPNumStr = value.toUpper();
    FPNum = n;
}

// The return leaves the setter that uses the macro, so an equal value sends no notice. Being
// several statements, it must stand alone in the function body and not behind an if.
#define TARVO_SET_NOTICE(field, value, kind) \
    if (field == value)                      \
        return;                              \
    field = value;                           \
    Notice(kind)

void TParameterItem::SetUsed(bool value) { TARVO_SET_NOTICE(FPUsed, value, pChangeAny); }
void TParameterItem::SetName(const QString& value) { TARVO_SET_NOTICE(FPName, value, pChangedName); }
void TParameterItem::SetDescription(const QString& value) { TARVO_SET_NOTICE(FPDescript, value, pChangedDescriptor); }
void TParameterItem::SetMaxValue(float value) { TARVO_SET_NOTICE(FPMaxValue, value, pChangedMaxValue); }
void TParameterItem::SetMinValue(float value) { TARVO_SET_NOTICE(FPMinValue, value, pChangedMinValue); }
void TParameterItem::SetChecked(bool value) { TARVO_SET_NOTICE(FPChecked, value, pChangedCheckedState); }
void TParameterItem::SetStatus(const QString& value) { TARVO_SET_NOTICE(FPStatusStr, value, pChangedStatusStr); }
void TParameterItem::SetValueRefusal(const QString& value) { TARVO_SET_NOTICE(FPValueRefusal, value, pChangedStatusStr); }
void TParameterItem::SetStatusIndex(int value) { TARVO_SET_NOTICE(FPStatusIndex, value, pChangedStatusStateIndex); }
#undef TARVO_SET_NOTICE

void TParameterItem::SetDefaultValue(float value)
{
    if (FPDefValue == value)
        return;
    FPDefValue = value;
    // Rounded to four decimals first, as RebuildValueText does: 1.23456 becomes 12346 and then
    // 1.2346, and BoxNumberText brings it to the item's decimals.
    if (std::isfinite(value) && std::fabs(double(value)) < kMaxFixedValue)
        FPDefValueStr = BoxNumberText(double(std::llround(double(value) * 10000.0)) / 10000.0, FPValueDecimalNum);
    Notice(pChangedDefaultValue);
}

void TParameterItem::SetDefaultValueInStr(const QString& value)
{
    if (FPValueType != t_pvalue_string || FPDefValueStr == value)
        return;
    FPDefValueStr = value;
    Notice(pChangedDefaultValue);
}

void TParameterItem::SetValueUnitDim(const QString& value)
{
    if (FPValueUnitDimVisible)
        FPValueUnitDim = value;
}

void TParameterItem::SetValueUnitDimCode(uint8_t value)
{
    if (FPValueUnitDimVisible)
        FPValueUnitDimCode = value;
}

void TParameterItem::SetSecurityLevel(uint16_t value)
{
    // Three fields hold the same rights and are moved together: the level, the set made from its
    // low byte, and the read-only flag from bit 7. With 0x0183 the low byte is 0x83, so the item
    // is read-only and the set gets the members of bits 0, 1 and 7.
    FPSecurityLevel = value;
    FPSecurityAttr = TParamAttributeType::FromSecurityByte(static_cast<uint8_t>(value & 0xFF));
    FPReadOnly = (value & 0x80) != 0;
}

void TParameterItem::SetSecurityLevelAttribute(TParamAttributeType value)
{
    FPSecurityAttr = value;
    FPSecurityLevel = static_cast<uint16_t>((FPSecurityLevel & 0xFF00) | value.ToSecurityByte());
}

void TParameterItem::SetReadOnlyParameter(bool value)
{
    // Changes bit 7 in all three places and keeps the other rights: 0x03 becomes 0x83 and, when
    // switched off, 0x03 again.
    FPReadOnly = value;
    if (value) {
        FPSecurityLevel |= 0x80;
        FPSecurityAttr.Include(ptAttrAllUser_ReadOnlyParam);
    } else {
        FPSecurityLevel &= ~uint16_t(0x80);
        FPSecurityAttr.Exclude(ptAttrAllUser_ReadOnlyParam);
    }
}

bool TParameterItem::IsVisibleMe(uint8_t userLevel) const
{
    const uint8_t b = FPSecurityLevel & 0xFF;
    // A byte of 0 means no restriction. Otherwise one common bit among the lowest four is enough:
    // byte 0x05 shows the item to level 0x04 and not to level 0x02.
    return b == 0 || (b & userLevel & 0x0F) != 0;
}

bool TParameterItem::IsEditableMe(uint8_t userLevel) const
{
    const uint8_t b = FPSecurityLevel & 0xFF;
    if (b == 0)
        return true;
    // Bit 7 wins over every edit bit. After it bits 3 to 6 decide; bit 3 counts for seeing and for
    // editing. Byte 0x18 lets level 0x08 edit, level 0x01 not.
    if (b & 0x80)
        return false;
    return (b & userLevel & 0x78) != 0;
}

bool TParameterItem::ThisValueIsPossibleAssignIn(float value) const
{
    if (FPValueType == t_pvalue_string)
        return false;
    // Limits are inclusive and count only while their check is on. SetValue also refuses numbers
    // that are not finite or too large, so a yes here is not its whole test.
    if (FPMaxValueCheck && value > FPMaxValue)
        return false;
    if (FPMinValueCheck && value < FPMinValue)
        return false;
    return true;
}

bool TParameterItem::RebuildValueText()
{
    const double v = FPValue;
    // Tested before the conversions below, since turning a float that is not finite or too large
    // into a qint64 is undefined. The old text stays when this fails.
    if (!std::isfinite(v) || std::fabs(v) >= kMaxFixedValue)
        return false;
    if (FPValueType == t_pvalue_integer) {
        const qint64 t = static_cast<qint64>(std::trunc(v));
        // Sign apart from the padding: 12.7 gives "0012" and -5 gives "-0005".
        FPValueStr = t < 0 ? QStringLiteral("-%1").arg(-t, 4, 10, QLatin1Char('0'))
                           : QStringLiteral("%1").arg(t, 4, 10, QLatin1Char('0'));
    } else {
        const qint64 fixed = std::llround(v * 10000.0);
        // Ungrouped, as every number box shows and takes it ("1234,500", never "1 234,500").
        FPValueStr = BoxNumberText(double(fixed) / 10000.0, FPValueDecimalNum);
    }
    return true;
}

bool TParameterItem::SetValue(float value)
{
    if (FPValueType == t_pvalue_string)
        return false;
    // A value whose fixed-point text cannot be formed is refused, never wrapped.
    if (!std::isfinite(value) || std::fabs(double(value)) >= kMaxFixedValue)
        return false;
    FPOldval = FPValue;
    FPValueChangedAtLastAssignment = false;
    const bool tooBig = FPMaxValueCheck && value > FPMaxValue;
    const bool tooSmall = FPMinValueCheck && value < FPMinValue;
    if (tooBig || tooSmall) {
        // Both checks can fail at once when the minimum lies above the maximum, so each is
        // reported by itself. The links are told first, then the item's own handlers.
        FParamEventsLinks.ForEach([&](TParamEventsLink* l) {
            if (tooBig && l->OnValueTooBig)
                l->OnValueTooBig(this, FPMaxValue, value);
            if (tooSmall && l->OnValueTooSmall)
                l->OnValueTooSmall(this, FPMinValue, value);
        });
        if (tooBig && OnItemValueTooBig)
            OnItemValueTooBig(this, FPMaxValue, value);
        if (tooSmall && OnItemValueTooSmall)
            OnItemValueTooSmall(this, FPMinValue, value);
        // The value has not changed; the text is formed again from it so that it shows the value
        // still in force. Four characters are left as they are, since number formatting would
        // overwrite them.
        if (FPValueType != t_pvalue_string4)
            RebuildValueText();
        return false;
    }
    FPValue = value;
    // A number set this way ends the four-character reading of the item. Callers that must keep it
    // go through SetString4FromNumber.
    if (FPValueType == t_pvalue_string4)
        FPValueType = t_pvalue_single;
    RebuildValueText();
    // Setting 5 over 5 is announced once, which marks the value as changed although it is equal;
    // while that mark stands, a further 5 is silent. FPValueChangedAtLastAssignment is set only
    // when the number differs.
    if (FPValue != FPOldval) {
        FPValueChangedAtLastAssignment = true;
        Notice(pChangedValue);
    } else if (!FPValueChange) {
        Notice(pChangedValue);
    }
    return true;
}

void TParameterItem::StoreString4Bits(uint32_t bits, bool forceNotice)
{
    // Compared as bits, because some character patterns are NaN as a float and would differ from
    // themselves.
    const bool changed = FloatBits(FPValue) != bits || FPValueType != t_pvalue_string4;
    FPOldval = FPValue;
    FPValue = BitsFloat(bits);
    FPValueType = t_pvalue_string4;
    FPValueStrMaxLength = 4;
    FPValueStr.clear();
    // Lowest byte first: 0x44434241 gives "ABCD". All bits zero gives an empty text and not four
    // zero characters.
    if (bits != 0)
        for (int i = 0; i < 4; ++i)
            FPValueStr += QChar(char16_t((bits >> (8 * i)) & 0xFF));
    if (changed || forceNotice)
        Notice(pChangedValue);
}

void TParameterItem::PackString4(const QString& text)
{
    // Each character keeps its low byte only, so none spills into its neighbour.
    uint32_t bits = 0;
    // Shorter text leaves the upper bytes zero: "AB" becomes 0x4241, and the stored text is then
    // A, B and two zero characters. The notice is forced, so entering the same characters again
    // still counts as a change.
    const QString cut = text.left(4);
    for (int i = 0; i < cut.size(); ++i)
        bits |= uint32_t(cut[i].unicode() & 0xFF) << (8 * i);
    StoreString4Bits(bits, true);
}

void TParameterItem::SetString4FromNumber(float value)
{
    StoreString4Bits(FloatBits(value), false);
}

void TParameterItem::SetValueInStr(const QString& value)
{
    if (FPValueType == t_pvalue_string4) {
        if (!value.isEmpty())
            PackString4(value);
        return;
    }
    if (FPValueType != t_pvalue_string)
        return;
    // A length of 0 means no limit. The comparison comes after the cut, so text that differs only
    // beyond the limit is no change: with length 3, "ABCD" over "ABC" does nothing.
    const QString cut = FPValueStrMaxLength ? value.left(FPValueStrMaxLength) : value;
    if (cut == FPValueStr)
        return;
    FPValueStr = cut;
    Notice(pChangedValue);
}

void TParameterItem::SetValueInStrMaxLength(uint16_t value)
{
    if (FPValueStrMaxLength == value)
        return;
    FPValueStrMaxLength = value;
    if (FPValueType == t_pvalue_string && value != 0 && FPValueStr.size() > value) {
        FPValueStr.truncate(value);
        Notice(pChangedValue);
    }
}

void TParameterItem::SetValueType(TFlatParamValueType value)
{
    if (FPValueType == value)
        return;
    FPValueType = value;
    // The present float is read as four characters, byte by byte from the low end, and not turned
    // into digits. No notice goes out for a change of type.
    if (value == t_pvalue_string4) {
        const uint32_t bits = FloatBits(FPValue);
        FPValueStr.clear();
        if (bits != 0)
            for (int i = 0; i < 4; ++i)
                FPValueStr += QChar(char16_t((bits >> (8 * i)) & 0xFF));
        FPValueStrMaxLength = 4;
    }
}

void TParameterItem::SetDigitSegmentedType(TParamDigitSegmentedType value)
{
    // A single has no digit segments, whatever is asked for. So the value type must be set before
    // the digit type, as ReadDocumentItem does.
    if (FPValueType == t_pvalue_single) {
        FPDigitSegmentedTyp = pdst_single_not_segmented;
        return;
    }
    if (FPDigitSegmentedTyp == value)
        return;
    FPDigitSegmentedTyp = value;
    FPDigitSegmentedUsedState = DigitSegmentedTypeUsedFreeOf(value);
}

void TParameterItem::ResetValueDefault()
{
    SetStatus(QString());
    // Each type has its own way back. Four characters must not go through SetValue, which would
    // turn the item into a single.
    if (FPValueType == t_pvalue_string)
        SetValueInStr(FPDefValueStr);
    else if (FPValueType == t_pvalue_string4)
        SetString4FromNumber(FPDefValue);
    else
        SetValue(FPDefValue);
}

void TParameterItem::ResetValueToLastOkValue()
{
    SetStatus(QString());
    // The last good value is a number, so a string item has none to return to; only its status is
    // cleared.
    if (FPValueType == t_pvalue_string)
        return;
    if (FPValueType == t_pvalue_string4)
        SetString4FromNumber(FPLastValue);
    else
        SetValue(FPLastValue);
    // After the setters, because their notice sets the mark again.
    FPValueChange = false;
}

void TParameterItem::SetDeviceValue(float value)
{
    FPBeforeLastValue = FPLastValue;
    FPLastValue = value;
    // A change the user has not confirmed is not overwritten: with 7 entered and 5 arriving, the
    // value stays 7 and 5 becomes the last good value, which ResetValueToLastOkValue brings back.
    const bool editWaits = FPValueChange && FPValueType != t_pvalue_string;
    if (!editWaits && FPValueType != t_pvalue_string) {
        FPOldval = FPValue;
        if (FPValueType == t_pvalue_string4) {
            const bool wasUpdating = FUpdateModeOn;
            FUpdateModeOn = true; // its value notice goes out with the one below
            StoreString4Bits(FloatBits(value), false);
            FUpdateModeOn = wasUpdating;
        } else {
            FPValue = value;
            RebuildValueText();
        }
        // Needed after StoreString4Bits too, whose notice has marked the value as edited.
        FPValueChange = false;
    }
    Notice(pChangedAll);
}

void TParameterItem::ValueChangeOK()
{
    FPValueChange = false;
    // Shifted before the new value comes in: last 5 and value 7 give before-last 5 and last 7.
    FPBeforeLastValue = FPLastValue;
    FPLastValue = FPValue;
    Notice(pChangeAny);
}

void TParameterItem::ValueChangeOKAndClearCheckedState()
{
    ValueChangeOK();
    SetChecked(false);
}

// Picks digits of the whole number by position, 1 being the last. Selectors 1 to 4 name one
// position; in the longer ones each 1 marks a wanted place. With 1234, selector 2 gives 3, 110
// gives 23 and 1100 gives 12. On failure value is -1.
bool TParameterItem::GetValueATDigit(int selector, int& value) const
{
    value = -1;
    const double t = std::trunc(double(FPValue));
    if (!std::isfinite(t) || std::fabs(t) > 2147483647.0)
        return false;
    const bool hex = FPAttribute == 17;
    const qint64 n = static_cast<qint64>(t);
    // Padded to four so that every position exists, while a longer number keeps its digits and is
    // read from the end: 12345 with selector 0 gives 2345. Hex is used for attribute 17, where 255
    // is "00ff"; a negative decimal is read without its sign.
    QString text = hex ? QStringLiteral("%1").arg(static_cast<quint32>(n), 4, 16, QLatin1Char('0'))
                       : QStringLiteral("%1").arg(n < 0 ? -n : n, 4, 10, QLatin1Char('0'));
    // pos 1 is the last character.
    auto piece = [&](int from, int to) { return text.mid(text.size() - from, from - to + 1); };
    QString p;
    switch (selector) {
    case 0:
    case 1111: p = piece(4, 1); break;
    case 1: case 2: case 3: case 4: p = piece(selector, selector); break;
    case 11: p = piece(2, 1); break;
    case 110: p = piece(3, 2); break;
    case 111: p = piece(3, 1); break;
    case 1100: p = piece(4, 3); break;
    case 1110: p = piece(4, 2); break;
    default: return false;
    }
    bool ok = false;
    const int v = p.toInt(&ok, hex ? 16 : 10);
    if (!ok)
        return false;
    value = v;
    return true;
}

bool TParameterItem::ValueWithDigit(int digitValue, int position, bool twoDigit, float& whole) const
{
    if (FPValue < 0 || position < 1 || position > 4 || digitValue < 0 || digitValue >= 100)
        return false;
    const double t = std::trunc(double(FPValue));
    if (t > 65535.0)
        return false; // does not fit the five-digit form: refuse rather than wrap
    // Five places hold the number, and one or two of them are replaced. 1234 is "01234"; 7 at
    // position 2 gives 1274, and 56 at position 4 gives 5634. The fifth digit is out of reach but
    // kept, and a fraction is lost.
    QString text = QStringLiteral("%1").arg(static_cast<int>(t), 5, 10, QLatin1Char('0'));
    auto put = [&](int pos, int d) { text[text.size() - pos] = QLatin1Char(char('0' + d)); };
    // A number of 10 or more takes two places even when twoDigit is false; it starts at position
    // and runs to the right.
    if (digitValue <= 9 && !twoDigit) {
        put(position, digitValue);
    } else {
        if (position == 1)
            return false; // no position to the right for the second digit
        put(position, digitValue / 10);
        put(position - 1, digitValue % 10);
    }
    whole = static_cast<float>(text.toInt());
    return true;
}

bool TParameterItem::ValueWithDigit(int selector, float value, float& whole) const
{
    if (value < 0 && selector != 0)
        return false;
    const double t = std::trunc(double(value));
    switch (selector) {
    // Selector 0 replaces the whole number and keeps fraction and sign; 1111 also replaces it, but
    // truncated and never with a negative one.
    case 0: whole = value; return true;
    case 1: case 2: case 3: case 4:
        return t <= 99 && ValueWithDigit(static_cast<int>(t), selector, false, whole);
    // Two digits are forced so that a leading zero is written as well: 5 with selector 11 turns
    // 1234 into 1205 and not 1254.
    case 11: return t <= 99 && ValueWithDigit(static_cast<int>(t), 2, true, whole);
    case 1100: return t <= 99 && ValueWithDigit(static_cast<int>(t), 4, true, whole);
    case 1111: whole = static_cast<float>(t); return true;
    default: return false;
    }
}

bool TParameterItem::SetValueATDigit(int digitValue, int position, bool twoDigit)
{
    float whole = 0;
    // SetValue runs only when the digits fit, and it tests the limits against the whole number:
    // with 1234 and a maximum of 2000, 9 at position 4 makes 9234 and is refused.
    return ValueWithDigit(digitValue, position, twoDigit, whole) && SetValue(whole);
}

bool TParameterItem::SetValueATDigit(int selector, float value)
{
    if (selector == 9999) {
        if (value < 0)
            return false;
        SetString4FromNumber(value);
        return true;
    }
    float whole = 0;
    return ValueWithDigit(selector, value, whole) && SetValue(whole);
}

void TParameterItem::BeginUpdate()
{
    ++FUpdateCount;
    FUpdateModeOn = true;
}

void TParameterItem::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0) {
        // The mode is cleared first, or Notice would stop before the listeners. Only the outermost
        // end reports, once and as pChangedAll, even when nothing was changed.
        FUpdateModeOn = false;
        Notice(pChangedAll);
    }
}

bool TParameterItem::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TParameterItem*>(dest);
    if (!d)
        return false;
    // Values are copied past the setters, so the copy sends no notice. Handlers, links, the
    // table's hook and the update nesting stay those of dest.
    d->FPNumStr = FPNumStr;
    d->FPNum = FPNum;
    d->FPUsed = FPUsed;
    d->FPName = FPName;
    d->FPDescript = FPDescript;
    d->FPDefValue = FPDefValue;
    d->FPDefValueStr = FPDefValueStr;
    d->FPOldval = FPOldval;
    d->FPValue = FPValue;
    d->FPLastValue = FPLastValue;
    d->FPBeforeLastValue = FPBeforeLastValue;
    d->FPValueStr = FPValueStr;
    d->FPValueUnitDim = ValueUnitDim();
    d->FPValueUnitDimCode = ValueUnitDimCode();
    d->FPValueUnitDimVisible = FPValueUnitDimVisible;
    d->FPValueDecimalNum = FPValueDecimalNum;
    d->FPValueChange = FPValueChange;
    d->FPValueChangedAtLastAssignment = FPValueChangedAtLastAssignment;
    d->FPAttribute = FPAttribute;
    d->FPSecurityLevel = FPSecurityLevel;
    d->FPSecurityAttr = FPSecurityAttr;
    d->FPReadOnly = FPReadOnly;
    d->FPMaxValue = FPMaxValue;
    d->FPMinValue = FPMinValue;
    d->FPMaxValueCheck = FPMaxValueCheck;
    d->FPMinValueCheck = FPMinValueCheck;
    d->FPChecked = FPChecked;
    d->FPCheckedForDwnUpL = FPCheckedForDwnUpL;
    d->FPStatusStr = FPStatusStr;
    d->FPStatusIndex = FPStatusIndex;
    d->FPChangedTimeStamp = FPChangedTimeStamp;
    d->FLastChangedTimeStamp = FLastChangedTimeStamp;
    d->FPValueType = FPValueType;
    d->FParamBesorolas = FParamBesorolas;
    d->FPDigitSegmentedTyp = FPDigitSegmentedTyp;
    d->FPDigitSegmentedUsedState = FPDigitSegmentedUsedState;
    d->FUserIndexID = FUserIndexID;
    d->FPValueStrMaxLength = FPValueStrMaxLength;
    d->FExcludedOnLastChangedTimeStamp = FExcludedOnLastChangedTimeStamp;
    return true;
}

// ---------------------------------------------------------------- short items

bool GetParameterValueItemFromXmlNode(const pugi::xml_node& node, TParameterValueItem& out, QString* why)
{
    auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    // An element that is no Item, or lacks Type, Value or a readable ID, gives false with why
    // untouched; only a bad number is explained.
    if (!node || node.type() != pugi::node_element || std::string_view(node.name()) != "Item")
        return false;
    const pugi::xml_attribute typeAttr = node.attribute("Type");
    const pugi::xml_attribute valueAttr = node.attribute("Value");
    int id = -1;
    if (!typeAttr || !valueAttr || !TextToInt(node.attribute("ID").value(), id))
        return false;
    TParameterValueItem v;
    v.number = id;
    if (!ParamGroupFromText(QString::fromUtf8(node.attribute("Group").value()), v.group))
        v.group = pt_NotDefined;
    int sl = 0;
    if (TextToInt(node.attribute("SLCode").value(), sl))
        v.securityByte = static_cast<uint8_t>(sl);
    if (v.group == pt_Info && v.securityByte == 0)
        v.securityByte |= 0x80;
    int type = 0;
    // The result may be ignored: an unreadable type leaves 0, which is read as a number.
    TextToInt(typeAttr.value(), type);
    const QString text = QString::fromUtf8(valueAttr.value());
    double num = 0;
    // A number that stops at its decimal mark lost a digit, in any form of file.
    if ((type < 2 || type > 3) && EndsInDecimalMark(text))
        return refuse(TrParametercontener("parameter %1 takes a number: %2").arg(id).arg(EndsInDecimalMarkWhy(text)));
    switch (type) {
    case 1:
    case 0:
        if (!TextToFloat(text, num))
            return refuse(TrParametercontener("parameter %1: %2").arg(id).arg(XmlNotANumberText(node, "Value")));
        v.type = static_cast<TFlatParamValueType>(type);
        v.value = static_cast<float>(num);
        v.text = text;
        break;
    case 2:
    case 3:
        v.type = static_cast<TFlatParamValueType>(type);
        v.text = text;
        break;
    default:
        if (!TextToFloat(text, num))
            return refuse(TrParametercontener("parameter %1: %2").arg(id).arg(XmlNotANumberText(node, "Value")));
        v.type = t_pvalue_single;
        v.value = static_cast<float>(num);
        break;
    }
    // Written only at the end, so a refused node leaves the caller's item as it was.
    out = v;
    return true;
}

// ---------------------------------------------------------------- collection

TParameterItems::TParameterItems(TPersistent* owner)
    : TTypedCollection<TParameterItem, TMyOwnedCollection>(owner, MakeItemFactory<TParameterItem>())
{
}

void TParameterItems::Hook(TParameterItem* item)
{
    item->FOnSpecChange = [this](TParameterItem* it, int index, TParamChangedState kind, bool updateModeOn) {
        ItemSpecChanged(it, index, kind, updateModeOn);
    };
}

void TParameterItems::HookItems()
{
    for (int i = 0; i < Count(); ++i)
        Hook(GetItem(i));
}

TParameterItem* TParameterItems::Add()
{
    TParameterItem* item = TTypedCollection::Add();
    if (!item)
        return nullptr;
    item->FUserIndexID = Count() - 1;
    // Hooked before the events go out, so a change a handler makes to the new item already reaches
    // the table.
    Hook(item);
    const int index = item->Index();
    FParameterHolderEventLinks.ForEach([&](TParameterHolderEventLinks* l) {
        if (l->OnAddItem)
            l->OnAddItem(this, index, item);
    });
    if (OnItemAdd)
        OnItemAdd(this, index, item);
    return item;
}

TParameterItem* TParameterItems::AddUsed()
{
    TParameterItem* item = Add();
    if (item)
        item->SetUsed(true);
    return item;
}

TParameterItem* TParameterItems::Insert(int index)
{
    // The item is added at the end first, so listeners hear of it twice: as added at the last
    // position and then as inserted at its final one.
    TParameterItem* item = Add();
    if (!item)
        return nullptr;
    item->SetIndex(index);
    const int at = item->Index();
    FParameterHolderEventLinks.ForEach([&](TParameterHolderEventLinks* l) {
        if (l->OnInsertItem)
            l->OnInsertItem(this, at, item);
    });
    if (OnItemInsert)
        OnItemInsert(this, at, item);
    return item;
}

bool TParameterItems::Delete(int index)
{
    TParameterItem* item = GetItem(index);
    if (!item)
        return false;
    // Unhooked first, so nothing the item does while it is removed reaches the table. The events
    // follow the removal: index is where the item was, and may by then be the place of the next
    // one.
    item->FOnSpecChange = nullptr;
    TMyOwnedCollection::Delete(index);
    FParameterHolderEventLinks.ForEach([&](TParameterHolderEventLinks* l) {
        if (l->OnDelItem)
            l->OnDelItem(this, index);
    });
    if (OnItemDel)
        OnItemDel(this, index);
    return true;
}

void TParameterItems::ItemSpecChanged(TParameterItem* item, int index, TParamChangedState, bool updateModeOn)
{
    const bool readOnly = item->ReadOnlyParameter();
    const bool excluded = item->LastChangedExcludedOn();
    // Runs before the test for an update, so changes inside a bracket still date the table. The
    // modes ending in PValue take the stamp that Notice moves only for value changes, so a new
    // name does not bring in a new time.
    switch (FTimeStampMode) {
    case tsm_All: FChangedTimeStamp = item->FLastChangedTimeStamp; break;
    case tsm_ExceptReadOnly: if (!readOnly) FChangedTimeStamp = item->FLastChangedTimeStamp; break;
    case tsm_ExceptManual: if (!excluded) FChangedTimeStamp = item->FLastChangedTimeStamp; break;
    case tsm_AllPValue: FChangedTimeStamp = item->FPChangedTimeStamp; break;
    case tsm_ExceptReadOnlyPValue: if (!readOnly) FChangedTimeStamp = item->FPChangedTimeStamp; break;
    case tsm_ExceptManualPValue: if (!excluded) FChangedTimeStamp = item->FPChangedTimeStamp; break;
    }
    if (FOwnUpdateCount > 0 || updateModeOn)
        return;
    FParameterHolderEventLinks.ForEach([&](TParameterHolderEventLinks* l) {
        if (l->OnItemChanged)
            l->OnItemChanged(this, index, item);
    });
    if (OnItemChanged)
        OnItemChanged(this, index, item);
}

void TParameterItems::BeginUpdate()
{
    // Only the outermost begin is announced, while the base class is told of every one so that its
    // own nesting stays even.
    if (FOwnUpdateCount++ == 0)
        FParameterHolderEventLinks.Notify(&TParameterHolderEventLinks::OnBeginUpdate, this);
    TMyOwnedCollection::BeginUpdate();
}

void TParameterItems::EndUpdate()
{
    if (FOwnUpdateCount <= 0)
        return;
    TMyOwnedCollection::EndUpdate();
    // One change report for the whole bracket, sent whether or not an item changed; the end of the
    // update comes last.
    if (--FOwnUpdateCount == 0) {
        FParameterHolderEventLinks.Notify(&TParameterHolderEventLinks::OnChanged, this);
        CallNotify(OnChanged, this);
        FParameterHolderEventLinks.Notify(&TParameterHolderEventLinks::OnEndUpdate, this);
    }
}

int TParameterItems::GetItemIndexByPID(int number) const
{
    for (int i = 0; i < Count(); ++i) {
        const TParameterItem* it = GetItem(i);
        // Only the low 16 bits are compared: 65543 finds parameter 7, and -1 finds an item without
        // a number. GetItemByPID compares the whole number and refuses negative ones.
        if (uint16_t(it->ParameterNumberID()) == uint16_t(number))
            return i;
    }
    return -1;
}

TParameterItem* TParameterItems::GetItemByPID(int number) const
{
    if (number < 0)
        return nullptr;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->ParameterNumberID() == number)
            return GetItem(i);
    return nullptr;
}

namespace {
TParameterItem* ByNumber(const TParameterItems* items, int number)
{
    return items->GetItem(items->GetItemIndexByPID(number));
}
} // namespace

bool TParameterItems::GetPValue(int number, float& value) const
{
    const TParameterItem* it = ByNumber(this, number);
    if (!it)
        return false;
    value = it->Value();
    return true;
}

int TParameterItems::SetPValue(int number, float value)
{
    // The result tells where the item is, or -1, and not whether SetValue took the value; a value
    // refused by the limits still returns the position.
    const int i = GetItemIndexByPID(number);
    if (i >= 0)
        GetItem(i)->SetValue(value);
    return i;
}

int TParameterItems::SetPStrValue(int number, const QString& value)
{
    const int i = GetItemIndexByPID(number);
    if (i >= 0)
        GetItem(i)->SetValueInStr(value);
    return i;
}

int TParameterItems::SetPStatus(int number, const QString& value)
{
    const int i = GetItemIndexByPID(number);
    if (i >= 0)
        GetItem(i)->SetStatus(value);
    return i;
}

bool TParameterItems::SetPCheckedState(int number, bool value)
{
    TParameterItem* it = ByNumber(this, number);
    if (it)
        it->SetChecked(value);
    return it != nullptr;
}

bool TParameterItems::SetPDwlUplCheckedState(int number, bool value)
{
    TParameterItem* it = ByNumber(this, number);
    if (it)
        it->SetCheckedForDownloadUpload(value);
    return it != nullptr;
}

bool TParameterItems::GetPCheckedState(int number) const
{
    const TParameterItem* it = ByNumber(this, number);
    return it && it->Checked();
}

bool TParameterItems::GetPDwlUplCheckedState(int number) const
{
    const TParameterItem* it = ByNumber(this, number);
    return it && it->CheckedForDownloadUpload();
}

bool TParameterItems::SetPChangedOK(int number)
{
    TParameterItem* it = ByNumber(this, number);
    if (it)
        it->ValueChangeOK();
    return it != nullptr;
}

bool TParameterItems::SetPChangedOKAndClearCheckedState(int number)
{
    TParameterItem* it = ByNumber(this, number);
    if (it)
        it->ValueChangeOKAndClearCheckedState();
    return it != nullptr;
}

bool TParameterItems::SetPValueATDigit(int number, int selector, float value)
{
    TParameterItem* it = ByNumber(this, number);
    return it && it->SetValueATDigit(selector, value);
}

bool TParameterItems::GetPValueATDigit(int number, int selector, int& value) const
{
    const TParameterItem* it = ByNumber(this, number);
    if (!it) {
        value = -1;
        return false;
    }
    return it->GetValueATDigit(selector, value);
}

int TParameterItems::GetPValueATDigitInteger(int number, int selector) const
{
    int v = -1;
    GetPValueATDigit(number, selector, v);
    return v;
}

float TParameterItems::GetPValueATDigitSingle(int number, int selector) const
{
    int v = 0;
    if (!GetPValueATDigit(number, selector, v))
        return 0;
    return static_cast<float>(v);
}

QString TParameterItems::GetPValueATString(int number) const
{
    const TParameterItem* it = ByNumber(this, number);
    return it ? it->ValueInStr() : QString();
}

int TParameterItems::CountUsed(const std::function<bool(const TParameterItem*)>& pred) const
{
    int n = 0;
    // Unused items are left out before pred is asked. The three counts of marks answer -1 for an
    // empty table, which sets it apart from a table with nothing marked.
    for (int i = 0; i < Count(); ++i)
        if (const TParameterItem* it = GetItem(i); it->Used() && pred(it))
            ++n;
    return n;
}

int TParameterItems::GetParamCheckedNum() const
{
    return Count() == 0 ? -1 : CountUsed([](const TParameterItem* it) { return it->Checked(); });
}

int TParameterItems::GetParamChangedNum() const
{
    return Count() == 0 ? -1 : CountUsed([](const TParameterItem* it) { return it->ValueChanged(); });
}

int TParameterItems::GetDownloadUploadCheckedNum() const
{
    return Count() == 0 ? -1 : CountUsed([](const TParameterItem* it) { return it->CheckedForDownloadUpload(); });
}

int TParameterItems::GetUsedParamNum() const
{
    return CountUsed([](const TParameterItem*) { return true; });
}

int TParameterItems::GetNotReadOnlyItemNum() const
{
    return CountUsed([](const TParameterItem* it) { return !it->ReadOnlyParameter(); });
}

// Visits every item, used or not. The body is one macro argument, so a comma outside parentheses
// would split it.
#define TARVO_FOR_ALL(body)                     \
    for (int i = 0; i < Count(); ++i) {         \
        TParameterItem* it = GetItem(i);        \
        body;                                   \
    }

void TParameterItems::ResetValueToDefault() { TARVO_FOR_ALL(it->ResetValueDefault()) }
void TParameterItems::ResetValueToLastOkValue() { TARVO_FOR_ALL(it->ResetValueToLastOkValue()) }
void TParameterItems::ValuesChangedOK() { TARVO_FOR_ALL(it->ValueChangeOK()) }
void TParameterItems::AllCheckedStateClear() { TARVO_FOR_ALL(it->SetChecked(false)) }
void TParameterItems::AllValuesChangedOKAndClearCheckedState() { TARVO_FOR_ALL(it->ValueChangeOKAndClearCheckedState()) }
void TParameterItems::ClearAll_DownloadUploadCheckedState() { TARVO_FOR_ALL(it->SetCheckedForDownloadUpload(false)) }
void TParameterItems::AllValuesChangedOKAndClearCheckedStateWhenDownloadUploadStateChecked()
{
    TARVO_FOR_ALL(if (it->CheckedForDownloadUpload()) it->ValueChangeOKAndClearCheckedState())
}
#undef TARVO_FOR_ALL

void TParameterItems::ClearAllStatusStr() { ForUsed([](TParameterItem* it) { it->SetStatus(QString()); }); }
void TParameterItems::ClearAllStatusIndex() { ForUsed([](TParameterItem* it) { it->SetStatusIndex(-1); }); }
void TParameterItems::ClearAllStatusStrAndIndex()
{
    ForUsed([](TParameterItem* it) {
        // Two changes, one report: the bracket turns them into a single pChangedAll, which also
        // reaches the value listeners.
        it->BeginUpdate();
        it->SetStatus(QString());
        it->SetStatusIndex(-1);
        it->EndUpdate();
    });
}
void TParameterItems::ClearAllStatusStrWhenChecked()
{
    ForUsed([](TParameterItem* it) { if (it->Checked()) it->SetStatus(QString()); });
}
void TParameterItems::ClearAllStatusIndexWhenChecked()
{
    ForUsed([](TParameterItem* it) { if (it->Checked()) it->SetStatusIndex(-1); });
}
void TParameterItems::ClearAllStatusStrAndIndexWhenChecked()
{
    ForUsed([](TParameterItem* it) {
        if (!it->Checked())
            return;
        it->BeginUpdate();
        it->SetStatus(QString());
        it->SetStatusIndex(-1);
        it->EndUpdate();
    });
}
void TParameterItems::CheckedAll() { ForUsed([](TParameterItem* it) { it->SetChecked(true); }); }
void TParameterItems::UnCheckedAll() { ForUsed([](TParameterItem* it) { it->SetChecked(false); }); }
void TParameterItems::CheckedAllNOTReadOnly()
{
    // Sets both ways: read-only items lose a check they had. The group functions below do the same
    // for items outside the mask.
    ForUsed([](TParameterItem* it) { it->SetChecked(!it->ReadOnlyParameter()); });
}

namespace {
bool InGroups(const TParameterItem* it, uint16_t groups)
{
    // Bit number equals group number: mask 0x12 has bits 1 and 4 and takes the groups "Normal" and
    // "Service". The range test keeps the shift inside the 16 bits of the mask.
    const int g = static_cast<int>(it->ParamGroup());
    return g >= 0 && g < 16 && (groups & (1u << g));
}
} // namespace

void TParameterItems::CheckedAllByGroups(uint16_t g)
{
    ForUsed([g](TParameterItem* it) { it->SetChecked(InGroups(it, g)); });
}
void TParameterItems::CheckedAllNotReadOnlyByGroups(uint16_t g)
{
    ForUsed([g](TParameterItem* it) { it->SetChecked(InGroups(it, g) && !it->ReadOnlyParameter()); });
}
void TParameterItems::CheckAllDwlUplByGroups(uint16_t g)
{
    ForUsed([g](TParameterItem* it) { it->SetCheckedForDownloadUpload(InGroups(it, g)); });
}
void TParameterItems::CheckAllDwnlUplNotReadOnlyByGroups(uint16_t g)
{
    ForUsed([g](TParameterItem* it) { it->SetCheckedForDownloadUpload(InGroups(it, g) && !it->ReadOnlyParameter()); });
}

int TParameterItems::SaveParametersToXML_STR(QString& text, const QString& rootName) const
{
    text.clear();
    if (rootName.isEmpty() || Count() == 0 || GetNotReadOnlyItemNum() == 0)
        return 0;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(U8(rootName).constData());
    // The size of the table, which can exceed the number of items written, as unused and read-only
    // ones are passed over; the return value is the number written.
    root.append_child("Record_Number").text().set(Count());
    pugi::xml_node data = root.append_child("Parameters_Data");
    int written = 0;
    for (int i = 0; i < Count(); ++i) {
        const TParameterItem* it = GetItem(i);
        if (!it->Used() || it->ReadOnlyParameter())
            continue;
        WriteShortItem(data, it);
        ++written;
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    text = QString::fromStdString(out.str());
    return written;
}

int TParameterItems::LoadParametersFromXML_STR(const QString& text, const QString& rootName)
{
    if (text.isEmpty() || rootName.isEmpty())
        return 0;
    pugi::xml_document doc;
    const QByteArray utf8 = text.toUtf8();
    if (!doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8))
        return 0;
    // The root must carry the same name that was given when saving; otherwise 0 is returned and
    // nothing is changed.
    const pugi::xml_node root = doc.child(U8(rootName).constData());
    if (!root)
        return 0;
    // Read everything first, then apply: a damaged document changes nothing.
    std::vector<TParameterValueItem> read;
    for (pugi::xml_node n : root.child("Parameters_Data").children()) {
        TParameterValueItem v;
        if (GetParameterValueItemFromXmlNode(n, v))
            read.push_back(v);
    }
    int matched = 0;
    for (const TParameterValueItem& v : read)
        matched += ApplyShortItem(*this, v) ? 1 : 0;
    return matched;
}

// ---------------------------------------------------------------- holder

TParameterHolder::TParameterHolder(QObject* owner)
    : TComponent(owner)
    , FParameters(std::make_unique<TParameterItems>(this))
{
}

TParameterHolder::~TParameterHolder() = default;

void TParameterHolder::Loaded()
{
    if (FInitLoadToDefault) {
        // The reset can mark values as changed; confirming them clears the marks and makes the
        // defaults the last good values.
        FParameters->ResetValueToDefault();
        FParameters->ValuesChangedOK();
        CallNotify(OnLoadInitDefaultValueComplete, this);
    }
    FParameters->HookItems();
}

int TParameterHolder::SaveToStream(QIODevice* aStream) const
{
    if (!aStream || FParameters->Count() == 0)
        return 0;
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("Tarvo_Parameter_Settings_Data_Block");
    root.append_child("Version").text().set("2.0.0.0");
    pugi::xml_node creation = root.append_child("Creation");
    const QDateTime now = QDateTime::currentDateTime();
    creation.append_attribute("Date") = U8(now.date().toString(QStringLiteral("yyyy.MM.dd"))).constData();
    creation.append_attribute("Time") = U8(now.time().toString(QStringLiteral("h:mm:ss"))).constData();
    // LoadFromData compares this with the number of items it reads, so every item is written, used
    // or not.
    root.append_child("Record_Number").text().set(FParameters->Count());
    pugi::xml_node data = root.append_child("Parameters_Data");
    const QChar sep = QLatin1Char(',');
    for (int i = 0; i < FParameters->Count(); ++i) {
        const TParameterItem* it = FParameters->GetItem(i);
        pugi::xml_node n = data.append_child("Item");
        n.append_attribute("ID") = it->ParameterNumberID();
        n.append_attribute("Used") = it->Used();
        n.append_attribute("Name") = U8(it->Name()).constData();
        n.append_attribute("Description") = U8(it->Description()).constData();
        n.append_attribute("DigitSegmentedType") = static_cast<int>(it->DigitSegmentedType());
        n.append_attribute("Group") = static_cast<int>(it->ParamGroup());
        n.append_attribute("Type") = static_cast<int>(it->ValueType());
        n.append_attribute("DefaultValue") = it->ValueType() == t_pvalue_string
            ? U8(it->DefaultValueInStr()).constData()
            : U8(FloatText(it->DefaultValue(), sep)).constData();
        n.append_attribute("MaxValue") = U8(FloatText(it->MaxValue(), sep)).constData();
        n.append_attribute("MinValue") = U8(FloatText(it->MinValue(), sep)).constData();
        n.append_attribute("MaxValueCheck") = it->MaxValueCheck();
        n.append_attribute("MinValueCheck") = it->MinValueCheck();
        n.append_attribute("Value") = U8(ValueForDocument(it)).constData();
        if (it->ValueType() == t_pvalue_string)
            n.append_attribute("MaxStrLength") = it->ValueInStrMaxLength();
        n.append_attribute("Decimal") = it->ValueDecimalNum();
        n.append_attribute("Unit") = U8(it->ValueUnitDim()).constData();
        n.append_attribute("UnitCode") = it->ValueUnitDimCode();
        n.append_attribute("UnitVisible") = it->ValueUnitDimVisible();
        n.append_attribute("SLCode") = it->SecurityLevel() & 0xFF;
        if (it->LastChangedExcludedOn())
            n.append_attribute("ExceptTimeStampON") = true;
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string s = out.str();
    // A short write counts as failure, though part may already be in the stream; SaveToFile
    // therefore writes to memory first.
    if (aStream->write(s.data(), qint64(s.size())) != qint64(s.size()))
        return 0;
    return FParameters->Count();
}

namespace {

// A number attribute, when present, must hold a number a single can take: a
// list is refused whole rather than reading NaN, 1e999 or 3.5e38 as 0.
bool ReadListNumber(const pugi::xml_node& n, const char* name, const std::function<void(float)>& apply)
{
    const pugi::xml_attribute a = n.attribute(name);
    double v = 0;
    if (!a)
        return true;
    // The range is tested on the double: narrowing a larger number to float is undefined. 3.5e38
    // stops here, as a float ends near 3.4e38.
    if (!TextToFloat(a.value(), v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        return false;
    apply(float(v));
    return true;
}

// One "Item" of the parameter document into a fresh item; false without a
// readable number or with a number attribute that is no number.
bool ReadDocumentItem(const pugi::xml_node& n, TParameterItem* it)
{
    int id = -1;
    if (!TextToInt(n.attribute("ID").value(), id) || id < 0)
        return false;
    it->SetParameterNumberID(id);
    ReadAttr<bool>(n, "Used", TextToBool, [it](bool v) { it->SetUsed(v); });
    it->SetName(QString::fromUtf8(n.attribute("Name").value()));
    it->SetDescription(QString::fromUtf8(n.attribute("Description").value()));
    // The type first, so that the digit type of a non-single item is kept.
    ReadAttr<int>(n, "Type", TextToInt, [it](int v) {
        if (v >= 0 && v <= 3)
            it->SetValueType(static_cast<TFlatParamValueType>(v));
    });
    ReadAttr<int>(n, "DigitSegmentedType", TextToInt, [it](int v) {
        if (v >= 0 && v < kParamDigitSegmentedTypeCount)
            it->SetDigitSegmentedType(static_cast<TParamDigitSegmentedType>(v));
    });
    TParamItemBesorolasType group;
    if (ParamGroupFromText(QString::fromUtf8(n.attribute("Group").value()), group))
        it->SetParamGroup(group);
    if (it->ValueType() == t_pvalue_string)
        it->SetDefaultValueInStr(QString::fromUtf8(n.attribute("DefaultValue").value()));
    else if (!ReadListNumber(n, "DefaultValue", [it](float v) { it->SetDefaultValue(v); }))
        return false;
    // Limits, their checks, length and decimals come before the value, since SetValue and
    // SetValueInStr test and format with them.
    if (!ReadListNumber(n, "MaxValue", [it](float v) { it->SetMaxValue(v); })
        || !ReadListNumber(n, "MinValue", [it](float v) { it->SetMinValue(v); }))
        return false;
    ReadAttr<bool>(n, "MaxValueCheck", TextToBool, [it](bool v) { it->SetMaxValueCheck(v); });
    ReadAttr<bool>(n, "MinValueCheck", TextToBool, [it](bool v) { it->SetMinValueCheck(v); });
    ReadAttr<int>(n, "MaxStrLength", TextToInt, [it](int v) {
        if (v >= 0 && v <= 0xFFFF)
            it->SetValueInStrMaxLength(uint16_t(v));
    });
    ReadAttr<int>(n, "Decimal", TextToInt, [it](int v) {
        if (v >= 0 && v <= 255)
            it->SetValueDecimalNum(uint8_t(v));
    });
    const pugi::xml_attribute value = n.attribute("Value");
    if (value) {
        if (it->ValueType() == t_pvalue_string || it->ValueType() == t_pvalue_string4)
            it->SetValueInStr(QString::fromUtf8(value.value()));
        else if (!ReadListNumber(n, "Value", [it](float v) { it->SetValue(v); }))
            return false;
    }
    // Unit and code before UnitVisible: both setters ignore a call while the unit is hidden, and a
    // fresh item starts visible.
    it->SetValueUnitDim(QString::fromUtf8(n.attribute("Unit").value()));
    ReadAttr<int>(n, "UnitCode", TextToInt, [it](int v) {
        if (v >= 0 && v <= 255)
            it->SetValueUnitDimCode(uint8_t(v));
    });
    ReadAttr<bool>(n, "UnitVisible", TextToBool, [it](bool v) { it->SetValueUnitDimVisible(v); });
    int sl = 0;
    // A missing, unreadable or out-of-range byte becomes 0, which means no restriction outside the
    // information group.
    if (!TextToInt(n.attribute("SLCode").value(), sl) || sl < 0 || sl > 255)
        sl = 0;
    if (it->ParamGroup() == pt_Info && sl == 0)
        sl = 0x80; // information without a byte of its own is read-only
    it->SetSecurityLevel(uint16_t(sl));
    ReadAttr<bool>(n, "ExceptTimeStampON", TextToBool, [it](bool v) { it->SetLastChangedExcludedOn(v); });
    return true;
}

} // namespace

int TParameterHolder::LoadFromData(const QByteArray& bytes)
{
    pugi::xml_document doc;
    if (bytes.isEmpty() || !doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default))
        return 0;
    const pugi::xml_node root = doc.child("Tarvo_Parameter_Settings_Data_Block");
    if (!root)
        return 0;
    int declared = -1;
    if (!TextToInt(root.child("Record_Number").text().get(), declared) || declared <= 0)
        return 0;
    // Filled beside the live table: an item that cannot be read ends the load while FParameters is
    // still untouched.
    TParameterItems fresh;
    for (pugi::xml_node n : root.child("Parameters_Data").children("Item")) {
        TParameterItem* it = fresh.Add();
        if (!ReadDocumentItem(n, it))
            return 0;
        // Reading has marked the value as changed; this makes the loaded value the last good one
        // and clears the mark.
        it->ValueChangeOK();
    }
    // All or nothing: a count that disagrees with the header means a damaged document.
    if (fresh.Count() != declared)
        return 0;
    if (!FParameters->Assign(&fresh))
        return 0;
    // AssignTo copies fields and not hooks, so the items are hooked here for their changes to
    // reach the table.
    FParameters->HookItems();
    return FParameters->Count();
}

int TParameterHolder::LoadFromStream(QIODevice* aStream)
{
    if (!aStream || !aStream->isReadable())
        return 0;
    constexpr qint64 kMaxDocument = 64 * 1024 * 1024;
    QByteArray bytes;
    if (!ReadDeviceUpTo(aStream, kMaxDocument, bytes))
        return 0;
    return LoadFromData(bytes);
}

int TParameterHolder::SaveToFile(const QString& File_Name, bool IfFileExitOwerride, QString* why) const
{
    if (File_Name.isEmpty() || FParameters->Count() == 0)
        return 0;
    if (QFile::exists(File_Name) && !IfFileExitOwerride)
        return 0;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Built in memory first, so a failure here never touches the file. 0 also covers a file that
    // exists and may not be replaced; why is handed only to the write itself.
    const int n = SaveToStream(&buffer);
    if (n == 0)
        return 0;
    return SaveFileSafely(File_Name, buffer.data(), why) ? n : 0;
}

int TParameterHolder::LoadFromFile(const QString& File_Name)
{
    // LoadFromData does not fill this text, so a document that was read but refused gives 0
    // without a reason here.
    FLastFileReadError.clear();
    // A named pipe or a device is refused without being waited on.
    QByteArray bytes;
    if (ReadFileWhole(File_Name, kMaxFileBytes, bytes, &FLastFileReadError) != TFileReadRefusal::None)
        return 0;
    return LoadFromData(bytes);
}

bool TParameterHolder::GetParameterValuesInXmlNode(pugi::xml_node aXmlRootItem, uint8_t aSecurityLevel) const
{
    if (!aXmlRootItem || aXmlRootItem.type() != pugi::node_element)
        return false;
    // The attribute is found or made before any item, and filled in at the end. It counts only the
    // items added by this call, while ApplyValuesNode counts every element below the node, so
    // start with a node that has no children.
    pugi::xml_attribute count = aXmlRootItem.attribute("Record_Number");
    if (!count)
        count = aXmlRootItem.append_attribute("Record_Number");
    count = 0;
    int added = 0;
    for (int i = 0; i < FParameters->Count(); ++i) {
        const TParameterItem* it = FParameters->GetItem(i);
        if (!it->Used() || !it->IsVisibleMe(aSecurityLevel) || it->ParamGroup() == pt_Hidden)
            continue;
        WriteShortItem(aXmlRootItem, it);
        ++added;
    }
    count = added;
    return true;
}

namespace {

// The values node applied to one table; true when every counted item was applied.
bool ApplyValuesNode(TParameterItems& items, const pugi::xml_node& root, bool create)
{
    // Confirms the present values first, so that ResetValueToLastOkValue can lead back to them
    // when the node fails.
    items.ValuesChangedOK();
    int declared = -1;
    if (!TextToInt(root.attribute("Record_Number").value(), declared))
        return false;
    int applied = 0;
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element)
            continue;
        int id = -1;
        if (!TextToInt(n.attribute("ID").value(), id) || id < 0)
            return false;
        TParameterItem* it = items.GetItemByPID(id);
        if (!it && create) {
            it = items.AddUsed();
            it->SetParameterNumberID(id);
        }
        // Not counted, so the comparison at the end fails: with 3 declared and one number unknown,
        // applied is 2 and the node is refused.
        if (!it || !it->Used())
            continue;
        int type = 0;
        // The node may change the item's type; this comes first because the type decides how Value
        // is read.
        if (TextToInt(n.attribute("Type").value(), type) && type >= 0 && type <= 3)
            it->SetValueType(static_cast<TFlatParamValueType>(type));
        const pugi::xml_attribute value = n.attribute("Value");
        if (it->ValueType() == t_pvalue_string || it->ValueType() == t_pvalue_string4) {
            it->SetValueInStr(QString::fromUtf8(value.value()));
        } else {
            double v = 0;
            if (!TextToFloat(value.value(), v))
                return false;
            it->SetValue(float(v)); // a value outside the limits is refused but counted
        }
        ++applied;
    }
    return applied == declared;
}

} // namespace

bool TParameterHolder::LoadParameterValuesFromXmlNode(const pugi::xml_node& aXmlRootItem, bool aCreateNotExistItem)
{
    if (!aXmlRootItem)
        return false;
    // Tried on a copy first; the live table sees the node only when all of it applies.
    TParameterItems trial;
    // trial has its own items and no listeners, so nothing is heard of a node that fails.
    trial.Assign(FParameters.get());
    if (!ApplyValuesNode(trial, aXmlRootItem, aCreateNotExistItem))
        return false;
    // The bracket holds back the table's reports until the end; the items' own listeners still
    // hear each change.
    FParameters->BeginUpdate();
    const bool ok = ApplyValuesNode(*FParameters, aXmlRootItem, aCreateNotExistItem);
    // On success the new values become the last good ones; otherwise each item goes back to the
    // value confirmed at the start of ApplyValuesNode.
    if (ok)
        FParameters->ValuesChangedOK();
    else
        FParameters->ResetValueToLastOkValue();
    FParameters->EndUpdate();
    return ok;
}
