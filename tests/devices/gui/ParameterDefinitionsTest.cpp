// Every definition of a parameter agrees: the built-in flat list of each
// model's node, the newer model of its programming window, the window's bound
// controls and the simulated device. Each is loaded the way the program (or
// the simulator) loads it, and every parameter number that more than one of
// them defines is compared: kind of value, digit coding, decimals, unit,
// limits and the digit values the pages offer.
#include "controls/MyPHCheckBoxView.h"
#include "controls/MyPHComboBoxView.h"
#include "controls/MyPHEditView.h"
#include "controls/MyPHSpinEditView.h"
#include "core/BaseParamItem.h"
#include "core/ParamLimitItem.h"
#include "core/ParameterHolderV3.h"
#include "core/RealParamItem.h"
#include "core/ValueNameLists.h"
#include "devices/DevZorTessamountKR610.h"
#include "devices/DevZorTessamountP350.h"
#include "devices/HARTZorModelPrgWindowForm.h"
#include "devices/HARTZorP350.h"
#include "devices/SimulatedModelRows.h"
#include "devices/ZorDeviceWindows.h"
#include "sim/MakerParams.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace {

// Whole is the fallback: FlatList and Model put every value type there that is neither float nor
// string. Simulated never yields Text, so a text parameter that the device also defines fails the
// kind check.
enum class TValueKind { Float, Whole, Text };

const char* KindName(TValueKind k)
{
    return k == TValueKind::Float ? "float" : k == TValueKind::Whole ? "whole number" : "text";
}

// What one source says about one parameter number. Digits count A (units) to D (thousands).
struct TDef {
    // An unset field means the source says nothing on that point; CrossCheck compares a field only
    // where both sides have set it.
    std::optional<TValueKind> Kind;
    std::optional<bool> DigitCoded;
    std::optional<int> Decimals;
    std::optional<int> UnitCode;
    std::optional<double> Min, Max;
    std::array<std::optional<int>, 4> DigitMax {}; // the device: the highest value each digit takes
    std::array<std::optional<int>, 4> DigitOffered {}; // a page: the highest value it offers at each digit
};

using TDefs = std::map<int, TDef>; // by parameter number
struct TSource {
    std::string Name;
    TDefs Defs;
};

// FlatList and Model skip numbers above this one, so those are neither compared nor reported as
// read at opening.
constexpr int kLastDeviceParam = 201;

// The built-in flat list, as the node loads it.
TSource FlatList(TDev_HartGeneric& node, std::vector<int>* readAtOpening = nullptr)
{
    TSource s { "flat list " + node.GetParameterResourceName().toStdString(), {} };
    TParameterItems* items = node.DeviceParameterHolder()->Parameters();
    for (int i = 0; i < items->Count(); ++i) {
        const TParameterItem* it = items->GetItem(i);
        if (!it || !it->Used() || it->ParameterNumberID() > kLastDeviceParam)
            continue;
        TDef d;
        d.Kind = it->ValueType() == t_pvalue_single ? TValueKind::Float
            : it->ValueType() == t_pvalue_string     ? TValueKind::Text
                                                      : TValueKind::Whole;
        // Relies on the order of the enum: the digit kinds start at pdst_digit_A, and whatever
        // stands before it counts as not digit coded.
        d.DigitCoded = it->DigitSegmentedType() >= pdst_digit_A;
        if (d.Kind == TValueKind::Float)
            d.Decimals = it->ValueDecimalNum();
        if (d.Kind != TValueKind::Text)
            d.UnitCode = it->ValueUnitDimCode();
        // A limit whose check is off stays unset, so its stored number cannot cause a false
        // mismatch.
        if (it->MinValueCheck())
            d.Min = it->MinValue();
        if (it->MaxValueCheck())
            d.Max = it->MaxValue();
        // If several items carry the same number, the last one's definition is the one kept.
        s.Defs[it->ParameterNumberID()] = d;
        // One entry is added per item, so a number may appear more than once; CheckDeviceHas then
        // merely repeats its check.
        if (readAtOpening && (it->ParamGroup() == pt_Normal || it->ParamGroup() == pt_Info))
            readAtOpening->push_back(it->ParameterNumberID());
    }
    return s;
}

// The window's newer model, as the window loads it.
TSource Model(THARTZorModelPrgWForm& w)
{
    TSource s { "model of " + std::string(w.metaObject()->className()), {} };
    TParameterItemsPHV3* items = w.ParameterHolderV3()->Parameters();
    TRealParamItems* reals = items->RealParameterItems();
    for (int i = 0; i < reals->Count(); ++i) {
        TRealParamItem* real = reals->GetItem(i);
        if (!real || !real->Used() || real->ParameterNumberID() > kLastDeviceParam)
            continue;
        TDef d;
        const TRParamType t = real->ParameterType();
        d.Kind = t == ptype_Float ? TValueKind::Float : t == ptype_String ? TValueKind::Text : TValueKind::Whole;
        d.DigitCoded = t == ptype_Segmented || t == ptype_Segmented_DC_BA || t == ptype_Segmented_D_C_BA;
        for (int digit = 0; digit < 4; ++digit) {
            // A digit-coded parameter has a sub-item per digit, 0 for A up to 3 for D; digits
            // without one are skipped and leave their slot unset.
            const TBaseParamItem* item = real->GetParamSubItem(digit);
            if (!item)
                continue;
            // Decimals, unit and limits are taken from sub-item 0 of a plain parameter; for a
            // digit-coded one they stay unset and are not compared.
            if (!*d.DigitCoded && digit == 0) {
                if (d.Kind == TValueKind::Float)
                    d.Decimals = item->DecimalNum();
                if (d.Kind != TValueKind::Text)
                    d.UnitCode = item->ValueUnitCode();
                for (TBaseMaxMinEqLimitItem* limit : { item->MaxMinValueLimit1(), item->MaxMinValueLimit2() }) {
                    // The cast gives null for a missing limit as well as for one of another type,
                    // so both are skipped here.
                    const auto* numeric = dynamic_cast<const TNumTypeMaxMinLimitItem*>(limit);
                    // A limit in equality mode names a value rather than a range, so it gives no
                    // minimum or maximum. If both limits set the same bound, the second one wins.
                    if (!numeric || !numeric->LimitCheckOn() || numeric->EqModeOn())
                        continue;
                    if (numeric->MinValueCheckOn())
                        d.Min = numeric->MinValueInFloat();
                    if (numeric->MaxValueCheckOn())
                        d.Max = numeric->MaxValueInFloat();
                }
            }
            if (const TValueNameList* names = item->SelectedValueNameList(); names && names->Count() > 0) {
                // Only the highest value matters, because the device states just an upper bound
                // per digit. A list offering 0, 1 and 3 records 3.
                int highest = 0;
                for (int n = 0; n < names->Count(); ++n)
                    highest = std::max(highest, int(names->GetItem(n)->Value()));
                // A plain parameter with a name list also lands here, at digit 0. That does no
                // harm: the device sets no DigitMax for it, so nothing is compared.
                d.DigitOffered[size_t(digit)] = highest;
            }
        }
        s.Defs[real->ParameterNumberID()] = d;
    }
    return s;
}

// The simulated device of a kind.
TSource Simulated(sim::DeviceKind kind)
{
    TSource s { std::string("simulated ") + sim::DeviceKindName(kind), {} };
    const sim::ParamTable table = sim::DefaultParams(kind);
    // The index into the table is the parameter number itself.
    for (int n = 0; n < sim::kParamCount; ++n) {
        const sim::ParamEntry& e = table[size_t(n)];
        if (!e.Exists())
            continue;
        TDef d;
        d.Kind = e.WholeNumber() ? TValueKind::Whole : TValueKind::Float;
        // A non-empty digitMax string is what marks a digit-coded parameter in the simulator's
        // table.
        d.DigitCoded = !e.digitMax.empty();
        d.UnitCode = e.unit;
        // Nobody writes a read-only parameter, so its limits are left out of the comparison.
        if (!e.readOnly) {
            d.Min = e.min;
            d.Max = e.max;
        }
        // The string starts with digit D while the array starts with A, hence the reversed index.
        // "1234" gives DigitMax[3] = 1 for D and DigitMax[0] = 4 for A.
        for (size_t i = 0; i < e.digitMax.size() && i < 4; ++i)
            d.DigitMax[3 - i] = e.digitMax[i] - '0';
        s.Defs[n] = d;
    }
    return s;
}

bool Same(double a, double b)
{
    // The tolerance is relative for large values and absolute below 1: 0.001 at a = 1000, 0.000001
    // at a = 0.5. It absorbs the rounding of limits that one source holds as float and another as
    // double.
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
}

// Every pair of sources, on every number both define.
void CrossCheck(const std::vector<TSource>& sources)
{
    for (size_t i = 0; i < sources.size(); ++i) {
        // Starting at i + 1 takes each pair once and never a source with itself; three sources
        // give three pairs.
        for (size_t j = i + 1; j < sources.size(); ++j) {
            const TSource& a = sources[i];
            const TSource& b = sources[j];
            for (const auto& [number, da] : a.Defs) {
                const auto found = b.Defs.find(number);
                if (found == b.Defs.end())
                    continue;
                const TDef& db = found->second;
                const std::string where = "P" + std::to_string(number) + ": " + a.Name + " / " + b.Name;
                // The checks from here on are EXPECTs, so one run lists every disagreement instead
                // of stopping at the first.
                if (da.Kind && db.Kind) {
                    EXPECT_EQ(*da.Kind, *db.Kind) << where << ": " << KindName(*da.Kind) << " / " << KindName(*db.Kind);
                }
                if (da.DigitCoded && db.DigitCoded) {
                    EXPECT_EQ(*da.DigitCoded, *db.DigitCoded) << where << ": digit coded";
                }
                if (da.Decimals && db.Decimals) {
                    EXPECT_EQ(*da.Decimals, *db.Decimals) << where << ": decimals";
                }
                if (da.UnitCode && db.UnitCode) {
                    EXPECT_EQ(*da.UnitCode, *db.UnitCode) << where << ": unit code";
                }
                if (da.Min && db.Min) {
                    EXPECT_TRUE(Same(*da.Min, *db.Min)) << where << ": minimum " << *da.Min << " / " << *db.Min;
                }
                if (da.Max && db.Max) {
                    EXPECT_TRUE(Same(*da.Max, *db.Max)) << where << ": maximum " << *da.Max << " / " << *db.Max;
                }
                for (size_t digit = 0; digit < 4; ++digit) {
                    // Model alone fills DigitOffered and Simulated alone fills DigitMax, so
                    // looking on both sides makes the order of the pair irrelevant. A pair with
                    // the flat list lacks one of them and is skipped.
                    const auto& offered = da.DigitOffered[digit] ? da.DigitOffered[digit] : db.DigitOffered[digit];
                    const auto& taken = da.DigitMax[digit] ? da.DigitMax[digit] : db.DigitMax[digit];
                    if (offered && taken) {
                        // The device may take more than the page offers, but not less: offering up
                        // to 3 passes against a highest value of 5, offering 6 fails.
                        EXPECT_LE(*offered, *taken) << where << ": digit " << char('A' + digit) << " offers a value the device refuses";
                    }
                }
            }
        }
    }
}

// The window's bound controls: each names an item of the model; a spin edit
// shows the model's decimals (none for whole numbers).
void CheckPages(THARTZorModelPrgWForm& w)
{
    TParameterItemsPHV3* items = w.ParameterHolderV3()->Parameters();
    const std::string form = w.metaObject()->className();
    // Reports a binding the model cannot resolve and returns null, so the loop below goes on with
    // the next control.
    const auto bound = [&](TCompPHSettings* s, const QObject* control) -> TBaseParamItem* {
        TBaseParamItem* item = items->GetItemByParamNumberIDAndParamDigitSType(s->ParameterNumberID(), s->ParameterDigit());
        EXPECT_NE(item, nullptr) << form << ": " << control->objectName().toStdString() << " is bound to P"
                                 << s->ParameterNumberID() << " digit " << int(s->ParameterDigit())
                                 << ", which the model does not hold";
        return item;
    };
    int spins = 0;
    // dynamic_cast: not every bound control class carries its own meta object.
    for (QWidget* control : w.findChildren<QWidget*>()) {
        // Stays null for a widget that is none of the four bound control classes; such widgets are
        // passed over.
        TCompPHSettings* settings = nullptr;
        auto* spin = dynamic_cast<TMyPHSpinEditCustom*>(control);
        if (spin)
            settings = spin->CPHSettings();
        else if (auto* box = dynamic_cast<TPHCustomComboBox*>(control))
            settings = box->CPHSettings();
        else if (auto* check = dynamic_cast<TMyPHCheckBoxCustom*>(control))
            settings = check->CPHSettings();
        else if (auto* edit = dynamic_cast<TMyPHEditCustom*>(control))
            settings = edit->CPHSettings();
        // A negative parameter number means the control is not bound to anything.
        if (!settings || settings->ParameterNumberID() < 0)
            continue;
        TBaseParamItem* item = bound(settings, control);
        // Combo boxes, check boxes and edits are done once their item is found; the decimals
        // concern spin edits alone.
        if (!spin || !item)
            continue;
        ++spins;
        const int decimals = item->ParameterType() == pvt_Float ? int(item->DecimalNum()) : 0;
        EXPECT_EQ(spin->Decimal(), decimals) << form << ": the page's P" << settings->ParameterNumberID()
                                             << " shows other decimals than the model";
    }
    // Without this floor the test would pass silently if the casts stopped matching and no spin
    // edit was compared.
    EXPECT_GT(spins, 10) << form;
}

// A window reads its list's ordinary and information parameters when it
// opens: the device has each of them.
void CheckDeviceHas(const std::vector<int>& numbers, const std::string& list, const TSource& device)
{
    for (int number : numbers)
        EXPECT_TRUE(device.Defs.count(number)) << list << " reads P" << number << ", which " << device.Name << " lacks";
}

// A page edit of a device parameter must reach the flat list that travels to the device.
void CheckModelNumbersInFlatList(const TSource& model, const TSource& flat)
{
    // Checked in one direction only: the flat list may hold numbers that the window does not edit.
    for (const auto& [number, def] : model.Defs)
        EXPECT_TRUE(flat.Defs.count(number)) << model.Name << " edits P" << number << ", which " << flat.Name
                                             << " lacks: the edit would never be sent";
}

class ParameterDefinitions : public ::testing::TestWithParam<modelrows::TSimulatedRow> {};

TEST_P(ParameterDefinitions, AgreeAcrossListModelPagesAndDevice)
{
    const modelrows::TSimulatedRow c = GetParam();
    // The node as after detecting the row's simulated device: its window is the row's.
    std::unique_ptr<TDev_HartZorModelNode> node
        = modelrows::AnsweredNode(*c.Row, c.Sim->typeCode, c.Sim->featureSubCode);
    ASSERT_NE(node, nullptr);
    // Makes sure the factory below builds the window meant by this row; otherwise the comparison
    // would run against another model's lists.
    ASSERT_EQ(node->ProgFormClass(), QString::fromLatin1(c.Row->TessamountProgWindowClass));

    TZorDeviceWindows windows;
    // made owns the window and w only borrows it. The node and the factory are declared earlier
    // and are therefore destroyed after it.
    std::unique_ptr<IDevProgWindow> made = windows.CreateDevProgWin(*node);
    auto* w = dynamic_cast<THARTZorModelPrgWForm*>(made.get());
    ASSERT_NE(w, nullptr);

    std::vector<int> read;
    const TSource flat = FlatList(*node, &read);
    const TSource model = Model(*w);
    const TSource device = Simulated(c.Kind);
    // Lists that failed to load would have nothing in common and pass every cross-check, so a
    // minimum size is required first.
    ASSERT_GT(flat.Defs.size(), 20u);
    ASSERT_GT(model.Defs.size(), 20u);
    CrossCheck({ flat, model, device });
    CheckDeviceHas(read, flat.Name, device);
    CheckModelNumbersInFlatList(model, flat);
    CheckPages(*w);
}

INSTANTIATE_TEST_SUITE_P(Models, ParameterDefinitions, ::testing::ValuesIn(modelrows::SimulatedRows()),
                         [](const ::testing::TestParamInfo<modelrows::TSimulatedRow>& info) {
                             return modelrows::RowName(info.param);
                         });

// The maker's other devices: their list against the simulated device of that kind.
TEST(ParameterDefinitionsGeneric, MakersGenericListAgreesWithTheDevice)
{
    TDev_HartZorGeneric node(nullptr, 0, 1);
    // A node made directly, without detection, must be set up here before its parameter list can
    // be read.
    ASSERT_TRUE(node.Setup()) << node.LastSetupError().toStdString();
    std::vector<int> read;
    const TSource flat = FlatList(node, &read);
    const TSource device = Simulated(sim::DeviceKind::ZorOther);
    ASSERT_GT(flat.Defs.size(), 10u);
    // No window model takes part, so no offered digit values are known and the digit limits go
    // unchecked here.
    CrossCheck({ flat, device });
    CheckDeviceHas(read, flat.Name, device);
}

} // namespace
