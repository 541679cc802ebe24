// THART_ZorKR610: the operations its P350 twin lacks: the echo CSV load, the
// hardware-diagnostic page (wire table 20) and the HRP command 229.
#include "devices/HARTZorKR610.h"

#include "core/TextFormat.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Command number used twice: SendHRPManagementCmd_CMD229 builds its request with it, and
// DecodeModelReply uses it to recognise the answer.
constexpr uint8_t kCmdHRPManagement = 229;
constexpr uint8_t kHWDiagnosticTable = 20;
// The last field read from the page is the word at offset 64, so the page must hold 64 + 2 = 66
// bytes. A field added behind it has to raise this number too.
constexpr int kHWDiagnosticPageBytes = 66;

// IEEE single, big-endian, NaN kept (the diagnostic values say what the device sent).
float RawFloat(const uint8_t* p)
{
    // The four bytes become a float through memcpy, because reading the integer through a float
    // pointer would break the aliasing rules.
    const uint32_t bits = SwapLong(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// True for the codes whose request carries a float after the function code. The same three codes
// have their replies read by ProcessHRPFixedOrTrim, so the two lists must stay in step.
bool HRPCodeSendsValue(uint8_t code)
{
    return code == 40 || code == 45 || code == 46;
}

// Bytes a reply of this layout holds (from the response code on); -1: no layout.
int HRPReplyLength(uint8_t code)
{
    // Each length is the end of the last field its reader takes: the voltages end with a word at
    // 20 (22 bytes), the calibration with a word at 21 (23), the counters hold nine words from
    // offset 3 (3 + 18 = 21), and a float at 3 or two words at 3 and 5 end at 7. A reader that
    // takes more bytes needs its length raised here, since this is the bounds check for all of
    // them.
    switch (code) {
    case 0: return 22;
    case 1: case 85: case 170: return 21;
    case 2: case 4: return 23;
    case 3: case 128: case 133: case 138: case 245: case 246: case 250: return 7;
    case 40: case 45: case 46: return 7;
    default: return -1;
    }
}

// Echo-map distance calibration the CSV load sets.
constexpr int kInfoCoarseTxRise = 2026;
constexpr int kInfoRatio = 2027;
constexpr int kInfoOffset = 2029;

} // namespace

// Dispatch -----------------------------------------------------------------------------------------------

int THART_ZorKR610::DecodeModelReply(uint16_t cmd)
{
    // Command 229 is taken here before the base class sees it; every other command goes to the
    // base decoder.
    if (cmd == kCmdHRPManagement)
        return Process_SendHRPManagementCmd_CMD229();
    return THART_ZorModelEngine::DecodeModelReply(cmd);
}

bool THART_ZorKR610::ProcessOtherTableReadPageAnswer(uint8_t table)
{
    // Table 20 alone is handled here, and the base class decides on any other table number.
    if (table == kHWDiagnosticTable)
        return Process_HWDiagnosticDataPage();
    return THART_ZorModelEngine::ProcessOtherTableReadPageAnswer(table);
}

// Hardware-diagnostic page -----------------------------------------------------------------------------

bool THART_ZorKR610::Process_HWDiagnosticDataPage()
{
    // The length is tested first, so byte 7 is read only when it exists. A short page or a
    // non-zero byte 7 returns before any setter runs, and the holder keeps its earlier values.
    if (!HasData(kHWDiagnosticPageBytes) || D()[7] != 0)
        return false;
    const uint8_t* d = D();
    THWDiagnosticDataHolder& h = *FHWDiagnosticDataHolder;
    h.BeginUpdate();
    h.SetErrorBitsValue(Swap(d + 2));
    h.SetStatusBitsValue(Swap(d + 4));
    // The enum order of TVoltage is the wire order: voltage 0 is at offset 8, voltage 1 at 12, and
    // so on. The board temperature at 52 leaves room for (52 - 8) / 4 = 11 floats, so more enum
    // values would run into it.
    for (int v = 0; v < THWDiagnosticDataHolder::dvVoltageCount; ++v)
        h.SetVoltage(THWDiagnosticDataHolder::TVoltage(v), RawFloat(d + 8 + 4 * v));
    h.SetBoardTemperature(RawFloat(d + 52));
    h.SetAutoBiasValue(Swap(d + 56));
    h.SetBiasSignedSamplesAvg(Swap(d + 58));
    h.SetBiasRectifiedSamplesAvg(Swap(d + 60));
    h.SetNotUSEDWord(Swap(d + 62));
    h.SetAmplifierGain(Swap(d + 64));
    h.SetValid(true);
    // Cleared after all the setters, so the holder ends up unmodified whatever they did to the
    // flag.
    h.SetModified(false);
    h.EndUpdate();
    return true;
}

// Command 229 --------------------------------------------------------------------------------------------

bool THART_ZorKR610::SendHRPManagementCmd_CMD229(uint8_t aFunctionCode, float aParamA, float /*aParamB*/)
{
    // The payload is the function code, followed by aParamA only for the codes that take a value;
    // for any other code aParamA is dropped without notice.
    return BuildLongFrame(kCmdHRPManagement, [&] {
        Put8bit(aFunctionCode);
        // The HRP's reply carries the function code right after the two status bytes.
        ExpectReplyEcho(2, aFunctionCode, "function %d");
        if (HRPCodeSendsValue(aFunctionCode))
            PutFloat(aParamA);
    });
}

bool THART_ZorKR610::PrepareEnterFixCurrentModeSVWithClearBatch(float mA)
{
    // Replaces whatever the batch held and only queues the steps; nothing is sent here. The first
    // step enters the fixed current, and exactly 4 mA or 20 mA adds the matching trim: 4 gives two
    // items, 12 gives one. Both limits are exact in a float, so the equality test is reliable, but
    // 4.01 gets no trim.
    ClearBatchList();
    FFixedCurrentModeValueSV = mA;
    // The steps read the member when they run, not the argument now, so a change of
    // FFixedCurrentModeValueSV before then changes what they send.
    AddNewBatchItem([this] { return EnterExitFixCurrentModeSV(FFixedCurrentModeValueSV); });
    if (mA == 4.0f)
        AddNewBatchItem([this] { return TrimDACZeroSV(FFixedCurrentModeValueSV); });
    else if (mA == 20.0f)
        AddNewBatchItem([this] { return TrimDACGainSV(FFixedCurrentModeValueSV); });
    return !IsBatchListEmpty();
}

float THART_ZorKR610::GetFixedCurrentValueSV() const
{
    // Reports what ProcessHRPFixedOrTrim stored from the device's answer, not what was requested;
    // 0 means the fixed mode is off.
    const THRPCalibrationDataHolder_KR610* cal = FHRPManagementDataHolder->CalibrationsSettings();
    return cal->SVFixedCurrentModeOff() ? 0.0f : float(cal->SVFixedCurrentValue());
}

bool THART_ZorKR610::Process_SendHRPManagementCmd_CMD229()
{
    // Checked in two stages: three bytes are needed to read the function code at offset 2, and the
    // code then tells how long the whole reply must be.
    if (!HasData(3))
        return false;
    const uint8_t code = D()[2];
    const int length = HRPReplyLength(code);
    // The negative length has to be tested before HasData sees it. An unknown code or a short
    // reply leaves the holder untouched.
    if (length < 0 || !HasData(length))
        return false;
    THRPManagementDataHolder_KR610& h = *FHRPManagementDataHolder;
    // The outer update encloses those the readers open on the sub-holders, so one reply is applied
    // as a single change.
    h.BeginUpdate();
    switch (code) {
    case 0: ProcessHRPVoltages(); break;
    case 1: case 85: case 170: ProcessHRPCounters(); break;
    case 2: ProcessHRPCalibration(h.CalibrationsSettings()->PVCurrentOutCal()); break;
    case 4: ProcessHRPCalibration(h.CalibrationsSettings()->SVCurrentOutCal()); break;
    case 40: case 45: case 46: ProcessHRPFixedOrTrim(code); break;
    // Unknown codes were refused above, so this branch gets only the codes 3, 128, 133, 138, 245,
    // 246 and 250, whose reply is two words of flags.
    default: h.SetStatusAndControlFlagsValues(Swap(D() + 3), Swap(D() + 5)); break;
    }
    h.SetValid(true);
    h.EndUpdate();
    DoChange();
    return true;
}

void THART_ZorKR610::ProcessHRPVoltages()
{
    // One reply feeds three places: the firmware version in the main holder, the measured values,
    // and the two HART counters at offsets 18 and 20. The caller has checked the 22 bytes.
    const uint8_t* d = D();
    THRPManagementDataHolder_KR610& h = *FHRPManagementDataHolder;
    h.SetFWVersionValue(d[3]);
    THRPMeasedValuesDataHolder_KR610& m = *h.MeasedValues();
    m.BeginUpdate();
    m.SetTemperature(SwapInt(d + 4));
    m.SetLoopVoltageInmV(Swap(d + 6));
    m.SetInternalSupplyVoltageInmV(Swap(d + 8));
    m.SetVrefVoltageInmV(Swap(d + 10));
    m.SetVrefVoltageREF1V5InmV(Swap(d + 12));
    m.SetCurrentOutSenseInmV(Swap(d + 14));
    m.SetRelaySenseInmV(Swap(d + 16));
    m.SetValid(true);
    m.EndUpdate();
    THRPCountersDataHolder_KR610& c = *h.Counters();
    c.BeginUpdate();
    c.SetHARTRxCounter(Swap(d + 18));
    c.SetHARTTxCounter(Swap(d + 20));
    c.SetValid(true);
    c.EndUpdate();
}

void THART_ZorKR610::ProcessHRPCounters()
{
    // Counter k sits at 3 + 2 * k, so the enum order is the wire order. The checked 21 bytes hold
    // nine words, which is the most hcCount may ask for.
    THRPCountersDataHolder_KR610& c = *FHRPManagementDataHolder->Counters();
    c.BeginUpdate();
    for (int k = 0; k < THRPCountersDataHolder_KR610::hcCount; ++k)
        c.SetCounter(THRPCountersDataHolder_KR610::TCounter(k), Swap(D() + 3 + 2 * k));
    c.SetValid(true);
    c.EndUpdate();
}

void THART_ZorKR610::ProcessHRPCalibration(THRPCurrentCalibrationDataHolder* record)
{
    // Code 2 passes the PV record and code 4 the SV record; the layout is the same for both. The
    // calibration holder is opened before the record and closed after it, so its update ends with
    // the record complete.
    const uint8_t* d = D();
    THRPCalibrationDataHolder_KR610& cal = *FHRPManagementDataHolder->CalibrationsSettings();
    cal.BeginUpdate();
    record->BeginUpdate();
    record->SetSetPoint4mA(SwapFloat(d + 3));
    record->SetSetPoint20mA(SwapFloat(d + 7));
    record->SetCurrentByHART(SwapFloat(d + 11));
    record->SetCurrentBySPI(SwapFloat(d + 15));
    record->Setus4mA(Swap(d + 19));
    record->Setus20mA(Swap(d + 21));
    record->SetValid(true);
    record->EndUpdate();
    cal.SetValid(true);
    cal.EndUpdate();
}

void THART_ZorKR610::ProcessHRPFixedOrTrim(uint8_t code)
{
    // Called for the codes 40, 45 and 46 only; the last branch takes 46 without testing it. An
    // answer of 12 to code 40 gives mode on with 12 mA, which GetFixedCurrentValueSV then returns,
    // while an answer of 0 makes it return 0.
    const double value = SwapFloat(D() + 3);
    THRPCalibrationDataHolder_KR610& cal = *FHRPManagementDataHolder->CalibrationsSettings();
    cal.BeginUpdate();
    if (code == 40) {
        // The device's answer alone says whether the mode is on: 0 mA leaves it.
        cal.SetSVFixedCurrentModeOff(value == 0);
        cal.SetSVFixedCurrentValue(value);
    } else if (code == 45) {
        cal.SetSV4mAValue(value);
    } else {
        cal.SetSV20mAValue(value);
    }
    cal.EndUpdate();
}

// Echo CSV load -------------------------------------------------------------------------------------------

TEchoCsvLoadReport THART_ZorKR610::LoadEchoFromCsvFile(const QString& aFileNameWithPath, double aCoarseTXRise,
                                                       double aRatio, double aOffset)
{
    // Works in two phases. Up to the check for usable samples it only reads and may return with an
    // error; after that it sets the calibration, refills the echo map and writes a copy of the
    // file with a distance column. An empty path returns the report as constructed.
    TEchoCsvLoadReport report;
    TEchoInfoStorageHolder* storage = EchoInfoStorageHolder();
    if (aFileNameWithPath.isEmpty())
        return report;
    if (!storage || !storage->LFEchoMap()) {
        report.Result = TEchoCsvLoadResult::ecl_NoEchoStorage;
        return report;
    }
    // Read and parsed whole first: a file that cannot be read, is damaged, holds
    // more than an echo or no sample at all changes nothing. The lines stay views
    // into the bytes.
    QByteArray data;
    // Tells a file refused for its size from one that could not be read, as ReadFile returns false
    // for both.
    bool tooLarge = false;
    if (!kr610csv::ReadFile(aFileNameWithPath, data, report.ErrorText, &tooLarge)) {
        report.Result = tooLarge ? TEchoCsvLoadResult::ecl_FileTooLarge : TEchoCsvLoadResult::ecl_FileNotReadable;
        return report;
    }
    if (data.isEmpty()) {
        report.Result = TEchoCsvLoadResult::ecl_FileEmpty;
        report.ErrorText = kr610csv::EmptyFileText(aFileNameWithPath);
        return report;
    }
    // Line points into data, so data must stay alive and unchanged until the output has been
    // written.
    struct TSampleLine {
        QByteArrayView Line;
        int64_t Index = 0;
        int64_t AD = -1; // -1: no usable AD value
    };
    const TTextLines lines(data, kr610csv::kLineRules);
    if (!lines.Ok()) {
        report.Result = TEchoCsvLoadResult::ecl_FileDamaged;
        report.ErrorText = lines.RefusalText(aFileNameWithPath);
        return report;
    }
    QByteArrayView header;
    std::vector<TSampleLine> samples;
    int withAD = 0;
    for (const TTextLines::TLine& line : lines) {
        // The first line is taken as the header whatever it contains, so a file without one loses
        // its first sample.
        if (line.Number == 1) {
            header = line.Bytes;
            continue;
        }
        QByteArrayView index, ad;
        TSampleLine s { line.Bytes };
        // FirstTwoFields fills index and ad, so it has to succeed before either is parsed. The
        // upper limit lets the index be cast to int further down.
        const bool indexRead = kr610csv::FirstTwoFields(line.Bytes, index, ad)
            && kr610csv::TruncToRange(QString::fromUtf8(index), INT32_MAX, s.Index);
        // A line with a readable index but no usable AD value is kept: it gets its distance in the
        // output file but no item in the echo map.
        if (indexRead && !kr610csv::TruncToRange(QString::fromUtf8(ad), UINT16_MAX, s.AD))
            s.AD = -1;
        // A last line without its line end is taken only whole: both numbers.
        if (!line.Ended && !TTextLines::IsBlank(line.Bytes) && (!indexRead || s.AD < 0)) {
            report.Result = TEchoCsvLoadResult::ecl_FileDamaged;
            report.ErrorText = FileLineText(aFileNameWithPath, line.Number, TTextLines::CutOffWhy());
            return report;
        }
        if (!indexRead)
            continue;
        // Tested before the push, so the list never exceeds the limit. Lines without an AD value
        // count too, while lines without an index do not.
        if (samples.size() >= size_t(kr610csv::kMaxSampleLines)) {
            report.Result = TEchoCsvLoadResult::ecl_FileTooLarge;
            report.ErrorText = kr610csv::TooManySamplesText();
            return report;
        }
        samples.push_back(s);
        withAD += s.AD >= 0 ? 1 : 0;
    }
    // A file of blank lines or of a header alone would leave an empty echo.
    if (withAD == 0) {
        report.Result = TEchoCsvLoadResult::ecl_NoSample;
        report.ErrorText = kr610csv::NoSampleText(aFileNameWithPath);
        return report;
    }

    // The given calibration is what the distances below are computed from.
    TEchoMapInfoParameters* params = storage->EchoMapParamInfos();
    params->BeginUpdate();
    for (const auto& [number, value] : { std::pair { kInfoCoarseTxRise, aCoarseTXRise }, std::pair { kInfoRatio, aRatio },
                                         std::pair { kInfoOffset, aOffset } }) {
        // A parameter the list does not have is skipped, and the others are still set.
        if (TEchoMapInfoParamItem* item = params->EchoMapInfoParameters()->FindItemByParamNumberID(number)) {
            item->BeginUpdate();
            item->SetValue(value);
            item->SetValueValid(true);
            item->EndUpdate();
        }
    }
    params->EndUpdate();
    // Has to come after the three values are set and before the loop below, which multiplies out
    // each index with the one-sample distance.
    EchoPages().RecalcOneSampleDistance();

    TEchoMapItems* map = storage->LFEchoMap();
    const uint8_t distUnit = storage->EchoList()->DistUnitCode();
    const QChar separator = SystemDecimalSeparator();
    kr610csv::TNewFileWriter output;
    QString outputError;
    // A failed creation does not stop the load: the echo map is still filled, and only the result
    // and error text tell that no file was written.
    const bool outputOpen = output.Create(aFileNameWithPath, outputError);
    if (outputOpen)
        output.WriteLine(header.toByteArray() + ";CalcDist");
    map->BeginUpdate();
    map->Clear();
    for (const TSampleLine& s : samples) {
        const double d = SampleIndexToDistance(int(s.Index), map->OneSampleDistanceValueUnitCode(), distUnit,
                                               map->OneSampleDistanceValue());
        if (outputOpen)
            output.WriteLine(s.Line.toByteArray() + ';' + FloatToStr(d, separator).toUtf8());
        // The AD value was limited to UINT16_MAX when read, so the cast loses nothing. SampleCount
        // counts map items and can be lower than the number of lines written.
        if (s.AD >= 0) {
            map->AddNewItem(uint16_t(s.AD), d, 0.0);
            ++report.SampleCount;
        }
    }
    map->EndUpdate();

    // Finish is called only for an output that was opened, and supplies the file name for the
    // report. Either failure gives ecl_OutputNotWritten with the samples already loaded.
    report.Result = outputOpen && output.Finish(report.OutputFileName, outputError) ? TEchoCsvLoadResult::ecl_Ok
                                                                                      : TEchoCsvLoadResult::ecl_OutputNotWritten;
    if (report.Result != TEchoCsvLoadResult::ecl_Ok)
        report.ErrorText = outputError;
    // Also reached when the output failed, because the calibration and the map have changed by
    // then.
    DoChange();
    return report;
}
