// The calibration window's parameter list: which items it lists for a user
// level, how an edit goes through the item's own checks and marks the item
// for Send, and the marks of a read.
#include "hart/HARTZorGeneric.h"
#include "windows/GenericCalParamModel.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Security bytes: 0x4C visible (0x0C) and editable (0x48) by the service
// level 127, neither by the normal user's 17; 0x11 visible and editable by
// 17 (0x01 | 0x10); 0x8C visible but read-only for everybody.
constexpr uint16_t kServiceOnly = 0x4C, kNormalUser = 0x11, kLockedForAll = 0x8C;

class CalParamModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct Row {
            int number;
            bool used;
            TParamItemBesorolasType group;
            uint16_t security;
        };
        const Row rows[] = {
            {1, true, pt_Normal, kNormalUser},          // not a calibration parameter
            {50, true, pt_Calibrate, kServiceOnly},     // factory calibration
            {51, true, pt_Calibrate, kLockedForAll},    // shown, never edited
            {60, true, pt_UserCalibrate, kNormalUser},  // user calibration
            {61, false, pt_UserCalibrate, kNormalUser}, // not used
            {250, true, pt_UserCalibrate, kNormalUser}, // beyond the device's table
        };
        for (const Row& r : rows) {
            TParameterItem* it = items.Add();
            it->SetParameterNumberID(r.number);
            it->SetUsed(r.used);
            it->SetParamGroup(r.group);
            it->SetSecurityLevel(r.security);
            it->SetValueDecimalNum(2);
            it->SetMinValue(-10);
            it->SetMaxValue(10);
            it->SetMinValueCheck(true);
            it->SetMaxValueCheck(true);
        }
    }
    QList<int> Listed(const TGenericCalParamModel& m) const
    {
        QList<int> numbers;
        for (int row = 0; row < m.rowCount(); ++row)
            numbers << m.ItemAt(row)->ParameterNumberID();
        return numbers;
    }
    QModelIndex Value(const TGenericCalParamModel& m, int number) const
    {
        return m.index(m.RowOfNumber(number), TGenericCalParamModel::colValue);
    }

    TParameterItems items;
};

TEST_F(CalParamModel, ListsTheUsedCalibrationItemsTheLevelMaySee)
{
    TGenericCalParamModel model(&items, 17);
    EXPECT_EQ(Listed(model), (QList<int> {60, 250}));
    model.SetUserLevel(127);
    EXPECT_EQ(Listed(model), (QList<int> {50, 51, 60, 250}));
    EXPECT_EQ(model.columnCount(), int(TGenericCalParamModel::colCount));
    EXPECT_EQ(model.data(model.index(0, TGenericCalParamModel::colNumber)).toString(), QStringLiteral("P50"));
    EXPECT_EQ(model.headerData(TGenericCalParamModel::colValue, Qt::Horizontal).toString(), QStringLiteral("Value"));
}

TEST_F(CalParamModel, EditGoesThroughTheItemAndMarksItForSend)
{
    TGenericCalParamModel model(&items, 127);
    const QString dot = QLocale().decimalPoint();
    // '.' is the decimal separator unless the locale groups with it (de_DE).
    const bool dotTaken = QLocale().groupSeparator() != QLatin1String(".");
    struct Case {
        const char* name;
        int number;
        QString text;
        bool taken;
        float value;
    };
    const Case cases[] = {
        {"within limits", 50, QStringLiteral("2") + dot + QStringLiteral("5"), true, 2.5f},
        {"'.' typed", 50, QStringLiteral("2.5"), dotTaken, 2.5f},
        {"the locale's separator", 60, QStringLiteral("-1") + dot + QStringLiteral("25"), true, -1.25f},
        {"above the maximum", 50, QStringLiteral("11"), false, 2.5f},
        {"not a number", 60, QStringLiteral("abc"), false, -1.25f},
        {"read-only", 51, QStringLiteral("1"), false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex at = Value(model, c.number);
        EXPECT_EQ(bool(model.flags(at) & Qt::ItemIsEditable), c.number != 51);
        EXPECT_EQ(model.setData(at, c.text), c.taken);
        EXPECT_FLOAT_EQ(items.GetItemByPID(c.number)->Value(), c.value);
    }
    EXPECT_TRUE(items.GetItemByPID(50)->Checked());
    EXPECT_TRUE(items.GetItemByPID(60)->Checked());
    EXPECT_FALSE(items.GetItemByPID(51)->Checked());
    EXPECT_EQ(model.ChangedCount(), 2);
    EXPECT_TRUE(model.data(Value(model, 50), TGenericCalParamModel::ChangedRole).toBool());

    // The same value again is no change.
    items.GetItemByPID(50)->SetChecked(false);
    EXPECT_TRUE(model.setData(Value(model, 50), QStringLiteral("2") + dot + QStringLiteral("5")));
    EXPECT_FALSE(items.GetItemByPID(50)->Checked());

    // The normal user edits only what the level allows.
    model.SetUserLevel(17);
    EXPECT_FALSE(model.setData(model.index(model.RowOfNumber(50), TGenericCalParamModel::colValue), QStringLiteral("1")));
    EXPECT_TRUE(model.setData(Value(model, 60), QStringLiteral("3")));
}

TEST_F(CalParamModel, ReadMarksTheListedItemsTheEngineHolds)
{
    THART_ZorGeneric engine;
    engine.SetParamChecked(7, true);
    items.GetItemByPID(1)->SetCheckedForDownloadUpload(true);
    TGenericCalParamModel model(&items, 127);
    EXPECT_EQ(model.MarkForRead(engine), 3);
    for (int n : {50, 51, 60}) {
        EXPECT_TRUE(engine.GetParam(n).Checked) << n;
        EXPECT_TRUE(items.GetItemByPID(n)->CheckedForDownloadUpload()) << n;
    }
    EXPECT_FALSE(engine.GetParam(7).Checked) << "an old mark goes";
    EXPECT_FALSE(items.GetItemByPID(1)->CheckedForDownloadUpload());
    EXPECT_FALSE(items.GetItemByPID(250)->CheckedForDownloadUpload()) << "beyond the device's table";
    EXPECT_EQ(engine.GetParamCheckedNum(), 3);
}

} // namespace
