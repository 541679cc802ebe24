// The rules of the maker's programming window without a window: status text,
// version texts, device-ID and remote-mode access by level, the parameter
// marks between the list and the engine, and the parameters a Send takes.
// (The Send's questions and batches: tests/windows/PrgSendPlanTest.cpp.)
#include "core/MessageService.h"
#include "core/parametercontener.h"
#include "devices/ZorGenericPrgRules.h"
#include "hart/ZorTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

TEST(ZorPrgStatusText, LockSimulationAndManualMenu)
{
    struct Case {
        bool locked, psw, sim, menu;
        const char* text;
    };
    const Case cases[] = {
        {false, false, false, false, "Device is unlocked"},
        {true, true, false, false, "User PSW present, Device is locked"},
        {true, false, false, false, "Device is locked"},
        {false, false, true, false, "Device is unlocked\r\nSimulation is active!"},
        {true, true, true, true, "Remote mode locked by manual menu!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZorPrgStatusPanelText(c.locked, c.psw, c.sim, c.menu), QString::fromUtf8(c.text)) << c.text;
}

TEST(ZorPrgVersions, IntegerPartInFourDigits)
{
    EXPECT_EQ(ZorVersionText(12.9), QStringLiteral("0012"));
    EXPECT_EQ(ZorVersionText(0), QStringLiteral("0000"));
    EXPECT_EQ(ZorVersionText(20251), QStringLiteral("20251"));
    EXPECT_EQ(ZorVersionText(-3.5), QStringLiteral("-0003"));
    EXPECT_EQ(ZorVersionText(std::nan("")), QString());
    EXPECT_EQ(ZorVersionText(1e12), QString());
}

TEST(ZorPrgAccess, DeviceIdOnlyForServiceUserOnSupportingDevices)
{
    struct Case {
        bool flag, supported;
        uint8_t level;
        bool allowed;
    };
    const Case cases[] = {{true, true, 127, true},  {true, true, 126, false}, {true, true, 17, false},
                          {false, true, 127, false}, {true, false, 127, false}, {true, true, 255, true}};
    for (const Case& c : cases)
        EXPECT_EQ(ZorDevIDEditAllowed(c.flag, c.supported, c.level), c.allowed) << int(c.level) << c.flag << c.supported;

    const TRemoteModeEnTypes normal = RemoteModeBit(tRemMEnT_NormalMode);
    const TRemoteModeEnTypes withCal = normal | RemoteModeBit(tRemMEnT_FactCalMode);
    EXPECT_EQ(ZorRemoteModesForLevel(normal, 127), withCal);
    EXPECT_EQ(ZorRemoteModesForLevel(withCal, 126), normal);
    EXPECT_EQ(ZorRemoteModesForLevel(withCal | RemoteModeBit(tRemMEnT_SensAndDiagMode), 51),
              normal | RemoteModeBit(tRemMEnT_SensAndDiagMode));
}

// A small list: used normal 1, used info 2, used service 3, unused normal 4,
// used normal 250 (beyond the device's table), used normal 98.
class ParamMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct Row {
            int number;
            bool used;
            TParamItemBesorolasType group;
        };
        const Row rows[] = {{1, true, pt_Normal}, {2, true, pt_Info}, {3, true, pt_Service},
                            {4, false, pt_Normal}, {250, true, pt_Normal}, {98, true, pt_Normal}};
        for (const Row& r : rows) {
            TParameterItem* it = items.Add();
            it->SetParameterNumberID(r.number);
            it->SetUsed(r.used);
            it->SetParamGroup(r.group);
            it->SetMaxValue(100000);
            it->SetMinValue(-100000);
        }
    }
    TParameterItem* Item(int number) { return items.GetItemByPID(number); }

    TParameterItems items;
    THART_ZorGeneric engine;
};

TEST_F(ParamMarks, WholeReadMarksUsedNormalAndInfoOnly)
{
    Item(3)->SetCheckedForDownloadUpload(true);
    engine.SetParamChecked(7, true);
    EXPECT_EQ(ZorMarkWholeReadParameters(&items, &engine), 3);
    for (int n : {1, 2, 98}) {
        EXPECT_TRUE(Item(n)->CheckedForDownloadUpload()) << n;
        EXPECT_TRUE(engine.GetParam(n).Checked) << n;
    }
    EXPECT_FALSE(Item(3)->CheckedForDownloadUpload()) << "an old mark goes";
    EXPECT_FALSE(Item(4)->CheckedForDownloadUpload());
    EXPECT_FALSE(Item(250)->CheckedForDownloadUpload()) << "no such entry in the device";
    EXPECT_FALSE(engine.GetParam(7).Checked) << "the engine's old checks go";
    EXPECT_EQ(engine.GetParamCheckedNum(), 3);
}

TEST_F(ParamMarks, CopyToEngineThenFinishAcceptsAndClears)
{
    Item(1)->SetValue(12.5f);
    Item(1)->SetChecked(true);
    Item(1)->SetCheckedForDownloadUpload(true);
    Item(98)->SetValue(3.0f);
    Item(98)->SetCheckedForDownloadUpload(true);
    Item(2)->SetValue(7.0f); // changed, not marked
    engine.SetParamChecked(5, true);
    EXPECT_EQ(ZorCopyMarkedParametersToEngine(&items, &engine), 2);
    EXPECT_DOUBLE_EQ(engine.GetParam(1).Value, 12.5);
    EXPECT_DOUBLE_EQ(engine.GetParam(98).Value, 3.0);
    EXPECT_TRUE(engine.GetParam(1).Checked);
    EXPECT_FALSE(engine.GetParam(2).Checked);
    EXPECT_FALSE(engine.GetParam(5).Checked);

    ZorFinishParameterTransfer(&items);
    EXPECT_FALSE(Item(1)->ValueChanged());
    EXPECT_FALSE(Item(1)->Checked());
    EXPECT_FALSE(Item(1)->CheckedForDownloadUpload());
    EXPECT_FLOAT_EQ(Item(1)->LastValue(), 12.5f);
    EXPECT_TRUE(Item(2)->ValueChanged()) << "an unmarked change stays a change";
    EXPECT_EQ(items.GetDownloadUploadCheckedNum(), 0);
}

TEST_F(ParamMarks, ReadOfTheMarkedChecksOnlyThemInTheEngine)
{
    engine.SetParamChecked(3, true);
    Item(2)->SetCheckedForDownloadUpload(true);
    Item(250)->SetCheckedForDownloadUpload(true);
    EXPECT_EQ(ZorCheckMarkedInEngine(&items, &engine), 1);
    EXPECT_TRUE(engine.GetParam(2).Checked);
    EXPECT_FALSE(engine.GetParam(3).Checked);
    EXPECT_EQ(ZorMarkedCount(&items), 2);
    ZorAcceptAllValues(&items);
    EXPECT_EQ(ZorMarkedCount(&items), 0);
}

TEST_F(ParamMarks, ValueWatchFollowsItsParameter)
{
    std::vector<int> seen;
    auto watch = std::make_unique<TZorParamValueWatch>();
    EXPECT_FALSE(watch->Bind(&items, 77, [&](TParameterItem* it) { seen.push_back(it->ParameterNumberID()); }));
    ASSERT_TRUE(watch->Bind(&items, 98, [&](TParameterItem* it) { seen.push_back(it->ParameterNumberID()); }));
    Item(98)->SetValue(50.0f);
    Item(1)->SetValue(3.0f);
    ASSERT_TRUE(watch->Bind(&items, 1, [&](TParameterItem* it) { seen.push_back(it->ParameterNumberID()); }));
    Item(98)->SetValue(51.0f);
    Item(1)->SetValue(4.0f);
    watch.reset();
    Item(1)->SetValue(5.0f);
    EXPECT_EQ(seen, (std::vector<int> {98, 1}));
}

TEST_F(ParamMarks, EngineRecordGoesIntoTheList)
{
    engine.SetParam(2, 42.0);
    engine.SetParamStatus(2, QStringLiteral("OK!"));
    ZorEngineParamToItems(&engine, 2, &items);
    EXPECT_FLOAT_EQ(Item(2)->Value(), 42.0f);
    EXPECT_EQ(Item(2)->Status(), QStringLiteral("OK!"));
    ZorEngineParamToItems(&engine, 202, &items); // out of the table: nothing
    ZorEngineParamToItems(&engine, 9, &items);   // not in the list: nothing
}

// A value the device reported reaches a list by one rule, whichever way it
// comes: the node's table after the answer, the engine's record of the
// parameter (the programming and calibration windows), or the record handed
// to the parameters list. The read sets the device's value; an edit waiting
// to be sent stays in front of it (a refused one with its reason), and an
// edit equal to the device's value is no change any more.
TEST(ZorReportedParam, EveryPathTakesTheDevicesValueAlike)
{
    zortest::TPageEngine engine;
    zortest::Address(engine);
    ASSERT_TRUE(engine.RdParam(5));
    zortest::Bytes reply = zortest::Pair(0, 0);
    zortest::Append(reply, {5, 1, 45});
    harttest::PutFloat(reply, 0.3f);
    ASSERT_EQ(zortest::Reply(engine, 131, reply), cerr_OK);

    struct Path {
        const char* name;
        std::function<void(TParameterItems&)> take;
    };
    const Path paths[] = {
        {"the node's table", [&](TParameterItems& items) { ZorTakeReportedParams(&engine, &items); }},
        {"the engine's record", [&](TParameterItems& items) { ZorEngineParamToItems(&engine, 5, &items); }},
        {"the list's report", [&](TParameterItems& items) { ZorTakeReportedParam(items.GetItemByPID(5), engine.GetParam(5)); }},
    };
    struct Held {
        const char* name;
        bool edited;     // an edit waits before the read
        float value;     // the item's value before the read
        const char* refusal;
        float shown;     // after the read
        bool changed;
        const char* status;
    };
    const Held helds[] = {
        {"no edit", false, 0.2f, "", 0.3f, false, "OK!"},
        // The device's "OK!" speaks of its own value, not of the edit in front of it.
        {"an edit", true, 0.4f, "", 0.4f, true, ""},
        {"a refused edit", true, 0.4f, "PARAMETER TOO LARGE!", 0.4f, true, "PARAMETER TOO LARGE!"},
        {"an edit the device now holds", true, 0.3f, "", 0.3f, false, "OK!"},
    };
    for (const Path& path : paths) {
        for (const Held& h : helds) {
            SCOPED_TRACE(std::string(path.name) + ", " + h.name);
            TParameterItems items;
            TParameterItem* it = items.AddUsed();
            it->SetParameterNumberID(5);
            it->SetValue(0.2f);
            it->ValueChangeOK();
            if (h.edited) {
                it->SetValue(h.value);
                it->SetChecked(true);
                it->SetStatus(QString::fromLatin1(h.refusal));
                it->SetValueRefusal(QString::fromLatin1(h.refusal));
                ASSERT_TRUE(it->ValueChanged());
            }
            int notices = 0;
            TParamEventsLink link;
            link.OnChanged = [&](TObject*, int) { ++notices; };
            it->RegisterLink(&link);
            path.take(items);
            EXPECT_FLOAT_EQ(it->Value(), h.shown);
            EXPECT_FLOAT_EQ(it->LastValue(), 0.3f) << "the device's value";
            EXPECT_EQ(it->ValueChanged(), h.changed);
            EXPECT_EQ(it->Checked(), h.changed) << "an edit waiting stays ticked for Send";
            EXPECT_EQ(it->ValueRefusal(), QString::fromLatin1(h.refusal));
            EXPECT_EQ(it->Status(), QString::fromLatin1(h.status));
            EXPECT_EQ(it->ValueUnitDim(), engine.GetParam(5).Dim);
            EXPECT_EQ(it->ValueUnitDimCode(), 45);
            EXPECT_EQ(it->Attrib(), 1);
            EXPECT_EQ(notices, 1) << "one notice for the record, a refusal kept untouched";
            it->UnRegisterLink(&link);
        }
    }
}

TEST_F(ParamMarks, SettingsFileTakesTheShownRowsOrTheWritableWholeReadOnes)
{
    Item(2)->SetReadOnlyParameter(true);
    Item(3)->SetCheckedForDownloadUpload(true);
    // Without "all": the used, writable normal and info parameters.
    EXPECT_EQ(ZorMarkSettingsFileParameters(&items, false), 3);
    for (int n : {1, 250, 98})
        EXPECT_TRUE(Item(n)->CheckedForDownloadUpload()) << n;
    for (int n : {2, 3, 4})
        EXPECT_FALSE(Item(n)->CheckedForDownloadUpload()) << n;

    // With "all": what the list shows, whatever its group.
    for (int i = 0; i < items.Count(); ++i)
        items.GetItem(i)->SetIndexID_SetByUser(-1);
    Item(2)->SetIndexID_SetByUser(0);
    Item(3)->SetIndexID_SetByUser(1);
    Item(4)->SetIndexID_SetByUser(2); // unused: never
    EXPECT_EQ(ZorMarkSettingsFileParameters(&items, true), 2);
    EXPECT_TRUE(Item(2)->CheckedForDownloadUpload());
    EXPECT_TRUE(Item(3)->CheckedForDownloadUpload());
    EXPECT_FALSE(Item(1)->CheckedForDownloadUpload()) << "the old marks go";
    EXPECT_EQ(ZorMarkSettingsFileParameters(nullptr, true), 0);
}

TEST_F(ParamMarks, DigitEditMarksOnlyARealChange)
{
    Item(1)->SetValue(1234.0f);
    Item(1)->ValueChangeOK();
    EXPECT_FALSE(ZorSetParameterValueATDigit(&items, 1, -1, 9.0f));
    EXPECT_FALSE(ZorSetParameterValueATDigit(&items, 1, 0, 1234.0f)) << "the same value is no change";
    EXPECT_FALSE(Item(1)->CheckedForDownloadUpload());
    EXPECT_FALSE(Item(1)->ValueChanged()) << "and no edit the parameters page marks";
    EXPECT_FALSE(ZorSetParameterValueATDigit(&items, 77, 0, 1.0f)) << "no such parameter";
    ASSERT_TRUE(ZorSetParameterValueATDigit(&items, 1, 1, 7.0f));
    EXPECT_FLOAT_EQ(Item(1)->Value(), 1237.0f);
    EXPECT_TRUE(Item(1)->Checked());
    EXPECT_TRUE(Item(1)->CheckedForDownloadUpload());

    // A digit's edit is an edit of the whole value by the one rule: the digit
    // typed back gives the device's value, which is no change any more.
    ASSERT_TRUE(ZorSetParameterValueATDigit(&items, 1, 1, 4.0f));
    EXPECT_FLOAT_EQ(Item(1)->Value(), 1234.0f);
    EXPECT_FALSE(Item(1)->ValueChanged());
    EXPECT_FALSE(Item(1)->Checked());
    EXPECT_FALSE(Item(1)->CheckedForDownloadUpload());
    // Two digits at once, and a whole value beyond the item's limits refused.
    ASSERT_TRUE(ZorSetParameterValueATDigit(&items, 1, 1100, 56.0f));
    EXPECT_FLOAT_EQ(Item(1)->Value(), 5634.0f);
    EXPECT_TRUE(Item(1)->ValueChanged());
    Item(1)->SetMaxValue(6000);
    Item(1)->SetMaxValueCheck(true);
    EXPECT_FALSE(ZorSetParameterValueATDigit(&items, 1, 4, 7.0f)) << "7634 lies beyond the item's limits";
    EXPECT_FLOAT_EQ(Item(1)->Value(), 5634.0f);
}

// A loaded file sets every value it holds: one shown as the device's is no
// change and goes nowhere, even where an edit waited; another stays a change.
TEST_F(ParamMarks, ALoadedValueShownAsTheDevicesIsNoChange)
{
    for (int n : {1, 2, 98}) {
        Item(n)->SetValueDecimalNum(2);
        Item(n)->SetValue(10.0f);
        Item(n)->ValueChangeOK();
    }
    ASSERT_EQ(ZorEditParamValue(Item(98), 13.0), zpe_Changed); // an edit waiting before the load
    // The load: the file's values set and checked, as the loader leaves them.
    const std::pair<int, float> file[] = {{1, 10.0f}, {2, 12.5f}, {98, 10.001f}};
    for (const auto& [n, v] : file) {
        Item(n)->SetValue(v);
        Item(n)->SetChecked(true);
    }
    ZorSettleLoadedValues(&items);
    EXPECT_FALSE(Item(1)->ValueChanged()) << "the device's value";
    EXPECT_FALSE(Item(1)->Checked());
    EXPECT_TRUE(Item(2)->ValueChanged()) << "another value";
    EXPECT_TRUE(Item(2)->Checked());
    EXPECT_TRUE(Item(2)->CheckedForDownloadUpload());
    EXPECT_FALSE(Item(98)->ValueChanged()) << "shown as the device's (two decimals): the edit is gone";
    EXPECT_FALSE(Item(98)->CheckedForDownloadUpload());
    EXPECT_EQ(ZorMarkCheckedForDownload(&items), 1);
}

// The device's value alone: an edit waiting keeps its value, marks and
// refusal; without one the item holds the device's value as no change.
TEST(ZorReportedParam, TheDevicesValueAloneLeavesAnEditAndItsRefusal)
{
    TParameterItems items;
    TParameterItem* it = items.AddUsed();
    it->SetParameterNumberID(5);
    it->SetValue(2.0f);
    it->ValueChangeOK();
    it->SetDeviceValue(3.0f);
    EXPECT_FLOAT_EQ(it->Value(), 3.0f);
    EXPECT_FLOAT_EQ(it->LastValue(), 3.0f);
    EXPECT_FALSE(it->ValueChanged());

    it->SetValue(7.0f);
    it->SetChecked(true);
    it->SetValueRefusal(QStringLiteral("PARAMETER TOO LARGE!"));
    ASSERT_TRUE(it->ValueChanged());
    it->SetDeviceValue(4.0f);
    EXPECT_FLOAT_EQ(it->Value(), 7.0f);
    EXPECT_FLOAT_EQ(it->LastValue(), 4.0f);
    EXPECT_TRUE(it->ValueChanged());
    EXPECT_TRUE(it->Checked());
    EXPECT_EQ(it->ValueRefusal(), QStringLiteral("PARAMETER TOO LARGE!"));
}

// One edit rule on every page: the value is taken as shown (rounded once to
// the parameter's decimals), and a value shown as the device's is no change.
TEST(ZorParamEdit, TakenAsShownAndTheDevicesValueIsNoChange)
{
    struct Case {
        const char* what;
        int decimals;
        float device;
        std::vector<double> typed; // one after the other
        TZorParamEdit last;
        float value; // the item holds
        bool changed;
    };
    const Case cases[] = {
        {"a new value", 3, 0.3f, {0.4}, zpe_Changed, 0.4f, true},
        {"typed back to the device's single", 3, 0.3f, {0.4, 0.3}, zpe_DeviceValue, 0.3f, false},
        {"whole number back", 1, 10.0f, {12, 10}, zpe_DeviceValue, 10.0f, false},
        {"rounded to two decimals", 2, 0.0f, {1.254}, zpe_Changed, 1.25f, true},
        {"a tie rounds away from zero", 2, 0.0f, {1.375}, zpe_Changed, 1.38f, true},
        {"shown as held already", 2, 1.25f, {1.2549}, zpe_Same, 1.25f, false},
        {"beyond the limits", 3, 0.3f, {60.0}, zpe_Refused, 0.3f, false},
        {"beyond after a change", 3, 0.3f, {0.4, -1.0}, zpe_Refused, 0.4f, true},
    };
    for (const Case& c : cases) {
        TParameterItems items;
        TParameterItem* it = items.AddUsed();
        it->SetParameterNumberID(5);
        it->SetValueDecimalNum(uint8_t(c.decimals));
        it->SetMinValue(0);
        it->SetMaxValue(50);
        it->SetMinValueCheck(true);
        it->SetMaxValueCheck(true);
        it->SetValue(c.device);
        it->SetStatus(QStringLiteral("OK!"));
        it->ValueChangeOK();
        TZorParamEdit edit = zpe_Same;
        for (double v : c.typed)
            edit = ZorEditParamValue(it, v);
        EXPECT_EQ(edit, c.last) << c.what;
        EXPECT_FLOAT_EQ(it->Value(), c.value) << c.what;
        EXPECT_EQ(it->ValueChanged(), c.changed) << c.what;
        EXPECT_EQ(it->Checked(), c.changed) << c.what << ": the edit waits for Send";
        EXPECT_EQ(it->CheckedForDownloadUpload(), c.changed) << c.what;
        EXPECT_FLOAT_EQ(it->LastValue(), c.device) << c.what << ": the device's value stays";
        EXPECT_EQ(it->Status().isEmpty(), c.typed.size() > 1 || c.changed) << c.what
            << ": a new value drops the device's last answer";
    }
}

TEST(ZorPrgChecked, AdvancedModeMarksTheCheckedRows)
{
    TParameterItems items;
    for (int n : {1, 2}) {
        TParameterItem* it = items.Add();
        it->SetParameterNumberID(n);
        it->SetUsed(true);
    }
    items.GetItemByPID(2)->SetChecked(true);
    EXPECT_EQ(ZorMarkCheckedForDownload(&items), 1);
    EXPECT_TRUE(items.GetItemByPID(2)->CheckedForDownloadUpload());
    EXPECT_FALSE(items.GetItemByPID(1)->CheckedForDownloadUpload());
}

} // namespace

// A digit-coded value changed in some segments only: the segments the user
// left go as the device holds them just before the write; a two-digit
// segment is one segment, whole from one side.
TEST(ZorSendSegments, ChangedSegmentsFromTheEditTheOthersFromTheDevice)
{
    struct Case {
        const char* what;
        std::array<int, 4> weight, span;
        double edit, read, now;
        bool keeps;
        double written;
    };
    const std::array<int, 4> digits {1, 10, 100, 1000}, digitSpans {10, 10, 10, 0};
    const std::array<int, 4> pairs {1, 0, 100, 0}, pairSpans {100, 0, 0, 0};
    const Case cases[] = {
        {"units digit picked, hundreds changed behind", digits, digitSpans, 10, 0, 100, true, 110},
        {"two digits picked, the rest changed behind", digits, digitSpans, 1012, 2000, 3305, true, 1312},
        {"every digit changed: the whole edit", digits, digitSpans, 1111, 0, 2222, false, 1111},
        {"a pair's ones changed: the pair whole", pairs, pairSpans, 15, 12, 222, true, 215},
        {"the upper part changed", pairs, pairSpans, 312, 212, 999, true, 399},
        {"no segments: a plain value", {}, {}, 7.5, 2, 3, false, 7.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TZorSendParam p;
        p.Value = c.edit;
        p.DeviceValue = c.read;
        p.SegmentWeight = c.weight;
        p.SegmentSpan = c.span;
        p.ChangedSegments = ZorChangedSegments(p);
        EXPECT_EQ(ZorSendKeepsSegments(p), c.keeps);
        EXPECT_DOUBLE_EQ(ZorWithDeviceSegments(p, c.now), c.written);
    }
}
