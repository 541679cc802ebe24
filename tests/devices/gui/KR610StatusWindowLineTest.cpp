// The KR610 status window on a simulated line: its "Additional Device Status"
// shows the bytes command 48 reads (the device's error, status and warning
// words in bytes 0 to 5) on its first showing and on Refresh while the network
// is idle, and the warning bytes command 141 brings on every polling pass.
#include "common/UserClick.h"
#include "devices/DevZorTessamountKR610.h"
#include "devices/HARTZorKR610MeasWForm.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/ZorKR610DeviceStatusANDErrorForm.h"
#include "devices/gui/NodeWindowsLine.h"
#include "windows/H7DevAStatusErrorFrame.h"
#include "windows/RollOutView.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

namespace {

bool BitChecked(const TH7DevAStatusErrorFrame* frame, int byte, int bit)
{
    const QListWidget* bits = frame->BitList(byte);
    return bits && bit < bits->count() && bits->item(bit)->checkState() == Qt::Checked;
}

struct TKR610Windows {
    TDev_HARTZorTessamountKR610* Node = nullptr;
    THARTZorKR610MeasWForm* Meas = nullptr;
};

// The KR610's measuring window shown; its node refreshes the status window after replies.
TKR610Windows ShowMeasuringWindow(TZorHARTNetwork& models)
{
    TKR610Windows w;
    w.Node = dynamic_cast<TDev_HARTZorTessamountKR610*>(models.GetDevice_(0));
    if (!w.Node)
        return w;
    w.Node->SetUpdateSettingOptions({ uAutoUpdateStatusWinFields, uAutoUpdateMeasWinFields });
    models.ShowDeviceMeroAblak(0, 0, 0);
    w.Meas = dynamic_cast<THARTZorKR610MeasWForm*>(w.Node->DeviceMeasWin());
    if (w.Meas)
        w.Meas->show();
    return w;
}

TEST_F(NodeWindowsLine, KR610StatusWindowShowsTheCommand48BytesOnShowingRefreshAndWhilePolling)
{
    TZorHARTNetwork models(nullptr, 4);
    ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::KR610));
    device->SetExtraErrorBits(0x0200); // "Echo in near blocking range": bit 1 of byte 0
    const TKR610Windows windows = ShowMeasuringWindow(models);
    auto* node = windows.Node;
    auto* meas = windows.Meas;
    ASSERT_NE(meas, nullptr);
    line->ClearRecords();
    UserClick(meas->ShowDeviceStatusCheckBox);
    auto* status = dynamic_cast<TZorKR610DeviceStatusANDErrorForm*>(node->DeviceStatusWin());
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(RunUntil([&] { return Sent(48) == 1 && !models.ActivityInProgress(); }, 20000))
        << "the first showing reads command 48";
    const TH7DevAStatusErrorFrame* frame = status->HARTV7AdditionalStatusErrorFrm;
    EXPECT_FALSE(status->AdditionalDevStatusRoll->isHidden());
    EXPECT_EQ(frame->HexText(0), QStringLiteral("02"));
    EXPECT_TRUE(BitChecked(frame, 0, 1)) << "Echo in near blocking range";
    EXPECT_EQ(frame->HexText(2), QStringLiteral("40")) << "the status word's high byte";
    EXPECT_TRUE(BitChecked(frame, 2, 6)) << "Meas Valid";
    EXPECT_EQ(frame->HexText(5), QStringLiteral("00"));

    // Polling: each pass's command 141 brings the warning word into bytes 4 and 5.
    device->SetWarningBits(0x0004); // "Level lost"
    ASSERT_NO_FATAL_FAILURE(PollOnce(models, [&] { return frame->HexText(5) == QStringLiteral("04"); }));
    EXPECT_TRUE(BitChecked(frame, 5, 2)) << "Level lost";

    // Idle again: Refresh reads command 48 once more.
    device->SetExtraErrorBits(0x0002); // "EEPROM COM. Error": bit 1 of byte 1
    ASSERT_TRUE(RunUntil([&] { return status->RefreshGomb->isEnabled(); }, 10000));
    line->ClearRecords();
    UserClick(status->RefreshGomb);
    ASSERT_TRUE(RunUntil([&] { return Sent(48) == 1 && !models.ActivityInProgress(); }, 20000));
    ASSERT_TRUE(RunUntil([&] { return frame->HexText(1) == QStringLiteral("02"); }, 5000));
    EXPECT_EQ(frame->HexText(0), QStringLiteral("00"));
    EXPECT_TRUE(BitChecked(frame, 1, 1));
    EXPECT_EQ(frame->HexText(5), QStringLiteral("04"));
    models.HideDeviceMeroAblak(0);
}

// Opened while polling runs, the window cannot ask for command 48 (only an
// idle network reads it); every pass's command 141 carries the error, status
// and warning words, which are its bytes 0 to 5, so they follow the device.
TEST_F(NodeWindowsLine, KR610StatusWindowOpenedWhilePollingFollowsTheDevice)
{
    TZorHARTNetwork models(nullptr, 4);
    ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::KR610));
    const TKR610Windows windows = ShowMeasuringWindow(models);
    auto* node = windows.Node;
    auto* meas = windows.Meas;
    ASSERT_NE(meas, nullptr);
    line->ClearRecords();
    ASSERT_TRUE(models.DevicesPollingOn_ATMeasWindowMode());
    ASSERT_TRUE(RunUntil([&] { return Sent(141) >= 1; }, 20000));
    UserClick(meas->ShowDeviceStatusCheckBox);
    auto* status = dynamic_cast<TZorKR610DeviceStatusANDErrorForm*>(node->DeviceStatusWin());
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->RefreshGomb->isEnabled()) << "no Refresh while polling";
    const TH7DevAStatusErrorFrame* frame = status->HARTV7AdditionalStatusErrorFrm;

    ASSERT_TRUE(RunUntil([&] { return frame->HexText(2) == QStringLiteral("40"); }, 20000))
        << "Status 2: " << frame->HexText(2).toStdString();
    EXPECT_FALSE(status->AdditionalDevStatusRoll->isHidden());
    EXPECT_TRUE(BitChecked(frame, 2, 6)) << "Meas Valid";
    EXPECT_EQ(frame->HexText(3), QStringLiteral("01")) << "Status 3: the level mode";
    EXPECT_TRUE(BitChecked(frame, 3, 0)) << "Calc. Mode 0";

    device->SetExtraErrorBits(0x0200); // "Echo in near blocking range": bit 1 of byte 0
    device->SetUserLock(true);         // "User Locked": bit 0 of byte 2
    ASSERT_TRUE(RunUntil([&] { return frame->HexText(0) == QStringLiteral("02"); }, 20000));
    ASSERT_TRUE(RunUntil([&] { return BitChecked(frame, 2, 0); }, 20000)) << "User Locked";
    device->SetExtraErrorBits(0);
    ASSERT_TRUE(RunUntil([&] { return frame->HexText(0) == QStringLiteral("00") && !BitChecked(frame, 0, 1); }, 20000));
    models.DevicesPollingStop();
    ASSERT_TRUE(RunUntil([&] { return !models.PollingStateIsProgress() && !models.ActivityInProgress(); }, 10000));
    EXPECT_EQ(Sent(48), 0) << "polling reads what it always reads";
    models.HideDeviceMeroAblak(0);
}

} // namespace
