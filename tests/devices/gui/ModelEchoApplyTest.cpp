// The echo diagram's offset Apply (P04, P05, P34, P35) in a KR610 programming
// window on a simulated line: it follows the Send rules of the window, so only
// values read from the device or typed go, a distance beyond the sensor's
// limits goes nowhere, and a value the device refuses is named, undone and
// stays waiting.
#include "ModelPrgWindowOnLine.h"
#include "common/UserNumberText.h"
#include "controls/EchoInfoParamListModel.h"
#include "controls/EchoInfoParamListView.h"
#include "echomap/P350EchoListMapFrame.h"
#include "echomap/P350EchoListMapWForm.h"
#include "echomap/ThresholdPointEdit.h"
#include "echomap/ThresholdSettingsItemEditFrame.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/HARTGenericPrgRules.h"

#include <QDoubleSpinBox>
#include <QLocale>
#include <QTest>

#include <algorithm>

namespace {

class ModelEchoApply : public ModelPrgWindowOnLine {
protected:
    // The echo page's diagram with threshold editing switched on, as the user gets it.
    TP350EchoListMapWForm* Diagram(THARTZorModelPrgWForm& w)
    {
        w.EchoListMapFrm->ShowEchoMapDiagram();
        auto* chart = dynamic_cast<TP350EchoListMapWForm*>(w.EchoListMapFrm->EchoListMapDiagramForm());
        if (!chart)
            return nullptr;
        if (!chart->ClickEditOn())
            chart->Action_EnabledThresholdEdit->trigger();
        return chart;
    }
    static void TypeValue(QDoubleSpinBox* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(8, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The offset Apply's click, and the run it starts waited for.
    bool Apply(THARTZorModelPrgWForm& w, TP350EchoListMapWForm* chart)
    {
        QPushButton* apply = chart->ThresholdSettingsItemEditFrm->MainTHOffsetValueApplyGomb;
        if (!apply->isEnabled())
            return false;
        QTest::mouseClick(apply, Qt::LeftButton);
        return Idle(w);
    }
    QStringList WritesFrom(size_t first) const { return ParamWritesFrom(line->Requests(), first); }
    static int InfoRow(const TEchoInfoParamListModel* list, int number)
    {
        for (int row = 0; row < list->RowCount(); ++row)
            if (list->RowKeyText(row) == QString::number(number))
                return row;
        return -1;
    }
    static TEchoMapInfoParamItem* Info(THARTZorModelPrgWForm& w, int number)
    {
        return w.ModelEngine()->EchoInfoStorageHolder()->EchoInfoParameters()->FindItemByParamNumberID(number);
    }
};

TEST_F(ModelEchoApply, WithoutAReadNothingNobodyGaveIsSent)
{
    Open(sim::DeviceKind::KR610, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TP350EchoListMapWForm* chart = Diagram(w); // no Get: the device gave no echo value
        ASSERT_NE(chart, nullptr);
        const double p35 = device->Param(35).value;
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Apply(w, chart));
        Spin(300);
        EXPECT_TRUE(WritesFrom(before).isEmpty()) << WritesFrom(before).join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(asked.contains(EchoRequestRefusalText(TEchoRequestRefusal::NothingToSend)))
            << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(device->Param(35).value, p35);

        // A typed value goes, and only it.
        TypeValue(chart->ThresholdSettingsItemEditFrm->DevP05ParamValueSPE, UserTyped("0.5"));
        const size_t typed = line->Requests().size();
        ASSERT_TRUE(Apply(w, chart));
        EXPECT_EQ(WritesFrom(typed), QStringList {QStringLiteral("P05=0.5")});
        EXPECT_DOUBLE_EQ(device->Param(5).value, 0.5);
    });
}

TEST_F(ModelEchoApply, ARefusedValueIsNamedUndoneAndStaysWaiting)
{
    Open(sim::DeviceKind::KR610, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        w.EchoRequest(1); // Get: the echo data with P04, P05, P34, P35
        ASSERT_TRUE(Idle(w));
        TP350EchoListMapWForm* chart = Diagram(w);
        ASSERT_NE(chart, nullptr);
        TEchoMapInfoParamItem* p04 = Info(w, 4);
        ASSERT_NE(p04, nullptr);
        ASSERT_TRUE(p04->ValueValid());
        const double p04Device = device->Param(4).value, p05Device = device->Param(5).value;
        // A sensor that reaches past the device's P04 range: the device itself refuses 999 m.
        device->SetSensorUpperLimit(1000.0f);
        TypeValue(chart->ThresholdSettingsItemEditFrm->DevP04ParamValueSPE, QStringLiteral("999"));
        TypeValue(chart->ThresholdSettingsItemEditFrm->DevP05ParamValueSPE, UserTyped("0.4"));
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Apply(w, chart));
        ASSERT_TRUE(WaitFor([&] { return !asked.filter(QStringLiteral("refused")).isEmpty(); }))
            << asked.join(QLatin1Char('|')).toStdString();
        const QStringList writes = WritesFrom(before);
        EXPECT_TRUE(writes.contains(QStringLiteral("P04=999"))) << writes.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(writes.contains(QStringLiteral("P05=0.4"))) << writes.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(nettest::RemoteModesFrom(line->Requests(), before), (std::vector<int> {1, 2})) << "the write undone";
        EXPECT_EQ(device->Param(4).value, p04Device);
        EXPECT_DOUBLE_EQ(device->Param(5).value, p05Device) << "the device holds none of the Apply's values";
        EXPECT_EQ(device->RemoteMode(), 0);
        const QStringList told = asked.filter(QStringLiteral("refused"));
        ASSERT_EQ(told.size(), 1) << "one message";
        EXPECT_TRUE(told[0].contains(QStringLiteral("(P04): PARAMETER TOO LARGE!"))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("Nothing of this Send was kept"))) << told[0].toStdString();
        // Never shown as the device's: it waits, changed, and the zero level stays where the device has it.
        EXPECT_TRUE(p04->SelectedToDownload());
        EXPECT_TRUE(p04->ValueChanged());
        EXPECT_DOUBLE_EQ(p04->Value(), 999.0);
        double marker = 0;
        ASSERT_TRUE(InfoMarkerValue(p04, marker));
        EXPECT_DOUBLE_EQ(marker, p04Device);
        // The echo list marks the refused value apart; the undone one is a change.
        const TEchoInfoParamListModel* list = chart->EchoInfoParamLV->Model();
        EXPECT_EQ(list->ImageIndex(InfoRow(list, 4)), list->ImageIndex_ItemRefused);
        EXPECT_EQ(list->ImageIndex(InfoRow(list, 5)), list->ImageIndex_ItemValueChanged);
        EXPECT_EQ(p04->ValueRefusal(), QStringLiteral("PARAMETER TOO LARGE!"));
        EXPECT_TRUE(Info(w, 5)->ValueRefusal().isEmpty());

        // The next Apply sends both again.
        const size_t again = line->Requests().size();
        ASSERT_TRUE(Apply(w, chart));
        const QStringList second = WritesFrom(again);
        EXPECT_TRUE(second.contains(QStringLiteral("P04=999")) && second.contains(QStringLiteral("P05=0.4")))
            << second.join(QLatin1Char(' ')).toStdString();
    });
}

TEST_F(ModelEchoApply, ADistanceBeyondTheSensorsLimitIsNotSent)
{
    Open(sim::DeviceKind::KR610, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        w.EchoRequest(1);
        ASSERT_TRUE(Idle(w));
        // The Sensor Info read: the device's sensor measures up to 12 m.
        w.DevicePrgPageControl->setCurrentWidget(w.SensorInfoTabSheet);
        QTest::mouseClick(w.ReadSensorInfoGomb, Qt::LeftButton);
        ASSERT_TRUE(Idle(w));
        TP350EchoListMapWForm* chart = Diagram(w);
        ASSERT_NE(chart, nullptr);
        TypeValue(chart->ThresholdSettingsItemEditFrm->DevP04ParamValueSPE, QStringLiteral("25"));
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Apply(w, chart));
        Spin(300);
        EXPECT_TRUE(nettest::CommandsFrom(line->Requests(), before).empty()) << "nothing went on the line";
        const QStringList refused = asked.filter(QStringLiteral("(Sensor Info)"));
        ASSERT_EQ(refused.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(refused[0].contains(QStringLiteral("(P04)"))) << refused[0].toStdString();
        EXPECT_TRUE(refused[0].contains(QStringLiteral("upper limit: 12") + QLocale().decimalPoint() + QStringLiteral("000 m"))) << refused[0].toStdString();
        EXPECT_EQ(device->Param(4).value, 10.0);
        // The typed value is the window's change, as a basic box's would be: it waits
        // (to be mended or sent), and the chart's marker keeps the device's value.
        EXPECT_TRUE(Info(w, 4)->ValueChanged());
        double marker = 0;
        ASSERT_TRUE(InfoMarkerValue(Info(w, 4), marker));
        EXPECT_DOUBLE_EQ(marker, 10.0);
    });
}

// No Sensor Info read before: the echo page's Apply reads the sensor's limits
// itself before a distance they bound may go.
TEST_F(ModelEchoApply, TheApplyReadsTheSensorsLimitsItHasNot)
{
    Open(sim::DeviceKind::KR610, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        w.EchoRequest(1);
        ASSERT_TRUE(Idle(w));
        TP350EchoListMapWForm* chart = Diagram(w);
        ASSERT_NE(chart, nullptr);
        const double p04 = device->Param(4).value;
        TypeValue(chart->ThresholdSettingsItemEditFrm->DevP04ParamValueSPE, QStringLiteral("25"));
        const size_t before = line->Requests().size();
        ASSERT_TRUE(Apply(w, chart));
        ASSERT_TRUE(WaitFor([&] { return !asked.filter(QStringLiteral("(Sensor Info)")).isEmpty(); }))
            << asked.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(Idle(w));
        EXPECT_EQ(nettest::CommandsFrom(line->Requests(), before), std::vector<int> {14}) << "the limits read, nothing written";
        const QStringList refused = asked.filter(QStringLiteral("(Sensor Info)"));
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].contains(QStringLiteral("upper limit: 12") + QLocale().decimalPoint() + QStringLiteral("000 m"))) << refused[0].toStdString();
        EXPECT_EQ(device->Param(4).value, p04);

        TypeValue(chart->ThresholdSettingsItemEditFrm->DevP04ParamValueSPE, QStringLiteral("11"));
        const size_t again = line->Requests().size();
        ASSERT_TRUE(Apply(w, chart));
        EXPECT_EQ(nettest::CommandsSince(line->Requests(), again, 14), 0) << "read once";
        EXPECT_TRUE(WritesFrom(again).contains(QStringLiteral("P04=11"))) << WritesFrom(again).join(QLatin1Char(' ')).toStdString();
        EXPECT_DOUBLE_EQ(device->Param(4).value, 11.0);
    });
}

} // namespace

// Before the device's threshold settings were read, the diagram's "Apply
// Threshold settings" is not offered and the page's "Send Threshold settings"
// names the real cause; nothing goes on the line. Once read, Apply is offered.
TEST_F(ModelEchoApply, ThresholdSettingsNeverReadAreNotSentAndSaySo)
{
    Open(sim::DeviceKind::P350, [&](THARTZorModelPrgWForm& w) {
        Spin(100);
        TP350EchoListMapWForm* chart = Diagram(w);
        ASSERT_NE(chart, nullptr);
        ASSERT_TRUE(chart->ClickEditOn());
        EXPECT_FALSE(chart->Action_ApplyAndSendThresholdSettingsToDevice->isEnabled());
        w.DevicePrgPageControl->setCurrentWidget(w.SendThresholdSettingsGomb->parentWidget());
        asked.clear();
        const size_t before = line->Requests().size();
        QTest::mouseClick(w.SendThresholdSettingsGomb, Qt::LeftButton);
        Spin(300);
        const std::vector<int> cmds = nettest::CommandsFrom(line->Requests(), before);
        EXPECT_EQ(std::count(cmds.begin(), cmds.end(), 145), 0) << "no table page written";
        EXPECT_TRUE(nettest::RemoteModesFrom(line->Requests(), before).empty()) << ::testing::PrintToString(cmds);
        EXPECT_EQ(asked, QStringList {ZorThresholdSettingsUnreadText()});
        EXPECT_TRUE(asked.filter(QStringLiteral("Gain multiplier")).isEmpty()) << "not the cause";

        QTest::mouseClick(w.RefreshThresholdSettingsGomb, Qt::LeftButton);
        ASSERT_TRUE(Idle(w));
        EXPECT_TRUE(chart->Action_ApplyAndSendThresholdSettingsToDevice->isEnabled());
    });
}
