// The batches of the maker's command set. Every batch that changes device
// settings brackets its writes with a remote-mode entry and exit.
#include "hart/HARTZorGeneric.h"

#include "tables/VMTContainer.h"
#include "tables/VMTContainerV3.h"

#include <cmath>

namespace {
// A deciding step returns the first value to jump over the whole group of items behind it; the
// group is closed by an item whose fourth callback returns the second value. Unlike kSkipNext,
// which passes over a single item, this can pass over a complete enter, write and exit sequence.
constexpr uint8_t kZorPastSeparator = 3, kZorSeparatorResult = 1;

// NaN on either side counts as different, so a number that could not be determined leads to a
// write, not to a skipped one. The comparison is exact, without tolerance.
bool ValueDiffers(double a, double b)
{
    return std::isnan(a) || std::isnan(b) || a != b;
}
} // namespace

void THART_ZorGeneric::AddBatchTo_EnterRemoteMode() { AddNewBatchItem([this] { return EnterRemote(); }); }
void THART_ZorGeneric::AddBatchTo_EnterRemoteMode(uint8_t mode)
{
    // The mode is copied when the item is added, but FPassword is read through this when the item
    // runs, so a password changed in between is the one sent.
    AddNewBatchItem([this, mode] { return EnterExit(FPassword, mode); });
}
void THART_ZorGeneric::AddBatchTo_EnterFactCalMode() { AddNewBatchItem([this] { return EnterFactCalMode(); }); }
void THART_ZorGeneric::AddBatchTo_EnterSensCalMode() { AddNewBatchItem([this] { return EnterSensCalMode(); }); }
void THART_ZorGeneric::AddBatchTo_ExitRemoteMode() { AddNewBatchItem([this] { return ExitRemote(); }); }
void THART_ZorGeneric::AddBatchTo_ExitRemoteModeWithCancel() { AddNewBatchItem([this] { return CancelRemote(); }); }

void THART_ZorGeneric::PrepareMeasBatch()
{
    ClearBatchList();
    AddBatchTo_BeginMeasPass();
    AddNewBatchItem([this] { return RdPrimaryVariable(); });
    AddNewBatchItem([this] { return RdCurrentPercentOfRange(); });
    AddNewBatchItem([this] { return RdCurrAndFourDVar(); });
    AddNewBatchItem([this] { return RdDevVar_Vol(); });
    AddNewBatchItem([this] { return RdDevVar_Flow(); });
}

// No separate status command is queued: a HART reply carries the device status next to its data,
// so one ordinary reading is enough.
void THART_ZorGeneric::AddBatchTo_GetDeviceStatusBatch()
{
    AddNewBatchItem([this] { return RdDevVar_Vol(); });
}

void THART_ZorGeneric::PrepareLoadDefaultBatch(uint8_t mode)
{
    ClearBatchList();
    // The queued item reads FLDefault when it runs, so the member must keep this value until the
    // batch has finished.
    FLDefault = mode;
    FLastRDWRIndex = 0;
    AddBatchTo_EnterRemoteMode();
    AddNewBatchItem([this] { return LdDefault(FLDefault); });
    AddBatchTo_ExitRemoteMode();
}

void THART_ZorGeneric::PreparePasswordWriteBatch()
{
    ClearBatchList();
    FLastRDWRIndex = 0;
    AddBatchTo_EnterRemoteMode();
    AddNewBatchItem([this] { return WritePassword(); });
    // Reads FPassword when it runs: the new one once 139 succeeded.
    AddBatchTo_ExitRemoteMode();
}

// The result tells only that items were queued. Whether the device accepted the reset is known
// once the batch has run. Code and mode are kept in members because the queued item reads them
// later.
bool THART_ZorGeneric::PrepareFactoryReset(uint16_t code, uint8_t mode)
{
    ClearBatchList();
    FFactoryResetPsw = code;
    FFactoryResetMode = mode;
    AddBatchTo_EnterSensCalMode();
    AddNewBatchItem([this] { return FactoryReset(FFactoryResetPsw, FFactoryResetMode); });
    AddBatchTo_ExitRemoteMode();
    return !IsBatchListEmpty();
}

bool THART_ZorGeneric::PrepareWriteZorDevID(uint32_t newID)
{
    ClearBatchList();
    // The list has already been cleared here, so a refusal leaves an empty batch and not the
    // previous one.
    if (!DeviceIsSupportedWriteDevIDCmd140())
        return false;
    // A HART device ID is three bytes long, so the top byte is dropped: 0x01234567 becomes
    // 0x234567.
    FNewDeviceDevID = newID & 0xFFFFFF;
    AddBatchTo_EnterRemoteMode();
    AddNewBatchItem([this] { return WriteZorDevIDForBatch(); });
    AddBatchTo_ExitRemoteMode();
    return true;
}

// Appends to the current list without clearing it, so it can be combined with other batches.
void THART_ZorGeneric::AddBatchTo_SetHibaAram22mABatch()
{
    AddBatchTo_EnterRemoteMode();
    AddNewBatchItem([this] { return WrHibaAram22mAParamForBatch(); });
    AddBatchTo_ExitRemoteMode();
}

bool THART_ZorGeneric::WrHibaAram22mAParamForBatch()
{
    // WrParam is given only an index, so the value has to be in the table entry first. The entry's
    // earlier value is overwritten and not put back here.
    FParamTable[12].Value = 2.0;
    return WrParam(12);
}

// Sensor-calibration table -----------------------------------------------------------------

uint8_t THART_ZorGeneric::NextSensorPointForBatch()
{
    // Total is looked at again after each point, and index 7 is the last one whatever Total says.
    // With Total 3 the indices run 0, 1, 2 and then done; with Total 12 they stop after 7, which
    // makes eight points.
    if (FLastRDWRIndex + 1 < FSensorTable.Total && FLastRDWRIndex < 7) {
        ++FLastRDWRIndex;
        return FLastRDWRIndex;
    }
    return kBatchIndexDone;
}

void THART_ZorGeneric::AddBatchTo_EnterCalIfNeeded()
{
    // The mode is tested while the batch is being built, not when it runs. If the device is
    // already in calibration mode, no entry is queued.
    if (!DeviceIsCalMode())
        AddBatchTo_EnterFactCalMode();
}

void THART_ZorGeneric::AddBatchTo_ExitCalIfAuto()
{
    // Depends only on the setting, not on whether AddBatchTo_EnterCalIfNeeded queued an entry.
    // With the setting on, a calibration mode that was active beforehand is therefore left as
    // well; with it off, the device stays in calibration mode after the batch.
    if (FSensorCalibAutoExitOn)
        AddBatchTo_ExitRemoteMode();
}

void THART_ZorGeneric::PrepareCalTableReadBatch()
{
    ClearBatchList();
    FLastRDWRIndex = 0;
    // Index 255 counts as success without sending anything. Point 0 is requested before
    // NextSensorPointForBatch first consults Total.
    AddNewBatchItem([this] { return FLastRDWRIndex == 255 || RdSensCalTableItem(FLastRDWRIndex); },
                    [this] { return NextSensorPointForBatch(); });
}

void THART_ZorGeneric::AddBatchTo_CalTableReadBatch()
{
    // The index is reset by a step at run time because items queued earlier share FLastRDWRIndex
    // and may have moved it. PrepareCalTableReadBatch can set it directly, since its list starts
    // out empty.
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        FLastRDWRIndex = 0;
        return batchstep::kGoOn;
    });
    AddNewBatchItem([this] { return FLastRDWRIndex == 255 || RdSensCalTableItem(FLastRDWRIndex); },
                    [this] { return NextSensorPointForBatch(); });
}

void THART_ZorGeneric::PrepareCalTableWriteBatch()
{
    ClearBatchList();
    FLastRDWRIndex = 0;
    AddBatchTo_EnterCalIfNeeded();
    // The false argument is the learn flag: writing the whole table sends stored points, whereas
    // the one-item batch lets its caller choose.
    AddNewBatchItem([this] { return FLastRDWRIndex == 255 || WrSensCalTableItem(FLastRDWRIndex, false); },
                    [this] { return NextSensorPointForBatch(); });
    AddBatchTo_ExitCalIfAuto();
}

void THART_ZorGeneric::AddBatchTo_CalTableWriteBatch()
{
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        FLastRDWRIndex = 0;
        return batchstep::kGoOn;
    });
    AddBatchTo_EnterCalIfNeeded();
    AddNewBatchItem([this] { return FLastRDWRIndex == 255 || WrSensCalTableItem(FLastRDWRIndex, false); },
                    [this] { return NextSensorPointForBatch(); });
    AddBatchTo_ExitCalIfAuto();
}

// Writes one point, clears the sensor information if this is the first calibration, then reads the
// point back. The status reading comes last, after any exit, so it shows the state in which the
// batch leaves the device.
void THART_ZorGeneric::PrepareCalTableOneItemWriteBatch(uint8_t index, bool learn, bool firstCalibration)
{
    ClearBatchList();
    FLastRDWRIndex = index;
    AddBatchTo_EnterCalIfNeeded();
    AddNewBatchItem([this, learn] { return WrSensCalTableItem(FLastRDWRIndex, learn); });
    if (firstCalibration)
        AddNewBatchItem([this] { return ClearSensorInfo_FirstCalib(); });
    AddNewBatchItem([this] {
        // Evaluated only after the write has run: FLastRDWRNewIndex need not equal the index that
        // was written, so the read-back must not reuse the old one.
        FLastRDWRIndex = FLastRDWRNewIndex;
        return RdSensCalTableItem(FLastRDWRIndex);
    });
    AddBatchTo_ExitCalIfAuto();
    AddBatchTo_GetDeviceStatusBatch();
}

void THART_ZorGeneric::PrepareCalTableOneItemDelBatch(uint8_t index)
{
    ClearBatchList();
    FLastRDWRIndex = index;
    AddBatchTo_EnterCalIfNeeded();
    AddNewBatchItem([this] { return DelSensCalTableItem(FLastRDWRIndex); });
    AddBatchTo_ExitCalIfAuto();
}

void THART_ZorGeneric::PrepareCalTableRestoreBatch()
{
    ClearBatchList();
    AddBatchTo_EnterCalIfNeeded();
    AddNewBatchItem([this] { return RestoreSensCalTable(); });
    AddBatchTo_ExitCalIfAuto();
}

void THART_ZorGeneric::PrepareClearSensorInfoClearOnlyBatch()
{
    ClearBatchList();
    AddBatchTo_EnterCalIfNeeded();
    AddNewBatchItem([this] { return ClearSensorInfo_ClearOnly(); });
    AddBatchTo_ExitCalIfAuto();
}

void THART_ZorGeneric::PrepareClearSensorInfoFirstCalibBatch()
{
    ClearBatchList();
    AddBatchTo_EnterCalIfNeeded();
    AddNewBatchItem([this] { return ClearSensorInfo_FirstCalib(); });
    AddBatchTo_ExitCalIfAuto();
}

// Parameters -------------------------------------------------------------------------------------

uint8_t THART_ZorGeneric::NextParamIndexForBatch()
{
    // FLastRDWRIndex moves only when another marked parameter exists; at the end it stays on the
    // last one handled.
    const uint8_t next = GetNextCheckedParam(FLastRDWRIndex);
    if (next == kZorNoParam)
        return kBatchIndexDone;
    FLastRDWRIndex = next;
    return next;
}

void THART_ZorGeneric::PrepareParamReadBatch()
{
    ClearBatchList();
    AddBatchTo_ParamsRDBatch();
}

void THART_ZorGeneric::AddBatchTo_ParamsRDBatch()
{
    // The first marked parameter is looked up at run time, so marks set by an earlier step of the
    // same batch count. With no marks the read item is skipped, as it would otherwise run with
    // kZorNoParam as its index.
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        FLastRDWRIndex = GetFirstCheckedParam();
        return FLastRDWRIndex == kZorNoParam ? batchstep::kSkipNext : batchstep::kGoOn;
    });
    AddNewBatchItem([this] { return RdParam(FLastRDWRIndex); }, [this] { return NextParamIndexForBatch(); });
}

void THART_ZorGeneric::AddBatchTo_ReadParamsAgain(const std::vector<int>& numbers)
{
    if (numbers.empty())
        return;
    // The list is captured by copy, so the caller's vector may go away before the batch runs. The
    // marks are replaced only when this step runs, which leaves them intact for writes queued
    // ahead of it; afterwards the earlier selection is gone. Numbers outside the table are
    // ignored.
    AddNewBatchItem({}, {}, [this, numbers]() -> uint8_t {
        ClearParamTableChecked();
        for (int n : numbers)
            if (n >= 0 && n < kZorParamCount)
                FParamTable[size_t(n)].Checked = true;
        FLastRDWRIndex = GetFirstCheckedParam();
        return FLastRDWRIndex == kZorNoParam ? batchstep::kSkipNext : batchstep::kGoOn;
    });
    AddNewBatchItem([this] { return RdParam(FLastRDWRIndex); }, [this] { return NextParamIndexForBatch(); });
}

void THART_ZorGeneric::PrepareParamWriteBatch()
{
    ClearBatchList();
    AddBatchTo_ParamsWRBatch();
}

uint8_t THART_ZorGeneric::GetRemoteModeForCheckedParams() const
{
    // Going down from the top lets 84 to 87 win over 50 to 59. With 52 and 85 marked the result is
    // the sensor and diagnosis mode; with 52 and 90 marked, 90 matches no range, the search goes
    // on and 52 selects the factory calibration mode.
    for (int i = kZorParamCount - 1; i >= 0; --i) {
        if (!FParamTable[size_t(i)].Checked)
            continue;
        if (i >= 84 && i <= 87)
            return tRemMEnT_SensAndDiagMode;
        if (i >= 50 && i <= 59)
            return tRemMEnT_FactCalMode;
    }
    return tRemMEnT_NormalMode;
}

uint8_t THART_ZorGeneric::RemoteEntryModeFor(uint8_t remoteMode) const
{
    // The range check comes before the cast, so only known modes become a TRemoteModeEnType.
    if (remoteMode == tRemMEnT_NormalMode || remoteMode > tRemMEnT_SensAndDiagMode)
        return zorremote::kEnter;
    const auto t = TRemoteModeEnType(remoteMode);
    // A special mode needs both the device's support and the user's setting; if either is missing,
    // the plain entry is used.
    if (!RemoteModeIn(t, GetSupportedRemoteModes()) || !RemoteModeIn(t, FUserRemoteModeSettings))
        return zorremote::kEnter;
    return t == tRemMEnT_FactCalMode ? zorremote::kFactCal : zorremote::kSensCal;
}

uint8_t THART_ZorGeneric::RemoteEntryModeForCheckedParams() const
{
    return RemoteEntryModeFor(GetRemoteModeForCheckedParams());
}

uint8_t THART_ZorGeneric::RemoteEntryModeForTableWrite() const
{
    return RemoteEntryModeFor(GetRemoteModeForVMTWrite());
}

void THART_ZorGeneric::AddBatchTo_ParamsWRPrologue()
{
    // Applies only if P00 is marked together with at least one other parameter. Marked on its own,
    // it goes through the ordinary write, whose session then holds nothing else. The marks are
    // examined while the batch is being built.
    const bool p00Alone = FP00NumberID >= 0 && FP00NumberID < kZorParamCount
        && FParamTable[size_t(FP00NumberID)].Checked && GetParamCheckedNum() > 1;
    if (!p00Alone)
        return;
    // The device takes P00 only in a session of its own, before the others.
    AddNewBatchItem([this] { return RdSpecP00Param(); });
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        THART_ZorGenericParamItem& entry = FParamTable[size_t(FP00NumberID)];
        // Unmarked even if the values agree and the write is skipped, so that the later pass over
        // the marked parameters leaves P00 out.
        entry.Checked = false;
        // The entry holds the number to send; the copy the device's form of it.
        return ValueDiffers(entry.Value, ZorParamNumber(FSpecP00ParamItem)) ? batchstep::kGoOn : kZorPastSeparator;
    });
    AddBatchTo_EnterRemoteMode();
    AddNewBatchItem([this] { return WrParam(uint8_t(FP00NumberID)); });
    AddBatchTo_ExitRemoteMode();
    // Landing point for the jump taken when P00 already has the wanted value; the entry, write and
    // exit above are then all passed over.
    AddNewBatchItem({}, {}, {}, [] { return kZorSeparatorResult; });
}

void THART_ZorGeneric::AddBatchTo_FirstCheckedParam(uint8_t whenNone)
{
    // The caller chooses what happens without marks. Before a session is opened, kStop can end the
    // batch; inside an open session only kSkipNext fits, because the exit item must still run.
    AddNewBatchItem({}, {}, [this, whenNone]() -> uint8_t {
        FLastRDWRIndex = GetFirstCheckedParam();
        return FLastRDWRIndex == kZorNoParam ? whenNone : batchstep::kGoOn;
    });
}

void THART_ZorGeneric::AddBatchTo_CheckedParamWrites()
{
    AddNewBatchItem([this] { return WrParam(FLastRDWRIndex); }, [this] { return NextParamIndexForBatch(); });
}

void THART_ZorGeneric::AddBatchTo_ParamsWRBatch()
{
    AddBatchTo_ParamsWRPrologue();
    // Placed before the entry, so that no remote session is opened when nothing is left to write.
    AddBatchTo_FirstCheckedParam(batchstep::kStop);
    // The entry mode follows the marks as they are now.
    const uint8_t entryMode = RemoteEntryModeForCheckedParams();
    AddBatchTo_EnterRemoteMode(entryMode);
    AddBatchTo_CheckedParamWrites();
    AddBatchTo_ExitRemoteMode();
}

void THART_ZorGeneric::AddBatchTo_VMTAndParamsWRBatch()
{
    const uint8_t entryMode = RemoteEntryModeForCheckedParams();
    // Both modes are compared after the fallback in RemoteEntryModeFor, so two different special
    // modes that both fall back to the plain entry still share one session.
    if (entryMode != RemoteEntryModeForTableWrite()) {
        // Entries of different modes: a session each, the table's first.
        AddBatchTo_VMTWRBatch();
        AddBatchTo_ParamsWRBatch();
        return;
    }
    // One session: a refused value undoes the table with the parameters.
    AddBatchTo_ParamsWRPrologue();
    // Unlike AddBatchTo_VMTWRBatch, an empty table does not stop the batch here, since the
    // parameters still have to be written.
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        DropEmptyVMTPoints();
        return batchstep::kGoOn;
    });
    AddBatchTo_EnterRemoteMode(entryMode);
    AddBatchTo_VMTWrites();
    AddBatchTo_FirstCheckedParam(batchstep::kSkipNext);
    AddBatchTo_CheckedParamWrites();
    AddBatchTo_ExitRemoteMode();
}

// Linearisation table -----------------------------------------------------------------------------

uint8_t THART_ZorGeneric::NextVMTPointForBatch()
{
    // The count itself is a valid index, and it is asked for again after each point. With 3 points
    // a write starting at 1 handles 1, 2, 3; a read starting at 0 handles 0, 1, 2, 3.
    if (FLastRDWRIndex < VMTPointCount()) {
        ++FLastRDWRIndex;
        return FLastRDWRIndex;
    }
    return kBatchIndexDone;
}

void THART_ZorGeneric::PrepareVMTReadBatch()
{
    ClearBatchList();
    AddBatchTo_VMTRDBatch();
}

void THART_ZorGeneric::AddBatchTo_VMTRDBatch()
{
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        FLastRDWRIndex = 0;
        return batchstep::kGoOn;
    });
    AddNewBatchItem([this] { return RdVMTPair(FLastRDWRIndex); }, [this] { return NextVMTPointForBatch(); });
    // Runs after the last point, and its return value decides how the batch goes on.
    AddNewBatchItem({}, {}, [this] { return VMTReadEndForBatch(); });
}

void THART_ZorGeneric::AddBatchTo_VMTUnitsRDBatch()
{
    AddNewBatchItem([this] { return RdVMTUnits(); });
}

void THART_ZorGeneric::PrepareVMTWriteBatch()
{
    ClearBatchList();
    AddBatchTo_VMTWRBatch();
}

// Has to run before the points are written, because the write walks the indices from 1 to the
// point count without a gap. Returns the count left after the removal.
int THART_ZorGeneric::DropEmptyVMTPoints()
{
    if (NewVMTTableModeOn())
        NewVMT_Table()->VMTable()->DelEmptyItems();
    else
        VMT_Table()->DelEmptyItems();
    return VMTPointCount();
}

void THART_ZorGeneric::AddBatchTo_VMTWRBatch()
{
    // The table is pruned when the batch runs, so edits made after building are included. With no
    // point left, the batch ends before remote mode is entered.
    AddNewBatchItem({}, {}, [this]() -> uint8_t { return DropEmptyVMTPoints() > 0 ? batchstep::kGoOn : batchstep::kStop; });
    const uint8_t entryMode = RemoteEntryModeForTableWrite();
    AddBatchTo_EnterRemoteMode(entryMode);
    AddBatchTo_VMTWrites();
    AddBatchTo_ExitRemoteMode();
}

void THART_ZorGeneric::AddBatchTo_VMTWrites()
{
    // An empty table writes nothing: its closing point would empty the device's.
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        FLastRDWRIndex = 1;
        return VMTPointCount() > 0 ? batchstep::kGoOn : batchstep::kSkipNext;
    });
    AddNewBatchItem([this] { return WrVMTPair(FLastRDWRIndex); }, [this] { return NextVMTPointForBatch(); });
    // kSkipNext above passes over the pair item only, so the empty case is tested again here. A
    // full table has no room for a closing point: with 5 points in a larger table the pairs 1 to 5
    // are followed by the closing one, in a full table the last pair ends the transfer.
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        return VMTPointCount() > 0 && !VMTTableIsFull() ? batchstep::kGoOn : batchstep::kSkipNext;
    });
    AddNewBatchItem([this] { return WrVMTZeroItem(); });
}

bool THART_ZorGeneric::PrepareVMTDelAllItemBatch()
{
    ClearBatchList();
    FLastRDWRIndex = 1;
    AddBatchTo_EnterRemoteMode();
    AddNewBatchItem([this] { return WrWMT1_1ValueItem(); });
    AddNewBatchItem([this] { return WrDelVMTZeroItem(); });
    // The local table shrinks only once the device took both writes.
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        // One point remains in the local table, not zero. This happens before the exit, so the
        // local table follows the device even if leaving remote mode fails.
        VMTSetPointCount(1);
        DoChange();
        return batchstep::kGoOn;
    });
    AddBatchTo_ExitRemoteMode();
    return true;
}

// Polling parameters ---------------------------------------------------------------------------------

uint8_t THART_ZorGeneric::CheckPollingParametersForBatch()
{
    // Tested again at run time, since the check made while building may no longer hold. The jump
    // passes over both the reading and the copying.
    if (!FPollingParameterHolder)
        return kZorPastSeparator;
    // The polling selection replaces the marks in the parameter table, so a selection made there
    // for another purpose does not survive this step.
    ClearParamTableChecked();
    FPolledParamsRead.reset();
    TPollingParamItems* items = FPollingParameterHolder->PollingParameterTable();
    // A value counts for this polling pass only once this pass has read it.
    items->BeginUpdate();
    for (int i = 0; i < items->Count(); ++i) {
        TPollingParamItem* item = items->GetItem(i);
        // Done for each item, also those not selected, so an old value cannot pass as fresh if the
        // reads are skipped or fail.
        item->SetValidValue(false);
        if (item->UplDwnl())
            SetParamChecked(item->NumberID(), item->Checked());
    }
    items->EndUpdate();
    return GetParamCheckedNum() > 0 ? batchstep::kGoOn : kZorPastSeparator;
}

uint8_t THART_ZorGeneric::CopyParamsToPollingParameters()
{
    if (!FPollingParameterHolder)
        return batchstep::kGoOn;
    TPollingParamItems* items = FPollingParameterHolder->PollingParameterTable();
    items->BeginUpdate();
    for (int i = 0; i < items->Count(); ++i) {
        TPollingParamItem* item = items->GetItem(i);
        // Cleared first and set again only after value and unit are stored, so an item left out by
        // the test below stays invalid while keeping its old value.
        item->SetValidValue(false);
        const int n = item->NumberID();
        // Ticked after this pass chose its reads, or its reply was lost: the
        // table holds an older value, which is none of this pass.
        if (!item->UplDwnl() || !item->Checked() || n < 0 || n >= kZorParamCount || !FPolledParamsRead.test(size_t(n)))
            continue;
        const THART_ZorGenericParamItem& entry = FParamTable[size_t(n)];
        item->SetValue(ZorParamNumber(entry));
        item->SetValueUnitCode(entry.DimCode);
        // Unit code 0 leaves the item's previous unit text unchanged.
        if (entry.DimCode != 0)
            item->SetValueUnitStr(GetDim(entry.DimCode));
        item->SetValidValue(true);
    }
    items->EndUpdate();
    return batchstep::kGoOn;
}

void THART_ZorGeneric::AddBatchTo_ReadPollingParameters()
{
    // With nothing selected at build time, no items are queued at all; a selection made later
    // takes effect when the next batch is built.
    if (!FPollingParameterHolder || !FPollingParameterHolder->PollingParameterTable()->IsAnyUplDwnlChecked())
        return;
    AddNewBatchItem({}, {}, [this] { return CheckPollingParametersForBatch(); });
    // This brings its own lookup of the first marked parameter, which finds the marks set by the
    // step before it. The order of selecting, reading and copying must therefore be kept.
    AddBatchTo_ParamsRDBatch();
    AddNewBatchItem({}, {}, [this] { return CopyParamsToPollingParameters(); });
    AddNewBatchItem({}, {}, {}, [] { return kZorSeparatorResult; });
}

void THART_ZorGeneric::AddBatchTo_ReadPollingParametersIfEnabledRead()
{
    // The setting is read while the batch is being built, so switching it does not affect a batch
    // already queued.
    if (FEnabledReadPollingParametersAtPolling)
        AddBatchTo_ReadPollingParameters();
}
