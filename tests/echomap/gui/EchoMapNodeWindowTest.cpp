// The echo window a model node opens on a simulated line: the firmware
// version is read before the window's first echo read (only once), and the
// open window follows the node's user level.
#include "devices/DevZorModelNode.h"
#include "devices/SimulatedModelRows.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/ZorEchoPages.h"
#include "devices/gui/NodeWindowsLine.h"
#include "EchoWindowProbe.h"

namespace {

int FirstIndexOf(const QStringList& seen, const QString& command)
{
    return int(seen.indexOf(command));
}

class EchoMapNodeWindow : public NodeWindowsLine, public ::testing::WithParamInterface<modelrows::TSimulatedRow> {};

TEST_P(EchoMapNodeWindow, FirmwareIsReadBeforeTheFirstEchoReadAndTheLevelFollowsTheNode)
{
    TZorHARTNetwork models(nullptr, 4);
    ASSERT_NO_FATAL_FAILURE(Start(models, GetParam().Kind));
    auto* node = dynamic_cast<TDev_HartZorModelNode*>(models.GetDevice_(0));
    ASSERT_NE(node, nullptr);
    THART_ZorModelEngine* engine = node->ZorEngine();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(models.IsDeviceEchoMapSupported(0));
    ASSERT_FALSE(engine->FastTableByPageRWModePossibleUseTested()) << "detection ran the firmware probe already";

    line->ClearRecords();
    ASSERT_TRUE(models.ShowDeviceEchoMapAblak(0));
    EXPECT_TRUE(models.ActivityInProgress()) << "the firmware read starts with the window";
    // The first read waits for the firmware read and then fills the window.
    ASSERT_TRUE(RunUntil([&] { return ProbeShowingEchoWindow().EchoMapPoints > 0 && !models.ActivityInProgress(); }, 30000));
    EXPECT_TRUE(engine->FastTableByPageRWModePossibleUseTested());
    const QStringList seen = SeenCommands();
    const int firmware = FirstIndexOf(seen, QStringLiteral("131"));
    const int echo = FirstIndexOf(seen, QStringLiteral("144"));
    ASSERT_GE(firmware, 0) << seen.join(' ').toStdString();
    ASSERT_GE(echo, 0) << seen.join(' ').toStdString();
    EXPECT_LT(firmware, echo) << seen.join(' ').toStdString();

    TEchoWindowProbe window = ProbeShowingEchoWindow();
    ASSERT_TRUE(window.Found);
    EXPECT_FALSE(window.WaitNoteShown);
    EXPECT_EQ(window.KR610, GetParam().Row->EchoModel == TZorEchoModel::KR610);

    // Shown again: no second firmware read.
    line->ClearRecords();
    ASSERT_TRUE(models.ShowDeviceEchoMapAblak(0));
    EXPECT_FALSE(models.ActivityInProgress());
    EXPECT_EQ(Sent(131), 0);

    // The window takes the node's level: above the normal user the AD series show.
    EXPECT_EQ(window.UserSecurityLevel, 17);
    EXPECT_FALSE(window.ADIncrementSeries);
    node->SetUserSecurityLevel(51);
    window = ProbeShowingEchoWindow();
    EXPECT_EQ(window.UserSecurityLevel, 51);
    EXPECT_TRUE(window.ADIncrementSeries);
    node->SetUserSecurityLevel(17);
    window = ProbeShowingEchoWindow();
    EXPECT_EQ(window.UserSecurityLevel, 17);
    EXPECT_FALSE(window.ADIncrementSeries);

    // Once freed, a level change reaches nothing.
    models.CloseDeviceEchoMapAblak(0, true);
    EXPECT_FALSE(ProbeShowingEchoWindow().Found);
    node->SetUserSecurityLevel(127);
    EXPECT_EQ(node->UserSecurityLevel(), 127);
}

INSTANTIATE_TEST_SUITE_P(Models, EchoMapNodeWindow, ::testing::ValuesIn(modelrows::SimulatedRows()),
                         [](const auto& info) { return modelrows::RowName(info.param); });

} // namespace
