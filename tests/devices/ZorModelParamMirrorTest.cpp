// The pages of the model windows on the one value store (the flat list): an
// edit of the newer model marks exactly the parameter it changed, a copy into
// it never comes back as an edit, every page shows the list's value and state
// at once (the basic pages and the echo page), the read's hexadecimal values,
// the load-file guard and what message 6027 accepts.
#include "ModelMirrorOldList.h"
#include "core/BaseParamItem.h"
#include "core/ParameterHolderV3.h"
#include "devices/ZorEchoPages.h"
#include "devices/ZorModelParamMirror.h"
#include "devices/ZorOldModelAccess.h"
#include "hart/HARTZorGeneric.h"
#include "tables/EchomapInfoParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ModelParamMirror : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(old.Loaded());
        ASSERT_GT(model.LoadBuiltInModel(QStringLiteral("P350")), 0);
        mirror = std::make_unique<TZorModelParamMirror>(&model, old.Items());
        mirror->OnOldParameterMarked = [this](int n) { marked.push_back(n); };
        mirror->OnModelItemChanged = [this](int) { ++passedOn; };
        modelLink.OnItemChanged = [this](TObject*, TBaseParamItem*) { ++modelNotices; };
        model.RegisterLink(&modelLink);
    }
    void TearDown() override { model.UnRegisterLink(&modelLink); }
    TRealParamItem* Real(int number) const
    {
        return model.Parameters()->RealParameterItems()->GetItemByParamNumberID(number);
    }
    static THART_ZorGenericParamItem Record(double value, int attrib, const QString& status)
    {
        THART_ZorGenericParamItem r;
        r.Value = value;
        r.Attrib = uint8_t(attrib);
        r.Status = status;
        return r;
    }
    // An edit as a bound control makes it.
    bool Edit(int number, double value) { return Real(number) && Real(number)->SetValue(value); }

    TModelMirrorOldList old;
    TParameterHolderV3 model;
    std::unique_ptr<TZorModelParamMirror> mirror;
    TParameterItemsPHV3EventLink modelLink;
    std::vector<int> marked;
    int passedOn = 0;
    int modelNotices = 0;
};

TEST_F(ModelParamMirror, AnEditMarksOnlyItsParameterAndOnlyWhenTheValueChanged)
{
    ASSERT_TRUE(Edit(6, 12.5));
    EXPECT_FLOAT_EQ(old.Value(6), 12.5f);
    EXPECT_TRUE(old.Marked(6));
    EXPECT_EQ(old.MarkedCount(), 1);
    EXPECT_EQ(marked, std::vector<int> {6});

    // The same value again, and a value the flat item already holds, mark nothing.
    old.ClearMarks();
    marked.clear();
    Real(6)->SetValue(12.5);
    ASSERT_TRUE(old.SetValue(47, 3.0f));
    old.ClearMarks();
    Edit(47, 3.0);
    EXPECT_EQ(old.MarkedCount(), 0);
    EXPECT_TRUE(marked.empty());
}

// P04 below its limit: the flat item holds the refused value as the one change
// waiting, refused with the item's reason (the newer item's hint too), so
// every page shows it alike and the window's Send refuses it; the window
// hears of it. A good value afterwards is no refusal.
TEST_F(ModelParamMirror, ARefusedEditIsHeldRefusedInTheFlatListAndIsReported)
{
    std::vector<int> refused;
    mirror->OnModelValueRefused = [&](int n) { refused.push_back(n); };
    mirror->RefusalReasonOf = [](const TBaseParamItem*) { return QStringLiteral("[0 m..60 m]"); };
    ASSERT_TRUE(Edit(4, -5.0));
    ASSERT_FALSE(Real(4)->ValueValid());
    EXPECT_FLOAT_EQ(old.Value(4), -5.0f);
    EXPECT_TRUE(old.Changed(4));
    EXPECT_EQ(old.Refusal(4), QStringLiteral("[0 m..60 m]"));
    EXPECT_EQ(old.Status(4), QStringLiteral("[0 m..60 m]"));
    EXPECT_EQ(refused, std::vector<int> {4});

    ASSERT_TRUE(Edit(4, 12.0));
    EXPECT_FLOAT_EQ(old.Value(4), 12.0f);
    EXPECT_TRUE(old.Refusal(4).isEmpty());
    EXPECT_TRUE(old.Status(4).isEmpty());
    EXPECT_TRUE(old.Marked(4));
    EXPECT_EQ(refused, std::vector<int> {4}) << "a good value is no refusal";
}

TEST_F(ModelParamMirror, ADigitEditGivesTheWholeValueToTheFlatItem)
{
    TBaseParamItem* digitB = model.Parameters()->GetItemByParamNumberIDAndParamDigitSType(2, pdst_DigitB);
    ASSERT_NE(digitB, nullptr);
    ASSERT_DOUBLE_EQ(Real(2)->Value(), 0.0);
    old.ClearMarks();
    marked.clear();
    ASSERT_TRUE(Real(2)->SetValueATDigit(pDigT_SegmentB, 3));
    EXPECT_FLOAT_EQ(old.Value(2), float(Real(2)->Value()));
    EXPECT_FLOAT_EQ(old.Value(2), 30.0f);
    EXPECT_EQ(marked, std::vector<int> {2});
}

TEST_F(ModelParamMirror, CopiesIntoTheNewerModelNeverComeBackAsEdits)
{
    // An edit of the flat list (the parameters page) reaches the newer model once.
    const int before = modelNotices;
    ASSERT_TRUE(old.SetValue(6, 33.0f));
    EXPECT_DOUBLE_EQ(Real(6)->Value(), 33.0);
    EXPECT_GT(modelNotices, before);
    EXPECT_LT(modelNotices - before, 10) << "no ping-pong between the models";
    EXPECT_TRUE(marked.empty()) << "the copy is not an edit of the user";
    EXPECT_FALSE(old.Marked(6));
}

// One value and one state per parameter, on every page: the newer model shows
// what the list holds (changed until the device takes it, the device's refusal
// with it), whichever page changed it and whichever face is shown.
TEST_F(ModelParamMirror, TheNewerModelShowsTheListsOneState)
{
    ASSERT_TRUE(old.SetValue(6, 10.0f));
    old.Accept(6); // the device's value
    EXPECT_FALSE(Real(6)->ValueChanged());
    ASSERT_TRUE(old.SetValue(6, 12.0f)); // the parameters page's dialog
    EXPECT_DOUBLE_EQ(Real(6)->Value(), 12.0);
    EXPECT_TRUE(Real(6)->ValueChanged());
    old.SetRefusal(6, QStringLiteral("PARAMETER TOO LARGE!"));
    EXPECT_EQ(Real(6)->Parameter()->ValueRefusal(), QStringLiteral("PARAMETER TOO LARGE!"));
    // Typed back on a basic page: no change on either, nothing marked.
    old.ClearMarks();
    ASSERT_TRUE(Edit(6, 10.0));
    EXPECT_FALSE(old.Changed(6));
    EXPECT_FALSE(old.Marked(6));
    EXPECT_FALSE(Real(6)->ValueChanged());
    EXPECT_TRUE(Real(6)->Parameter()->ValueRefusal().isEmpty()) << "a new value is no refused one";
    // The device takes a change: the device's value on both.
    ASSERT_TRUE(Edit(6, 14.0));
    EXPECT_TRUE(old.Changed(6));
    old.Accept(6);
    EXPECT_FALSE(Real(6)->ValueChanged());
    EXPECT_DOUBLE_EQ(Real(6)->Value(), 14.0);
}

// The echo page's curve-wide values follow the list the same way, with the
// device's value kept behind a change for the chart's markers.
TEST_F(ModelParamMirror, TheEchoPageShowsTheListsOneState)
{
    TEchoMapInfoParameters params;
    ConfigureZorEchoInfoParams(params, TZorEchoModel::P350);
    TEchoMapInfoParamItem* p04 = params.EchoMapInfoParameters()->FindItemByParamNumberID(4);
    ASSERT_NE(p04, nullptr);
    mirror->SetEchoInfoItems(params.EchoMapInfoParameters());
    EXPECT_FALSE(p04->ValueValid()) << "nothing the device gave yet";

    ASSERT_TRUE(old.SetValue(4, 10.0f));
    old.Accept(4);
    mirror->TakeReadValue(4, Record(10.0, 1, QStringLiteral("OK!")));
    EXPECT_DOUBLE_EQ(p04->Value(), 10.0);
    EXPECT_TRUE(p04->ValueValid());
    EXPECT_FALSE(p04->ValueChanged());
    EXPECT_FALSE(p04->SelectedToDownload());

    ASSERT_TRUE(Edit(4, 11.0)); // a basic page
    EXPECT_DOUBLE_EQ(p04->Value(), 11.0);
    EXPECT_TRUE(p04->ValueChanged());
    EXPECT_TRUE(p04->SelectedToDownload()) << "waits to be sent";
    EXPECT_TRUE(p04->DeviceValueKnown());
    EXPECT_DOUBLE_EQ(p04->DeviceValue(), 10.0);
    old.SetRefusal(4, QStringLiteral("PARAMETER TOO LARGE!"));
    EXPECT_EQ(p04->ValueRefusal(), QStringLiteral("PARAMETER TOO LARGE!"));

    // The echo read overwrote the page's value with the engine's: the list's comes back.
    p04->BeginUpdate();
    p04->SetValue(10.0);
    p04->EndUpdateFromDevice();
    mirror->EchoValuesRead();
    EXPECT_DOUBLE_EQ(p04->Value(), 11.0);
    EXPECT_TRUE(p04->ValueChanged());

    old.Accept(4);
    EXPECT_FALSE(p04->ValueChanged());
    EXPECT_FALSE(p04->SelectedToDownload());
    EXPECT_TRUE(p04->ValueRefusal().isEmpty());

    // A change that stays when the window goes: the echo data is the device's again.
    ASSERT_TRUE(Edit(4, 12.0));
    mirror.reset();
    EXPECT_DOUBLE_EQ(p04->Value(), 11.0);
    EXPECT_FALSE(p04->SelectedToDownload());
}

TEST_F(ModelParamMirror, ReadValuesAreSavedAndMarkNothing)
{
    struct Case {
        double raw;
        int attrib;
        double shown;
        int attribAfter;
    };
    // 0x1234 reads as 1234; 0x12AB has hexadecimal letters and stays raw.
    const Case cases[] = {{0x1234, 17, 1234, 1}, {0x12AB, 17, 0x12AB, 17}, {7.5, 0, 7.5, 0}, {0, 17, 0, 1}};
    for (const Case& c : cases) {
        // As a read lands: the list takes the answer, then the model follows it.
        const THART_ZorGenericParamItem record = Record(c.raw, c.attrib, QStringLiteral("OK"));
        old.TakeRead(6, record);
        mirror->TakeReadValue(6, record);
        EXPECT_DOUBLE_EQ(Real(6)->Value(), c.shown) << c.raw;
        EXPECT_EQ(Real(6)->Attribute(), c.attribAfter) << c.raw;
        EXPECT_FALSE(Real(6)->ValueChanged()) << "taken as saved";
    }
    EXPECT_EQ(Real(6)->StatusStr(), QStringLiteral("OK"));
    EXPECT_TRUE(marked.empty());
    EXPECT_EQ(old.MarkedCount(), 0);
    old.SetStatus(6, QStringLiteral("HART: Timeout error")); // the window's list takes it first
    mirror->TakeStatus(6, QStringLiteral("HART: Timeout error"));
    EXPECT_EQ(Real(6)->StatusStr(), QStringLiteral("HART: Timeout error"));
    EXPECT_EQ(old.MarkedCount(), 0);
}

TEST_F(ModelParamMirror, HexDigitsReadAsDecimalTable)
{
    struct Case {
        double raw;
        bool ok;
        double decimal;
    };
    const Case cases[] = {{0x0049, true, 49}, {0x1102, true, 1102}, {0x00FF, false, 0}, {-1, false, 0},
                          {std::nan(""), false, 0}, {0x99999999, true, 99999999}};
    for (const Case& c : cases) {
        double d = 0;
        EXPECT_EQ(ZorHexDigitsAsDecimal(c.raw, d), c.ok) << c.raw;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(d, c.decimal) << c.raw;
        }
    }
}

TEST_F(ModelParamMirror, TheLoadFileGuardTakesNoModelValueOnlyWhereTheModelHasIt)
{
    mirror->BeginLoadFile();
    EXPECT_FALSE(Edit(6, 21.0)) << "a value given the model while a file loads is not taken";
    EXPECT_NE(old.Value(6), 21.0f);
    EXPECT_NE(Real(6)->Value(), 21.0) << "the model shows the list's value";
    ASSERT_TRUE(old.SetValue(5, 1.25f));
    EXPECT_DOUBLE_EQ(Real(5)->Value(), double(1.25f)) << "the model reads the list: no copy lags, not even during a load";
    mirror->EndLoadFile();
    EXPECT_FALSE(mirror->LoadFileUpdate());

    // After a good load every twin shows the list's value and mark. Nothing
    // was sent, so a loaded value other than the device's is a change on the
    // basic pages as in the list; one the device holds is not.
    old.ClearMarks();
    mirror->ShowAllHeldValues();
    EXPECT_DOUBLE_EQ(Real(5)->Value(), double(1.25f));
    EXPECT_TRUE(old.Changed(5));
    EXPECT_TRUE(Real(5)->ValueChanged());
    EXPECT_FALSE(old.Changed(47));
    EXPECT_FALSE(Real(47)->ValueChanged());
    EXPECT_EQ(old.MarkedCount(), 0);

    // Without the guard (PL350, PQ450) an edit passes during a load.
    mirror->SetSkipDuringLoadFile(false);
    mirror->BeginLoadFile();
    ASSERT_TRUE(Edit(6, 22.0));
    EXPECT_FLOAT_EQ(old.Value(6), 22.0f);
    mirror->EndLoadFile();
}

TEST_F(ModelParamMirror, AcceptingClearsTheNewerModelsMarks)
{
    ASSERT_TRUE(Edit(6, 15.0));
    TBaseParamItem* item = model.Parameters()->GetItemByParamNumberID(6);
    item->SetUplDwnChecked(true);
    item->SetChecked(true);
    EXPECT_TRUE(Real(6)->ValueChanged());
    mirror->AcceptModel(0, 3);
    EXPECT_FALSE(item->UplDwnChecked());
    EXPECT_TRUE(Real(6)->ValueChanged()) << "0 accepts nothing";
    // A value the Send did not take waits in the list: the model keeps it changed.
    mirror->AcceptModel(2, 3);
    EXPECT_TRUE(Real(6)->ValueChanged()) << "still waiting in the list";
    old.Accept(6); // the device took it
    mirror->AcceptModel(2, 3);
    EXPECT_FALSE(Real(6)->ValueChanged());
}

// A value typed on a basic page, as the bound controls put it in: the list
// holds it before the newer model shows anything, and the model then shows
// the list's value and state, a digit's value as the whole parameter's.
TEST_F(ModelParamMirror, ATypedValueIsTheListsFirstAndTheModelShowsWhatItTook)
{
    // The model keeps no value of its own: at every notice, the list's or the
    // model's, it shows the list's value; and it speaks of a typed value only
    // once the list has taken it.
    std::vector<std::string> order;
    int lagging = 0;
    const auto shows = [&](int n) {
        if (Real(n) && float(Real(n)->Value()) != old.Value(n))
            ++lagging;
    };
    TZorOldItemsWatch listWatch;
    listWatch.Bind(old.Items(), [&](int n) {
        shows(n);
        order.push_back("list " + std::to_string(n));
    });
    TParameterItemsPHV3EventLink link;
    link.OnItemChanged = [&](TObject*, TBaseParamItem* item) {
        if (const TRealParamItem* real = item ? item->MyRealParamItem() : nullptr) {
            shows(real->ParameterNumberID());
            order.push_back("model " + std::to_string(real->ParameterNumberID()));
        }
    };
    model.RegisterLink(&link);
    struct Case {
        int number;
        TParamDigitSType digit;
        double typed;
        float whole;
    };
    for (const Case& c : {Case {6, pdst_NotSegmented, 12.5, 12.5f}, Case {2, pdst_DigitB, 3, 30.0f},
                          Case {2, pdst_DigitA, 1, 31.0f}}) {
        SCOPED_TRACE(c.number * 10 + int(c.digit));
        TBaseParamItem* item = c.digit == pdst_NotSegmented
            ? model.Parameters()->GetItemByParamNumberID(c.number)
            : model.Parameters()->GetItemByParamNumberIDAndParamDigitSType(c.number, c.digit);
        ASSERT_NE(item, nullptr);
        order.clear();
        marked.clear();
        TTypedItemValue typed;
        typed.Number = c.typed;
        const TTypedValueAnswer answer = model.PutTypedValue(item, typed);
        EXPECT_TRUE(answer.Handled);
        EXPECT_TRUE(answer.Refusal.isEmpty()) << answer.Refusal.toStdString();
        EXPECT_FLOAT_EQ(old.Value(c.number), c.whole);
        EXPECT_TRUE(old.Changed(c.number));
        EXPECT_FLOAT_EQ(float(Real(c.number)->Value()), c.whole);
        EXPECT_TRUE(Real(c.number)->ValueChanged());
        EXPECT_EQ(marked, std::vector<int> {c.number});
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.front(), "list " + std::to_string(c.number)) << "the list holds it before any page shows it";
        EXPECT_EQ(lagging, 0) << "the model showed another value than the list's";
    }
    model.UnRegisterLink(&link);
}

// A value the list keeps otherwise than typed (its decimals) is shown as the
// list keeps it; a value outside the item's limits is held refused in the
// list with the reason, and the model shows that one value and reason.
TEST_F(ModelParamMirror, TheModelShowsATypedValueAsTheListKeepsIt)
{
    std::vector<int> refused;
    mirror->OnModelValueRefused = [&](int n) { refused.push_back(n); };
    mirror->RefusalReasonOf = [](const TBaseParamItem*) { return QStringLiteral("[0 m..60 m]"); };
    TBaseParamItem* p4 = model.Parameters()->GetItemByParamNumberID(4);
    ASSERT_NE(p4, nullptr);
    TTypedItemValue typed;
    typed.Number = 12.345678;
    ASSERT_TRUE(model.PutTypedValue(p4, typed).Refusal.isEmpty());
    EXPECT_FLOAT_EQ(float(Real(4)->Value()), old.Value(4)) << "the list's own value, whatever its decimals";

    typed.Number = -5;
    const TTypedValueAnswer answer = model.PutTypedValue(p4, typed);
    EXPECT_TRUE(answer.Handled);
    EXPECT_TRUE(answer.Refusal.isEmpty()) << "held, marked refused, not turned away";
    EXPECT_FLOAT_EQ(old.Value(4), -5.0f);
    EXPECT_EQ(old.Refusal(4), QStringLiteral("[0 m..60 m]"));
    EXPECT_DOUBLE_EQ(Real(4)->Value(), -5.0);
    EXPECT_FALSE(Real(4)->ValueValid());
    EXPECT_EQ(p4->ValueRefusal(), QStringLiteral("[0 m..60 m]"));
    EXPECT_EQ(refused, std::vector<int> {4});

    // A digit above what its segment holds is refused in the box, nothing kept.
    TBaseParamItem* digitB = model.Parameters()->GetItemByParamNumberIDAndParamDigitSType(2, pdst_DigitB);
    ASSERT_NE(digitB, nullptr);
    const float before = old.Value(2);
    typed.Number = 12;
    EXPECT_FALSE(model.PutTypedValue(digitB, typed).Refusal.isEmpty());
    EXPECT_FLOAT_EQ(old.Value(2), before);
    EXPECT_FLOAT_EQ(float(Real(2)->Value()), before);
}

// The user unit's name: the list takes the text first; a text longer than it
// holds is refused whole with the reason, never kept cut.
TEST_F(ModelParamMirror, ATypedUnitNameIsTheListsOrRefusedWhole)
{
    QString named;
    mirror->OnUserUnitNameChanged = [&](const QString& name) { named = name; };
    TBaseParamItem* item = model.Parameters()->GetItemByParamNumberID(510);
    ASSERT_NE(item, nullptr);
    TZorOldItemState held;
    ASSERT_TRUE(ZorReadOldItem(old.Items(), 510, held));
    ASSERT_TRUE(held.TextItem);
    ASSERT_GT(held.TextMaxLength, 0);
    TTypedItemValue typed;
    typed.IsText = true;
    typed.Text = QStringLiteral("kg");
    EXPECT_TRUE(model.PutTypedValue(item, typed).Refusal.isEmpty());
    ASSERT_TRUE(ZorReadOldItem(old.Items(), 510, held));
    EXPECT_EQ(held.ValueText, QStringLiteral("kg"));
    EXPECT_EQ(item->ValueInStr(), QStringLiteral("kg"));
    EXPECT_EQ(named, QStringLiteral("kg"));

    typed.Text = QString(held.TextMaxLength + 3, QLatin1Char('x'));
    const TTypedValueAnswer answer = model.PutTypedValue(item, typed);
    EXPECT_TRUE(answer.Refusal.contains(QString::number(held.TextMaxLength))) << answer.Refusal.toStdString();
    ASSERT_TRUE(ZorReadOldItem(old.Items(), 510, held));
    EXPECT_EQ(held.ValueText, QStringLiteral("kg")) << "never cut";
    EXPECT_EQ(item->ValueInStr(), QStringLiteral("kg"));
}

} // namespace
