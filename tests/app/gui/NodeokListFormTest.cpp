// The network list window: networks and devices in the tree, check marks,
// removals with and without questions, and the rebuild when it shows again.
#include "GuiWait.h"
#include "app/NodeokListForm.h"

#include <QAction>
#include <QDockWidget>
#include <QGroupBox>
#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Holds the window under test and writes down what it reports. A check mark event becomes a short
// string: "2:1" is network 2 ticked, "0/1:0" is device 1 of network 0 unticked.
class NetworkList : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.OnNodesListFormOnChangeNodeCheckedState = [this](QObject*, int id, bool on) {
            nodeChecks << QStringLiteral("%1:%2").arg(id).arg(on);
        };
        list.OnNodesListFormOnChangeDeviceCheckedState = [this](QObject*, int node, int dev, bool on) {
            deviceChecks << QStringLiteral("%1/%2:%3").arg(node).arg(dev).arg(on);
        };
        // Stands in for the owner. The form reports the deletion and the handler answers with
        // DelNodeID, which must not report again, or the two would call each other without end.
        list.OnNodeListFormDeletedNodeItem = [this](QObject*, int id) {
            deleted << id;
            // The owner removes the network as it would: a command, no question.
            list.DelNodeID(id);
        };
    }
    // Three networks, the first two with two devices each.
    void Fill()
    {
        list.AddNode(0, QStringLiteral("/dev/ttyUSB0"), true, 0, QString());
        list.AddNode(1, QStringLiteral("/dev/ttyUSB1"), true, 0, QString());
        // This network differs from the others in two ways that tests rely on: it starts unticked
        // and has no devices. Ticking the root therefore reports only network 2, and deleting the
        // selected networks leaves only network 2.
        list.AddNode(2, QStringLiteral("/dev/ttyS0"), false, 0, QString());
        for (int node = 0; node < 2; ++node)
            for (int dev = 0; dev < 2; ++dev)
                list.AddDeviceByNode(node, dev, QStringLiteral("TAG%1%2").arg(node).arg(dev), false, QString(), 0);
    }
    Qt::CheckState Check(QTreeWidgetItem* item) const { return item->checkState(0); }

    TNodeokListForm list;
    QStringList nodeChecks, deviceChecks;
    QList<int> deleted;
};

TEST_F(NetworkList, LongPortNamesShowTheirDistinguishingEnd)
{
    const QString base = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0-demo-line");
    // Port names end in 1, 2 and 3 and are otherwise equal, so the last digit is what a cut
    // caption must still show.
    for (int node = 0; node < 3; ++node)
        list.AddNode(node, base + QString::number(node + 1), true, 0, QString());
    list.resize(220, 300);
    list.show();
    list.TreeView()->expandAll();
    Spin(50);
    // Only the right end of each row: there the lines must differ.
    QList<QImage> ends;
    for (int node = 0; node < 3; ++node) {
        QTreeWidgetItem* item = list.NodeItem(node);
        EXPECT_EQ(item->toolTip(0), item->text(0)) << "the whole caption on hover";
        const QRect row = list.TreeView()->visualItemRect(item);
        // visualItemRect is empty for a row that is not laid out, for instance under a collapsed
        // parent, and there would be nothing to compare.
        ASSERT_FALSE(row.isEmpty());
        const int viewWidth = list.TreeView()->viewport()->width();
        ASSERT_GT(list.TreeView()->fontMetrics().horizontalAdvance(item->text(0)), viewWidth) << "long enough to be cut";
        // A strip 50 pixels wide that stops 10 pixels before the right edge. It leaves out the
        // start of the caption, where the network number differs anyway and would hide a lost
        // ending.
        const QRect end(viewWidth - 60, row.top(), 50, row.height());
        ends << list.TreeView()->viewport()->grab(end).toImage();
    }
    // All three pairs are needed: that 0 differs from 1 and 1 from 2 does not tell whether 0 and 2
    // differ.
    EXPECT_NE(ends[0], ends[1]);
    EXPECT_NE(ends[1], ends[2]);
    EXPECT_NE(ends[0], ends[2]);
    // Saves a picture for viewing only when the environment variable names a file. An ordinary run
    // skips this.
    if (const QString shot = qEnvironmentVariable("TARVO_NETWORK_LIST_SCREENSHOT"); !shot.isEmpty()) {
        EXPECT_TRUE(list.grab().save(shot));
    }
    list.hide();
}

TEST(NetworkListTitle, SaidOnceWhetherInItsPanelOrAlone)
{
    QDockWidget panel;
    panel.setWindowTitle(QStringLiteral("Network list"));
    // The dock widget owns the form as its parent, so the form goes with the panel and needs no
    // delete.
    auto* docked = new TNodeokListForm(&panel);
    panel.setWidget(docked);
    panel.show();
    // The dock's own title bar already says the name, so the group box inside stays untitled.
    EXPECT_TRUE(docked->findChild<QGroupBox*>()->title().isEmpty());
    panel.hide();

    TNodeokListForm alone;
    alone.show();
    EXPECT_EQ(alone.findChild<QGroupBox*>()->title(), QStringLiteral("Network list"));
    alone.hide();
}

TEST_F(NetworkList, NetworksAndDevicesShowUnderTheRootWithTheirCaptions)
{
    Fill();
    EXPECT_EQ(list.RootItem()->text(0), QStringLiteral("HOST PC"));
    ASSERT_EQ(list.RootItem()->childCount(), 3);
    EXPECT_EQ(list.NodeItem(0)->text(0), QStringLiteral("Network 00 [/dev/ttyUSB0]"));
    EXPECT_EQ(list.NodeItem(2)->text(0), QStringLiteral("Network 02 [/dev/ttyS0]"));
    // Device numbers start at 0 in the calls but at 1 in the caption, so device 1 reads "2".
    // Network numbers are shown as they are, padded to two digits.
    EXPECT_EQ(list.DeviceItem(1, 1)->text(0), QStringLiteral("2 [TAG11]"));
    EXPECT_EQ(list.DeviceItem(1, 1)->parent(), list.NodeItem(1));
    EXPECT_EQ(Check(list.NodeItem(0)), Qt::Checked);
    EXPECT_EQ(Check(list.NodeItem(2)), Qt::Unchecked);
    EXPECT_EQ(list.NodesNum(), 3);
    // Adding a device collapses its network.
    EXPECT_FALSE(list.NodeItem(0)->isExpanded());
    // Fill() added two ticked networks, yet nothing was recorded: marks set by the program are not
    // user changes.
    EXPECT_TRUE(nodeChecks.isEmpty());

    list.UpdateNodePortNevID(2, QStringLiteral("/dev/rfcomm0"));
    EXPECT_EQ(list.NodeItem(2)->text(0), QStringLiteral("Network 02 [/dev/rfcomm0]"));
    list.UpdateNodeDeviceNumID(0, 2);
    EXPECT_EQ(list.FindNode(0)->DeviceNum, 2);
}

TEST_F(NetworkList, ANewDetectionReplacesTheDevicesNumberedFromOne)
{
    Fill();
    list.DelAllDeviceByNode(0);
    EXPECT_EQ(list.NodeItem(0)->childCount(), 0);
    EXPECT_EQ(list.DeviceCountOf(0), 0);
    // The devices are counted in the tree, in DeviceCountOf and in the record's DeviceNum, and
    // clearing a network must bring all three to zero. Network 1 keeps its two.
    EXPECT_EQ(list.FindNode(0)->DeviceNum, 0);
    EXPECT_EQ(list.DeviceCountOf(1), 2);
    list.AddDeviceByNode(0, 0, QStringLiteral("NEW"), false, QString(), 0);
    EXPECT_EQ(list.DeviceItem(0, 0)->text(0), QStringLiteral("1 [NEW]"));
    // Unknown networks are ignored.
    list.AddDeviceByNode(7, 0, QStringLiteral("X"), false, QString(), 0);
    list.DelAllDeviceByNode(7);
    EXPECT_EQ(list.DeviceItem(7, 0), nullptr);
}

TEST_F(NetworkList, CheckMarksReportUserChangesOnlyAndFollowTheRoot)
{
    Fill();
    // From the program: no event.
    list.UpdateDeviceCheckedState(0, 1, true);
    EXPECT_EQ(Check(list.DeviceItem(0, 1)), Qt::Checked);
    EXPECT_TRUE(deviceChecks.isEmpty());
    // By the user: an event.
    list.DeviceItem(0, 0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(deviceChecks, QStringList{QStringLiteral("0/0:1")});

    // Ticking the root ticks every network.
    list.RootItem()->setCheckState(0, Qt::Checked);
    // Networks 0 and 1 were ticked already, so only network 2 changes and reports.
    EXPECT_EQ(nodeChecks, QStringList{QStringLiteral("2:1")});
    for (int id = 0; id < 3; ++id)
        EXPECT_EQ(Check(list.NodeItem(id)), Qt::Checked);
    // Unticking the last ticked network unticks the root.
    nodeChecks.clear();
    list.NodeItem(0)->setCheckState(0, Qt::Unchecked);
    // The root stays ticked while at least one network is: 1 and 2 still are at this point.
    EXPECT_EQ(Check(list.RootItem()), Qt::Checked);
    list.NodeItem(1)->setCheckState(0, Qt::Unchecked);
    list.NodeItem(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(Check(list.RootItem()), Qt::Unchecked);
    // Exactly three entries, so the root's own unticking sent no further network events.
    EXPECT_EQ(nodeChecks, (QStringList{QStringLiteral("0:0"), QStringLiteral("1:0"), QStringLiteral("2:0")}));
}

TEST_F(NetworkList, OwnerRemovalAsksNothingAndTakesTheDevices)
{
    Fill();
    int questions = 0;
    list.OnNodeListFormCanDeleteNodeItem = [&](QObject*, int, bool&) { ++questions; };
    // The current row is a device inside the network about to go, so the removal also has to cope
    // with losing the current item.
    list.TreeView()->setCurrentItem(list.DeviceItem(1, 0));
    list.DelNodeID(1);
    EXPECT_EQ(questions, 0);
    // A removal ordered by the owner is not reported back to it.
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_EQ(list.NodeItem(1), nullptr);
    EXPECT_EQ(list.DeviceItem(1, 0), nullptr);
    EXPECT_EQ(list.DeviceCountOf(1), 0);
    EXPECT_EQ(list.NodesNum(), 2);
    list.DelNodeID(1); // no longer listed
    EXPECT_EQ(list.NodesNum(), 2);
}

TEST_F(NetworkList, DeletingFromTheMenuAsksAndReports)
{
    Fill();
    struct Case {
        const char* name;
        bool allow;
    };
    // The refused case must run first: it leaves network 0 in place for the allowed one.
    for (const Case c : {Case{"refused", false}, Case{"allowed", true}}) {
        SCOPED_TRACE(c.name);
        int questions = 0;
        list.OnNodeListFormCanDeleteNodeItem = [&](QObject*, int id, bool& enabled) {
            ++questions;
            EXPECT_EQ(id, 0);
            enabled = c.allow;
        };
        list.TreeView()->setCurrentItem(list.NodeItem(0));
        // Sets which menu actions are enabled from the current row and the marks, so it has to be
        // called again after each change of these.
        list.PreparePopupMenu();
        EXPECT_TRUE(list.Action_DelNetwork->isEnabled());
        list.DelNetworkClick();
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(list.NodeItem(0) == nullptr, c.allow);
        EXPECT_EQ(deleted, c.allow ? QList<int>{0} : QList<int>{});
    }
    list.TreeView()->setCurrentItem(list.DeviceItem(1, 0));
    list.PreparePopupMenu();
    EXPECT_FALSE(list.Action_DelNetwork->isEnabled());
}

TEST_F(NetworkList, DeleteSelectedRemovesTheTickedNetworksAskingOnce)
{
    Fill();
    int questions = 0, completes = 0;
    // The handler counts the question and leaves the bool alone. The deletion still goes ahead, so
    // the value handed in already means yes.
    list.OnNodesListFormOnDelSelectedNodeEnabled = [&](QObject*, bool&) { ++questions; };
    list.OnNodesListFormOnDelSelectedNodeComplete = [&](QObject*) { ++completes; };
    list.PreparePopupMenu();
    EXPECT_TRUE(list.Action_DelSelectedNetwork->isEnabled());
    list.DelSelectedNetworkClick();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(completes, 1);
    // One question and one completion cover both networks, but each is still reported on its own,
    // in order.
    EXPECT_EQ(deleted, (QList<int>{0, 1}));
    EXPECT_EQ(list.NodesNum(), 1);
    EXPECT_EQ(list.RootItem()->childCount(), 1);
    EXPECT_NE(list.NodeItem(2), nullptr);
    // Neither count can be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(list.DeviceCountOf(0) + list.DeviceCountOf(1), 0);
    list.PreparePopupMenu();
    // Network 2 is still listed but unticked, which leaves nothing to delete by selection.
    EXPECT_FALSE(list.Action_DelSelectedNetwork->isEnabled());
}

TEST_F(NetworkList, DeleteAllReportsEachNetworkThenAll)
{
    Fill();
    int all = 0;
    list.OnNodeListFormDeletedAllNodeItem = [&](QObject*) { ++all; };
    list.DelAllNetworkClick();
    // Network 2 is among them, so this command does not look at the check marks.
    EXPECT_EQ(deleted, (QList<int>{0, 1, 2}));
    EXPECT_EQ(all, 1);
    EXPECT_EQ(list.NodesNum(), 0);
    // One record is left with no network listed: Records() holds one entry more than NodesNum()
    // counts.
    EXPECT_EQ(list.Records().size(), 1u);
    EXPECT_EQ(list.RootItem()->childCount(), 0);
    list.PreparePopupMenu();
    EXPECT_FALSE(list.Action_DelAllNetwork->isEnabled());
}

TEST_F(NetworkList, ShowingAgainRebuildsWithTheSameMarksAndExpandedStates)
{
    Fill();
    list.show();
    // Has to come after Fill(), because adding a device collapses its network.
    list.NodeItem(1)->setExpanded(true);
    list.DeviceItem(1, 1)->setCheckState(0, Qt::Checked);
    list.hide();
    list.show();
    // Items are looked up anew by number after the rebuild. A pointer kept from before hide()
    // could belong to a deleted row.
    EXPECT_TRUE(list.NodeItem(1)->isExpanded());
    EXPECT_FALSE(list.NodeItem(0)->isExpanded());
    EXPECT_EQ(Check(list.DeviceItem(1, 1)), Qt::Checked);
    EXPECT_EQ(Check(list.NodeItem(2)), Qt::Unchecked);
    EXPECT_EQ(list.NodeItem(1)->childCount(), 2);
    // Only the user's own tick is recorded. Had the rebuild reported the mark it restored, "1/1:1"
    // would be here twice.
    EXPECT_EQ(deviceChecks, QStringList{QStringLiteral("1/1:1")});
}

TEST_F(NetworkList, AddNetworkAndDoubleClicksGoToTheOwner)
{
    Fill();
    QStringList seen;
    list.OnNodeListFormAddNetworkEvent = [&](QObject*) { seen << QStringLiteral("add"); };
    list.OnNodeListFormOnDBClickATNodeItem = [&](QObject*, int id) { seen << QStringLiteral("node %1").arg(id); };
    list.OnNodeListFormOnDBClickATDeviceItem = [&](QObject*, int id, int dev) { seen << QStringLiteral("dev %1/%2").arg(id).arg(dev); };
    EXPECT_FALSE(list.Action_AddNetwork->isEnabled());
    // QAction::trigger() does nothing on a disabled action, so without this line the "add" entry
    // would never be recorded.
    list.SetAddNetworkMenuEnabled(true);
    list.Action_AddNetwork->trigger();
    // The tree's signal is emitted directly, which tests the routing by kind of row without
    // depending on mouse positions.
    emit list.TreeView()->itemDoubleClicked(list.NodeItem(2), 0);
    emit list.TreeView()->itemDoubleClicked(list.DeviceItem(0, 1), 0);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("add"), QStringLiteral("node 2"), QStringLiteral("dev 0/1")}));
}

} // namespace
