#pragma once
// The headless side of the program's list views: a table model whose columns
// are identified by tags, whose rows are formatted on demand (a table of
// thousands of rows costs nothing until it is painted), and which carries the
// edit-mode pop-up and the operations it starts. The widget side
// (TMyCustomListViewV2) draws the rows and mirrors the pop-up.
#include "controls/ListViewEditMenu.h"
#include "core/MyBaseComp.h"
#include "core/TextFormat.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

struct TListColumn {
    int Tag = 0;
    QString Caption;
    int MinWidth = 0;
    int Width = 50;
    bool AutoSize = false;
};

// Roles beyond Qt's own.
enum TListModelRole : int {
    lmr_ImageIndex = Qt::UserRole + 1, // state image of the row (column 0), -1 none
    lmr_ColumnTag,                     // header: the column's tag
    lmr_MinWidth,                      // header: minimum width
    lmr_Width,                         // header: wanted width
    lmr_AutoSize,                      // header: the column takes the free width
    lmr_SelectedPeak,                  // the row is the selected echo
};

// What the view knows of its selection when an operation runs.
struct TListSelection {
    std::vector<int> Rows; // selected rows, ascending
    int Current = -1;      // the focused row
    bool HasSelection() const { return !Rows.empty(); }
    // The row an edit acts on: the focused row when selected, else the first selected.
    int FirstSelected() const;
    bool IsSelected(int row) const;
};

// Text cut to the width by its ending: "...", ".." or "." (see the .cpp).
QString EllipsisText(const QString& text, int maxWidth, const std::function<int(const QString&)>& textWidth);

// "%0." + n + "f" for 0 <= n <= 9; empty for anything else.
QString DecimalFormat(int n);

// The owner's user events decide on a scratch item: the view hands a copy
// (or a new item) to the handler and takes it only when the handler reports
// success.
namespace listedit {

// Calls the handler through call(ok) and returns the success it reported.
template <class F>
bool AskSuccess(F call)
{
    bool ok = false;
    call(ok);
    return ok;
}

// Edit: a copy of item goes to ask; it is assigned back on success while
// stillThere() confirms the row still holds the same item (the handler may
// have changed the list meanwhile).
template <class TItem, class FAsk, class FThere>
void EditOnCopy(TItem* item, FAsk ask, FThere stillThere)
{
    TItem scratch(nullptr);
    scratch.Assign(item);
    if (ask(&scratch) && stillThere())
        item->Assign(&scratch);
}

// Add or insert: a new item prepared by init goes to ask; take gets it on success.
template <class TItem, class FInit, class FAsk, class FTake>
void NewOnScratch(FInit init, FAsk ask, FTake take)
{
    TItem scratch(nullptr);
    init(scratch);
    if (ask(&scratch))
        take(scratch);
}

// Copies the view's selection into the items' Selected flags inside one
// bracket of the list; a row that may not take part is left unselected.
template <class TList, class FAllowed>
void CopySelection(TList* list, const TListSelection& sel, FAllowed allowed)
{
    list->BeginUpdate();
    for (int row = 0; row < list->Count(); ++row)
        list->GetItem(row)->SetSelected(allowed(row) && sel.IsSelected(row));
    list->EndUpdate();
}

// Watches a holder: forgets it (and runs gone) when it is destroyed.
template <class THolder, class FGone>
void WatchHolder(QObject* context, QPointer<THolder>& field, QMetaObject::Connection& connection, THolder* holder,
                 FGone gone)
{
    QObject::disconnect(connection);
    field = holder;
    if (holder)
        connection = QObject::connect(holder, &QObject::destroyed, context, [&field, gone] {
            field = nullptr;
            gone();
        });
}

} // namespace listedit

class TMyCustomListModel : public QAbstractTableModel, public TObject {
    Q_OBJECT
public:
    explicit TMyCustomListModel(QObject* parent = nullptr);

    // ---- columns by tag
    // True when the column was added; an existing one is moved (index not -1)
    // and given its widths when asked.
    bool AddOrUpdateColumn(int tag, const QString& caption, bool setWidths, bool move, int index, bool autoSize,
                           int minWidth, int width);
    int FindColumnByTag(int tag) const;
    bool DeleteColumnByTag(int tag);
    void DeleteAllColumns();
    const std::vector<TListColumn>& Columns() const { return FColumns; }
    std::vector<int> ColumnTags() const;
    void SetColumnAutoSize(int tag, bool autoSize, bool toMinWidth);

    // ---- rows
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    virtual int RowCount() const = 0;
    // The text of one cell; column tags decide what it is.
    virtual QString CellText(int row, int tag) const = 0;
    // What a cell says when the mouse rests on it: its text unless the row has more to say.
    virtual QString CellHint(int row, int tag) const { return CellText(row, tag); }
    virtual int ImageIndex(int /*row*/) const { return -1; }
    // Rows carry a state image in the first column (the column grows by its width).
    virtual bool HasStateImages() const { return true; }
    virtual bool IsSelectedPeak(int /*row*/) const { return false; }
    // A row the view may not show, select or hand out.
    virtual bool RowHidden(int /*row*/) const { return false; }
    // Row check boxes (off unless a view asks for them).
    void SetCheckBoxes(bool on);
    virtual bool RowChecked(int /*row*/) const { return false; }
    virtual void SetRowChecked(int /*row*/, bool /*checked*/) {}
    // Typing to find a row: the first row from start whose key text begins
    // with text (case-insensitive), going on from row 0 when wrap; -1 none.
    int FindRow(const QString& text, int start, bool wrap) const;
    virtual QString RowKeyText(int row) const = 0;
    // The row's cell texts as they are shown, for copying out; empty for a hidden row.
    QStringList RowTexts(int row) const;

    // ---- number format
    int DecimalNum() const { return FDecimalNum; }
    virtual void SetDecimalNum(int n);
    const QString& FormatString() const { return FFormat; }
    void SetFormatSettings(const TFormatSettings& fs);
    const TFormatSettings& FormatSettings() const { return FFormatSettings; }
    QString FormatValue(const QString& format, double value) const;

    // ---- edit mode and its pop-up
    bool EditModeOn() const { return FEditModeOn; }
    void SetEditModeOn(bool on);
    TEditModePopupMenu& PopupMenu() { return FPopupMenu; }
    const TEditModePopupMenu& PopupMenu() const { return FPopupMenu; }
    TEditModeOnAccessSettings EditModeOnAccessSettings() const { return FAccess; }
    void SetEditModeOnAccessSettings(TEditModeOnAccessSettings set);
    bool ItemMoveModeEnabled() const { return FItemMoveEnabled; }
    bool LoadModeEn() const { return FLoadModeEn; }
    bool SaveModeEn() const { return FSaveModeEn; }
    bool LoadModeOn() const { return FLoadModeOn; }
    bool SaveModeOn() const { return FSaveModeOn; }
    bool CheckEnabledState() const { return FCheckEnabledState; }
    void SetCheckEnabledState(bool on) { FCheckEnabledState = on; }
    // Enables the items for the current state and selection.
    virtual void UpdateEditModePopupMenuItems(const TListSelection& sel);
    // Runs the item with that tag when it is enabled and visible; true when it ran.
    bool EditModePopupMenuItemClick(int tag, const TListSelection& sel);
    // A shown item that cannot run now (its key pressed): tells the user why,
    // where the model has something to say (ItemRefusalText).
    void SayWhyItemDoesNothing(int tag);

    // The operations of the pop-up; each does nothing outside edit mode or
    // without a table. Selection operations are the view's.
    virtual void EditItem(const TListSelection&) {}
    virtual void AddNewItem(const TListSelection&) {}
    virtual void InsertNewItem(const TListSelection&) {}
    virtual void DeleteItems(const TListSelection&) {}
    virtual void DeleteItemsContents(const TListSelection&) {}
    virtual void DeleteEmptyItems() {}
    virtual void RenumberItems() {}
    virtual void LoadItemsFromFile() {}
    virtual void SaveItemsToFile() {}
    virtual void CheckedAll() {}
    virtual void UnCheckedAll() {}
    virtual void InvertChecked() {}
    // Moves the focused row's item; the row to focus afterwards, -1 when nothing moved.
    virtual int MoveItem(const TListSelection&, bool /*up*/) { return -1; }
    // A table is attached.
    virtual bool HasTable() const = 0;
    // Why the item with that tag does nothing now, for the user; empty when
    // there is nothing to say beyond its disabled look.
    virtual QString ItemRefusalText(int /*tag*/) const { return {}; }
    // The view's enabled state may change (not when it follows a missing table).
    bool EnabledChangeAllowed() const { return !FCheckEnabledState || HasTable(); }

    // Window for the questions the model asks (may be null).
    void SetMessageParent(QObject* parent) { FMessageParent = parent; }
    QObject* MessageParent() const { return FMessageParent.data(); }

signals:
    // Rows were reloaded for a new table: select and show row 0.
    void RowsReloaded();
    // The table wants a row selected or deselected (and focused).
    void RowSelectionWanted(int row, bool selected);
    // The view's enabled state should follow the table's.
    void EnabledStateWanted(bool enabled);
    // The pop-up items changed (visibility or enabling).
    void PopupMenuChanged();
    void EditModeChanged(bool on);

protected:
    // Rows reset (count and content), then the pop-up refreshed.
    void ReloadRows(bool newTable);
    void RowChangedAt(int row);
    void RepaintAll();
    virtual void ApplyEditModeOnAccessSettings(TEditModeOnAccessSettings set);
    // Enabling rule of views that stand directly on the base (threshold and
    // info-parameter lists): count of rows, selection.
    void UpdateListPopupItems(const TListSelection& sel, bool hasList, int count);
    void AnnouncePopupChange() { emit PopupMenuChanged(); }
    // Last selection used, so the pop-up can be refreshed after a table change.
    TListSelection FLastSelection;

    // An observer link of a list wired to this model: a list change reloads,
    // one item's change outside the list's bracket repaints its row, the
    // enabled state is followed, a selected item is selected in the view.
    template <class TLink, class TItem, class TSelected, class FList, class FEnabled>
    std::unique_ptr<TLink> NewListLink(TSelected TLink::*selectedMember, FList list, FEnabled enabled)
    {
        auto link = std::make_unique<TLink>();
        link->OnChanged = [this](TObject*) { ReloadRows(false); };
        link->OnItemChanged = [this, list](TObject*, TItem* item) {
            if (auto* l = list(); l && !l->UpdateInProgress() && item)
                RowChangedAt(item->Index());
        };
        link->OnEnabledStateChanged = [this, enabled](TObject*) {
            if (CheckEnabledState() && HasTable())
                emit EnabledStateWanted(enabled());
        };
        (*link).*selectedMember = [this](TObject*, TItem* item) {
            if (item && item->Index() >= 0 && !RowHidden(item->Index()))
                emit RowSelectionWanted(item->Index(), item->Selected());
        };
        return link;
    }
    // Replaces the shown holder: relink() makes a fresh link (the old one
    // leaves the old list), registerOn(holder) registers it on the new list.
    template <class THolder, class FRelink, class FRegister>
    void BindHolder(QPointer<THolder>& field, QMetaObject::Connection& connection, THolder* holder, FRelink relink,
                    FRegister registerOn)
    {
        if (holder == field.data())
            return;
        relink();
        listedit::WatchHolder(this, field, connection, holder, [this, relink] {
            relink();
            ReloadRows(false);
        });
        if (holder)
            registerOn(holder);
        ReloadRows(true);
    }

private:
    std::vector<TListColumn> FColumns;
    TEditModePopupMenu FPopupMenu;
    TEditModeOnAccessSettings FAccess = kEmasFirstNine;
    bool FEditModeOn = false;
    bool FItemMoveEnabled = false;
    bool FLoadModeEn = false, FSaveModeEn = false, FLoadModeOn = false, FSaveModeOn = false;
    bool FCheckEnabledState = true;
    bool FCheckBoxes = false;
    int FDecimalNum = 2;
    QString FFormat = QStringLiteral("%0.2f");
    TFormatSettings FFormatSettings;
    QPointer<QObject> FMessageParent;
    int FKnownRowCount = 0;
};

