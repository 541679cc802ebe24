#pragma once
// Second-generation linearisation table: points that carry their pair as the
// device stores it and converted into the user's units, each with a saved copy;
// the point list with column units, conversion and parameter binding; and the
// holder with the XML forms of the table files.
#include "core/BaseTableHolder.h"
#include "core/TextFormat.h"
#include "core/ValueConvert.h"
#include "tables/VMTContainerV3Units.h"

#include <QIODevice>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class TVMTableItem_V3;
class TVMTableItems_V3;

// The most points the program's table takes from a file, more than a device
// holds (the list marks those beyond, and the table check refuses to send them).
constexpr int kVMTTableMostPoints = 100;

enum TVMTConvMode {
    tVMTConvMode_AllItems, tVMTConvMode_OnlyValidItems, tVMTConvMode_OnlySelectedItems, tVMTConvMode_OnlyCheckedItems
};
enum TVMTDataMode { tvmtd_DevData, tvmtd_UserData };

// The four value columns of a point.
enum TVMTColumn { vmtcInput, vmtcOutput, vmtcUserInput, vmtcUserOutput };
inline constexpr TVMTColumn kVMTColumns[] = { vmtcInput, vmtcOutput, vmtcUserInput, vmtcUserOutput };
constexpr int kVMTColumnCount = 4;

using TVMTItemValueConvertEvent =
    std::function<void(TObject* Sender, TVMTableItem_V3* aConvItem, double aOldValue, uint16_t aOldValueUnitCode,
                       uint16_t aNewUnitCode, double& aNewConvertedValue, bool& aConvertedSuccessfull)>;

struct TVMTUnit {
    QString Str;
    uint8_t Code = 0;
    bool operator==(const TVMTUnit&) const = default;
};

// The one text of a unit: the unit table's text for its code (the program's
// own table when none is given); a code no table names keeps the text it came with.
QString VMTUnitText(const TVMTUnit& unit, const TCustomUnitCodeTableComp* table = nullptr);
// A unit as a label or a message names it: its text; a code without a text
// ("unit code 250", one no table names); empty while no unit is known (code 0, no text).
QString VMTUnitLabel(const TVMTUnit& unit);

class TVMTableItem_V3 : public TBaseTableItem {
public:
    explicit TVMTableItem_V3(TMyCollection* collection);

    // Column-indexed access; the named properties below forward to these.
    double Value(TVMTColumn c) const { return FCur[c].Value; }
    void SetValue(TVMTColumn c, double value);
    bool ValueValid(TVMTColumn c) const { return FCur[c].Valid; }
    void SetValueValid(TVMTColumn c, bool value);
    TVMTUnit Unit(TVMTColumn c) const { return FCur[c].Unit; }
    void SetUnitStr(TVMTColumn c, const QString& value);
    void SetUnitCode(TVMTColumn c, uint8_t value);
    void SetUnit(TVMTColumn c, const QString& str, uint8_t code);
    double SavedValue(TVMTColumn c) const { return FSaved[c].Value; }
    void SetSavedValue(TVMTColumn c, double value);
    TVMTUnit SavedUnit(TVMTColumn c) const { return FSaved[c].Unit; }
    void SetSavedUnitStr(TVMTColumn c, const QString& value);
    void SetSavedUnitCode(TVMTColumn c, uint8_t value);
    void SetSavedUnit(TVMTColumn c, const QString& str, uint8_t code);

    double InputValue() const { return Value(vmtcInput); }
    void SetInputValue(double v) { SetValue(vmtcInput, v); }
    bool InputValueValid() const { return ValueValid(vmtcInput); }
    void SetInputValueValid(bool v) { SetValueValid(vmtcInput, v); }
    QString InputUnitStr() const { return FCur[vmtcInput].Unit.Str; }
    void SetInputUnitStr(const QString& v) { SetUnitStr(vmtcInput, v); }
    uint8_t InputUnitCode() const { return FCur[vmtcInput].Unit.Code; }
    void SetInputUnitCode(uint8_t v) { SetUnitCode(vmtcInput, v); }
    double OutputValue() const { return Value(vmtcOutput); }
    void SetOutputValue(double v) { SetValue(vmtcOutput, v); }
    bool OutputValueValid() const { return ValueValid(vmtcOutput); }
    void SetOutputValueValid(bool v) { SetValueValid(vmtcOutput, v); }
    QString OutputUnitStr() const { return FCur[vmtcOutput].Unit.Str; }
    void SetOutputUnitStr(const QString& v) { SetUnitStr(vmtcOutput, v); }
    uint8_t OutputUnitCode() const { return FCur[vmtcOutput].Unit.Code; }
    void SetOutputUnitCode(uint8_t v) { SetUnitCode(vmtcOutput, v); }
    double UserInputValue() const { return Value(vmtcUserInput); }
    void SetUserInputValue(double v) { SetValue(vmtcUserInput, v); }
    bool UserInputValueValid() const { return ValueValid(vmtcUserInput); }
    void SetUserInputValueValid(bool v) { SetValueValid(vmtcUserInput, v); }
    QString UserInputUnitStr() const { return FCur[vmtcUserInput].Unit.Str; }
    void SetUserInputUnitStr(const QString& v) { SetUnitStr(vmtcUserInput, v); }
    uint8_t UserInputUnitCode() const { return FCur[vmtcUserInput].Unit.Code; }
    void SetUserInputUnitCode(uint8_t v) { SetUnitCode(vmtcUserInput, v); }
    double UserOutputValue() const { return Value(vmtcUserOutput); }
    void SetUserOutputValue(double v) { SetValue(vmtcUserOutput, v); }
    bool UserOutputValueValid() const { return ValueValid(vmtcUserOutput); }
    void SetUserOutputValueValid(bool v) { SetValueValid(vmtcUserOutput, v); }
    QString UserOutputUnitStr() const { return FCur[vmtcUserOutput].Unit.Str; }
    void SetUserOutputUnitStr(const QString& v) { SetUnitStr(vmtcUserOutput, v); }
    uint8_t UserOutputUnitCode() const { return FCur[vmtcUserOutput].Unit.Code; }
    void SetUserOutputUnitCode(uint8_t v) { SetUnitCode(vmtcUserOutput, v); }

    double SavedInputValue() const { return SavedValue(vmtcInput); }
    void SetSavedInputValue(double v) { SetSavedValue(vmtcInput, v); }
    QString SavedInputUnitStr() const { return FSaved[vmtcInput].Unit.Str; }
    uint8_t SavedInputUnitCode() const { return FSaved[vmtcInput].Unit.Code; }
    double SavedOutputValue() const { return SavedValue(vmtcOutput); }
    void SetSavedOutputValue(double v) { SetSavedValue(vmtcOutput, v); }
    QString SavedOutputUnitStr() const { return FSaved[vmtcOutput].Unit.Str; }
    uint8_t SavedOutputUnitCode() const { return FSaved[vmtcOutput].Unit.Code; }
    double UserSavedInputValue() const { return SavedValue(vmtcUserInput); }
    void SetUserSavedInputValue(double v) { SetSavedValue(vmtcUserInput, v); }
    QString UserSavedInputUnitStr() const { return FSaved[vmtcUserInput].Unit.Str; }
    uint8_t UserSavedInputUnitCode() const { return FSaved[vmtcUserInput].Unit.Code; }
    double UserSavedOutputValue() const { return SavedValue(vmtcUserOutput); }
    void SetUserSavedOutputValue(double v) { SetSavedValue(vmtcUserOutput, v); }
    QString UserSavedOutputUnitStr() const { return FSaved[vmtcUserOutput].Unit.Str; }
    uint8_t UserSavedOutputUnitCode() const { return FSaved[vmtcUserOutput].Unit.Code; }

    void SetInputValueUnit(const QString& s, uint8_t c) { SetUnit(vmtcInput, s, c); }
    void SetOutputValueUnit(const QString& s, uint8_t c) { SetUnit(vmtcOutput, s, c); }
    void SetUserInputValueUnit(const QString& s, uint8_t c) { SetUnit(vmtcUserInput, s, c); }
    void SetUserOutputValueUnit(const QString& s, uint8_t c) { SetUnit(vmtcUserOutput, s, c); }
    void SetSavedInputValueUnit(const QString& s, uint8_t c) { SetSavedUnit(vmtcInput, s, c); }
    void SetSavedOutputValueUnit(const QString& s, uint8_t c) { SetSavedUnit(vmtcOutput, s, c); }
    void SetUserSavedInputValueUnit(const QString& s, uint8_t c) { SetSavedUnit(vmtcUserInput, s, c); }
    void SetUserSavedOutputValueUnit(const QString& s, uint8_t c) { SetSavedUnit(vmtcUserOutput, s, c); }

    bool UserValueModeUsedOn() const { return FUserValueModeUsedOn; }
    void SetUserValueModeUsedOn(bool value);
    bool ItemDownloaded() const { return GetItemDownloaded(); }
    bool ItemOkAndDownloaded() const { return GetItemDownloaded(); }

    void CopyUserDataToDevData();
    void CopyDevDataToUserData();

    // The user pair is what the user typed and the device pair is worked out
    // of it; false when the device pair is the given one (typed as device
    // values, read from the device or from a file) and the user pair only
    // shows it in the user's units.
    bool UserValuesTyped() const { return FUserValuesTyped; }
    void SetUserValuesTyped(bool value) { FUserValuesTyped = value; }
    // A pair the user typed is not the device's: valid, and changed (new for
    // a point the device never had) until a read or a write marks it the device's.
    void SetItemTyped(bool newPoint);
    // The user pair could not be worked out of the device pair (a unit the
    // user's column cannot be converted from): both not valid, and no mark of
    // the whole point as valid (a device's answer, a state change) makes them
    // so. A user value given or marked valid ends it.
    bool UserValuesUnknown() const { return FUserValuesUnknown; }
    // Both user values known (given, typed or worked out).
    bool UserPairKnown() const { return ValueValid(vmtcUserInput) && ValueValid(vmtcUserOutput); }
    void SetUserValuesUnknown();
    // The device pair is not worked out of the user pair typed yet: both not
    // valid and held as (0, 0), the pair the device takes for the end of its
    // table and never holds as a point; the point counts by its user pair.
    // Both device values given, or the device's answer for the point, end it.
    bool DevValuesUnknown() const { return FDevValuesUnknown; }
    void SetDevValuesUnknown();
    // The device pair's units are named by the device's answer or by a file,
    // not taken from the table's column (the program's reading of the
    // device's parameters).
    bool DevUnitsGiven() const { return FDevUnitsGiven; }
    void SetDevUnitsGiven(bool value) { FDevUnitsGiven = value; }
    // The device's answer for the point: its device pair and their units are
    // the device's, and known.
    void SetItemOkDownloaded() override;

    void SetValueOkValid(bool value) override;
    bool GetValueOkValid() const override;
    void ClearValue() override;
    bool GetValueChangedState() const override;
    bool UpdateValueStates() override;
    bool SetValueToSaved() override;
    bool SetValueOkSaved() override;

protected:
    void Init() override;
    bool AssignTo(TPersistent* dest) const override;
    void DoValidChanged() override;
    void DoAutoUnitStrByUnitCodeOnChange(bool newValue) override;

private:
    friend class TVMTableItems_V3;
    // Copies the four values and units without notices; true when any differed.
    bool CopyPairsFrom(const TVMTableItem_V3& source);
    void CopyPair(TVMTColumn fromIn, TVMTColumn fromOut, TVMTColumn toIn, TVMTColumn toOut);
    // Both device values given: the device pair is known again.
    void EndDevValuesUnknownWhenKnown();

    struct TCurrent {
        double Value = 0;
        bool Valid = false;
        TVMTUnit Unit;
    };
    struct TSaved {
        double Value = 0;
        TVMTUnit Unit;
    };
    void InitFields();
    bool ValuesDifferFromSaved() const;
    QString LookupUnitStr(uint8_t code) const;
    // A saved value has no valid flag (nil).
    void SetValueField(double& field, bool* valid, double value);
    void SetUnitStrField(QString& field, const QString& value);
    void SetUnitCodeField(TVMTUnit& unit, uint8_t value);

    std::array<TCurrent, kVMTColumnCount> FCur;
    std::array<TSaved, kVMTColumnCount> FSaved;
    bool FUserValueModeUsedOn = false;
    bool FUserValuesTyped = false;
    bool FUserValuesUnknown = false;
    bool FDevValuesUnknown = false;
    bool FDevUnitsGiven = false;
};

class TVMTableItems_V3 : public TBaseTableItems {
public:
    explicit TVMTableItems_V3(TPersistent* owner = nullptr);
    ~TVMTableItems_V3() override;

    // ---- typed access
    TVMTableItem_V3* Items(int index) const { return static_cast<TVMTableItem_V3*>(GetItem(index)); }
    TVMTableItem_V3* FirstItem() const { return Items(0); }
    TVMTableItem_V3* LastItem() const { return Items(Count() - 1); }
    TVMTableItem_V3* FoundItem(int ItemNoIndex) const
    {
        return static_cast<TVMTableItem_V3*>(TBaseTableItems::FoundItem(ItemNoIndex));
    }
    TVMTableItem_V3* Add() { return static_cast<TVMTableItem_V3*>(TBaseTableItems::Add()); }
    // Adds the point even to a full table: the table check refuses a table
    // beyond its maximum before it goes to the device.
    TVMTableItem_V3* Insert(int Index);

    // ---- add, insert and update family
    TVMTableItem_V3* AddNewItem(double aInputValue, double aOutputValue, const QString& aStatus);
    TVMTableItem_V3* AddNewItem(int aItemNumber, double aInputValue, uint8_t aInputValueUnitCode, double aOutputValue,
                                uint8_t aOutputValueUnitCode, const QString& aStatus);
    TVMTableItem_V3* AddNewItem(int aItemNumber, double aInputValue, const QString& aInputValueUnitStr,
                                double aOutputValue, const QString& aOutputValueUnitStr, const QString& aStatus);
    TVMTableItem_V3* AddNewItem(int aItemNumber, double aInputValue, const QString& aInputValueUnitStr,
                                uint8_t aInputValueUnitCode, double aOutputValue, const QString& aOutputValueUnitStr,
                                uint8_t aOutputValueUnitCode, const QString& aStatus);
    TVMTableItem_V3* AddNewItem(int aNoIndex, int aItemNumber, double aInputValue, const QString& aInputValueUnitStr,
                                uint8_t aInputValueUnitCode, double aOutputValue, const QString& aOutputValueUnitStr,
                                uint8_t aOutputValueUnitCode, const QString& aStatus);
    TVMTableItem_V3* AddNewItemWithUserData(double aInputValue, double aOutputValue, double aUserInputValue,
                                            double aUserOutputValue, const QString& aStatus);
    // Core with user data: values and units in column order (device input, device output, user input, user output).
    TVMTableItem_V3* AddNewItemWithUserData(int aNoIndex, int aItemNumber, const std::array<double, 4>& aValues,
                                            const std::array<TVMTUnit, 4>& aUnits, const QString& aStatus);

    TVMTableItem_V3* InsertNewItem(int aIndex, double aInputValue, double aOutputValue, const QString& aStatus);
    TVMTableItem_V3* InsertNewItem(int aIndex, int aItemNumber, double aInputValue, uint8_t aInputValueUnitCode,
                                   double aOutputValue, uint8_t aOutputValueUnitCode, const QString& aStatus);
    TVMTableItem_V3* InsertNewItem(int aIndex, int aItemNumber, double aInputValue, const QString& aInputValueUnitStr,
                                   double aOutputValue, const QString& aOutputValueUnitStr, const QString& aStatus);
    TVMTableItem_V3* InsertNewItem(int aIndex, int aItemNumber, double aInputValue, const QString& aInputValueUnitStr,
                                   uint8_t aInputValueUnitCode, double aOutputValue,
                                   const QString& aOutputValueUnitStr, uint8_t aOutputValueUnitCode,
                                   const QString& aStatus);
    TVMTableItem_V3* InsertNewItem(int aIndex, int aNoIndex, int aItemNumber, double aInputValue,
                                   const QString& aInputValueUnitStr, uint8_t aInputValueUnitCode, double aOutputValue,
                                   const QString& aOutputValueUnitStr, uint8_t aOutputValueUnitCode,
                                   const QString& aStatus);
    TVMTableItem_V3* InsertNewItemWithUserData(int aIndex, double aInputValue, double aOutputValue,
                                               double aUserInputValue, double aUserOutputValue, const QString& aStatus);
    TVMTableItem_V3* InsertNewItemWithUserData(int aIndex, int aNoIndex, int aItemNumber,
                                               const std::array<double, 4>& aValues,
                                               const std::array<TVMTUnit, 4>& aUnits, const QString& aStatus);

    bool UpdateItem(int aIndex, int aItemNumber, double aInputValue, double aOutputValue, const QString& aStatus);
    bool UpdateItem(int aIndex, int aItemNumber, double aInputValue, uint8_t aInputValueUnitCode, double aOutputValue,
                    uint8_t aOutputValueUnitCode, const QString& aStatus);
    bool UpdateItem(int aIndex, int aItemNumber, double aInputValue, const QString& aInputValueUnitStr,
                    double aOutputValue, const QString& aOutputValueUnitStr, const QString& aStatus);
    bool UpdateItem(int aIndex, int aItemNumber, double aInputValue, const QString& aInputValueUnitStr,
                    uint8_t aInputValueUnitCode, double aOutputValue, const QString& aOutputValueUnitStr,
                    uint8_t aOutputValueUnitCode, const QString& aStatus);
    bool UpdateItem(int aIndex, int aNoIndex, int aItemNumber, double aInputValue, const QString& aInputValueUnitStr,
                    uint8_t aInputValueUnitCode, double aOutputValue, const QString& aOutputValueUnitStr,
                    uint8_t aOutputValueUnitCode, const QString& aStatus);
    bool UpdateItemWithUserData(int aIndex, int aItemNumber, double aInputValue, double aOutputValue,
                                double aUserInputValue, double aUserOutputValue, const QString& aStatus);
    bool UpdateItemWithUserData(int aIndex, int aNoIndex, int aItemNumber, const std::array<double, 4>& aValues,
                                const std::array<TVMTUnit, 4>& aUnits, const QString& aStatus);

    // A table of one point names no error.
    using TBaseTableItems::TableCheckIsOk;
    bool TableCheckIsOk(TTableCheckError& aTableError, bool SelectFirstWrongItem) override;
    void DelAllNotDownloadedItem();
    void ClearAllItemStatusStr();
    bool Assign(const TPersistent* Source) override;
    bool Copy(const TVMTableItems_V3* Source);
    // The points of another list in place of this one's, each with its own
    // values and units, inside one bracket; the list's own settings (limits,
    // unit binding, conversion, follow-codes, enabled state) stay. Where the
    // list follows codes a point's unit text is the table's text for its code.
    // False when the list could not take them all.
    bool TakePointsOf(const TVMTableItems_V3& Source);
    using TBaseTableItems::TablesCompareIsOk;
    bool TablesCompareIsOk(const TBaseTableItems* aATableItems, const TBaseTableItems* aBTableItems) const override;
    bool GetTableItemsValidState() const override;
    // The device units are named by the device (its table's answer, also for
    // an empty table) or, for a point, by a file; not the column's guess.
    bool DevUnitsGiven() const;
    bool GetTableItemsChangedState() const override;

    double DuplicatesRange() const { return FDuplicatesRange; }
    void SetDuplicatesRange(double value) { FDuplicatesRange = value; }
    bool UserValuesCalculatedEndOk() const { return FUserValuesCalculatedEndOk; }
    void SetUserValuesCalculatedEndOk(bool value) { FUserValuesCalculatedEndOk = value; }
    bool UserValueModeUsedOn() const { return FUserValueModeUsedOn; }
    void SetUserValueModeUsedOn(bool value);

    // ---- column units
    // Current column: the first point's unit when there are points, else the stored one.
    TVMTUnit ColumnUnit(TVMTColumn c) const;
    // Saved column: the first point's saved unit, else the current column's stored unit.
    TVMTUnit SavedColumnUnit(TVMTColumn c) const;
    void SetColumnUnitStr(TVMTColumn c, const QString& value);
    // False when a point's value could not be converted: that point keeps its
    // value and its old unit.
    bool SetColumnUnitCode(TVMTColumn c, uint8_t value);
    bool SetColumnUnit(TVMTColumn c, const QString& str, uint8_t code);
    bool SetColumnUnitToAndConvertValuesByUnitCode(TVMTColumn c, const QString& str, uint8_t code);

    // ---- the units of the device's own table
    // The units the device's table holds its source and output values in: its
    // own answer once it gave one (also for an empty table), else those its
    // parameters give (the window's reading of them); code 0 while neither is known.
    TVMTUnit DeviceTableUnit(bool output) const { return FDeviceTableUnits[output ? 1 : 0]; }
    bool DeviceTableUnitsAnswered() const { return FDeviceTableUnitsAnswered; }
    // answered: the device named them; units its parameters give change
    // nothing once it did. The device columns of an empty table and of every
    // point whose device units nobody named (typed, or not worked out yet)
    // take them.
    void SetDeviceTableUnits(const TVMTUnit& input, const TVMTUnit& output, bool answered);
    // The points the device's table holds, as its last answer about the table
    // named them; -1 before any.
    int DeviceTablePoints() const { return FDeviceTablePoints; }
    void SetDeviceTablePoints(int value) { FDeviceTablePoints = value; }

    QString InputValueUnitStr() const { return ColumnUnit(vmtcInput).Str; }
    uint8_t InputValueUnitCode() const { return ColumnUnit(vmtcInput).Code; }
    QString OutputValueUnitStr() const { return ColumnUnit(vmtcOutput).Str; }
    uint8_t OutputValueUnitCode() const { return ColumnUnit(vmtcOutput).Code; }
    QString UserInputValueUnitStr() const { return ColumnUnit(vmtcUserInput).Str; }
    uint8_t UserInputValueUnitCode() const { return ColumnUnit(vmtcUserInput).Code; }
    QString UserOutputValueUnitStr() const { return ColumnUnit(vmtcUserOutput).Str; }
    uint8_t UserOutputValueUnitCode() const { return ColumnUnit(vmtcUserOutput).Code; }
    QString SavedInputValueUnitStr() const { return SavedColumnUnit(vmtcInput).Str; }
    uint8_t SavedInputValueUnitCode() const { return SavedColumnUnit(vmtcInput).Code; }
    QString SavedOutputValueUnitStr() const { return SavedColumnUnit(vmtcOutput).Str; }
    uint8_t SavedOutputValueUnitCode() const { return SavedColumnUnit(vmtcOutput).Code; }
    QString UserSavedInputValueUnitStr() const { return SavedColumnUnit(vmtcUserInput).Str; }
    uint8_t UserSavedInputValueUnitCode() const { return SavedColumnUnit(vmtcUserInput).Code; }
    QString UserSavedOutputValueUnitStr() const { return SavedColumnUnit(vmtcUserOutput).Str; }
    uint8_t UserSavedOutputValueUnitCode() const { return SavedColumnUnit(vmtcUserOutput).Code; }

    bool SetInputValueUnit(const QString& dim_str, uint8_t dim_code) { return SetColumnUnit(vmtcInput, dim_str, dim_code); }
    void SetInputValueUnit(const QString& dim_str) { SetColumnUnitStr(vmtcInput, dim_str); }
    bool SetInputValueUnit(uint8_t dim_code) { return SetColumnUnitCode(vmtcInput, dim_code); }
    bool SetOutputValueUnit(const QString& dim_str, uint8_t dim_code) { return SetColumnUnit(vmtcOutput, dim_str, dim_code); }
    void SetOutputValueUnit(const QString& dim_str) { SetColumnUnitStr(vmtcOutput, dim_str); }
    bool SetOutputValueUnit(uint8_t dim_code) { return SetColumnUnitCode(vmtcOutput, dim_code); }
    bool SetUserInputValueUnit(const QString& dim_str, uint8_t dim_code) { return SetColumnUnit(vmtcUserInput, dim_str, dim_code); }
    void SetUserInputValueUnit(const QString& dim_str) { SetColumnUnitStr(vmtcUserInput, dim_str); }
    bool SetUserInputValueUnit(uint8_t dim_code) { return SetColumnUnitCode(vmtcUserInput, dim_code); }
    bool SetUserOutputValueUnit(const QString& dim_str, uint8_t dim_code) { return SetColumnUnit(vmtcUserOutput, dim_str, dim_code); }
    void SetUserOutputValueUnit(const QString& dim_str) { SetColumnUnitStr(vmtcUserOutput, dim_str); }
    bool SetUserOutputValueUnit(uint8_t dim_code) { return SetColumnUnitCode(vmtcUserOutput, dim_code); }
    bool SetInputValueUnitToAndConvertValuesByUnitCode(const QString& aNewDimStr, uint8_t aNewDimCode)
    {
        return SetColumnUnitToAndConvertValuesByUnitCode(vmtcInput, aNewDimStr, aNewDimCode);
    }
    bool SetUserInputValueUnitToAndConvertValuesByUnitCode(const QString& aNewDimStr, uint8_t aNewDimCode)
    {
        return SetColumnUnitToAndConvertValuesByUnitCode(vmtcUserInput, aNewDimStr, aNewDimCode);
    }
    bool SetUserOutputValueUnitToAndConvertValuesByUnitCode(const QString& aNewDimStr, uint8_t aNewDimCode)
    {
        return SetColumnUnitToAndConvertValuesByUnitCode(vmtcUserOutput, aNewDimStr, aNewDimCode);
    }
    bool SetInputAndOutputValueUnit(const QString& input_dim_str, uint8_t input_dim_code,
                                    const QString& output_dim_str, uint8_t output_dim_code);
    void SetInputAndOutputValueUnit(const QString& input_dim_str, const QString& output_dim_str);
    bool SetInputAndOutputValueUnit(uint8_t input_dim_code, uint8_t output_dim_code);
    bool SetUserInputAndOutputValueUnit(const QString& input_dim_str, uint8_t input_dim_code,
                                        const QString& output_dim_str, uint8_t output_dim_code);
    void SetUserInputAndOutputValueUnit(const QString& input_dim_str, const QString& output_dim_str);
    bool SetUserInputAndOutputValueUnit(uint8_t input_dim_code, uint8_t output_dim_code);

    // ---- conversion
    bool AutoConvertByUnitCodeEnabled() const { return FAutoConvertByUnitCodeOn; }
    void SetAutoConvertByUnitCodeEnabled(bool value) { FAutoConvertByUnitCodeOn = value; }
    bool AutoConvertByUnitCodeEnabledColumn(TVMTColumn c) const { return FColumnAutoConvert[c]; }
    void SetAutoConvertByUnitCodeEnabledColumn(TVMTColumn c, bool value) { FColumnAutoConvert[c] = value; }
    THARTValueConverter* MyValueConverter() const { return FMyValueConverter.data(); }
    void SetMyValueConverter(THARTValueConverter* value) { FMyValueConverter = value; }

    TVMTItemValueConvertEvent OnConvertUserDataToDevDataInputValue;
    TVMTItemValueConvertEvent OnConvertUserDataToDevDataOutputValue;
    TVMTItemValueConvertEvent OnConvertDevDataToUserDataInputValue;
    TVMTItemValueConvertEvent OnConvertDevDataToUserDataOutputValue;

    // False when a user column's unit change could not convert every point.
    bool CopyAllDevDataToUserData();
    void CopyAllUserDataToDevData();
    // True only when every admitted point converted in both columns.
    bool CalcDevValuesByUserValues(bool aAbortConvertingAtError, TVMTConvMode aConvMode);
    bool CalcUserValuesByDevValues(bool aAbortConvertingAtError, TVMTConvMode aConvMode);

    // ---- parameter binding
    IVMTParamModel* ParameterHolder() const { return FParameterHolder; }
    void SetParameterHolder(IVMTParamModel* value);
    void SetColumnUnitParamID(TVMTColumn c, int value);
    void SetColumnUnitParamDigit(TVMTColumn c, TParamDigitSType value);
    IVMTParamItem* ColumnUnitParamItem(TVMTColumn c) const { return FBinding[c].Item; }
    TCompPHSEnabledUsedMode* EnabledUsedModeSettings() const { return FEnabledUsedModeSettings; }
    void SetEnabledUsedModeSettings(TCompPHSEnabledUsedMode* value);
    // Under a mode other than off Enabled follows the parameter alone.
    void SetEnabled(bool value) override;
    // The program's decimal separator, for the on/off texts of the enabled mode.
    void SetDecimalSeparator(QChar value) { FDecimalSeparator = value; }

protected:
    bool InitNewItem(TBaseTableItem* item) override;
    int CheckItemPair(TBaseTableItem* a, TBaseTableItem* b) override;
    bool ItemsAreDifferent(const TBaseTableItem* a, const TBaseTableItem* b) const override;

private:
    struct TBinding {
        int ParamID = -1;
        TParamDigitSType Digit = pdst_NotSegmented;
        IVMTParamItem* Item = nullptr;
        std::unique_ptr<TParamItemEventLink> Link;
    };
    void CreateLinks();
    void InitPoint(TVMTableItem_V3* item, int aNoIndex, const std::array<double, 4>& aValues,
                   const std::array<TVMTUnit, 4>& aUnits, bool withUser, bool setUserMode, const QString& aStatus);
    TVMTableItem_V3* AddCore(int aNoIndex, const std::array<double, 4>& aValues, const std::array<TVMTUnit, 4>& aUnits,
                             bool withUser, const QString& aStatus);
    TVMTableItem_V3* InsertCore(int aIndex, int aNoIndex, const std::array<double, 4>& aValues,
                                const std::array<TVMTUnit, 4>& aUnits, bool withUser, const QString& aStatus);
    bool UpdateCore(int aIndex, int aNoIndex, int aItemNumber, const std::array<double, 4>& aValues,
                    const std::array<TVMTUnit, 4>& aUnits, bool withUser, const QString& aStatus);
    bool RefusedAsDuplicate(double aInputValue) const;
    bool AutoConvertApplies(TVMTColumn c) const;
    // Either unit part may be left out (nil).
    bool SetPairUnit(TVMTColumn in, TVMTColumn out, const QString* inStr, const uint8_t* inCode,
                     const QString* outStr, const uint8_t* outCode);
    bool CalcValues(bool toDevice, bool aAbortConvertingAtError, TVMTConvMode aConvMode);
    void BindColumn(TVMTColumn c, IVMTParamItem* item);
    void LookupColumn(TVMTColumn c);
    void LookupEnabledItem();
    void BindEnabledItem(IVMTParamItem* item);
    void RebindAll();
    bool SetColumnFromParamItem(TVMTColumn c);
    void EvaluateEnabledState();

    mutable std::array<TVMTUnit, kVMTColumnCount> FColumnUnits;
    std::array<TVMTUnit, 2> FDeviceTableUnits;
    bool FDeviceTableUnitsAnswered = false;
    int FDeviceTablePoints = -1;
    bool FUserValueModeUsedOn = false;
    double FDuplicatesRange = 0;
    bool FUserValuesCalculatedEndOk = false;
    QPointer<THARTValueConverter> FMyValueConverter;
    bool FAutoConvertByUnitCodeOn = false;
    std::array<bool, kVMTColumnCount> FColumnAutoConvert { true, true, false, false };
    bool FTemporaryOnValueAutoConvertByUnitCodeOn = false;

    IVMTParamModel* FParameterHolder = nullptr;
    std::unique_ptr<TBaseEventLink> FPHItemsLink;
    std::array<TBinding, kVMTColumnCount> FBinding;
    TCompPHSEnabledUsedMode* FEnabledUsedModeSettings = nullptr;
    std::unique_ptr<TCompPHSettingsEventLink> FEnabledUsedModeSettingsLink;
    TBinding FEnabledItem;
    QChar FDecimalSeparator = QLatin1Char('.');
};

// Result codes of the older file form's reader (0: no element or no table).
namespace vmtold {
constexpr int NoHeader = -1;
constexpr int BadRecordNumber = -4; // "Record_Number" missing, negative or no number
constexpr int Refused = -200;       // a unit or point unreadable, a count not the one announced, too many points
} // namespace vmtold

class TVMTableHolder_V3 : public TCustomBaseTableHolder {
public:
    explicit TVMTableHolder_V3(QObject* owner = nullptr);
    ~TVMTableHolder_V3() override;

    TVMTableItems_V3* VMTable() const { return static_cast<TVMTableItems_V3*>(BaseTableItems()); }
    void SetVMTable(const TVMTableItems_V3* value);
    TCustomUnitCodeTableComp* UnitCodeTableComp() const { return VMTable() ? VMTable()->UnitCodeTableComp() : nullptr; }

    IVMTParamModel* ParameterHolder() const { return FParameterHolder; }
    void SetParameterHolder(IVMTParamModel* value);
    bool ParameterHolderUsedOn() const { return FUsedParameterHolder; }
    void SetParameterHolderUsedOn(bool value);
    TCompPHSEnabledUsedMode* EnabledUsedModeSettings() const { return FEnabledUsedModeSettings.get(); }
    // Copies the given settings into the holder's own object.
    void SetEnabledUsedModeSettings(const TCompPHSEnabledUsedMode* value);
    THARTValueConverter* ValueConverterComp() const { return FValueConverter.data(); }
    void SetValueConverterComp(THARTValueConverter* value);
    bool AutoConvertByUnitCodeEnabled() const { return VMTable() && VMTable()->AutoConvertByUnitCodeEnabled(); }
    void SetAutoConvertByUnitCodeEnabled(bool value);
    bool UserValueModeUsedOn() const { return VMTable() && VMTable()->UserValueModeUsedOn(); }
    void SetUserValueModeUsedOn(bool value);
    bool UserValuesLoadedVolt() const { return FUserValuesLoadedVolt; }
    void SetUserValuesLoadedVolt(bool value) { FUserValuesLoadedVolt = value; }
    // Decimal separator of the numbers written; readers take '.' or this one.
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar value);

    bool Assign(const TPersistent* Source) override;

    // ---- point element
    bool AddVMTItemToXMLNode(const TVMTableItem_V3* aVMTItem, pugi::xml_node aVMTXMLRoot, bool aShowUnit,
                             bool aShowSavedValues, bool aShowUserValues) const;
    bool GetVMTItemFromXMLNode(const pugi::xml_node& aVMTXMLItem, TVMTableItem_V3* aVMTItem) const;
    // ---- table element
    bool GetValuesInXmlNode(pugi::xml_node aXmlRootItem, bool aOnlyValidOkItem, bool aAddSavedValues,
                            bool aAddUserValues);
    bool LoadValuesFromXmlNode(const pugi::xml_node& aXmlRootItem);
    // ---- older file form; results are point counts, 0 or a vmtold code on failure
    // why: a failed write's file and reason.
    int SaveVMTToFileOld(const QString& aFileName, const QString& AFilePath, int aTypeID, const QString& aTypeName,
                         bool aIfFileExitOwerWrite, QString* why = nullptr);
    int SaveVMTToStreamOld(QIODevice* aStream, int aTypeID, const QString& aTypeName);
    // why: a file that could not be read or parsed, with the reason.
    int LoadVMTFromFileOld(const QString& aFileNameWithPath, QString* why = nullptr);
    int LoadValuesFromXmlNodeOld(const pugi::xml_node& aXmlRootItem);

protected:
    std::unique_ptr<TBaseTableItems> CreateTableItems() override;

private:
    QChar ReadSeparator() const;
    bool BuildOldDocument(pugi::xml_document& doc, int aTypeID, const QString& aTypeName, int& written);
    // Swaps the list's points for fully read ones, inside one bracket.
    void ReplaceItems(const std::vector<std::unique_ptr<TVMTableItem_V3>>& points,
                      const std::array<TVMTUnit, 4>& units, int savedTableSize, int total);

    bool FUserValuesLoadedVolt = false;
    std::unique_ptr<TCompPHSEnabledUsedMode> FEnabledUsedModeSettings;
    QPointer<THARTValueConverter> FValueConverter;
    IVMTParamModel* FParameterHolder = nullptr;
    std::unique_ptr<TBaseEventLink> FParameterHolderLink;
    bool FUsedParameterHolder = true;
    QChar FDecimalSeparator = QLatin1Char('.');
};
