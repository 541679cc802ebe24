/*
 * Holds a parameter model together with the user level and firmware version it is judged by, and
 * moves the model to and from its XML definitions document. A change of level or version is stored
 * first and then announced, and the visibility and version checks answer from that same state.
 * Saving walks the logical items and then the real ones. Loading fills a temporary model in the
 * same order, compares the counts with those in the document and only then assigns the result to
 * FParameters.
 */
#include "core/ParameterHolderV3.h"

#include "core/CompPHSettings.h"
#include "core/SafeFileRead.h"
#include "core/SafeFileSave.h"
#include "core/ParamItemDependenceSettings.h"
#include "core/TextFormat.h"
#include "core/XmlHelpers.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <string_view>

using namespace paramxml;

// ---- versions and time stamps

QString PHVersionToStr(const TPHVersionType& aVersion)
{
    return QStringLiteral("%1.%2.%3").arg(aVersion.MajorVer).arg(aVersion.MinorVer).arg(aVersion.ReleaseVer);
}

bool StrToPHVersion(const QString& aText, TPHVersionType& aVersion)
{
    // Cleared first, so a failed read leaves zeros and not the caller's earlier version.
    aVersion = {};
    const QStringList parts = aText.trimmed().split(QLatin1Char('.'));
    if (parts.size() < 3 || parts.size() > 4)
        return false;
    uint16_t n[4] = {0, 0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const uint v = parts[i].toUInt(&ok);
        if (!ok || v > 0xFFFF) {
            // A fourth part that is not a number up to 65535 is dropped and stays 0, so
            // "3.1.0.beta" reads as 3.1.0. The same fault in one of the first three parts fails
            // the whole text.
            if (i == 3)
                break;
            return false;
        }
        n[i] = uint16_t(v);
    }
    aVersion = {n[0], n[1], n[2], n[3]};
    return true;
}

namespace {

// Fixed separators for the texts of the document, so that a stamp written under one locale can be
// read under another.
TFormatSettings DotFormat()
{
    TFormatSettings fs;
    fs.DecimalSeparator = QLatin1Char('.');
    fs.TimeSeparator = QLatin1Char(':');
    return fs;
}

// "yyyy.mm.dd" and "h:mm:ss", read in that order whatever the locale.
bool ParseDate(const QString& text, int& y, int& m, int& d)
{
    // The year may have one to four digits and a dot may follow the day, so "2024.3.5." passes.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})\\.(\\d{1,2})\\.(\\d{1,2})\\.?\\s*$"));
    const auto match = re.match(text);
    if (!match.hasMatch())
        return false;
    y = match.captured(1).toInt();
    m = match.captured(2).toInt();
    d = match.captured(3).toInt();
    // Tests ranges only: 2023.2.30 passes here and is refused by the QDate check in
    // StrToParamTimeStamp.
    return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

bool ParseTime(const QString& text, int& h, int& n, int& s)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2}):(\\d{1,2})\\s*$"));
    const auto match = re.match(text);
    if (!match.hasMatch())
        return false;
    h = match.captured(1).toInt();
    n = match.captured(2).toInt();
    s = match.captured(3).toInt();
    // The pattern lets no minus sign through, so the upper bounds are enough.
    return h < 24 && n < 60 && s < 60;
}

} // namespace

QString ParamTimeStampToStr(TDateTime aValue)
{
    // Minutes are written nn because mm is the month. StrToParamTimeStamp splits the text at the
    // "@" again.
    return FormatDateTime(QStringLiteral("yyyy.mm.dd@h:nn:ss"), aValue, DotFormat());
}

bool StrToParamTimeStamp(const QString& aText, TDateTime& aValue)
{
    const qsizetype at = aText.indexOf(QLatin1Char('@'));
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
    // The date is what stands before the "@", the time what follows it. aValue is written only
    // after the last check, so a bad text leaves the caller's time as it was.
    if (at < 0 || !ParseDate(aText.left(at), y, m, d) || !ParseTime(aText.mid(at + 1), h, n, s))
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    aValue = EncodeDateTime(y, m, d, h, n, s);
    return true;
}

// ---- the holder

TParameterHolderV3::TParameterHolderV3(QObject* owner)
    : TMyComponent(owner)
    , FParameters(std::make_unique<TParameterItemsPHV3>(this))
    , FVersionCInfoCompPHSettings(std::make_unique<TParameterHolderCompPHSettings>())
{
    // The mutable lambda keeps its own copy of lastVersion, so each call compares with the version
    // of the call before. An OnChanged that leaves the version as it was is dropped. The start
    // value is 0, so a first report of version 0 sends nothing.
    uint32_t lastVersion = 0;
    FVersionCInfoCompPHSettings->OnChanged = [this, lastVersion](TObject*) mutable {
        const uint32_t now = FVersionCInfoCompPHSettings->ActualVersion();
        if (now == lastVersion)
            return;
        lastVersion = now;
        NotifyVersionChanged();
    };
}

// Offers a typed value to FTypedValueTaker first, if one is set, and gives it to the item itself
// only when the taker does not handle it. A null item returns the default answer.
TTypedValueAnswer TParameterHolderV3::PutTypedValue(TBaseParamItem* aItem, const TTypedItemValue& aValue)
{
    TTypedValueAnswer answer;
    if (!aItem)
        return answer;
    TTypedItemValue value = aValue;
    // A number typed as text is the number its item reads from it.
    if (value.IsText && aItem->ParameterType() != pvt_String && FTypedValueTaker) {
        double v = 0;
        // Text that cannot be read as a number goes on as text, and the taker or the item's
        // SetValueInStr decides what to do with it.
        if (ParseParamNumber(value.Text, aItem->DecimalSeparator(), v)) {
            value.IsText = false;
            value.Number = v;
        }
    }
    if (FTypedValueTaker) {
        answer = FTypedValueTaker(aItem, value);
        if (answer.Handled)
            return answer;
    }
    // A string item gets text in either case, so a number is turned into text for it first.
    if (aItem->ParameterType() == pvt_String)
        static_cast<TStringParamItem*>(aItem)->SetValue(value.IsText ? value.Text : FloatToStr(value.Number));
    else if (value.IsText)
        aItem->SetValueInStr(value.Text);
    else
        aItem->SetValueFromFloat(value.Number);
    answer.Handled = true;
    return answer;
}

TParameterHolderV3::~TParameterHolderV3()
{
    // The settings go first: their OnChanged handler notifies through FParameters and must not run
    // once that is gone.
    FVersionCInfoCompPHSettings.reset();
    FParameters.reset();
}

void TParameterHolderV3::SetActualUserTypeAccessLevel(TUserTypeAccessLevel value)
{
    // A level outside the enum is ignored, without a notification.
    if (value == FActualUserTypeAccessLevel || value < uALev_NUser || value > uALev_Special)
        return;
    FActualUserTypeAccessLevel = value;
    // uALev_Special keeps the word of the level before it: after uALev_SUser the word stays 0xC00C
    // until SetActualUserSecurityLevel changes it.
    if (value != uALev_Special)
        FActualUserSecurityLevel = UserTypeAccessLevelToSecurityLevel(value);
    NotifySecurityChanged();
}

void TParameterHolderV3::SetActualUserSecurityLevel(uint16_t value)
{
    // The word can be set by hand only at uALev_Special; at the other levels it follows from the
    // level.
    if (FActualUserTypeAccessLevel != uALev_Special || value == FActualUserSecurityLevel)
        return;
    FActualUserSecurityLevel = value;
    NotifySecurityChanged();
}

void TParameterHolderV3::SetCheckOnUserSecurityLevel(bool value)
{
    if (value == FCheckOnUserSecurityLevel)
        return;
    FCheckOnUserSecurityLevel = value;
    NotifySecurityChanged();
}

// The listeners linked to the parameter collection hear of the change first, then the holder's own
// event. Callers store the new state before they come here, so a listener that asks back gets the
// new answer.
void TParameterHolderV3::NotifySecurityChanged()
{
    FParameters->EventLinks().Notify(&TParameterItemsPHV3EventLink::OnUserSecurityLevelChanged, this);
    CallNotify(OnUserSecurityLevelChanged, this);
}

uint32_t TParameterHolderV3::ActualVersion() const
{
    return FVersionCInfoCompPHSettings->ActualVersion();
}

void TParameterHolderV3::SetActualVersion(uint32_t value)
{
    // Nothing is announced here: the OnChanged handler set in the constructor does that, once,
    // when the version really differs.
    FVersionCInfoCompPHSettings->SetActualVersion(value);
}

void TParameterHolderV3::SetActualVersionCPHSettings(const TParameterHolderCompPHSettings* value)
{
    FVersionCInfoCompPHSettings->Assign(value);
}

void TParameterHolderV3::SetCheckOnActualVersion(bool value)
{
    if (value == FCheckOnVersionCInfo)
        return;
    FCheckOnVersionCInfo = value;
    // The version is the same as before, but the switch alone changes what the version checks
    // answer, so listeners have to ask again.
    NotifyVersionChanged();
}

void TParameterHolderV3::NotifyVersionChanged()
{
    FParameters->EventLinks().Notify(&TParameterItemsPHV3EventLink::OnVersionCInfoChanged, this);
    CallNotify(OnActualVersionChanged, this);
}

bool TParameterHolderV3::GetVersionUseable(const TBaseParamItem* aItem) const
{
    // A missing item or a switched-off check counts as usable; a refusal needs a real item and the
    // check on.
    return !aItem || !FCheckOnVersionCInfo || aItem->IsVersionVisibleMe(ActualVersion());
}

bool TParameterHolderV3::GetVersionEditable(const TBaseParamItem* aItem) const
{
    return !aItem || !FCheckOnVersionCInfo || aItem->IsVersionEditableMe(ActualVersion());
}

bool TParameterHolderV3::GetVersionUseAndEditable(const TBaseParamItem* aItem) const
{
    return !aItem || !FCheckOnVersionCInfo || aItem->IsVersionEditAndVisibleMe(ActualVersion());
}

namespace {
// Runs the test on up to four sub-items of a real parameter and stops at the first refusal. Empty
// places are skipped, so a parameter without sub-items passes.
template <class F>
bool AllSubItems(const TRealParamItem* real, F test)
{
    for (int d = 0; d < 4; ++d)
        if (const TBaseParamItem* item = real->GetParamSubItem(d); item && !test(item))
            return false;
    return true;
}
} // namespace

bool TParameterHolderV3::GetVersionUseable(const TRealParamItem* aItem) const
{
    // The lambda calls the overload for logical items, so one refused sub-item out of four refuses
    // the whole real parameter.
    return !aItem || !FCheckOnVersionCInfo
           || AllSubItems(aItem, [this](const TBaseParamItem* i) { return GetVersionUseable(i); });
}

bool TParameterHolderV3::GetVersionEditable(const TRealParamItem* aItem) const
{
    return !aItem || !FCheckOnVersionCInfo
           || AllSubItems(aItem, [this](const TBaseParamItem* i) { return GetVersionEditable(i); });
}

bool TParameterHolderV3::GetVersionUseAndEditable(const TRealParamItem* aItem) const
{
    return !aItem || !FCheckOnVersionCInfo
           || AllSubItems(aItem, [this](const TBaseParamItem* i) { return GetVersionUseAndEditable(i); });
}

bool TParameterHolderV3::GetUserVisible(const TBaseParamItem* aItem) const
{
    // The word tested is the one set by the level or, at uALev_Special, by
    // SetActualUserSecurityLevel.
    return !aItem || !FCheckOnUserSecurityLevel || aItem->IsVisibleMe(FActualUserSecurityLevel);
}

bool TParameterHolderV3::GetUserEditable(const TBaseParamItem* aItem) const
{
    return !aItem || !FCheckOnUserSecurityLevel || aItem->IsEditableMe(FActualUserSecurityLevel);
}

bool TParameterHolderV3::Assign(const TPersistent* source)
{
    const auto* src = dynamic_cast<const TParameterHolderV3*>(source);
    if (!src)
        return TMyComponent::Assign(source);
    if (src == this)
        return true;
    // Copied straight into the fields instead of through the setters, which would notify for each
    // one and would refuse a security word below uALev_Special.
    FActualUserTypeAccessLevel = src->FActualUserTypeAccessLevel;
    FActualUserSecurityLevel = src->FActualUserSecurityLevel;
    FCheckOnUserSecurityLevel = src->FCheckOnUserSecurityLevel;
    FCheckOnVersionCInfo = src->FCheckOnVersionCInfo;
    const bool ok = FParameters->Assign(src->FParameters.get());
    // The call stands before "&& ok", so the settings are assigned even when the parameters
    // failed, and the result still tells of that failure.
    return FVersionCInfoCompPHSettings->Assign(src->FVersionCInfoCompPHSettings.get()) && ok;
}

void TParameterHolderV3::Loaded()
{
    // The dependences are rebuilt before the refresh, which takes its values from them.
    FParameters->ReBuildAllItemsDepencenceSettings();
    FParameters->ReRefreshAllParamsValuesFromDepencence();
}

void TParameterHolderV3::Progress(const TParameterHolderProgressEvent& event, int total, int pos)
{
    if (event)
        event(this, total, pos);
}

// Hands the collection's unit table and converter to each item again. LoadDefinitions calls this
// after it has replaced the items, so that they work with the components of this model. The update
// bracket holds the many single changes together.
void TParameterHolderV3::ReapplyUnitComponents()
{
    TCustomUnitCodeTableComp* table = FParameters->UnitCodeTableComp();
    THARTValueConverter* converter = FParameters->ValueConverterComp();
    FParameters->BeginUpdate();
    for (int i = 0; i < FParameters->Count(); ++i) {
        FParameters->GetItem(i)->SetUnitCodeTableComp(table);
        FParameters->GetItem(i)->SetValueConverterComp(converter);
    }
    FParameters->EndUpdate();
}

// ---- definitions document: items

namespace phv3xml {

namespace {

bool IsDigitSegment(int s)
{
    // Relies on the four digit segments standing next to each other in the enum.
    return s >= pst_SegmentedA && s <= pst_SegmentedD;
}

template <class TItem>
void WriteNumericValues(const TItem* item, pugi::xml_node e)
{
    // One routine serves float, integer and byte items: the type of the value picks the float or
    // the whole-number form at compile time. The attribute names have to match those in
    // ReadNumericValues and ReadUnits.
    auto writeValue = [&](const char* name, auto v) {
        if constexpr (std::is_same_v<decltype(v), double>)
            WriteFloat(e, name, v);
        else
            WriteInt(e, name, qint64(v));
    };
    writeValue("Value", item->Value());
    WriteText(e, "Unit", item->GetValueUnitForced());
    WriteInt(e, "UnitCode", item->ValueUnitCode());
    WriteBool(e, "UnitVisible", item->ValueUnitVisible());
    writeValue("DefaultValue", item->DefaultValue());
    WriteText(e, "DefaultUnit", item->DefaultValueUnit());
    WriteInt(e, "DefaultUnitCode", item->DefaultValueUnitCode());
    writeValue("SavedValue", item->SavedValue());
    WriteText(e, "SavedUnit", item->SavedValueUnit());
    WriteInt(e, "SavedUnitCode", item->SavedValueUnitCode());
}

void WriteValueAttributes(const TBaseParamItem* item, pugi::xml_node e)
{
    // The static casts below rely on ParameterType naming the item's real class; a new value type
    // needs its own case here and in ReadValueAttributes.
    switch (item->ParameterType()) {
    case pvt_Float:
        WriteInt(e, "Decimal", item->DecimalNum());
        WriteInt(e, "ValueLeadingZeroNum", item->LeadingZeroNum());
        WriteInt(e, "ValueTrailingZeroNum", item->TrailingZeroNum());
        WriteNumericValues(static_cast<const TFloatParamItem*>(item), e);
        break;
    case pvt_Integer:
        WriteInt(e, "ValueLeadingZeroNum", item->LeadingZeroNum());
        WriteNumericValues(static_cast<const TIntegerParamItem*>(item), e);
        break;
    case pvt_Byte:
        WriteNumericValues(static_cast<const TByteParamItem*>(item), e);
        break;
    case pvt_String: {
        const auto* s = static_cast<const TStringParamItem*>(item);
        WriteText(e, "Value", s->Value());
        WriteInt(e, "MaxStrLength", s->StrMaxLength());
        WriteText(e, "Unit", s->GetValueUnitForced());
        WriteInt(e, "UnitCode", s->ValueUnitCode());
        WriteBool(e, "UnitVisible", s->ValueUnitVisible());
        WriteText(e, "DefaultValue", s->DefaultValue());
        WriteText(e, "DefaultUnit", s->DefaultValueUnit());
        WriteInt(e, "DefaultUnitCode", s->DefaultValueUnitCode());
        WriteText(e, "SavedValue", s->SavedValue());
        WriteText(e, "SavedUnit", s->SavedValueUnit());
        WriteInt(e, "SavedUnitCode", s->SavedValueUnitCode());
        break;
    }
    }
}

bool ReadUnitCode(pugi::xml_node e, const char* name, uint8_t& code)
{
    int v = 0;
    // A unit code is one byte, so 256 or -1 is refused instead of being cut to a wrong unit, and
    // code keeps its earlier value.
    if (!ReadInt(e, name, v) || v < 0 || v > 255)
        return false;
    code = uint8_t(v);
    return true;
}

// The three values of a numeric item, each through the item's own conversion.
template <class TItem>
bool ReadNumericValues(TItem* item, pugi::xml_node e)
{
    using T = decltype(item->Value());
    double value = 0, def = 0, saved = 0;
    T v{}, d{}, s{};
    // A device holds single-precision numbers: NaN, infinities and larger values
    // are no value of a definition.
    auto fits = [](double x) { return std::isfinite(x) && std::fabs(x) <= double(std::numeric_limits<float>::max()); };
    // The three values are read and converted before the first setter runs, so a bad SavedValue
    // does not leave the item with a new default and an old value.
    if (!ReadFloat(e, "Value", value) || !ReadFloat(e, "DefaultValue", def) || !ReadFloat(e, "SavedValue", saved)
        || !fits(value) || !fits(def) || !fits(saved) || !TItem::FromDouble(value, v) || !TItem::FromDouble(def, d)
        || !TItem::FromDouble(saved, s))
        return false;
    // A value of 2.5 does not survive the way to a whole number and back, so the element is
    // refused; 2.0 passes.
    if constexpr (!std::is_same_v<T, double>) {
        // A whole-number item refuses a value it would have to cut.
        if (double(v) != value || double(d) != def || double(s) != saved)
            return false;
    }
    item->SetDefaultValue(d);
    item->SetSavedValue(s);
    item->SetValue(v);
    return true;
}

bool ReadUnits(TBaseParamItem* item, pugi::xml_node e)
{
    QString unit, defUnit, savedUnit;
    uint8_t code = 0, defCode = 0, savedCode = 0;
    bool visible = true;
    // As with the values, everything is read before the item is touched.
    if (!ReadText(e, "Unit", unit) || !ReadUnitCode(e, "UnitCode", code) || !ReadBool(e, "UnitVisible", visible)
        || !ReadText(e, "DefaultUnit", defUnit) || !ReadUnitCode(e, "DefaultUnitCode", defCode)
        || !ReadText(e, "SavedUnit", savedUnit) || !ReadUnitCode(e, "SavedUnitCode", savedCode))
        return false;
    // The texts as written, even where the item takes its texts from the codes.
    const bool autoUnit = item->AutoValueUnitByValueUnitCodeOn();
    // While this switch is on, a new code may bring its own text, which could replace the one from
    // the document. It is put back as it stood once the three pairs are set.
    item->SetAutoValueUnitByValueUnitCodeOn(false);
    item->SetValueUnitCode(code);
    item->SetValueUnit(unit);
    item->SetValueUnitVisible(visible);
    item->SetDefaultValueUnitCode(defCode);
    item->SetDefaultValueUnit(defUnit);
    item->SetSavedValueUnitCode(savedCode);
    item->SetSavedValueUnit(savedUnit);
    item->SetAutoValueUnitByValueUnitCodeOn(autoUnit);
    return true;
}

bool ReadValueAttributes(TBaseParamItem* item, int type, pugi::xml_node e)
{
    // The digit counts start from the item's own, so an absent attribute keeps them. One that is
    // present must read as 0 to 255, since it ends in a byte.
    int leading = item->LeadingZeroNum(), trailing = item->TrailingZeroNum(), decimal = 0;
    auto optionalDigits = [&](const char* name, int& v) {
        return !e.attribute(name) || (ReadInt(e, name, v) && v >= 0 && v <= 255);
    };
    switch (type) {
    case pvt_Float: {
        auto* f = dynamic_cast<TFloatParamItem*>(item);
        // Decimal is required and limited to 0 to 6, unlike the two zero counts, which may be
        // missing.
        if (!f || !ReadInt(e, "Decimal", decimal) || decimal < 0 || decimal > 6
            || !optionalDigits("ValueLeadingZeroNum", leading) || !optionalDigits("ValueTrailingZeroNum", trailing))
            return false;
        f->SetDecimalNum(uint8_t(decimal));
        f->SetLeadingZeroNum(uint8_t(leading));
        f->SetTrailingZeroNum(uint8_t(trailing));
        return ReadUnits(f, e) && ReadNumericValues(f, e);
    }
    case pvt_Integer: {
        auto* i = dynamic_cast<TIntegerParamItem*>(item);
        if (!i || !optionalDigits("ValueLeadingZeroNum", leading))
            return false;
        i->SetLeadingZeroNum(uint8_t(leading));
        return ReadUnits(i, e) && ReadNumericValues(i, e);
    }
    case pvt_Byte: {
        auto* b = dynamic_cast<TByteParamItem*>(item);
        return b && ReadUnits(b, e) && ReadNumericValues(b, e);
    }
    case pvt_String: {
        auto* s = dynamic_cast<TStringParamItem*>(item);
        QString value, def, saved;
        int maxLen = 0;
        // ReadUnits stands last because it already changes the item; the texts and the length have
        // been read by then.
        if (!s || !ReadText(e, "Value", value) || !ReadInt(e, "MaxStrLength", maxLen) || maxLen < 0 || maxLen > 0xFFFF
            || !ReadText(e, "DefaultValue", def) || !ReadText(e, "SavedValue", saved) || !ReadUnits(s, e))
            return false;
        // The length limit goes in before the texts it governs.
        s->SetStrMaxLength(uint16_t(maxLen));
        s->SetDefaultValue(def);
        s->SetSavedValue(saved);
        s->SetValue(value);
        return true;
    }
    // An element whose Type is none of the four value types is taken without values or units.
    default:
        return true;
    }
}

// The null collection makes a free item, which a failed read can simply drop. The segmented types
// end in the default branch as byte items, in line with GetParamItemClassByRealType.
std::unique_ptr<TBaseParamItem> NewFreeItem(TRParamType realType, int32_t id)
{
    switch (realType) {
    case ptype_Float:
        return std::make_unique<TFloatParamItem>(nullptr, id);
    case ptype_Integer:
        return std::make_unique<TIntegerParamItem>(nullptr, id);
    case ptype_String:
        return std::make_unique<TStringParamItem>(nullptr, id);
    default:
        return std::make_unique<TByteParamItem>(nullptr, id);
    }
}

bool ReadFlagsAndTimes(TBaseParamItem* item, pugi::xml_node e)
{
    bool wrongLock = false, convOn = false, convEnabled = false, autoUnit = false, insecure = false,
         disabledAtUpdate = false, dateMode = false;
    int tag = 0, vnlIndex = 0, vnlGroup = 0;
    QString changed, valueChanged;
    // The two time texts are only tested for being readable here; ReadTimes turns them into times
    // later. No setter runs until the required attributes have been read.
    if (!ReadBool(e, "DisabledWrongValueAssignment", wrongLock) || !ReadBool(e, "AutoValueConvertOnByUnitCode", convOn)
        || !ReadBool(e, "AutoValueConvertEnabledByUnitCode", convEnabled)
        || !ReadBool(e, "AutoValueUnitByValueUnitCodeOn", autoUnit) || !ReadBool(e, "ValueInsecure", insecure)
        || !ReadText(e, "LastChangedTime", changed) || !ReadText(e, "LastValueChangedTime", valueChanged)
        || !ReadInt(e, "VisualGroupTag", tag)
        || !ReadBool(e, "DisabledAutoValueConvertAtUpdateInProgress", disabledAtUpdate)
        || !ReadInt(e, "SelectedValueNameListIndex", vnlIndex)
        || !ReadInt(e, "SelectedValueNameListGroupIndex", vnlGroup))
        return false;
    // This attribute may be missing and then counts as false; one that is present but unreadable
    // fails the element.
    if (e.attribute("ValueInDateTimeModeOn") && !ReadBool(e, "ValueInDateTimeModeOn", dateMode))
        return false;
    item->SetDisabledWrongValueAssigment(wrongLock);
    item->SetAutoValueConvertOnByUnitCode(convOn);
    item->SetAutoValueConvertEnabledByUnitCode(convEnabled);
    item->SetAutoValueUnitByValueUnitCodeOn(autoUnit);
    item->SetValueInDateTimeModeOn(dateMode);
    item->SetValueInsecure(insecure);
    item->SetVisualGroupTag(tag);
    item->SetDisabledAutoValueConvertAtUpdateInProgress(disabledAtUpdate);
    item->SetSelectedValueNameListIndex(vnlIndex);
    item->SetSelectedValueNameListGroupIndex(vnlGroup);
    // The presence of the attribute is what counts, not its text.
    item->SetLastChangedExcludedOn(e.attribute("ExceptTimeStampON"));
    return true;
}

// Time stamps are set last: every setter above moves them.
void ReadTimes(TBaseParamItem* item, pugi::xml_node e)
{
    TDateTime t = 0;
    // A text that is no time stamp is passed over and the item keeps the stamp it has; the element
    // is not refused for it.
    if (StrToParamTimeStamp(XmlString(e.attribute("LastChangedTime").value()), t))
        item->SetLastChangedTime(t);
    if (StrToParamTimeStamp(XmlString(e.attribute("LastValueChangedTime").value()), t))
        item->SetLastValueChangedTime(t);
}

// Each child element may be missing, but one that is present has to be read successfully by the
// part of the item that owns it, or the whole element fails.
bool ReadChildren(TBaseParamItem* item, pugi::xml_node e)
{
    if (pugi::xml_node c = e.child("ValueNameListsTable"); c && !item->ValueNameListsTable()->GetValueNameListsFromXMLNode(c))
        return false;
    if (pugi::xml_node c = e.child("ValueLimits"); c && !item->ValueLimits()->GetMaxMinEqLimitItemsFromXMLNode(c))
        return false;
    if (pugi::xml_node c = e.child("ParamVersionLimits");
        c && !item->VersionLimits()->GetMaxMinEqLimitItemsFromXMLNode(c))
        return false;
    // The document's dependences can only be read by this class, so an element that has them fails
    // when the item holds another kind or none.
    auto* deps = dynamic_cast<TBaseParamItemDependenceSettings*>(item->DependenceSettings());
    if (pugi::xml_node c = e.child("DependenceSettings"); c && (!deps || !deps->GetDependenceSettingsFromXMLNode(c)))
        return false;
    return true;
}

} // namespace

// Writes one logical item: attributes first, then the four child elements. ReadParamItem and its
// helpers look the attributes up by name, so a name changed here has to change there too.
bool WriteParamItem(const TBaseParamItem* item, pugi::xml_node items)
{
    pugi::xml_node e = items.append_child("Item");
    WriteInt(e, "ID", item->ParameterID());
    WriteInt(e, "Type", item->ParameterType());
    WriteInt(e, "RType", item->RealParamTypeValue());
    WriteInt(e, "PID", item->ParameterNumberID());
    WriteInt(e, "SegmentType", item->ParameterSegmentedType());
    WriteInt(e, "Group", item->ParamGroup());
    WriteText(e, "Caption", item->Caption());
    WriteBool(e, "Used", item->Used());
    WriteBool(e, "Enabled", item->Enabled());
    WriteBool(e, "Checked", item->Checked());
    WriteBool(e, "UplDwnChecked", item->UplDwnChecked());
    WriteBool(e, "Selected", item->Selected());
    WriteInt(e, "SLCode", item->SecurityLevel());
    WriteInt(e, "Attribute", item->Attribute());
    WriteValueAttributes(item, e);
    WriteBool(e, "DisabledWrongValueAssignment", item->DisabledWrongValueAssigment());
    WriteBool(e, "AutoValueConvertOnByUnitCode", item->AutoValueConvertOnByUnitCode());
    WriteBool(e, "AutoValueConvertEnabledByUnitCode", item->AutoValueConvertEnabledByUnitCode());
    WriteBool(e, "AutoValueUnitByValueUnitCodeOn", item->AutoValueUnitByValueUnitCodeOn());
    WriteBool(e, "ValueInDateTimeModeOn", item->ValueInDateTimeModeOn());
    WriteBool(e, "ValueInsecure", item->ValueInsecure());
    WriteText(e, "LastChangedTime", ParamTimeStampToStr(item->LastChangedTime()));
    WriteText(e, "LastValueChangedTime", ParamTimeStampToStr(item->LastValueChangedTime()));
    WriteInt(e, "VisualGroupTag", item->VisualGroupTag());
    WriteBool(e, "DisabledAutoValueConvertAtUpdateInProgress", item->DisabledAutoValueConvertAtUpdateInProgress());
    WriteInt(e, "SelectedValueNameListIndex", item->SelectedValueNameListIndex());
    WriteInt(e, "SelectedValueNameListGroupIndex", item->SelectedValueNameListGroupIndex());
    // Left out when the flag is off, because ReadFlagsAndTimes would take even the text "false" as
    // set.
    if (item->LastChangedExcludedOn())
        WriteText(e, "ExceptTimeStampON", QStringLiteral("true"));
    bool ok = item->ValueLimits() && item->ValueLimits()->AddMaxMinEqLimitItemsToXMLNode(e.append_child("ValueLimits"));
    // After one failure the && skips the remaining calls, append_child included, so no later child
    // element is added.
    ok = ok && item->VersionLimits()->AddMaxMinEqLimitItemsToXMLNode(e.append_child("ParamVersionLimits"));
    const auto* deps = dynamic_cast<const TBaseParamItemDependenceSettings*>(item->DependenceSettings());
    ok = ok && deps && deps->AddDependenceSettingsToXMLNode(e.append_child("DependenceSettings"));
    ok = ok && item->ValueNameListsTable()->AddValueNameListsToXMLNode(e.append_child("ValueNameListsTable"));
    return ok;
}

// Carries names, group and status only. No values are written here, as those go out with the
// logical items.
void WriteRealParamItem(const TRealParamItem* item, pugi::xml_node items)
{
    pugi::xml_node e = items.append_child("Item");
    WriteInt(e, "PID", item->ParameterNumberID());
    WriteInt(e, "Type", item->ParameterType());
    WriteText(e, "CaptionName", item->CaptionName());
    WriteText(e, "Description", item->Description());
    WriteInt(e, "Group", item->ParamGroup());
    WriteText(e, "StatusStr", item->StatusStr());
    WriteInt(e, "StatusIndex", item->StatusIndex());
}

// Builds a logical item in two stages. A free item takes everything the element holds, and the
// target is asked for an item only when all of it has been read. An element that fails on the way
// leaves the target as it was.
bool ReadParamItem(pugi::xml_node e, TParameterItemsPHV3* target)
{
    // Text nodes and elements with another name are refused here, so the caller can pass each
    // child node without looking at it.
    if (e.type() != pugi::node_element || std::string_view(e.name()) != "Item")
        return false;
    // An element without Attribute keeps -1, which is then set on the item.
    int id = 0, pid = 0, type = 0, segment = 0, group = 0, rtype = 0, sl = 0, attribute = -1;
    if (!ReadInt(e, "ID", id) || !ReadInt(e, "PID", pid) || !ReadInt(e, "Type", type)
        || !ReadInt(e, "SegmentType", segment) || segment < pst_NotDefined || segment > pst_SegmentedD)
        return false;
    // Without RType the real type is worked out: a digit segment gives ptype_Segmented, otherwise
    // Type 1, 2 and 3 give integer, byte and string, and anything else float. Type 2 with a digit
    // segment is therefore segmented, not a plain byte.
    if (e.attribute("RType")) {
        if (!ReadInt(e, "RType", rtype))
            return false;
    } else
        rtype = IsDigitSegment(segment) ? ptype_Segmented
                : type == 1             ? ptype_Integer
                : type == 2             ? ptype_Byte
                : type == 3             ? ptype_String
                                        : ptype_Float;
    // Tested before the casts below, so that no number outside the enum reaches NewFreeItem or
    // Add.
    if (rtype < ptype_Float || rtype > ptype_Segmented_D_C_BA)
        return false;
    std::unique_ptr<TBaseParamItem> free = NewFreeItem(TRParamType(rtype), id);
    // The element's value type must be the one its real type holds.
    if (type >= pvt_Float && type <= pvt_String && type != free->ParameterType())
        return false;
    QString caption;
    bool used = false, enabled = true, checked = false, uplDwn = false, selected = false;
    if (!ReadInt(e, "Group", group) || group < pt_NotDefined || group > pt_Hidden || !ReadText(e, "Caption", caption)
        || !ReadBool(e, "Used", used) || !ReadBool(e, "Enabled", enabled) || !ReadBool(e, "Checked", checked)
        || !ReadBool(e, "UplDwnChecked", uplDwn) || !ReadBool(e, "Selected", selected) || !ReadInt(e, "SLCode", sl)
        || sl < 0 || sl > 0xFFFF || (e.attribute("Attribute") && !ReadInt(e, "Attribute", attribute)))
        return false;
    // The result of the reads is looked at only after EndUpdate, so the update is closed on a
    // failed read too.
    free->BeginUpdate();
    free->SetParameterNumberID(pid);
    free->SetParameterSegmentedType(TParamSegmentedType(segment));
    free->SetParamGroup(TParamItemGroupType(group));
    free->SetCaption(caption);
    free->SetUsed(used);
    free->SetEnabled(enabled);
    free->SetChecked(checked);
    free->SetUplDwnChecked(uplDwn);
    free->SetSelected(selected);
    free->SetSecurityLevel(uint16_t(sl));
    free->SetAttribute(attribute);
    free->SetRealParamTypeValue(TRParamType(rtype));
    // The order counts: ReadFlagsAndTimes sets the automatic unit switch from the document, which
    // must come after ReadUnits has put in the texts and restored the old switch.
    const bool ok = ReadValueAttributes(free.get(), type, e) && ReadFlagsAndTimes(free.get(), e)
                    && ReadChildren(free.get(), e);
    free->EndUpdate();
    if (!ok)
        return false;
    // Add may give no item; the element then counts as refused, and LoadDefinitions notices it by
    // the count.
    TBaseParamItem* item = target->Add(id, TRParamType(rtype), TParamSegmentedType(segment), pid);
    if (!item)
        return false;
    item->Assign(free.get());
    ReadTimes(item, e);
    return true;
}

bool ReadRealParamItem(pugi::xml_node e, TParameterItemsPHV3* target)
{
    if (e.type() != pugi::node_element || std::string_view(e.name()) != "Item")
        return false;
    int pid = 0, type = 0, group = 0, statusIndex = 0;
    QString caption, description, status;
    if (!ReadInt(e, "PID", pid) || !ReadInt(e, "Type", type) || type < ptype_Float || type > ptype_Segmented_D_C_BA)
        return false;
    if (!ReadText(e, "CaptionName", caption) || !ReadText(e, "Description", description)
        || !ReadInt(e, "Group", group) || !ReadText(e, "StatusStr", status)
        || !ReadInt(e, "StatusIndex", statusIndex))
        return false;
    TRealParamItems* reals = target->RealParameterItems();
    // The real parameter may already be there by the time its own element is read. It is then
    // completed, and one is added only when the number is not found, so the same number does not
    // get a second entry.
    TRealParamItem* real = reals->GetItemByParamNumberID(pid);
    if (!real)
        real = reals->Add(pid, TRParamType(type));
    if (!real)
        return false;
    real->BeginUpdate();
    real->SetCaptionName(caption);
    real->SetDescription(description);
    real->SetStatusStr(status);
    real->SetStatusIndex(statusIndex);
    real->EndUpdate();
    return true;
}

} // namespace phv3xml

// ---- definitions document

int TParameterHolderV3::SaveToStream(QByteArray* aStream)
{
    // The result is the number of logical items written, and 0 for a null stream, in which case no
    // event is sent.
    if (!aStream)
        return 0;
    CallNotify(OnSaveStart, this);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Parameter_Settings_Data_Block");
    pugi::xml_node header = root.append_child("Header");
    header.append_child("HModuleVersion").text().set(PHModuleVersionStr().toUtf8().constData());
    pugi::xml_node creation = header.append_child("Creation");
    // The clock is read once for both texts, so date and time cannot fall on different sides of
    // midnight.
    const TDateTime now = NowDateTime();
    WriteText(creation, "Date", FormatDateTime(QStringLiteral("yyyy.mm.dd"), now, DotFormat()));
    WriteText(creation, "Time", FormatDateTime(QStringLiteral("h:nn:ss"), now, DotFormat()));
    pugi::xml_node data = root.append_child("Parameters_Data");
    data.append_child("LastChangedTimeMode").text().set(int(FParameters->LastChangedTimeMode()));
    data.append_child("Modified").text().set(FParameters->Modified() ? "true" : "false");
    data.append_child("AutoConvertEnabledByUnitCode")
        .text()
        .set(FParameters->AutoValueConvertByUnitCodeEnabled() ? "true" : "false");
    pugi::xml_node items = data.append_child("ParameterItems");
    // The count is known only after the loop, so Record_Number is written again below.
    WriteInt(items, "Record_Number", 0);
    const int logical = FParameters->Count();
    // Progress runs on through both lists: with 100 logical items, the first real one reports
    // position 100.
    const int total = logical + FParameters->ParameterItemsCount();
    int written = 0;
    for (int i = 0; i < logical; ++i) {
        if (phv3xml::WriteParamItem(FParameters->GetItem(i), items))
            ++written;
        Progress(OnSaveProgress, total, i);
    }
    WriteInt(items, "Record_Number", written);
    pugi::xml_node reals = data.append_child("RealParameterItems");
    WriteInt(reals, "Record_Number", FParameters->ParameterItemsCount());
    for (int i = 0; i < FParameters->ParameterItemsCount(); ++i) {
        phv3xml::WriteRealParamItem(FParameters->GetRealParameterItem(i), reals);
        Progress(OnSaveProgress, total, logical + i);
    }
    *aStream = XmlToBytes(doc);
    if (OnSaveComplete)
        OnSaveComplete(this, written);
    // Real parameters are not in this number, so SaveToFile treats a model without logical items
    // as nothing to save.
    return written;
}

// Reads the document into a temporary model and assigns that only when it is complete, so a
// document refused on the way leaves the present parameters alone. aRead counts the logical items
// read, even when the result is 0. It has to be 0 on entry, as it is only counted up.
int TParameterHolderV3::LoadDefinitions(const QByteArray& aBytes, int& aRead)
{
    pugi::xml_document doc;
    if (!ParseXml(doc, aBytes))
        return 0;
    pugi::xml_node root = doc.child("Parameter_Settings_Data_Block");
    pugi::xml_node header = root.child("Header");
    if (!root || !header)
        return 0;
    TPHVersionType version;
    // An unreadable version becomes all zeros and does not stop the load. It is stored at once, so
    // it stays even when a later step fails.
    StrToPHVersion(XmlString(header.child("HModuleVersion").text().get()), version);
    FLastLoadedPHModuleVersion = version;
    pugi::xml_node data = root.child("Parameters_Data");
    if (!data)
        return 0;
    TParameterItemsPHV3 temp(this);
    // Here -1 means that the document names no usable mode; the mode is then not set at the end.
    int timeMode = -1;
    if (pugi::xml_node m = data.child("LastChangedTimeMode"))
        if (!TryTextToInt(XmlString(m.text().get()), timeMode) || timeMode < tsmt_All || timeMode > tsmt_ExceptManualValue)
            timeMode = -1;
    if (pugi::xml_node a = data.child("AutoConvertEnabledByUnitCode")) {
        const QString t = XmlString(a.text().get()).trimmed().toLower();
        // Other texts are passed over, and the temporary model keeps its own setting.
        if (t == QLatin1String("true") || t == QLatin1String("false"))
            temp.SetAutoValueConvertByUnitCodeEnabled(t == QLatin1String("true"));
    }
    pugi::xml_node items = data.child("ParameterItems");
    pugi::xml_node reals = data.child("RealParameterItems");
    if (!items || !reals)
        return 0;
    // A count that cannot be read becomes 0. For the logical items that means a failed load; for
    // the real ones it passes only when none was read.
    int expectedItems = 0, expectedReals = 0;
    if (!ReadInt(items, "Record_Number", expectedItems))
        expectedItems = 0;
    if (!ReadInt(reals, "Record_Number", expectedReals))
        expectedReals = 0;
    const int total = expectedItems + expectedReals;
    Progress(OnLoadProgress, total, 0);
    int readReals = 0;
    // A refused node does not stop the loop. Nodes that are no items do no harm this way, while a
    // refused item shows up as a count that falls short.
    for (pugi::xml_node e = items.first_child(); e; e = e.next_sibling()) {
        if (phv3xml::ReadParamItem(e, &temp))
            ++aRead;
        Progress(OnLoadProgress, total, aRead);
    }
    Progress(OnLoadProgress, total, aRead);
    // Real parameters come second, so that ReadRealParamItem can complete those which the logical
    // items brought along.
    for (pugi::xml_node e = reals.first_child(); e; e = e.next_sibling()) {
        if (phv3xml::ReadRealParamItem(e, &temp))
            ++readReals;
        Progress(OnLoadProgress, total, aRead + readReals);
    }
    // An empty model or a count mismatch is a failed load, never a success.
    if (aRead == 0 || aRead != expectedItems || readReals != expectedReals)
        return 0;
    // The stamps are set aside because Assign may move them. They go back by position, which
    // relies on FParameters holding the items in the order of the temporary model.
    std::vector<std::pair<TDateTime, TDateTime>> stamps;
    for (int i = 0; i < temp.Count(); ++i)
        stamps.emplace_back(temp.GetItem(i)->LastChangedTime(), temp.GetItem(i)->LastValueChangedTime());
    if (!FParameters->Assign(&temp))
        return 0;
    for (int i = 0; i < FParameters->Count() && i < int(stamps.size()); ++i) {
        FParameters->GetItem(i)->SetLastChangedTime(stamps[i].first);
        FParameters->GetItem(i)->SetLastValueChangedTime(stamps[i].second);
    }
    if (timeMode >= 0)
        FParameters->SetLastChangedTimeMode(TTimeStampModeType(timeMode));
    // By this point aRead is above 0, so a freshly loaded model counts as modified.
    FParameters->SetModified(aRead > 0);
    ReapplyUnitComponents();
    return aRead;
}

int TParameterHolderV3::LoadFromStream(const QByteArray* aStream)
{
    if (!aStream)
        return 0;
    CallNotify(OnLoadStart, this);
    int read = 0;
    // The event gets the number of items read, the caller the result: with 5 items read and 6
    // expected, OnLoadComplete reports 5 and the method returns 0.
    const int result = LoadDefinitions(*aStream, read);
    if (OnLoadComplete)
        OnLoadComplete(this, read);
    return result;
}

int TParameterHolderV3::SaveToFile(const QString& aFileName, bool aOverwrite, QString* why)
{
    // An existing file is left alone unless aOverwrite is true. This refusal returns 0 without a
    // text in why, which is handed to SaveFileSafely alone.
    if (aFileName.isEmpty() || (QFileInfo::exists(aFileName) && !aOverwrite))
        return 0;
    QByteArray bytes;
    // The whole document is built in memory before the file is touched, so an empty result leaves
    // the file as it was.
    const int written = SaveToStream(&bytes);
    if (written <= 0)
        return 0;
    if (!SaveFileSafely(aFileName, bytes, why))
        return 0;
    return written;
}

int TParameterHolderV3::LoadFromFile(const QString& aFileName)
{
    // Cleared first, so that the text belongs to this call and not to an earlier one.
    FLastFileReadError.clear();
    // A named pipe or a device is refused without being waited on; a
    // definitions file holds a few hundred kilobytes.
    QByteArray bytes;
    if (ReadFileWhole(aFileName, kMaxDefinitionsFileBytes, bytes, &FLastFileReadError) != TFileReadRefusal::None)
        return 0;
    return LoadFromStream(&bytes);
}

QByteArray TParameterHolderV3::ParametersData()
{
    QByteArray bytes;
    // This is a full save, so the start, progress and complete events are sent for it too.
    SaveToStream(&bytes);
    return bytes;
}

QString TParameterHolderV3::BuiltInModelPath(const QString& aName)
{
    // The prefix ":/" is Qt's resource system, so the file is part of the program: the name "abc"
    // gives ":/models/abc.xml".
    return QStringLiteral(":/models/%1.xml").arg(aName);
}

int TParameterHolderV3::LoadBuiltInModel(const QString& aName)
{
    QFile file(BuiltInModelPath(aName));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    const int read = LoadFromStream(&bytes);
    // LoadFromStream does not call Loaded, so it is done here once the model is in place. After a
    // failed load the dependences are left alone.
    if (read > 0)
        Loaded();
    return read;
}
