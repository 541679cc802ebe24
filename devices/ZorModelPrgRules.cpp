/*
 * Free functions that turn a device model, a user level or a parameter value into the decisions,
 * conversions and texts a programming window shows. They keep no state between calls: what they
 * need comes in as arguments, and results go back as return values or through reference
 * parameters. The factory reset functions draw on one list of modes and one level test, so the
 * offer, the question and the confirmation agree. The two software version functions each replace
 * their own half of one shared text. The threshold save run and the reset confirmation talk to the
 * user, the former through callbacks for the dialog and the storage.
 */
#include "devices/ZorModelPrgRules.h"

#include "core/FileNames.h"
#include "core/HARTUnitCodeTable.h"
#include "core/MessageService.h"
#include "core/SafeFileSave.h"
#include "core/ParamSpecValueConvert.h"
#include "core/ParameterHolderV3.h"
#include "core/TextFormat.h"
#include "devices/ZorGenericPrgRules.h"
#include "devices/ZorUnitCodeTable.h"
#include "hart/DeviceIdentData.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <cmath>

namespace {

// Texts are looked up under this fixed context, so a text passed in here must stand under the same
// context in the translation files or it appears untranslated.
QString TrZorModelPrgRules(const char* text)
{
    return QCoreApplication::translate("THARTZorP350PrgWForm", text);
}

// Both bounds are inclusive: 51 and 119 are the first levels of their groups.
constexpr int kSUserFromLevel = 51;
constexpr int kCalUserFromLevel = 119;
// The leading space belongs to the marker, so a cut at its position leaves no trailing space on
// the main version.
const QString kBracketOpen = QStringLiteral(" (");

} // namespace

TZorPrgModelTraits ZorPrgModelTraits(const TZorDeviceModel& model)
{
    TZorPrgModelTraits t;
    // Assigning through the base reference copies the whole flags part at once, so a flag added to
    // TZorModelFlags arrives here without another line.
    static_cast<TZorModelFlags&>(t) = model.Flags;
    // The regional entries are appended after these two, so Metric and Imperial stay at positions
    // 0 and 1 on every model.
    t.CalculationSystems = {TrZorModelPrgRules("Metric (EU)"), TrZorModelPrgRules("Imperial (US)")};
    if (model.Flags.RegionalCalculationSystems)
        t.CalculationSystems << TrZorModelPrgRules("Regio 2 / SI") << TrZorModelPrgRules("Regio 2 / Imperial") << TrZorModelPrgRules("Regio 3 / SI")
                             << TrZorModelPrgRules("Regio 4 / SI");
    return t;
}

// Parameters -------------------------------------------------------------------------------

bool ZorInstallParam396Conversion(TParameterHolderV3* holder)
{
    TBaseParamItem* item = holder ? holder->Parameters()->GetItemByParamNumberID(kZorVersionDigitsParam) : nullptr;
    if (!item)
        return false;
    // The item only receives the function here; no value is converted by this call.
    item->SetMySpecValueConvertFunction(ParameterHolderV3Parameters130MySpecValueConvertFunction);
    return true;
}

std::optional<double> ZorV3ParamValue(const TParameterHolderV3* holder, int number)
{
    const TBaseParamItem* item = holder ? holder->Parameters()->GetItemByParamNumberID(number) : nullptr;
    double value = 0;
    // An item that exists but is not in use counts as missing, and an infinite or NaN value is
    // turned away here so that callers can calculate with the result.
    if (!item || !item->Used() || !item->GetValueAsFloat(value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Manufacturer-specific unit conversion -----------------------------------------------------

bool ZorConvertUserUnitPerMeter(double aValue, uint16_t aFrom, uint16_t aTo, std::optional<double> aUnitsPerMeter,
                                double& aResult, QString* aWhy)
{
    // Returns false so that each check can leave in one statement. The result parameter is written
    // only at the very end, so after a refusal it still holds what the caller put there.
    const auto refuse = [aWhy](const QString& why) {
        if (aWhy)
            *aWhy = why;
        return false;
    };
    // The two tests are equal when both codes are the user unit or neither is, so 249 to 249 is
    // refused just like metres to feet.
    if ((aFrom == kZorUserUnitCode) == (aTo == kZorUserUnitCode))
        return refuse(TrZorModelPrgRules("The user unit converts only to and from a length."));
    if (!aUnitsPerMeter || !std::isfinite(*aUnitsPerMeter))
        return refuse(TrZorModelPrgRules("The user unit cannot be converted: the user units per metre (P07) are not known."));
    const double unitsPerMeter = *aUnitsPerMeter;
    // Out of the user unit a factor of 0 would divide by zero; into it, every length would become
    // 0.
    if (unitsPerMeter == 0)
        return refuse(TrZorModelPrgRules("The user unit cannot be converted: the user units per metre (P07) are 0."));
    // The code on the length side, whichever direction the conversion takes.
    const uint16_t other = aFrom == kZorUserUnitCode ? aTo : aFrom;
    double converted = 0;
    // Both directions pass through metres. With 4 units per metre, 500 mm into 249 gives 0.5 m and
    // then 2 units; 2 units out of 249 give 2 / 4 = 0.5 m and then 500 mm. The multiplication
    // waits until the table conversion has succeeded.
    const bool ok = aTo == kZorUserUnitCode
        ? ConvertByHARTUnitTables(hvucType_Length, other, kUnitMetre, aValue, converted)
        : ConvertByHARTUnitTables(hvucType_Length, kUnitMetre, other, aValue / unitsPerMeter, converted);
    if (!ok)
        return refuse(TrZorModelPrgRules("The user unit converts only to and from a length."));
    aResult = aTo == kZorUserUnitCode ? converted * unitsPerMeter : converted;
    return true;
}

TCustomValueConvertEvent ZorPrgManufacturerSpecificValueConvert(const TZorDeviceModel& model,
                                                                 TCustomUnitCodeTableComp* aUnitCodeTable,
                                                                 std::function<std::optional<double>()> aUnitsPerMeter)
{
    // Without a per-metre user unit the shared P350 handler does the whole job, and the factor
    // callback is not used.
    if (!model.Flags.UserUnitPerMeter)
        return MakeZorP350ManufacturerSpecificValueConvert(aUnitCodeTable);
    // The handler may be called after the table component is gone; the guarded pointer is then
    // null instead of dangling. The factor is captured as a function and asked for at each
    // conversion, so a newly read P07 takes effect without installing the handler again.
    QPointer<TCustomUnitCodeTableComp> tablePtr(aUnitCodeTable);
    return [tablePtr, aUnitsPerMeter](TObject* sender, double aOValue, uint16_t aFrom, uint16_t aTo,
                                      double& aResult, bool& aOk) {
        // Once 249 is involved the answer is final, success or refusal, and the million-volume
        // conversion below is not tried.
        if (aFrom == kZorUserUnitCode || aTo == kZorUserUnitCode) {
            QString why;
            aOk = ZorConvertUserUnitPerMeter(aOValue, aFrom, aTo, aUnitsPerMeter ? aUnitsPerMeter() : std::nullopt,
                                             aResult, &why);
            // The reason can be left only in a THARTValueConverter; with another sender the
            // conversion still fails, but without a stored reason.
            if (auto* converter = dynamic_cast<THARTValueConverter*>(sender); converter && !aOk)
                converter->SetLastRefusal(why);
            return;
        }
        // Success alone is reported; otherwise aOk keeps the value the caller gave it.
        if (ConvertZorMillionVolumeUnits(tablePtr.data(), aOValue, aFrom, aTo, aResult))
            aOk = true;
    };
}

// Info box versions ------------------------------------------------------------------------

QString ZorSoftwareVersionWithSubController(const QString& current, double p95Value)
{
    // A value that is no number or lies outside the 32-bit range leaves the text as it was. The
    // test must come before the conversion to an integer, which is undefined for values that do
    // not fit.
    if (!std::isfinite(p95Value) || std::fabs(p95Value) > 2147483647.0)
        return current;
    // Rounded as the device's firmware rounds: halves to even.
    const auto rounded = static_cast<qint64>(std::nearbyint(p95Value));
    // Padding to four digits keeps leading zeros in place: 1234 gives "1.2", while 123 becomes
    // "0123" and gives "0.1".
    const QString digits = Format(QStringLiteral("%0.4d"), {rounded});
    const QString sub = Format(QStringLiteral("%s.%s"), {digits.mid(0, 1), digits.mid(1, 1)});
    // Whatever stood in the brackets is replaced. If there are none yet, the result is the bracket
    // part alone, and ZorSoftwareVersionWithMainController can put the main version before it
    // later, so parameters 95 and 96 may arrive in either order.
    const qsizetype at = current.indexOf(kBracketOpen);
    const QString main = at >= 0 ? current.left(at) : QString();
    return main + kBracketOpen + sub + QLatin1Char(')');
}

QString ZorSoftwareVersionWithMainController(const QString& current, const TDevInfoFwVersionType& mainFw)
{
    // The minor version has at least two digits: spec 5, major 1, minor 2 reads "5:1.02".
    const QString main = Format(QStringLiteral("%d:%d.%0.2d"),
                                {int(mainFw.SpecVer), int(mainFw.MajorVer), int(mainFw.MinorVer)});
    const qsizetype at = current.indexOf(kBracketOpen);
    // Empty brackets are added when there are none, as the place where the sub-controller's
    // version goes later.
    return at >= 0 ? main + current.mid(at) : main + QStringLiteral(" ()");
}

bool ZorHardwareVersionText(double p98Value, bool hexDigits, QString& text)
{
    // The range is tested on the single-precision value because that is what gets converted.
    // 2147483647 rounds up to 2147483648 as a float and would not fit the 32-bit integer, hence
    // the test with "greater or equal".
    const float asSingle = static_cast<float>(p98Value);
    if (!std::isfinite(asSingle) || std::fabs(asSingle) >= 2147483648.0f)
        return false;
    // The fraction is cut off, not rounded, so -0.5 becomes 0 and passes the negative test below.
    const auto code = static_cast<qint32>(std::trunc(asSingle));
    // A negative number has no digits of a code.
    if (code < 0)
        return false;
    const QString digits = Format(hexDigits ? QStringLiteral("%0.4x") : QStringLiteral("%0.4d"), {code});
    // Four digits make one piece each. With more, the first two form one piece: decimal 12345
    // splits into 12, 3, 4 and 5, and the 12 is then written as a single hexadecimal digit. Digits
    // after the fifth are not used.
    QStringList pieces;
    if (digits.size() == 4)
        pieces = {digits.mid(0, 1), digits.mid(1, 1), digits.mid(2, 1), digits.mid(3, 1)};
    else if (digits.size() > 4)
        pieces = {digits.mid(0, 2), digits.mid(2, 1), digits.mid(3, 1), digits.mid(4, 1)};
    else
        return false;
    QString result;
    for (const QString& piece : pieces) {
        bool ok = false;
        const int number = piece.toInt(&ok, hexDigits ? 16 : 10);
        if (!ok)
            return false;
        result += Format(QStringLiteral("%x"), {number});
    }
    // Assigned only after every piece was read, so a failure halfway leaves no partial text with
    // the caller.
    text = result;
    return true;
}

// Levels -----------------------------------------------------------------------------------

int ZorV3UserTypeAccessLevel(int userLevel)
{
    // The tests run from the highest level down and the first match decides; in another order,
    // level 127 would already match a lower bound.
    if (userLevel >= kZorServiceUserLevel)
        return uALev_ServiceUser;
    if (userLevel >= kCalUserFromLevel)
        return uALev_CalUser;
    if (userLevel >= kSUserFromLevel)
        return uALev_SUser;
    return uALev_NUser;
}

bool ZorKR610SimGroupVisibleAtLevelChange(int newLevel, bool simulationActive)
{
    return newLevel >= kZorKR610SimulationLevel || simulationActive;
}

bool ZorKR610SimGroupVisibleAtAdvancedRefresh(int level, bool simulationActive)
{
    // Strictly above, unlike the level change: at exactly 17 without a running simulation, a level
    // change shows the group and an advanced refresh hides it.
    return level > kZorKR610SimulationLevel || simulationActive;
}

// Factory reset ----------------------------------------------------------------------------

QList<TZorFactoryResetMode> ZorFactoryResetModes()
{
    // The single source for the combo box, the question and the confirmation: a mode added here is
    // offered and asked about without further changes. Values need not be consecutive, so a mode
    // is found by its value and not by its position.
    return {
        {0, TrZorModelPrgRules("Restart"), TrZorModelPrgRules("Nothing is erased; the device restarts and does not measure until it is up again.")},
        {1, TrZorModelPrgRules("Clear User Lock, Restart"), TrZorModelPrgRules("The user lock (the user's password) is erased and the device restarts.")},
        {2, TrZorModelPrgRules("Clear User Lock, Load Defaults, Restart"),
         TrZorModelPrgRules("The user lock and all parameter settings are erased: the parameters return to their defaults and the "
            "device restarts.")},
        {3, TrZorModelPrgRules("P98=Default HWID, Reinit"),
         TrZorModelPrgRules("The hardware code (P98) is overwritten with its default and the device is re-initialised.")},
        {4, TrZorModelPrgRules("Reset Calibration Data"), TrZorModelPrgRules("The calibration data of the device are erased.")},
        {10, TrZorModelPrgRules("Overwrite USR Threshold with CAL"),
         TrZorModelPrgRules("The user threshold curve is erased and overwritten with the calibration threshold curve.")},
        {11, TrZorModelPrgRules("Reset CAL and USR Threshold to FW defaults"),
         TrZorModelPrgRules("The calibration and the user threshold curves are erased and return to the firmware defaults.")},
        {85, TrZorModelPrgRules("Full Factory Reset"),
         TrZorModelPrgRules("All settings of the device are erased: parameters, user lock, calibration data and threshold curves "
            "return to the factory state.")},
    };
}

bool ZorFactoryResetGroupVisible(int userLevel)
{
    // Both the offered modes and the confirmation ask this function, so a change of the level here
    // moves them together.
    return userLevel >= kZorServiceUserLevel;
}

QList<TZorFactoryResetMode> ZorFactoryResetModesForLevel(int userLevel)
{
    return ZorFactoryResetGroupVisible(userLevel) ? ZorFactoryResetModes() : QList<TZorFactoryResetMode>();
}

QStringList ZorFactoryResetComboItems(int userLevel)
{
    QStringList items;
    // The value stands after the last equals sign; the caption of mode 3 contains one itself and
    // gives "P98=Default HWID, Reinit=3".
    for (const TZorFactoryResetMode& mode : ZorFactoryResetModesForLevel(userLevel))
        items << mode.Caption + QLatin1Char('=') + QString::number(mode.Value);
    return items;
}

QString ZorFactoryResetButtonText(const TZorDeviceModel& model)
{
    return model.Flags.FactoryResetOnly ? TrZorModelPrgRules("Send factory Reset") : TrZorModelPrgRules("Send selected Reset command");
}

QString ZorFactoryResetQuestion(uint8_t mode)
{
    // Both texts are filled in by one arg call, so a percent sign with a digit inside the first is
    // not taken for a placeholder of the second.
    for (const TZorFactoryResetMode& m : ZorFactoryResetModes())
        if (m.Value == mode)
            return TrZorModelPrgRules("%1\r\nSend the reset \"%2\" to the device?").arg(m.Erases, m.Caption);
    return {};
}

bool ZorConfirmFactoryReset(QObject* parent, uint8_t mode, int userLevel)
{
    const QString question = ZorFactoryResetQuestion(mode);
    // An unknown mode has an empty question, so it ends here before any dialog opens. The level is
    // tested again here, independently of what the combo box offered.
    if (question.isEmpty() || !ZorFactoryResetGroupVisible(userLevel))
        return false;
    // No is the default button, so pressing Enter at once does not confirm the reset.
    return AskUser(parent, mk_Warning, question, mb_Yes | mb_No, mb_No) == mb_Yes;
}

// Threshold settings files -----------------------------------------------------------------

QString ZorThresholdSettingsFileName(const QString& chosenName)
{
    return FileNameWithExtension(chosenName, QStringLiteral("ths"));
}

QString ZorThresholdSettingsFileFilter()
{
    // The double semicolon separates the filters of a Qt file dialog and the brackets hold the
    // patterns, so a translation must keep both.
    return TrZorModelPrgRules("Threshold settings data file (*.ths);;Any file (*)");
}

QString ZorThresholdSettingsOpenTitle()
{
    return TrZorModelPrgRules("Load Threshold settings from file...");
}

QString ZorThresholdSettingsSaveTitle()
{
    return TrZorModelPrgRules("Save Threshold settings to file...");
}

QString ZorThresholdSettingsLoadFailedText(const QString& fileName, const QString& reason)
{
    QString text = TrZorModelPrgRules("Loading the \"threshold\" setting data from a file failed!");
    if (!fileName.isEmpty())
        text += QLatin1Char('\n') + QDir::toNativeSeparators(fileName);
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return text;
}

QString ZorThresholdSettingsNotSentText(const QString& reason)
{
    const QString text = TrZorModelPrgRules("The threshold settings were not sent to the device.");
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

QString ZorThresholdSettingsUnreadText()
{
    return ZorThresholdSettingsNotSentText(
        TrZorModelPrgRules("The device's threshold settings have not been read yet: read them first (\"Read Threshold settings\")."));
}

QString ZorThresholdSettingsSaveFailedText(const QString& reason)
{
    const QString text = TrZorModelPrgRules("Saving the \"threshold\" setting data to a file failed!");
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

int ZorSaveThresholdSettingsRun(QObject* parent, const TZorChooseFileName& choose, const TZorSaveThresholdFile& save,
                                const std::function<QString()>& saveError)
{
    // Without a dialog or a storage nothing can be saved; saveError alone may be missing.
    if (!choose || !save)
        return 0;
    for (;;) {
        QString name;
        if (!choose(name))
            return 0;
        // The extension is set before the checks below, so they test the name that will really be
        // written: for "a.txt" it is "a.ths" whose existence counts.
        name = ZorThresholdSettingsFileName(name);
        if (name.isEmpty())
            return 0;
        // A refused target is explained and the dialog opens again, whereas a failed save further
        // down ends the run.
        if (QString why; SaveTargetRefused(name, &why)) {
            ShowMessage(parent, mk_Warning, why);
            continue;
        }
        // Declared inside the loop, so consent to overwrite holds for the one name it was given
        // for.
        bool overwrite = false;
        if (SaveTargetExists(name)) {
            if (AskUser(parent, mk_Warning, OverwriteQuestionText(TrZorModelPrgRules("The file already exists!\r\nOverwrite?"), name),
                        mb_Yes | mb_Cancel, mb_Cancel)
                != mb_Yes)
                continue;
            overwrite = true;
        }
        const int result = save(name, overwrite);
        if (result <= 0) {
            // The error text is fetched only after the save has failed, because it describes that
            // attempt. A negative result is passed on as 0.
            ShowMessage(parent, mk_Warning, ZorThresholdSettingsSaveFailedText(saveError ? saveError() : QString()));
            return 0;
        }
        return result;
    }
}

// Keys -------------------------------------------------------------------------------------

QString ZorVMTAutoConvertToggleText(bool newState)
{
    return newState ? TrZorModelPrgRules("VMT Auto value convert enabled!") : TrZorModelPrgRules("VMT Auto value convert disabled!");
}

QString ZorVMTDeviceUnitOrigin(bool output, const TParameterHolderV3& model, const QString& answeredUnit)
{
    // This function's texts belong to another translation context than the rest of the file, so
    // this local helper must not be swapped for TrZorModelPrgRules.
    const auto tr = [](const char* text) { return QCoreApplication::translate("ZorModelPrgRules", text); };
    // The device's table named its unit: no parameter of the window chooses it.
    if (!answeredUnit.isEmpty())
        return (output ? tr("The table's output unit is %1, the unit in which the device's own table holds its outputs.")
                       : tr("The table's source unit is %1, the unit in which the device's own table holds its sources."))
            .arg(answeredUnit);
    TParameterItemsPHV3* items = model.Parameters();
    // A missing list or item gives an empty unit name, and the sentence is still built.
    const auto unitOf = [items](int number) {
        TBaseParamItem* item = items ? items->GetItemByParamNumberID(number) : nullptr;
        return item ? item->ValueUnit() : QString();
    };
    if (!output)
        return tr("The table's source unit is that of the maximum measuring distance (P04), %1.").arg(unitOf(kZorDistanceUnitParam));
    // The primary value's name as the Application page shows it.
    QString mode;
    // These starting values apply when the model has no P01: -1 is not the Volume mode, so the
    // general advice at the end is given.
    double value = -1;
    bool sent = true;
    if (TBaseParamItem* p01 = items ? items->GetItemByParamNumberID(kZorOperatingModeParam) : nullptr) {
        TValueNameList* names = p01->SelectedValueNameList();
        const bool known = p01->GetValueAsFloat(value);
        TValueNameListItem* name = names && known ? names->GetItemByValue(value) : nullptr;
        // A value without an entry in the name list is shown as the item's own value text.
        mode = name ? name->Caption() : p01->ValueInStr();
        sent = !p01->ValueChanged();
    }
    const QString origin = tr("The table's output unit is that of the primary value (P10), %1, which P01 Operating mode "
                              "chooses (now \"%2\").")
                               .arg(unitOf(kZorOutputUnitParam), mode);
    // The advice follows what stands in the window: a Volume not sent yet, a
    // Volume the device has but whose unit was not read back, or another mode.
    if (value == kZorOperatingModeVolume && !sent)
        return origin + QLatin1Char(' ')
            + tr("P01 is Volume here but not sent yet: send it and press Refresh; then calculate again.");
    if (value == kZorOperatingModeVolume)
        return origin + QLatin1Char(' ')
            + tr("P01 is Volume already: press Refresh to read the primary value's unit from the device; then "
                 "calculate again.");
    return origin + QLatin1Char(' ')
        + tr("For a table of volumes set P01 to Volume, send it and press Refresh; then calculate again.");
}

std::vector<int> ZorParamsWithUnitSetBy(const TParameterHolderV3& model, int number)
{
    constexpr int kAssignment20mAParam = 11;
    // The answer is fixed here because the unit follows the chosen quantity, so P10 and P11 cannot
    // be picked out by a length unit as the others are below.
    if (number == kZorOperatingModeParam)
        return {kZorOutputUnitParam, kAssignment20mAParam};
    std::vector<int> out;
    if (number != kZorEngineeringUnitsParam)
        return out;
    TRealParamItems* reals = model.Parameters() ? model.Parameters()->RealParameterItems() : nullptr;
    for (int i = 0; reals && i < reals->Count(); ++i) {
        const TRealParamItem* real = reals->GetItem(i);
        const TBaseParamItem* item = real ? real->Parameter() : nullptr;
        // The unit's class is compared, not its code, so parameters in millimetres and in metres
        // both count. Numbers from kZorParamCount up are left out.
        if (item && real->ParameterNumberID() < kZorParamCount
            && HARTUnitClassByCode(item->DefaultValueUnitCode()) == hvucType_Length)
            out.push_back(real->ParameterNumberID());
    }
    return out;
}

bool ZorPrimaryValueMayBeIn(uint8_t unitCode)
{
    // Metres, cubic metres, kilograms, cubic metres per hour.
    static constexpr uint8_t kQuantities[] = { 45, 43, 61, 19 };
    // The manufacturer-specific handler is not installed on this converter, so the user unit 249
    // is not judged through the P07 factor here.
    THARTValueConverter converter;
    double converted = 0;
    // Only whether the conversion works matters, not its result: the 1.0 is a mere probe, and the
    // first quantity that accepts the unit ends the search.
    return std::any_of(std::begin(kQuantities), std::end(kQuantities), [&](uint8_t to) {
        return converter.ConvertValueByUnitCode(1.0, unitCode, to, converted, -1);
    });
}
