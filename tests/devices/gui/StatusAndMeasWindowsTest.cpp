// The status and measurement windows of the maker's nodes: the model status
// window's rows, colours and roll-outs, the command-48 frame, the measurement
// base, and on a simulated line the node window's road (polling shows the
// measurement window, its check box opens the status window, which reads the
// device's status only while the network is idle), for a P350 from the
// program's network and for a maker's device of another type from the base
// network's factory.
#include "devices/DevZorGeneric.h"
#include "devices/DevZorTessamountP350.h"
#include "devices/HARTZorGenericMeasWForm.h"
#include "devices/HARTZorP350.h"
#include "devices/HARTZorP350MeasWForm.h"
#include "devices/ZorKR610DeviceStatusANDErrorForm.h"
#include "devices/ZorHARTNetwork.h"
#include "devices/ZorP350DeviceStatusANDErrorForm.h"
#include "devices/gui/NodeWindowsLine.h"
#include "windows/ColorComboBoxView.h"
#include "windows/H7DevAStatusErrorFrame.h"
#include "windows/MeasValueFieldView.h"
#include "windows/RollOutView.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

QColor Fill(QListWidget* list, int row)
{
    return list->item(row)->background().color();
}

bool Checked(QListWidget* list, int row)
{
    return list->item(row)->checkState() == Qt::Checked;
}

class P350StatusForm : public ::testing::Test {
protected:
    // Node 2 and device 5 come back in the window title and in the arguments of the refresh event.
    TZorP350DeviceStatusANDErrorForm form { nullptr, 2, 5 };
};

TEST_F(P350StatusForm, ErrorWordGivesRowsColoursAndButtons)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Device Status... ( Node [02] [5] )"));
    const int repaints = form.RepaintCount();
    // The pair is error word, then status word. 0x2080 is 0x2000 + 0x0080, so error bits 13 and 7
    // are set; 0x0020 is status bit 5. Row numbers in the lists equal bit numbers.
    form.SetDeviceErrorAndStatus({ 0x2080, 0x0020 });
    EXPECT_GT(form.RepaintCount(), repaints);
    QListWidget* errors = form.Errors_CheckListBox;
    const QColor base = errors->palette().color(QPalette::Base);
    for (int bit = 0; bit < 16; ++bit) {
        const bool set = bit == 7 || bit == 13;
        EXPECT_EQ(Checked(errors, bit), set) << bit;
        // The colour depends on the bit and not just on its being set: 13 is red, 7 is yellow, and
        // a clear bit keeps the list's base colour.
        EXPECT_EQ(Fill(errors, bit), set ? (bit == 13 ? QColor(Qt::red) : QColor(Qt::yellow)) : base) << bit;
    }
    EXPECT_EQ(errors->item(13)->text(), QStringLiteral("Relay state update error"));
    EXPECT_TRUE(Checked(form.Status_CheckListBox, 5));
    EXPECT_EQ(Fill(form.Status_CheckListBox, 5), QColor(Qt::green)); // lime
    EXPECT_EQ(form.Status_CheckListBox->item(5)->text(), QStringLiteral("Simulation"));

    // "Errors" starts collapsed: red while a bit is set; expanded: button face.
    ASSERT_TRUE(form.DeviceErrors_Roll->Collapsed());
    EXPECT_EQ(form.DeviceErrors_Roll->ButtonColor(), QColor(Qt::red));
    // Status bit 5 is set as well, yet the status header keeps the button face: a set status bit
    // alone does not turn it red.
    EXPECT_EQ(form.DeviceStatus_Roll->ButtonColor(), TColorToQColor(TColors::clBtnFace));
    form.DeviceErrors_Roll->SetCollapsed(false);
    EXPECT_EQ(form.DeviceErrors_Roll->ButtonColor(), TColorToQColor(TColors::clBtnFace));
    // Collapsed again before the errors are cleared, so the plain colour checked next comes from
    // the cleared word and not from the open roll-out.
    form.DeviceErrors_Roll->SetCollapsed(true);
    form.SetDeviceErrorAndStatus({ 0x0000, 0x0020 });
    EXPECT_EQ(form.DeviceErrors_Roll->ButtonColor(), TColorToQColor(TColors::clBtnFace));

    const int after = form.RepaintCount();
    form.SetDeviceErrorAndStatus({ 0x0000, 0x0020 });
    EXPECT_EQ(form.RepaintCount(), after) << "an equal pair repaints nothing";
}

// Error bit 7 reads as each model's window spells it.
TEST(ModelStatusForms, ErrorBitSevenIsEachModelsOwnText)
{
    TZorP350DeviceStatusANDErrorForm p350(nullptr, 1, 1);
    TZorKR610DeviceStatusANDErrorForm kr610(nullptr, 1, 2);
    // 0x0080 sets bit 7 alone, the same bit in both windows.
    p350.SetDeviceErrorAndStatus({ 0x0080, 0x0000 });
    kr610.SetDeviceErrorAndStatus({ 0x0080, 0x0000 });
    EXPECT_TRUE(Checked(p350.Errors_CheckListBox, 7));
    // The texts of the two windows differ by one letter and are compared exactly, so giving both
    // models one shared text would fail one of the checks.
    EXPECT_EQ(p350.Errors_CheckListBox->item(7)->text(), QStringLiteral("EEProm was initalized, Factory defaulted"));
    EXPECT_TRUE(Checked(kr610.Errors_CheckListBox, 7));
    EXPECT_EQ(kr610.Errors_CheckListBox->item(7)->text(), QStringLiteral("EEProm was initialized, Factory defaulted"));
}

TEST_F(P350StatusForm, CollapseAllFollowsTheRollOuts)
{
    form.show();
    form.Collapse_CheckBox->click();
    EXPECT_TRUE(form.IsAllFieldsCollapsed());
    EXPECT_TRUE(form.AdditionalDevStatusRoll->Collapsed());
    // Opening a single roll-out is enough to untick the box, and closing it again ticks it. The
    // box thus follows the roll-outs as well as driving them.
    form.DeviceStatus_Roll->SetCollapsed(false);
    EXPECT_FALSE(form.Collapse_CheckBox->isChecked());
    EXPECT_FALSE(form.IsAllFieldsCollapsed());
    form.DeviceStatus_Roll->SetCollapsed(true);
    EXPECT_TRUE(form.Collapse_CheckBox->isChecked());
    // The box is ticked at this point, so the click unticks it, which opens all the roll-outs.
    form.Collapse_CheckBox->click();
    EXPECT_TRUE(form.IsAllFieldsExpanded());
}

TEST_F(P350StatusForm, RefreshOnlyWhileEnabled)
{
    std::vector<std::pair<int, int>> asked;
    form.OnRefreshEvent = [&](TObject*, int node, int dev) { asked.emplace_back(node, dev); };
    form.SetRefreshEnabled(false);
    EXPECT_FALSE(form.RefreshGomb->isEnabled());
    // Calls the request directly, since a disabled button could not be clicked; the event must
    // stay silent on this way too.
    form.RequestRefresh();
    EXPECT_TRUE(asked.empty());
    form.SetRefreshEnabled(true);
    form.show();
    form.RefreshGomb->click();
    // Showing the window may ask for a refresh by itself, so the test looks at the last request
    // rather than at an exact count.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), std::make_pair(2, 5));
}

TEST_F(P350StatusForm, Command48BytesGiveTheFrameTexts)
{
    TAdditionalDevStatusAndErrorP350 holder;
    form.SetAdditionalStatusHolder(&holder);
    EXPECT_TRUE(form.AdditionalDevStatusRoll->isHidden()) << "a holder not in use keeps the roll-out hidden";

    // Each byte becomes one bit list: 0x02 is bit 1 of byte 0, 0x81 is bits 7 and 0 of byte 1, and
    // 0x04 is bit 2 of byte 5.
    const uint8_t bytes[6] = { 0x02, 0x81, 0x00, 0x20, 0x00, 0x04 };
    holder.BeginUpdate();
    // This setter also counts the byte as used, which gives it a hex text. After the loop bytes 0
    // to 5 are in use; the plain SetValue for byte 8 does not add to that.
    for (int b = 0; b < 6; ++b)
        holder.SetValueAndIncUsedByteNum(b, bytes[b]);
    holder.SetValue(8, 0x40); // standardized status 0: not in use, bits still shown
    holder.SetUsedOn(true);
    holder.EndUpdate();
    EXPECT_FALSE(form.AdditionalDevStatusRoll->isHidden());

    TH7DevAStatusErrorFrame* frame = form.HARTV7AdditionalStatusErrorFrm;
    EXPECT_EQ(frame->HexText(1), QStringLiteral("81"));
    EXPECT_TRUE(frame->HexEnabled(5));
    EXPECT_EQ(frame->HexText(5), QStringLiteral("04"));
    EXPECT_EQ(frame->HexText(8), QStringLiteral("-"));
    EXPECT_FALSE(frame->HexEnabled(8));
    // 0x40 is bit 6: the bit list shows it although the hex field reads "-".
    EXPECT_TRUE(Checked(frame->BitList(8), 6));

    QListWidget* level = frame->BitList(5);
    ASSERT_NE(level, nullptr);
    // The list of this byte has three rows, not eight; 0x04 ticks the last of them.
    ASSERT_EQ(level->count(), 3);
    EXPECT_FALSE(Checked(level, 0));
    EXPECT_FALSE(Checked(level, 1));
    EXPECT_TRUE(Checked(level, 2));
    // The tab at the end belongs to the text, as the comparison is exact.
    EXPECT_EQ(level->item(2)->text(), QStringLiteral("Level lost\t"));
    EXPECT_TRUE(Checked(frame->BitList(0), 1));
    EXPECT_EQ(frame->BitList(0)->item(1)->text(), QStringLiteral("Echo in near blocking range"));
    EXPECT_TRUE(Checked(frame->BitList(1), 7));
    EXPECT_EQ(frame->BitList(1)->item(7)->text(), QStringLiteral("EEProm was unitialized, Factory defaulted"));
    EXPECT_TRUE(frame->RollOut(0)->isEnabled());
    // Byte 14 was never given a value, so its roll-out stays disabled.
    EXPECT_FALSE(frame->RollOut(14)->isEnabled());

    // The holder is a local and dies before the fixture's form, so it has to be detached here; the
    // frame then falls back to "-".
    form.SetAdditionalStatusHolder(nullptr);
    EXPECT_EQ(frame->HexText(1), QStringLiteral("-"));
    EXPECT_TRUE(form.AdditionalDevStatusRoll->isHidden());
}

// A measurement window whose error refresher counts its calls.
class CountingMeasWindow : public TGenericMeasWFormGenGraphic {
public:
    CountingMeasWindow() : TGenericMeasWFormGenGraphic(nullptr, 1, 2, 0, 0, 0, 0) {}
    void DeviceErrorModeRefresh(bool on) override
    {
        ++Refreshes;
        // Passes the call on, so the window behaves as its base class does and is merely counted.
        TGenericMeasWFormGenGraphic::DeviceErrorModeRefresh(on);
    }
    int Refreshes = 0;
};

TEST(MeasWindowBase, WithoutANodeTheStatusSwitchOnlyMovesItsCheckBox)
{
    CountingMeasWindow w;
    EXPECT_FALSE(w.DeviceStatusWinOn());
    w.SetDeviceStatusWinOn(true);
    EXPECT_TRUE(w.ShowDeviceStatusCheckBox->isChecked());
    // The order of these three checks matters. With no node there is no status window, and asking
    // for its state is what unticks the box again.
    EXPECT_FALSE(w.DeviceStatusWinOn());
    EXPECT_FALSE(w.ShowDeviceStatusCheckBox->isChecked());

    // The mode starts off, so switching it off changes nothing and refreshes nothing. Of the two
    // calls with true that follow, only the first is a change, hence a count of 1.
    w.SetDeviceErrorModeOn(false);
    EXPECT_EQ(w.Refreshes, 0);
    w.SetDeviceErrorModeOn(true);
    w.SetDeviceErrorModeOn(true);
    EXPECT_EQ(w.Refreshes, 1);
    // State 3 lights the polling lamp and state 4 puts it out.
    w.RefreshPollingState(3);
    EXPECT_TRUE(w.PollingLed().Lit);
    w.RefreshPollingState(4);
    EXPECT_FALSE(w.PollingLed().Lit);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Node [01] - [00.00.000000] "));
}

TEST_F(NodeWindowsLine, P350PolledIntoItsWindowWhoseSwitchOpensTheStatusWindow)
{
    TZorHARTNetwork models(nullptr, 4);
    ASSERT_NO_FATAL_FAILURE(Start(models, sim::DeviceKind::P350));
    // Bit 9 of the error word. It must be set before polling, because the measurement window's
    // status text is expected to end with this error.
    device->SetExtraErrorBits(0x0200);
    auto* node = dynamic_cast<TDev_HARTZorTessamountP350*>(models.GetDevice_(0));
    ASSERT_NE(node, nullptr);

    models.ShowDeviceMeroAblak(0, 0, 0);
    auto* meas = dynamic_cast<THARTZorP350MeasWForm*>(node->DeviceMeasWin());
    ASSERT_NE(meas, nullptr);
    meas->show();
    // "-" is what the field shows before any value has arrived, so a different text means that
    // polling reached the window.
    ASSERT_NO_FATAL_FAILURE(PollOnce(models, [&] { return meas->PrimaryValue->text() != QStringLiteral("-"); }));
    const QString statusText = meas->StatusValue->text();
    EXPECT_TRUE(statusText.endsWith(QStringLiteral("Echo in near blocking range"))) << statusText.toStdString();
    EXPECT_TRUE(meas->windowTitle().startsWith(QStringLiteral("Node [04] - [61.A1.")));

    // Empties the record so that Sent(128) counts only requests made after the click.
    line->ClearRecords();
    meas->ShowDeviceStatusCheckBox->click();
    auto* status = dynamic_cast<TZorP350DeviceStatusANDErrorForm*>(node->DeviceStatusWin());
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(meas->DeviceStatusWinOn());
    EXPECT_TRUE(status->windowTitle().startsWith(QStringLiteral("Device Status... ( Node [04] - [61.A1.")));
    // The first showing asks for the status; the node reads it on the idle network.
    ASSERT_TRUE(RunUntil([&] { return Sent(128) >= 1 && !models.ActivityInProgress(); }, 20000));
    EXPECT_TRUE(Checked(status->Errors_CheckListBox, 9));
    EXPECT_EQ(status->DeviceErrorAndStatus().error, 0x0200);
    EXPECT_EQ(status->Errors_CheckListBox->item(9)->text(), QStringLiteral("Echo in near blocking range"));

    // While a batch runs the Refresh button is off and a request reads nothing.
    const size_t ends = runEnds.size();
    models.GetDevice(0)->PrepareMeasBatch();
    ASSERT_EQ(models.StartSingleBatchCommandList(0, sys_stat_ReadingDeviceData), nsr_Started);
    EXPECT_FALSE(status->RefreshGomb->isEnabled());
    node->RequestDeviceStatus(); // must leave the running batch alone
    // Exactly one more end is expected: the batch's own. Had the request started a run too, its
    // status read would not belong to this count.
    ASSERT_TRUE(RunUntil([&] { return runEnds.size() == ends + 1 && !models.ActivityInProgress(); }, 15000));
    EXPECT_EQ(runEnds.back(), false) << runErrors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(status->RefreshGomb->isEnabled());
    line->ClearRecords();
    status->RefreshGomb->click();
    // The second end is that of the refresh; together with the cleared record it proves that one
    // click sends command 128 once.
    ASSERT_TRUE(RunUntil([&] { return runEnds.size() == ends + 2 && !models.ActivityInProgress(); }, 15000));
    EXPECT_EQ(Sent(128), 1);

    // The check box closes it again.
    meas->ShowDeviceStatusCheckBox->click();
    // The node gives up the window here, so the status pointer must not be used past this line.
    EXPECT_EQ(node->DeviceStatusWin(), nullptr);
    EXPECT_FALSE(meas->DeviceStatusWinOn());
    models.HideDeviceMeroAblak(0);
}

TEST_F(NodeWindowsLine, MakersOtherDeviceBecomesAGenericMakerNodeAndIsPolled)
{
    TBaseHARTNetwork base(nullptr, 6);
    // Has to be set before Start, because detection creates the node and this function decides its
    // class.
    base.SetMakerGenericNodeMaker([](TBaseHARTNetwork* owner, int devIndex, int nodeID) {
        return std::make_unique<TDev_HartZorGeneric>(owner, devIndex, nodeID);
    });
    ASSERT_NO_FATAL_FAILURE(Start(base, sim::DeviceKind::ZorOther));
    auto* node = dynamic_cast<TDev_HartZorGeneric*>(base.GetDevice_(0));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetClassName(), QStringLiteral("ZorGeneric_Device"));
    ASSERT_NE(node->ZorGenericEngine(), nullptr);
    EXPECT_GT(node->DeviceParameterHolder()->Parameters()->Count(), 0);
    // The type code comes from the device's identification, which shows that the node was made
    // from the detected device.
    EXPECT_EQ(node->DeviceHARTEngine()->DeviceIdentData()->TypeID(), hartcodes::kDevTypeZB710);

    base.ShowDeviceMeroAblak(0, 0, 0);
    auto* meas = dynamic_cast<THARTZorGenericMeasWForm*>(node->DeviceMeasWin());
    ASSERT_NE(meas, nullptr);
    ASSERT_NO_FATAL_FAILURE(PollOnce(base, [&] { return meas->ValueText(0) != QStringLiteral("-"); }));
    EXPECT_NE(meas->ValueText(4), QStringLiteral("-"));

    // Its status window is the maker's generic one; on a network that is not
    // the program's it reads nothing.
    EXPECT_TRUE(node->IsDeviceHasStatusWindow());
    line->ClearRecords();
    meas->SetDeviceStatusWinOn(true);
    auto* status = dynamic_cast<TZorGenDeviceStatusANDErrorForm*>(node->DeviceStatusWin());
    ASSERT_NE(status, nullptr);
    // The status class with the additional status part derives from the plain one, so the cast
    // above would accept it too; this check rules it out.
    EXPECT_EQ(dynamic_cast<TZorGenDeviceStatusANDErrorWithBaseAStatusForm*>(status), nullptr);
    // A request that is never sent cannot be waited for, so the line runs for a while before the
    // count is checked to be zero.
    RunFor(300);
    EXPECT_FALSE(base.ActivityInProgress());
    EXPECT_EQ(Sent(128), 0);
    EXPECT_EQ(status->Errors_CheckListBox->item(0)->text(), QStringLiteral("No Input signal"));
    base.HideDeviceMeroAblak(0);
}

} // namespace
