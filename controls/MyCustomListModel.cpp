/*
 * Serves list views as a table model without a widget of its own: it holds the columns, turns a
 * derived class's rows into cell data on request and decides which pop-up items may run. Columns
 * are found by tag, and their changes are bracketed by Qt's begin and end calls so that an
 * attached view stays in step. Row content comes from virtual methods such as RowCount, CellText
 * and RowHidden. The enabling methods keep the selection they were given in FLastSelection, which
 * lets ReloadRows and SetEditModeOn refresh the pop-up without asking the view.
 */
#include "controls/MyCustomListModel.h"

#include "core/MessageService.h"

#include <algorithm>

// With Rows {2, 5, 9}, a Current of 5 gives 5, while a Current of 7 is focused but not selected
// and gives 2. An empty selection gives -1, which has to be tested before the result is used as a
// row.
int TListSelection::FirstSelected() const
{
    if (Current >= 0 && IsSelected(Current))
        return Current;
    return Rows.empty() ? -1 : Rows.front();
}

// The binary search needs Rows in ascending order; an unsorted list would make it miss selected
// rows. The view sorts them in CurrentSelection.
bool TListSelection::IsSelected(int row) const
{
    return std::binary_search(Rows.begin(), Rows.end(), row);
}

// textWidth measures a string in the caller's font, so no widget is needed here. A text that fits
// comes back unchanged; otherwise a longer text is cut to its longest fitting prefix, whose last
// three characters give way to dots. If 7 of 10 characters fit, n is 7 and the result is the first
// 4 plus three dots.
QString EllipsisText(const QString& text, int maxWidth, const std::function<int(const QString&)>& textWidth)
{
    if (textWidth(text) <= maxWidth)
        return text;
    int fit = static_cast<int>(text.size()) - 1;
    while (fit > 0 && textWidth(text.left(fit)) > maxWidth)
        --fit;
    // Short texts end by how long they are: a three-character text keeps its
    // first character and "..", a two-character one its first and ".".
    const int n = text.size() <= 3 ? static_cast<int>(text.size()) : fit;
    if (n >= 4)
        return text.left(n - 3) + QStringLiteral("...");
    if (n == 3)
        return text.left(1) + QStringLiteral("..");
    if (n == 2)
        return text.left(1) + QStringLiteral(".");
    return text.left(n);
}

QString DecimalFormat(int n)
{
    if (n < 0 || n > 9)
        return QString();
    return QStringLiteral("%0.") + QString::number(n) + QStringLiteral("f");
}

TMyCustomListModel::TMyCustomListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    FFormatSettings.DecimalSeparator = SystemDecimalSeparator();
    FPopupMenu.CreateEditModePopupMenuItems(FLoadModeEn, FSaveModeEn, FLoadModeOn, FSaveModeOn);
}

// ---------------------------------------------------------------- columns

bool TMyCustomListModel::AddOrUpdateColumn(int tag, const QString& caption, bool setWidths, bool move, int index,
                                           bool autoSize, int minWidth, int width)
{
    // The tag decides between update and insert, so a tag is held by at most one column. An
    // existing column keeps its caption and its AutoSize flag; those two arguments matter for a
    // new column alone.
    int at = FindColumnByTag(tag);
    if (at >= 0) {
        if (move && index != -1) {
            const int to = std::clamp(index, 0, columnCount() - 1);
            if (to != at) {
                // Qt wants the destination as the column to insert before, counted while the moved
                // column is still in place. Moving column 0 to index 2 therefore announces 3,
                // while moving column 2 to 0 announces 0. Equal positions are left out because Qt
                // rejects a move onto itself.
                beginMoveColumns({}, at, at, {}, to > at ? to + 1 : to);
                const TListColumn c = FColumns[size_t(at)];
                FColumns.erase(FColumns.begin() + at);
                FColumns.insert(FColumns.begin() + to, c);
                endMoveColumns();
                at = to;
            }
        }
        if (setWidths) {
            FColumns[size_t(at)].MinWidth = minWidth;
            FColumns[size_t(at)].Width = width;
            emit headerDataChanged(Qt::Horizontal, at, at);
        }
        return false;
    }
    const int to = (move && index != -1) ? std::clamp(index, 0, columnCount()) : columnCount();
    beginInsertColumns({}, to, to);
    FColumns.insert(FColumns.begin() + to, TListColumn { tag, caption, minWidth, width, autoSize });
    endInsertColumns();
    return true;
}

int TMyCustomListModel::FindColumnByTag(int tag) const
{
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Tag == tag)
            return static_cast<int>(i);
    return -1;
}

bool TMyCustomListModel::DeleteColumnByTag(int tag)
{
    const int at = FindColumnByTag(tag);
    if (at < 0)
        return false;
    beginRemoveColumns({}, at, at);
    FColumns.erase(FColumns.begin() + at);
    endRemoveColumns();
    return true;
}

void TMyCustomListModel::DeleteAllColumns()
{
    // Without this check the removal would be announced as columns 0 to -1, which is not a valid
    // range for Qt.
    if (FColumns.empty())
        return;
    beginRemoveColumns({}, 0, columnCount() - 1);
    FColumns.clear();
    endRemoveColumns();
}

std::vector<int> TMyCustomListModel::ColumnTags() const
{
    std::vector<int> tags;
    for (const auto& c : FColumns)
        tags.push_back(c.Tag);
    return tags;
}

void TMyCustomListModel::SetColumnAutoSize(int tag, bool autoSize, bool toMinWidth)
{
    const int at = FindColumnByTag(tag);
    if (at < 0)
        return;
    auto& c = FColumns[size_t(at)];
    c.AutoSize = autoSize;
    if (toMinWidth)
        c.Width = c.MinWidth;
    emit headerDataChanged(Qt::Horizontal, at, at);
}

// ---------------------------------------------------------------- rows

int TMyCustomListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowCount();
}

int TMyCustomListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TMyCustomListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= RowCount() || index.column() >= columnCount())
        return {};
    const int row = index.row();
    // A hidden row gives an empty value for each role, so a view finds no text, hint, image or
    // check state for it.
    if (RowHidden(row))
        return {};
    switch (role) {
    case Qt::DisplayRole: return CellText(row, FColumns[size_t(index.column())].Tag);
    case Qt::ToolTipRole: return CellHint(row, FColumns[size_t(index.column())].Tag);
    case lmr_ImageIndex:
        // Column 0 gets a valid number even when it is -1. The delegate reserves room for the
        // image by that validity, so texts line up whether or not a row has an image.
        return index.column() == 0 ? ImageIndex(row) : -1;
    case lmr_SelectedPeak:
        return IsSelectedPeak(row);
    case Qt::CheckStateRole:
        if (FCheckBoxes && index.column() == 0)
            return RowChecked(row) ? Qt::Checked : Qt::Unchecked;
        // The empty value, unlike Unchecked, tells the delegate that the cell has no box at all.
        return {};
    default:
        return {};
    }
}

QVariant TMyCustomListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const auto& c = FColumns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return c.Caption;
    case lmr_ColumnTag:
        return c.Tag;
    case lmr_MinWidth:
        return c.MinWidth;
    case lmr_Width:
        return c.Width;
    case lmr_AutoSize:
        return c.AutoSize;
    default:
        return {};
    }
}

Qt::ItemFlags TMyCustomListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= RowCount())
        return Qt::NoItemFlags;
    if (RowHidden(index.row()))
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FCheckBoxes && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TMyCustomListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !FCheckBoxes || !index.isValid() || index.column() != 0
        || index.row() >= RowCount() || RowHidden(index.row()))
        return false;
    SetRowChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

void TMyCustomListModel::SetCheckBoxes(bool on)
{
    if (FCheckBoxes == on)
        return;
    FCheckBoxes = on;
    RepaintAll();
}

int TMyCustomListModel::FindRow(const QString& text, int start, bool wrap) const
{
    const int n = RowCount();
    if (n == 0 || text.isEmpty())
        return -1;
    // With 5 rows, start 3 and wrap set, rows are tried in the order 3, 4, 0, 1, 2. An
    // out-of-range start is pulled to the nearest row instead of failing.
    start = std::clamp(start, 0, n - 1);
    auto matches = [&](int row) {
        return !RowHidden(row) && RowKeyText(row).startsWith(text, Qt::CaseInsensitive);
    };
    for (int row = start; row < n; ++row)
        if (matches(row))
            return row;
    if (wrap)
        for (int row = 0; row < start; ++row)
            if (matches(row))
                return row;
    return -1;
}

QStringList TMyCustomListModel::RowTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row >= RowCount() || RowHidden(row))
        return texts;
    for (const auto& c : FColumns)
        texts << CellText(row, c.Tag);
    return texts;
}

void TMyCustomListModel::RowChangedAt(int row)
{
    if (row < 0 || row >= RowCount() || FColumns.empty())
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TMyCustomListModel::RepaintAll()
{
    if (RowCount() > 0 && !FColumns.empty())
        emit dataChanged(index(0, 0), index(RowCount() - 1, columnCount() - 1));
}

void TMyCustomListModel::ReloadRows(bool newTable)
{
    // Every row change also reports a list change: keep the selection and
    // only repaint while the row count stands.
    if (!newTable && FKnownRowCount == RowCount()) {
        RepaintAll();
    } else {
        beginResetModel();
        // The count is stored inside the bracket so that the next call compares against what the
        // views were last told.
        FKnownRowCount = RowCount();
        endResetModel();
    }
    // Sent after the reset has ended, so a view that restored its old row on modelReset then moves
    // to row 0.
    if (newTable && RowCount() > 0)
        emit RowsReloaded();
    UpdateEditModePopupMenuItems(FLastSelection);
}

// ---------------------------------------------------------------- number format

void TMyCustomListModel::SetDecimalNum(int n)
{
    // Rejected values leave FDecimalNum and FFormat as they were, so the two stay in step: 3 goes
    // with "%0.3f".
    if (n < 0 || n > 9 || n == FDecimalNum)
        return;
    FDecimalNum = n;
    FFormat = DecimalFormat(n);
    RepaintAll();
}

void TMyCustomListModel::SetFormatSettings(const TFormatSettings& fs)
{
    FFormatSettings = fs;
    RepaintAll();
}

QString TMyCustomListModel::FormatValue(const QString& format, double value) const
{
    return Format(format, { value }, FFormatSettings);
}

// ---------------------------------------------------------------- edit mode

void TMyCustomListModel::SetEditModeOn(bool on)
{
    if (FEditModeOn == on)
        return;
    FEditModeOn = on;
    // The pop-up is brought up to date before the signal, so listeners to EditModeChanged already
    // see the items of the new mode.
    UpdateEditModePopupMenuItems(FLastSelection);
    emit EditModeChanged(on);
}

void TMyCustomListModel::SetEditModeOnAccessSettings(TEditModeOnAccessSettings set)
{
    if (FAccess == set)
        return;
    FAccess = set;
    ApplyEditModeOnAccessSettings(set);
    emit PopupMenuChanged();
}

void TMyCustomListModel::ApplyEditModeOnAccessSettings(TEditModeOnAccessSettings set)
{
    FPopupMenu.ApplyAccessVisibility(set);
    FItemMoveEnabled = EmasHas(set, emas_MoveItemUp) || EmasHas(set, emas_MoveItemDown);
}

void TMyCustomListModel::UpdateEditModePopupMenuItems(const TListSelection& sel)
{
    // sel may be FLastSelection itself, as ReloadRows passes it; the self-assignment leaves it as
    // it is. This base rule stores the selection but does not enable items by it.
    FLastSelection = sel;
    auto& m = FPopupMenu;
    if (!FEditModeOn) {
        m.DisableEditModePopupMenuItems();
    } else {
        for (int tag : { 100, 101, 102, 103, 104, 106, 107, 108, 110, 98, 97, 96 })
            m.SetPopupMenuItemEnabled(tag, true);
        // These three calls come after the loop so that they have the last word on their tags.
        // Loading and saving need both of their flags.
        m.SetPopupMenuItemEnabled(emt_Renumbering, false);
        m.SetPopupMenuItemEnabled(emt_LoadFromFile, FLoadModeEn && FLoadModeOn);
        m.SetPopupMenuItemEnabled(emt_SaveToFile, FSaveModeEn && FSaveModeOn);
    }
    emit PopupMenuChanged();
}

void TMyCustomListModel::UpdateListPopupItems(const TListSelection& sel, bool hasList, int count)
{
    FLastSelection = sel;
    auto& m = FPopupMenu;
    // Starting from the disabled state, the lines below name just what may come on. With edit mode
    // on and a list of 5 rows but no selection, the check items are enabled and editing stays off;
    // with 0 rows nothing is enabled.
    m.DisableEditModePopupMenuItems();
    if (FEditModeOn && hasList) {
        const bool any = count > 0;
        m.SetPopupMenuItemEnabled(emt_EditItem, any && sel.HasSelection());
        m.SetPopupMenuItemEnabled(emt_LoadFromFile,
                                  any && FLoadModeEn && FLoadModeOn && EmasHas(FAccess, emas_LoadFromFile));
        m.SetPopupMenuItemEnabled(emt_SaveToFile,
                                  any && FSaveModeEn && FSaveModeOn && EmasHas(FAccess, emas_SaveToFile));
        for (int tag : { emt_CheckAll, emt_UnCheckAll, emt_CheckInvert })
            m.SetPopupMenuItemEnabled(tag, any);
    }
    emit PopupMenuChanged();
}

void TMyCustomListModel::SayWhyItemDoesNothing(int tag)
{
    if (!FPopupMenu.GetPopupMenuItemVisible(tag) || FPopupMenu.GetPopupMenuItemEnabled(tag))
        return;
    if (const QString why = ItemRefusalText(tag); !why.isEmpty())
        ShowMessage(MessageParent(), mk_Warning, why);
}

bool TMyCustomListModel::EditModePopupMenuItemClick(int tag, const TListSelection& sel)
{
    // The tag is checked here as well, because a caller may act on an older state of the pop-up.
    // True means that the operation was called, not that it changed something.
    if (!FPopupMenu.CanRun(tag))
        return false;
    switch (tag) {
    case emt_CheckInvert: InvertChecked(); break;
    case emt_UnCheckAll: UnCheckedAll(); break;
    case emt_CheckAll: CheckedAll(); break;
    case emt_EditItem: EditItem(sel); break;
    case emt_AddNewItem: AddNewItem(sel); break;
    case emt_InsertNewItem: InsertNewItem(sel); break;
    case emt_DelItems: DeleteItems(sel); break;
    case emt_DelItemsContents: DeleteItemsContents(sel); break;
    case emt_DelEmptyItems: DeleteEmptyItems(); break;
    case emt_Renumbering: RenumberItems(); break;
    case emt_LoadFromFile: LoadItemsFromFile(); break;
    case emt_SaveToFile: SaveItemsToFile(); break;
    // The selection items and the move items are carried out by the view.
    default: return false;
    }
    return true;
}
