#include "files/ParameterListFrame.h"

#include "core/MessageService.h"
#include "files/EditParameterForm.h"
#include "files/ParameterRowsView.h"
#include "files/ParameterSaveAndLoader.h"

#include <QAction>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QVBoxLayout>

#include <functional>

TParameterList_Frame::TParameterList_Frame(QWidget* parent)
    : QWidget(parent), FRows(std::make_unique<TParameterRowsModel>(prs_ListFrame))
{
    setObjectName(QStringLiteral("ParameterList_Frame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(tr("Parameters list"), this);
    auto* boxLayout = new QVBoxLayout(box);
    FParameterListView = new TParameterRowsView(FRows.get(), box);
    FParameterListView->SetShowStatesImages(true);
    boxLayout->addWidget(FParameterListView);
    layout->addWidget(box);

    auto make = [this](const QString& text, std::function<void()> fn) {
        auto* a = new QAction(text, this);
        a->setEnabled(false);
        if (fn)
            connect(a, &QAction::triggered, this, [fn] { fn(); });
        return a;
    };
    Action_SelectAll = make(tr("Select all"), [this] { FRows->CheckAll(true); });
    Action_DeselectAll = make(tr("Deselect all"), [this] { FRows->CheckAll(false); });
    Action_SelectInvert = make(tr("Select invert"), [this] { FRows->InvertChecks(); });
    Action_SelectAllParam = make(tr("Only select the parameters"), [this] { FRows->CheckOnlyGroup(0); });
    Action_SelectAllInfoParam = make(tr("Only select the Info parameters"), [this] { FRows->CheckOnlyGroup(1); });
    Action_EditParameters = make(tr("Edit parameters"), [this] { EditSelectedParameter(); });
    Action_SetDefaultValue = make(tr("Set to default value"), [this] { SetSelectedToDefaultValue(); });
    Action_SetLastValue = make(tr("Set to last value"), [this] { SetSelectedToLastValue(); });
    Action_SaveToFile = make(tr("Save to file..."), nullptr);
    Action_LoadFromFile = make(tr("Load from file..."), nullptr);
    Action_LoadFromFile->setEnabled(true);
    Action_GroupViewModeOn = make(tr("Group view On"), nullptr);
    Action_GroupViewModeOn->setCheckable(true);
    Action_GroupViewModeOn->setChecked(true);
    connect(Action_GroupViewModeOn, &QAction::toggled, this, [this](bool on) {
        FGroupViewModeOn = on;
        FRows->SetGroupView(on);
    });

    ParameterPopupMenu = new QMenu(this);
    ParameterPopupMenu->addActions({ Action_SelectAll, Action_DeselectAll, Action_SelectInvert });
    ParameterPopupMenu->addSeparator();
    ParameterPopupMenu->addActions({ Action_SelectAllParam, Action_SelectAllInfoParam });
    ParameterPopupMenu->addSeparator();
    ParameterPopupMenu->addActions({ Action_EditParameters, Action_SetDefaultValue, Action_SetLastValue });
    ParameterPopupMenu->addSeparator();
    ParameterPopupMenu->addAction(Action_GroupViewModeOn);
    FParameterListView->OnPopupRequest = [this](const QPoint& pos) {
        if (FRows->Count() > 0)
            ParameterPopupMenu->popup(FParameterListView->viewport()->mapToGlobal(pos));
    };
    FParameterListView->OnEditRequest = [this] { EditSelectedParameter(); };
    connect(FParameterListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TParameterList_Frame::SelectionChanged);
    connect(FRows.get(), &QAbstractItemModel::modelReset, this, &TParameterList_Frame::SelectionChanged);

    FParamHolderEventsLink = std::make_unique<TParameterHolderEventLinks>();
    FParamHolderEventsLink->OnItemChanged = [this](TObject*, int, TParameterItem* item) { RefreshRow(item); };
    FParamHolderEventsLink->OnAddItem = [this](TObject*, int, TParameterItem*) { Rebuild(); };
    FParamHolderEventsLink->OnDelItem = [this](TObject*, int) { Rebuild(); };
    FParamHolderEventsLink->OnEndUpdate = [this](TObject*) { Rebuild(); };
    FRows->OnRowChecked = [this](int row, bool checked) { RowChecked(row, checked); };
}

TParameterList_Frame::~TParameterList_Frame()
{
    FRows->OnRowChecked = nullptr;
    SetParameterHolder(nullptr);
}

void TParameterList_Frame::SetParameterHolder(TParameterHolder* value)
{
    if (FParameterHolder)
        FParameterHolder->Parameters()->UnRegisterLink(FParamHolderEventsLink.get());
    FParameterHolder = value;
    if (value)
        value->Parameters()->RegisterLink(FParamHolderEventsLink.get());
    Rebuild();
}

void TParameterList_Frame::SetUserSecurityLevel(uint8_t value)
{
    if (FUserSecurityLevel == value)
        return;
    FUserSecurityLevel = value;
    Rebuild();
}

void TParameterList_Frame::SetShowStatesImages(bool value)
{
    FVisibleStatesImages = value;
    FParameterListView->SetShowStatesImages(value);
}

void TParameterList_Frame::SetFocusParameterListView()
{
    if (isVisible() && isEnabled())
        FParameterListView->setFocus();
}

bool TParameterList_Frame::SelectParameter(int number)
{
    return FParameterListView->SelectRow(FRows->RowOfNumber(number));
}

// ---------------------------------------------------------------- rows

void TParameterList_Frame::Rebuild()
{
    if (FRebuilding)
        return;
    FRebuilding = true;
    FRows->BeginRebuild();
    FRows->Clear();
    if (FParameterHolder) {
        TParameterItems* items = FParameterHolder->Parameters();
        for (int i = 0; i < items->Count(); ++i) {
            TParameterItem* it = items->GetItem(i);
            if (!it->Used() || !it->IsVisibleMe(FUserSecurityLevel) || it->ParamGroup() == pt_Hidden)
                continue;
            it->SetIndexID_SetByUser(FRows->AddRow(FRows->RowOf(*it, FUserSecurityLevel)));
        }
    }
    FRows->SetGroupView(FGroupViewModeOn);
    FRows->EndRebuild();
    FRebuilding = false;
    SetSelectionActionsEnabled(FRows->Count() > 0);
    RefreshSaveAction();
}

void TParameterList_Frame::RefreshRow(TParameterItem* item)
{
    if (FRebuilding || !item)
        return;
    const int r = FRows->RowOfItem(item);
    const bool shown = item->Used() && item->IsVisibleMe(FUserSecurityLevel) && item->ParamGroup() != pt_Hidden;
    if (r < 0 || !shown) {
        if (r >= 0 || shown)
            Rebuild();
        return;
    }
    TParameterRow row = FRows->RowOf(*item, FUserSecurityLevel);
    if (row.Status == QLatin1String("OK!"))
        row.Changed.clear();
    FRows->SetRow(r, row);
    RefreshSaveAction();
}

bool TParameterList_Frame::CanCheck(const TParameterItem* item) const
{
    return item && item->StatusIndex() != pstNotFound;
}

void TParameterList_Frame::RowChecked(int row, bool checked)
{
    TParameterItem* it = FRows->Row(row).Item;
    if (!FRebuilding && it) {
        if (checked && !CanCheck(it)) {
            FRows->SetRowChecked(row, false);
            return;
        }
        it->SetChecked(checked);
    }
    RefreshSaveAction();
    if (OnItemChecked)
        OnItemChecked();
}

void TParameterList_Frame::RefreshSaveAction()
{
    Action_SaveToFile->setEnabled(FParameterHolder && FParameterHolder->Parameters()->GetParamCheckedNum() > 0);
}

void TParameterList_Frame::SetSelectionActionsEnabled(bool on)
{
    for (QAction* a : { Action_SelectAll, Action_DeselectAll, Action_SelectInvert, Action_SelectAllParam,
                        Action_SelectAllInfoParam, Action_GroupViewModeOn })
        a->setEnabled(on);
}

void TParameterList_Frame::SelectionChanged()
{
    const bool on = FEditableParameters && CanCheck(SelectedItem());
    Action_EditParameters->setEnabled(on);
    Action_SetDefaultValue->setEnabled(on);
    Action_SetLastValue->setEnabled(on);
}

TParameterItem* TParameterList_Frame::SelectedItem() const
{
    const int r = FParameterListView->SelectedRow();
    return r >= 0 ? FRows->Row(r).Item : nullptr;
}

// ---------------------------------------------------------------- edits

bool TParameterList_Frame::MayEdit(TParameterItem* item)
{
    if (!item->ReadOnlyParameter() && item->IsEditableMe(FUserSecurityLevel))
        return true;
    ShowMessage(this, mk_Warning, TParameterRowsModel::EditRefusalText(*item));
    FParameterListView->setFocus();
    return false;
}

void TParameterList_Frame::EditSelectedParameter()
{
    TParameterItem* it = SelectedItem();
    if (!FEditableParameters || !CanCheck(it) || !MayEdit(it))
        return;
    TEditParameterForm form(window());
    form.SetParameterItem(it);
    form.Execute();
    FParameterListView->setFocus();
}

void TParameterList_Frame::SetSelectedToDefaultValue()
{
    TParameterItem* it = SelectedItem();
    if (!FEditableParameters || !CanCheck(it) || !MayEdit(it))
        return;
    it->ResetValueDefault();
    it->SetStatusIndex(-1);
}

void TParameterList_Frame::SetSelectedToLastValue()
{
    TParameterItem* it = SelectedItem();
    if (!FEditableParameters || !CanCheck(it) || !MayEdit(it))
        return;
    it->ResetValueToLastOkValue();
    it->SetStatusIndex(-1);
}
