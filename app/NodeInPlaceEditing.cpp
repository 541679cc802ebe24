/*
 * Carries one cell edit from the typed text to the write and on to the new row states. Begin notes
 * the cell and its old value, Check judges the typed text without changing anything, and
 * WriteAddress or WriteText ends the edit and hands the value to the engine. An address write also
 * notes its row and the row it would clash with; ConflictMarks, called when the rows show the
 * outcome, turns these into state marks and forgets them.
 */
#include "app/NodeInPlaceEditing.h"

#include "core/TextFormat.h"
#include "hart/BatchListItem.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTGeneric.h"
#include "windows/DevIdentityValues.h"

#include <QDate>

bool TNodeInPlaceEditing::CanEdit(TDeviceListColumn column, TDeviceRowState state)
{
    const bool usable = state == drs_Valid || state == drs_ZeroDevIDAllowed;
    // The address stays editable in a row with an address conflict, since a new address is what
    // ends the conflict. The texts need a usable row.
    return (column == dlc_Address && state != drs_InvalidDevID)
        || ((column == dlc_Tag || column == dlc_Descriptor || column == dlc_Message) && usable);
}

int TNodeInPlaceEditing::MaxLength(TDeviceListColumn column)
{
    // HART packs four characters into three bytes, so these lengths fill 6, 12 and 24 bytes.
    switch (column) {
    case dlc_Tag: return 8;
    case dlc_Descriptor: return 16;
    case dlc_Message: return 32;
    default: return 0;
    }
}

QString TNodeInPlaceEditing::AddressWriteQuestion(int address, const THART_Generic* engine)
{
    // Without an engine the revision is unknown, and the loop current warning is added as well.
    QString text = Format(tr("Write the polling address %d to the device?"), {address});
    // Up to HART 5 the polling address also sets the loop current mode.
    if (!engine || engine->DeviceIdentData()->DeviceHARTRev() < 6)
        text += QStringLiteral("\r\n")
            + tr("On a HART 5 device an address other than 0 fixes the loop current at 4 mA (multidrop); "
                 "address 0 lets the current follow the measurement again.");
    return text;
}

void TNodeInPlaceEditing::Begin(int row, TDeviceListColumn column, const QString& oldValue)
{
    FRow = row;
    FColumn = column;
    FOldValue = oldValue;
}

void TNodeInPlaceEditing::End()
{
    // The row of -1 is what tells Check that no edit is open; FOldValue may stay as it was.
    FRow = -1;
    FColumn = dlc_No;
}

TCellEditCheck TNodeInPlaceEditing::Check(const QString& text, const THART_Generic* engine,
                                          const std::vector<TDeviceRowAddress>& rows) const
{
    TCellEditCheck result;
    // The result as constructed stands for nothing to write. A commit that comes after End gets it
    // too.
    if (FRow < 0 || !engine || text == FOldValue)
        return result;
    // A text is the device's as the device would keep it (capitals, no
    // trailing blanks): typing the device's own value back writes nothing.
    if (FColumn != dlc_Address && DevIdentTextForm(text) == DevIdentTextForm(FOldValue))
        return result;
    if (FColumn == dlc_Address) {
        bool number = false;
        result.Address = text.trimmed().toInt(&number);
        // Set ahead, so that the returns for a non-number and for a number out of range are
        // refusals.
        result.Verdict = cev_Invalid;
        if (!number) {
            result.Text = tr("Error! The \"address\" Only can be numbers!");
            return result;
        }
        const int maxAddress = engine->DeviceIdentData()->MaxPossibleDevShortAddress();
        // Both ends are allowed: with a limit of 15, 15 passes and 16 is refused.
        if (result.Address < 0 || result.Address > maxAddress) {
            result.Text = Format(tr("Error! The address used to be between 0 and %d!"), {maxAddress});
            return result;
        }
        // Rows hold their address as text, so the number is turned back into plain digits: a typed
        // 05 is looked for as 5. The edited row itself is left out.
        result.OtherRow = FindRowWithAddress(rows, QString::number(result.Address), FRow);
        if (result.OtherRow >= 0) {
            result.Verdict = cev_AskConflict;
            result.Text = Format(tr("Error! Address conflict! The specified address (%d) is already in use!\r\n"
                                    "To keep this a new address or change?"),
                                 {result.Address});
            return result;
        }
        result.Verdict = cev_Write;
        return result;
    }
    struct TLimit {
        TDeviceListColumn column;
        const char* syntaxError;
    };
    // The table is built once, so its texts are only marked for translation here and looked up by
    // tr() when one is shown.
    static const TLimit limits[] = {
        {dlc_Tag, QT_TR_NOOP("Error! Incorrect syntax for Tag fields!")},
        {dlc_Descriptor, QT_TR_NOOP("Error! Incorrect syntax for Descriptor fields!")},
        {dlc_Message, QT_TR_NOOP("Error! Incorrect syntax for Message fields!")},
    };
    for (const TLimit& limit : limits) {
        if (limit.column != FColumn)
            continue;
        const int maxLength = MaxLength(FColumn);
        result.Verdict = cev_Invalid;
        // The length is judged first: nine characters for a tag give the length message even when
        // one of them is not allowed.
        if (text.size() > maxLength)
            result.Text = Format(tr("Too long, max length is: %d"), {maxLength});
        else if (!IsPackedASCIIStr(text))
            result.Text = tr(limit.syntaxError) + QStringLiteral("\r\n") + PackedASCIIRefusal(text);
        else
            result.Verdict = cev_Write;
        return result;
    }
    return result;
}

TMsgButtonCaptions TNodeInPlaceEditing::ConflictButtonCaptions()
{
    return {{mb_Yes, tr("Keep the new address")}, {mb_No, tr("Type another address")},
            {mb_Cancel, tr("Keep the old address")}};
}

// The write carries the typed value; the identity, the row and the address
// the program talks to take the device's answer, so a write the device
// refused or never answered leaves them as the device last told them.
bool TNodeInPlaceEditing::WriteAddress(THART_Generic* engine, int row, int address, int otherRow)
{
    End();
    // Kept for ConflictMarks, and set before the write so that they are in place however soon the
    // answer comes. The other row is -1 when the address met none.
    FEditedDevice = row;
    FOtherDevice = otherRow;
    // The cast relies on the range check in Check: 256 would turn into 0 here.
    return engine->WrPollAddr(uint8_t(address));
}

QString TNodeInPlaceEditing::HeldText(const THART_Generic* engine, TDeviceListColumn column)
{
    switch (column) {
    case dlc_Tag: return engine->Tag();
    case dlc_Descriptor: return engine->Descriptor();
    case dlc_Message: return engine->Message();
    default: return {};
    }
}

// True means that the engine's batch list was filled; this method makes no call to start it.
bool TNodeInPlaceEditing::WriteText(THART_Generic* engine, TDeviceListColumn column, const QString& text)
{
    End();
    if (!engine || (column != dlc_Tag && column != dlc_Descriptor && column != dlc_Message))
        return false;
    // The capitals the device keeps of what was typed.
    const QString typed = PackedASCIIForm(text);
    engine->ClearBatchList();
    if (column == dlc_Message) {
        engine->AddBatchTo_WrMessageBatch(typed);
        return true;
    }
    // Tag, descriptor and date go in one write, and another master may have
    // written them since the list read them: the device's answer to a read
    // just before it gives the two not edited. A device that holds the typed
    // text by then gets no write.
    engine->AddBatchTo_RdTagDescDateBatch();
    // This step and the next run later, so the typed text is copied into them and the engine must
    // still exist by then.
    engine->AddNewBatchItem({}, {}, [engine, column, typed]() -> uint8_t {
        return DevIdentTextForm(HeldText(engine, column)) == DevIdentTextForm(typed) ? batchstep::kStop : batchstep::kGoOn;
    });
    engine->AddNewBatchItem([engine, column, typed] {
        // The engine's texts are fetched when the step runs, after the read: if another master
        // changed the tag from A1 to B2, B2 goes out beside the typed descriptor.
        return engine->WrTagDescDate(column == dlc_Tag ? typed : engine->Tag(),
                                     column == dlc_Descriptor ? typed : engine->Descriptor(), QDate());
    });
    return true;
}

int TNodeInPlaceEditing::FindRowWithAddress(const std::vector<TDeviceRowAddress>& rows, const QString& address,
                                            int exceptRow) const
{
    for (int row = 0; row < int(rows.size()); ++row) {
        // A row whose address write is not settled yet is passed over too, until ConflictMarks has
        // dealt with it.
        if (row == exceptRow || row == FEditedDevice)
            continue;
        const TDeviceRowState state = rows[size_t(row)].State;
        // Rows in these states do not count as holders of an address, so typing theirs raises no
        // conflict question.
        if (state == drs_InvalidDevID || state == drs_ZeroDevIDAllowed)
            continue;
        if (rows[size_t(row)].Address == address)
            return row;
    }
    return -1;
}

// The rows are a copy, so each mark changes what later steps see. A row can be marked twice, so
// the marks must be applied in order. Example: row 0 has address 1, and row 1 moves from 2 to 1
// with row 0 as FOtherDevice. Row 1 is first marked valid, then row 0 and at last row 1 in
// conflict. Had the device refused, row 1 would still show 2 and its valid mark would be the only
// one.
std::vector<TDeviceRowMark> TNodeInPlaceEditing::ConflictMarks(std::vector<TDeviceRowAddress> rows)
{
    std::vector<TDeviceRowMark> marks;
    const int count = int(rows.size());
    auto stateOf = [&](int row) { return row >= 0 && row < count ? rows[size_t(row)].State : drs_None; };
    auto mark = [&](int row, TDeviceRowState state) {
        // Row numbers noted before the write may no longer fit the list; their marks are dropped.
        if (row < 0 || row >= count)
            return;
        rows[size_t(row)].State = state;
        marks.emplace_back(row, state);
    };
    const int edited = FEditedDevice;
    QString address;
    if (edited != -1 && stateOf(edited) != drs_InvalidDevID) {
        mark(edited, drs_Valid);
        address = edited < count ? rows[size_t(edited)].Address : QString();
    }
    // The row the typed address would have met clashes only when the device took
    // that address: a write it refused or never answered moved nothing.
    if (FOtherDevice >= 0 && FOtherDevice < count && stateOf(FOtherDevice) != drs_InvalidDevID
        && (address.isEmpty() || rows[size_t(FOtherDevice)].Address == address))
        mark(FOtherDevice, drs_AddressConflict);
    if (edited != -1 && !address.isEmpty())
        for (int row = 0; row < count; ++row)
            if (row != edited && rows[size_t(row)].Address == address) {
                mark(row, drs_AddressConflict);
                mark(edited, drs_AddressConflict);
            }
    for (int row = 0; row < count; ++row) {
        if (row == edited || row == FOtherDevice)
            continue;
        const int found = FindRowWithAddress(rows, rows[size_t(row)].Address, row);
        if (found >= 0) {
            if (stateOf(row) == drs_Valid && stateOf(found) == drs_Valid)
                mark(row, drs_AddressConflict);
        } else if (stateOf(row) == drs_AddressConflict) {
            // No other holder was found: if rows 0 and 2 shared address 3 and row 2 moved to 4,
            // row 0 becomes valid again.
            mark(row, drs_Valid);
        }
    }
    // Forgotten once used, so that a later call without an address write treats no row as the
    // edited one.
    FEditedDevice = -1;
    FOtherDevice = -1;
    return marks;
}
