// The scan dialog's address cells and the progress dialog's parts.
#include "windows/DeviceHozzaferesForm.h"
#include "app/ScanningNetworkForm.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Drives two dialogs directly, without a network or a device, and reads the results back through
// their getters. The scan dialog gets its address count first and then one update per address,
// each building on the cells left by the one before. The progress dialog keeps its title, message,
// bar and cancel button in one object, so its checks also depend on their order. For both, a
// button click reaches the owner through a callback that the test sets.
TEST(ScanningNetworkForm, AddressCellsShowWhatEachAddressGave)
{
    TScanningNetworkForm scan;
    // The argument is the last address, not a count: 3 gives four cells, for addresses 0 to 3, and
    // a bar maximum of 3.
    scan.InitState(3);
    EXPECT_EQ(scan.FoundDeviceStr(), QStringLiteral("__ __ __ __ "));
    EXPECT_EQ(scan.ProgressMaximum(), 3);
    struct Step {
        int position, state;
        QString cells;
    };
    // State 2 writes the address into its cell and state 1 writes xx. States 0 and 7 leave the
    // cell as it was, so address 2 stays blank.
    const Step steps[] = {
        {0, 2, QStringLiteral("00 __ __ __ ")},
        {1, 1, QStringLiteral("00 xx __ __ ")},
        {2, 0, QStringLiteral("00 xx __ __ ")},
        {3, 2, QStringLiteral("00 xx __ 03 ")},
        {2, 7, QStringLiteral("00 xx __ 03 ")},
        {9, 2, QStringLiteral("00 xx __ 03 ")}, // beyond the cells: only the label moves
    };
    for (const Step& s : steps) {
        scan.UpdateLabelsAndProgressBar(QStringLiteral("step %1").arg(s.position), s.position, s.state);
        EXPECT_EQ(scan.FoundDeviceStr(), s.cells) << s.position;
        EXPECT_EQ(scan.MessageText(), QStringLiteral("step %1").arg(s.position));
    }
    // Position 9 in the last step must not carry the bar past its maximum of 3.
    EXPECT_EQ(scan.ProgressPosition(), 3);
}

TEST(ScanningNetworkForm, AbortActsOnlyWithAHandler)
{
    TScanningNetworkForm scan;
    scan.UpdateLabels(QStringLiteral("busy"));
    // No handler is set yet, so the click must neither crash nor announce an abort that nobody
    // would carry out.
    scan.AbortButton()->click();
    EXPECT_EQ(scan.MessageText(), QStringLiteral("busy"));
    int aborts = 0;
    scan.OnAbortNetworkScanning = [&](QObject*) { ++aborts; };
    scan.AbortButton()->click();
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(scan.MessageText(), QStringLiteral("The aborting in progress..."));
}

TEST(DeviceHozzaferesForm, TitleMessageBarAndCancel)
{
    TDeviceHozzaferesForm form;
    // A null title brings up the default text instead of an empty caption.
    form.SetMessageTitle(QString());
    EXPECT_EQ(form.MessageTitle(), QStringLiteral("Device read / write in progress..."));
    form.SetMessageTitle(QStringLiteral("Reading"));
    EXPECT_EQ(form.MessageTitle(), QStringLiteral("Reading"));

    form.SetFixedOneCycleMessage(QStringLiteral("first"));
    // The fixed message replaces just the next text: "a" is swallowed, while "b" shows normally.
    form.SetMessageStr(QStringLiteral("a"));
    EXPECT_EQ(form.MessageStr(), QStringLiteral("first"));
    form.SetMessageStr(QStringLiteral("b"));
    EXPECT_EQ(form.MessageStr(), QStringLiteral("b"));

    // A hidden bar keeps its range; a shown one follows the updates.
    form.SetProgressBarState(10, false);
    form.UpdateForm(QStringLiteral("c"), 4, 20);
    EXPECT_EQ(form.ProgressMaximum(), 10);
    EXPECT_EQ(form.ProgressPosition(), 0);
    form.SetProgressBarState(10, true);
    form.UpdateForm(QStringLiteral("d"), 4, 20);
    EXPECT_EQ(form.ProgressMaximum(), 20);
    EXPECT_EQ(form.ProgressPosition(), 4);
    form.UpdateProgressbarMax(8);
    EXPECT_EQ(form.ProgressMaximum(), 8);

    form.SetCancelAbortGombVisible(true);
    EXPECT_TRUE(form.GetCancelAbortGombVisible());
    // Showing the button makes the dialog 37 pixels taller, and hiding it below must return the
    // height to 143.
    EXPECT_EQ(form.height(), 180);
    int aborts = 0;
    form.OnAbortRequest = [&](QObject*) { ++aborts; };
    form.CancelButton()->click();
    EXPECT_EQ(aborts, 1);
    EXPECT_EQ(form.MessageStr(), QStringLiteral("The aborting in progress"));
    form.SetCancelAbortGombVisible(false);
    EXPECT_EQ(form.height(), 143);
}

} // namespace
