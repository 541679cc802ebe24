/*
 * Shows a device's info parameters as rows of name, value and unit, and carries out the pop-up's
 * edits on them. The rows are read straight from the holder's items on each call, while an event
 * link tells the model when they change. RowReadable and RowWriteable are the gate for showing,
 * checking, editing and deleting single rows, according to the user's security level. Edits go
 * through handlers set from outside, and the table is looked up again before a new item is stored,
 * because it may have changed while the handler ran.
 */
#include "controls/EchoInfoParamListModel.h"

#include "tables/EchoMapHolderParamSource.h"

#include <algorithm>
#include <cmath>

TEchoInfoParamListModel::TEchoInfoParamListModel(QObject* parent)
    : TMyCustomListModel(parent)
{
    SetDecimalNum(3);
    SetEditModeOnAccessSettings(EmasBit(emas_EditItem) | EmasBit(emas_SelectAll) | EmasBit(emas_DeSelectAll)
                                | EmasBit(emas_SelectInvert));
    ApplyEditModeOnAccessSettings(EditModeOnAccessSettings());
    // These settings change only how a value is written, never which rows exist, so a repaint is
    // enough.
    FValueValid.OnChanged = [this] { RepaintAll(); };
    ConnectLink();
    AddOrUpdateColumn(eipTag_Name, tr("Name"), true, false, -1, false, 60, 150);
    AddOrUpdateColumn(eipTag_Value, tr("Value"), true, false, -1, false, 60, 60);
    AddOrUpdateColumn(eipTag_Unit, tr("Unit"), true, false, -1, false, 60, 60);
}

TEchoInfoParamListModel::~TEchoInfoParamListModel()
{
    // Cut before the members are destroyed, so the holder's signal cannot reach a model that is
    // half gone.
    QObject::disconnect(FHolderGone);
}

void TEchoInfoParamListModel::ConnectLink()
{
    // The lambdas look up the items and holder when called, so the link works on the table bound
    // at that moment.
    FLink = NewListLink<TEchoMapInfoParamItemsEventLink, TEchoMapInfoParamItem>(
        &TEchoMapInfoParamItemsEventLink::OnItemSelected, [this] { return ParamItems(); },
        [this] { return FHolder->Enabled(); });
    // Rows may become hidden or shown: reload, so a hidden row loses its selection.
    FLink->OnUserSecurityLevelChanged = [this](TObject*) { ReloadRows(false); };
}

void TEchoInfoParamListModel::SetEchoInfoParamHolder(TEchoMapInfoParameters* holder)
{
    BindHolder(FHolder, FHolderGone, holder, [this] { ConnectLink(); },
               [this](TEchoMapInfoParameters* h) { h->EchoMapInfoParameters()->RegisterLink(FLink.get()); });
}

// Null without a holder, so callers test the result or ask RowReadable first.
TEchoMapInfoParamItem* TEchoInfoParamListModel::ParamAt(int row) const
{
    TEchoMapInfoParamItems* items = ParamItems();
    return items ? items->GetItem(row) : nullptr;
}

void TEchoInfoParamListModel::SetCheckUserSecurityLevel(bool on)
{
    if (FCheckUserSecurityLevel == on)
        return;
    FCheckUserSecurityLevel = on;
    ReloadRows(false);
}

bool TEchoInfoParamListModel::SecurityCheckActive() const
{
    // The check needs both the model's own switch and the holder's; with either one off, every
    // existing row is open.
    return FCheckUserSecurityLevel && FHolder && FHolder->CheckOnUserSecurityLevel();
}

bool TEchoInfoParamListModel::RowReadable(int row) const
{
    // A row without an item is unreadable, so once RowReadable has returned true, callers may use
    // ParamAt(row) without a null test.
    const TEchoMapInfoParamItem* item = ParamAt(row);
    if (!item)
        return false;
    return !SecurityCheckActive() || item->IsReadableMe(FHolder->ActualUserSecurityLevel());
}

bool TEchoInfoParamListModel::RowWriteable(int row) const
{
    // What may not be read may not be written either: an edit hands the value out.
    if (!RowReadable(row))
        return false;
    return !SecurityCheckActive() || ParamAt(row)->IsWriteableMe(FHolder->ActualUserSecurityLevel());
}

bool TEchoInfoParamListModel::ValueNotGiven(const TEchoMapInfoParamItem& item)
{
    // All four signs are needed: an invalid -1 that is bound to a parameter or carries a text is a
    // real, wrong value. The exact comparison works because -1.0 has an exact double form.
    return !item.ParamItem() && !item.ValueValid() && item.Value() == -1.0 && item.ValueInStr().isEmpty();
}

void TEchoInfoParamListModel::SetIntegerParams(std::vector<int> numbers)
{
    if (numbers == FIntegerParams)
        return;
    FIntegerParams = std::move(numbers);
    RepaintAll();
}

void TEchoInfoParamListModel::SetParamDecimals(std::map<int, int> decimals)
{
    if (decimals == FParamDecimals)
        return;
    FParamDecimals = std::move(decimals);
    RepaintAll();
}

int TEchoInfoParamListModel::ValueDecimals(int paramNumber) const
{
    const auto own = FParamDecimals.find(paramNumber);
    // A parameter's own setting is kept within 0 to 9, so 12 becomes 9 and -1 becomes 0;
    // parameters without one use the model's number, 3 from the constructor.
    return own != FParamDecimals.end() ? std::clamp(own->second, 0, 9) : DecimalNum();
}

QString TEchoInfoParamListModel::NotGivenText()
{
    return tr("not given");
}

// ---------------------------------------------------------------- rows

int TEchoInfoParamListModel::RowCount() const
{
    TEchoMapInfoParamItems* items = ParamItems();
    return items ? items->Count() : 0;
}

QString TEchoInfoParamListModel::CellText(int row, int tag) const
{
    // An unreadable row stays in the list but shows empty cells, so row numbers still match item
    // indexes.
    if (!RowReadable(row))
        return {};
    const TEchoMapInfoParamItem* item = ParamAt(row);
    switch (tag) {
    case eipTag_Name:
        return Format(QStringLiteral("P%0.2d - %s"), { item->ItemNumberID(), item->Caption() });
    case eipTag_Value:
        // Asked before the display setting, so the -1 standing for no value is not shown as a
        // number even when invalid values are shown.
        if (ValueNotGiven(*item))
            return NotGivenText();
        if (item->ValueValid() || FValueValid.ShowNotValidValue()) {
            const double v = item->Value();
            // llround needs a finite number that fits a long long, hence both limits; within them
            // 2.6 shows as 3 and -2.5 as -3. Other numbers take the decimal form below.
            if (std::find(FIntegerParams.begin(), FIntegerParams.end(), item->ItemNumberID()) != FIntegerParams.end()
                && std::isfinite(v) && std::abs(v) < 1e15)
                return QString::number(std::llround(v));
            // Two decimals build the format "%0.2f".
            return FormatValue(QStringLiteral("%0.") + QString::number(ValueDecimals(item->ItemNumberID())) + QLatin1Char('f'), v);
        }
        return FValueValid.NotValidValueReplacmentText();
    case eipTag_Unit:
        return item->ValueUnit();
    default:
        return {};
    }
}

QString TEchoInfoParamListModel::CellHint(int row, int tag) const
{
    const TEchoMapInfoParamItem* item = RowReadable(row) ? ParamAt(row) : nullptr;
    // A refusal text is shown only while the value is still changed or invalid; once it is valid
    // and unchanged, the hint is the cell text again.
    if (item && !item->ValueRefusal().isEmpty() && (item->ValueChanged() || !item->ValueValid()))
        return item->ValueRefusal();
    return CellText(row, tag);
}

int TEchoInfoParamListModel::ImageIndex(int row) const
{
    if (!RowReadable(row))
        return -1;
    const TEchoMapInfoParamItem* item = ParamAt(row);
    // Nothing is wrong with a value nobody has given: the row has no mark.
    if (ValueNotGiven(*item))
        return -1;
    bool wrong = !item->ValueValid();
    // A bound item also counts as wrong while its parameter holds an insecure value.
    if (auto* adapter = dynamic_cast<const TEchoMapParamItemAdapter*>(item->ParamItem()); adapter && adapter->Item())
        wrong = wrong || adapter->Item()->ValueInsecure();
    // The order sets the priority of the marks: a wrong value hides a refusal, and a refusal hides
    // a plain change.
    if (wrong)
        return ImageIndex_ItemValueWrong;
    // The value the device refused waits apart from the others.
    if (item->ValueChanged() && !item->ValueRefusal().isEmpty())
        return ImageIndex_ItemRefused;
    return item->ValueChanged() ? ImageIndex_ItemValueChanged : ImageIndex_ItemOk;
}

QString TEchoInfoParamListModel::RowKeyText(int row) const
{
    const TEchoMapInfoParamItem* item = ParamAt(row);
    // The key is the parameter's number and not its row, so it stays with the item when rows move.
    return item ? QString::number(item->ItemNumberID()) : QString();
}

bool TEchoInfoParamListModel::RowChecked(int row) const
{
    return RowReadable(row) && ParamAt(row)->Checked();
}

void TEchoInfoParamListModel::SetRowChecked(int row, bool checked)
{
    // A row the user may not read cannot be checked either, in line with RowChecked reporting it
    // as unchecked.
    if (!RowReadable(row))
        return;
    TEchoMapInfoParamItem* item = ParamAt(row);
    item->BeginUpdate();
    item->SetChecked(checked);
    item->EndUpdate();
}

// ---------------------------------------------------------------- pop-up

void TEchoInfoParamListModel::UpdateEditModePopupMenuItems(const TListSelection& sel)
{
    UpdateListPopupItems(sel, ParamItems() != nullptr, RowCount());
}

bool TEchoInfoParamListModel::Ask(const TEchoInfoParamLVItemModifyEvent& handler, TEchoMapInfoParamItem* item)
{
    // Without a handler the answer is no, so the operation ends with nothing changed.
    return handler && listedit::AskSuccess([&](bool& ok) { handler(this, item, ok); });
}

void TEchoInfoParamListModel::EditItem(const TListSelection& sel)
{
    TEchoMapInfoParamItems* items = ParamItems();
    // Only the first selected row is edited, however many are selected.
    const int row = sel.FirstSelected();
    TEchoMapInfoParamItem* item = ParamAt(row);
    if (!EditModeOn() || !items || !item || !RowWriteable(row))
        return;
    // The last lambda tests everything afresh when called: the same table, the same item in that
    // row and still writeable, since any of these may change while the user edits.
    listedit::EditOnCopy(item, [&](TEchoMapInfoParamItem* s) { return Ask(OnUserEditItem, s); },
                         [&] { return ParamItems() == items && items->GetItem(row) == item && RowWriteable(row); });
}

void TEchoInfoParamListModel::AddNewItem(const TListSelection&)
{
    // The table is noted before the handler runs, and the new item is added only if the model
    // still shows that same table.
    TEchoMapInfoParamItems* items = ParamItems();
    if (!EditModeOn() || !items)
        return;
    listedit::NewOnScratch<TEchoMapInfoParamItem>([](TEchoMapInfoParamItem&) {},
                                                  [&](TEchoMapInfoParamItem* s) { return Ask(OnUserAddItem, s); },
                                                  [&](TEchoMapInfoParamItem& s) {
                                                      if (ParamItems() == items)
                                                          items->AddFromOtherItem(&s);
                                                  });
}

void TEchoInfoParamListModel::InsertNewItem(const TListSelection& sel)
{
    TEchoMapInfoParamItems* items = ParamItems();
    const int row = sel.FirstSelected();
    // Without a valid selected row there is no place to insert at, so the item is added instead,
    // and OnUserAddItem is asked rather than OnUserInsertItem.
    if (!EditModeOn() || !items || !ParamAt(row))
        return AddNewItem(sel);
    listedit::NewOnScratch<TEchoMapInfoParamItem>(
        [](TEchoMapInfoParamItem&) {}, [&](TEchoMapInfoParamItem* s) { return Ask(OnUserInsertItem, s); },
        [&](TEchoMapInfoParamItem& s) {
            if (ParamItems() == items)
                items->InsertNew(std::min(row, items->Count()), s.ItemNumberID(), s.SecurityLevel(), s.GroupID(),
                                 s.Caption(), s.ParamItem(), s.UsedOn(), s.ItemDigit());
        });
}

void TEchoInfoParamListModel::DeleteItems(const TListSelection& sel)
{
    TEchoMapInfoParamItems* items = ParamItems();
    if (!EditModeOn() || !items)
        return;
    // A protected row is never deleted, even with a Selected flag set elsewhere.
    listedit::CopySelection(items, sel, [this](int row) { return RowWriteable(row); });
    // Deletes by the items' Selected flags, so the view's selection has to be copied first;
    // otherwise flags left from before would decide what goes.
    items->DelAllSelectedItems();
}

// The three check operations act on the table as a whole, need no edit mode and do nothing without
// a table.
void TEchoInfoParamListModel::CheckedAll()
{
    if (auto* items = ParamItems())
        items->CheckedAll();
}

void TEchoInfoParamListModel::UnCheckedAll()
{
    if (auto* items = ParamItems())
        items->UnCheckedAll();
}

void TEchoInfoParamListModel::InvertChecked()
{
    if (auto* items = ParamItems())
        items->CheckedInvert();
}
