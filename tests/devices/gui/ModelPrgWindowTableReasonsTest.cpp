// What the OC-Table page says when a table typed in the user's units cannot
// be calculated or sent: the Part's text and the reason (the parameter or
// unit in the way, the point), and a monotony refusal that speaks of the
// values as they were typed. On the simulator's KR610 and PL350, whose
// primary value is the level when they are fresh, and whose table holds its
// outputs in m until it is set up for volumes.
#include "ModelPrgWindowLine.h"
#include "common/UserNumberText.h"
#include "controls/MyPHComboBoxView.h"
#include "files/VMTListWTPanelV3Frame.h"

#include <QLocale>
#include <QPushButton>

namespace {

class ModelTableReasons : public ModelPrgWindowLine, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
        device->SetLinearisation({});
        device->SetLinearisationUnits(45, 45);
        ASSERT_EQ(int(device->Param(1).value), 1) << "a fresh device measures the level";
    }
    // The points typed as the user does, in metres and cubic metres.
    void Type(THARTZorModelPrgWForm& w, std::initializer_list<std::pair<double, double>> points)
    {
        for (auto [level, volume] : points) {
            editSource = level;
            editOutput = volume;
            ASSERT_TRUE(AddTablePoint(w));
        }
    }
    QString AskedBy(const std::function<void()>& action)
    {
        asked.clear();
        action();
        return asked.join(QStringLiteral(" | "));
    }
};

TEST_P(ModelTableReasons, CalcAndSendSayWhatStandsInTheWay)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
        ASSERT_TRUE(UseTable(w));
        // "Calc. table values" on an empty table.
        QString said = AskedBy([&] { ASSERT_TRUE(CalcTableValues(w)); });
        EXPECT_TRUE(said.contains(QStringLiteral("The table has no points to calculate."))) << said.toStdString();

        ASSERT_NO_FATAL_FAILURE(Type(w, {{1, 0.2}, {5, 1.0}, {9, 1.8}}));
        // The reason gives the number as the user reads numbers.
        const QString point1 = QStringLiteral("Point 1: its output value %1 CuMt").arg(UserNumber(0.2, 3));
        said = AskedBy([&] { ASSERT_TRUE(CalcTableValues(w)); });
        EXPECT_TRUE(said.startsWith(QStringLiteral("The table values could not be calculated based on the specified "
                                                   "parameters!\r\nPlease check the parameter data you provided!")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(point1) && said.contains(QStringLiteral(
                        "cannot be converted into the table's output unit m.")))
            << said.toStdString();
        // The unit is the device's table's own (its answer at the window's opening), no parameter's.
        EXPECT_TRUE(said.contains(QStringLiteral("The table's output unit is m, the unit in which the device's own table "
                                                 "holds its outputs.")))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("P01"))) << said.toStdString();

        // The table's Send says the same, not that the typed values do not rise.
        const size_t before = line->Requests().size();
        said = AskedBy([&] { f->SendButton()->click(); });
        EXPECT_FALSE(said.contains(QStringLiteral("monotone"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("not calculated from the values typed"))) << said.toStdString();
        EXPECT_TRUE(said.contains(point1)) << said.toStdString();
        EXPECT_EQ(SentSince(before, 134), 0) << "nothing of the table was written";

        // The device's table set up for volumes: Get reads its units (the typed
        // points give way), and points typed again calculate and go.
        device->SetLinearisationUnits(45, 43);
        AgreeToReplaceOnGet();
        ASSERT_TRUE(ReadTable(w));
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_EQ(TableCount(w), 0);
        ASSERT_NO_FATAL_FAILURE(Type(w, {{1, 0.2}, {5, 1.0}, {9, 1.8}}));
        said = AskedBy([&] { ASSERT_TRUE(CalcTableValues(w)); });
        EXPECT_TRUE(said.contains(QStringLiteral("completed successfully"))) << said.toStdString();
        f->SendButton()->click();
        ASSERT_TRUE(WaitIdle(w));
        EXPECT_EQ(device->Linearisation().size(), 3u) << asked.join(QStringLiteral(" | ")).toStdString();

        // A typed source that does not rise is named as it was typed.
        editSource = 4;
        editOutput = 2.0;
        ASSERT_TRUE(AddTablePoint(w));
        ASSERT_TRUE(CalcTableValues(w));
        said = AskedBy([&] { f->SendButton()->click(); });
        EXPECT_TRUE(said.contains(QStringLiteral("[4/1]"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Point 4: source 4") + QLocale().decimalPoint() + QStringLiteral("000 m is not above point 3's 9")
                                 + QLocale().decimalPoint() + QStringLiteral("000 m")))
            << said.toStdString();
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Family, ModelTableReasons, ::testing::Values(sim::DeviceKind::KR610, sim::DeviceKind::PL350),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
