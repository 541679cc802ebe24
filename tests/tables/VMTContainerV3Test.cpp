#include "tables/VMTContainerV3.h"

#include "core/HARTUnitCodeTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr uint8_t kMetre = 45;
constexpr uint8_t kFeet = 44;
constexpr uint8_t kCubicMetre = 43;
constexpr uint8_t kLitre = 41;
constexpr double kFeetPerMetre = 1 / 0.3048;

struct Pair {
    double in;
    double out;
};

void Fill(TVMTableItems_V3& t, std::initializer_list<Pair> pts)
{
    for (const Pair& p : pts)
        ASSERT_NE(t.AddNewItem(p.in, p.out, QString()), nullptr);
}

// A step of the unknown-values tables: what happens to a point; gives the
// point to look at (the second is another point of the list).
using TStep = std::function<TVMTableItem_V3*(TVMTableItem_V3*, TVMTableItem_V3*)>;

TStep on(std::function<void(TVMTableItem_V3*)> f)
{
    return TStep([f](TVMTableItem_V3* p, TVMTableItem_V3*) {
        f(p);
        return p;
    });
}

} // namespace

TEST(VMTableItemV3, ValueSettersAndValidity)
{
    TVMTableItems_V3 t;
    TVMTableItem_V3* p = t.Add();
    p->SetInputValue(0); // equal to the stored 0: nothing changes, the flag included
    EXPECT_FALSE(p->InputValueValid());
    p->SetInputValue(NAN);
    EXPECT_TRUE(p->InputValueValid());

    TVMTableItem_V3* u = t.Add();
    u->SetValueOkValid(true);
    u->SetInputValueValid(false);
    u->SetOutputValueValid(false);
    EXPECT_FALSE(u->ValueOkValid());
    u->SetUserValueModeUsedOn(true);
    EXPECT_TRUE(u->ValueOkValid()); // user pair valid, device pair not
}

// User values that could not be worked out of the device values stay unknown
// whatever marks the whole point valid (a device's answer, a state change, a
// copy); a user value given, marked valid or copied from the device pair ends
// it. Device values not worked out of the pair typed in the user's units yet
// are held as (0, 0) and stay unknown till both are given, the device answers
// for the point or the user pair is copied in; the point counts by the pair
// typed meanwhile (no empty point a Send would drop).
TEST(VMTableItemV3, UnknownValuesStayUnknownTillGiven)
{
    const struct {
        const char* what;
        TStep step; // gives the point to look at
        bool userKnown, devKnown; // after the step, starting from the one pair unknown
    } cases[] = {
        { "the point marked valid", on([](TVMTableItem_V3* p) { p->SetValueOkValid(true); }), false, false },
        { "marked as the device's", on([](TVMTableItem_V3* p) { p->SetItemOkDownloaded(); }), false, true },
        { "marked ok", on([](TVMTableItem_V3* p) { p->SetItemOk(); }), false, false },
        { "marked typed", on([](TVMTableItem_V3* p) { p->SetItemTyped(false); }), false, false },
        { "saved", on([](TVMTableItem_V3* p) { p->SetValueOkSaved(); }), false, false },
        { "a device value set", on([](TVMTableItem_V3* p) { p->SetOutputValue(7); }), false, false },
        { "both device values set",
          on([](TVMTableItem_V3* p) {
              p->SetInputValue(1);
              p->SetOutputValue(2);
          }),
          false, true },
        { "both device values marked valid (worked out as the value held)",
          on([](TVMTableItem_V3* p) {
              p->SetInputValueValid(true);
              p->SetOutputValueValid(true);
          }),
          false, true },
        { "copied to another point",
          [](TVMTableItem_V3* p, TVMTableItem_V3* q) {
              q->Assign(p);
              q->SetValueOkValid(true);
              return q;
          },
          false, false },
        { "a user value given", on([](TVMTableItem_V3* p) { p->SetUserOutputValue(3); }), true, false },
        { "a user value marked valid", on([](TVMTableItem_V3* p) { p->SetUserInputValueValid(true); }), true, false },
        { "the device pair shown as it is", on([](TVMTableItem_V3* p) { p->CopyDevDataToUserData(); }), true, false },
        { "the user pair copied in", on([](TVMTableItem_V3* p) { p->CopyUserDataToDevData(); }), false, true },
        { "emptied", on([](TVMTableItem_V3* p) { p->ClearValue(); }), true, true },
    };
    for (const bool userSide : { true, false }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(userSide ? "user values unknown, " : "device values unknown, ") + c.what);
            TVMTableItems_V3 t;
            TVMTableItem_V3* p = t.AddNewItemWithUserData(4, 5, 1, 0.5, QString());
            TVMTableItem_V3* q = t.Add();
            ASSERT_TRUE(p && q);
            const TVMTColumn in = userSide ? vmtcUserInput : vmtcInput;
            const TVMTColumn out = userSide ? vmtcUserOutput : vmtcOutput;
            if (userSide) {
                p->SetUserValuesUnknown();
            } else {
                p->SetDevValuesUnknown();
                ASSERT_EQ(p->InputValue(), 0);
                ASSERT_EQ(p->OutputValue(), 0);
            }
            ASSERT_FALSE(p->ValueValid(in) || p->ValueValid(out));
            const TVMTableItem_V3* seen = c.step(p, q);
            const bool known = userSide ? c.userKnown : c.devKnown;
            EXPECT_EQ(userSide ? seen->UserValuesUnknown() : seen->DevValuesUnknown(), !known);
            if (known)
                continue;
            EXPECT_FALSE(seen->ValueValid(in) && seen->ValueValid(out));
            const TVMTColumn otherIn = userSide ? vmtcInput : vmtcUserInput;
            const TVMTColumn otherOut = userSide ? vmtcOutput : vmtcUserOutput;
            EXPECT_TRUE(seen->ValueValid(otherIn) && seen->ValueValid(otherOut)) << "the other pair is whole";
            EXPECT_TRUE(seen->ValueOkValid() || userSide) << "no empty point: a Send does not drop it";
        }
    }
}

// A point's device units are the device's once it answered for the point (or
// a file named them). A unit the program gives such a point (a column code
// changed) is no answer of the device: the point is not shown as its any more.
TEST(VMTableItemV3, AUnitTheProgramGivesIsNotTheDevices)
{
    TVMTableItems_V3 t;
    Fill(t, { { 1, 0.5 }, { 5, 1 } });
    EXPECT_FALSE(t.DevUnitsGiven());
    for (int i = 0; i < t.Count(); ++i) {
        t.Items(i)->SetInputValueUnit(QStringLiteral("m"), kMetre);
        t.Items(i)->SetOutputValueUnit(QStringLiteral("CuMt"), kCubicMetre);
        t.Items(i)->SetStatus(QStringLiteral("OK!"));
        t.Items(i)->SetItemOkDownloaded();
    }
    EXPECT_TRUE(t.DevUnitsGiven());
    TVMTableItems_V3 other;
    TVMTableItem_V3* copy = other.Add();
    copy->Assign(t.Items(1));
    EXPECT_TRUE(copy->DevUnitsGiven());

    // The same unit again, or a user column's: still the device's.
    t.SetOutputValueUnit(QStringLiteral("CuMt"), kCubicMetre);
    t.SetUserOutputValueUnit(QStringLiteral("m"), kMetre);
    EXPECT_EQ(t.Items(0)->ItemState(), BTItemS_ItemValueDownloadedOk);
    EXPECT_TRUE(t.Items(0)->DevUnitsGiven());

    t.SetOutputValueUnit(QStringLiteral("m"), kMetre);
    for (int i = 0; i < t.Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.Items(i)->OutputUnitCode(), kMetre);
        EXPECT_EQ(t.Items(i)->ItemState(), BTItemS_ItemValueChanged);
        EXPECT_TRUE(t.Items(i)->Status().isEmpty());
        EXPECT_FALSE(t.Items(i)->DevUnitsGiven());
    }
    EXPECT_FALSE(t.DevUnitsGiven());
}

TEST(VMTableItemV3, ChangedAgainstSavedCopy)
{
    TVMTableItems_V3 t;
    TVMTableItem_V3* p = t.AddNewItem(1, 10, QString());
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->GetValueChangedState());
    p->SetInputValueUnit(QStringLiteral("ft"), kFeet);
    EXPECT_FALSE(p->GetValueChangedState());
    p->SetOutputValue(11);
    EXPECT_TRUE(p->GetValueChangedState());
    EXPECT_EQ(p->ModificationStates(), tiMSt_Modified);
    p->SetOutputValue(10);
    EXPECT_FALSE(p->GetValueChangedState());
    p->SetOutputValue(12);
    p->SetValueToSaved();
    EXPECT_EQ(p->OutputValue(), 10);
    EXPECT_EQ(p->InputUnitCode(), 0); // the saved unit came back too
}

TEST(VMTableItemsV3, TableCheck)
{
    struct Case {
        std::initializer_list<Pair> pts;
        bool ok;
        TTableCheckError error;
        int wrongIndex;
    };
    const Case cases[] = {
        { { { 0, 0 }, { 10, 100 }, { 20, 200 } }, true, tce_NoError, -1 },
        { { { 5, 1 }, { 5, 2 } }, false, tce_TableInputFieldsNotMonotonIncrescen, 1 },
        { { { 5, 1 }, { 6, 1 } }, false, tce_TableOutputFieldsNotMonotonIncrescen, 1 },
        { { { 1, 1 }, { 2, 2 }, { NAN, 3 } }, false, tce_TableInputFieldsNotMonotonIncrescen, 2 },
        { { { 3, 5 } }, false, tce_NoError, 0 },
        { {}, false, tce_TableIsEmpty, -1 },
    };
    for (const Case& c : cases) {
        TVMTableItems_V3 t;
        Fill(t, c.pts);
        TTableCheckError e = tce_TableIsWrongErrorNotDefined;
        EXPECT_EQ(t.TableCheckIsOk(e, true), c.ok);
        EXPECT_EQ(e, c.error);
        for (int i = 0; i < t.Count(); ++i)
            EXPECT_EQ(t.Items(i)->Selected(), i == c.wrongIndex) << "point " << i;
    }
}

TEST(VMTableItemsV3, InvalidPointsLeaveBeforeTheCheck)
{
    TVMTableItems_V3 t;
    Fill(t, { { 1, 1 }, { 2, 2 } });
    t.Insert(1); // a new, invalid point between them
    EXPECT_TRUE(t.TableCheckIsOk(false));
    EXPECT_EQ(t.Count(), 2);
}

TEST(VMTableItemsV3, Duplicates)
{
    struct Case {
        TDuplicates mode;
        double value;
        bool added;
    };
    const Case cases[] = {
        { dupIgnore, 10.4, false }, { dupError, 9.5, false }, { dupIgnore, 10.6, true },
        { dupAccept, 10.4, true },  { dupIgnore, NAN, false },
    };
    for (const Case& c : cases) {
        TVMTableItems_V3 t;
        t.SetDuplicates(c.mode);
        t.SetDuplicatesRange(0.5);
        Fill(t, { { 10.0, 1 } });
        EXPECT_EQ(t.AddNewItem(c.value, 2, QString()) != nullptr, c.added) << c.value;
        EXPECT_EQ(t.Count(), c.added ? 2 : 1);
    }
}

TEST(VMTableItemsV3, AddedAndInsertedPoints)
{
    TVMTableItems_V3 t;
    THARTUnitCodeTableComp units;
    t.SetUnitCodeTableComp(&units);
    t.SetAutoUnitDimByUnitCode(true);
    TVMTableItem_V3* added = t.AddNewItem(1, 2, QString());
    TVMTableItem_V3* inserted = t.InsertNewItem(0, 0.5, 1, QString());
    ASSERT_TRUE(added && inserted);
    EXPECT_TRUE(added->AutoUnitStrByUnitCodeOn());
    EXPECT_FALSE(inserted->AutoUnitStrByUnitCodeOn());
    EXPECT_EQ(t.Items(0), inserted);
    EXPECT_EQ(inserted->NoIndex(), 2);
    EXPECT_TRUE(inserted->ValueOkValid());
    EXPECT_FALSE(inserted->GetValueChangedState());

    // A full table refuses an added point and takes an inserted one, in
    // every insert form; the table check refuses what lies beyond its maximum.
    t.SetTableMaxSize(2);
    EXPECT_EQ(t.AddNewItem(3, 3, QString()), nullptr);
    EXPECT_EQ(t.Count(), 2);
    TVMTableItem_V3* full = t.InsertNewItem(0, 0.1, 0.1, QString());
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(t.Items(0), full);
    EXPECT_EQ(full->InputValue(), 0.1);
    ASSERT_NE(t.InsertNewItem(1, 0, 9, 0.2, QStringLiteral("m"), kMetre, 0.2, QStringLiteral("cum"), kCubicMetre, QString()),
              nullptr);
    ASSERT_NE(t.InsertNewItemWithUserData(4, 7, 8, 7, 8, QString()), nullptr);
    ASSERT_NE(t.Insert(0), nullptr);
    EXPECT_EQ(t.Count(), 6);
    EXPECT_EQ(t.Items(1)->InputValue(), 0.1);
    EXPECT_EQ(t.Items(2)->OutputUnitCode(), kCubicMetre);
    EXPECT_EQ(t.Items(5)->UserOutputValue(), 8);
}

TEST(VMTableItemsV3, UpdateKeepsNumberAndShowsChange)
{
    TVMTableItems_V3 t;
    Fill(t, { { 1, 1 }, { 2, 2 } });
    ASSERT_TRUE(t.UpdateItem(0, 0, 1.5, 1.5, QStringLiteral("edited")));
    EXPECT_EQ(t.Items(0)->NoIndex(), 1);
    EXPECT_TRUE(t.Items(0)->GetValueChangedState());
    EXPECT_EQ(t.Items(0)->Status(), "edited");
    EXPECT_FALSE(t.UpdateItem(5, 0, 1, 1, QString()));
    // The full form moves the point to the given position.
    ASSERT_TRUE(t.UpdateItem(0, 7, 1, 3, QStringLiteral("m"), kMetre, 30, QStringLiteral("cum"), kCubicMetre, QString()));
    EXPECT_EQ(t.Items(1)->NoIndex(), 7);
}

TEST(VMTableItemsV3, CopyFromIdenticalListIsNotAModification)
{
    TVMTableItems_V3 a;
    TVMTableItems_V3 b;
    for (TVMTableItems_V3* t : { &a, &b }) {
        t->SetInputAndOutputValueUnit(QStringLiteral("m"), kMetre, QStringLiteral("cum"), kCubicMetre);
        Fill(*t, { { 1, 10 }, { 2, 20 } });
    }
    EXPECT_TRUE(a.Copy(&b));
    EXPECT_FALSE(a.Modified());
    for (int i = 0; i < a.Count(); ++i) {
        EXPECT_TRUE(a.Items(i)->ValueOkValid());
        EXPECT_FALSE(a.Items(i)->GetValueChangedState());
    }
    b.Items(1)->SetOutputValue(25);
    b.AddNewItem(3, 30, QString());
    EXPECT_TRUE(a.Copy(&b));
    EXPECT_TRUE(a.Modified());
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a.Items(1)->OutputValue(), 25);
    EXPECT_EQ(a.Items(2)->InputUnitCode(), kMetre);
    EXPECT_TRUE(a.TablesCompareIsOk(&a, &b));
}

// ---------------------------------------------------------------- unit columns and conversion

class VMTColumns : public ::testing::Test {
protected:
    void SetUp() override
    {
        t.SetInputAndOutputValueUnit(QStringLiteral("m"), kMetre, QStringLiteral("cum"), kCubicMetre);
        t.SetUserInputAndOutputValueUnit(QStringLiteral("m"), kMetre, QStringLiteral("cum"), kCubicMetre);
        for (double v : { 1.0, 2.0, 10.0 })
            t.AddNewItemWithUserData(v, v * 10, v, v * 10, QString());
    }
    TVMTableItems_V3 t;
    THARTValueConverter conv;
};

TEST_F(VMTColumns, GettersFollowTheFirstPoint)
{
    t.Items(0)->SetInputValueUnit(QStringLiteral("ft"), kFeet);
    EXPECT_EQ(t.InputValueUnitCode(), kFeet);
    EXPECT_EQ(t.InputValueUnitStr(), "ft");
    EXPECT_EQ(t.SavedInputValueUnitCode(), kMetre);
}

TEST_F(VMTColumns, DeviceColumnConvertsOnlyWhenSwitchedOn)
{
    struct Case {
        bool converter;
        bool master;
        double factor;
    };
    const Case cases[] = { { true, true, kFeetPerMetre }, { true, false, 1 }, { false, true, 1 } };
    for (const Case& c : cases) {
        SetUp();
        t.SetMyValueConverter(c.converter ? &conv : nullptr);
        t.SetAutoConvertByUnitCodeEnabled(c.master);
        EXPECT_TRUE(t.SetInputValueUnit(QStringLiteral("ft"), kFeet));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t.Items(i)->InputUnitCode(), kFeet);
            EXPECT_EQ(t.Items(i)->InputUnitStr(), "ft");
            EXPECT_NEAR(t.Items(i)->InputValue(), t.Items(i)->UserInputValue() * c.factor, 1e-9);
        }
        t.Clear();
    }
}

TEST_F(VMTColumns, ForcedConversionOfAUserColumn)
{
    t.SetMyValueConverter(&conv);
    EXPECT_TRUE(t.SetUserOutputValueUnitToAndConvertValuesByUnitCode(QStringLiteral("liter"), kLitre));
    EXPECT_FALSE(t.AutoConvertByUnitCodeEnabled());
    EXPECT_NEAR(t.Items(2)->UserOutputValue(), 100000, 1e-6);
    EXPECT_EQ(t.Items(2)->UserOutputUnitStr(), "liter");
    EXPECT_EQ(t.Items(2)->OutputValue(), 100); // the device column is another column
    // An ordinary change of the user column, with its switch off, only relabels.
    t.SetAutoConvertByUnitCodeEnabled(true);
    EXPECT_TRUE(t.SetUserOutputValueUnit(QStringLiteral("cum"), kCubicMetre));
    EXPECT_NEAR(t.Items(2)->UserOutputValue(), 100000, 1e-6);
}

TEST_F(VMTColumns, FailedConversionKeepsValueWithItsUnit)
{
    t.SetMyValueConverter(&conv);
    t.SetAutoConvertByUnitCodeEnabled(true);
    t.Items(1)->SetInputValueUnit(QStringLiteral("cum"), kCubicMetre); // no way from volume to feet
    EXPECT_FALSE(t.SetInputValueUnit(QStringLiteral("ft"), kFeet));
    EXPECT_EQ(t.Items(1)->InputValue(), 2);
    EXPECT_EQ(t.Items(1)->InputUnitCode(), kCubicMetre);
    EXPECT_EQ(t.Items(1)->InputUnitStr(), "cum");
    EXPECT_EQ(t.Items(2)->InputUnitCode(), kFeet);
    EXPECT_NEAR(t.Items(2)->InputValue(), 10 * kFeetPerMetre, 1e-9);
}

TEST_F(VMTColumns, CopyDeviceDataToUserData)
{
    t.Items(0)->SetInputValue(0.5);
    t.SetUserValuesCalculatedEndOk(true);
    t.SetInputValueUnit(QStringLiteral("x"), 250);
    EXPECT_TRUE(t.CopyAllDevDataToUserData());
    EXPECT_FALSE(t.UserValuesCalculatedEndOk());
    EXPECT_EQ(t.Items(0)->UserInputValue(), 0.5);
    EXPECT_EQ(t.UserInputValueUnitCode(), 250);
    EXPECT_EQ(t.UserInputValueUnitStr(), "x");
}

TEST_F(VMTColumns, CalculationReportsEveryPoint)
{
    struct Case {
        bool abort;
        bool result;
        bool lastConverted;
    };
    const Case cases[] = { { false, false, true }, { true, false, false } };
    for (const Case& c : cases) {
        SetUp();
        t.SetMyValueConverter(&conv);
        t.SetUserInputAndOutputValueUnit(QStringLiteral("ft"), kFeet, QStringLiteral("liter"), kLitre);
        t.Items(0)->SetInputValueUnit(QStringLiteral("cum"), kCubicMetre); // first point cannot convert
        t.SetUserValuesCalculatedEndOk(true);
        EXPECT_EQ(t.CalcUserValuesByDevValues(c.abort, tVMTConvMode_AllItems), c.result);
        EXPECT_FALSE(t.UserValuesCalculatedEndOk());
        EXPECT_EQ(t.Items(0)->Status(), "Error @ Value Converting...");
        EXPECT_EQ(t.Items(0)->ItemState(), BTItemS_ItemValueWrong);
        EXPECT_EQ(std::fabs(t.Items(2)->UserInputValue() - 10 * kFeetPerMetre) < 1e-9, c.lastConverted);
        t.Clear();
    }
}

TEST_F(VMTColumns, CalculationThroughHooksAndModes)
{
    EXPECT_FALSE(t.CalcDevValuesByUserValues(false, tVMTConvMode_AllItems)); // no converter, no hooks
    int calls = 0;
    const auto doubler = [&](TObject*, TVMTableItem_V3*, double v, uint16_t, uint16_t, double& out, bool& ok) {
        ++calls;
        out = v * 2;
        ok = true;
    };
    t.OnConvertUserDataToDevDataInputValue = doubler;
    t.OnConvertUserDataToDevDataOutputValue = doubler;
    t.Items(1)->SetChecked(true);
    EXPECT_TRUE(t.CalcDevValuesByUserValues(false, tVMTConvMode_OnlyCheckedItems));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(t.Items(1)->InputValue(), 4);
    EXPECT_EQ(t.Items(0)->InputValue(), 1);
    EXPECT_FALSE(t.CalcDevValuesByUserValues(false, tVMTConvMode_OnlySelectedItems)); // none admitted
}

TEST(VMTableItemsV3, CopyIntoSmallerTableReportsTheShortfall)
{
    TVMTableItems_V3 source;
    Fill(source, { { 1, 10 }, { 2, 20 }, { 3, 30 } });
    TVMTableItems_V3 small;
    small.SetTableMaxSize(2);
    EXPECT_FALSE(small.Copy(&source));
    ASSERT_EQ(small.Count(), 2);
    EXPECT_EQ(small.Items(1)->OutputValue(), 20);
}

TEST(VMTableItemsV3, AssignCopiesColumnsSwitchesAndPoints)
{
    TVMTableHolder_V3 a;
    TVMTableHolder_V3 b;
    TVMTableItems_V3* src = b.VMTable();
    src->SetUserInputAndOutputValueUnit(QStringLiteral("ft"), kFeet, QStringLiteral("liter"), kLitre);
    src->AddNewItemWithUserData(1, 10, 3.3, 10000, QStringLiteral("s"));
    src->SetDuplicatesRange(0.25);
    src->SetAutoConvertByUnitCodeEnabled(true);
    src->SetAutoConvertByUnitCodeEnabledColumn(vmtcUserInput, true);
    b.EnabledUsedModeSettings()->SetParameterNumberID(33);
    ASSERT_TRUE(a.Assign(&b));
    const TVMTableItems_V3* dst = a.VMTable();
    ASSERT_EQ(dst->Count(), 1);
    EXPECT_EQ(dst->Items(0)->UserOutputValue(), 10000);
    EXPECT_EQ(dst->Items(0)->Status(), "s");
    EXPECT_EQ(dst->UserInputValueUnitStr(), "ft");
    EXPECT_EQ(dst->DuplicatesRange(), 0.25);
    EXPECT_TRUE(dst->AutoConvertByUnitCodeEnabled());
    EXPECT_TRUE(dst->AutoConvertByUnitCodeEnabledColumn(vmtcUserInput));
    EXPECT_EQ(a.EnabledUsedModeSettings()->ParameterNumberID(), 33);
}

TEST(VMTableHolderV3, ConverterMayGoFirst)
{
    TVMTableHolder_V3 h;
    h.VMTable()->AddNewItem(1, 10, QString());
    {
        THARTValueConverter conv;
        h.SetValueConverterComp(&conv);
        EXPECT_EQ(h.VMTable()->MyValueConverter(), &conv);
    }
    EXPECT_EQ(h.ValueConverterComp(), nullptr);
    EXPECT_EQ(h.VMTable()->MyValueConverter(), nullptr);
    EXPECT_FALSE(h.VMTable()->CalcUserValuesByDevValues(false, tVMTConvMode_AllItems));
}

// A list that follows its codes gives a unit one text, the unit table's:
// also for a column whose text was given before it followed them (the
// engine's "CuMtr") and for a point copied in with that text.
TEST(VMTableItemsV3, ACodeFollowingListNamesAUnitWithItsTablesText)
{
    THARTUnitCodeTableComp units;
    TVMTableItems_V3 t;
    t.SetUserInputAndOutputValueUnit(QStringLiteral("m"), kMetre, QStringLiteral("CuMtr"), kCubicMetre);
    t.SetUnitCodeTableComp(&units);
    t.SetAutoUnitDimByUnitCode(true);
    EXPECT_EQ(t.ColumnUnit(vmtcUserOutput).Str, QStringLiteral("CuMt"));
    TVMTableItem_V3 typed(nullptr);
    typed.SetUnit(vmtcUserOutput, QStringLiteral("CuMtr"), kCubicMetre);
    typed.SetSavedUnit(vmtcUserOutput, QStringLiteral("CuMtr"), kCubicMetre);
    typed.SetAutoUnitStrByUnitCodeOn(true);
    ASSERT_TRUE(t.AddFromOtherItem(&typed));
    EXPECT_EQ(t.Items(0)->Unit(vmtcUserOutput).Str, QStringLiteral("CuMt"));
    EXPECT_EQ(t.Items(0)->SavedUnit(vmtcUserOutput).Str, QStringLiteral("CuMt"));
    // A point that does not follow its codes keeps the texts it is given.
    TVMTableItems_V3 plain;
    plain.SetUnitCodeTableComp(&units);
    typed.SetAutoUnitStrByUnitCodeOn(false);
    ASSERT_TRUE(plain.AddFromOtherItem(&typed));
    EXPECT_EQ(plain.Items(0)->Unit(vmtcUserOutput).Str, QStringLiteral("CuMtr"));
}

// The units of the device's table: those its parameters give label an empty
// table and the points nobody named a unit for, until the device answers
// (also for an empty table); then its own stand, and the parameters' change
// nothing. A point whose units a file or the device named keeps them.
TEST(VMTableItemsV3, TheDevicesTableUnitsOnceItAnswered)
{
    TVMTableItems_V3 t;
    EXPECT_EQ(t.DeviceTableUnit(true).Code, 0) << "not known before anyone says";
    EXPECT_FALSE(t.DevUnitsGiven());
    const TVMTUnit metre { QStringLiteral("m"), kMetre }, cubic { QStringLiteral("CuMt"), kCubicMetre },
        litre { QStringLiteral("liter"), kLitre };
    t.SetDeviceTableUnits(metre, metre, false); // a level as the primary value
    EXPECT_EQ(t.ColumnUnit(vmtcOutput), metre);
    Fill(t, { { 1, 2 }, { 2, 3 } });
    t.Items(1)->SetUnit(vmtcOutput, litre.Str, litre.Code);
    t.Items(1)->SetDevUnitsGiven(true); // a file named it
    EXPECT_FALSE(t.DevUnitsGiven() && t.DeviceTableUnitsAnswered());

    t.SetDeviceTableUnits(metre, cubic, true);
    EXPECT_TRUE(t.DeviceTableUnitsAnswered());
    EXPECT_TRUE(t.DevUnitsGiven());
    EXPECT_EQ(t.Items(0)->Unit(vmtcOutput), cubic) << "a typed point takes the device's unit";
    EXPECT_EQ(t.Items(0)->OutputValue(), 2) << "relabelled, not converted: it was typed in the device's units";
    EXPECT_EQ(t.Items(1)->Unit(vmtcOutput), litre) << "the file's unit stays with its value";

    t.SetDeviceTableUnits(metre, metre, false);
    EXPECT_EQ(t.DeviceTableUnit(true), cubic) << "the parameters change nothing once the device answered";
    EXPECT_EQ(t.Items(0)->Unit(vmtcOutput), cubic);

    TVMTableItems_V3 empty;
    empty.SetDeviceTableUnits(metre, metre, false);
    empty.SetDeviceTableUnits(metre, cubic, true);
    EXPECT_EQ(empty.ColumnUnit(vmtcOutput), cubic) << "an empty table's answer names its units too";
    // A unit not known leaves the column as it is.
    empty.SetDeviceTableUnits(metre, { QString(), 0 }, true);
    EXPECT_EQ(empty.ColumnUnit(vmtcOutput), cubic);
}

// A unit's label: its text, a code no table names by its number, nothing while none is known.
TEST(VMTableItemsV3, AUnitsLabel)
{
    EXPECT_EQ(VMTUnitLabel({ QStringLiteral("CuMt"), kCubicMetre }), QStringLiteral("CuMt"));
    EXPECT_EQ(VMTUnitLabel({ QString(), kLitre }), QStringLiteral("liter"));
    EXPECT_EQ(VMTUnitLabel({ QString(), 250 }), QStringLiteral("unit code 250"));
    EXPECT_EQ(VMTUnitLabel({ QString(), 0 }), QString());
}
