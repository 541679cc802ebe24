// The table's parameter binding against a small stand-in of the parameter model.
#include "tables/VMTContainerV3.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A parameter whose state the tests write straight into its public fields. Such writes are silent:
// only SetUnit, SetNumber and the destructor reach the registered links, so a plain field write
// has to come before the table reads the parameter.
class FakeItem : public IVMTParamItem {
public:
    // The destructor body runs while the fields and the link list still exist, so a listener can
    // drop its pointer or unregister in time.
    ~FakeItem() override { links.Notify(&TParamItemEventLink::OnBeforeDestroy, nullptr); }
    QString ValueUnit() const override { return unit; }
    int ValueUnitCode() const override { return code; }
    bool Enabled() const override { return enabled; }
    bool Used() const override { return used; }
    TVMTParamValueKind ValueKind() const override { return kind; }
    double NumberValue() const override { return number; }
    QString TextValue() const override { return text; }
    void RegisterLink(TParamItemEventLink* link) override { links.Add(link); }
    void UnRegisterLink(TParamItemEventLink* link) override { links.Remove(link); }

    // Text and code are both stored before the one notification, so a listener that reads back
    // never sees the new text with the old code.
    void SetUnit(const QString& u, int c)
    {
        unit = u;
        code = c;
        links.Notify(&TParamItemEventLink::OnValueUnitChanged, nullptr);
    }
    void SetNumber(double v)
    {
        number = v;
        links.Notify(&TParamItemEventLink::OnValueChanged, nullptr);
    }

    QString unit;
    int code = 0;
    bool enabled = true;
    bool used = true;
    TVMTParamValueKind kind = TVMTParamValueKind::Number;
    double number = 0;
    QString text;
    TEventLinkList<TParamItemEventLink> links;
};

// The model owns its parameters through the map, keyed by number ID and digit type together. An
// item is found only if both match; otherwise the lookup gives null.
class FakeModel : public IVMTParamModel {
public:
    // Listeners hear of the model's end first, while its items are still alive; the items go
    // afterwards, each notifying its own links.
    ~FakeModel() override { links.Notify(&TBaseEventLink::OnBeforeDestroy, nullptr); }
    IVMTParamItem* GetItemByParamNumberIDAndParamDigitSType(int id, TParamDigitSType digit) override
    {
        auto it = items.find({ id, digit });
        return it == items.end() ? nullptr : it->second.get();
    }
    bool GetVersionEditable(const IVMTParamItem*) const override { return editable; }
    bool GetVersionUseable(const IVMTParamItem*) const override { return useable; }
    void RegisterItemsLink(TBaseEventLink* link) override { links.Add(link); }
    void UnRegisterItemsLink(TBaseEventLink* link) override { links.Remove(link); }

    // Adding under a key already in use destroys the earlier item, so pointers to it end there.
    // The change is reported before the caller gets the pointer, so a unit set on the result
    // arrives as a separate item notification.
    FakeItem* Add(int id, TParamDigitSType digit = pdst_NotSegmented)
    {
        auto& slot = items[{ id, digit }];
        slot = std::make_unique<FakeItem>();
        links.Notify(&TBaseEventLink::OnChanged, nullptr);
        return slot.get();
    }

    std::map<std::pair<int, int>, std::unique_ptr<FakeItem>> items;
    bool editable = true;
    bool useable = true;
    TEventLinkList<TBaseEventLink> links;
};

// Members are destroyed in reverse order: the model goes first and can still notify the living
// holder, while the converter outlives the table that uses it.
class VMTBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The single point starts as 10 in code 45, with converter and master switch on, so a unit
        // change shows in its value and not only in its label.
        list()->SetInputAndOutputValueUnit(QStringLiteral("m"), 45, QStringLiteral("cum"), 43);
        list()->AddNewItem(10, 100, QString());
        list()->SetMyValueConverter(&conv);
        list()->SetAutoConvertByUnitCodeEnabled(true);
    }
    TVMTableItems_V3* list() { return holder.VMTable(); }
    THARTValueConverter conv;
    TVMTableHolder_V3 holder;
    FakeModel model;
};

} // namespace

TEST_F(VMTBinding, ColumnFollowsItsParameterUnit)
{
    FakeItem* unit = model.Add(12, pdst_DigitA);
    unit->SetUnit(QStringLiteral("ft"), 44);
    list()->SetColumnUnitParamID(vmtcInput, 12);
    list()->SetColumnUnitParamDigit(vmtcInput, pdst_DigitA);
    EXPECT_EQ(list()->InputValueUnitCode(), 45); // no model yet
    holder.SetParameterHolder(&model);
    EXPECT_EQ(list()->ColumnUnitParamItem(vmtcInput), unit);
    EXPECT_EQ(list()->InputValueUnitCode(), 44);
    // 10 m become about 32.808 ft, which proves a conversion; a mere relabelling would have left
    // 10.
    EXPECT_NEAR(list()->Items(0)->InputValue(), 10 / 0.3048, 1e-9);

    unit->SetUnit(QStringLiteral("m"), 45);
    EXPECT_EQ(list()->InputValueUnitStr(), "m");
    EXPECT_NEAR(list()->Items(0)->InputValue(), 10, 1e-3); // the class table rounds the factor

    unit->SetUnit(QStringLiteral("?"), 300 + 45); // not a table code: refused, not cut to 89
    EXPECT_EQ(list()->InputValueUnitCode(), 45);
}

TEST_F(VMTBinding, ModelChangesAndLifetime)
{
    list()->SetColumnUnitParamID(vmtcOutput, 7);
    holder.SetParameterHolder(&model);
    EXPECT_EQ(list()->ColumnUnitParamItem(vmtcOutput), nullptr);
    FakeItem* late = model.Add(7); // the item list reports the change
    EXPECT_EQ(list()->ColumnUnitParamItem(vmtcOutput), late);
    // Clearing the map sends no change from the model, so only the item's own destroy notification
    // can make the table forget it.
    model.items.clear();
    EXPECT_EQ(list()->ColumnUnitParamItem(vmtcOutput), nullptr);
    {
        // The inner scope destroys the model while it is still bound; holder and table must both
        // have let go of it afterwards.
        FakeModel shortLived;
        holder.SetParameterHolder(&shortLived);
    }
    EXPECT_EQ(holder.ParameterHolder(), nullptr);
    EXPECT_EQ(list()->ParameterHolder(), nullptr);
}

TEST_F(VMTBinding, UsedOffStoresModelWithoutBinding)
{
    // The unit is set before anything is bound, so code 44 can only come from reading the
    // parameter at binding time, not from a notification.
    model.Add(12)->SetUnit(QStringLiteral("ft"), 44);
    list()->SetColumnUnitParamID(vmtcInput, 12);
    holder.SetParameterHolderUsedOn(false);
    holder.SetParameterHolder(&model);
    EXPECT_EQ(holder.ParameterHolder(), &model);
    EXPECT_EQ(list()->ParameterHolder(), nullptr);
    EXPECT_EQ(list()->InputValueUnitCode(), 45);
    // Switching on binds the model stored earlier, without a second SetParameterHolder call.
    holder.SetParameterHolderUsedOn(true);
    EXPECT_EQ(list()->InputValueUnitCode(), 44);
}

TEST_F(VMTBinding, EnabledStateFromParameter)
{
    struct Case {
        TCompPHEnabledUsedMode mode;
        TVMTParamValueKind kind;
        const char* on;
        const char* off;
        double number;
        const char* text;
        QChar separator;
        // Enabled state set before the settings are applied; it shows whether a row switches the
        // state or leaves it alone.
        bool before;
        bool expected;
    };
    // With both values given, a number matching neither keeps the earlier state: 7 against 1.5 and
    // 0 stays on or off as it was. With only one given, anything else means the opposite: 7
    // against an on value of 1 is off, against an off value of 1 it is on. An on value that is no
    // number, such as x, does not switch a numeric parameter off. The text 1.5 matches under
    // either decimal separator.
    const Case cases[] = {
        { tcpeUMode_UsedParamOnOffValueState, TVMTParamValueKind::Number, "1.5", "0", 1.5, "", ',', false, true },
        { tcpeUMode_UsedParamOnOffValueState, TVMTParamValueKind::Number, "1.5", "0", 1.5, "", '.', false, true },
        { tcpeUMode_UsedParamOnOffValueState, TVMTParamValueKind::Number, "1.5", "0", 0, "", '.', true, false },
        { tcpeUMode_UsedParamOnOffValueState, TVMTParamValueKind::Number, "1.5", "0", 7, "", '.', true, true },
        { tcpeUMode_UsedParamOnOffValueState, TVMTParamValueKind::Number, "1.5", "0", 7, "", '.', false, false },
        { tcpeUMode_UsedParamOnOffValueState, TVMTParamValueKind::Number, "1", "", 7, "", '.', true, false },
        { tcpeUMode_UsedParamOnOffValueState, TVMTParamValueKind::Number, "", "1", 7, "", '.', false, true },
        { tcpeUMode_UsedParamOnOffValueState, TVMTParamValueKind::Number, "x", "", 7, "", '.', true, true },
        { tcpeUMode_UsedParamOnOffValueState, TVMTParamValueKind::Text, "ON", "OFF", 0, "OFF", '.', true, false },
        { tcpeUMode_UsedParamOnOffValueState, TVMTParamValueKind::Text, "ON", "", 0, "other", '.', true, false },
        { tcpeUMode_UsedEnabledState, TVMTParamValueKind::Number, "", "", 0, "", '.', true, false },
        { tcpeUMode_UsedUsedState, TVMTParamValueKind::Number, "", "", 0, "", '.', false, true },
    };
    for (const Case& c : cases) {
        TVMTableHolder_V3 h;
        FakeModel m;
        FakeItem* item = m.Add(20);
        item->kind = c.kind;
        item->number = c.number;
        item->text = QString::fromLatin1(c.text);
        item->enabled = false; // for the enabled-state mode
        h.SetDecimalSeparator(c.separator);
        h.SetParameterHolder(&m);
        // This has to precede the settings, since afterwards the call no longer has an effect.
        h.VMTable()->SetEnabled(c.before);
        TCompPHSEnabledUsedMode s;
        s.SetParameterNumberID(20);
        s.SetUsedMode(c.mode);
        s.SetParamOnValue(QString::fromLatin1(c.on));
        s.SetParamOffValue(QString::fromLatin1(c.off));
        h.SetEnabledUsedModeSettings(&s);
        EXPECT_EQ(h.VMTable()->Enabled(), c.expected) << c.mode << " " << c.on << "/" << c.off << " " << c.number;
        h.VMTable()->SetEnabled(!c.expected); // the parameter alone decides now
        // This also covers the rows where 7 matches neither value: the state kept at that moment
        // stays fixed.
        EXPECT_EQ(h.VMTable()->Enabled(), c.expected);
    }
}

TEST_F(VMTBinding, EnabledStateFollowsValueChanges)
{
    FakeItem* item = model.Add(20);
    holder.SetParameterHolder(&model);
    TCompPHSEnabledUsedMode s;
    s.SetParameterNumberID(20);
    s.SetUsedMode(tcpeUMode_UsedParamOnOffValueState);
    s.SetParamOnValue(QStringLiteral("1"));
    holder.SetEnabledUsedModeSettings(&s);
    // The number is still 0 and no off value is given, so not matching 1 is enough to disable the
    // table.
    EXPECT_FALSE(list()->Enabled());
    item->SetNumber(1);
    EXPECT_TRUE(list()->Enabled());
    holder.EnabledUsedModeSettings()->SetUsedMode(tcpeUMode_Off);
    // The parameter still holds 1, which would keep the table enabled; that the call works shows
    // the Off mode has handed control back to SetEnabled.
    list()->SetEnabled(false);
    EXPECT_FALSE(list()->Enabled());
}
