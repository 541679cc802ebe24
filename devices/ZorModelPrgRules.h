#pragma once
// Rules of the P350-family and KR610 programming windows that need no widget:
// what differs between the models, the value conversion of parameter 396, the
// manufacturer-specific unit conversion, the info box's version texts, the
// relay box by hardware code, the access level of the parameter model by user
// level, the KR610's simulation group, the factory reset offers and their
// questions, the threshold-settings file name and save run, and the texts of
// the window's keys.
#include "core/ValueConvert.h"
#include "devices/DeviceModels.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QObject;
class TParameterHolderV3;
class TParameterItem;
struct TDevInfoFwVersionType;

// What the model windows do differently: the row's flags and the texts they call for.
struct TZorPrgModelTraits : TZorModelFlags {
    QStringList CalculationSystems;
};
TZorPrgModelTraits ZorPrgModelTraits(const TZorDeviceModel& model);

// Parameters -------------------------------------------------------------------------------
inline constexpr int kZorOperatingModeParam = 1;
inline constexpr int kZorOperatingModeVolume = 2; // P01's value for a volume as the primary value
inline constexpr int kZorEngineeringUnitsParam = 2;
inline constexpr int kZorDistanceUnitParam = 4;
inline constexpr int kZorKR610UnitsPerMeterParam = 7;
inline constexpr int kZorOutputUnitParam = 10;
// The current output's assignments (P10, P11) are values of the primary
// value, which a device reports in the unit P01 Operating mode chooses (a
// length, a volume, a mass, a flow): no parameter list alone says it.
inline bool ZorParamInPrimaryValueUnit(int number)
{
    return number == kZorOutputUnitParam || number == kZorOutputUnitParam + 1;
}
// A unit the primary value may be reported in: one that converts into the
// unit of a quantity P01 chooses (a length, a volume, a mass, a flow).
bool ZorPrimaryValueMayBeIn(uint8_t unitCode);
inline constexpr int kZorSubControllerVersionParam = 95;
inline constexpr int kZorMainControllerVersionParam = 96;
inline constexpr int kZorHwCodeParam = 98;
// The attribute of a parameter whose decimal digits travel as hexadecimal ones.
inline constexpr uint8_t kZorHexDigitsAttrib = 17;
inline constexpr int kZorVersionDigitsParam = 396;
inline constexpr int kZorUserUnitNameParam = 510;
inline constexpr uint16_t kZorUserUnitCode = 249;

// Installs on the model's item 396 the conversion that takes the 6th to 8th
// digits of its source ("x.yy" becomes x * 100 + yy); when those cannot be
// read the conversion fails and the item keeps its value. False without item 396.
bool ZorInstallParam396Conversion(TParameterHolderV3* holder);

// The value of a used item of the model (its whole value); none when missing
// or not a number.
std::optional<double> ZorV3ParamValue(const TParameterHolderV3* holder, int number);

// Manufacturer-specific unit conversion -----------------------------------------------------
// The handler of the window converter's manufacturer-specific event. All
// models: 245 (million litres) and 246 (million gallons) through litres and
// gallons x 1,000,000. P350 family: 120 "m/h" and 243 "ft/h" between each
// other. A model whose user unit is per metre (KR610): unit 249 as
// ZorConvertUserUnitPerMeter converts it, a refusal's reason left in the
// converter (THARTValueConverter::LastRefusal). The programming window and the
// KR610 engine use this one handler.
TCustomValueConvertEvent ZorPrgManufacturerSpecificValueConvert(const TZorDeviceModel& model,
                                                                 TCustomUnitCodeTableComp* aUnitCodeTable,
                                                                 std::function<std::optional<double>()> aUnitsPerMeter);
// The user unit 249 tied to metres: one metre is aUnitsPerMeter units (the
// KR610's parameter 7); the other code must be a length. A value into 249 is
// multiplied by the factor, one out of it divided by it. Refused, with the
// reason in aWhy, without the factor or with 0 (or no number): either way the
// result would be no number of the device's.
bool ZorConvertUserUnitPerMeter(double aValue, uint16_t aFrom, uint16_t aTo, std::optional<double> aUnitsPerMeter,
                                double& aResult, QString* aWhy = nullptr);

// Info box versions ------------------------------------------------------------------------
// Parameter 95 (first sub-controller): its two leading digits "c1.c2" in the
// brackets after the main controller's version.
QString ZorSoftwareVersionWithSubController(const QString& current, double p95Value);
// Parameter 96: the identity's main controller version "spec:major.minor"
// before the brackets.
QString ZorSoftwareVersionWithMainController(const QString& current, const TDevInfoFwVersionType& mainFw);
// Parameter 98: the hardware version text from the code's digits (hexadecimal
// for a code held in hexadecimal digits, attribute 17, else decimal). False
// when the digits cannot be read, negative or no number (the text is then left alone).
bool ZorHardwareVersionText(double p98Value, bool hexDigits, QString& text);

// Relay box --------------------------------------------------------------------------------
// Digit 2 (second from the right) of the hardware code.
bool ZorHwCodeRelayDigit(double hwCode, int32_t attribute, int& digit);
// The relay box shows for digit 1, 3, 5 (and 7 on the KR610).
bool ZorRelayBoxVisibleByDigit(const TZorDeviceModel& model, int digit);
// From the old-model item; false when its digits cannot be read (the box stays as it is).
bool ZorRelayBoxVisibleByHwCode(const TZorDeviceModel& model, const TParameterItem* item, bool& visible);
// From a value and its attribute (the model's item when there is no old-model one).
bool ZorRelayBoxVisibleByHwCode(const TZorDeviceModel& model, double hwCode, int32_t attribute, bool& visible);

// Levels -----------------------------------------------------------------------------------
// The parameter model's user type (a TUserTypeAccessLevel): 0 below 51, 1 for
// 51-118, 2 for 119-126, 3 from 127. An int, so that windows including the
// older parameter list's header can use it.
int ZorV3UserTypeAccessLevel(int userLevel);
// KR610 simulation group: at a level change from 17 on, at an advanced-mode
// refresh above 17, and always while the device reports an active simulation.
inline constexpr int kZorKR610SimulationLevel = 17;
bool ZorKR610SimGroupVisibleAtLevelChange(int newLevel, bool simulationActive);
bool ZorKR610SimGroupVisibleAtAdvancedRefresh(int level, bool simulationActive);

// Factory reset ----------------------------------------------------------------------------
struct TZorFactoryResetMode {
    uint8_t Value = 0;
    QString Caption;   // as the combo box shows it, without "=value"
    QString Erases;    // what the reset erases, for the question
};
// All modes in the combo box's order.
QList<TZorFactoryResetMode> ZorFactoryResetModes();
// The group and its modes belong to the service level (127) only.
bool ZorFactoryResetGroupVisible(int userLevel);
// Modes offered at the level (none below 127).
QList<TZorFactoryResetMode> ZorFactoryResetModesForLevel(int userLevel);
// "Caption=value" items for a value-text combo box.
QStringList ZorFactoryResetComboItems(int userLevel);
QString ZorFactoryResetButtonText(const TZorDeviceModel& model);
// The question naming what the mode erases; empty for an unknown mode.
QString ZorFactoryResetQuestion(uint8_t mode);
// Asks through the message service; false when the mode is not offered at the
// level, unknown, or the user does not answer Yes.
bool ZorConfirmFactoryReset(QObject* parent, uint8_t mode, int userLevel);

// Threshold settings files -----------------------------------------------------------------
// The saved name always ends in ".ths" (another extension is replaced).
QString ZorThresholdSettingsFileName(const QString& chosenName);
QString ZorThresholdSettingsFileFilter();
QString ZorThresholdSettingsOpenTitle();
QString ZorThresholdSettingsSaveTitle();
// The refusal of a threshold settings file: the file and the reader's reason
// (the point and the value it refused), each line only when given.
QString ZorThresholdSettingsLoadFailedText(const QString& fileName = QString(), const QString& reason = QString());
// A Send of the threshold settings that sends nothing, and why.
QString ZorThresholdSettingsNotSentText(const QString& reason);
// Why nothing was sent while the device's threshold settings were never read (nor loaded from a file).
QString ZorThresholdSettingsUnreadText();
// The failure, with the file and the system's reason when the storage gave them.
QString ZorThresholdSettingsSaveFailedText(const QString& reason = QString());
// The save dialog: false when cancelled, else the chosen name.
using TZorChooseFileName = std::function<bool(QString& fileName)>;
// Saves (name, overwrite): the storage's result, 0 or less on failure.
using TZorSaveThresholdFile = std::function<int(const QString& fileName, bool overwrite)>;
// The save run: the dialog repeats until cancelled or a name is confirmed
// (an existing file asks to overwrite; Cancel shows the dialog again); a
// failed save is reported, with saveError's text (the storage's
// LastSaveErrorText) when given. Returns the storage's result, 0 when nothing
// was saved.
int ZorSaveThresholdSettingsRun(QObject* parent, const TZorChooseFileName& choose, const TZorSaveThresholdFile& save,
                                const std::function<QString()>& saveError = {});

// Keys -------------------------------------------------------------------------------------
// Ctrl+Shift+Alt+V: the message after the switch changed to newState.
QString ZorVMTAutoConvertToggleText(bool newState);
// Where a device column of the OC table takes its unit from and what changes
// it, for a reason that names the column: the source column has the unit of
// the maximum distance (P04), the output column that of the primary value
// (P10), which P01 chooses.
// Where the device's table answered with its unit (answeredUnit, its label),
// that is the reason.
QString ZorVMTDeviceUnitOrigin(bool output, const TParameterHolderV3& model, const QString& answeredUnit = QString());
// The parameters whose unit the device sets by this one's value: P01 chooses
// the primary value, in whose unit P10 and P11 are; P02's digits choose the
// units, so every parameter the model gives in a length unit. Empty for others.
std::vector<int> ZorParamsWithUnitSetBy(const TParameterHolderV3& model, int number);
