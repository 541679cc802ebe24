/*
 * Carries one cell edit from opening the field to handing over the finished write. StartCellEdit
 * records the cell in FEditing and shows the field. CommitCellEdit takes the verdict of
 * FEditing.Check, asks what it leaves open, and then returns to the field, cancels, or has the
 * engine build the write. FCommittingEdit is set while a question may be up, so that EditFocusLost
 * does not take the box for a cancel. Address conflicts run separately: FEditing remembers the
 * edited and the clashing row, and CheckAddressConflicts turns them into row marks.
 */
#include "app/NodeInPlaceEditingView.h"

#include "app/NodeDeviceListView.h"
#include "hart/BaseHARTNetwork.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTGeneric.h"

#include <QLineEdit>

// Both parameters are bound by reference, so the caller must pass pointer variables that outlive
// this view, not temporaries.
TNodeInPlaceEditingView::TNodeInPlaceEditingView(TNodeDeviceListView* const& list,
                                                 const QPointer<TBaseHARTNetwork>& network)
    : FList(list)
    , FNetwork(network)
{
}

QLineEdit* TNodeInPlaceEditingView::CellEditField() const
{
    return FList->EditField();
}

TMsgButton TNodeInPlaceEditingView::Question(TMsgKind kind, const QString& text, TMsgButtons buttons,
                                            TMsgButton defaultButton, TMsgButtonCaptions captions)
{
    // Without Ask the default button is the answer. For the address question that is mb_No, so
    // nothing is written.
    return Ask ? Ask({nullptr, kind, text, buttons, defaultButton, std::move(captions)}) : defaultButton;
}

bool TNodeInPlaceEditingView::StartCellEdit(int row, TDeviceListColumn column)
{
    if (!FList->topLevelItem(row)
        || !TNodeInPlaceEditing::CanEdit(column, FList->RowState(row)))
        return false;
    FEditing.Begin(row, column, FList->CellText(row, column));
    FList->ShowEditField(row, column);
    return true;
}

void TNodeInPlaceEditingView::CancelCellEdit()
{
    // With no cell recorded and the field hidden there is nothing to end, and OnEditEnded is not
    // called.
    if (FEditing.Row() < 0 && !CellEditField()->isVisible())
        return;
    FList->HideEditField();
    FEditing.End();
    if (OnEditEnded)
        OnEditEnded();
}

void TNodeInPlaceEditingView::EditFocusLost()
{
    // A message box takes the focus while an edit is committed: that is no cancel.
    if (!FCommittingEdit)
        CancelCellEdit();
}

void TNodeInPlaceEditingView::CommitCellEdit()
{
    // Copies, because ending the edit resets what FEditing holds while the write below still needs
    // both.
    const int row = FEditing.Row();
    const TDeviceListColumn column = FEditing.Column();
    THART_Generic* engine = FNetwork && row >= 0 ? FNetwork->GetDevice(row) : nullptr;
    const TCellEditCheck check = FEditing.Check(CellEditField()->text(), engine, FList->RowAddresses());
    if (check.Verdict == cev_Cancel) {
        CancelCellEdit();
        return;
    }
    // A message box takes the focus: that is no cancel.
    FCommittingEdit = true;
    auto keepEditing = [this] {
        FCommittingEdit = false;
        CellEditField()->setFocus();
    };
    if (check.Verdict == cev_Invalid) {
        Question(mk_Warning, check.Text, mb_Ok, mb_None);
        return keepEditing();
    }
    if (check.Verdict == cev_AskConflict) {
        const TMsgButton answer = Question(mk_Warning, check.Text, mb_Yes | mb_No | mb_Cancel, mb_No,
                                           TNodeInPlaceEditing::ConflictButtonCaptions());
        if (answer == mb_No)
            return keepEditing();
        // Cancel, or a box closed without an answer, drops the edit; only Yes goes on to the
        // write.
        if (answer != mb_Yes) {
            FCommittingEdit = false;
            CancelCellEdit();
            return;
        }
    }
    // A HART 5 device may change its loop current with its address: ask first.
    if (column == dlc_Address
        && Question(mk_Question, TNodeInPlaceEditing::AddressWriteQuestion(check.Address, engine), mb_Yes | mb_No,
                   mb_No)
               != mb_Yes) {
        FCommittingEdit = false;
        CancelCellEdit();
        return;
    }
    FCommittingEdit = false;
    CellEditField()->hide();
    // The engine builds the request; the network sends what was built.
    if (column == dlc_Address) {
        if (FEditing.WriteAddress(engine, row, check.Address, check.OtherRow) && SendEdited)
            SendEdited(row);
    } else if (FEditing.WriteText(engine, column, CellEditField()->text()) && RunEdited) {
        RunEdited(row);
    }
}

void TNodeInPlaceEditingView::ProgWindowClosed(int row)
{
    // The row itself is left out of the search, or it would clash with its own address.
    if (THART_Generic* engine = FNetwork ? FNetwork->GetDevice(row) : nullptr)
        FEditing.SetOtherDevice(FEditing.FindRowWithAddress(
            FList->RowAddresses(), QString::number(engine->DeviceIdentData()->ShortAddress()), row));
    CheckAddressConflicts();
}

void TNodeInPlaceEditingView::CheckAddressConflicts()
{
    // ConflictMarks forgets both remembered rows, so they must be set before this call.
    FList->MarkRows(FEditing.ConflictMarks(FList->RowAddresses()));
}
