#pragma once
// The "Network list" window: a tree of the PC, its networks and their
// devices. It keeps its own entry records, from which the tree is rebuilt
// whenever the window shows, and only reports what the user does; the owner
// changes networks and devices and feeds the window back.
#include "core/DelphiTypes.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QGroupBox;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

enum TItemTipusok : uint8_t { t_Root, t_Node, t_Device, t_mWin, t_progWin, t_calWin, t_Other, t_UnKnow };

// A network entry.
struct TNodeType {
    QString NodeCaption;
    int ID = 0;
    QString ComportNev;
    bool Enabled_stat = false;
    QString status;
    int DeviceNum = 0;
    bool expanded = false;
};

// A device entry; ID is the device's index in its network's list.
struct TDevType {
    int ID = 0;
    QString DevCaption;
    QString DeviceName;
    int NodeID = 0;
    uint8_t DevSAddress = 0;
    uint16_t DevManufactID = 0;
    uint16_t DevType_ID = 0;
    int DevID = 0;
    bool en_state = false;
    QString status;
    TDateTime TimeStamp = 0;
    bool expanded = false;
};

struct TVirtualListForListAndTreeViewItem {
    TItemTipusok item_type = t_UnKnow;
    QString item_caption_id;
    bool item_enabled = true;
    uint16_t index_ = 0;
    // The record the entry stands for (the root has none).
    std::unique_ptr<TNodeType> node;
    std::unique_ptr<TDevType> dev;
    bool torlendo_elem = false;
    int item_index_lv = -1;
    QTreeWidgetItem* tv_item_id = nullptr;
    bool expanded = false;
};

// Draws the tree's captions so that what tells entries apart stays in view: a
// caption too long for its room keeps its head (the number and the opening
// bracket: "Network 00 [", "2 [") and the end of what is in brackets, and
// loses the middle of that instead.
class TNetworkListCaptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The text drawn for the entry in the room the option gives it.
    QString ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    static QString ElideKeepingHead(const QString& caption, const QFontMetrics& metrics, int width);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class TNodeokListForm : public QWidget {
public:
    using TSenderEvent = std::function<void(QObject* Sender)>;
    using TNodeIDEvent = std::function<void(QObject* Sender, int NodeID)>;
    using TPermissionEvent = std::function<void(QObject* Sender, bool& Enabled)>;

    explicit TNodeokListForm(QWidget* owner = nullptr, bool VisualModeTreeView = true);
    ~TNodeokListForm() override;

    // Owner's commands ---------------------------------------------------------------
    void AddNode(int Node_ID, const QString& ComportNev, bool EnNode, int DevNum, const QString& status_str);
    void DelNodeID(int ID);
    void DelAllDeviceByNode(int Node_ID);
    void UpdateNodePortNevID(int ID, const QString& new_pnev);
    void UpdateNodeEnabledStateID(int id, bool state);
    void UpdateNodeDeviceNumID(int ID, int new_dev_num);
    void AddDeviceByNode(int Node_ID, int Dev_ID, const QString& DeviceName, bool enabled, const QString& status_str,
                         TDateTime TimeStamp);
    void UpdateDeviceCheckedState(int Node_ID, int Dev_ID, bool new_ch_state);
    void SetAddNetworkMenuEnabled(bool enabled);

    // Reads ---------------------------------------------------------------------------
    int NodesNum() const { return FNodesNum; }
    const TNodeType* FindNode(int Node_ID) const;
    const TDevType* FindDevice(int Node_ID, int Dev_ID) const;
    int DeviceCountOf(int Node_ID) const;
    // The networks "Del selected network" deletes: those ticked.
    std::vector<int> SelectedNodeIDs() const;
    const std::vector<std::unique_ptr<TVirtualListForListAndTreeViewItem>>& Records() const { return FVirtualItemsLista; }
    QTreeWidget* TreeView() const { return FTreeView; }
    QTreeWidgetItem* RootItem() const;
    QTreeWidgetItem* NodeItem(int Node_ID) const;
    QTreeWidgetItem* DeviceItem(int Node_ID, int Dev_ID) const;
    static QString NodeCaptionOf(int Node_ID, const QString& port);
    static QString DeviceCaptionOf(int Dev_ID, const QString& name);

    // The pop-up menu and its commands (also reachable from tests).
    QMenu* PopupMenu() const { return FPopupMenu; }
    void PreparePopupMenu();
    void AddNetworkClick();
    void DelNetworkClick();
    void DelAllNetworkClick();
    void DelSelectedNetworkClick();
    QAction* Action_AddNetwork = nullptr;
    QAction* Action_DelNetwork = nullptr;
    QAction* Action_DelAllNetwork = nullptr;
    QAction* Action_DelSelectedNetwork = nullptr;

    // Clears the tree and builds it again from the records.
    void RebuildTree();

    // The width the tree's entries need to be read whole.
    int CaptionsWidth() const;
    // Widens the panel the list is docked in until every entry shows whole,
    // with room the node windows do not need, up to two fifths of the main
    // window; never narrows it. A narrower panel keeps each caption's head
    // and end (TNetworkListCaptionDelegate).
    void FitToCaptions();

    std::function<void(QObject* Sender, int ChangeID, bool NewCheckedState)> OnNodesListFormOnChangeNodeCheckedState;
    std::function<void(QObject* Sender, int ChangeNodeID, int ChangeDevId, bool NewCheckedState)>
        OnNodesListFormOnChangeDeviceCheckedState;
    TNodeIDEvent OnNodeListFormOnDBClickATNodeItem;
    std::function<void(QObject* Sender, int NodeID, int DevID)> OnNodeListFormOnDBClickATDeviceItem;
    std::function<void(QObject* Sender, int NodeID, bool& EnabledDeleteNode)> OnNodeListFormCanDeleteNodeItem;
    TNodeIDEvent OnNodeListFormDeletedNodeItem;
    TPermissionEvent OnNodeListFormCanDeleteAllNodeItem;
    TSenderEvent OnNodeListFormDeletedAllNodeItem;
    TPermissionEvent OnNodesListFormOnDelSelectedNodeEnabled;
    TSenderEvent OnNodesListFormOnDelSelectedNodeComplete;
    TSenderEvent OnNodeListFormAddNetworkEvent;
    TSenderEvent OnNodeListFormOnClose;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TVirtualListForListAndTreeViewItem* FindNodeRecord(int Node_ID) const;
    TVirtualListForListAndTreeViewItem* FindDeviceRecord(int Node_ID, int Dev_ID) const;
    TVirtualListForListAndTreeViewItem* RecordOfItem(const QTreeWidgetItem* item) const;
    TVirtualListForListAndTreeViewItem* AppendRecord(TItemTipusok type, const QString& caption);
    QTreeWidgetItem* NewTreeItem(QTreeWidgetItem* parent, const QString& caption, int image, bool checked);
    void RemoveNode(int Node_ID, bool commanded);
    void MarkNodeAndDevices(TVirtualListForListAndTreeViewItem* nodeRecord);
    void DropMarkedRecords();
    void LowerNodeCount();
    void SetItemChecked(QTreeWidgetItem* item, bool checked);
    void ItemChanged(QTreeWidgetItem* item, int column);
    void ItemExpandedChanged(QTreeWidgetItem* item, bool expanded);
    void ItemDoubleClicked(QTreeWidgetItem* item);
    void CountCheckedNodes();
    void AttachTreeHandlers();
    void DetachTreeHandlers();

    std::vector<std::unique_ptr<TVirtualListForListAndTreeViewItem>> FVirtualItemsLista;
    QString FTreeViewRootName;
    bool FListViewOrTreeViewMode = true;
    uint16_t FIndex = 0;
    int FNodesNum = 0;
    int Level1_ItemNum = 0;
    int Level1_ChItemNum = 0;
    int Level1_NoChItemNum = 0;
    bool FKulsoParancsJott = false;
    bool FHandlersAttached = false;
    bool FFitPending = false;
    void FitToCaptionsSoon();
    QGroupBox* FGroupBox = nullptr;
    QTreeWidget* FTreeView = nullptr;
    QMenu* FPopupMenu = nullptr;
};
