#pragma once
// In-place editing of the node window's device list: which cells may be
// edited, the check of what was typed, the write request of the device's engine,
// and the "Polling Address" conflicts an edited address leaves between rows.
// The list view shows the edit field; this class decides.
#include "app/NodeDeviceListRows.h"
#include "core/MessageService.h"

#include <QCoreApplication>
#include <QString>

#include <utility>
#include <vector>

class THART_Generic;

enum TCellEditVerdict : uint8_t {
    cev_Cancel,      // nothing to write: close the edit field
    cev_Invalid,     // Text says why; the edit field stays open
    cev_AskConflict, // Text asks whether to keep an address another row holds
    cev_Write,       // write what was typed
};

struct TCellEditCheck {
    TCellEditVerdict Verdict = cev_Cancel;
    QString Text;
    int Address = -1;  // the address column: the typed address
    int OtherRow = -1; // the row that holds that address already
};

// A row's new mark: drs_Valid clears a conflict, drs_AddressConflict sets one.
using TDeviceRowMark = std::pair<int, TDeviceRowState>;

class TNodeInPlaceEditing {
    Q_DECLARE_TR_FUNCTIONS(TNodeInPlaceEditing)

public:
    static bool CanEdit(TDeviceListColumn column, TDeviceRowState state);
    // The most characters the device's field holds; 0 for no limit.
    static int MaxLength(TDeviceListColumn column);
    // The question asked before a new polling address goes to the device.
    static QString AddressWriteQuestion(int address, const THART_Generic* engine);
    // The address-conflict question's buttons, named by what each does:
    // Yes keeps (writes) the typed address, No returns to the field, Cancel
    // leaves the address as it was.
    static TMsgButtonCaptions ConflictButtonCaptions();

    // The cell being edited; Row() is -1 when none.
    void Begin(int row, TDeviceListColumn column, const QString& oldValue);
    void End();
    int Row() const { return FRow; }
    TDeviceListColumn Column() const { return FColumn; }

    // Checks the typed text of the open edit against the row's engine and the
    // other rows' addresses.
    TCellEditCheck Check(const QString& text, const THART_Generic* engine, const std::vector<TDeviceRowAddress>& rows) const;
    // End the edit and have the engine build the write of what was accepted;
    // true when it did, for the network to send. The identity changes only
    // with the device's answer. The address is one request; a text is the
    // engine's batch list (the tag and the descriptor read first).
    bool WriteAddress(THART_Generic* engine, int row, int address, int otherRow);
    bool WriteText(THART_Generic* engine, TDeviceListColumn column, const QString& text);
    // What the engine holds of the column's text (the device's last answer).
    static QString HeldText(const THART_Generic* engine, TDeviceListColumn column);

    // The device whose address changed last (by an edit or its programming
    // window) and the row its new address clashed with; -1 when none.
    int EditedDevice() const { return FEditedDevice; }
    void SetEditedDevice(int row) { FEditedDevice = row; }
    void SetOtherDevice(int row) { FOtherDevice = row; }

    // The first other row (not exceptRow, not the edited device, not one
    // without a valid ID) that holds the address; -1 when none.
    int FindRowWithAddress(const std::vector<TDeviceRowAddress>& rows, const QString& address, int exceptRow) const;
    // The marks to set, in order, after the edited device's address changed;
    // forgets the edited and the other device.
    std::vector<TDeviceRowMark> ConflictMarks(std::vector<TDeviceRowAddress> rows);

private:
    int FRow = -1;
    TDeviceListColumn FColumn = dlc_No;
    QString FOldValue;
    int FEditedDevice = -1;
    int FOtherDevice = -1;
};
