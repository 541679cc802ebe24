#pragma once
// In-place editing in the node window's device list: the edit field opens
// over an Address, Tag, Descriptor or Message cell, Enter checks what was
// typed (asking what the check leaves open) and sends it to the device, whose
// answer the row then shows, and the rows' address conflicts are marked. TNodeInPlaceEditing
// decides; this view drives the list's edit field and the questions.
#include "app/NodeInPlaceEditing.h"
#include "core/MessageService.h"

#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;
class TBaseHARTNetwork;
class TNodeDeviceListView;

class TNodeInPlaceEditingView {
public:
    // `list` and `network` are the window's own, read when used.
    TNodeInPlaceEditingView(TNodeDeviceListView* const& list, const QPointer<TBaseHARTNetwork>& network);

    // Opens the edit field over a cell that may be edited.
    bool StartCellEdit(int row, TDeviceListColumn column);
    // Enter in the edit field: checks the text and writes it to the device.
    void CommitCellEdit();
    void CancelCellEdit();
    QLineEdit* CellEditField() const;
    // The edit field lost the focus: a cancel, unless a commit's question took it.
    void EditFocusLost();

    // The row's device opens a window that may change its address.
    void SetEditedDevice(int row) { FEditing.SetEditedDevice(row); }
    // Its programming window closed: its address is checked against the other rows'.
    void ProgWindowClosed(int row);
    void CheckAddressConflicts();

    // The window's questions (muted once it is going).
    std::function<TMsgButton(const TMessageRequest& request)> Ask;
    // The edit field closed: the list takes the focus back.
    std::function<void()> OnEditEnded;
    // The engine built the row's write request: the network sends it.
    std::function<void(int row)> SendEdited;
    // The engine's batch list holds the row's write: the network runs it.
    std::function<void(int row)> RunEdited;

private:
    TMsgButton Question(TMsgKind kind, const QString& text, TMsgButtons buttons, TMsgButton defaultButton,
                        TMsgButtonCaptions captions = {});

    TNodeDeviceListView* const& FList;
    const QPointer<TBaseHARTNetwork>& FNetwork;
    TNodeInPlaceEditing FEditing;
    bool FCommittingEdit = false;
};
