/*
 * Plain setters write a field only when the value differs and then call the virtual DoChanged,
 * which raises OnChanged and, depending on the class, looks the item up again, tells registered
 * links or passes the change to an owner. Holder-bound objects are given a holder and then stay
 * bound by themselves until BeforeDestroy. Descriptive ones are read by others, who register a
 * TCompPHSettingsEventLink to hear of changes and of the end. Style and hint objects belong to a
 * TCompPHSettingsVisualCustom and report to it.
 */
#pragma once
// Small settings objects by which a component names one parameter item of a
// parameter holder and says how it is shown and checked. The first family
// only describes the binding and reports its changes; the holder-bound
// classes find the item themselves and follow it.
#include "core/BaseEventLink.h"
#include "core/ParameterHolderV3.h"
#include "core/ParameterItemsPHV3.h"

#include <QPointer>
#include <vector>

enum TParamDimUnitMode { pdum_ShowUnitOff, pdum_ShowUnitAuto, pdum_ShowUnitOn, pdum_ShowOnlyUnitOn };
// Chooses where EvaluateEnabledUsedMode takes the enabled state from. Off leaves the caller's
// state alone, the next two join the item's Enabled or Used flag with a version check of the
// holder, and the last compares the item's value with the on and off texts.
enum TCompPHEnabledUsedMode {
    tcpeUMode_Off,
    tcpeUMode_UsedEnabledState,
    tcpeUMode_UsedUsedState,
    tcpeUMode_UsedParamOnOffValueState,
};
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Colours as the form stores them: 0x00BBGGRR.
using TColor = uint32_t;
namespace CompPHColors {
constexpr TColor clWindowText = 0x000000;
constexpr TColor clRed = 0x0000FF;
// 8454143 is 0x80FFFF: blue 80, green FF, red FF, a light yellow.
constexpr TColor clNotValidHintBk = 8454143;
} // namespace CompPHColors

// A font as the settings keep it (drawing is the controls' business).
struct TCompPHFont {
    QString Name = QStringLiteral("Tahoma");
    int Size = 8;
    TColor Color = CompPHColors::clWindowText;
    bool Bold = false;
    bool Italic = false;
    // Compares every member, including one added later; the font setters rely on it to tell a
    // change from a repeat.
    bool operator==(const TCompPHFont&) const = default;
};

class TCompSettingsPBase : public TMyComponent {
public:
    explicit TCompSettingsPBase(QObject* owner = nullptr);
    TNotifyEvent OnChanged;
    virtual void DoChanged();

protected:
    // Both arguments must have the same type T. The field is written before DoChanged, because
    // overrides and handlers read it from the object: the holder-bound class looks its item up
    // with it.
    template <class T>
    void SetSetting(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        DoChanged();
    }
};

// Registered at a TCompPHSettingsBase: OnChanged comes with its DoChanged, OnBeforeDestroy once
// when the settings go.
class TCompPHSettingsEventLink : public TBaseEventLink {
public:
    using TBaseEventLink::TBaseEventLink;
};

// Shared part of the two holder-bound classes: number, digit, the holder and
// the item found by them, followed through an item link.
class TParameterHolderBoundSettingsCustom : public TCompSettingsPBase {
public:
    explicit TParameterHolderBoundSettingsCustom(QObject* owner = nullptr);
    ~TParameterHolderBoundSettingsCustom() override;

    TParameterHolderV3* ParameterHolder() const { return FParameterHolder; }
    // Binds at once if the holder has the item. Null is allowed and unbinds. The holder is not
    // owned.
    void SetParameterHolder(TParameterHolderV3* value);
    int32_t ParameterNumberID() const { return FSParameterNumberID; }
    // A new number leads to a lookup at once. Setting number and digit one after the other
    // therefore passes through a state with the new number and the old digit, which may bind and
    // react to another item for a moment.
    void SetParameterNumberID(int32_t value) { SetSetting(FSParameterNumberID, value); }
    int32_t ParameterItemID() const { return FSParameterID; }
    // Stored and copied, but no lookup uses it; a new value still counts as a change of the
    // settings.
    void SetParameterItemID(int32_t value) { SetSetting(FSParameterID, value); }
    TParamDigitSType ParameterDigit() const { return FSParameterDigit; }
    void SetParameterDigit(TParamDigitSType value) { SetSetting(FSParameterDigit, value); }
    bool InitAtLoad() const { return FSInitAtLoad; }
    void SetInitAtLoad(bool value) { SetSetting(FSInitAtLoad, value); }
    // Null while nothing is bound. A reloaded model or a new number can replace the item, so ask
    // again rather than keep the pointer.
    TBaseParamItem* ParameterItem() const { return FParameterItem; }

    void DoChanged() override;
    // Binds in any case, but calls ItemChanged only with InitAtLoad; later changes of the item are
    // followed either way.
    void Loaded();
    virtual void BeforeDestroy();

protected:
    bool AssignTo(TPersistent* dest) const override;
    // Called for a changed item, a new binding and a DoChanged outside destruction, possibly with
    // no item bound. Reach the item through RunLocked, which checks that.
    virtual void ItemChanged() = 0;
    // Moves the item link from the old item to the new one; either may be null. With react,
    // ItemChanged follows if the item differs.
    void BindItem(TBaseParamItem* item, bool react);
    TBaseParamItem* LookUp() const;
    // With a holder and an item bound, and not already running.
    void RunLocked(const std::function<void()>& fn);

    int32_t FSParameterNumberID = -1;
    int32_t FSParameterID = -1;
    TParamDigitSType FSParameterDigit = pdst_NotSegmented;
    bool FSInitAtLoad = false;
    bool FDestroyProgressing = false;
    QPointer<TParameterHolderV3> FParameterHolder;
    // Not owned; FParameterItemLink clears it when the item announces its end, so it does not
    // dangle.
    TBaseParamItem* FParameterItem = nullptr;
    // Both links are owned here but registered with item and holder by address, so BeforeDestroy
    // has to unregister them before they are freed.
    std::unique_ptr<TParamItemEventLink> FParameterItemLink;
    std::unique_ptr<TParameterItemsPHV3EventLink> FItemsLink;
    bool FEventLocked = false;
};

// Supplies a version number, taken from the bound item or else set by hand. A taken number that
// differs from the last one is announced through DoChanged.
class TParameterHolderCompPHSettingsCustom : public TParameterHolderBoundSettingsCustom {
public:
    explicit TParameterHolderCompPHSettingsCustom(QObject* owner = nullptr);
    // The value of the bound item, else the value last written.
    uint32_t ActualVersion() const { return FParameterItem ? FVersionValueFromParam : FActualVersionValue; }
    // Does not write to the item. While one is bound the value is kept, but ActualVersion goes on
    // giving the item's; it shows once the binding is gone.
    void SetActualVersion(uint32_t value) { SetSetting(FActualVersionValue, value); }

protected:
    bool AssignTo(TPersistent* dest) const override;
    void ItemChanged() override;
    void TakeVersionFromItem();

    uint32_t FVersionValueFromParam = 0;
    uint32_t FActualVersionValue = 0;
};

class TParameterHolderCompPHSettings : public TParameterHolderCompPHSettingsCustom {
public:
    using TParameterHolderCompPHSettingsCustom::TParameterHolderCompPHSettingsCustom;
};

// Gives a derived class one hook, RefreshFromParameter. The hook may change settings itself: the
// lock stops the ItemChanged this causes from running it again.
class TParameterHolderOneParamSettingsCustom : public TParameterHolderBoundSettingsCustom {
public:
    explicit TParameterHolderOneParamSettingsCustom(QObject* owner = nullptr);
    // Runs on every change of the bound item; the base only takes the lock.
    virtual void RefreshFromParameter() {}

protected:
    void ItemChanged() override;
};

class TParameterHolderOneParamSettings : public TParameterHolderOneParamSettingsCustom {
public:
    using TParameterHolderOneParamSettingsCustom::TParameterHolderOneParamSettingsCustom;
    // These four give the item under its concrete type, or null when none is bound or it is of
    // another type.
    TFloatParamItem* FloatParamItem() const { return dynamic_cast<TFloatParamItem*>(FParameterItem); }
    TIntegerParamItem* IntegerParamItem() const { return dynamic_cast<TIntegerParamItem*>(FParameterItem); }
    TByteParamItem* ByteParamItem() const { return dynamic_cast<TByteParamItem*>(FParameterItem); }
    TStringParamItem* StringParamItem() const { return dynamic_cast<TStringParamItem*>(FParameterItem); }
};

// Names an item but keeps neither holder nor item: each user passes a holder to FindItem, so one
// settings object can serve several holders.
class TCompPHSettingsBase : public TCompSettingsPBase {
public:
    explicit TCompPHSettingsBase(QObject* owner = nullptr);
    ~TCompPHSettingsBase() override;

    int32_t ParameterNumberID() const { return FSParameterNumberID; }
    void SetParameterNumberID(int32_t value) { SetSetting(FSParameterNumberID, value); }
    int32_t ParameterItemID() const { return FSParameterID; }
    void SetParameterItemID(int32_t value) { SetSetting(FSParameterID, value); }
    TParamDigitSType ParameterDigit() const { return FSParameterDigit; }
    void SetParameterDigit(TParamDigitSType value) { SetSetting(FSParameterDigit, value); }
    bool InitAtLoad() const { return FSInitAtLoad; }
    void SetInitAtLoad(bool value) { SetSetting(FSInitAtLoad, value); }
    TParamDimUnitMode DimUnitShowMode() const { return FSParamDimUnitMode; }
    void SetDimUnitShowMode(TParamDimUnitMode value) { SetSetting(FSParamDimUnitMode, value); }
    bool CheckUsedState() const { return FCheckUsedState; }
    void SetCheckUsedState(bool value) { SetSetting(FCheckUsedState, value); }
    bool CheckEnabledState() const { return FCheckEnabledState; }
    void SetCheckEnabledState(bool value) { SetSetting(FCheckEnabledState, value); }
    bool CheckUserSecurityLevel() const { return FCheckUserSecurityLevel; }
    void SetCheckUserSecurityLevel(bool value) { SetSetting(FCheckUserSecurityLevel, value); }
    bool CheckVersionCInfo() const { return FCheckVersionCInfo; }
    void SetCheckVersionCInfo(bool value) { SetSetting(FCheckVersionCInfo, value); }

    // Adding a registered link again keeps one entry.
    void RegisterLink(TCompPHSettingsEventLink* aEventLink) { FEventLinks.Add(aEventLink); }
    void UnRegisterLink(TCompPHSettingsEventLink* aEventLink) { FEventLinks.Remove(aEventLink); }
    int LinkCount() const { return FEventLinks.Count(); }
    // The links' OnChanged, then OnChanged.
    void DoChanged() override;
    // Once: tells the links the settings go.
    virtual void BeforeDestroy();

    // The item these settings name in aHolder (nil when none).
    TBaseParamItem* FindItem(const TParameterHolderV3* aHolder) const;

protected:
    bool AssignTo(TPersistent* dest) const override;

    int32_t FSParameterNumberID = -1;
    int32_t FSParameterID = -1;
    TParamDigitSType FSParameterDigit = pdst_NotSegmented;
    bool FSInitAtLoad = false;
    TParamDimUnitMode FSParamDimUnitMode = pdum_ShowUnitAuto;
    // The four check flags are stored, copied and announced here, not acted on; that is up to the
    // code that uses the settings.
    bool FCheckUsedState = true;
    bool FCheckEnabledState = true;
    bool FCheckUserSecurityLevel = true;
    bool FCheckVersionCInfo = true;
    bool FDestroyProgressing = false;
    TEventLinkList<TCompPHSettingsEventLink> FEventLinks;
};

class TCompPHSettingsNonVisualCustom : public TCompPHSettingsBase {
public:
    using TCompPHSettingsBase::TCompPHSettingsBase;
};

class TCompPHSettingsVisualCustom;

class TBaseNotValidHintSettings : public TPersistent {
public:
    TNotifyEvent OnChanged;
    bool ShowNotValidHint() const { return FShowOnNotValidHint; }
    void SetShowNotValidHint(bool value) { Set(FShowOnNotValidHint, value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { Set(FColor, value); }
    // A copy: changing it has no effect until it is passed to SetFont.
    TCompPHFont Font() const { return FFont; }
    void SetFont(const TCompPHFont& value) { Set(FFont, value); }
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int value) { Set(FMaxWidth, value); }
    TAlignment AlignTo() const { return FAlignTo; }
    void SetAlignTo(TAlignment value) { Set(FAlignTo, value); }
    bool ShowUnitStrEnabled() const { return FShowUnitStr; }
    void SetShowUnitStrEnabled(bool value) { Set(FShowUnitStr, value); }
    bool ShowUnitInParamItemUnit() const { return FShowUnitStrInParamItemUnit; }
    void SetShowUnitInParamItemUnit(bool value) { Set(FShowUnitStrInParamItemUnit, value); }

protected:
    bool AssignTo(TPersistent* dest) const override;
    virtual void DoChanged() { CallNotify(OnChanged, this); }
    // Does the work of TCompSettingsPBase::SetSetting, which is out of reach because this class
    // derives from TPersistent.
    template <class T>
    void Set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        DoChanged();
    }

    bool FShowOnNotValidHint = false;
    TColor FColor = CompPHColors::clNotValidHintBk;
    TCompPHFont FFont;
    int FMaxWidth = 200;
    TAlignment FAlignTo = taRightJustify;
    bool FShowUnitStr = true;
    bool FShowUnitStrInParamItemUnit = true;
};

// The hint settings inside a TCompPHSettingsVisualCustom. A change reaches their own OnChanged
// first, then the owner's DoChanged and with it the links registered there.
class TNotValidHintSettings : public TBaseNotValidHintSettings {
public:
    explicit TNotValidHintSettings(TCompPHSettingsVisualCustom* AOwner)
        : FOwner(AOwner)
    {
    }
    TPersistent* GetOwner() const override;

protected:
    void DoChanged() override;

private:
    // Not owned; the owner holds this object in a unique_ptr and so outlives it. With null,
    // changes stop at OnChanged.
    TCompPHSettingsVisualCustom* FOwner;
};

class TCompPHSettingsStyleSettings;

class TCompPHSytleProperty : public TPersistent {
public:
    TCompPHSytleProperty(TCompPHSettingsStyleSettings* AOwner, TColor aFontColor);
    TNotifyEvent OnChanged;
    TCompPHFont Font() const { return FFontSettings; }
    void SetFont(const TCompPHFont& value);

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    TCompPHSettingsStyleSettings* FOwner;
    TCompPHFont FFontSettings;
};

// Holds two styles, at first black for valid and red for not valid. They are created with this
// object and never replaced: the setters copy into them, so pointers from Valid and NotValid last
// as long as it does.
class TCompPHSettingsStyleSettings : public TPersistent {
public:
    explicit TCompPHSettingsStyleSettings(TCompPHSettingsVisualCustom* AOwner);
    TCompPHSytleProperty* Valid() const { return FValidStyleSettings.get(); }
    void SetValid(const TCompPHSytleProperty* value);
    TCompPHSytleProperty* NotValid() const { return FNotValidStyleSettings.get(); }
    void SetNotValid(const TCompPHSytleProperty* value);
    virtual void DoChanged();

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    TCompPHSettingsVisualCustom* FOwner;
    std::unique_ptr<TCompPHSytleProperty> FValidStyleSettings;
    std::unique_ptr<TCompPHSytleProperty> FNotValidStyleSettings;
};

using TCustomFormatFunction = std::function<void(TObject* Sender, TBaseParamItem* ParamItem, QString& ValueStr)>;
using TCustomFormatRealFunction =
    std::function<void(TObject* Sender, TRealParamItem* RealParamItem, QString& ValueStr)>;

class TCompPHSettingsVisualCustom : public TCompPHSettingsBase {
public:
    explicit TCompPHSettingsVisualCustom(QObject* owner = nullptr);
    ~TCompPHSettingsVisualCustom() override;

    bool CustomFormatModeOn() const { return FSCustomFormatModeOn; }
    // Only a stored switch: ExecuteCustomFormatFunction does not look at it, so the caller decides
    // whether to format at all.
    void SetCustomFormatModeOn(bool value) { SetSetting(FSCustomFormatModeOn, value); }
    QString CustomFormatSettings() const { return FSCustomFormatSettings; }
    void SetCustomFormatSettings(const QString& value) { SetSetting(FSCustomFormatSettings, value); }
    bool CheckDecimalState() const { return FCheckDecimalState; }
    void SetCheckDecimalState(bool value) { SetSetting(FCheckDecimalState, value); }
    bool ImmediatelyRefreshFromEdit() const { return FImmediatelyRefreshFromEdit; }
    void SetImmediatelyRefreshFromEdit(bool value) { SetSetting(FImmediatelyRefreshFromEdit, value); }
    TCompPHSettingsStyleSettings* StyleSettings() const { return FStyleSettings.get(); }
    // Copies the content; the own object and pointers to it stay. DoChanged is called even if
    // nothing differed.
    void SetStyleSettings(const TCompPHSettingsStyleSettings* value);
    TNotValidHintSettings* NotValidHintSettings() const { return FNotValidHintSettings.get(); }
    void SetNotValidHintSettings(const TBaseNotValidHintSettings* value);
    // ValueStr arrives holding the input text and leaves as the result, so a handler that does
    // nothing returns the input.
    TCustomFormatFunction OnCustomFormat;
    TCustomFormatRealFunction OnRealCustomFormat;

    // True for either handler, though each overload asks only its own: with just
    // OnRealCustomFormat set, the TBaseParamItem overload still uses CustomFormatSettings.
    bool IsCustomFormatFunctionPresent() const { return bool(OnCustomFormat) || bool(OnRealCustomFormat); }
    // The handler's text, else CustomFormatSettings applied to the value
    // (Delphi Format, type-checked); the input text when that fails.
    QString ExecuteCustomFormatFunction(const QString& aInputValue, TBaseParamItem* aParamItem);
    QString ExecuteCustomFormatFunction(const QString& aInputValue, TRealParamItem* aRealParamItem);

protected:
    bool AssignTo(TPersistent* dest) const override;

    bool FSCustomFormatModeOn = false;
    QString FSCustomFormatSettings = QStringLiteral("%0.3f");
    bool FCheckDecimalState = true;
    bool FImmediatelyRefreshFromEdit = true;
    std::unique_ptr<TCompPHSettingsStyleSettings> FStyleSettings;
    std::unique_ptr<TNotValidHintSettings> FNotValidHintSettings;
};

class TCompPHSettings : public TCompPHSettingsVisualCustom {
public:
    using TCompPHSettingsVisualCustom::TCompPHSettingsVisualCustom;
};

class TCompPHSEnabledUsedMode : public TCompPHSettingsNonVisualCustom {
public:
    explicit TCompPHSEnabledUsedMode(QObject* owner = nullptr)
        : TCompPHSettingsNonVisualCustom(owner)
    {
    }
    TCompPHEnabledUsedMode UsedMode() const { return FUsedMode; }
    void SetUsedMode(TCompPHEnabledUsedMode value) { SetSetting(FUsedMode, value); }
    // Either text may be empty, which means not given. With only on "1", a numeric 2 disables;
    // with only off "0", 2 enables; with both, 2 changes nothing.
    QString ParamOnValue() const { return FParamOnValue; }
    void SetParamOnValue(const QString& value) { SetSetting(FParamOnValue, value); }
    QString ParamOffValue() const { return FParamOffValue; }
    void SetParamOffValue(const QString& value) { SetSetting(FParamOffValue, value); }

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    TCompPHEnabledUsedMode FUsedMode = tcpeUMode_Off;
    QString FParamOnValue;
    QString FParamOffValue;
};

// The enabled state an item gives under the settings' used mode; false when
// it leaves the state as it is (mode off, or a value that matches neither
// text). The on/off texts are written with '.'; either '.' or
// aDecimalSeparator is read.
bool EvaluateEnabledUsedMode(const TCompPHSEnabledUsedMode& aSettings, const TParameterHolderV3& aHolder,
                             const TBaseParamItem& aItem, bool& aEnabled, QChar aDecimalSeparator);
// The on/off comparison alone, for owners that read the item's value
// themselves: a number against the texts read as numbers, a text against the
// texts. Same result as above.
bool EnabledUsedModeOnOffNumber(const TCompPHSEnabledUsedMode& aSettings, double aValue, bool& aEnabled,
                                QChar aDecimalSeparator);
// Exact and case-sensitive: "On" does not match "ON", nor "1" the text "1.0", which the numeric
// form takes as equal.
bool EnabledUsedModeOnOffText(const TCompPHSEnabledUsedMode& aSettings, const QString& aValue, bool& aEnabled);
