/*
 * Keeps a list of numbered rows with size limits, validity and selection, checks it for
 * consistency and compares it with a saved reference table. A row setter reports through the row's
 * DoChanged; the table passes changes on in Update and DoChanged, first to registered links, then
 * to its own handlers. Bulk operations run in a bracket so that DoChanged stays quiet until they
 * are done. The reference table is not owned: a link registered with it reports its changes and
 * its destruction. The holder component at the end wraps one table, which CreateTable must make
 * before the forwarding methods have any effect.
 */
#include "core/BaseTableHolder.h"

// ---------------------------------------------------------------- row

TBaseTableItem::TBaseTableItem(TMyCollection* collection)
    : TBaseItem(collection)
{
    // The qualified call runs exactly this class's reset; a descendant has to set up its own
    // fields itself.
    TBaseTableItem::Init();
}

void TBaseTableItem::Init()
{
    TBaseItem::Init();
    // -1 stands for a row without a number. It is also the lowest value SetNoIndex accepts.
    FNoIndex = -1;
    FItemState = BTItemS_UnInitialized;
    FSelected = false;
    FChecked = false;
    FStatus.clear();
}

TBaseTableItems* TBaseTableItem::Table() const
{
    // Gives null when the row has no collection or sits in one of another type, so callers must
    // test the result.
    return dynamic_cast<TBaseTableItems*>(Collection());
}

void TBaseTableItem::DoChanged(bool allItems)
{
    TBaseItem::DoChanged(allItems);
    // The row's own handler is held back while the row is in a bracket, and runs after the
    // inherited handling.
    if (!UpdateInProgress() && OnChanged)
        OnChanged(this, Index());
}

void TBaseTableItem::SetNoIndex(int value)
{
    // Numbers below -1 are ignored silently, and an equal number raises no change notice.
    if (value < -1 || value == FNoIndex)
        return;
    FNoIndex = value;
    DoChanged(false);
}

void TBaseTableItem::SetSelected(bool value)
{
    if (value == FSelected)
        return;
    FSelected = value;
    // Selection takes its own route: DoSelected sends the normal change notice and then tells the
    // table which row it was. This happens on deselecting too.
    DoSelected();
}

void TBaseTableItem::SetChecked(bool value)
{
    if (value == FChecked)
        return;
    FChecked = value;
    DoChanged(false);
}

void TBaseTableItem::SetStatus(const QString& value)
{
    if (value == FStatus)
        return;
    FStatus = value;
    DoChanged(false);
}

void TBaseTableItem::SetAutoUnitStrByUnitCodeOn(bool value)
{
    // The hook runs while the field still holds the old setting, so it must use its argument for
    // the new one.
    DoAutoUnitStrByUnitCodeOnChange(value);
    FAutoUnitByUnitCodeOn = value;
}

void TBaseTableItem::SetUnitCodeTableComp(TCustomUnitCodeTableComp* value)
{
    // Here the order is reversed: the new converter is stored first, so that the hook can already
    // work with it.
    FUnitCodeToUnitStrConverter = value;
    DoUnitCodeTableCompChanged();
}

void TBaseTableItem::DoSelected()
{
    DoChanged(false);
    if (TBaseTableItems* t = Table())
        t->ItemSelected(this);
}

void TBaseTableItem::ClearValue()
{
    // The bracket joins the three changes. The state is set last, so the row ends uninitialized
    // even if one of the setters before it moves the state.
    BeginUpdate();
    SetValueOkValid(false);
    SetStatus(QString());
    SetState(BTItemS_UnInitialized);
    EndUpdate();
}

void TBaseTableItem::SetState(TBaseTableItemItemState s)
{
    if (s == FItemState)
        return;
    FItemState = s;
    DoChanged(false);
}

// Moves the state on after an edit. A fresh row becomes BTItemS_NewItemValueChanged on the first
// call; a second call makes it BTItemS_ItemValueChanged, but only if the value is valid.
void TBaseTableItem::SetItemChanged()
{
    if (FItemState == BTItemS_UnInitialized)
        SetState(BTItemS_NewItemValueChanged);
    else if ((FItemState == BTItemS_NewItemValueChanged || FItemState == BTItemS_ItemValueDownloadedOk
                 || FItemState == BTItemS_ItemValueWrong)
        && ValueOkValid())
        SetState(BTItemS_ItemValueChanged);
}

void TBaseTableItem::MoveToState(TBaseTableItemItemState target)
{
    // A row already in the target state is left alone entirely, so its valid flag is not touched
    // either.
    if (FItemState == target)
        return;
    BeginUpdate();
    SetValueOkValid(true);
    SetState(target);
    EndUpdate();
}

bool TBaseTableItem::UpdateValueStates()
{
    FValueValidState = ValueOkValid();
    return FValueValidState;
}

int TBaseTableItem::GetItemState() const
{
    // The numbers are spelled out instead of casting the enum, so reordering the enum cannot
    // change what callers receive. -1 covers the undefined state and values outside the list.
    switch (FItemState) {
    case BTItemS_UnInitialized: return 0;
    case BTItemS_NewItemValueChanged: return 1;
    case BTItemS_ItemValueChanged: return 2;
    case BTItemS_ItemValueDownloadedOk: return 3;
    case BTItemS_ItemValueOk: return 4;
    case BTItemS_ItemValueWrong: return 5;
    case BTItemS_NotDefined: return -1;
    }
    return -1;
}

TBaseTableItemModificationStates TBaseTableItem::ModificationStates() const
{
    // The order sets the priority: a row that is insecure, invalid and changed at once reports
    // only tiMSt_Insecure.
    if (GetValueInsecureState())
        return tiMSt_Insecure;
    if (!GetValueValidState())
        return tiMSt_Invalid;
    return GetValueChangedState() ? tiMSt_Modified : tiMSt_NoIndication;
}

bool TBaseTableItem::AssignTo(TPersistent* dest) const
{
    // Fields are written directly, not through setters, so these copies raise no notices on the
    // target. The last three store the results of this row's getters, not its raw fields. The unit
    // converter is not copied here.
    if (auto* d = dynamic_cast<TBaseTableItem*>(dest)) {
        d->FNoIndex = FNoIndex;
        d->FItemState = FItemState;
        d->FStatus = FStatus;
        d->FSelected = FSelected;
        d->FChecked = FChecked;
        d->FAutoUnitByUnitCodeOn = FAutoUnitByUnitCodeOn;
        d->FValueValidState = GetValueValidState();
        d->FValueChangedState = GetValueChangedState();
        d->FValueInsecureState = GetValueInsecureState();
    }
    return TBaseItem::AssignTo(dest);
}

// ---------------------------------------------------------------- check settings

bool TBaseTableAutoTableCheckSettings::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TBaseTableAutoTableCheckSettings*>(dest);
    if (!d)
        return false;
    d->FMode = FMode;
    d->FSelectFirstWrongItem = FSelectFirstWrongItem;
    d->FEmptyTableIsValid = FEmptyTableIsValid;
    d->FCheckTableSize = FCheckTableSize;
    d->FUsedSavedTableItems = FUsedSavedTableItems;
    // The target is notified once, after all fields are in place, so its listener never sees a
    // half-copied set.
    CallNotify(d->OnChanged, d);
    return true;
}

// ---------------------------------------------------------------- table

TBaseTableItems::TBaseTableItems(TPersistent* owner, TItemFactory itemClass)
    : TTypedCollection<TBaseTableItem, TMyOwnedCollection>(owner, std::move(itemClass))
    , FAutoTableCheckSettings(std::make_unique<TBaseTableAutoTableCheckSettings>())
    , FSavedTableItemsLink(std::make_unique<TBaseTableEventLinks>())
{
    // Both helper objects call back into this table. The OnBeforeDestroy handler clears the
    // pointer when the reference table goes first, which keeps later comparisons from reading a
    // dead table.
    FAutoTableCheckSettings->OnChanged = [this](TObject*) { SettingsChanged(); };
    FSavedTableItemsLink->OnChanged = [this](TObject*) { ReferenceChanged(); };
    FSavedTableItemsLink->OnBeforeDestroy = [this](TObject*) { FSavedTableItems = nullptr; };
}

TBaseTableItems::~TBaseTableItems()
{
    // Set first, because Update and DoChanged test it and stay silent during the rest of the
    // destruction.
    FDestroying = true;
    // The reference table holds a pointer to a link that dies with this table, so it must be taken
    // back here.
    if (FSavedTableItems)
        FSavedTableItems->UnRegisterLink(FSavedTableItemsLink.get());
    // Tables that use this one as their reference drop it now.
    FEventLinks.Notify(&TBaseTableEventLinks::OnBeforeDestroy, this);
}

void TBaseTableItems::ForEachItem(const std::function<void(TBaseTableItem*)>& fn)
{
    // Count is read again at each step, but a callback that deletes its row would make the loop
    // skip the next one. Deleting methods therefore use their own loops.
    for (int i = 0; i < Count(); ++i)
        fn(GetItem(i));
}

TBaseTableItem* TBaseTableItems::Add()
{
    // A full table yields null instead of a row, so callers must check the result.
    if (TableIsFull())
        return nullptr;
    return AddEvenWhenFull();
}

// Appends without looking at the maximum and hands the table's unit settings to the row.
TBaseTableItem* TBaseTableItems::AddEvenWhenFull()
{
    TBaseTableItem* item = TTypedCollection::Add();
    if (!item)
        return nullptr;
    item->SetAutoUnitStrByUnitCodeOn(FAutoUnitByUnitCodeOn);
    item->BeginUpdate();
    // Count already includes the new row, so numbering starts at 1: the third row gets number 3.
    item->SetNoIndex(Count());
    item->EndUpdate();
    item->SetUnitCodeTableComp(FUnitCodeToUnitStrConverter);
    return item;
}

bool TBaseTableItems::AddFromOtherItem(const TBaseTableItem* aOtherItem)
{
    // Returns false for a null source, for a full table and when the copy itself fails.
    if (!aOtherItem)
        return false;
    TBaseTableItem* item = Add();
    return item && item->Assign(aOtherItem);
}

bool TBaseTableItems::Delete(int index)
{
    // The minimum size is enforced here, so loops that delete rows must cope with a refusal.
    if (TableIsMinimalSize())
        return false;
    return TMyOwnedCollection::Delete(index);
}

void TBaseTableItems::DelAllItems()
{
    InBracket([this] {
        // TableIsEmpty is already true at the minimum size: with a minimum of 2 the loop ends at
        // two rows, and those are the last two because deletion starts at the front. The break
        // prevents an endless loop when Delete refuses.
        while (!TableIsEmpty() && Count() > 0)
            if (!Delete(0))
                break;
    });
}

void TBaseTableItems::DelAllSelectedItems()
{
    InBracket([this] {
        // Runs backwards because a deletion shifts only the rows behind it, which have been
        // visited already.
        for (int i = Count() - 1; i >= 0; --i)
            if (GetItem(i)->Selected())
                Delete(i);
    });
}

void TBaseTableItems::DelEmptyItems()
{
    InBracket([this] {
        // Backwards for the same reason as in DelAllSelectedItems; a row counts as empty when its
        // value is not valid.
        for (int i = Count() - 1; i >= 0; --i)
            if (!GetItem(i)->ValueOkValid())
                Delete(i);
    });
}

void TBaseTableItems::ClearAllSelectedItemsValue()
{
    InBracket([this] { ForEachItem([](TBaseTableItem* it) { if (it->Selected()) it->ClearValue(); }); });
}

void TBaseTableItems::ClearAllItemsValue()
{
    InBracket([this] { ForEachItem([](TBaseTableItem* it) { it->ClearValue(); }); });
}

void TBaseTableItems::MoveItemUp(TBaseTableItem* WhichItem, uint16_t StepUp)
{
    if (!WhichItem || StepUp == 0)
        return;
    // Clamped to the top: a row at index 2 moved up by 5 lands at index 0.
    MoveItemToIndex(WhichItem, std::max(0, WhichItem->Index() - int(StepUp)));
}

void TBaseTableItems::MoveItemDown(TBaseTableItem* WhichItem, uint16_t StepDown)
{
    if (!WhichItem || StepDown == 0)
        return;
    // Clamped to the last index: in a table of four rows, index 2 moved down by 5 gives min(3, 7),
    // so 3.
    MoveItemToIndex(WhichItem, std::min(Count() - 1, WhichItem->Index() + int(StepDown)));
}

TBaseTableItem* TBaseTableItems::FoundItem(int ItemNoIndex) const
{
    // Searches by row number, not by position. If a number occurs twice, the row nearer the top
    // wins.
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->NoIndex() == ItemNoIndex)
            return GetItem(i);
    return nullptr;
}

void TBaseTableItems::ReNumbering()
{
    // Closes the gaps that deletions leave: when the first of rows 1, 2, 3 is deleted, the rest
    // keep 2 and 3 until this makes them 1 and 2.
    InBracket([this] { ForEachItem([](TBaseTableItem* it) { it->SetNoIndex(it->Index() + 1); }); });
}

// Rows already in the wanted state are skipped by SetSelected. Each row that does change still
// triggers ItemSelected at once, since that path does not test the bracket.
void TBaseTableItems::SelectAll() { InBracket([this] { ForEachItem([](TBaseTableItem* it) { it->SetSelected(true); }); }); }
void TBaseTableItems::DeSelectAll() { InBracket([this] { ForEachItem([](TBaseTableItem* it) { it->SetSelected(false); }); }); }
void TBaseTableItems::SelectInvert() { InBracket([this] { ForEachItem([](TBaseTableItem* it) { it->SetSelected(!it->Selected()); }); }); }
void TBaseTableItems::CheckedAll() { InBracket([this] { ForEachItem([](TBaseTableItem* it) { it->SetChecked(true); }); }); }
void TBaseTableItems::UnCheckedAll() { InBracket([this] { ForEachItem([](TBaseTableItem* it) { it->SetChecked(false); }); }); }
void TBaseTableItems::CheckedInvert() { InBracket([this] { ForEachItem([](TBaseTableItem* it) { it->SetChecked(!it->Checked()); }); }); }

int TBaseTableItems::GetDownloadedItemNum() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetItem(i)->GetItemDownloaded() ? 1 : 0;
    return n;
}

int TBaseTableItems::GetCheckedItemNum() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += GetItem(i)->Checked() ? 1 : 0;
    return n;
}

bool TBaseTableItems::TableIsFull() const
{
    // A negative maximum means no limit, while 0 means that Add accepts no row at all.
    if (FTableMaxSize < 0)
        return false;
    return FTableMaxSize == 0 || Count() >= FTableMaxSize;
}

bool TBaseTableItems::TableIsEmpty() const
{
    // With a minimum set, a table cut down to exactly that many rows counts as empty, although
    // Count is not 0.
    if (FTableMinSize > 0)
        return Count() == FTableMinSize;
    return Count() == 0;
}

void TBaseTableItems::SetTableSize(int value)
{
    if (value == Count() || value < 0)
        return;
    // A maximum of 0 blocks every resize, and a size above a positive maximum is refused as a
    // whole rather than clamped.
    if (FTableMaxSize == 0 || (FTableMaxSize > 0 && FTableMaxSize < value))
        return;
    const int before = Count();
    InBracket([&] {
        if (value < Count()) {
            // Removes rows from the end, so the first ones survive; Delete may still refuse at the
            // minimum size.
            for (int i = Count() - 1; i >= value; --i)
                Delete(i);
        } else {
            while (Count() < value) {
                TBaseTableItem* item = Add();
                if (!InitNewItem(item))
                    break;
                if (!item)
                    break;
            }
        }
    });
    // Compares real counts, since refused additions or deletions may have left the size as it was.
    if (Count() != before)
        Update(nullptr);
}

void TBaseTableItems::SetTableMaxSize(int value)
{
    FTableMaxSize = value;
    Update(nullptr);
    // Only a positive limit trims existing rows: a limit of 3 on five rows deletes index 4 and
    // then 3. The loop gives up when Delete refuses.
    if (value > 0 && value < Count())
        InBracket([&] {
            while (Count() > value)
                if (!Delete(Count() - 1))
                    break;
        });
}

void TBaseTableItems::SetTableMinSize(int value)
{
    FTableMinSize = value;
    Update(nullptr);
    // Only a table that already has rows is filled up: a minimum of 4 adds two rows to a table of
    // two, but leaves an empty one empty. SetTableSize still applies the maximum.
    if (value > 0 && Count() > 0 && Count() < value)
        SetTableSize(value);
}

int TBaseTableItems::SavedTableSize() const
{
    // The live count of the reference table wins over the stored number while the settings tell
    // the table to use it.
    if (FSavedTableItems && FAutoTableCheckSettings->UsedSavedTableItems())
        return FSavedTableItems->Count();
    return FSavedTableSize;
}

void TBaseTableItems::SetSavedTableSize(int value)
{
    if (value == FSavedTableSize)
        return;
    FSavedTableSize = value;
    Update(nullptr);
}

void TBaseTableItems::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    FEventLinks.Notify(&TBaseTableEventLinks::OnEnabledStateChanged, this);
    CallNotify(OnEnabledStateChanged, this);
}

bool TBaseTableItems::Valid() const
{
    // Whether a table without rows is valid is a matter of the settings; otherwise one invalid row
    // is enough to fail.
    if (Count() == 0)
        return FAutoTableCheckSettings->EmptyTableIsValid();
    for (int i = 0; i < Count(); ++i)
        if (!GetItem(i)->ValueOkValid())
            return false;
    return true;
}

void TBaseTableItems::SetAutoUnitDimByUnitCode(bool value)
{
    if (value == FAutoUnitByUnitCodeOn)
        return;
    // Stored as well as passed on, because AddEvenWhenFull reads it for rows added later.
    FAutoUnitByUnitCodeOn = value;
    InBracket([&] { ForEachItem([value](TBaseTableItem* it) { it->SetAutoUnitStrByUnitCodeOn(value); }); });
}

void TBaseTableItems::SetUnitCodeTableComp(TCustomUnitCodeTableComp* value)
{
    // There is no test for an equal value, so setting the same converter again makes each row run
    // its change hook once more.
    FUnitCodeToUnitStrConverter = value;
    InBracket([&] { ForEachItem([value](TBaseTableItem* it) { it->SetUnitCodeTableComp(value); }); });
}

TBaseTableModificationStates TBaseTableItems::ModificationStates() const
{
    // Same priority as for a single row: insecure before invalid before modified.
    if (GetTableItemsInsecureState())
        return tMSt_Insecure;
    if (!GetTableItemsValidState())
        return tMSt_Invalid;
    return GetTableItemsChangedState() ? tMSt_Modified : tMSt_NoIndication;
}

bool TBaseTableItems::GetTableItemsChangedState() const
{
    // Contents count only with a reference table in use; the size is compared independently if the
    // settings ask for it.
    if (FAutoTableCheckSettings->UsedSavedTableItems() && FSavedTableItems && !TablesCompareIsOk())
        return true;
    return FAutoTableCheckSettings->CheckTableSize() && SavedTableSize() != Count();
}

bool TBaseTableItems::TableCheckIsOk(bool SelectFirstWrongItem)
{
    // The error argument must start as tce_NoError, because the check does not write it on every
    // path.
    TTableCheckError e = tce_NoError;
    return TableCheckIsOk(e, SelectFirstWrongItem);
}

namespace {

// Result for a failed pair of neighbouring rows: the error to report, and whether the second row
// of the pair is the one to blame.
struct TPairVerdict {
    TTableCheckError error;
    bool laterIsWrong;
};

// Meaning of a pair code (lower seven bits); code 0 never stops the walk.
TPairVerdict PairVerdict(int code)
{
    switch (code & 0x7F) {
    case 1: return { tce_TableFirstItemIsZero, false };
    case 7: return { tce_TableInputFieldsNotMonotonIncrescen, true };
    case 8: return { tce_TableInputFieldsNotMonotonDecreasing, true };
    case 11: return { tce_TableOutputFieldsNotMonotonIncrescen, true };
    case 12: return { tce_TableOutputFieldsNotMonotonDecreasing, true };
    case 14: return { tce_TableIsWrongShowErrorCode, true };
    default: return { tce_TableIsWrongErrorNotDefined, true };
    }
}

} // namespace

// Checks the table in stages: drop empty rows if configured, then run either the handler set for
// the check or the built-in comparison of neighbours, then let the after-check handler see the
// outcome. The final error is stored in the table, and the wrong row can be selected for the user.
bool TBaseTableItems::TableCheckIsOk(TTableCheckError& aTableError, bool SelectFirstWrongItem)
{
    bool result = false;
    TBaseTableItem* wrong = FirstItem();
    FTableCheckErrorCode = 0;
    if (FAutoRemoveEmptyItemsBeforeCheck)
        DelEmptyItems();
    // Fetched again because DelEmptyItems may have deleted the row found above.
    wrong = FirstItem();
    if (Count() == 0) {
        aTableError = tce_TableIsEmpty;
        wrong = nullptr;
    } else if (OnCheckTableBeforeSelfCheck) {
        // This handler replaces the built-in pair check. The result enters as false, so the
        // handler has to set it to report success.
        OnCheckTableBeforeSelfCheck(this, result, aTableError, FTableCheckErrorCode, wrong);
    } else if (Count() == 1) {
        if ((CheckItemPair(GetItem(0), nullptr) & 0x7F) != 0) {
            aTableError = tce_TableItemsIsAllZero;
            wrong = GetItem(0);
        }
    } else {
        // Walks the neighbours and stops at the first nonzero code; stopPair is the index of the
        // upper row of that pair.
        int stopCode = 0;
        int stopPair = -1;
        for (int i = 0; i + 1 < Count(); ++i) {
            const int code = CheckItemPair(GetItem(i), GetItem(i + 1)) & 0x7F;
            if (code == 0)
                continue;
            stopCode = code;
            stopPair = i;
            break;
        }
        // Code 1 on the first pair needs a second look, with each row checked alone. Only if all
        // of them answer 2, 6 or 10 is the table reported as all zero: answers 2, 2, 0 clear
        // allZero, and the check passes.
        if (stopCode == 1 && stopPair == 0) {
            bool allZero = true;
            for (int i = 0; i < Count() && allZero; ++i) {
                const int z = CheckItemPair(GetItem(i), nullptr) & 0x7F;
                allZero = z == 2 || z == 6 || z == 10;
            }
            if (allZero) {
                aTableError = tce_TableItemsIsAllZero;
                wrong = FirstItem();
            } else {
                result = true;
                aTableError = tce_NoError;
            }
        } else if (stopCode == 0 || stopCode == 1) {
            result = true;
            aTableError = tce_NoError;
        } else {
            // Example: code 7 from the rows at index 2 and 3 gives stopPair 2, and since
            // laterIsWrong is set, the row at index 3 is reported.
            const TPairVerdict v = PairVerdict(stopCode);
            aTableError = v.error;
            wrong = v.laterIsWrong ? GetItem(stopPair + 1) : GetItem(stopPair);
        }
    }
    // Runs after each of the branches above, also for an empty table and after the other handler.
    if (OnCheckTableAfterSelfCheck)
        OnCheckTableAfterSelfCheck(this, result, aTableError, FTableCheckErrorCode, wrong);
    FTableCheckError = aTableError;
    // The code normally mirrors the error value. For tce_TableIsWrongShowErrorCode, the number
    // already in the field is kept as the detail to show.
    if (aTableError != tce_TableIsWrongShowErrorCode)
        FTableCheckErrorCode = static_cast<int>(aTableError);
    // IndexOf makes sure the row belongs to this table, as a handler may have supplied it. The old
    // selection is cleared first so that only the wrong row stays marked.
    if ((!result || aTableError != tce_NoError) && SelectFirstWrongItem && wrong && IndexOf(wrong) >= 0) {
        DeSelectAll();
        wrong->SetSelected(true);
    }
    return result;
}

bool TBaseTableItems::ItemsAreDifferent(const TBaseTableItem* a, const TBaseTableItem* b) const
{
    if (!a && !b)
        return false;
    if (!a || !b)
        return true;
    // This comparison looks at row numbers only. Above it, two missing rows count as equal and one
    // missing row as different.
    return a->NoIndex() != b->NoIndex();
}

bool TBaseTableItems::TablesCompareIsOk() const
{
    return FSavedTableItems && TablesCompareIsOk(this, FSavedTableItems);
}

bool TBaseTableItems::TablesCompareIsOk(const TBaseTableItems* a, const TBaseTableItems* b) const
{
    // A missing table or an unequal count fails at once; otherwise rows are compared position by
    // position, so the same rows in another order differ.
    if (!a || !b || a->Count() != b->Count())
        return false;
    for (int i = 0; i < a->Count(); ++i)
        if (ItemsAreDifferent(a->GetItem(i), b->GetItem(i)))
            return false;
    return true;
}

bool TBaseTableItems::SetTableAllItemsValueToSaved()
{
    bool any = false;
    InBracket([&] {
        // With a reference in use, the rows are rebuilt from it rather than restored one by one.
        // An empty reference also counts as success, as there was nothing to copy.
        if (FSavedTableItems && FAutoTableCheckSettings->UsedSavedTableItems()) {
            Clear();
            for (int i = 0; i < FSavedTableItems->Count(); ++i)
                if (AddFromOtherItem(FSavedTableItems->GetItem(i))) {
                    LastItem()->SetValueOkSaved();
                    any = true;
                }
            any = any || FSavedTableItems->Count() == 0;
        } else {
            // The call stands left of the || on purpose: the other way round, the first success
            // would keep the remaining rows from being restored.
            ForEachItem([&](TBaseTableItem* it) { any = it->SetValueToSaved() || any; });
        }
    });
    return any;
}

// The counterpart of SetTableAllItemsValueToSaved: the current rows become the saved state, and a
// reference in use is refilled from them.
bool TBaseTableItems::SetTableAllItemsValueOkSaved()
{
    bool any = false;
    InBracket([&] {
        if (FSavedTableItems && FAutoTableCheckSettings->UsedSavedTableItems()) {
            TBaseTableItems* ref = FSavedTableItems;
            // The reference gets its own bracket so that its listeners, this table among them, are
            // not notified for each copied row.
            ref->BeginUpdate();
            ref->Clear();
            ForEachItem([&](TBaseTableItem* it) {
                it->SetValueOkSaved();
                if (ref->AddFromOtherItem(it)) {
                    ref->LastItem()->SetValueOkSaved();
                    any = true;
                }
            });
            ref->EndUpdate();
            any = any || Count() == 0;
            SetSavedTableSize(Count());
            // Must follow SetSavedTableSize, which can set the flag again through Update.
            FModified = false;
        } else {
            ForEachItem([&](TBaseTableItem* it) { any = it->SetValueOkSaved() || any; });
            SetSavedTableSize(Count());
        }
    });
    return any;
}

void TBaseTableItems::SetAndSendEndDownloadProcessEvent(bool aProcessOkEnd)
{
    // Stored before the events go out, so that listeners can read how the download ended.
    FEndDownloadProcessOk = aProcessOkEnd;
    FEventLinks.Notify(&TBaseTableEventLinks::OnEndDownloadProcess, this);
    CallNotify(OnEndDownloadProcess, this);
}

void TBaseTableItems::SetAndSendEndUploadProcessEvent(bool aProcessOkEnd)
{
    FEndUploadProcessOk = aProcessOkEnd;
    FEventLinks.Notify(&TBaseTableEventLinks::OnEndUploadProcess, this);
    CallNotify(OnEndUploadProcess, this);
}

void TBaseTableItems::SetSavedTableItems(TBaseTableItems* value)
{
    // A table cannot be its own reference, because refilling clears the reference before copying
    // the rows.
    if (value == FSavedTableItems || value == this)
        return;
    // The one link object serves whichever table is the reference, so it leaves the old table
    // before it joins the new one.
    if (FSavedTableItems)
        FSavedTableItems->UnRegisterLink(FSavedTableItemsLink.get());
    FSavedTableItems = value;
    if (FSavedTableItems)
        FSavedTableItems->RegisterLink(FSavedTableItemsLink.get());
    ReferenceChanged();
}

void TBaseTableItems::ReferenceChanged()
{
    if (FAutoTableCheckSettings->UsedSavedTableItems())
        DoChanged();
}

void TBaseTableItems::SettingsChanged()
{
    // Switching the check off resets the verdict, so an earlier failure does not linger.
    if (FAutoTableCheckSettings->Mode() == tacMode_CheckOff)
        FTableCheckIsOkATAutoTableChecking = true;
}

bool TBaseTableItems::Assign(const TPersistent* Source)
{
    const auto* src = dynamic_cast<const TBaseTableItems*>(Source);
    if (!src)
        return TMyOwnedCollection::Assign(Source);
    // Has to come before Clear, which would otherwise empty the source as well.
    if (src == this)
        return true;
    bool ok = true;
    InBracket([&] {
        Clear();
        FEnabled = src->FEnabled;
        // The limits are taken over before the rows, because Add tests them. Fields are set
        // directly, so a changed FEnabled raises no event here.
        FTableMaxSize = src->FTableMaxSize;
        FTableMinSize = src->FTableMinSize;
        // Takes the size the source effectively uses, which may be the count of its reference
        // table; the reference itself is not taken over.
        FSavedTableSize = src->SavedTableSize();
        FAutoUnitByUnitCodeOn = src->FAutoUnitByUnitCodeOn;
        FAutoRemoveEmptyItemsBeforeCheck = src->FAutoRemoveEmptyItemsBeforeCheck;
        FChangedTimeStamp = src->FChangedTimeStamp;
        FValueChangedTimeStamp = src->FValueChangedTimeStamp;
        FDuplicates = src->FDuplicates;
        // The copy stands before ok in the &&, so one failed row does not stop the following ones.
        for (int i = 0; i < src->Count(); ++i)
            ok = AddFromOtherItem(src->GetItem(i)) && ok;
        FModified = true;
        FTableItemsValidState = src->GetTableItemsValidState();
        FTableItemsChangedState = src->GetTableItemsChangedState();
        FTableItemsInsecureState = src->GetTableItemsInsecureState();
        ok = FAutoTableCheckSettings->Assign(src->FAutoTableCheckSettings.get()) && ok;
    });
    return ok;
}

void TBaseTableItems::Notify(TMyCollectionItem* item, TCollectionNotification action)
{
    auto* row = static_cast<TBaseTableItem*>(item);
    // Any action other than cnAdded is reported to listeners as a removal.
    if (action == TCollectionNotification::cnAdded) {
        FEventLinks.ForEach([&](TBaseTableEventLinks* l) { if (l->OnItemAdd) l->OnItemAdd(this, row); });
        if (OnItemAdd)
            OnItemAdd(this, row);
    } else {
        FEventLinks.ForEach([&](TBaseTableEventLinks* l) { if (l->OnItemDel) l->OnItemDel(this, row); });
        if (OnItemDel)
            OnItemDel(this, row);
    }
    FModified = true;
}

void TBaseTableItems::Update(TMyCollectionItem* item)
{
    if (FDestroying)
        return;
    // A null item means the table as a whole changed, so there are no timestamps to take and no
    // row event to send. For a row, the timestamps are set before listeners run.
    if (auto* row = static_cast<TBaseTableItem*>(item)) {
        FChangedTimeStamp = row->LastChangedTime();
        FValueChangedTimeStamp = row->LastValueChangedTime();
        FEventLinks.ForEach([&](TBaseTableEventLinks* l) { if (l->OnItemChanged) l->OnItemChanged(this, row); });
        if (OnItemChanged)
            OnItemChanged(this, row);
    }
    TMyOwnedCollection::Update(item);
    FModified = true;
}

void TBaseTableItems::ItemSelected(TBaseTableItem* item)
{
    if (!item)
        return;
    FEventLinks.ForEach([&](TBaseTableEventLinks* l) { if (l->OnItemSelected) l->OnItemSelected(this, item); });
    if (OnItemSelected)
        OnItemSelected(this, item);
}

void TBaseTableItems::DoBeginUpdate()
{
    FEventLinks.Notify(&TBaseTableEventLinks::OnBeginUpdate, this);
    CallNotify(OnBeginUpdate, this);
}

void TBaseTableItems::DoEndUpdate()
{
    FEventLinks.Notify(&TBaseTableEventLinks::OnEndUpdate, this);
    CallNotify(OnEndUpdate, this);
}

void TBaseTableItems::DoChanged()
{
    if (UpdateInProgress() || FDestroying)
        return;
    // The check may delete or select rows and so lead back here; the progress flag stops a second
    // check from starting inside the first. Tables that are not valid are not checked and keep
    // their last verdict. Checking comes before the notices, so listeners read the new verdict.
    if (!FAutoTableCheckingProgress && FAutoTableCheckSettings->Mode() == tacMode_CheckOnAfterChanged && Valid()) {
        FAutoTableCheckingProgress = true;
        TTableCheckError e = tce_NoError;
        const bool ok = TableCheckIsOk(e, FAutoTableCheckSettings->SelectFirstWrongItem());
        // An empty table gets this far only if the settings allow one, so it is not held against
        // the table.
        FTableCheckIsOkATAutoTableChecking = ok || e == tce_TableIsEmpty;
        FAutoTableCheckingProgress = false;
    }
    FEventLinks.Notify(&TBaseTableEventLinks::OnChanged, this);
    CallNotify(OnChanged, this);
}

// ---------------------------------------------------------------- holder

TCustomBaseTableHolder::TCustomBaseTableHolder(QObject* owner)
    : TMyComponent(owner)
{
}

TCustomBaseTableHolder::~TCustomBaseTableHolder()
{
    QObject::disconnect(FSavedHolderGone);
}

void TCustomBaseTableHolder::CreateTable()
{
    // A second call keeps the existing table. Links, converter or enabled state passed to the
    // holder before the first call are dropped, not remembered.
    if (!FBaseTableItems)
        FBaseTableItems = CreateTableItems();
}

void TCustomBaseTableHolder::SetEnabled(bool value)
{
    if (FBaseTableItems)
        FBaseTableItems->SetEnabled(value);
}

void TCustomBaseTableHolder::RegisterLink(TBaseTableEventLinks* link)
{
    if (FBaseTableItems)
        FBaseTableItems->RegisterLink(link);
}

void TCustomBaseTableHolder::UnRegisterLink(TBaseTableEventLinks* link)
{
    if (FBaseTableItems)
        FBaseTableItems->UnRegisterLink(link);
}

void TCustomBaseTableHolder::SetUnitCodeTableComp(TCustomUnitCodeTableComp* value)
{
    if (FBaseTableItems)
        FBaseTableItems->SetUnitCodeTableComp(value);
}

void TCustomBaseTableHolder::SetSavedTableHolder(TCustomBaseTableHolder* value)
{
    // The old connection and the old reference go first, so that the end of the former holder can
    // no longer clear the new one.
    QObject::disconnect(FSavedHolderGone);
    if (FBaseTableItems)
        FBaseTableItems->SetSavedTableItems(nullptr);
    FSavedTableHolder = value;
    if (!value || value == this)
        return;
    // The other holder is not owned, so its destroyed signal resets the pointer and the table's
    // reference.
    FSavedHolderGone = QObject::connect(value, &QObject::destroyed, this, [this] {
        FSavedTableHolder = nullptr;
        if (FBaseTableItems)
            FBaseTableItems->SetSavedTableItems(nullptr);
    });
    // The other holder's table is read once, here, so it should exist by now; one created later is
    // not picked up.
    if (FBaseTableItems)
        FBaseTableItems->SetSavedTableItems(value->BaseTableItems());
}

bool TCustomBaseTableHolder::AssignTo(TPersistent* dest) const
{
    auto* d = dynamic_cast<TCustomBaseTableHolder*>(dest);
    if (!d)
        return TMyComponent::AssignTo(dest);
    // Only the enabled state is copied between holders, not the rows. It goes through the setter,
    // so the target's listeners hear of a change.
    d->SetEnabled(GetEnabled());
    return true;
}
