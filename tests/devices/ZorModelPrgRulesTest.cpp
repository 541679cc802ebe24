// The model programming windows' rules without a window: model differences,
// parameter 396 on the built-in models, the manufacturer-specific unit
// conversion, the info box's version texts, the levels, the factory reset
// offers and questions, the threshold file's name and save run, and the
// parameters a Send reads back because the device sets their unit.
#include "devices/ZorModelPrgRules.h"
#include "devices/DeviceModels.h"

#include "core/HARTDeviceCodes.h"

#include "devices/ZorUnitCodeTable.h"
#include "core/MessageService.h"
#include "core/ParameterHolderV3.h"
#include "core/RealParamItem.h"
#include "hart/DeviceIdentData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Compares the traits of four models with a table, so a new trait or model needs its column or row
// here. The P350 has six calculation systems, the others two.
TEST(ZorModelPrgRules, ModelDifferences)
{
    const struct {
        uint8_t Model;
        bool AutoVMT, Guard, Flow, Totalizer, SecondOutputs, FactoryIdentity;
        int Systems;
    } cases[] = {
        { hartcodes::kDevTypeP350, false, true, true, true, false, true, 6 },
        { hartcodes::kDevTypePL350, true, false, true, true, false, false, 2 },
        { hartcodes::kDevTypePQ450, true, false, true, true, false, false, 2 },
        { hartcodes::kDevTypeKR610, false, true, false, false, true, false, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Model));
        const TZorPrgModelTraits t = ZorPrgModelTraits(ZorOwnModel(c.Model));
        EXPECT_EQ(t.AutoVMTConvertAtStart, c.AutoVMT);
        EXPECT_EQ(t.LoadFileGuard, c.Guard);
        EXPECT_EQ(t.HasFlowMeasurementPage, c.Flow);
        EXPECT_EQ(t.HasTotalizer, c.Totalizer);
        // One column serves two pages: a model with the second outputs page lacks the second
        // measurement configuration page, and the reverse. A model with both or neither would need
        // a column of its own.
        EXPECT_EQ(t.HasSecondMeasConfigPage, !c.SecondOutputs);
        EXPECT_EQ(t.HasSecondOutputsPage, c.SecondOutputs);
        EXPECT_EQ(t.HasFactoryIdentityControls, c.FactoryIdentity);
        // This must stop the test on a mismatch, because first() and at(1) below need at least two
        // entries.
        ASSERT_EQ(t.CalculationSystems.size(), c.Systems);
        EXPECT_EQ(t.CalculationSystems.first(), QStringLiteral("Metric (EU)"));
        EXPECT_EQ(t.CalculationSystems.at(1), QStringLiteral("Imperial (US)"));
    }
    EXPECT_EQ(ZorPrgModelTraits(ZorOwnModel(hartcodes::kDevTypeP350)).CalculationSystems.last(), QStringLiteral("Regio 4 / SI"));
}

// Parameter 396 -------------------------------------------------------------------------------

TBaseParamItem* ItemOf(TParameterHolderV3& holder, int number)
{
    // The result can be null when the holder has no such parameter, so the tests check it before
    // they use it.
    return holder.Parameters()->GetItemByParamNumberID(number);
}

// On every built-in model, item 396 follows item 96 through its dependence:
// the 6th to 8th digits of the eight-digit text, or no change at all.
TEST(ZorModelPrgRules, Param396FollowsTheMainVersionOnEachModel)
{
    // The digits come from a text padded to eight places: 207 becomes "00000207" and gives 207,
    // 12345678 gives 678. With attribute 17 the text is hexadecimal, so 519 is also "00000207".
    // For -207 the sign stands before the eight digits, "-00000207", and the 6th to 8th characters
    // are "020", which is 20.
    const struct {
        const char* Name;
        double Source;
        int Attribute;
        double Expected; // 396 starts at 999
    } cases[] = {
        { "2.07", 207, 1, 207 },
        { "digits 6-8", 12345678, 1, 678 },
        { "hexadecimal 0x207", 519, 17, 207 },
        { "hexadecimal letters cannot be read", 0xABC, 17, 999 },
        { "the sign shifts the digits", -207, 1, 20 },
    };
    for (const TZorDeviceModel& model : ZorDeviceModels()) {
        SCOPED_TRACE(model.Name);
        TParameterHolderV3 holder;
        // The model has to be loaded before the conversion is installed, because the installation
        // needs item 396 to exist in the holder.
        ASSERT_GT(holder.LoadBuiltInModel(QString::fromLatin1(model.DefinitionsFile)), 0);
        ASSERT_TRUE(ZorInstallParam396Conversion(&holder));
        TBaseParamItem* source = ItemOf(holder, kZorMainControllerVersionParam);
        TBaseParamItem* target = ItemOf(holder, kZorVersionDigitsParam);
        ASSERT_TRUE(source && target && source->MyRealParamItem() && target->MyRealParamItem());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Name);
            // Set back before each case, since two neighbouring cases may expect the same number
            // and a leftover result would pass for a new one. It also makes "no change" visible as
            // 999.
            target->MyRealParamItem()->SetValue(999);
            source->SetAttribute(c.Attribute);
            source->MyRealParamItem()->SetValue(c.Source);
            // The refresh is called on the dependent item, which fetches the value of item 96
            // itself.
            target->RefreshDependenceParamsValues();
            EXPECT_EQ(target->MyRealParamItem()->Value(), c.Expected);
            // 999 doubles as the mark for unreadable digits, so no readable case may expect 999.
            const bool readable = c.Expected != 999;
            // Calls the conversion directly as well, because the refresh above shows a failure
            // merely as an unchanged value, while this call returns it.
            EXPECT_EQ(target->RunSpecValueConvertFunction(source, dpVWhichValueSet_RealToReal), readable)
                << "unreadable digits are a failure";
        }
    }
}

TEST(ZorModelPrgRules, Param396NeedsItsItem)
{
    // Neither a holder without a loaded model nor a null holder can take the conversion, and both
    // are reported by false.
    TParameterHolderV3 empty;
    EXPECT_FALSE(ZorInstallParam396Conversion(&empty));
    EXPECT_FALSE(ZorInstallParam396Conversion(nullptr));
}

TEST(ZorModelPrgRules, V3ParamValue)
{
    // A value comes back as an optional, so a caller can tell "no value" from 0. An unknown
    // number, a null holder and an item marked unused all give an empty result.
    TParameterHolderV3 holder;
    ASSERT_GT(holder.LoadBuiltInModel(QStringLiteral("KR610")), 0);
    TBaseParamItem* p7 = ItemOf(holder, kZorKR610UnitsPerMeterParam);
    ASSERT_NE(p7, nullptr);
    ASSERT_TRUE(p7->SetValueFromFloat(4));
    EXPECT_EQ(ZorV3ParamValue(&holder, kZorKR610UnitsPerMeterParam), std::optional<double>(4));
    EXPECT_EQ(ZorV3ParamValue(&holder, 12345), std::nullopt);
    EXPECT_EQ(ZorV3ParamValue(nullptr, kZorKR610UnitsPerMeterParam), std::nullopt);
    // Nothing but the used flag changes here, so the empty result below comes from the flag and
    // not from a missing item.
    p7->SetUsed(false);
    EXPECT_EQ(ZorV3ParamValue(&holder, kZorKR610UnitsPerMeterParam), std::nullopt);
}

// Where the OC table's device units come from, as Calc's refusal says it: the
// device's table once it answered, else the parameters that choose them, with
// the advice that follows what P01 is in the window.
TEST(ZorModelPrgRules, TheTablesUnitOriginNamesTheDevicesAnswerOrThePrimaryValue)
{
    TParameterHolderV3 holder;
    ASSERT_GT(holder.LoadBuiltInModel(QStringLiteral("KR610")), 0);
    // The first argument chooses between the output side (true) and the source side (false) of the
    // table. A unit given as the third argument is the device's own answer; without it the text
    // falls back to advice about P01.
    EXPECT_EQ(ZorVMTDeviceUnitOrigin(true, holder, QStringLiteral("m")),
              QStringLiteral("The table's output unit is m, the unit in which the device's own table holds its outputs."));
    EXPECT_TRUE(ZorVMTDeviceUnitOrigin(false, holder, QStringLiteral("ft")).startsWith(QStringLiteral("The table's source unit is ft,")));
    TBaseParamItem* p01 = ItemOf(holder, kZorOperatingModeParam);
    ASSERT_NE(p01, nullptr);
    ASSERT_TRUE(p01->SetValueFromFloat(1));
    // Marks the value as sent. P01 is now something other than Volume on both sides, which leads
    // to the advice to set it.
    p01->SetValueOkSaved();
    EXPECT_TRUE(ZorVMTDeviceUnitOrigin(true, holder).contains(QStringLiteral("For a table of volumes set P01 to Volume")));
    // Volume is entered but not marked as saved, which is the state between an edit and a Send.
    // The text must then ask for the Send and not for another change.
    ASSERT_TRUE(p01->SetValueFromFloat(kZorOperatingModeVolume));
    EXPECT_TRUE(ZorVMTDeviceUnitOrigin(true, holder).contains(QStringLiteral("P01 is Volume here but not sent yet")));
    // Once the value counts as sent, the window and the device agree on Volume, so what remains is
    // to read the table again.
    p01->SetValueOkSaved();
    EXPECT_TRUE(ZorVMTDeviceUnitOrigin(true, holder).contains(QStringLiteral("P01 is Volume already: press Refresh")));
}

// The parameters a Send reads back because the device sets their unit by the
// value written: the primary value's assignments after P01, every parameter in
// a length unit after P02 (on each built-in model), nothing after others.
TEST(ZorModelPrgRules, ParamsWhoseUnitTheDeviceSetsByAnother)
{
    for (const char* file : {"P350", "PL350", "KR610"}) {
        SCOPED_TRACE(file);
        TParameterHolderV3 holder;
        ASSERT_GT(holder.LoadBuiltInModel(QString::fromLatin1(file)), 0);
        // The comparison covers order as well as content: 10 comes before 11.
        EXPECT_EQ(ZorParamsWithUnitSetBy(holder, kZorOperatingModeParam), (std::vector<int> {10, 11}));
        // This list is checked by membership, so a further length parameter can join it without
        // breaking the test. 10 and 11 belong to both lists, as P01 and P02 each affect their
        // unit.
        const std::vector<int> lengths = ZorParamsWithUnitSetBy(holder, kZorEngineeringUnitsParam);
        const auto has = [&](int n) { return std::find(lengths.begin(), lengths.end(), n) != lengths.end(); };
        for (int n : {4, 5, 10, 11, 14, 15})
            EXPECT_TRUE(has(n)) << n;
        for (int n : {6, 8, 47, 340, 341, 700}) // seconds, mA, a volume, items the device does not hold
            EXPECT_FALSE(has(n)) << n;
        // Parameter 4 has a length unit itself and is in the list above, but writing it changes no
        // other parameter's unit.
        EXPECT_TRUE(ZorParamsWithUnitSetBy(holder, 4).empty());
    }
}

// Manufacturer-specific unit conversion -------------------------------------------------------

struct ConvCase {
    // One conversion with its expected outcome. Expected is not looked at when Ok is false, so the
    // refused cases simply carry 0 there.
    uint16_t From, To;
    double Value;
    bool Ok;
    double Expected;
};

// Fixture that chains the manufacturer-specific table into the unit code table and that into the
// converter. The links are made by address, so the members are declared in this order: they are
// destroyed in reverse, the converter first.
class ZorPrgConvert : public ::testing::Test {
protected:
    void SetUp() override
    {
        mspec.LoadProgrammingWindowTable(0);
        table.SetManufacturerSpecificUnitCodeTable(&mspec);
        conv.SetUnitCodeTable(&table);
    }
    void Use(uint8_t model)
    {
        // The factor is handed over as a function that reads the member when it is called. A test
        // can therefore change unitsPerMeter after Use() and the next conversion sees the new
        // value.
        conv.OnManufacturerSpecificValueConvert
            = ZorPrgManufacturerSpecificValueConvert(ZorOwnModel(model), &table, [this] { return unitsPerMeter; });
    }
    void Expect(std::initializer_list<ConvCase> cases)
    {
        for (const ConvCase& c : cases) {
            // An unlikely start value that shows whether a refused conversion has written to its
            // output.
            double out = -12345;
            EXPECT_EQ(conv.ConvertValueByUnitCode(c.Value, c.From, c.To, out), c.Ok) << c.From << "->" << c.To;
            // The tolerance is relative, 1e-9 of the expected value, so a million may differ by
            // 0.001 but 0.264 by less than 1e-9. The small constant keeps it above zero when 0 is
            // expected.
            if (c.Ok)
                EXPECT_NEAR(out, c.Expected, std::abs(c.Expected) * 1e-9 + 1e-12) << c.From << "->" << c.To;
            else
                EXPECT_EQ(out, -12345) << "a failed conversion writes nothing " << c.From << "->" << c.To;
        }
    }

    TZorDefHMSUnitCodeTableOneDevice mspec;
    THARTUnitCodeTableComp table;
    TZorHARTValueConverter conv;
    std::optional<double> unitsPerMeter = 4;
};

// Volumes go through a base unit: 1 million litres is 1e6 litres, which is 264172.0524 gallons or
// 0.2641720524 million gallons. The two speed directions have their own factors that are not exact
// reciprocals, so do not derive one expected value from the other.
TEST_F(ZorPrgConvert, P350FamilyVolumesAndSpeeds)
{
    for (uint8_t model : { hartcodes::kDevTypeP350, hartcodes::kDevTypePL350, hartcodes::kDevTypePQ450 }) {
        SCOPED_TRACE(int(model));
        Use(model);
        Expect({
            { 245, 41, 1, true, 1e6 },           // million litres to litres
            { 41, 245, 2e6, true, 2 },
            { 246, 40, 2, true, 2e6 },           // million gallons to gallons
            { 245, 43, 1, true, 1000 },          // through litres to m3
            { 245, 246, 1, true, 0.2641720524 }, // both ends through their base units
            { 120, 243, 1, true, 3.280839895 },
            { 243, 120, 1, true, 0.3048037064 },
            { 243, 243, 7, true, 7 },
            { 243, 21, 1, false, 0 },            // only the pair converts
            { 244, 41, 1, false, 0 },            // dB is no volume
            { 249, 45, 8, false, 0 },            // no user unit on these models
        });
    }
}

// The P350 family's conversion of its own units, as the model layer makes it for a window's table.
TEST_F(ZorPrgConvert, P350ConversionOfTheWindowsTable)
{
    // Installs the handler directly instead of through Use(), so no model and no units-per-metre
    // factor take part. The speed unit is refused against unit 21 in both directions.
    conv.OnManufacturerSpecificValueConvert = MakeZorP350ManufacturerSpecificValueConvert(&table);
    Expect({
        { 245, 43, 1, true, 1000 }, { 43, 245, 1000, true, 1 }, { 246, 40, 2, true, 2e6 }, { 245, 246, 1, true, 0.2641720524 },
        { 120, 243, 1, true, 3.280839895 }, { 243, 120, 1, true, 0.3048037064 }, { 243, 21, 1, false, 0 },
        { 21, 243, 1, false, 0 }, { 244, 41, 1, false, 0 },
    });
}

TEST_F(ZorPrgConvert, KR610UserUnitThroughParameter7)
{
    // Parameter 7 gives user units per metre, so a length goes through metres first: 1000 mm is 1
    // m and, at 4 per metre, 4 user units. In the volume case 3.785411784 m3 is 3785.411784
    // litres, 1000 gallons, or 0.001 million gallons.
    Use(hartcodes::kDevTypeKR610);
    Expect({
        { 45, 249, 2, true, 8 },        // 2 m at 4 units per metre
        { 249, 45, 8, true, 2 },
        { 49, 249, 1000, true, 4 },     // 1000 mm
        { 249, 51, 1, false, 0 },       // no length
        { 41, 249, 1, false, 0 },
        { 245, 41, 1, true, 1e6 },      // million litres as on the P350 family
        { 43, 246, 3.785411784, true, 0.001 },
        { 120, 243, 1, false, 0 },      // the speed pair is not the KR610's
    });
}

TEST_F(ZorPrgConvert, KR610WithoutFactorConvertsNothingWithUnit249)
{
    // A missing, a zero and a NaN factor are all treated as no factor. The million litres still
    // convert, because volumes do not depend on parameter 7.
    Use(hartcodes::kDevTypeKR610);
    for (const std::optional<double> factor : { std::optional<double>(), std::optional<double>(0.0),
                                                std::optional<double>(std::numeric_limits<double>::quiet_NaN()) }) {
        SCOPED_TRACE(factor ? QString::number(*factor).toStdString() : std::string("missing"));
        unitsPerMeter = factor;
        Expect({ { 249, 45, 8, false, 0 }, { 45, 249, 2, false, 0 }, { 245, 41, 1, true, 1e6 } });
    }
}

// One rule for the user unit 249 per metre, as the window's converter and the
// KR610 engine's use it: every refusal carries its reason, and a factor of 0
// refuses both directions (multiplying by it would give 0 as a success).
TEST(ZorModelPrgRules, UserUnitPerMeterConvertsOrSaysWhyNot)
{
    // The way to feet shows both steps: 8 user units at 4 per metre are 2 m, which are 6.56167979
    // ft. Exactly one side must be unit 249 and the other a length, so metres to feet is refused
    // here although both are lengths.
    const std::optional<double> none;
    const struct {
        uint16_t From, To;
        double Value;
        std::optional<double> Factor;
        bool Ok;
        double Expected;
        // Compared by containment, so the wording around this fragment may change as long as the
        // fragment stays. A successful conversion must leave the reason empty.
        const char* Why; // a word of the reason
    } cases[] = {
        { 45, 249, 2, 4.0, true, 8, "" },
        { 249, 45, 8, 4.0, true, 2, "" },
        { 49, 249, 1000, 4.0, true, 4, "" },      // millimetres
        { 249, 44, 8, 4.0, true, 6.56167979, "" }, // feet
        { 45, 249, 2, 0.0, false, 0, "are 0" },
        { 249, 45, 8, 0.0, false, 0, "are 0" },
        { 45, 249, 2, none, false, 0, "not known" },
        { 249, 45, 8, std::numeric_limits<double>::quiet_NaN(), false, 0, "not known" },
        { 249, 51, 1, 4.0, false, 0, "length" },  // seconds
        { 41, 249, 1, 4.0, false, 0, "length" },  // litres
        { 45, 44, 1, 4.0, false, 0, "length" },   // no user unit at all
        { 249, 249, 1, 4.0, false, 0, "length" },
    };
    for (const auto& c : cases) {
        // The -1 stands for a missing factor in the trace text; no case uses it as a real factor.
        SCOPED_TRACE(testing::Message() << c.From << "->" << c.To << " factor " << (c.Factor ? *c.Factor : -1));
        double out = -12345;
        QString why;
        EXPECT_EQ(ZorConvertUserUnitPerMeter(c.Value, c.From, c.To, c.Factor, out, &why), c.Ok);
        if (c.Ok) {
            // An absolute tolerance is enough here, as the expected values are small and the one
            // in feet is written to eight decimals.
            EXPECT_NEAR(out, c.Expected, 1e-6);
            EXPECT_TRUE(why.isEmpty());
        } else {
            EXPECT_EQ(out, -12345) << "a refusal writes nothing";
            EXPECT_TRUE(why.contains(QLatin1String(c.Why))) << why.toStdString();
        }
    }
}

// The window's converter leaves the reason of a refused user-unit conversion
// where its users find it, and clears it with the next conversion.
TEST_F(ZorPrgConvert, KR610RefusalLeavesItsReasonInTheConverter)
{
    Use(hartcodes::kDevTypeKR610);
    // With the factor 0 the user unit is refused, and the reason has to name P07, the parameter
    // the user must look at.
    unitsPerMeter = 0.0;
    double out = 0;
    EXPECT_FALSE(conv.ConvertValueByUnitCode(2, 45, 249, out));
    EXPECT_TRUE(conv.LastRefusal().contains(QLatin1String("P07"))) << conv.LastRefusal().toStdString();
    // This conversion does not involve the user unit at all, yet it must clear the old reason;
    // otherwise a later reader would take it for a fresh refusal.
    EXPECT_TRUE(conv.ConvertValueByUnitCode(1, 245, 41, out));
    EXPECT_TRUE(conv.LastRefusal().isEmpty());
}

// Info box --------------------------------------------------------------------------------------

TEST(ZorModelPrgRules, SubControllerVersionInBrackets)
{
    // P95 is rounded and padded to four digits, and the first two become the version: 105 is
    // "0105" and gives 0.1, 4567 gives 4.5. The text before the bracket is kept, while a text
    // without brackets is dropped, leaving the part before the bracket empty for the main version.
    const struct {
        const char* Current;
        double P95;
        const char* Expected;
    } cases[] = {
        { "1:2.07 (0.9)", 1203, "1:2.07 (1.2)" }, // "1203"
        { "1:2.07 ()", 105, "1:2.07 (0.1)" },     // "0105"
        { "", 1203, " (1.2)" },
        { "no brackets", 4567, " (4.5)" },
        { "1:2.07 (0.9)", 1202.5, "1:2.07 (1.2)" }, // rounded half to even: 1202
        { "1:2.07 (0.9)", 99999, "1:2.07 (9.9)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Current);
        EXPECT_EQ(ZorSoftwareVersionWithSubController(QString::fromLatin1(c.Current), c.P95),
                  QString::fromLatin1(c.Expected));
    }
    // A NaN has no digits to show, so the text stays as it was, including the old version in the
    // brackets.
    EXPECT_EQ(ZorSoftwareVersionWithSubController(QStringLiteral("1:2.07 (0.9)"), std::nan("")),
              QStringLiteral("1:2.07 (0.9)"));
}

TEST(ZorModelPrgRules, MainControllerVersionBeforeTheBrackets)
{
    // The counterpart of the function above: it replaces what stands before the bracket and keeps
    // the bracket. The minor version takes two digits, so 7 appears as 07. A text without a
    // bracket is replaced and gets an empty pair to be filled later.
    TDevInfoFwVersionType fw;
    fw.SpecVer = 1;
    fw.MajorVer = 3;
    fw.MinorVer = 7;
    const struct {
        const char* Current;
        const char* Expected;
    } cases[] = {
        { "0:0.00 (1.2)", "1:3.07 (1.2)" },
        { "", "1:3.07 ()" },
        { "old text", "1:3.07 ()" },
        { " (1.2)", "1:3.07 (1.2)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Current);
        EXPECT_EQ(ZorSoftwareVersionWithMainController(QString::fromLatin1(c.Current), fw),
                  QString::fromLatin1(c.Expected));
    }
    // Both parameters in either order give the same text.
    const QString a = ZorSoftwareVersionWithSubController(ZorSoftwareVersionWithMainController({}, fw), 1203);
    // Starting with the sub-controller gives " (1.2)", to which the main version is added in
    // front. The other order gives "1:3.07 ()", whose bracket is then filled. The parameters may
    // thus arrive in either order.
    const QString b = ZorSoftwareVersionWithMainController(ZorSoftwareVersionWithSubController({}, 1203), fw);
    EXPECT_EQ(a, QStringLiteral("1:3.07 (1.2)"));
    EXPECT_EQ(a, b);
}

TEST(ZorModelPrgRules, HardwareVersionText)
{
    // The last three digits are kept and the number before them is written in hexadecimal: 12345
    // splits into 12 and 345 and becomes "C345", 99999 becomes "63999". Unlike the sub-controller
    // version, a fraction is cut off and not rounded.
    const struct {
        double P98;
        // Tells how the code's digits are formed before the split: 0x12345 is taken as "12345",
        // whose "12" is 18 and is written as 12 again.
        bool Hex;
        bool Ok;
        const char* Expected;
    } cases[] = {
        { 1234, false, true, "1234" },
        { 305, false, true, "0305" },
        { 1234.9, false, true, "1234" },   // truncated
        { 12345, false, true, "C345" },    // "12" is one number, written in hex
        { 99999, false, true, "63999" },
        { 0x1A2B, true, true, "1A2B" },    // held in hexadecimal digits
        { 0x305, true, true, "0305" },
        { 0x12345, true, true, "12345" },  // "12" hexadecimal is 18, "12" again
        { -5, false, false, "" },          // no code
        { -5, true, false, "" },
        { std::nan(""), false, false, "" },
        { 1e12, false, false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.P98);
        // A refused code must leave the caller's text alone, so it starts with a recognisable
        // word.
        QString text = QStringLiteral("unchanged");
        EXPECT_EQ(ZorHardwareVersionText(c.P98, c.Hex, text), c.Ok);
        EXPECT_EQ(text, c.Ok ? QString::fromLatin1(c.Expected) : QStringLiteral("unchanged"));
    }
}

// Levels ----------------------------------------------------------------------------------------

TEST(ZorModelPrgRules, V3AccessLevelByUserLevel)
{
    // The cases sit on both sides of each limit: 51, 119 and 127 are the first levels of the three
    // higher users. A negative level falls back to the lowest user.
    const struct {
        int Level;
        int Expected;
    } cases[] = {
        { 0, uALev_NUser },   { 50, uALev_NUser },      { 51, uALev_SUser },        { 118, uALev_SUser },
        { 119, uALev_CalUser }, { 126, uALev_CalUser }, { 127, uALev_ServiceUser }, { 255, uALev_ServiceUser },
        { -1, uALev_NUser },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZorV3UserTypeAccessLevel(c.Level), c.Expected) << c.Level;
}

TEST(ZorModelPrgRules, KR610SimulationGroup)
{
    // The two moments have different limits: a level change shows the group from 17, the advanced
    // refresh from 18. At level 17 the group therefore appears on the change and is hidden by the
    // refresh, unless a simulation is active, which keeps it visible even at level 0.
    const struct {
        int Level;
        bool Active;
        bool AtLevelChange, AtAdvancedRefresh;
    } cases[] = {
        { 16, false, false, false }, { 17, false, true, false }, { 18, false, true, true },
        { 0, true, true, true },     { 17, true, true, true },   { 127, false, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Level << (c.Active ? " active" : ""));
        EXPECT_EQ(ZorKR610SimGroupVisibleAtLevelChange(c.Level, c.Active), c.AtLevelChange);
        EXPECT_EQ(ZorKR610SimGroupVisibleAtAdvancedRefresh(c.Level, c.Active), c.AtAdvancedRefresh);
    }
}

// Factory reset ---------------------------------------------------------------------------------

TEST(ZorModelPrgRules, FactoryResetModesBelongToTheServiceLevel)
{
    // The order of the entries counts in the comparison. The number after the equals sign is the
    // mode, and the same eight modes have their questions tested below.
    const QStringList all = { "Restart=0",
                              "Clear User Lock, Restart=1",
                              "Clear User Lock, Load Defaults, Restart=2",
                              "P98=Default HWID, Reinit=3",
                              "Reset Calibration Data=4",
                              "Overwrite USR Threshold with CAL=10",
                              "Reset CAL and USR Threshold to FW defaults=11",
                              "Full Factory Reset=85" };
    const struct {
        int Level;
        bool Offered;
    } cases[] = { { 0, false }, { 51, false }, { 119, false }, { 126, false }, { 127, true }, { 255, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Level);
        EXPECT_EQ(ZorFactoryResetGroupVisible(c.Level), c.Offered);
        EXPECT_EQ(ZorFactoryResetComboItems(c.Level), c.Offered ? all : QStringList());
        // The list of modes must have as many entries as the combo box, so a new reset mode has to
        // be added to both.
        EXPECT_EQ(ZorFactoryResetModesForLevel(c.Level).size(), c.Offered ? all.size() : 0);
    }
    EXPECT_EQ(ZorFactoryResetButtonText(ZorOwnModel(hartcodes::kDevTypeP350)), QStringLiteral("Send selected Reset command"));
    EXPECT_EQ(ZorFactoryResetButtonText(ZorOwnModel(hartcodes::kDevTypeKR610)), QStringLiteral("Send factory Reset"));
}

TEST(ZorModelPrgRules, EachFactoryResetAsksNamingWhatItErases)
{
    // The user must learn from the question what is lost, so a typical word is looked for in each
    // text and not the full wording.
    const struct {
        uint8_t Mode;
        const char* Names; // a word of what the mode erases
    } cases[] = {
        { 0, "Nothing is erased" },  { 1, "user lock" },          { 2, "defaults" },
        { 3, "hardware code (P98)" }, { 4, "calibration data" },   { 10, "user threshold curve" },
        { 11, "firmware defaults" },  { 85, "All settings" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        const QString question = ZorFactoryResetQuestion(c.Mode);
        EXPECT_TRUE(question.contains(QLatin1String(c.Names))) << question.toStdString();

        TScriptedMessageService messages;
        // Puts the scripted service in place of real message boxes for this loop pass. The service
        // is declared first because it has to outlive the scope that refers to it.
        TMessageServiceScope scope(messages);
        // The answers are used in order: the first call gets Yes and returns true, the second gets
        // No and returns false.
        messages.Answers = { mb_Yes, mb_No };
        EXPECT_TRUE(ZorConfirmFactoryReset(nullptr, c.Mode, 127));
        EXPECT_FALSE(ZorConfirmFactoryReset(nullptr, c.Mode, 127));
        ASSERT_EQ(messages.Asked.size(), 2u);
        EXPECT_EQ(messages.Asked[0].Text, question);
        EXPECT_EQ(messages.Asked[0].Kind, mk_Warning);
        // No is the default button, so a careless press of Enter does not start a reset.
        EXPECT_EQ(messages.Asked[0].DefaultButton, mb_No);
    }
}

TEST(ZorModelPrgRules, FactoryResetNotOfferedIsNotAsked)
{
    TScriptedMessageService messages;
    TMessageServiceScope scope(messages);
    // Everything asked would be answered with Yes, so a false below can come only from a refusal
    // made before any question.
    messages.Answerer = [](const TMessageRequest&) { return mb_Yes; };
    EXPECT_FALSE(ZorConfirmFactoryReset(nullptr, 85, 126)) << "below the service level";
    EXPECT_FALSE(ZorConfirmFactoryReset(nullptr, 5, 127)) << "an unknown mode";
    // An unknown mode has no question text, which fits the refusal: there is nothing to tell the
    // user about what it would erase.
    EXPECT_TRUE(ZorFactoryResetQuestion(5).isEmpty());
    EXPECT_TRUE(messages.Asked.empty());
}

// Threshold settings files ----------------------------------------------------------------------

TEST(ZorModelPrgRules, ThresholdFileNameEndsInThs)
{
    // The last suffix is replaced and a missing one is added: "curve.tar.gz" becomes
    // "curve.tar.ths". A dot in a folder name such as "a.b" is not taken for a suffix. An empty
    // name stays empty and does not turn into ".ths".
    const struct {
        const char* Chosen;
        const char* Saved;
    } cases[] = {
        { "/tmp/curve", "/tmp/curve.ths" },   { "/tmp/curve.ths", "/tmp/curve.ths" },
        { "/tmp/curve.txt", "/tmp/curve.ths" }, { "/tmp/a.b/curve", "/tmp/a.b/curve.ths" },
        { "/tmp/curve.tar.gz", "/tmp/curve.tar.ths" }, { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZorThresholdSettingsFileName(QString::fromLatin1(c.Chosen)), QString::fromLatin1(c.Saved))
            << c.Chosen;
    EXPECT_TRUE(ZorThresholdSettingsFileFilter().startsWith(QLatin1String("Threshold settings data file (*.ths)")));
}

// Fixture for the save run with a scripted dialog, storage and message service. The folder is a
// real temporary one, because whether a file already exists is looked up on disk.
class ThresholdSaveRun : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
    // folder that could not be created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
    // The dialog gives these names in turn, then is cancelled.
    TZorChooseFileName Dialog(QStringList names)
    {
        // The lambda uses up its own copy of the names, hence mutable. The number of calls is
        // counted in the fixture, where the test can read it afterwards.
        return [this, names](QString& name) mutable {
            ++dialogs;
            if (names.isEmpty())
                return false;
            name = names.takeFirst();
            return true;
        };
    }
    TZorSaveThresholdFile Saver(int result)
    {
        // Writes no file; it records the name and the overwrite flag and returns the chosen
        // result. 0 stands for a failed save, other results are expected back unchanged from the
        // run.
        return [this, result](const QString& name, bool overwrite) {
            saved << name;
            overwrites << overwrite;
            return result;
        };
    }

    QTemporaryDir dir;
    // Must stay before the scope, whose initializer refers to it; the scope is then also destroyed
    // first.
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    int dialogs = 0;
    QStringList saved;
    QList<bool> overwrites;
};

TEST_F(ThresholdSaveRun, NewFileIsSavedUnderItsThsName)
{
    // The name is completed before the storage sees it. As curve.ths does not exist, nothing is
    // asked and the overwrite flag is false.
    EXPECT_EQ(ZorSaveThresholdSettingsRun(nullptr, Dialog({ Path("curve.txt") }), Saver(1)), 1);
    EXPECT_EQ(saved, QStringList { Path("curve.ths") });
    EXPECT_EQ(overwrites, QList<bool> { false });
    EXPECT_TRUE(messages.Asked.empty());
}

TEST_F(ThresholdSaveRun, ExistingFileAsksAndCancelShowsTheDialogAgain)
{
    // An empty file is enough, since just its existence matters.
    QFile existing(Path("old.ths"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    // The first name, "old", is found to exist after it is completed to old.ths; Cancel leads back
    // to the dialog. The second name is confirmed with Yes and saved with the overwrite flag set,
    // and the storage's result 3 is passed on.
    messages.Answers = { mb_Cancel, mb_Yes };
    EXPECT_EQ(ZorSaveThresholdSettingsRun(nullptr, Dialog({ Path("old"), Path("old.ths") }), Saver(3)), 3);
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(messages.Asked.size(), 2u);
    EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("The file already exists!\r\nOverwrite?"));
    EXPECT_EQ(messages.Asked[0].Buttons, TMsgButtons(mb_Yes | mb_Cancel));
    EXPECT_EQ(saved, QStringList { Path("old.ths") });
    EXPECT_EQ(overwrites, QList<bool> { true });
}

TEST_F(ThresholdSaveRun, CancelSavesNothingAndFailureIsReported)
{
    // With no names the dialog is cancelled at once. The storage would return 1, so the 0 shows
    // that it was not called.
    EXPECT_EQ(ZorSaveThresholdSettingsRun(nullptr, Dialog({}), Saver(1)), 0);
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(messages.Asked.empty());

    // A failed save returns 0 just like a cancelled dialog; the message is what tells the two
    // apart for the user.
    EXPECT_EQ(ZorSaveThresholdSettingsRun(nullptr, Dialog({ Path("curve") }), Saver(0)), 0);
    ASSERT_EQ(messages.Asked.size(), 1u);
    EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("Saving the \"threshold\" setting data to a file failed!"));

    // With the storage's reason: the file and why.
    messages.Asked.clear();
    const QString reason = QStringLiteral("\"%1\" could not be saved: the disk is full.").arg(Path("curve.ths"));
    // The optional last argument supplies the reason, which is put on a new line after the general
    // text. A new dialog is made because the earlier one has used up its name.
    EXPECT_EQ(ZorSaveThresholdSettingsRun(nullptr, Dialog({ Path("curve") }), Saver(0), [&] { return reason; }), 0);
    ASSERT_EQ(messages.Asked.size(), 1u);
    EXPECT_EQ(messages.Asked[0].Text, QStringLiteral("Saving the \"threshold\" setting data to a file failed!\n") + reason);
}

TEST(ZorModelPrgRules, VMTAutoConvertKeyTexts)
{
    // The key toggles the automatic conversion, and the text has to name the state reached, true
    // meaning enabled.
    EXPECT_EQ(ZorVMTAutoConvertToggleText(true), QStringLiteral("VMT Auto value convert enabled!"));
    EXPECT_EQ(ZorVMTAutoConvertToggleText(false), QStringLiteral("VMT Auto value convert disabled!"));
}

} // namespace
