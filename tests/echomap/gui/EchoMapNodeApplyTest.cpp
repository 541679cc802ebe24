// The offset Apply of the echo window a model node opens, on a simulated line:
// a distance the sensor's limits bound (P04) is checked against the limits the
// device's Sensor Info gives, read first when they were never read.
#include "core/MessageService.h"
#include "devices/DevZorModelNode.h"
#include "devices/SimulatedModelRows.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/gui/NodeWindowsLine.h"
#include "EchoApplyDriver.h"
#include "EchoWindowProbe.h"

#include <QLocale>

namespace {

class EchoMapNodeApply : public NodeWindowsLine, public ::testing::WithParamInterface<modelrows::TSimulatedRow> {
protected:
    QStringList Told(const QString& part) const
    {
        QStringList out;
        for (const TMessageRequest& r : messages.Asked)
            if (r.Text.contains(part))
                out << r.Text;
        return out;
    }
    TScriptedMessageService messages;
    TMessageServiceScope scope {messages};
};

TEST_P(EchoMapNodeApply, TheSensorsLimitsAreReadBeforeADistanceGoes)
{
    TZorHARTNetwork models(nullptr, 4);
    ASSERT_NO_FATAL_FAILURE(Start(models, GetParam().Kind));
    messages.Answerer = [](const TMessageRequest& r) { return r.DefaultButton != mb_None ? r.DefaultButton : mb_Ok; };
    ASSERT_TRUE(models.ShowDeviceEchoMapAblak(0));
    ASSERT_TRUE(RunUntil([&] { return ProbeShowingEchoWindow().EchoMapPoints > 0 && !models.ActivityInProgress(); }, 30000));
    const double p04 = device->Param(4).value;

    // 25 m with a sensor of 12 m: the limits are read, and nothing is written.
    line->ClearRecords();
    ASSERT_TRUE(TypeDistanceAndApply(4, QStringLiteral("25")));
    ASSERT_TRUE(RunUntil([&] { return !Told(QStringLiteral("(Sensor Info)")).isEmpty(); }, 30000))
        << messages.AskedTexts().toStdString();
    ASSERT_TRUE(RunUntil([&] { return !models.ActivityInProgress(); }, 30000));
    EXPECT_EQ(Sent(14), 1) << SeenCommands().join(' ').toStdString();
    EXPECT_EQ(Sent(132), 0) << SeenCommands().join(' ').toStdString();
    EXPECT_EQ(device->Param(4).value, p04) << "the device keeps its own";
    const QStringList refused = Told(QStringLiteral("(Sensor Info)"));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("(P04)"))) << refused[0].toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral("upper limit: 12") + QLocale().decimalPoint() + QStringLiteral("000 m"))) << refused[0].toStdString();

    // Within the limits it goes, without a second read.
    line->ClearRecords();
    ASSERT_TRUE(TypeDistanceAndApply(4, QStringLiteral("11")));
    ASSERT_TRUE(RunUntil([&] { return Sent(132) > 0 && !models.ActivityInProgress(); }, 30000))
        << SeenCommands().join(' ').toStdString();
    EXPECT_EQ(Sent(14), 0);
    EXPECT_DOUBLE_EQ(device->Param(4).value, 11.0);
    models.CloseDeviceEchoMapAblak(0, true);
}

// A value the device refuses carries a mark of its own in the echo list; the
// others of the undone write stay changes.
TEST_P(EchoMapNodeApply, TheRefusedValueIsMarkedApartInTheList)
{
    TZorHARTNetwork models(nullptr, 4);
    ASSERT_NO_FATAL_FAILURE(Start(models, GetParam().Kind));
    device->SetSensorUpperLimit(1000.0f); // the device itself refuses 999 m
    messages.Answerer = [](const TMessageRequest& r) { return r.DefaultButton != mb_None ? r.DefaultButton : mb_Ok; };
    ASSERT_TRUE(models.ShowDeviceEchoMapAblak(0));
    ASSERT_TRUE(RunUntil([&] { return ProbeShowingEchoWindow().EchoMapPoints > 0 && !models.ActivityInProgress(); }, 30000));
    line->ClearRecords();
    ASSERT_TRUE(TypeDistanceAndApply(5, QStringLiteral("0.4"), false));
    ASSERT_TRUE(TypeDistanceAndApply(4, QStringLiteral("999")));
    ASSERT_TRUE(RunUntil([&] { return !Told(QStringLiteral("refused")).isEmpty(); }, 30000))
        << messages.AskedTexts().toStdString();
    EXPECT_GE(Sent(132), 2) << SeenCommands().join(' ').toStdString();
    EXPECT_EQ(ShownEchoInfoMark(4), TEchoInfoMark::Refused);
    EXPECT_EQ(ShownEchoInfoMark(5), TEchoInfoMark::Changed);
    models.CloseDeviceEchoMapAblak(0, true);
}

INSTANTIATE_TEST_SUITE_P(Models, EchoMapNodeApply, ::testing::ValuesIn(modelrows::SimulatedRows()),
                         [](const auto& info) { return modelrows::RowName(info.param); });

} // namespace
