/*
 * Shows the network's devices as rows, where a row's number is also the device's index. Later cell
 * texts go through SetCellText(), which refits the column; the row's state is kept in the item's
 * data and RepaintRow() turns it into colours. Item changes arrive in ItemChanged(), which filters
 * out those made under TQuiet, asks CanTickRow and reports ticks to OnRowTicked. A single edit
 * field is laid over a cell on demand and hands Enter, Escape and loss of focus to callbacks.
 */
#include "app/NodeDeviceListView.h"

#include "hart/BaseHARTNetwork.h"
#include "hart/HARTGeneric.h"
#include "windows/IdentityTextEditView.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Stored on the dlc_No cell. Qt::UserRole itself is taken there by the tick that ItemChanged()
// last recorded, so the state needs a role of its own.
constexpr int kRowStateRole = Qt::UserRole + 1;
// SetModemErrorLook() removes this exact string from the style sheet again, so it must be appended
// unchanged.
const QString kModemErrorSheet = QStringLiteral(" QTreeView { background: #a0a0a0; }");

// The list's grid: a line at each cell's right and bottom edge.
class TGridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell is painted first, otherwise its background would cover the lines.
        QStyledItemDelegate::paint(painter, option, index);
        // The painter is shared with the cells painted next, so the pen must be put back.
        painter->save();
        painter->setPen(QColor(0xd0, 0xd0, 0xd0));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

// Changes made by the program, not the user: no tick notices.
class TQuiet {
public:
    // Remembers the former value, so a nested scope gives back true and the outer one stays quiet.
    explicit TQuiet(bool& flag) : FFlag(flag), FWas(flag) { FFlag = true; }
    ~TQuiet() { FFlag = FWas; }
    TQuiet(const TQuiet&) = delete;
    TQuiet& operator=(const TQuiet&) = delete;

private:
    // A reference to the view's flag, which therefore has to outlive this guard.
    bool& FFlag;
    bool FWas;
};

} // namespace

TNodeDeviceListView::TNodeDeviceListView(QWidget* parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("DeviceListView"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    // The selection has colours of its own: the inactive palette of a node
    // window in the background would show white text on a pale row. Set in
    // the palette, not as an item style: an item style would paint every row
    // over the colours of its state (yellow conflicts, red invalid IDs).
    QPalette colours = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, QColor(0x2a, 0x5d, 0xb0));
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(colours);
    // The style draws the current row of a focused list much like a selected
    // one; a row that looks chosen must be the one the actions work on.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        // The current row is dropped along with the selection. NoUpdate leaves the selection
        // itself alone, so this does not raise the signal again.
        if (selectedItems().isEmpty() && currentIndex().isValid())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    });
    // The view does not take ownership of a delegate; the parent given here deletes it.
    setItemDelegate(new TGridLineDelegate(this));
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    QStringList captions;
    // Ends as the smallest MinWidth of the table, 30 from the Tag column, since a larger common
    // minimum would keep that column from getting as narrow as it may.
    int narrowest = kDeviceListColumns[0].MinWidth;
    for (const TDeviceListColumnInfo& info : kDeviceListColumns) {
        captions << QCoreApplication::translate("TNodeDeviceListView", info.Caption);
        narrowest = std::min(narrowest, info.MinWidth);
    }
    setHeaderLabels(captions);
    // A caption wider than its column at this font is shown whole.
    for (const TDeviceListColumnInfo& info : kDeviceListColumns)
        setColumnWidth(info.Column, std::max(info.Width, header()->sectionSizeHint(info.Column)));
    // The header knows one minimum for all: each column's own is kept here.
    header()->setMinimumSectionSize(narrowest);
    // Enforces the column's own minimum: Address dragged to 45 passes the header's 30 but is set
    // back to its 60. The resize raises the signal once more with 60, which is no longer too
    // small, so it ends there.
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column >= 0 && column < dlc_Count && size < kDeviceListColumns[column].MinWidth)
            header()->resizeSection(column, kDeviceListColumns[column].MinWidth);
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) { ItemChanged(item, column); });
    // A child of the viewport, so that it shares the coordinates ShowEditField() gets from the
    // item's rectangle and moves within the area of the rows.
    FEdit = new QLineEdit(viewport());
    FEdit->setObjectName(QStringLiteral("DeviceList_Edit"));
    FEdit->hide();
    FEdit->installEventFilter(this);
    FTextForm = NewPackedASCIIFormValidator(FEdit);
}

// Rows ----------------------------------------------------------------------------------------

QString TNodeDeviceListView::CellText(int row, TDeviceListColumn column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

// Writes quietly, then refits the column, so callers need no refit of their own. A row that does
// not exist is ignored.
void TNodeDeviceListView::SetCellText(int row, TDeviceListColumn column, const QString& text)
{
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        {
            TQuiet quiet(FQuiet);
            item->setText(column, text);
        }
        FitColumn(column);
    }
}

// A missing row and one whose state was not yet stored both give drs_None, the value 0.
TDeviceRowState TNodeDeviceListView::RowState(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? TDeviceRowState(item->data(dlc_No, kRowStateRole).toInt()) : drs_None;
}

// Valid and allowed zero IDs pass; a row with an address conflict does not. The engine must exist
// too, as callers may go on to use it under the same index.
bool TNodeDeviceListView::IsUsableRow(int row, const TBaseHARTNetwork* network) const
{
    const TDeviceRowState state = RowState(row);
    return row >= 0 && row < RowCount() && (state == drs_Valid || state == drs_ZeroDevIDAllowed) && network
        && network->GetDevice(row);
}

// Stores the state and repaints only on a change. The data change would raise itemChanged for the
// tick column, hence the quiet scope.
void TNodeDeviceListView::SetRowState(int row, TDeviceRowState state)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || RowState(row) == state)
        return;
    {
        TQuiet quiet(FQuiet);
        item->setData(dlc_No, kRowStateRole, int(state));
    }
    RepaintRow(row);
}

// Applies a state together with its side effects on tick and status text; drs_None leaves the row
// as it is.
void TNodeDeviceListView::MarkRow(int row, TDeviceRowState state)
{
    if (!topLevelItem(row))
        return;
    switch (state) {
    case drs_Valid:
        SetRowState(row, drs_Valid);
        // Only the conflict's own text goes: the device's last answer stays.
        if (topLevelItem(row)->text(dlc_Status) == ConflictText())
            SetCellText(row, dlc_Status, QString());
        break;
    case drs_InvalidDevID:
    case drs_ZeroDevIDAllowed: SetRowState(row, state); break;
    case drs_AddressConflict:
        // Unticked before the state changes: the tick goes through ItemChanged(), and a CanTickRow
        // that looks at the row's state then still sees the one before the conflict.
        SetRowChecked(row, false);
        SetRowState(row, drs_AddressConflict);
        SetCellText(row, dlc_Status, ConflictText());
        break;
    case drs_None: break;
    }
}

// MarkRow() recognises the conflict by comparing the cell with this text, so writing and comparing
// must both use it.
QString TNodeDeviceListView::ConflictText()
{
    return tr("Error! \"Polling Address\" conflict!");
}

void TNodeDeviceListView::MarkRows(const std::vector<TDeviceRowMark>& marks)
{
    for (const auto& [row, state] : marks)
        MarkRow(row, state);
}

void TNodeDeviceListView::SetRowStatusText(int row, const QString& text)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    QString shown = text;
    // Example: "No answer!" becomes "No answer! BUT WARNING: Invalid DeviceID!" in such a row, so
    // the answer does not hide the warning.
    if (RowState(row) == drs_ZeroDevIDAllowed)
        shown = text + QStringLiteral(" ") + tr("BUT") + QStringLiteral(" ") + QString::fromLatin1(kDeviceRowInvalidDevIDText);
    // An unchanged text skips the refit, which measures the column in all rows.
    if (item->text(dlc_Status) != shown)
        SetCellText(row, dlc_Status, shown);
}

bool TNodeDeviceListView::RowChecked(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->checkState(dlc_No) == Qt::Checked;
}

// Deliberately without TQuiet: the change passes through ItemChanged() like a click, so CanTickRow
// may take a tick back.
void TNodeDeviceListView::SetRowChecked(int row, bool checked)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setCheckState(dlc_No, checked ? Qt::Checked : Qt::Unchecked);
}

bool TNodeDeviceListView::AnyRowChecked() const
{
    for (int row = 0; row < RowCount(); ++row)
        if (RowChecked(row))
            return true;
    return false;
}

std::vector<int> TNodeDeviceListView::CheckedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < RowCount(); ++row)
        if (RowChecked(row))
            rows.push_back(row);
    return rows;
}

void TNodeDeviceListView::focusInEvent(QFocusEvent* event)
{
    // The base class has to run first, as it may make the first row current, and the check below
    // relies on that.
    QTreeWidget::focusInEvent(event);
    // Focus from the keyboard or the program makes the first row current: select it too.
    if (QTreeWidgetItem* item = currentItem(); item && selectedItems().isEmpty())
        item->setSelected(true);
}

// With single selection the first entry is the selected row; -1 stands for none.
int TNodeDeviceListView::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.front());
}

std::vector<TDeviceRowAddress> TNodeDeviceListView::RowAddresses() const
{
    std::vector<TDeviceRowAddress> rows;
    rows.reserve(size_t(RowCount()));
    for (int row = 0; row < RowCount(); ++row)
        rows.push_back({CellText(row, dlc_Address), RowState(row)});
    return rows;
}

int TNodeDeviceListView::AddDeviceRow(const TDevice& dev, TDeviceRowState state)
{
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // RowCount() is read before the item is added and so is the new row's index: in an empty list
    // Row is 0 and the "No." cell reads 1. No engine is given yet, so just the dcw_Added columns
    // are filled.
    const TDeviceListCellSource cell { RowCount(), dev, nullptr, state };
    for (const TDeviceListColumnInfo& info : kDeviceListColumns)
        if (info.Writes & dcw_Added)
            item->setText(info.Column, info.Text(cell));
    {
        TQuiet quiet(FQuiet);
        item->setCheckState(dlc_No, dev.Enabled ? Qt::Checked : Qt::Unchecked);
        addTopLevelItem(item);
    }
    const int row = RowCount() - 1;
    // Needs the item in the tree, because state and colours are set by row number.
    SetRowState(row, state);
    // The texts were set on the item directly, past SetCellText(), so the columns are fitted here.
    FitColumns();
    return row;
}

// Rewrites the dcw_Identity columns. Status is not among them, so the text of the last answer
// survives.
void TNodeDeviceListView::ShowIdentity(int row, const THART_Generic* engine)
{
    if (!topLevelItem(row) || !engine)
        return;
    for (const TDeviceListColumnInfo& info : kDeviceListColumns)
        if (info.Writes & dcw_Identity)
            ShowCell(row, info.Column, engine);
}

void TNodeDeviceListView::ShowTagDescriptorDate(int row, const THART_Generic* engine)
{
    for (TDeviceListColumn column : {dlc_Tag, dlc_Descriptor, dlc_Date})
        ShowCell(row, column, engine);
}

void TNodeDeviceListView::ShowCell(int row, TDeviceListColumn column, const THART_Generic* engine)
{
    if (!topLevelItem(row) || !engine)
        return;
    TDevice ident;
    engine->GetDeviceIDData(ident);
    // Indexing by the enum value is valid because the table's order is checked at compile time.
    SetCellText(row, column, kDeviceListColumns[column].Text({row, ident, engine, RowState(row)}));
}

void TNodeDeviceListView::FitColumns()
{
    for (const TDeviceListColumnInfo& info : kDeviceListColumns)
        FitColumn(info.Column);
}

// Finds the width needed by the caption, the column's own Width and the longest text, and applies
// it if the column is too narrow. With a margin of 3 the padding is 2 * 3 + 12 = 18, so a Tag text
// 90 wide asks for 108. A wider column is narrowed just where ShrinksBack is set, as for Status.
void TNodeDeviceListView::FitColumn(TDeviceListColumn column)
{
    if (!kDeviceListColumns[column].FitsText)
        return;
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 12;
    int width = std::max(kDeviceListColumns[column].Width, header()->sectionSizeHint(column));
    for (int row = 0; row < RowCount(); ++row)
        width = std::max(width, fontMetrics().horizontalAdvance(topLevelItem(row)->text(column)) + padding);
    if (columnWidth(column) < width || (kDeviceListColumns[column].ShrinksBack && columnWidth(column) > width))
        setColumnWidth(column, width);
}

void TNodeDeviceListView::ClearRows()
{
    {
        TQuiet quiet(FQuiet);
        clear();
    }
    // A column widened by a text of the rows that went narrows back to its width.
    FitColumns();
}

// Any earlier copy of the sheet is removed first, so repeated calls do not pile it up and other
// style text is kept. The rows are repainted because their own state colours would otherwise stay.
void TNodeDeviceListView::SetModemErrorLook(bool on)
{
    FModemErrorLook = on;
    QString sheet = styleSheet();
    sheet.remove(kModemErrorSheet);
    setStyleSheet(on ? sheet + kModemErrorSheet : sheet);
    for (int row = 0; row < RowCount(); ++row)
        RepaintRow(row);
}

void TNodeDeviceListView::RepaintRow(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    const TDeviceRowState state = RowState(row);
    TQuiet quiet(FQuiet);
    // Starts behind dlc_No, so the tick column keeps its normal look. Brushes left empty reset the
    // cell to the view's colours, which is how a row gets back from red or yellow.
    for (int c = dlc_Address; c < dlc_Count; ++c) {
        QBrush background;
        QBrush foreground;
        // The modem error look comes before the row's state, so conflicts and invalid IDs lose
        // their colours while it is on.
        if (FModemErrorLook) {
            background = palette().base();
        } else if (state == drs_InvalidDevID || state == drs_ZeroDevIDAllowed) {
            background = kDeviceListColumns[c].RedWhenInvalid ? QBrush(Qt::red) : QBrush(QColor(0xC0, 0xC0, 0xC0));
            foreground = QBrush(Qt::black);
        } else if (state == drs_AddressConflict) {
            background = QBrush(Qt::yellow);
            foreground = QBrush(Qt::black);
        }
        item->setBackground(c, background);
        item->setForeground(c, foreground);
    }
}

// Turns Qt's general itemChanged into tick notices. The signal also comes for changes other than
// the tick, so the tick is compared with the one recorded under Qt::UserRole and equal values are
// dropped.
void TNodeDeviceListView::ItemChanged(QTreeWidgetItem* item, int column)
{
    if (FQuiet || column != dlc_No)
        return;
    const int row = indexOfTopLevelItem(item);
    const bool checked = item->checkState(dlc_No) == Qt::Checked;
    if (checked == item->data(dlc_No, Qt::UserRole).toBool())
        return;
    // Recording changes the item too and calls this method again; by then both values agree and
    // the inner call returns.
    item->setData(dlc_No, Qt::UserRole, checked);
    // A refused tick is taken back quietly, with its record, and OnRowTicked hears nothing. A
    // refused untick stays unticked, also without a notice.
    if (CanTickRow && !CanTickRow(row)) {
        if (checked) {
            TQuiet quiet(FQuiet);
            item->setCheckState(dlc_No, Qt::Unchecked);
            item->setData(dlc_No, Qt::UserRole, false);
        }
        return;
    }
    if (OnRowTicked)
        OnRowTicked(row, checked);
}

// The edit field ------------------------------------------------------------------------------

void TNodeDeviceListView::ShowEditField(int row, TDeviceListColumn column)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    // The rectangle gives the row's top and height; the left edge comes from the header, which
    // accounts for horizontal scrolling.
    const QRect rect = visualItemRect(item);
    FEdit->setGeometry(header()->sectionViewportPosition(column), rect.top(), columnWidth(column), rect.height());
    // No length limit while typing: a text too long for the device's field is
    // refused on Enter with the limit named, rather than cut without a word.
    // Tag, descriptor and message show small letters as the capitals the
    // device keeps, as the programming window's identity boxes do.
    FEdit->setValidator(column == dlc_Address ? nullptr : FTextForm);
    FEdit->setText(item->text(column));
    FEdit->show();
    FEdit->setFocus();
}

// Hidden before it is cleared: eventFilter() ignores a loss of focus once the field is no longer
// visible, so closing it is not taken for the user leaving it.
void TNodeDeviceListView::HideEditField()
{
    FEdit->hide();
    FEdit->clear();
}

// Enter and Escape are consumed if their callback is set, so neither the field nor the list acts
// on them as well. Without a callback they take their normal way.
bool TNodeDeviceListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEdit) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && OnEditCommit) {
                OnEditCommit();
                return true;
            }
            if (key == Qt::Key_Escape && OnEditCancel) {
                OnEditCancel();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && FEdit->isVisible() && OnEditFocusLost) {
            // Not consumed: the line edit has to handle its own loss of focus too.
            OnEditFocusLost();
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}
