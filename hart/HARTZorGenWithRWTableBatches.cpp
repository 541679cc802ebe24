// Page-wise batches, echo reads, sweep and feature-flag writes and the
// firmware probe of the maker's echo-processing transmitters.
#include "hart/HARTZorGenWithRWTableCommands.h"

#include "core/TextFormat.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QCoreApplication>
#include <cmath>

namespace {
// The limit is inclusive: five marked parameters are read one by one, six go by pages.
constexpr int kMaxSingleParamReads = 5;

QString TrHARTZorGenWithRWTableBatches(const char* text)
{
    // The context must equal the one in the QT_TRANSLATE_NOOP entries below; under another name
    // the lookup would return the source text.
    return QCoreApplication::translate("THART_ZorGenWithRWTableCmds", text);
}
} // namespace

TEchoMapItems* THART_ZorGenWithRWTableCmds::MapOfTable(uint8_t table) const
{
    // Relies on the echo-map table numbers being consecutive and in the order of EchoMapAt, so the
    // LF table gives index 0. The null for other tables also tells callers that the table is no
    // map.
    return table >= tTRWIMode_LFEchoMap && table <= tTRWIMode_SWEchoMap
        ? EchoInfoStorageHolder()->EchoMapAt(table - tTRWIMode_LFEchoMap)
        : nullptr;
}

// Page loops ------------------------------------------------------------------------------------------

uint8_t THART_ZorGenWithRWTableCmds::NextPageForBatch()
{
    // With 3 pages the index goes from 1 to 2, and at 2 the test 2 + 1 < 3 fails and the loop
    // ends.
    if (FLastRDWRIndex + 1 < FAllReadableWriteablePageCount) {
        ++FLastRDWRIndex;
        return FLastRDWRIndex;
    }
    return kBatchIndexDone;
}

uint8_t THART_ZorGenWithRWTableCmds::PageLoopAfterFirstPage(uint8_t table)
{
    // Page 0 did not come through. VMT leaves out the page loop, since its batch can fall back to
    // pairs. For other tables the loop step still runs with index and count left at 0 by the reset
    // step, so it asks for page 0 once more and ends.
    if (FLastTableSuccessRWPageIndex != 0)
        return table == tTRWIMode_VMT ? batchstep::kSkipNext : batchstep::kGoOn;
    // Clamped before narrowing, since a count of 300 would otherwise wrap to 44.
    FAllReadableWriteablePageCount = uint8_t(std::clamp(FPossibleTablePageCount, 0, 255));
    if (FAllReadableWriteablePageCount < 2)
        return batchstep::kSkipNext;
    // Page 0 is already in, so the loop starts behind it.
    FLastRDWRIndex = 1;
    return batchstep::kGoOn;
}

// Queues the steps for one whole table. The lambdas run later, when the batch reaches them, so
// they capture the table number by value. Several loops can stand in one batch although they share
// the index and count fields, because each begins with its own reset.
void THART_ZorGenWithRWTableCmds::AddBatchTo_PageLoop(uint8_t table)
{
    AddNewBatchItem({}, {}, [this, table]() -> uint8_t {
        FLastRDWRIndex = 0;
        FAllReadableWriteablePageCount = 0;
        if (TEchoMapItems* map = MapOfTable(table))
            map->SetRefreshFlag();
        return batchstep::kGoOn;
    });
    AddNewBatchItem([this, table] { return ReadTableByPageCmd144(table, 0); });
    AddNewBatchItem({}, {}, [this, table] { return PageLoopAfterFirstPage(table); });
    AddNewBatchItem([this, table] { return ReadTableByPageCmd144(table, FLastRDWRIndex); },
                    [this] { return NextPageForBatch(); });
    // Decided while queueing: a table without an echo map needs no closing step.
    if (!MapOfTable(table))
        return;
    AddNewBatchItem({}, {}, [this, table]() -> uint8_t {
        // Only the LF map triggers a recalculation of the echo list, and it must wait until the
        // pages are in.
        if (table == tTRWIMode_LFEchoMap)
            RecalcEchoListAmplADValues(true);
        // Counterpart of SetRefreshFlag in the first step of this loop.
        MapOfTable(table)->ClearRefreshFlag();
        return batchstep::kGoOn;
    });
}

// Puts the cursor on the first parameter page. The caller chooses the answer for an empty list:
// kStop ends the batch, kSkipNext lets later steps run.
uint8_t THART_ZorGenWithRWTableCmds::StartParamPageCursor(uint8_t emptyAnswer)
{
    if (!BuildParamPageList())
        return emptyAnswer;
    // The item is used at once, so BuildParamPageList may return true only when at least one page
    // can be stepped to.
    TReadWritePageListItem* first = FReadWritePageItemsListForParams->StepNextSelectedItem();
    FLastRDWRIndex = uint8_t(first->PageIndex());
    // This is the number of listed pages, not the table's size. It serves the progress text; the
    // loop itself ends when the list has no next item.
    FAllReadableWriteablePageCount = uint8_t(FReadWritePageItemsListForParams->Count());
    return batchstep::kGoOn;
}

bool THART_ZorGenWithRWTableCmds::ReadParamCursorPage()
{
    // Reads the page the cursor stands on without moving it, so building the command again asks
    // for the same page. Moving on is left to NextParamPageForBatch.
    const TReadWritePageListItem* item = FReadWritePageItemsListForParams->LastSelectedItem();
    if (!item) {
        FOutgoingIndex = 0;
        return true; // nothing to read: the step builds nothing
    }
    return ReadTableByPageCmd144(tTRWIMode_ParamTable, uint8_t(item->PageIndex()));
}

uint8_t THART_ZorGenWithRWTableCmds::NextParamPageForBatch()
{
    const TReadWritePageListItem* next = FReadWritePageItemsListForParams->StepNextSelectedItem();
    if (!next)
        return kBatchIndexDone;
    FLastRDWRIndex = uint8_t(next->PageIndex());
    return FLastRDWRIndex;
}

void THART_ZorGenWithRWTableCmds::AddBatchTo_ParamPageLoop(uint8_t emptyAnswer)
{
    AddNewBatchItem({}, {}, [this, emptyAnswer] { return StartParamPageCursor(emptyAnswer); });
    AddNewBatchItem([this] { return ReadParamCursorPage(); }, [this] { return NextParamPageForBatch(); });
}

void THART_ZorGenWithRWTableCmds::PrepareParamReadBatchWFTPg()
{
    // The Prepare methods start from an empty list while the AddBatchTo ones append, which lets
    // several parts be joined in one batch.
    ClearBatchList();
    AddBatchTo_ParamReadBatchWFTPg();
}

void THART_ZorGenWithRWTableCmds::AddBatchTo_ParamReadBatchWFTPg()
{
    // With no page to read there is nothing else in this batch, so it may stop; batches with
    // further steps pass kSkipNext instead.
    AddBatchTo_ParamPageLoop(batchstep::kStop);
}

void THART_ZorGenWithRWTableCmds::PrepareVMTReadBatchWFTPg()
{
    ClearBatchList();
    AddBatchTo_VMTReadBatchWFTPg();
}

void THART_ZorGenWithRWTableCmds::AddBatchTo_VMTReadBatchWFTPg()
{
    AddBatchTo_PageLoop(tTRWIMode_VMT);
}

void THART_ZorGenWithRWTableCmds::AddBatchTo_ParamsRDBatch()
{
    // Both switches must be on for paging; otherwise the inherited batch does the whole job.
    if (!FFastTableByPageReadWriteModeEnabled || !FFastTableByPageRWModeEnabledUser) {
        THART_ZorGeneric::AddBatchTo_ParamsRDBatch();
        return;
    }
    FReadWritePageItemsListForParams->ClearAndInitLastSelectedItem();
    // Few marks are read singly; more than five page by page.
    const auto fewOrMany = [this]() -> uint8_t {
        // Three marks are read singly, six by pages. No mark at all also takes the page way.
        const int marked = GetParamCheckedNum();
        if (marked == 0 || marked > kMaxSingleParamReads)
            return batchstep::kGoOn;
        // Resets the cursor, so that the later IsEndStepNextSelectedItem test does not take the
        // skipped pages for read ones.
        FReadWritePageItemsListForParams->ClearAndInitLastSelectedItem();
        return batchstep::kSkipNext;
    };
    if (IsFastTableByPageReadWriteModeSupported()) {
        // An empty page list skips the count test, but the page step is still reached;
        // ReadParamCursorPage copes with a missing item by building nothing.
        AddNewBatchItem({}, {}, [this] { return StartParamPageCursor(batchstep::kSkipNext); });
        AddNewBatchItem({}, {}, fewOrMany);
    } else {
        // Page support is not established yet, so the firmware probe goes first and the choice
        // between pages and single reads is left to the step after it.
        AddBatchTo_RdFwVersionReadBatch();
        AddNewBatchItem({}, {}, [this, fewOrMany]() -> uint8_t {
            FFastTableByPageRWModePossibleUseTested = true;
            // Asked again here because the probe has run since the batch was queued and may have
            // changed the answer.
            if (!IsFastTableByPageReadWriteModeSupported() || !IsThisFastTablePageReadSupported(tTSupM_ParamTable))
                return batchstep::kSkipNext;
            if (StartParamPageCursor(batchstep::kSkipNext) != batchstep::kGoOn)
                return batchstep::kSkipNext;
            return fewOrMany();
        });
    }
    AddNewBatchItem([this] { return ReadParamCursorPage(); }, [this] { return NextParamPageForBatch(); });
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        // When the cursor has reached the end of its list the parameters are in and the single
        // reads are left out. Otherwise they take over: for few marks, for a device without
        // paging, or when the page run did not reach its end.
        if (FReadWritePageItemsListForParams->IsEndStepNextSelectedItem())
            return batchstep::kSkipNext;
        FLastRDWRIndex = GetFirstCheckedParam();
        return FLastRDWRIndex == kZorNoParam ? batchstep::kSkipNext : batchstep::kGoOn;
    });
    AddNewBatchItem([this] { return RdParam(FLastRDWRIndex); }, [this] { return NextParamIndexForBatch(); });
}

void THART_ZorGenWithRWTableCmds::AddBatchTo_VMTRDBatch()
{
    if (!FFastTableByPageReadWriteModeEnabled || !FFastTableByPageRWModeEnabledUser) {
        THART_ZorGeneric::AddBatchTo_VMTRDBatch();
        return;
    }
    if (IsFastTableByPageReadWriteModeSupported()) {
        AddBatchTo_PageLoop(tTRWIMode_VMT);
        AddNewBatchItem({}, {}, [this] { return VMTReadEndForBatch(); });
        return;
    }
    AddBatchTo_RdFwVersionReadBatch();
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        FFastTableByPageRWModePossibleUseTested = true;
        FLastRDWRIndex = 0;
        // -1 stands for no page read, so a 0 left from an earlier table cannot pass for a
        // successful first page.
        FLastTableSuccessRWPageIndex = -1;
        // Without paging the index stays at -1: the page 0 read is skipped, PageLoopAfterFirstPage
        // skips the page loop, and the check after it leads to the reads by pairs.
        return IsFastTableByPageReadWriteModeSupported() && IsThisFastTablePageReadSupported(tTSupM_VMT) ? batchstep::kGoOn : batchstep::kSkipNext;
    });
    AddNewBatchItem([this] { return ReadTableByPageCmd144(tTRWIMode_VMT, 0); });
    AddNewBatchItem({}, {}, [this] { return PageLoopAfterFirstPage(tTRWIMode_VMT); });
    AddNewBatchItem([this] { return ReadTableByPageCmd144(tTRWIMode_VMT, FLastRDWRIndex); },
                    [this] { return NextPageForBatch(); });
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        // A table of 3 pages is complete when the last good index is 2. If the run ended at page
        // 1, then 1 + 1 differs from 3 and the whole table is read again by pairs, from index 0.
        if (FLastTableSuccessRWPageIndex >= 0 && FPossibleTablePageCount == FLastTableSuccessRWPageIndex + 1)
            return batchstep::kSkipNext;
        FLastRDWRIndex = 0;
        return batchstep::kGoOn;
    });
    AddNewBatchItem([this] { return RdVMTPair(FLastRDWRIndex); }, [this] { return NextVMTPointForBatch(); });
    AddNewBatchItem({}, {}, [this] { return VMTReadEndForBatch(); });
}

// Echo reads ----------------------------------------------------------------------------------------------

void THART_ZorGenWithRWTableCmds::PrepareEchoListOnlyReadBatchSimpleCmds()
{
    ClearBatchList();
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        FLastRDWRIndex = 0;
        return batchstep::kGoOn;
    });
    AddNewBatchItem([this] { return RdEchoListPairCmd136(FLastRDWRIndex); }, [this]() -> uint8_t {
        // The test comes before the step, so the last index asked for equals Count: with 10
        // entries, indexes 0 to 10.
        if (FLastRDWRIndex < EchoInfoStorageHolder()->EchoList()->Count()) {
            ++FLastRDWRIndex;
            return FLastRDWRIndex;
        }
        return kBatchIndexDone;
    });
    FReadParamtersAtEchoReadingProcess = false;
}

void THART_ZorGenWithRWTableCmds::PrepareEchoListReadBatchSimpleCmds()
{
    PrepareEchoListOnlyReadBatchSimpleCmds();
    // Must follow the call above, which sets the flag to false for a read without parameters.
    FReadParamtersAtEchoReadingProcess = true;
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        MarkEchoInfoParamsForRead();
        FLastRDWRIndex = GetFirstCheckedParam();
        // Stopping here also leaves out the copy and recalculation step at the end of the batch.
        return FLastRDWRIndex == kZorNoParam ? batchstep::kStop : batchstep::kGoOn;
    });
    AddNewBatchItem([this] { return RdParam(FLastRDWRIndex); }, [this] { return NextParamIndexForBatch(); });
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        // Parameters are copied before the recalculation, the order kept by each step here that
        // does both.
        CopyParamsToEchoInfoParams();
        RecalcEchoListAmplADValues(false);
        EchoInfoStorageHolder()->ClearRefreshFlag();
        return batchstep::kGoOn;
    });
}

void THART_ZorGenWithRWTableCmds::AddBatchTo_EchoInfoParamPages()
{
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        FLastRDWRIndex = 0;
        TEchoMapInfoParamItems* items = EchoInfoStorageHolder()->EchoInfoParameters();
        // In repeat mode the first pass checks every item. Once a pass has succeeded only items of
        // group 2 stay checked, so later cycles have fewer parameters to fetch. Outside repeat
        // mode the existing checks stand.
        if (FEchoListMapOnlyInfoParamAutoTimerRepeatRefreshModeOn)
            for (int i = 0; i < items->Count(); ++i)
                items->GetItem(i)->SetUplDwnChecked(!FEchoListMapOnlyInfoParamFirstReadSuccess || items->GetItem(i)->GroupID() == 2);
        MarkEchoInfoParamsForRead();
        // kSkipNext rather than kStop, because in this batch further reads follow the parameter
        // pages.
        return StartParamPageCursor(batchstep::kSkipNext);
    });
    AddNewBatchItem([this] { return ReadParamCursorPage(); }, [this] { return NextParamPageForBatch(); });
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        CopyParamsToEchoInfoParams();
        RecalcEchoListAmplADValues(false);
        // Set only when the batch gets this far, so a cycle that ends earlier leaves the full
        // first pass still to be done.
        FEchoListMapOnlyInfoParamFirstReadSuccess = true;
        FEchoListMapAllInfoParamFirstReadSuccessOk = true;
        return batchstep::kGoOn;
    });
}

void THART_ZorGenWithRWTableCmds::PrepareEchoListAndParamReadBatchWFTPg()
{
    ClearBatchList();
    AddBatchTo_PageLoop(tTRWIMode_EchoList);
    // With no parameter page the batch has to go on, since the step below still recalculates the
    // list and clears the refresh flag.
    AddBatchTo_ParamPageLoop(batchstep::kSkipNext);
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        CopyParamsToEchoInfoParams();
        RecalcEchoListAmplADValues(false);
        EchoInfoStorageHolder()->ClearRefreshFlag();
        return batchstep::kGoOn;
    });
    FReadParamtersAtEchoReadingProcess = true;
}

void THART_ZorGenWithRWTableCmds::PrepareEchoListOnlyReadBatchWFTPg()
{
    ClearBatchList();
    AddBatchTo_PageLoop(tTRWIMode_EchoList);
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        RecalcEchoListAmplADValues(false);
        EchoInfoStorageHolder()->ClearRefreshFlag();
        return batchstep::kGoOn;
    });
    FReadParamtersAtEchoReadingProcess = false;
}

void THART_ZorGenWithRWTableCmds::PrepareEchoMapOnlyReadBatchWFTPg(uint8_t table)
{
    ClearBatchList();
    // For a map table the page loop brings its own refresh-flag steps, so nothing is added around
    // it.
    AddBatchTo_PageLoop(table);
}

void THART_ZorGenWithRWTableCmds::PrepareEchoListWithParametersReadBatch()
{
    // The choice is made while preparing. Both ways read list and parameters and set the parameter
    // flag; they differ in reading by pages or by single commands.
    if (IsPossibleUsedFastTableByPageReadWriteMode() && IsThisFastTablePageReadSupported(tTSupM_EchoList))
        PrepareEchoListAndParamReadBatchWFTPg();
    else
        PrepareEchoListReadBatchSimpleCmds();
}

void THART_ZorGenWithRWTableCmds::PrepareEchoListOnlyReadBatch()
{
    if (IsPossibleUsedFastTableByPageReadWriteMode() && IsThisFastTablePageReadSupported(tTSupM_EchoList))
        PrepareEchoListOnlyReadBatchWFTPg();
    else
        PrepareEchoListOnlyReadBatchSimpleCmds();
}

void THART_ZorGenWithRWTableCmds::PrepareEchoListAndLFEchoMapReadBatch(bool aReadAllEchoInfoParams)
{
    // The list and the LF map must both be readable by pages; support for just one of them is not
    // enough here.
    if (IsFastTableByPageReadWriteModeSupported() && FFastTableByPageReadWriteModeEnabled
        && IsThisFastTablesPageReadSupported(PageBit(tTSupM_EchoList) | PageBit(tTSupM_LFEchoMap))) {
        SetEchoListMapOnlyInfoParamAutoTimerRepeatRefreshModeOn(!aReadAllEchoInfoParams);
        PrepareEchoListAndLFEchoMapReadBatchWFTPg(aReadAllEchoInfoParams);
    } else {
        // This way reads the list and its parameters only: no LF map, no one-shot sweep, and
        // aReadAllEchoInfoParams has no effect.
        PrepareEchoListReadBatchSimpleCmds();
    }
}

void THART_ZorGenWithRWTableCmds::PrepareEchoListAndLFEchoMapReadBatchWFTPg(bool aClearInfoParamFirstReadStatusFlag)
{
    ClearBatchList();
    FReadParamtersAtEchoReadingProcess = false;
    // While this is false, repeat mode checks every info parameter again; the copy step of
    // AddBatchTo_EchoInfoParamPages sets it back to true.
    if (aClearInfoParamFirstReadStatusFlag)
        FEchoListMapOnlyInfoParamFirstReadSuccess = false;
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        EchoInfoStorageHolder()->SetRefreshFlag();
        return batchstep::kGoOn;
    });
    // The reads are framed by the one-shot start here and the switch to continuous mode near the
    // end. A read moved behind that switch would no longer fall into the one-shot phase.
    AddNewBatchItem([this] { return StartSweepOneShootModeOn(); });
    AddBatchTo_PageLoop(tTRWIMode_EchoList);
    AddBatchTo_EchoInfoParamPages();
    AddBatchTo_PageLoop(tTRWIMode_LFEchoMap);
    AddNewBatchItem([this] { return ReadDeviceVariablesExtCmd141(); });
    AddNewBatchItem([this] { return StopSweepOneShootModeAndSwitchToContinousMode(); });
    AddNewBatchItem({}, {}, [this]() -> uint8_t { return EndEchoListAndLFMapReadForBatch() ? batchstep::kGoOn : batchstep::kStop; });
}

bool THART_ZorGenWithRWTableCmds::PrepareReadSelectedEchoListAndMapsReadBatch(
    TFastPageTableSupportedModes aSelected, bool aCheckStateOfUplDwlChecked, bool aReadAllEchoInfoParams,
    bool aSwitchOnContinousMeasModeAfterReadEnd, bool aStartWithOffAnalyze, bool aClearAllEchoInfoStorageHolderDataBeforeDownloadNew)
{
    // Returns before ClearBatchList, so a refused request leaves the present batch as it is.
    if (aSelected == 0 || !IsFastTableByPageReadWriteModeSupported() || !FFastTableByPageReadWriteModeEnabled)
        return false;
    TEchoInfoStorageHolder* storage = EchoInfoStorageHolder();
    ClearBatchList();
    FReadParamtersAtEchoReadingProcess = false;
    SetEchoListMapOnlyInfoParamAutoTimerRepeatRefreshModeOn(!aReadAllEchoInfoParams);
    if (aReadAllEchoInfoParams)
        FEchoListMapOnlyInfoParamFirstReadSuccess = false;
    // Done now and not as a batch step, so the old echoes and maps are gone even if the batch is
    // never started.
    if (aClearAllEchoInfoStorageHolderDataBeforeDownloadNew) {
        storage->EchoList()->ClearAllItemsValue();
        storage->EchoMaps()->ClearAllItemsEchoMap();
    }
    // Captures locals by reference and is therefore for use inside this method only; a queued step
    // must not hold it.
    const auto wanted = [&](int bit) { return (aSelected & PageBit(bit)) && IsThisFastTablePageReadSupported(bit); };
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        EchoInfoStorageHolder()->SetRefreshFlag();
        return batchstep::kGoOn;
    });
    AddNewBatchItem([this, aStartWithOffAnalyze] {
        return StartSweep_Cmd201(aStartWithOffAnalyze ? zorsweep::kOneShotAnalyzeOff : zorsweep::kOneShot);
    });
    // With aCheckStateOfUplDwlChecked set, the stored check mark narrows the selection further;
    // otherwise the mark is ignored.
    if (wanted(tTSupM_EchoList) && (!aCheckStateOfUplDwlChecked || storage->EchoList()->UplDwlChecked()))
        AddBatchTo_PageLoop(tTRWIMode_EchoList);
    AddBatchTo_EchoInfoParamPages();
    AddBatchTo_ReadTresholdCurveDescriptorInfo();
    bool anyWindow = false;
    // The same offset picks the map, its support bit and its table number, so the three series
    // must keep one order.
    for (int m = 0; m < 4; ++m) {
        TEchoMapItems* map = storage->EchoMapAt(m);
        if (wanted(tTSupM_LFEchoMap + m) && (!aCheckStateOfUplDwlChecked || map->UplDwlChecked()))
            AddBatchTo_PageLoop(uint8_t(tTRWIMode_LFEchoMap + m));
        // The window's own check counts even when its map is not among the wanted ones.
        anyWindow = anyWindow || map->EchoMapWinInfo()->UplDwlChecked();
    }
    if (anyWindow && IsDevSweepControlRWSupported()) {
        AddNewBatchItem([this] { return ReadSweepControl_Cmd202(); });
        AddNewBatchItem({}, {}, [this] { return SetEchoMapWinInfoFromSweepControl(); });
    }
    AddNewBatchItem([this] { return ReadDeviceVariablesExtCmd141(); });
    // Left out on request; no other step queued directly here then switches to continuous mode.
    if (aSwitchOnContinousMeasModeAfterReadEnd)
        AddNewBatchItem([this] { return StopSweepOneShootModeAndSwitchToContinousMode(); });
    AddNewBatchItem({}, {}, [this]() -> uint8_t { return EndEchoListAndMapsReadForBatch() ? batchstep::kGoOn : batchstep::kStop; });
    // True tells the caller that a batch is ready to run.
    return !IsBatchListEmpty();
}

bool THART_ZorGenWithRWTableCmds::EndEchoListAndLFMapReadForBatch()
{
    EchoInfoStorageHolder()->ClearRefreshFlag();
    return true;
}

bool THART_ZorGenWithRWTableCmds::EndEchoListAndMapsReadForBatch()
{
    // Needed here as well as in the LF page loop, because the LF map may not be among the selected
    // tables.
    RecalcEchoListAmplADValues(true);
    EchoInfoStorageHolder()->ClearRefreshFlag();
    return true;
}

uint8_t THART_ZorGenWithRWTableCmds::SetEchoMapWinInfoFromSweepControl()
{
    // Must come first: the distances handed to fill below are read from the holder after this
    // call.
    RecalcWindowDistances();
    const TSweepControlDataSettingsHolder* h = SweepControlDataSettings();
    const auto fill = [](TEchoMapItems* map, uint32_t pos, double dist, uint8_t unit, bool valid) {
        TEchoMapWinInfo* win = map->EchoMapWinInfo();
        // The bracket groups the setters, so the window is not announced half filled.
        win->BeginUpdate();
        win->SetStartPozIndex(int32_t(pos));
        win->SetWidthItemCount(15);
        win->SetHeight(4096);
        win->SetHeightUnitCode(0);
        win->SetStartPozDist(dist);
        win->SetDistUnitCode(unit);
        // The width is the distance at sample pos + 15 less the start. With the start at 2.0 and
        // that sample at 2.3 it is 0.3. If the map has no such sample, 15 steps of the sample
        // distance are used instead, for example 15 * 0.02 = 0.3.
        const TEchoMapItem* end = map->GetItem(int(pos) + 15);
        win->SetWidthInDist(end ? end->DistValue() - dist : 15 * map->OneSampleDistanceValue());
        win->SetValueOkValid(valid);
        win->EndUpdate();
    };
    // The long window belongs to the LF map and the short one to the SF map; the LW and SW maps
    // get no window here.
    fill(EchoInfoStorageHolder()->LFEchoMap(), h->LongWindowPosInSampleCount(), h->LongWindowPosInDistance(),
         h->LongWindowDistanceUnitCode(), h->LongWindowPosDistanceValueValid());
    fill(EchoInfoStorageHolder()->SFEchoMap(), h->ShortWindowPosInSampleCount(), h->ShortWindowPosInDistance(),
         h->ShortWindowDistanceUnitCode(), h->ShortWindowPosDistanceValueValid());
    return batchstep::kGoOn;
}

// Firmware probe --------------------------------------------------------------------------------------------

void THART_ZorGenWithRWTableCmds::AddBatchTo_RdFwVersionReadBatch()
{
    // An earlier probe makes this skip the version read alone; the check after it is a step of its
    // own and still runs.
    AddNewBatchItem({}, {}, [this]() -> uint8_t { return FFastTableByPageRWModePossibleUseTested ? batchstep::kSkipNext : batchstep::kGoOn; });
    AddNewBatchItem([this] { return RdFwVersionForBatch(); });
    AddNewBatchItem({}, {}, [this] { return CheckFwVersionForBatch(); });
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        // Set whatever the check found, so a device without page support is not probed again by
        // each batch.
        FFastTableByPageRWModePossibleUseTested = true;
        return batchstep::kGoOn;
    });
}

bool THART_ZorGenWithRWTableCmds::PrepareRdFwVersionReadBatch(bool aCheckBeforeStart)
{
    // Returning false here means the probe is already done, and the present batch list is left
    // untouched.
    if (aCheckBeforeStart && FFastTableByPageRWModePossibleUseTested)
        return false;
    ClearBatchList();
    AddBatchTo_RdFwVersionReadBatch();
    return !IsBatchListEmpty();
}

void THART_ZorGenWithRWTableCmds::PrepareIdentBatch()
{
    // The inherited identification is prepared first and the probe appended, since preparing
    // starts a batch while AddBatchTo only extends it.
    THART_ZorGeneric::PrepareIdentBatch();
    AddBatchTo_RdFwVersionReadBatch();
}

void THART_ZorGenWithRWTableCmds::AddBatchTo_GetInfosAfterParamRDBatch()
{
    // When support is already known, the read of the flags is the only step queued; otherwise the
    // version is checked first.
    if (!IsDevFeatureFlagsRWSupported()) {
        AddNewBatchItem({}, {}, [this]() -> uint8_t { return FFeatureFlagsRWPossibleUseTested ? batchstep::kSkipNext : batchstep::kGoOn; });
        AddNewBatchItem([this] { return RdFwVersionForBatch(); });
        AddNewBatchItem({}, {}, [this] { return CheckFwVersionForBatch(); });
        AddNewBatchItem({}, {}, [this]() -> uint8_t {
            FFeatureFlagsRWPossibleUseTested = true;
            // Asked again after the check; without support kSkipNext passes over ReadFeatureFlags
            // below.
            return IsDevFeatureFlagsRWSupported() ? batchstep::kGoOn : batchstep::kSkipNext;
        });
    }
    AddNewBatchItem([this] { return ReadFeatureFlags(); });
}

// Sweep write ------------------------------------------------------------------------------------------------

uint8_t THART_ZorGenWithRWTableCmds::TakeNextSweepSetting()
{
    // Takes the lowest pending bit and removes it from the list: 0b0110 yields setting 1 and
    // leaves 0b0100 for the next call. The device index of the setting is returned, not its
    // number.
    for (int s = 0; s < kUSwSettingCount; ++s) {
        const TUSwChangedTypes bit = USwBit(TUSwChangedType(s));
        if (!(FSweepControlAktCmdList & bit))
            continue;
        FSweepControlAktCmdList &= TUSwChangedTypes(~bit);
        FSweepControlSuccessedCmdList |= bit;
        FLastRDWRIndex = uint8_t(SweepControlIndexOf(TUSwChangedType(s)));
        return FLastRDWRIndex;
    }
    return kBatchIndexDone;
}

bool THART_ZorGenWithRWTableCmds::WriteSweepSettingForBatch()
{
    // FLastRDWRIndex holds the device index, so the setting is searched backwards from it. Two
    // settings with the same index would both resolve to the first one.
    for (int s = 0; s < kUSwSettingCount; ++s) {
        if (SweepControlIndexOf(TUSwChangedType(s)) != FLastRDWRIndex)
            continue;
        // Negative values are raised to 0 because converting them to an unsigned type is
        // undefined; fractions are cut. So -3.0 is sent as 0 and 12.9 as 12.
        const double v = SweepControlDataSettings()->UserSweepControlSettings()->Value(TUSwChangedType(s));
        return WriteSweepControl_Cmd203(FLastRDWRIndex, uint32_t(std::trunc(std::max(v, 0.0))));
    }
    // No setting has this index: the outgoing length is reset and false reports that no command
    // was built.
    FOutgoingIndex = 0;
    return false;
}

bool THART_ZorGenWithRWTableCmds::PrepareWriteSelectedSweepControlSettingsWriteBatch(TUSwChangedTypes aSelected)
{
    // Both lists are set before the empty test, so nothing of an earlier write remains even when
    // the call returns false.
    FSweepControlAktCmdList = aSelected;
    FSweepControlSuccessedCmdList = 0;
    ClearBatchList();
    if (aSelected == 0)
        return false;
    // The write step sends first and asks for the next setting afterwards, so the first one has to
    // be taken ahead of it. Taking it here also stops the batch before the mode is entered when
    // nothing is pending.
    AddNewBatchItem({}, {}, [this]() -> uint8_t { return TakeNextSweepSetting() == kBatchIndexDone ? batchstep::kStop : batchstep::kGoOn; });
    AddBatchTo_EnterFactCalMode();
    AddNewBatchItem([this] { return StartSweepOneShootModeOnWithOffAnalyze(); });
    AddNewBatchItem([this] { return WriteSweepSettingForBatch(); }, [this] { return TakeNextSweepSetting(); });
    AddBatchTo_ExitRemoteMode();
    AddNewBatchItem({}, {}, [this]() -> uint8_t {
        if (FSweepControlSuccessedCmdList == 0)
            return batchstep::kGoOn;
        TSweepControlDataSettingsHolder* h = SweepControlDataSettings();
        h->BeginUpdate();
        // Settings the batch did not take up go through SetSelectedDevSettingsToUser, inside two
        // brackets closed in reverse order.
        h->UserSweepControlSettings()->BeginUpdate();
        for (int s = 0; s < kUSwSettingCount; ++s)
            if (!(FSweepControlSuccessedCmdList & USwBit(TUSwChangedType(s))))
                h->SetSelectedDevSettingsToUser(s);
        h->UserSweepControlSettings()->EndUpdate();
        h->EndUpdate();
        return batchstep::kGoOn;
    });
    return !IsBatchListEmpty();
}

bool THART_ZorGenWithRWTableCmds::PrepareWriteChangedSweepControlSettingsWriteBatch()
{
    const TUSwChangedTypes changed = SweepControlDataSettings()->GetChangedUserSettingsList();
    // With nothing changed the right side is not evaluated, so neither the batch nor the sweep
    // lists are touched.
    return changed != 0 && PrepareWriteSelectedSweepControlSettingsWriteBatch(changed);
}

// Feature-flag write ----------------------------------------------------------------------------------------------

uint8_t THART_ZorGenWithRWTableCmds::TakeNextFeatureDigit(bool first)
{
    TFeatureDigitsItems* digits = DevFeatureFlagsHolder()->FeatureFlagsDigits();
    // The position is found again through the digit ID, so no item pointer is kept between steps.
    // On the first call, or when the ID is no longer found, the search starts at -1, in front of
    // the first item.
    const TFeatureDigitsItem* current = first ? nullptr : digits->FoundItemByDigitID(FLastFeFlagsDigitID);
    const TFeatureDigitsItem* next = digits->StepNextModifieditem(current ? current->Index() : -1);
    if (!next) {
        // 255 marks the end, and WriteFeatureDigitForBatch builds no command while it is set.
        FLastFeFlagsRWIndex = 255;
        return kBatchIndexDone;
    }
    // The ID finds the item for the write and for the next step; the RW index goes back to the
    // batch.
    FLastFeFlagsDigitID = uint8_t(next->DigitID());
    FLastFeFlagsRWIndex = next->RWIndex();
    return FLastFeFlagsRWIndex;
}

bool THART_ZorGenWithRWTableCmds::WriteFeatureDigitForBatch()
{
    const TFeatureDigitsItem* item = DevFeatureFlagsHolder()->FeatureFlagsDigits()->FoundItemByDigitID(FLastFeFlagsDigitID);
    if (FLastFeFlagsRWIndex == 255 || !item) {
        FOutgoingIndex = 0;
        return false;
    }
    // Below RW index 10 the single digit's value is sent; from 10 upwards the byte made by
    // GetRealByteValue.
    const uint8_t value = item->RWIndex() < 10 ? uint8_t(item->Value()) : item->GetRealByteValue();
    return SetFeatureFlags_Cmd206(FGuardCodes.FeatureFlagsWriteCode, item->RWIndex(), value);
}

bool THART_ZorGenWithRWTableCmds::AddBatchTo_WriteAllChangedFeatureFlagsSettingsWriteBatch(bool aForcedExitCalModeEnabled,
                                                                                          bool aLoadParamDefaultEnabled)
{
    // Returns before adding a step, so without modified bytes a joined batch stays as it was.
    if (!DevFeatureFlagsHolder() || !DevFeatureFlagsHolder()->IsAnyByteModified())
        return false;
    AddNewBatchItem({}, {}, [this]() -> uint8_t { return TakeNextFeatureDigit(true) == kBatchIndexDone ? batchstep::kStop : batchstep::kGoOn; });
    // The same flag guards entering and leaving the mode; the two must stay paired around the
    // writes.
    if (aForcedExitCalModeEnabled)
        AddBatchTo_EnterFactCalMode();
    AddNewBatchItem([this] { return WriteFeatureDigitForBatch(); }, [this] { return TakeNextFeatureDigit(false); });
    if (aForcedExitCalModeEnabled)
        AddBatchTo_ExitRemoteMode();
    AddNewBatchItem({}, {}, []() -> uint8_t { return batchstep::kGoOn; });
    // Queued last, so the defaults are loaded after the flags are written and remote mode is left.
    if (aLoadParamDefaultEnabled)
        AddNewBatchItem([this] { return LdDefault(1); });
    return !IsBatchListEmpty();
}

bool THART_ZorGenWithRWTableCmds::PrepareWriteAllChangedFeatureFlagsSettingsWriteBatch(bool aForcedExitCalModeEnabled,
                                                                                       bool aLoadParamDefaultEnabled)
{
    ClearBatchList();
    return AddBatchTo_WriteAllChangedFeatureFlagsSettingsWriteBatch(aForcedExitCalModeEnabled, aLoadParamDefaultEnabled);
}

// Echo-info write -----------------------------------------------------------------------------------------------

bool THART_ZorGenWithRWTableCmds::PrepareWriteEchoInfoAllSelectedToDownloadParam()
{
    TEchoMapInfoParamItems* items = EchoInfoStorageHolder() ? EchoInfoStorageHolder()->EchoInfoParameters() : nullptr;
    if (!items)
        return false;
    bool any = false;
    // Ends at the first selected item; one is enough to go on.
    for (int i = 0; i < items->Count() && !any; ++i)
        any = items->GetItem(i)->SelectedToDownload();
    // Leaves before the marks are cleared, so a call without a selection changes neither marks nor
    // batch.
    if (!any)
        return false;
    // Marks from earlier reads have to go first, or those parameters would be written along with
    // the chosen ones.
    ClearParamTableChecked();
    for (int i = 0; i < items->Count(); ++i) {
        const TEchoMapInfoParamItem* item = items->GetItem(i);
        const int n = item->ItemNumberID();
        // The item number serves as parameter index, so only 0 to 99 is accepted; items not in use
        // or not selected are passed over.
        if (!item->UsedOn() || !item->SelectedToDownload() || n < 0 || n >= 100)
            continue;
        SetParamChecked(n, true);
        SetParam(n, item->Value());
    }
    ClearBatchList();
    AddBatchTo_ParamsWRBatch();
    // The items pointer is used when the batch runs, so the storage holder has to keep the same
    // object until then.
    AddNewBatchItem({}, {}, [this, items]() -> uint8_t {
        CopyParamsToEchoInfoParams();
        // Deselected only after the write steps, so a batch that ends early keeps the user's
        // selection for another try.
        for (int i = 0; i < items->Count(); ++i)
            items->GetItem(i)->SetSelectedToDownload(false);
        return batchstep::kGoOn;
    });
    AddBatchTo_ReadTresholdCurveDescriptorInfo();
    return !IsBatchListEmpty();
}

// Texts -------------------------------------------------------------------------------------------------------------

QString THART_ZorGenWithRWTableCmds::GetCommandNameStr(uint16_t cmd) const
{
    // Indexed by the table number of the last page command. The null entry fills number 2, which
    // has no page text, and keeps the echo tables at their places; kPageRead must have the same
    // layout.
    static const char* const kPagesRead[] = {
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read parameters table pages (%0.2d/%0.2d)"),
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read VMT pages (%0.2d/%0.2d)"),
        nullptr,
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read Echo list pages (%0.2d/%0.2d)"),
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read Echo map (LF) pages (%0.2d/%0.2d)"),
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read Echo map (SF) pages (%0.2d/%0.2d)"),
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read Echo map (LW) pages (%0.2d/%0.2d)"),
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read Echo map (SW) pages (%0.2d/%0.2d)"),
    };
    static const char* const kPageRead[] = {
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read parameters table page (%0.2d)"),
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read VMT page (%0.2d)"),
        nullptr,
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read Echo list page (%0.2d)"),
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read Echo map (LF) page (%0.2d)"),
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read Echo map (SF) page (%0.2d)"),
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read Echo map (LW) page (%0.2d)"),
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Read Echo map (SW) page (%0.2d)"),
    };
    // Only tables 0 and 1 have write texts, which is why command 145 is tested against 2.
    static const char* const kPagesWrite[] = {
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Write parameters table pages (%0.2d/%0.2d)"),
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Write VMT pages (%0.2d/%0.2d)"),
    };
    static const char* const kPageWrite[] = {
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Write parameters table page (%0.2d)"),
        QT_TRANSLATE_NOOP("THART_ZorGenWithRWTableCmds", "Write VMT page (%0.2d)"),
    };
    const auto pageName = [this](const char* many, const char* one) {
        // The count is 0 before a page loop knows its size, so a first page gets the text without
        // a total.
        if (FAllReadableWriteablePageCount != 0) {
            // Pages done of the pages to go: the parameter pages are those of
            // their list, the others are numbered from 0 on the device.
            const TReadWritePageListItems* list = FReadWritePageItemsListForParams.get();
            const bool listed = FLastTableIndex == tTRWIMode_ParamTable && list->LastSelectedItem();
            // The third of five listed parameter pages shows 3 of 5 whatever its page number; for
            // another table page index 2 of 5 does the same.
            const int done = listed ? list->LastSelectedItemIndex() + 1 : FLastTableRWPageIndex + 1;
            return Format(TrHARTZorGenWithRWTableBatches(many), { done, int(FAllReadableWriteablePageCount) });
        }
        // Here the page index is shown as it is, without adding one.
        return Format(TrHARTZorGenWithRWTableBatches(one), { int(FLastTableRWPageIndex) });
    };
    switch (cmd) {
    case 136:
        return Format(TrHARTZorGenWithRWTableBatches("Read single data pair from Echo list (%0.2d/%0.2d)"),
                      { int(FLastRDWRIndex), EchoInfoStorageHolder()->EchoList()->Count() });
    case 141: return TrHARTZorGenWithRWTableBatches("Read Device variables (EXT)");
    case 144:
        // The range test must come before the table access; a table without a text leaves the
        // switch and gets the inherited name.
        if (FLastTableIndex < 8 && kPageRead[FLastTableIndex])
            return pageName(kPagesRead[FLastTableIndex], kPageRead[FLastTableIndex]);
        break;
    case 145:
        if (FLastTableIndex < 2)
            return pageName(kPagesWrite[FLastTableIndex], kPageWrite[FLastTableIndex]);
        break;
    case 201: return TrHARTZorGenWithRWTableBatches("Start sweep (one shoot mode)");
    case 202: return TrHARTZorGenWithRWTableBatches("Read Sweep Control");
    case 203: return TrHARTZorGenWithRWTableBatches("Write Sweep Control");
    case 206: return TrHARTZorGenWithRWTableBatches("Set Feature Flags");
    default: break;
    }
    return THART_ZorGeneric::GetCommandNameStr(cmd);
}
