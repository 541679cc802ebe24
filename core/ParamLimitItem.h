/*
 * Models limits as a class tree: a shared base holds the check flags, unit codes and dependence
 * value, and the branches add the bounds, as doubles for numbers and as characters or a whole
 * string for text. Each value type has a range class and an equal class derived from it, which
 * passes true for equal mode to the constructor. A new item has both bound checks off and so
 * accepts every value until a caller switches one on. The public typed calls lead to the virtual
 * DoIsValueInLimit and DoGetFirstLimitInValue, where the decisions are made.
 */
#pragma once
// Value limit items: one admissible range or value of a parameter item, with
// optional unit codes and a dependence value. Also the dot-number text helpers
// and the attribute helpers the parameter-model XML forms share.
#include "core/BaseItem.h"

#include <QChar>
#include <pugixml.hpp>

// Records the kind of value an item was built for. It does not choose the storage: integer and
// byte items keep their bounds as doubles too.
enum TMaxMinEqLimitValueType { mmLvT_Float, mmLvT_Integer, mmLvT_Byte, mmLvT_String };

// General form, up to 15 significant digits, '.' as separator ("-1", "0.001", "1E20").
QString FloatToDotStr(double aValue);
// Reads '.' or the user locale's decimal separator; false for a text that is no number.
bool DotStrToFloat(const QString& aText, double& aValue);

// Required attributes over the shared XML helpers: false when the attribute
// is missing or does not convert (the value is then left alone).
namespace paramxml {
bool ReadBool(const pugi::xml_node& node, const char* name, bool& value);
bool ReadInt(const pugi::xml_node& node, const char* name, int& value);
bool ReadInt64(const pugi::xml_node& node, const char* name, qint64& value);
bool ReadFloat(const pugi::xml_node& node, const char* name, double& value);
bool ReadText(const pugi::xml_node& node, const char* name, QString& value);
void WriteBool(pugi::xml_node& node, const char* name, bool value);
void WriteInt(pugi::xml_node& node, const char* name, qint64 value);
void WriteFloat(pugi::xml_node& node, const char* name, double value);
void WriteText(pugi::xml_node& node, const char* name, const QString& value);
} // namespace paramxml

// Holds everything a limit needs except the bounds themselves, which the derived classes add
// together with the check that uses them.
class TBaseMaxMinEqLimitItem : public TBaseItem {
public:
    // Gives a float item without equal mode. Derived classes pick type and mode through the
    // protected constructor, since neither has a setter.
    explicit TBaseMaxMinEqLimitItem(TMyCollection* collection)
        : TBaseMaxMinEqLimitItem(collection, mmLvT_Float, false)
    {
    }

    bool LimitCheckOnEnabled() const { return FLimitCheckOnEnabled; }
    void SetLimitCheckOnEnabled(bool value) { SetField(FLimitCheckOnEnabled, value); }
    // The enabling switch is not enough by itself: at least one bound check must be on too. With
    // the switch on and both checks off this is false, and values pass unchecked.
    bool LimitCheckOn() const { return FLimitCheckOnEnabled && (FMaxValueCheckOn || FMinValueCheckOn); }
    // Acts only in equal mode: switches both bounds.
    void SetLimitCheckOn(bool value);
    TMaxMinEqLimitValueType ValueType() const { return FMaxMinEqType; }
    bool EqModeOn() const { return FEqModeOn; }
    QString LimitCaption() const { return FLimitCaption; }
    void SetLimitCaption(const QString& value);
    bool MaxValueCheckOn() const { return FMaxValueCheckOn; }
    void SetMaxValueCheckOn(bool value) { SetField(FMaxValueCheckOn, value); }
    bool MinValueCheckOn() const { return FMinValueCheckOn; }
    void SetMinValueCheckOn(bool value) { SetField(FMinValueCheckOn, value); }

    int NoIndex() const { return FNoIndex; }
    // Writes the index directly, without SetField or DoChanged.
    void SetNoIndex(int value) { FNoIndex = value; }
    bool DependenceModeEnabled() const { return FDependenceModeEnabled; }
    void SetDependenceModeEnabled(bool value) { SetField(FDependenceModeEnabled, value); }
    double DependenceValueInFloat() const { return FDependenceValueInFloat; }
    virtual void SetDependenceValueInFloat(double value);
    // Built from the number on each call; string items override it to return the stored text.
    virtual QString DependenceValueInStr() const { return FloatToDotStr(FDependenceValueInFloat); }
    virtual void SetDependenceValueInStr(const QString& value);
    bool AutoConvertAtUnitCodeOn() const { return FAutoConvertAtUnitCodeOn; }
    // Matters only while CheckUnitCodeOn is true: a value in another unit is then converted if
    // this is on and refused if it is off.
    void SetAutoConvertAtUnitCodeOn(bool value) { SetField(FAutoConvertAtUnitCodeOn, value); }
    bool CheckUnitCodeOn() const { return FLimitCheckUnitCodeOn; }
    void SetCheckUnitCodeOn(bool value) { SetField(FLimitCheckUnitCodeOn, value); }

protected:
    // The starting index is the collection's count at construction, or 0 without a collection.
    TBaseMaxMinEqLimitItem(TMyCollection* collection, TMaxMinEqLimitValueType type, bool eqMode);
    bool AssignTo(TPersistent* dest) const override;
    QString GetDisplayName() const override;

    QString FLimitCaption;
    bool FLimitCheckOnEnabled = true;
    bool FLimitCheckUnitCodeOn = false;
    bool FAutoConvertAtUnitCodeOn = true;
    TMaxMinEqLimitValueType FMaxMinEqType;
    // Verdict of the latest DoIsValueInLimit call; false before the first one, and copied along by
    // AssignTo.
    bool FIsValueCheckOkAtLast = false;
    bool FMaxValueCheckOn = false;
    // Unit in which the maximum is expressed; checks look at it only while FLimitCheckUnitCodeOn
    // is set.
    uint8_t FMaxValueUnitCode = 0;
    bool FMinValueCheckOn = false;
    uint8_t FMinValueUnitCode = 0;
    // Set by the constructor; AssignTo overwrites it with the source's mode.
    bool FEqModeOn;
    int FNoIndex;
    bool FDependenceModeEnabled = false;
    // String items also fall back to -1 when their text is no number, so the number alone does not
    // tell that case from a real -1.
    double FDependenceValueInFloat = -1;
    QString FDependenceValueInStr = QStringLiteral("-1");

private:
    // Lets the collection classes reach the protected members of the items.
    friend class TBaseMaxMinEqLimitItems;
    template <class>
    friend class TLimitItemCollection;
};

// Numeric bounds, held as doubles whatever the item's value type.
class TNumTypeMaxMinLimitItem : public TBaseMaxMinEqLimitItem {
public:
    explicit TNumTypeMaxMinLimitItem(TMyCollection* collection)
        : TNumTypeMaxMinLimitItem(collection, mmLvT_Float, false)
    {
    }

    double MaxValueInFloat() const { return FMaxValue; }
    // The number is taken to be in the bound's own unit already. In equal mode the minimum moves
    // with it.
    void SetMaxValueInFloat(double value);
    double MinValueInFloat() const { return FMinValue; }
    void SetMinValueInFloat(double value);
    uint8_t MaxValueUnitCode() const { return FMaxValueUnitCode; }
    void SetMaxValueUnitCode(uint8_t value);
    uint8_t MinValueUnitCode() const { return FMinValueUnitCode; }
    void SetMinValueUnitCode(uint8_t value);
    // Sets a bound from a value in a unit code; false (nothing changed) when
    // the unit code is refused or the conversion fails.
    bool SetMaxValue(double aValue, uint8_t aValueUnitCode);
    bool SetMinValue(double aValue, uint8_t aValueUnitCode);

    // Not const, because the verdict is stored in the item on each call.
    virtual bool DoIsValueInLimit(uint8_t aUnitCode, double aValue);
    virtual bool DoGetFirstLimitInValue(double& aValue, uint8_t& aUnitCode) const;

protected:
    TNumTypeMaxMinLimitItem(TMyCollection* collection, TMaxMinEqLimitValueType type, bool eqMode)
        : TBaseMaxMinEqLimitItem(collection, type, eqMode)
    {
    }
    bool AssignTo(TPersistent* dest) const override;
    // Through the owning parameter item's converter; equal codes pass unchanged.
    bool ConvertLimitValue(double aValue, uint8_t aFromUnitCode, uint8_t aToUnitCode, double& aResult) const;
    bool StoreBound(double aValue, uint8_t aValueUnitCode, bool isMax);
    bool Compare(double v) const;

    // Expressed in the unit of FMaxValueUnitCode. In equal mode this is the value compared
    // against, and the setters keep FMinValue as its copy.
    double FMaxValue = 0;
    double FMinValue = 0;
};

// Puts the public check call and the equal value's unit code on top of the numeric core; the
// float, integer and byte items derive from it.
class TCustomNumTypeMaxMinLimitItem : public TNumTypeMaxMinLimitItem {
public:
    using TNumTypeMaxMinLimitItem::TNumTypeMaxMinLimitItem;
    using TNumTypeMaxMinLimitItem::SetMaxValue;
    using TNumTypeMaxMinLimitItem::SetMinValue;
    // Mind the argument order: the value comes first here, but the unit code comes first in
    // DoIsValueInLimit. Numbers convert implicitly between the two types, so swapped arguments
    // would still compile.
    bool IsValueInLimit(double aValue, uint8_t aValueUnitCode) { return DoIsValueInLimit(aValueUnitCode, aValue); }
    // The maximum's code can stand for the equal value, because the setters keep both codes the
    // same in equal mode.
    uint8_t EqualValueUnitCode() const { return FMaxValueUnitCode; }
    // Acts only in equal mode.
    void SetEqualValueUnitCode(uint8_t value);
};

// The using-declarations keep the two-argument SetMaxValue and SetMinValue callable; the
// one-argument overloads declared here would otherwise hide them.
class TFloatParamMaxMinLimitItem : public TCustomNumTypeMaxMinLimitItem {
public:
    using TCustomNumTypeMaxMinLimitItem::SetMaxValue;
    using TCustomNumTypeMaxMinLimitItem::SetMinValue;
    explicit TFloatParamMaxMinLimitItem(TMyCollection* collection)
        : TCustomNumTypeMaxMinLimitItem(collection, mmLvT_Float, false)
    {
    }
    double MaxValue() const { return FMaxValue; }
    // Stores the number with no regard to units; the two-argument overload is the one that
    // converts or refuses.
    void SetMaxValue(double value) { SetMaxValueInFloat(value); }
    double MinValue() const { return FMinValue; }
    void SetMinValue(double value) { SetMinValueInFloat(value); }
    bool GetFirstLimitInValue(double& aOkValue, uint8_t& aOkValueUnitCode) const
    {
        return DoGetFirstLimitInValue(aOkValue, aOkValueUnitCode);
    }

protected:
    using TCustomNumTypeMaxMinLimitItem::TCustomNumTypeMaxMinLimitItem;
};

class TFloatParamEqualLimitItem : public TFloatParamMaxMinLimitItem {
public:
    // Passing true selects equal mode but leaves the checks off; SetLimitCheckOn(true) then
    // switches both on.
    explicit TFloatParamEqualLimitItem(TMyCollection* collection)
        : TFloatParamMaxMinLimitItem(collection, mmLvT_Float, true)
    {
    }
    double EqualValue() const { return FMaxValue; }
    // The maximum's setter also writes the minimum in equal mode, so both bounds hold the new
    // value.
    void SetEqualValue(double value) { SetMaxValueInFloat(value); }
};

// Only the typed accessors truncate. Checks run on the stored doubles, so a maximum of 2.7 reads
// as 2 yet still admits 2.5.
class TIntegerParamMaxMinLimitItem : public TCustomNumTypeMaxMinLimitItem {
public:
    using TCustomNumTypeMaxMinLimitItem::SetMaxValue;
    using TCustomNumTypeMaxMinLimitItem::SetMinValue;
    explicit TIntegerParamMaxMinLimitItem(TMyCollection* collection)
        : TCustomNumTypeMaxMinLimitItem(collection, mmLvT_Integer, false)
    {
    }
    int32_t MaxValue() const { return Truncated(FMaxValue); }
    void SetMaxValue(int32_t value);
    int32_t MinValue() const { return Truncated(FMinValue); }
    void SetMinValue(int32_t value);
    bool GetFirstLimitInValue(int32_t& aOkValue, uint8_t& aOkValueUnitCode) const;
    static int32_t Truncated(double value);

protected:
    using TCustomNumTypeMaxMinLimitItem::TCustomNumTypeMaxMinLimitItem;
};

class TIntegerParamEqualLimitItem : public TIntegerParamMaxMinLimitItem {
public:
    explicit TIntegerParamEqualLimitItem(TMyCollection* collection)
        : TIntegerParamMaxMinLimitItem(collection, mmLvT_Integer, true)
    {
    }
    int32_t EqualValue() const { return MaxValue(); }
    void SetEqualValue(int32_t value) { SetMaxValue(value); }
};

// Works like the integer items with readings held to 0 to 255. A maximum of 300 stored through
// SetMaxValueInFloat reads as 255, while checks still compare with 300.
class TByteParamMaxMinLimitItem : public TCustomNumTypeMaxMinLimitItem {
public:
    using TCustomNumTypeMaxMinLimitItem::SetMaxValue;
    using TCustomNumTypeMaxMinLimitItem::SetMinValue;
    explicit TByteParamMaxMinLimitItem(TMyCollection* collection)
        : TCustomNumTypeMaxMinLimitItem(collection, mmLvT_Byte, false)
    {
    }
    uint8_t MaxValue() const { return Truncated(FMaxValue); }
    void SetMaxValue(uint8_t value);
    uint8_t MinValue() const { return Truncated(FMinValue); }
    void SetMinValue(uint8_t value);
    bool GetFirstLimitInValue(uint8_t& aOkValue, uint8_t& aOkValueUnitCode) const;
    static uint8_t Truncated(double value);

protected:
    using TCustomNumTypeMaxMinLimitItem::TCustomNumTypeMaxMinLimitItem;
};

class TByteParamEqualLimitItem : public TByteParamMaxMinLimitItem {
public:
    explicit TByteParamEqualLimitItem(TMyCollection* collection)
        : TByteParamMaxMinLimitItem(collection, mmLvT_Byte, true)
    {
    }
    uint8_t EqualValue() const { return MaxValue(); }
    void SetEqualValue(uint8_t value) { SetMaxValue(value); }
};

// The bounds are single characters applied to each character of the checked string; they limit
// neither its length nor its sort position. Unit codes play no part in these checks.
class TStringParamMaxMinLimitItem : public TBaseMaxMinEqLimitItem {
public:
    explicit TStringParamMaxMinLimitItem(TMyCollection* collection)
        : TStringParamMaxMinLimitItem(collection, false)
    {
    }
    QChar MaxValue() const { return FMaxCharValue; }
    void SetMaxValue(QChar value) { SetField(FMaxCharValue, value); }
    QChar MinValue() const { return FMinCharValue; }
    void SetMinValue(QChar value) { SetField(FMinCharValue, value); }

    // Does nothing: in a string item the number is derived from the text, so the value can be set
    // only through SetDependenceValueInStr.
    void SetDependenceValueInFloat(double) override {}
    QString DependenceValueInStr() const override { return FDependenceValueInStr; }
    void SetDependenceValueInStr(const QString& value) override;

    bool IsValueInLimit(const QString& aValue) { return DoIsValueInLimit(aValue); }
    bool GetFirstLimitInValue(QString& aOkValue) const { return DoGetFirstLimitInValue(aOkValue); }
    virtual bool DoIsValueInLimit(const QString& aValue);
    virtual bool DoGetFirstLimitInValue(QString& aOkValue) const;

protected:
    TStringParamMaxMinLimitItem(TMyCollection* collection, bool eqMode)
        : TBaseMaxMinEqLimitItem(collection, mmLvT_String, eqMode)
    {
    }
    bool AssignTo(TPersistent* dest) const override;

    // Going by character code, the range A to z also takes in the signs between Z and a, such as [
    // and _, but no digits.
    QChar FMaxCharValue = QLatin1Char('z');
    QChar FMinCharValue = QLatin1Char('A');
};

// Replaces the character bounds with one whole-string comparison, while the check flags and the
// dependence value work as in the base. Equal mode is what makes SetLimitCheckOn take effect here.
class TStringParamEqualLimitItem : public TStringParamMaxMinLimitItem {
public:
    explicit TStringParamEqualLimitItem(TMyCollection* collection)
        : TStringParamMaxMinLimitItem(collection, true)
    {
    }
    QString EqualValue() const { return FEqualValue; }
    void SetEqualValue(const QString& value) { SetField(FEqualValue, value); }
    bool DoIsValueInLimit(const QString& aValue) override;
    bool DoGetFirstLimitInValue(QString& aOkValue) const override;

protected:
    bool AssignTo(TPersistent* dest) const override;

private:
    QString FEqualValue;
};
