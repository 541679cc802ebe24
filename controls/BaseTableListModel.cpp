/*
 * Presents a table of items as list rows with text, icons and check marks, and turns menu and edit
 * commands into table operations. Table() picks the source for nearly all of this, so a change of
 * source shows up everywhere at once. Replacing the source runs in a fixed order: Detach renews
 * the event link, the new source is stored, and Attach registers the link and reloads the rows.
 * Bulk edits first copy the view's selection to the items, because the table works on its own
 * selection marks.
 */
#include "controls/BaseTableListModel.h"

#include "core/MessageService.h"

void TCustomBaseTLVShowValueValidSettings::Assign(const TCustomBaseTLVShowValueValidSettings& source)
{
    FShowNotValidValue = source.FShowNotValidValue;
    FNotValidValueReplacmentText = source.FNotValidValueReplacmentText;
    // Called even when the values are the same. The handler itself is not copied, so the target
    // keeps its own listener.
    if (OnChanged)
        OnChanged();
}

TCustomBaseTableListModel::TCustomBaseTableListModel(QObject* parent)
    : TMyCustomListModel(parent)
{
    // The move entries must exist before the access settings are applied below, which set their
    // visibility.
    PopupMenu().CreateMoveItems(false);
    SetDecimalNum(2);
    ApplyEditModeOnAccessSettings(EditModeOnAccessSettings());
    ConnectLink();
    InitValueValidSettings();
    CreateDefaultColumns();
}

TCustomBaseTableListModel::~TCustomBaseTableListModel()
{
    // The holder watch is cut first, so a holder going away cannot call into a half-destroyed
    // model. The link goes next, while the members its callbacks read still exist.
    QObject::disconnect(FHolderGone);
    FLink.reset();
}

void TCustomBaseTableListModel::InitValueValidSettings()
{
    FValueValid = CreateValueValidVisibilitySettings();
    // Capturing this is fine because the model owns the settings object and its handler with it.
    FValueValid->OnChanged = [this] { RepaintAll(); };
}

std::unique_ptr<TCustomBaseTLVShowValueValidSettings> TCustomBaseTableListModel::CreateValueValidVisibilitySettings()
{
    return std::make_unique<TCustomBaseTLVShowValueValidSettings>();
}

void TCustomBaseTableListModel::ConnectLink()
{
    // The callbacks ask for Table() at the time of each event instead of keeping a pointer, so
    // they follow a change of source.
    FLink = NewListLink<TBaseTableEventLinks, TBaseTableItem>(&TBaseTableEventLinks::OnItemSelected,
                                                              [this] { return Table(); },
                                                              [this] { return Table()->Enabled(); });
}

// ---------------------------------------------------------------- table

TBaseTableItems* TCustomBaseTableListModel::Table() const
{
    // A holder takes precedence even when its table is null; the directly set table counts only
    // without a holder.
    if (FBaseTableHolder)
        return FBaseTableHolder->BaseTableItems();
    return FBaseTableItems;
}

TBaseTableItem* TCustomBaseTableListModel::ItemAt(int row) const
{
    TBaseTableItems* t = Table();
    return t ? t->GetItem(row) : nullptr;
}

void TCustomBaseTableListModel::Detach()
{
    // A fresh link: the old one leaves whatever list it is still registered in,
    // and a list already gone has let it go by itself.
    ConnectLink();
}

void TCustomBaseTableListModel::Attach(TBaseTableItems* items)
{
    // With no table there is nothing to register with, but the rows are still reloaded so that the
    // old ones disappear.
    if (items)
        items->RegisterLink(FLink.get());
    ReloadRows(true);
}

void TCustomBaseTableListModel::SetBaseTableHolder(TCustomBaseTableHolder* holder)
{
    // Setting the same holder again does nothing. Null always goes through, because the stored
    // pointer may already read null after its holder has gone while link and rows still need
    // renewing.
    if (holder == FBaseTableHolder.data() && holder)
        return;
    Detach();
    listedit::WatchHolder(this, FBaseTableHolder, FHolderGone, holder, [this] { ReloadRows(false); });
    // Uses Table() rather than the holder, so that clearing the holder falls back to the directly
    // set table.
    Attach(Table());
}

void TCustomBaseTableListModel::SetBaseTableItems(TBaseTableItems* items)
{
    // While a holder is set the call goes on even for the same pointer. The new table is then only
    // stored, and Attach below connects the holder's table again.
    if (items == FBaseTableItems && !FBaseTableHolder)
        return;
    Detach();
    FBaseTableItems = items;
    Attach(Table());
}

// ---------------------------------------------------------------- rows

int TCustomBaseTableListModel::RowCount() const
{
    TBaseTableItems* t = Table();
    return t ? t->Count() : 0;
}

QString TCustomBaseTableListModel::CellText(int row, int tag) const
{
    TBaseTableItem* item = ItemAt(row);
    if (!item)
        return {};
    if (tag == kColTagNo)
        return Format(QStringLiteral("%0.2d"), { item->NoIndex() });
    if (tag == kColTagStatus)
        return item->Status();
    return {};
}

int TCustomBaseTableListModel::ImageIndex(int row) const
{
    TBaseTableItem* item = ItemAt(row);
    // A row without an item gets -1, as does a state the mapping does not know.
    return item ? GetImageIndexByItemState(item->ItemState()) : -1;
}

int TCustomBaseTableListModel::GetImageIndexByItemState(TBaseTableItemItemState state) const
{
    switch (state) {
    case BTItemS_UnInitialized: return ImageIndex_NotInicializedItem;
    case BTItemS_NewItemValueChanged: return ImageIndex_NewItemValueChanged;
    case BTItemS_ItemValueChanged: return ImageIndex_ItemValueChanged;
    case BTItemS_ItemValueOk: return ImageIndex_ItemOk;
    case BTItemS_ItemValueDownloadedOk: return ImageIndex_ItemOkDownloaded;
    case BTItemS_ItemValueWrong: return ImageIndex_ItemValueWrong;
    default: return -1;
    }
}

QString TCustomBaseTableListModel::RowKeyText(int row) const
{
    TBaseTableItem* item = ItemAt(row);
    // The key is the item's own number, not its row position.
    return item ? QString::number(item->NoIndex()) : QString();
}

bool TCustomBaseTableListModel::RowChecked(int row) const
{
    TBaseTableItem* item = ItemAt(row);
    return item && item->Checked();
}

void TCustomBaseTableListModel::SetRowChecked(int row, bool checked)
{
    if (TBaseTableItem* item = ItemAt(row)) {
        item->BeginUpdate();
        item->SetChecked(checked);
        item->EndUpdate();
    }
}

QString TCustomBaseTableListModel::ValueOrReplacement(bool show, const QString& format, double value) const
{
    // The replacement text comes from the settings object, whose OnChanged repaints the list when
    // Assign changes it.
    return show ? FormatValue(format, value) : FValueValid->NotValidValueReplacmentText();
}

// ---------------------------------------------------------------- columns and settings

void TCustomBaseTableListModel::CreateDefaultColumns()
{
    AddOrUpdateColumn(kColTagNo, tr("No."), true, false, -1, !FStatusColumnOn, 35, 35);
    if (FStatusColumnOn)
        AddOrUpdateColumn(kColTagStatus, tr("Status"), true, true, FStatusColumnIndex, true, 45, 45);
}

void TCustomBaseTableListModel::SetStatusColumnOn(bool on)
{
    if (FStatusColumnOn == on)
        return;
    FStatusColumnOn = on;
    if (!on) {
        DeleteColumnByTag(kColTagStatus);
        // With the status column gone, the column now standing last takes over the auto-size role.
        if (!Columns().empty())
            SetColumnAutoSize(Columns().back().Tag, true, false);
        return;
    }
    AddOrUpdateColumn(kColTagStatus, tr("Status"), false, true, FStatusColumnIndex, true, 45, 45);
    const int at = FindColumnByTag(kColTagStatus);
    // An index of -1 means the status column belongs at the end. If it was placed elsewhere, it is
    // moved: with 4 columns and the status at 2, it goes to 3.
    if (FStatusColumnIndex == -1 && at != columnCount() - 1)
        AddOrUpdateColumn(kColTagStatus, QString(), false, true, columnCount() - 1, true, 45, 45);
    // Looked up again because the move may have changed its position. At 0 it has no left
    // neighbour, and a missing column is no case for the step below either.
    const int now = FindColumnByTag(kColTagStatus);
    if (now > 0)
        SetColumnAutoSize(Columns()[size_t(now - 1)].Tag, false, true);
}

void TCustomBaseTableListModel::SetShowRenumberingMenu(bool on)
{
    PopupMenu().SetPopupMenuItemVisible(emt_Renumbering, on);
    AnnouncePopupChange();
}

void TCustomBaseTableListModel::SetItemMoveModeEnabled(bool on)
{
    // Only the two move bits are changed in a copy of the set; the other access rights pass
    // through untouched.
    TEditModeOnAccessSettings set = EditModeOnAccessSettings();
    const TEditModeOnAccessSettings move = EmasBit(emas_MoveItemUp) | EmasBit(emas_MoveItemDown);
    SetEditModeOnAccessSettings(on ? set | move : set & ~move);
}

void TCustomBaseTableListModel::ApplyEditModeOnAccessSettings(TEditModeOnAccessSettings set)
{
    // The base class goes first, so ItemMoveModeEnabled is read after the new set has been applied
    // there.
    TMyCustomListModel::ApplyEditModeOnAccessSettings(set);
    PopupMenu().ApplyMoveVisibility(ItemMoveModeEnabled(), set);
}

// ---------------------------------------------------------------- pop-up

void TCustomBaseTableListModel::UpdateEditModePopupMenuItems(const TListSelection& sel)
{
    FLastSelection = sel;
    auto& m = PopupMenu();
    TBaseTableItems* t = Table();
    // Everything is switched off first and the block below enables only what applies; outside edit
    // mode or without a table, the edit entries stay off.
    m.DisableEditModePopupMenuItems();
    if (EditModeOn() && t) {
        const int size = t->TableSize();
        const bool any = size > 0;
        const bool selected = sel.HasSelection();
        m.SetPopupMenuItemEnabled(emt_EditItem, any && selected);
        // Adding and inserting depend on free space alone, so they also work on an empty table,
        // where editing has nothing to act on.
        m.SetPopupMenuItemEnabled(emt_AddNewItem, !t->TableIsFull());
        m.SetPopupMenuItemEnabled(emt_InsertNewItem, !t->TableIsFull());
        m.SetPopupMenuItemEnabled(emt_MoveItem, selected);
        // At its minimal size the table may lose no more items; clearing contents is held back by
        // the same rule.
        m.SetPopupMenuItemEnabled(emt_DelItems, any && !t->TableIsMinimalSize());
        m.SetPopupMenuItemEnabled(emt_DelItemsContents, any && !t->TableIsMinimalSize());
        // These entries need rows but no selection.
        for (int tag : { 106, 107, 108, 110, 111, 98, 97, 96 })
            m.SetPopupMenuItemEnabled(tag, any);
        // Loading needs existing rows, both load switches and the matching access bit; saving
        // below follows the same pattern.
        m.SetPopupMenuItemEnabled(emt_LoadFromFile, any && LoadModeEn() && LoadModeOn()
                                                        && EmasHas(EditModeOnAccessSettings(), emas_LoadFromFile));
        m.SetPopupMenuItemEnabled(emt_SaveToFile, any && SaveModeEn() && SaveModeOn()
                                                      && EmasHas(EditModeOnAccessSettings(), emas_SaveToFile));
        const bool move = any && ItemMoveModeEnabled() && selected;
        m.SetPopupMenuItemEnabled(emt_MoveUp, move);
        m.SetPopupMenuItemEnabled(emt_MoveDown, move);
    }
    AnnouncePopupChange();
}

void TCustomBaseTableListModel::CopySelectionToItems(const TListSelection& sel)
{
    // The filter accepts every row, so the whole view selection is handed to the items.
    listedit::CopySelection(Table(), sel, [](int) { return true; });
}

void TCustomBaseTableListModel::DeleteItems(const TListSelection& sel)
{
    // Table() is used below without a check of its own, so EditReady has to be false whenever
    // there is no table.
    if (!EditReady() || !sel.HasSelection())
        return;
    CopySelectionToItems(sel);
    Table()->DelAllSelectedItems();
}

QString TCustomBaseTableListModel::ItemRefusalText(int tag) const
{
    const TBaseTableItems* t = Table();
    // An empty text means there is no reason to give; only a full table in edit mode produces one.
    if ((tag == emt_AddNewItem || tag == emt_InsertNewItem) && EditModeOn() && t && t->TableIsFull())
        return tr("You can not add more items, reached the maximum number of items!");
    return {};
}

void TCustomBaseTableListModel::DeleteItemsContents(const TListSelection& sel)
{
    if (!EditReady() || !sel.HasSelection())
        return;
    // Clearing cannot be undone: the user confirms first.
    const QString question = tr("Delete the contents of %n selected item(s)?", nullptr,
                                static_cast<int>(sel.Rows.size()));
    // The table is looked up again after the question, since it may have gone while the user was
    // deciding.
    if (!ConfirmUser(MessageParent(), question) || !Table())
        return;
    CopySelectionToItems(sel);
    Table()->ClearAllSelectedItemsValue();
}

void TCustomBaseTableListModel::DeleteEmptyItems()
{
    if (EditReady())
        Table()->DelEmptyItems();
}

void TCustomBaseTableListModel::RenumberItems()
{
    if (EditReady())
        Table()->ReNumbering();
}

void TCustomBaseTableListModel::CheckedAll()
{
    // The check mark commands do not ask EditReady, so they work outside edit mode too.
    if (TBaseTableItems* t = Table())
        t->CheckedAll();
}

void TCustomBaseTableListModel::UnCheckedAll()
{
    if (TBaseTableItems* t = Table())
        t->UnCheckedAll();
}

void TCustomBaseTableListModel::InvertChecked()
{
    if (TBaseTableItems* t = Table())
        t->CheckedInvert();
}

// Moves only the current row by one place, however many are selected. Returns the item's index
// read after the move, so the caller can find it again, or -1 when moving is not allowed or there
// is no current item.
int TCustomBaseTableListModel::MoveItem(const TListSelection& sel, bool up)
{
    if (!EditReady() || !ItemMoveModeEnabled())
        return -1;
    TBaseTableItem* item = ItemAt(sel.Current);
    if (!item)
        return -1;
    if (up)
        Table()->MoveItemUp(item, 1);
    else
        Table()->MoveItemDown(item, 1);
    return item->Index();
}
