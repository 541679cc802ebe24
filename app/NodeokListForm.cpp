/*
 * Shows a host's networks and their devices as a checkable tree and reports the user's actions to
 * an owner through optional callbacks. The data lives in a flat record list, FVirtualItemsLista,
 * whose first entry is the root; each record holds a pointer to its tree item, and the tree can be
 * rebuilt from the records at any time. Owner commands change the record first and the item
 * second, so the change signal that follows finds nothing new and is not echoed back. Removal has
 * two steps: records are marked with torlendo_elem, which hides them from the lookups, and erased
 * later. FHandlersAttached mutes the check and expand handlers while code edits the tree.
 */
#include "app/NodeokListForm.h"

#include "controls/ProgramIconsView.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGroupBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum TTreeImage { img_Root = 0, img_Network = 1, img_Device = 2 };

// Any value other than root or network gets the device icon.
QIcon TreeIcon(int image)
{
    switch (image) {
    case img_Root: return ProgramIcon(QStringLiteral("tree_root"));
    case img_Network: return ProgramIcon(QStringLiteral("tree_network"));
    default: return ProgramIcon(QStringLiteral("tree_device"));
    }
}

} // namespace

// The root record must be the first one appended: RootItem() takes the front of the list, and
// loops that spare the root start at index 1. The tree's signals are connected once, here, and
// stay connected; FHandlersAttached decides whether check and expand changes are acted on, and it
// is turned on after the root item is complete.
TNodeokListForm::TNodeokListForm(QWidget* owner, bool VisualModeTreeView)
    : QWidget(owner)
    , FListViewOrTreeViewMode(VisualModeTreeView)
{
    setObjectName(QStringLiteral("NodeokListForm"));
    setWindowTitle(tr("Network list"));
    FTreeViewRootName = tr("HOST PC");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    FGroupBox = new QGroupBox(tr("Network list"), this);
    auto* boxLayout = new QVBoxLayout(FGroupBox);
    FTreeView = new QTreeWidget(FGroupBox);
    FTreeView->setObjectName(QStringLiteral("NodeTreeView"));
    FTreeView->setHeaderHidden(true);
    FTreeView->setColumnCount(1);
    FTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Long port paths differ at their end, networks by their number: keep both in view.
    FTreeView->setItemDelegate(new TNetworkListCaptionDelegate(FTreeView));
    // A selected node stays marked when the tree loses the focus.
    FTreeView->setStyleSheet(QStringLiteral(
        "QTreeWidget::item:selected:!active { background: palette(highlight); color: palette(base); }"));
    boxLayout->addWidget(FTreeView);
    layout->addWidget(FGroupBox);

    FPopupMenu = new QMenu(this);
    Action_AddNetwork = FPopupMenu->addAction(tr("Add network"), this, [this] { AddNetworkClick(); });
    FPopupMenu->addSeparator();
    Action_DelNetwork = FPopupMenu->addAction(tr("Del network"), this, [this] { DelNetworkClick(); });
    Action_DelAllNetwork = FPopupMenu->addAction(tr("Del all network"), this, [this] { DelAllNetworkClick(); });
    Action_DelSelectedNetwork
        = FPopupMenu->addAction(tr("Del selected network"), this, [this] { DelSelectedNetworkClick(); });
    // Stays disabled until the owner calls SetAddNetworkMenuEnabled(); PreparePopupMenu() does not
    // touch this action.
    Action_AddNetwork->setEnabled(false);
    // The entries are enabled just before each showing, from the current row and the check counts.
    // The position arrives in viewport coordinates, so the viewport does the mapping.
    connect(FTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PreparePopupMenu();
        FPopupMenu->popup(FTreeView->viewport()->mapToGlobal(pos));
    });

    connect(FTreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) { ItemChanged(item, column); });
    connect(FTreeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { ItemExpandedChanged(item, true); });
    connect(FTreeView, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { ItemExpandedChanged(item, false); });
    connect(FTreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { ItemDoubleClicked(item); });

    TVirtualListForListAndTreeViewItem* root = AppendRecord(t_Root, FTreeViewRootName);
    root->expanded = true;
    root->tv_item_id = NewTreeItem(nullptr, FTreeViewRootName, img_Root, false);
    root->tv_item_id->setExpanded(true);
    AttachTreeHandlers();
    resize(240, 400);
}

// Shortens a caption but keeps everything up to and including the first '[', and cuts the rest in
// its middle. "Network 03 [/dev/ttyUSB0]" keeps the 12 characters "Network 03 [" and may end up as
// "Network 03 [/de…SB0]", so both the number and the end of the port stay readable.
QString TNetworkListCaptionDelegate::ElideKeepingHead(const QString& caption, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(caption) <= width)
        return caption;
    const qsizetype bracket = caption.indexOf(QLatin1Char('['));
    const QString head = bracket >= 0 ? caption.left(bracket + 1) : QString();
    const int room = width - metrics.horizontalAdvance(head);
    // Without a bracket, or when less than an ellipsis and two letters would fit after the head,
    // the whole caption is cut at its right end instead.
    if (head.isEmpty() || room < metrics.horizontalAdvance(QStringLiteral("\u2026xx")))
        return metrics.elidedText(caption, Qt::ElideRight, width);
    return head + metrics.elidedText(caption.mid(head.size()), Qt::ElideMiddle, room);
}

// The base call must come first: it fills in the full caption and the icon, from which the style
// then works out the text rectangle.
void TNetworkListCaptionDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QWidget* view = option->widget;
    const QStyle* style = view ? view->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, option, view);
    // The style's own margin inside the text rectangle.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    option->text = ElideKeepingHead(option->text, option->fontMetrics, text.width() - 2 * margin);
    // The text already fits, so the style must not shorten it a second time and cut off the end
    // that was kept.
    option->textElideMode = Qt::ElideNone;
}

// Runs the same steps as painting on a copy of the option, so the result is the caption as
// shortened for that rectangle.
QString TNetworkListCaptionDelegate::ShownText(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    return copy.text;
}

TNodeokListForm::~TNodeokListForm()
{
    // The tree is a child widget and is destroyed after this body, so the handlers are muted
    // first.
    DetachTreeHandlers();
}

// The number is padded to two digits: ID 3 on COM4 gives "Network 03 [COM4]", while ID 120 keeps
// its three digits.
QString TNodeokListForm::NodeCaptionOf(int Node_ID, const QString& port)
{
    return tr("Network") + QStringLiteral(" %1 [%2]").arg(Node_ID, 2, 10, QLatin1Char('0')).arg(port);
}

// Device IDs count from 0 and are shown from 1: ID 0 gives "1 [name]".
QString TNodeokListForm::DeviceCaptionOf(int Dev_ID, const QString& name)
{
    return QStringLiteral("%1 [%2]").arg(Dev_ID + 1).arg(name);
}

// Records ---------------------------------------------------------------------------

TVirtualListForListAndTreeViewItem* TNodeokListForm::AppendRecord(TItemTipusok type, const QString& caption)
{
    auto record = std::make_unique<TVirtualListForListAndTreeViewItem>();
    record->item_type = type;
    record->item_caption_id = caption;
    record->index_ = FIndex++;
    FVirtualItemsLista.push_back(std::move(record));
    return FVirtualItemsLista.back().get();
}

// The first match wins, and marked records are passed over. A network that is being removed
// therefore counts as gone here, even before DropMarkedRecords() erases it.
TVirtualListForListAndTreeViewItem* TNodeokListForm::FindNodeRecord(int Node_ID) const
{
    for (const auto& r : FVirtualItemsLista)
        if (r->item_type == t_Node && !r->torlendo_elem && r->node && r->node->ID == Node_ID)
            return r.get();
    return nullptr;
}

TVirtualListForListAndTreeViewItem* TNodeokListForm::FindDeviceRecord(int Node_ID, int Dev_ID) const
{
    for (const auto& r : FVirtualItemsLista)
        if (r->item_type == t_Device && !r->torlendo_elem && r->dev && r->dev->NodeID == Node_ID && r->dev->ID == Dev_ID)
            return r.get();
    return nullptr;
}

// Compares addresses without reading the item. The null check matters, because records whose item
// was deleted hold a null pointer and would otherwise match.
TVirtualListForListAndTreeViewItem* TNodeokListForm::RecordOfItem(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    for (const auto& r : FVirtualItemsLista)
        if (r->tv_item_id == item && !r->torlendo_elem)
            return r.get();
    return nullptr;
}

// The pointer belongs to the record list; it must not be kept past the removal of the network.
const TNodeType* TNodeokListForm::FindNode(int Node_ID) const
{
    const auto* r = FindNodeRecord(Node_ID);
    return r ? r->node.get() : nullptr;
}

const TDevType* TNodeokListForm::FindDevice(int Node_ID, int Dev_ID) const
{
    const auto* r = FindDeviceRecord(Node_ID, Dev_ID);
    return r ? r->dev.get() : nullptr;
}

// Counts the device records themselves. The node's DeviceNum is a separate number, given by the
// owner, and may differ.
int TNodeokListForm::DeviceCountOf(int Node_ID) const
{
    return int(std::count_if(FVirtualItemsLista.begin(), FVirtualItemsLista.end(), [Node_ID](const auto& r) {
        return r->item_type == t_Device && !r->torlendo_elem && r->dev->NodeID == Node_ID;
    }));
}

// The list is never empty after the constructor, and the root is never marked, so front() is
// always the root record.
QTreeWidgetItem* TNodeokListForm::RootItem() const
{
    return FVirtualItemsLista.front()->tv_item_id;
}

QTreeWidgetItem* TNodeokListForm::NodeItem(int Node_ID) const
{
    const auto* r = FindNodeRecord(Node_ID);
    return r ? r->tv_item_id : nullptr;
}

QTreeWidgetItem* TNodeokListForm::DeviceItem(int Node_ID, int Dev_ID) const
{
    const auto* r = FindDeviceRecord(Node_ID, Dev_ID);
    return r ? r->tv_item_id : nullptr;
}

// Creates the item under `parent`, or at the top level for null. Each setter below may emit
// itemChanged, so the handlers are muted meanwhile; the former flag value is put back rather than
// set to true, which keeps them muted when RebuildTree() calls this.
QTreeWidgetItem* TNodeokListForm::NewTreeItem(QTreeWidgetItem* parent, const QString& caption, int image, bool checked)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTreeView);
    const bool wasAttached = FHandlersAttached;
    FHandlersAttached = false; // a new item is no user change
    item->setText(0, caption);
    item->setToolTip(0, caption);
    item->setIcon(0, TreeIcon(image));
    item->setData(0, Qt::UserRole, image);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    FHandlersAttached = wasAttached;
    FitToCaptionsSoon();
    return item;
}

// Walks all items, those under collapsed branches too, and returns the widest indentation plus
// caption. With a decorated root the depth is 1 for the root, 2 for a network and 3 for a device,
// so at an indentation of 20 a device caption 120 wide needs 180.
int TNodeokListForm::CaptionsWidth() const
{
    // A plain delegate measures the whole caption (ours would elide it to its room).
    QStyledItemDelegate plain;
    QStyleOptionViewItem option;
    option.initFrom(FTreeView->viewport());
    option.widget = FTreeView;
    option.font = FTreeView->font();
    option.fontMetrics = FTreeView->fontMetrics();
    const int icon = FTreeView->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, FTreeView);
    option.decorationSize = FTreeView->iconSize().isValid() ? FTreeView->iconSize() : QSize(icon, icon);
    int widest = 0;
    for (QTreeWidgetItemIterator it(FTreeView); *it; ++it) {
        int depth = FTreeView->rootIsDecorated() ? 1 : 0;
        for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        const int width = plain.sizeHint(option, FTreeView->indexFromItem(*it)).width();
        widest = std::max(widest, depth * FTreeView->indentation() + width);
    }
    return widest;
}

// Adding many items asks for a fit each time; the pending flag folds these into one run when the
// event loop is next reached. The timer is bound to this form, so nothing runs once the form is
// gone.
void TNodeokListForm::FitToCaptionsSoon()
{
    if (FFitPending)
        return;
    FFitPending = true;
    QTimer::singleShot(0, this, [this] { FitToCaptions(); });
}

// Widens the dock that directly holds this form, and never narrows it. Example: captions need 300,
// the viewport has 210, so 90 are missing; the central area is 700 wide and its widest visible
// window wants 650, which leaves 50; a dock of 240 then grows to 290, below the cap of 400 in a
// main window 1000 wide.
void TNodeokListForm::FitToCaptions()
{
    // Cleared before the early returns, otherwise one skipped run would block every later fit.
    FFitPending = false;
    auto* dock = qobject_cast<QDockWidget*>(parentWidget());
    auto* main = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (!main || dock->isFloating() || !dock->isVisible())
        return;
    int missing = CaptionsWidth() - FTreeView->viewport()->width();
    // Only room the node windows do not need: their tool bars stay whole.
    if (auto* area = qobject_cast<QMdiArea*>(main->centralWidget())) {
        int needed = 0;
        for (const QMdiSubWindow* sub : area->subWindowList())
            if (sub->isVisible())
                needed = std::max(needed, sub->sizeHint().width());
        missing = std::min(missing, area->viewport()->width() - needed);
    }
    if (missing <= 0)
        return;
    // The dock may take at most two fifths of the main window. If it is already wider than that,
    // the test below leaves it alone.
    const int wanted = std::min(dock->width() + missing, main->width() * 2 / 5);
    if (wanted > dock->width())
        main->resizeDocks({ dock }, { wanted }, Qt::Horizontal);
}

// A real change emits itemChanged and so reaches ItemChanged() while the handlers are attached.
// Callers that must not trigger the owner's callback store the new state in the record first.
void TNodeokListForm::SetItemChecked(QTreeWidgetItem* item, bool checked)
{
    if (item)
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Owner's commands ---------------------------------------------------------------------

void TNodeokListForm::AddNode(int Node_ID, const QString& ComportNev, bool EnNode, int DevNum, const QString& status_str)
{
    const QString caption = NodeCaptionOf(Node_ID, ComportNev);
    TVirtualListForListAndTreeViewItem* record = AppendRecord(t_Node, caption);
    record->node = std::make_unique<TNodeType>();
    record->node->NodeCaption = caption;
    record->node->ID = Node_ID;
    record->node->ComportNev = ComportNev;
    record->node->Enabled_stat = EnNode;
    record->node->status = status_str;
    record->node->DeviceNum = DevNum;
    ++FNodesNum;
    record->tv_item_id = NewTreeItem(RootItem(), caption, img_Network, EnNode);
    record->tv_item_id->setExpanded(record->node->expanded);
    // The new item was created with the handlers muted, so the counts have to be refreshed by
    // hand.
    CountCheckedNodes();
}

// Removal ordered by the owner: RemoveNode() neither asks for permission nor reports the deletion
// back. An unknown or already marked ID does nothing, so the owner may call this from a deletion
// callback for the same network.
void TNodeokListForm::DelNodeID(int ID)
{
    if (!FindNodeRecord(ID))
        return;
    FKulsoParancsJott = true;
    RemoveNode(ID, true);
    FKulsoParancsJott = false;
}

// Deletes the network's item and marks its record and those of its devices, but leaves them in the
// list, so a caller can go on using the record until DropMarkedRecords(). Callers mute the
// handlers around it.
void TNodeokListForm::MarkNodeAndDevices(TVirtualListForListAndTreeViewItem* nodeRecord)
{
    const int id = nodeRecord->node->ID;
    nodeRecord->torlendo_elem = true;
    delete nodeRecord->tv_item_id; // its device nodes go with it
    nodeRecord->tv_item_id = nullptr;
    for (const auto& r : FVirtualItemsLista)
        if (r->item_type == t_Device && r->dev->NodeID == id) {
            r->torlendo_elem = true;
            // The item was destroyed together with its parent, so the pointer is cleared and must
            // not be deleted again.
            r->tv_item_id = nullptr;
        }
}

// Frees the marked records; pointers to them are dead afterwards, while those to the remaining
// records stay valid.
void TNodeokListForm::DropMarkedRecords()
{
    std::erase_if(FVirtualItemsLista, [](const auto& r) { return r->torlendo_elem; });
}

void TNodeokListForm::LowerNodeCount()
{
    FNodesNum = std::max(0, FNodesNum - 1);
}

// `commanded` is true for the owner's own order and false for a user action, which asks first and
// reports afterwards. Without a permission callback the deletion is allowed.
void TNodeokListForm::RemoveNode(int Node_ID, bool commanded)
{
    if (!commanded && OnNodeListFormCanDeleteNodeItem) {
        bool allowed = true;
        OnNodeListFormCanDeleteNodeItem(this, Node_ID, allowed);
        if (!allowed)
            return;
    }
    // Looked up after the question, because the owner's callback may have changed the list.
    TVirtualListForListAndTreeViewItem* record = FindNodeRecord(Node_ID);
    if (!record)
        return;
    const bool wasAttached = FHandlersAttached;
    FHandlersAttached = false;
    MarkNodeAndDevices(record);
    FHandlersAttached = wasAttached;
    DropMarkedRecords();
    LowerNodeCount();
    CountCheckedNodes();
    // Reported last, when the record is erased and the counts are right, so the owner sees the
    // list without this network.
    if (!commanded && OnNodeListFormDeletedNodeItem)
        OnNodeListFormDeletedNodeItem(this, Node_ID);
}

// The network's own record is not marked, so nodeRecord can still be used after the drop to reset
// its device number.
void TNodeokListForm::DelAllDeviceByNode(int Node_ID)
{
    TVirtualListForListAndTreeViewItem* nodeRecord = FindNodeRecord(Node_ID);
    if (!nodeRecord)
        return;
    const bool wasAttached = FHandlersAttached;
    FHandlersAttached = false;
    for (const auto& r : FVirtualItemsLista)
        if (r->item_type == t_Device && !r->torlendo_elem && r->dev->NodeID == Node_ID) {
            r->torlendo_elem = true;
            delete r->tv_item_id;
            r->tv_item_id = nullptr;
        }
    FHandlersAttached = wasAttached;
    DropMarkedRecords();
    nodeRecord->node->DeviceNum = 0;
}

// The caption is kept in the node, in the record and in the tree item, and all three must change
// together; RebuildTree() takes the node's copy. Setting the text also emits itemChanged, but the
// check state is the same, so no callback follows.
void TNodeokListForm::UpdateNodePortNevID(int ID, const QString& new_pnev)
{
    TVirtualListForListAndTreeViewItem* record = FindNodeRecord(ID);
    if (!record)
        return;
    record->node->ComportNev = new_pnev;
    record->node->NodeCaption = NodeCaptionOf(ID, new_pnev);
    record->item_caption_id = record->node->NodeCaption;
    if (record->tv_item_id) {
        record->tv_item_id->setText(0, record->node->NodeCaption);
        record->tv_item_id->setToolTip(0, record->node->NodeCaption);
        FitToCaptionsSoon();
    }
}

void TNodeokListForm::UpdateNodeEnabledStateID(int id, bool state)
{
    TVirtualListForListAndTreeViewItem* record = FindNodeRecord(id);
    if (!record)
        return;
    record->node->Enabled_stat = state;
    // The record already holds the state, so ItemChanged() sees no difference and does not call
    // the owner; it still refreshes the counts and the root's mark.
    SetItemChecked(record->tv_item_id, state);
}

void TNodeokListForm::UpdateNodeDeviceNumID(int ID, int new_dev_num)
{
    if (TVirtualListForListAndTreeViewItem* record = FindNodeRecord(ID))
        record->node->DeviceNum = new_dev_num;
}

// A device needs its network's record first; without one the call does nothing. Devices therefore
// always follow their network in the list, which RebuildTree() depends on. The node's DeviceNum is
// not raised here.
void TNodeokListForm::AddDeviceByNode(int Node_ID, int Dev_ID, const QString& DeviceName, bool enabled,
                                      const QString& status_str, TDateTime TimeStamp)
{
    TVirtualListForListAndTreeViewItem* nodeRecord = FindNodeRecord(Node_ID);
    if (!nodeRecord)
        return;
    const QString caption = DeviceCaptionOf(Dev_ID, DeviceName);
    TVirtualListForListAndTreeViewItem* record = AppendRecord(t_Device, caption);
    record->dev = std::make_unique<TDevType>();
    record->dev->ID = Dev_ID;
    record->dev->DevCaption = caption;
    record->dev->DeviceName = DeviceName;
    record->dev->NodeID = Node_ID;
    record->dev->en_state = enabled;
    record->dev->status = status_str;
    record->dev->TimeStamp = TimeStamp;
    record->tv_item_id = NewTreeItem(nodeRecord->tv_item_id, caption, img_Device, enabled);
    // The network takes over the expand state of the newly added device, and its item is set to
    // match once the child exists.
    nodeRecord->node->expanded = record->dev->expanded;
    if (nodeRecord->tv_item_id)
        nodeRecord->tv_item_id->setExpanded(nodeRecord->node->expanded);
}

void TNodeokListForm::UpdateDeviceCheckedState(int Node_ID, int Dev_ID, bool new_ch_state)
{
    if (!FindNodeRecord(Node_ID))
        return;
    TVirtualListForListAndTreeViewItem* record = FindDeviceRecord(Node_ID, Dev_ID);
    if (!record || record->dev->en_state == new_ch_state)
        return;
    // Stored before the item changes, so the owner's own command does not come back to it as a
    // user change.
    record->dev->en_state = new_ch_state;
    SetItemChecked(record->tv_item_id, new_ch_state);
}

void TNodeokListForm::SetAddNetworkMenuEnabled(bool enabled)
{
    Action_AddNetwork->setEnabled(enabled);
}

// The pop-up menu ------------------------------------------------------------------

void TNodeokListForm::PreparePopupMenu()
{
    if (FNodesNum <= 0) {
        Action_DelNetwork->setEnabled(false);
        Action_DelAllNetwork->setEnabled(false);
        Action_DelSelectedNetwork->setEnabled(false);
        return;
    }
    const auto* selected = RecordOfItem(FTreeView->currentItem());
    Action_DelNetwork->setEnabled(selected && selected->item_type == t_Node);
    Action_DelAllNetwork->setEnabled(true);
    Action_DelSelectedNetwork->setEnabled(Level1_ChItemNum > 0);
}

void TNodeokListForm::AddNetworkClick()
{
    if (OnNodeListFormAddNetworkEvent)
        OnNodeListFormAddNetworkEvent(this);
}

// The row is tested again here, as the current item may have changed since the menu was prepared.
void TNodeokListForm::DelNetworkClick()
{
    const auto* selected = RecordOfItem(FTreeView->currentItem());
    if (!selected || selected->item_type != t_Node)
        return;
    RemoveNode(selected->node->ID, false);
}

// Asks once for the whole list, marks everything but the root, then reports each network and
// finally the completed deletion. The IDs are collected first, because the callbacks may call back
// into this form.
void TNodeokListForm::DelAllNetworkClick()
{
    if (OnNodeListFormCanDeleteAllNodeItem) {
        bool allowed = true;
        OnNodeListFormCanDeleteAllNodeItem(this, allowed);
        if (!allowed)
            return;
    }
    std::vector<int> ids;
    const bool wasAttached = FHandlersAttached;
    FHandlersAttached = false;
    for (size_t i = 1; i < FVirtualItemsLista.size(); ++i) {
        auto& r = FVirtualItemsLista[i];
        if (r->torlendo_elem)
            continue;
        r->torlendo_elem = true;
        if (r->item_type == t_Node) {
            ids.push_back(r->node->ID);
            delete r->tv_item_id;
        }
        // Device items go with their network's item, so for a device record clearing the pointer
        // is enough.
        r->tv_item_id = nullptr;
    }
    FHandlersAttached = wasAttached;
    // The records are marked, so the owner's removal commands find nothing left to do.
    for (int id : ids)
        if (OnNodeListFormDeletedNodeItem)
            OnNodeListFormDeletedNodeItem(this, id);
    FNodesNum = 0;
    DropMarkedRecords();
    CountCheckedNodes();
    if (OnNodeListFormDeletedAllNodeItem)
        OnNodeListFormDeletedAllNodeItem(this);
}

// "Selected" here means checked, not highlighted. The IDs are returned as a copy, so the caller
// can remove networks while going through them.
std::vector<int> TNodeokListForm::SelectedNodeIDs() const
{
    std::vector<int> ids;
    for (const auto& r : FVirtualItemsLista)
        if (r->item_type == t_Node && !r->torlendo_elem && r->node->Enabled_stat)
            ids.push_back(r->node->ID);
    return ids;
}

// One question covers all checked networks; the per-network permission callback is not used here.
void TNodeokListForm::DelSelectedNetworkClick()
{
    if (OnNodesListFormOnDelSelectedNodeEnabled) {
        bool allowed = true;
        OnNodesListFormOnDelSelectedNodeEnabled(this, allowed);
        if (!allowed)
            return;
    }
    for (int id : SelectedNodeIDs()) {
        // Looked up afresh for each ID, since the callback for an earlier network may have removed
        // this one.
        TVirtualListForListAndTreeViewItem* record = FindNodeRecord(id);
        if (!record)
            continue;
        const bool wasAttached = FHandlersAttached;
        FHandlersAttached = false;
        MarkNodeAndDevices(record);
        FHandlersAttached = wasAttached;
        if (OnNodeListFormDeletedNodeItem)
            OnNodeListFormDeletedNodeItem(this, id);
        LowerNodeCount();
    }
    DropMarkedRecords();
    CountCheckedNodes();
    if (OnNodesListFormOnDelSelectedNodeComplete)
        OnNodesListFormOnDelSelectedNodeComplete(this);
}

// Check marks, expand state, double click ------------------------------------------------

void TNodeokListForm::CountCheckedNodes()
{
    Level1_ItemNum = Level1_ChItemNum = Level1_NoChItemNum = 0;
    for (const auto& r : FVirtualItemsLista) {
        if (r->item_type != t_Node || r->torlendo_elem)
            continue;
        ++Level1_ItemNum;
        if (r->node->Enabled_stat)
            ++Level1_ChItemNum;
        else
            ++Level1_NoChItemNum;
    }
}

// Qt emits this signal for text and tooltip changes too, so the stored state is compared with the
// item's, and the owner hears of real check changes alone.
void TNodeokListForm::ItemChanged(QTreeWidgetItem* item, int column)
{
    if (!FHandlersAttached || column != 0)
        return;
    TVirtualListForListAndTreeViewItem* record = RecordOfItem(item);
    if (!record)
        return;
    const bool state = item->checkState(0) == Qt::Checked;
    switch (record->item_type) {
    case t_Node: {
        const bool changed = record->node->Enabled_stat != state;
        record->node->Enabled_stat = state;
        // Copied before the callback, which may remove the network; the record is not touched
        // after it.
        const int id = record->node->ID;
        if (changed && OnNodesListFormOnChangeNodeCheckedState)
            OnNodesListFormOnChangeNodeCheckedState(this, id, state);
        CountCheckedNodes();
        // The root follows when all networks agree: 3 of 3 checked sets it, 0 of 3 clears it, and
        // 2 of 3 leaves it as it was. Setting it brings the signal back through the root case, but
        // the networks already have that state, so no further signals arise.
        if (Level1_ItemNum > 0 && Level1_ChItemNum == Level1_ItemNum)
            SetItemChecked(RootItem(), true);
        else if (Level1_ItemNum > 0 && Level1_ChItemNum == 0)
            SetItemChecked(RootItem(), false);
        break;
    }
    case t_Device: {
        const bool changed = record->dev->en_state != state;
        record->dev->en_state = state;
        if (changed && OnNodesListFormOnChangeDeviceCheckedState)
            OnNodesListFormOnChangeDeviceCheckedState(this, record->dev->NodeID, record->dev->ID, state);
        break;
    }
    case t_Root: {
        std::vector<int> ids;
        for (const auto& r : FVirtualItemsLista)
            if (r->item_type == t_Node && !r->torlendo_elem)
                ids.push_back(r->node->ID);
        // Each network passes through its own case above and reports its own change. Going by ID
        // copes with callbacks that alter the list, as a network that has gone yields a null item,
        // which SetItemChecked() ignores.
        for (int id : ids)
            SetItemChecked(NodeItem(id), state);
        break;
    }
    default:
        break;
    }
}

// Remembers the user's expanding and collapsing in the records, from which RebuildTree() restores
// the root and the networks.
void TNodeokListForm::ItemExpandedChanged(QTreeWidgetItem* item, bool expanded)
{
    if (!FHandlersAttached)
        return;
    TVirtualListForListAndTreeViewItem* record = RecordOfItem(item);
    if (!record)
        return;
    record->expanded = expanded;
    if (record->node)
        record->node->expanded = expanded;
    if (record->dev)
        record->dev->expanded = expanded;
}

// Independent of the handler flag. A double click on the root reports nothing.
void TNodeokListForm::ItemDoubleClicked(QTreeWidgetItem* item)
{
    const TVirtualListForListAndTreeViewItem* record = RecordOfItem(item);
    if (!record)
        return;
    if (record->item_type == t_Node && OnNodeListFormOnDBClickATNodeItem)
        OnNodeListFormOnDBClickATNodeItem(this, record->node->ID);
    else if (record->item_type == t_Device && OnNodeListFormOnDBClickATDeviceItem)
        OnNodeListFormOnDBClickATDeviceItem(this, record->dev->NodeID, record->dev->ID);
}

// Turns the flag on whatever it was before; code that may run inside a muted section saves and
// restores the flag instead.
void TNodeokListForm::AttachTreeHandlers()
{
    FHandlersAttached = true;
}

void TNodeokListForm::DetachTreeHandlers()
{
    FHandlersAttached = false;
}

// Showing ----------------------------------------------------------------------------

void TNodeokListForm::RebuildTree()
{
    // Must come before clear(): from there until each record gets its new item, the stored item
    // pointers refer to deleted items and must not be followed.
    DetachTreeHandlers();
    FTreeView->clear();
    TVirtualListForListAndTreeViewItem* root = FVirtualItemsLista.front().get();
    // The root is checked when there is at least one network and all are checked; a mixed or empty
    // list leaves it unchecked.
    bool rootChecked = Level1_ItemNum > 0 && Level1_ChItemNum == Level1_ItemNum;
    root->tv_item_id = NewTreeItem(nullptr, FTreeViewRootName, img_Root, rootChecked);
    for (size_t i = 1; i < FVirtualItemsLista.size(); ++i) {
        auto& r = FVirtualItemsLista[i];
        r->tv_item_id = nullptr;
        if (r->torlendo_elem)
            continue;
        if (r->item_type == t_Node) {
            r->tv_item_id = NewTreeItem(root->tv_item_id, r->node->NodeCaption, img_Network, r->node->Enabled_stat);
        } else if (r->item_type == t_Device) {
            // Finds the network's new item because networks stand before their devices in the
            // list.
            if (QTreeWidgetItem* parent = NodeItem(r->dev->NodeID))
                r->tv_item_id = NewTreeItem(parent, r->dev->DevCaption, img_Device, r->dev->en_state);
        }
    }
    // Expand states are applied after the children are in place and before the handlers return, so
    // the records are read here and not overwritten.
    root->tv_item_id->setExpanded(root->expanded);
    for (const auto& r : FVirtualItemsLista)
        if (r->item_type == t_Node && r->tv_item_id)
            r->tv_item_id->setExpanded(r->node->expanded);
    AttachTreeHandlers();
}

void TNodeokListForm::showEvent(QShowEvent* event)
{
    // In a panel that carries the same title, a second one in the box only repeats it.
    const bool titled = qobject_cast<QDockWidget*>(parentWidget()) && parentWidget()->windowTitle() == windowTitle();
    FGroupBox->setTitle(titled ? QString() : tr("Network list"));
    RebuildTree();
    QWidget::showEvent(event);
    // Deferred, because FitToCaptions() does nothing while the dock is not yet visible.
    FitToCaptionsSoon();
}

void TNodeokListForm::closeEvent(QCloseEvent* event)
{
    // The owner is told before the base class handles the event.
    if (OnNodeListFormOnClose)
        OnNodeListFormOnClose(this);
    QWidget::closeEvent(event);
}
