#pragma once
// Conversion of values between HART unit codes of one unit class, with
// rounding and text output; manufacturer-specific codes go to an event.
#include "core/HARTUnitCodeTable.h"

#include <functional>

using TCustomValueConvertEvent =
    std::function<void(TObject* sender, double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode,
                       double& aNewConvertedValue, bool& aConvertedSuccessfull)>;

// Rounds to aDecimalNum decimals, halves away from zero.
double RoundValueToDecimals(double aValue, int aDecimalNum);

// Fixed-point text with aPrecision significant digits and aDigits decimals
// (scientific when the whole part has more digits than aPrecision); a negative
// aDigits gives the general form with aPrecision significant digits.
QString FloatToFixedText(double aValue, int aPrecision, int aDigits, QChar aDecimalSeparator);

class TBaseValueConverter : public TMyComponent {
public:
    explicit TBaseValueConverter(QObject* owner = nullptr);
    ~TBaseValueConverter() override;

    TCustomUnitCodeTableComp* UnitCodeTable() const;
    bool OwnsUnitCodeTable() const { return FOwnsTable; }

    TCustomValueConvertEvent OnCustomValueConvert;
    TCustomValueConvertEvent OnManufacturerSpecificValueConvert;

protected:
    bool AssignTo(TPersistent* dest) const override;
    // The table a converter creates for itself; none here.
    virtual TCustomUnitCodeTableComp* CreateDefaultUnitCodeTable() { return nullptr; }
    // Must run at the end of the most derived constructor (virtual call).
    void InitDefaultUnitCodeTable();
    void StoreUnitCodeTable(TCustomUnitCodeTableComp* table, bool owned);

    int FDecimalNum = -1;
    int FPrecision = 15;
    bool FRoundModeOn = false;

private:
    void ReleaseOwnTable();

    QPointer<TCustomUnitCodeTableComp> FMyUnitCodeTable;
    bool FOwnsTable = false;
};

class THARTValueConverter : public TBaseValueConverter {
public:
    explicit THARTValueConverter(QObject* owner = nullptr);

    // Setting nil gives the converter a fresh table of its own.
    void SetUnitCodeTable(TCustomUnitCodeTableComp* value);
    bool RoundOn() const { return FRoundModeOn; }
    void SetRoundOn(bool value) { FRoundModeOn = value; }
    int DecimalNum() const { return FDecimalNum; }
    // -1 to 14; other values are ignored.
    void SetDecimalNum(int value);
    int Precision() const { return FPrecision; }
    // 0 to 15; other values are ignored.
    void SetPrecision(int value);
    // Decimal separator of the text form.
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar value) { FDecimalSeparator = value; }
    double LastConvertedRAWValue() const { return FLastConvertedRAWValue; }
    // Why the last conversion was refused, when its handler said so (a
    // manufacturer-specific unit whose factor is missing or 0); else empty.
    const QString& LastRefusal() const { return FLastRefusal; }
    // For a conversion handler: the reason of the refusal it is giving.
    void SetLastRefusal(const QString& why) { FLastRefusal = why; }

    // aDecimalNum: -2 rounds by the converter's settings, 0 or more to that
    // many decimals, other negatives not at all.
    virtual bool ConvertValueByUnitCode(double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode,
                                        double& aNewConvertedValue, int aDecimalNum);
    virtual bool ConvertValueByUnitCode(double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode,
                                        double& aNewConvertedValue);
    virtual bool ConvertValueByUnitCode(double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode,
                                        QString& aNewConvertedValueInStr, int aDecimalNum);
    // The converted value, or aOValue when the conversion fails.
    double ConvertValueByUnitCode(double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode);
    QString ConvertValueByUnitCode(double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode, int aDecimalNum);

protected:
    TCustomUnitCodeTableComp* CreateDefaultUnitCodeTable() override;
    bool AssignTo(TPersistent* dest) const override;

private:
    bool ConvertRaw(double aOValue, uint16_t aOValueUnitCode, uint16_t aNewUnitCode, double& aValue);
    bool CallEvent(const TCustomValueConvertEvent& event, double aOValue, uint16_t aOValueUnitCode,
                   uint16_t aNewUnitCode, double& aValue);

    double FLastConvertedRAWValue = 0;
    QString FLastRefusal;
    QChar FDecimalSeparator = QLatin1Char('.');
};

class TZorHARTValueConverter : public THARTValueConverter {
public:
    using THARTValueConverter::THARTValueConverter;
};

// Conversion by the class tables alone: false when the codes are of different
// classes, of a class without table, or missing from their table.
bool ConvertByHARTUnitTables(THARTValueUnitClassType aUnitClass, uint16_t aOValueUnitCode, uint16_t aNewUnitCode,
                             double aOValue, double& aNewConvertedValue);
