/*
 * Builds the models' own commands, decodes their replies and chains them into batches. A Prepare
 * method fills the batch list with steps that run later; a step builds a frame, and its reply
 * comes in through DecodeReply, which updates the parameter table, the factory-table holder and
 * the device identity. The builders of the factory tables remember the code they asked for,
 * because the reply is read against it. Steps that hold only a condition answer kGoOn or
 * kSkipNext, so the device's state is judged when the step comes up, not when the batch is put
 * together.
 */
#include "devices/ZorModelEngine.h"

#include "core/TextFormat.h"
#include "devices/DeviceModels.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

namespace {

constexpr int kPairBytes = 6;
constexpr int kSimReplyBytes = 20;
// Positions in D() for the replies of commands 170 and 171: the table code the device answers for,
// then the table's content.
constexpr int kFactCodeByte = 6, kFactDataByte = 7;
constexpr uint8_t kTableDescriptor = 12;
constexpr uint8_t kLoadDefaultsForCal = 1;

QString TrZorModelEngine(const char* text)
{
    return QCoreApplication::translate("THART_ZorModelEngine", text);
}

// The decimal digits of text[from, from + count); false when any is not a digit.
bool Digits(const QString& text, int from, int count, uint16_t& out)
{
    // An empty text, which is what a table value that does not fit turns into, fails here for
    // every field, and out keeps what it held.
    if (from < 0 || from + count > text.size())
        return false;
    uint16_t v = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        // isDigit also accepts the digits of other scripts, which lie above '9'; the second test
        // leaves only 0 to 9, so the subtraction below stays within one decimal digit.
        if (!c.isDigit() || c.unicode() > '9')
            return false;
        v = uint16_t(v * 10 + (c.unicode() - '0'));
    }
    out = v;
    return true;
}

struct TDigitField {
    int From, Count;
    uint16_t TDevInfoFwVersionType::*Field;
};

// Takes the fields in order and stops at the first group that is not a decimal number.
void TakeDigitFields(const QString& text, TDevInfoFwVersionType& ver, std::initializer_list<TDigitField> fields)
{
    for (const TDigitField& f : fields) {
        uint16_t v = 0;
        if (!Digits(text, f.From, f.Count, v))
            return;
        // Fields stored before a failing group stay stored, and the ones after it keep their
        // former values.
        ver.*f.Field = v;
    }
}

// A table value truncated toward zero, as an unsigned number; false when it does not fit.
bool TruncToU32(double value, uint32_t& out)
{
    // NaN would pass both comparisons below, since each is false for it, and converting it to an
    // integer is undefined.
    if (!std::isfinite(value))
        return false;
    // Truncating comes before the range test, so -0.5 becomes zero and is accepted as 0, while -1
    // is refused.
    const double t = std::trunc(value);
    if (t < 0 || t > double(std::numeric_limits<uint32_t>::max()))
        return false;
    out = uint32_t(t);
    return true;
}

// Four decimal digits of a table value; empty when the value does not have exactly four.
QString FourDecimalDigits(double value)
{
    uint32_t v = 0;
    if (!TruncToU32(value, v) || v > 9999)
        return QString();
    // Shorter values are padded with zeros, so the digit positions hold: 42.7 gives "0042", while
    // 10000 gives an empty text.
    return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0'));
}

// A text that fills its whole field has no closing zero, so the search for one is bounded by the
// field's length. Each byte is one Latin-1 character.
QString TextFromTable(const uint8_t* bytes)
{
    int n = 0;
    while (n < zorfactid::kTextBytes && bytes[n] != 0)
        ++n;
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), n);
}

} // namespace

namespace zorfactid {
// The least length at which a reply of command 170 is decoded. It must cover every byte the
// decoder reads for that code: the basic table's last word starts at offset 13 of its data, hence
// 15 bytes. For a code that is not listed the answer is 0, which the decoder takes as nothing to
// store.
int ReplyBytesNeeded(uint8_t code)
{
    switch (code) {
    case kBasic: return kFactDataByte + 15;
    case kArticleNumber:
    case kSerialNumber:
    case kElteroSzam:
    case kSensorSerialNumber:
    case kLabeledName: return kFactDataByte + kTextBytes;
    case kAllExceptBasic: return kFactDataByte + 4 * kTextBytes;
    case kProgramVersion: return kFactDataByte + TDeviceFactoryIDTablesDataHolder::kProgramVersionTableSize;
    case kFlashID: return kFactDataByte + TDeviceFactoryIDTablesDataHolder::kFlashIDTableSize;
    default: return 0;
    }
}
} // namespace zorfactid

int MainFwNumber(const TDevInfoDevStaticControllersFwVersionsType& fw)
{
    // Major 3 and minor 7 give 307. The numbers compare in version order as long as the minor part
    // stays below 100, which holds for the two digits DecodeZorFwVersion takes.
    return fw.MainCFwVer.MajorVer * 100 + fw.MainCFwVer.MinorVer;
}

void DecodeZorFwVersion(const THART_ZorGenericParamItems& params, TDevInfoDevStaticControllersFwVersionsType& fw)
{
    TDevInfoFwVersionType& main = fw.MainCFwVer;
    const THART_ZorGenericParamItem& p96 = params[96];
    using V = TDevInfoFwVersionType;
    // The attribute of P96 chooses how its number is read: with 2 as four decimal digits, so 1234
    // is special version 1, major 2, minor 34; otherwise as eight hexadecimal digits.
    if (p96.Attrib == 2) {
        TakeDigitFields(FourDecimalDigits(p96.Value), main, { { 0, 1, &V::SpecVer }, { 1, 1, &V::MajorVer }, { 2, 2, &V::MinorVer } });
    } else {
        uint32_t raw = 0;
        // The hexadecimal digits are read as if they were decimal ones: 1184517 is "00121305",
        // which gives build 12, special version 1, major 3 and minor 5. A letter among them ends
        // the decoding there, and the fields behind it keep their former values.
        const QString t = TruncToU32(p96.Value, raw) ? QStringLiteral("%1").arg(raw, 8, 16, QLatin1Char('0')) : QString();
        TakeDigitFields(t, main, { { 0, 4, &V::BuildVer }, { 4, 1, &V::SpecVer }, { 5, 1, &V::MajorVer }, { 6, 2, &V::MinorVer } });
    }
    // Both groups must be digits before anything is stored, so an unreadable parameter leaves the
    // version and its used flag as they were. Version 0.0 counts as a controller that is not
    // there.
    const auto sub = [](const QString& t, int majorAt, int minorAt, int minorCount, bool& used, TDevInfoFwVersionType& ver) {
        uint16_t major = 0, minor = 0;
        if (!Digits(t, majorAt, 1, major) || !Digits(t, minorAt, minorCount, minor))
            return;
        ver.MajorVer = major;
        ver.MinorVer = minor;
        used = major != 0 || minor != 0;
    };
    const QString p95 = FourDecimalDigits(params[95].Value);
    // P95 holds two controllers, two digits each: 1200 makes the first 1.2 and used, the second
    // 0.0 and not used. P94 holds one, with its first digit ignored: 0123 is version 1.23.
    sub(p95, 0, 1, 1, fw.SubC01Used, fw.SubC01FwVer);
    sub(p95, 2, 3, 1, fw.SubC02Used, fw.SubC02FwVer);
    sub(FourDecimalDigits(params[94].Value), 1, 2, 2, fw.SubC03Used, fw.SubC03FwVer);
    fw.SubC04Used = false;
}

// Creation ----------------------------------------------------------------------------------------------

THART_ZorModelEngine::THART_ZorModelEngine(QObject* owner, TZorEchoModel model, uint16_t devTypeID)
    : THART_ZorEchoModelCmds(model, owner)
    , FDevFactoryIDTablesDataHolder(std::make_unique<TDeviceFactoryIDTablesDataHolder>())
{
    SetNewVMTTableModeOn(true);
    SetFastTableByPageReadWriteModeEnabled(true);
    DeviceIdentData()->SetTypeID(devTypeID);
    DeviceIdentData()->SetDevSerialNumberEQDevID(false);
    SetP00NumberID(0);
    // The most points the device holds, its model's: a table of that many goes
    // without its closing point, and more are not sent.
    SetVMTTableMaxSize(ZorOwnModel(uint8_t(devTypeID)).LinearisationPoints);
    for (int i = 0; i < 4; ++i) {
        // Of the four echo maps only the first starts out chosen for transfer; an index without a
        // map is passed over.
        if (TEchoMapItems* map = EchoInfoStorageHolder()->EchoMapAt(i)) {
            map->SetSampleTimeInUSec(0);
            map->SetUplDwlChecked(i == 0);
        }
    }
    // The polling parameters are enabled while their table is left empty.
    SetEnabledReadPollingParametersAtPolling(true);
    PollingParameterHolder()->PollingParameterTable()->Clear();
}

THART_ZorModelEngine::~THART_ZorModelEngine() = default;

void THART_ZorModelEngine::SetDeviceCalUzemMod(bool on)
{
    // PrepareMeasBatch picks one of its two passes by this flag. Leaving the mode also forgets the
    // fixed current, and a queued step that has not run yet would then send 0.
    FDeviceCalUzemModOn = on;
    if (!on)
        FFixCurrentValueAtCalMode = 0;
}

void THART_ZorModelEngine::SetEnabledReadEchomapAtPolling(bool enabled, int endIndex)
{
    FReadEnabledEchoMapAtDevMeasPolling = enabled;
    // A disabled read has end index -1, whatever index the caller gives.
    FEchomapReadEndIndex = enabled ? endIndex : -1;
}

// Status and support ---------------------------------------------------------------------------------------

bool THART_ZorModelEngine::DeviceIsLocked() const
{
    // Any one of the three locks is enough.
    return THART_ZorEchoModelCmds::DeviceIsLocked() || DeviceIsUserLocked() || DeviceIsFactLocked();
}

TFastPageTableSupportedModes THART_ZorModelEngine::GetSupportedPageReadTablesSet() const
{
    return PageBit(tTSupM_ParamTable) | PageBit(tTSupM_VMT) | PageBit(tTSupM_EchoList) | PageBit(tTSupM_LFEchoMap)
        | PageBit(tTSupM_OT10_ThermicHistrogramData) | PageBit(tTSupM_OT11_VoltageHistrogramData)
        | PageBit(tTSupM_OT12_ThresholdCurveDescriptor) | PageBit(tTSupM_OT20_HWDiagnosticData);
}

uint8_t THART_ZorModelEngine::GetRemoteModeForTableWrite(uint8_t table) const
{
    // The descriptor table is written with remote mode 0; the other tables keep the inherited
    // choice.
    return table == kTableDescriptor ? 0 : THART_ZorEchoModelCmds::GetRemoteModeForTableWrite(table);
}

// Texts -------------------------------------------------------------------------------------------------------

QString THART_ZorModelEngine::GetCommandNameStr(uint16_t cmd) const
{
    // The total goes in first and the page index second, so the translated texts must keep that
    // order. A count of 0 means the total is not known, and the text with the index alone is used.
    const auto pages = [this](const char* many, const char* one) {
        if (AllReadableWriteablePageCount() != 0)
            return Format(TrZorModelEngine(many), { int(AllReadableWriteablePageCount()), int(LastTableRWPageIndex()) });
        return Format(TrZorModelEngine(one), { int(LastTableRWPageIndex()) });
    };
    // Commands 144 and 145 serve several tables, so the table of the last transfer decides. Only
    // the descriptor has its own texts here; for another table the switch is left and the
    // inherited name is used.
    const bool descriptor = uint8_t(LastTableMode()) == kTableDescriptor;
    switch (cmd) {
    case 144:
        if (descriptor)
            return pages(QT_TRANSLATE_NOOP("THART_ZorModelEngine", "Read threshold curve destriptor pages (%0.2d/%0.2d)"),
                         QT_TRANSLATE_NOOP("THART_ZorModelEngine", "Read threshold curve destriptor page (%0.2d)"));
        break;
    case 145:
        if (descriptor)
            return pages(QT_TRANSLATE_NOOP("THART_ZorModelEngine", "Write threshold curve destriptor pages (%0.2d/%0.2d)"),
                         QT_TRANSLATE_NOOP("THART_ZorModelEngine", "Write threshold curve destriptor page (%0.2d)"));
        break;
    case 170: return TrZorModelEngine("Read ID Tables data");
    case 171: return TrZorModelEngine("Write ID Tables data");
    case 180: return TrZorModelEngine("Enter/Exit device simulation mode");
    default: break;
    }
    return THART_ZorEchoModelCmds::GetCommandNameStr(cmd);
}

// Builders -------------------------------------------------------------------------------------------------------

uint16_t THART_ZorModelEngine::SimParamWord(int n) const
{
    // 12.9 goes out as 12, while 70000 and -3 both go out as 0.
    uint32_t v = 0;
    // A value the 16-bit field cannot carry goes out as 0 rather than wrapped.
    return TruncToU32(ZorParamNumber(FParamTable[size_t(n)]), v) && v <= 0xFFFF ? uint16_t(v) : 0;
}

bool THART_ZorModelEngine::WriteSimulation_Cmd180()
{
    // The frame takes its values from the parameter table, so they must be there before this step
    // runs; PrepareEnterExitSimulationMode puts them in first. Process_SimulationCmd180 reads the
    // reply in the same order, P84 to P88, and the two must change together.
    return BuildLongFrame(180, [this] {
        Put16bit(SimParamWord(84));
        Put16bit(SimParamWord(85));
        PutFloat(float(ZorParamNumber(FParamTable[86])));
        PutFloat(float(ZorParamNumber(FParamTable[87])));
        Put16bit(SimParamWord(88));
    });
}

bool THART_ZorModelEngine::SetHARTTestSignal_Cmd182(uint8_t mode)
{
    FLastTestSignalMode = mode;
    return BuildLongFrame(182, [mode, this] { Put8bit(mode); });
}

bool THART_ZorModelEngine::PrepareRelayTestMode(uint8_t mode)
{
    FLastRelayTestMode = mode;
    return BuildLongFrame(183, [mode, this] { Put8bit(mode); });
}

bool THART_ZorModelEngine::ReadFactoryIDTables_CMD170(uint8_t code)
{
    // The reply's decoder needs the code to know which table it expects, how long it must be and
    // where it is stored.
    FLastFactoryIDTableCode = code;
    return BuildLongFrame(170, [code, this] {
        Put8bit(code);
        ExpectEchoR(4, code, "ID table %d");
    });
}

bool THART_ZorModelEngine::WriteFactoryIDTables_CMD171(uint8_t code, const QString& text)
{
    FLastFactoryIDTableCode = code;
    return BuildLongFrame(171, [&] {
        Put8bit(code);
        ExpectEchoR(4, code, "ID table %d");
        // The field has a fixed length: a shorter text is filled up with zeros, a longer one is
        // cut. Characters up to 0xFF go out as the Latin-1 byte that TextFromTable reads back.
        for (int i = 0; i < zorfactid::kTextBytes; ++i)
            Put8bit(i < text.size() ? uint8_t(text.at(i).unicode() & 0xFF) : 0);
    });
}

QString THART_ZorModelEngine::FactoryText(TFactoryIDTableType table) const
{
    const TDeviceFactoryIDTablesDataHolder& h = *FDevFactoryIDTablesDataHolder;
    switch (table) {
    case tFactIDTable_ArticleNumber: return h.PartNumber();
    case tFactIDTable_SerialNumber: return h.ZorvaneSerialNumber();
    case tFactIDTable_ElteroSzam: return h.ElteroSzam();
    case tFactIDTable_SensorSerialNumber: return h.SensorSerialNumber();
    case tFactIDTable_LabeledName: return h.LabeledName();
    default: return QString();
    }
}

bool THART_ZorModelEngine::WriteFactoryTextFor(TFactoryIDTableType table)
{
    // Indexed by the value of TFactoryIDTableType, so the order here must follow that enumeration,
    // and only values 0 to 7 may come in. The zeros stand at the values for which FactoryText has
    // no text either.
    static const uint8_t kCodes[] = { 0, zorfactid::kArticleNumber, zorfactid::kSerialNumber, zorfactid::kElteroSzam,
                                      zorfactid::kSensorSerialNumber, 0, 0, zorfactid::kLabeledName };
    return WriteFactoryIDTables_CMD171(kCodes[table], FactoryText(table));
}

bool THART_ZorModelEngine::WriteFactoryID_DevFactoryArticleNumber() { return WriteFactoryTextFor(tFactIDTable_ArticleNumber); }
bool THART_ZorModelEngine::WriteFactoryID_DevSerialNumber() { return WriteFactoryTextFor(tFactIDTable_SerialNumber); }
bool THART_ZorModelEngine::WriteFactoryID_DevElteroSzam() { return WriteFactoryTextFor(tFactIDTable_ElteroSzam); }
bool THART_ZorModelEngine::WriteFactoryID_DevSensorSerialNumber() { return WriteFactoryTextFor(tFactIDTable_SensorSerialNumber); }

// Decoders -----------------------------------------------------------------------------------------------------

int THART_ZorModelEngine::DecodeReply(uint16_t cmd)
{
    // A short reply is a failed command, not an unknown one.
    if (cmd == 141)
        return Process_ReadDeviceVariablesExtCmd141() ? 1 : 0;
    // A negative answer means that the base does not know the command. Both 0 and 1 are final, so
    // a code the base handles does not reach the switch below, and what the switch does not list
    // goes on to DecodeModelReply.
    const int inherited = THART_ZorEchoModelCmds::DecodeReply(cmd);
    if (inherited >= 0)
        return inherited;
    switch (cmd) {
    case 137: return Process_ClearTOT1Cmd137();
    case 170: return Process_ReadFactoryIDTablesCmd170();
    case 171: return Process_WriteFactoryIDTablesCmd171();
    case 180: return Process_SimulationCmd180();
    case 182: return Process_HARTTestSignalCmd182();
    case 183: return Process_RelayTestCmd183();
    default: return DecodeModelReply(cmd);
    }
}

bool THART_ZorModelEngine::Process_FACTORYRESET()
{
    // Unlike the maker's base decoder, the models keep no security level from the reset.
    return AcceptPair(kPairBytes);
}

bool THART_ZorModelEngine::Process_SimulationCmd180()
{
    // A refused reply leaves P84 to P88 as they were.
    if (!StorePair(kSimReplyBytes))
        return false;
    // The table takes the values of the reply, which replace the ones that were asked for. The
    // offsets follow from the field sizes: two words from 4, two floats from 8, then the last word
    // at 16.
    SetParamNumber(84, Swap(RP(4)));
    SetParamNumber(85, Swap(RP(6)));
    SetParamNumber(86, SwapFloat(RP(8)));
    SetParamNumber(87, SwapFloat(RP(12)));
    SetParamNumber(88, Swap(RP(16)));
    DoChange();
    return true;
}

bool THART_ZorModelEngine::Process_RelayTestCmd183()
{
    if (!StorePair(kPairBytes))
        return false;
    // Without a measurement block only the change is announced. With one, the new status goes in
    // within one update bracket.
    if (THART_ZorGenericMeasBlock* block = ZorMeasBlock()) {
        block->BeginUpdate();
        block->SetES(FErrStat);
        block->EndUpdate();
    }
    DoChange();
    return true;
}

// The counterpart of FactoryText, chosen by the command's table code instead of the table type. A
// code without a text stores nothing.
void THART_ZorModelEngine::StoreFactoryText(uint8_t code, const QString& text)
{
    TDeviceFactoryIDTablesDataHolder& h = *FDevFactoryIDTablesDataHolder;
    switch (code) {
    case zorfactid::kArticleNumber: h.SetPartNumber(text); break;
    case zorfactid::kSerialNumber: h.SetZorvaneSerialNumber(text); break;
    case zorfactid::kElteroSzam: h.SetElteroSzam(text); break;
    case zorfactid::kSensorSerialNumber: h.SetSensorSerialNumber(text); break;
    case zorfactid::kLabeledName: h.SetLabeledName(text); break;
    default: break;
    }
}

bool THART_ZorModelEngine::Process_ReadFactoryIDTablesCmd170()
{
    // First only the shortest reply is asked for, because how much more must follow depends on the
    // table code.
    if (!StorePair(kPairBytes))
        return false;
    const uint8_t code = FLastFactoryIDTableCode;
    const int needed = zorfactid::ReplyBytesNeeded(code);
    // A code without a known layout still counts as answered, but the holder and the identity stay
    // untouched.
    if (needed == 0) {
        DoChange();
        return true;
    }
    // Tables that are not all there, or not the one asked for, are not taken.
    if (!HasData(needed) || D()[kFactCodeByte] != code)
        return false;
    const uint8_t* d = D() + kFactDataByte;
    TDeviceFactoryIDTablesDataHolder& h = *FDevFactoryIDTablesDataHolder;
    // All stores of one reply lie in one update bracket. The identity is refreshed after it is
    // closed, when the holder is complete.
    h.BeginUpdate();
    switch (code) {
    case zorfactid::kBasic:
        // Four words, one byte and three words: the byte at 8 moves the words behind it to the odd
        // offsets 9, 11 and 13. Together they are the 15 bytes ReplyBytesNeeded asks for.
        h.SetP94WValue(Swap(d));
        h.SetP95WValue(Swap(d + 2));
        h.SetP96WValue(Swap(d + 4));
        h.SetP98WValue(Swap(d + 6));
        h.SetP19Value(d[8]);
        h.SetP18WValue(Swap(d + 9));
        h.SetHWFeatureSubCode(Swap(d + 11));
        h.SetFWFeatureSubCode(Swap(d + 13));
        h.SetBasicRead(true);
        break;
    case zorfactid::kAllExceptBasic:
        h.SetPartNumber(TextFromTable(d));
        h.SetZorvaneSerialNumber(TextFromTable(d + zorfactid::kTextBytes));
        h.SetElteroSzam(TextFromTable(d + 2 * zorfactid::kTextBytes));
        h.SetSensorSerialNumber(TextFromTable(d + 3 * zorfactid::kTextBytes));
        // Set only by the reply that brings all four texts at once; reading them one by one does
        // not set it.
        FDevFactoryIDTablesReadedOk = true;
        break;
    case zorfactid::kProgramVersion: h.SetProgramVersionTableBytes(d); break;
    case zorfactid::kFlashID: h.SetFlashIDTableBytes(d); break;
    default: StoreFactoryText(code, TextFromTable(d)); break;
    }
    // This relies on the numeric order of the codes: the value given to a new table code decides
    // whether reading that table makes the holder valid, and without a valid holder the identity
    // is not refreshed.
    if (code <= zorfactid::kLabeledName)
        h.SetValid(true);
    h.EndUpdate();
    UpdateDevIdentFromFactoryIDTables();
    DoChange();
    return true;
}

bool THART_ZorModelEngine::Process_WriteFactoryIDTablesCmd171()
{
    if (!StorePair(kPairBytes))
        return false;
    const uint8_t code = FLastFactoryIDTableCode;
    // The reply must carry the whole text field, even for a short text, and name the table that
    // was written.
    if (!HasData(kFactDataByte + zorfactid::kTextBytes) || D()[kFactCodeByte] != code)
        return false;
    TDeviceFactoryIDTablesDataHolder& h = *FDevFactoryIDTablesDataHolder;
    h.BeginUpdate();
    // The text kept is the one in the device's answer, not the one that was sent.
    StoreFactoryText(code, TextFromTable(D() + kFactDataByte));
    h.SetValid(true);
    h.EndUpdate();
    // Cleared after the stores, when the holder has the text the device answered with.
    h.SetModified(false);
    UpdateDevIdentAfterFactoryIDTablesWrite();
    DoChange();
    return true;
}

// Identity from the factory tables ---------------------------------------------------------------------------------

void THART_ZorModelEngine::CopyFactoryTextsToIdent()
{
    const TDeviceFactoryIDTablesDataHolder& h = *FDevFactoryIDTablesDataHolder;
    TDeviceIdentData* id = DeviceIdentData();
    id->SetDevicePartNumber(h.PartNumber());
    id->SetSerialNumber(h.ZorvaneSerialNumber());
    id->SetDeviceElteroSzam(h.ElteroSzam());
    id->SetDeviceSensorSerialNumber(h.SensorSerialNumber());
}

void THART_ZorModelEngine::UpdateDevIdentFromFactoryIDTables()
{
    // Until a factory table has been taken, the identity keeps what it has, instead of being
    // overwritten with the holder's initial contents.
    if (!FDevFactoryIDTablesDataHolder->Valid())
        return;
    const uint16_t subType = FDevFactoryIDTablesDataHolder->SubTypeID();
    DeviceIdentData()->SetSubTypeID(subType);
    DeviceIdentData()->SetSubTypeName(SubTypeNameFor(subType));
    CopyFactoryTextsToIdent();
}

// A write changes only texts, so unlike after a read the subtype and its name stay as they are.
void THART_ZorModelEngine::UpdateDevIdentAfterFactoryIDTablesWrite()
{
    if (FDevFactoryIDTablesDataHolder->Valid())
        CopyFactoryTextsToIdent();
}

// Batches ------------------------------------------------------------------------------------------------------------

void THART_ZorModelEngine::PrepareIdentBatch()
{
    THART_ZorEchoModelCmds::PrepareIdentBatch();
    // The basic factory table is read behind the inherited identification steps.
    AddBatchTo_RdFactoryIDTablesAtStart();
}

void THART_ZorModelEngine::AddBatchTo_RdFactoryIDTablesAtStart()
{
    AddNewBatchItem([this] { return ReadFactoryID_BasicID(); });
}

void THART_ZorModelEngine::PrepareMeasBatch()
{
    ClearBatchList();
    AddBatchTo_BeginMeasPass();
    // The normal pass ends inside this branch; what follows it is the shorter pass of the
    // calibration mode.
    if (!FDeviceCalUzemModOn) {
        AddBatchTo_MeasStepsBefore141();
        AddNewBatchItem([this] { return ReadDeviceVariablesExtCmd141(); });
        AddBatchTo_ReadPollingParametersIfEnabledRead();
        return;
    }
    if (FEnabledEnterFactCalModeAtDevMeasPolling) {
        // kSkipNext concerns the step added right after this one, so nothing may be put between
        // the condition and the entry into calibration mode. A device already in that mode is not
        // sent there again.
        AddNewBatchItem({}, {}, [this]() -> uint8_t { return DeviceIsCalMode() ? batchstep::kSkipNext : batchstep::kGoOn; });
        AddBatchTo_EnterFactCalMode();
    }
    AddNewBatchItem([this] { return RdAllAdditionalTransmitteStatus(); });
    AddNewBatchItem([this] { return ReadDeviceVariablesExtCmd141(); });
    // The flag is looked at in each pass when this step comes up, so switching it takes effect
    // without building the batch anew. As above, the step it guards must follow directly.
    AddNewBatchItem({}, {}, [this]() -> uint8_t { return FReadOnCmd003AtCalPolling ? batchstep::kGoOn : batchstep::kSkipNext; });
    AddNewBatchItem([this] { return RdCurrAndFourDVar(); });
}

void THART_ZorModelEngine::AddBatchTo_GetDeviceStatusBatch()
{
    AddNewBatchItem([this] { return RdDevVar_Vol(); });
    AddNewBatchItem([this] { return RdAllAdditionalTransmitteStatus(); });
}

void THART_ZorModelEngine::AddBatchTo_GetInfosAfterParamRDBatch()
{
    THART_ZorEchoModelCmds::AddBatchTo_GetInfosAfterParamRDBatch();
    // Looked at now, while the batch is put together, unlike the condition below, which waits
    // until its step is reached.
    if (SimulationIsActive())
        CheckOnSimulationParameters();
    AddNewBatchItem({}, {}, [this]() -> uint8_t { return FactoryIDTextsReadNeeded() ? batchstep::kGoOn : batchstep::kSkipNext; });
    AddNewBatchItem([this] { return ReadFactoryID_AllExluseBasic(); });
}

uint8_t THART_ZorModelEngine::DecodeFwVersionFromParams()
{
    // Starting from the present version data keeps the fields that cannot be decoded from the
    // parameters; an empty structure would wipe them. The answer is kGoOn in every case, so a
    // failed decoding does not skip the next step.
    TDevInfoDevStaticControllersFwVersionsType fw = DeviceIdentData()->DevFwInfo();
    DecodeZorFwVersion(FParamTable, fw);
    DeviceIdentData()->SetDevFwInfo(fw);
    return batchstep::kGoOn;
}

// Service batches ----------------------------------------------------------------------------------------------------

bool THART_ZorModelEngine::PrepareEnterExitSimulationMode(uint16_t aSimModeP84, uint16_t aSimCycleTimeP85,
                                                          float aSimLowerTripPointValueP86, float aSimUpperTripPointValueP87,
                                                          uint16_t aSimOverAllTimeValueP88)
{
    ClearBatchList();
    SetParamNumber(84, aSimModeP84);
    // Mode 0 leaves the simulation. The other four parameters then keep their table values, which
    // still go out, since command 180 carries all five.
    if (aSimModeP84 != 0) {
        SetParamNumber(85, aSimCycleTimeP85);
        SetParamNumber(86, aSimLowerTripPointValueP86);
        SetParamNumber(87, aSimUpperTripPointValueP87);
        SetParamNumber(88, aSimOverAllTimeValueP88);
    }
    AddBatchTo_EnterRemoteMode();
    AddNewBatchItem([this] { return WriteSimulation_Cmd180(); });
    AddBatchTo_ExitRemoteMode();
    // The status is read after the remote mode is left, so it shows the state the command led to.
    AddBatchTo_GetDeviceStatusBatch();
    return !IsBatchListEmpty();
}

void THART_ZorModelEngine::CheckOnSimulationParameters()
{
    for (int n = 84; n <= 88; ++n)
        SetParamChecked(n, true);
}

bool THART_ZorModelEngine::PrepareReadSimulationParameters()
{
    // Earlier checks are cleared first, otherwise the batch would read those parameters as well.
    ClearParamTableChecked();
    CheckOnSimulationParameters();
    PrepareParamReadBatch();
    return true;
}

bool THART_ZorModelEngine::PrepareTOT1ClearBatch()
{
    ClearBatchList();
    FLastRDWRIndex = 0;
    AddBatchTo_EnterRemoteMode();
    // The command stands between entering and leaving the remote mode, and the exit must stay the
    // last step.
    AddNewBatchItem([this] { return ClearTOT1_Cmd137(); });
    AddBatchTo_ExitRemoteMode();
    return true;
}

bool THART_ZorModelEngine::PrepareThresholdFactoryReset(uint8_t mode)
{
    // The reset's own steps come first and the descriptor is read after them, so the curve
    // information held here is that of after the reset. When the reset cannot be prepared, nothing
    // is appended.
    if (!PreapreFactoryResetWithOnlyMode(mode))
        return false;
    AddBatchTo_ReadTresholdCurveDescriptorInfo();
    AddBatchTo_AfterThresholdFactoryReset();
    return true;
}

bool THART_ZorModelEngine::PrepareFactoryResetWithOverwriteUserThresholdWithCalTh()
{
    return PrepareThresholdFactoryReset(10);
}

bool THART_ZorModelEngine::PrepareFactoryResetWithCalAndUserThresholdDataWithFWDefaults()
{
    return PrepareThresholdFactoryReset(11);
}

bool THART_ZorModelEngine::PrepareFactoryResetWithFullFactoryReset()
{
    // Unlike modes 10 and 11, this one adds no reading of the threshold curve descriptor.
    return PreapreFactoryResetWithOnlyMode(85);
}

void THART_ZorModelEngine::AddBatchTo_FixCurrentMode(float current)
{
    FFixCurrentValueAtCalMode = current;
    // A current of 0 means that the output is released again, so the mode counts as on for any
    // other value.
    FFixCurrentModeOnAtCalMode = current != 0.0f;
    // The value is read from the field when the step runs, not now; a later call that changes the
    // field also changes what a waiting step sends.
    AddNewBatchItem([this] { return EnterExitFixCurrentMode(FFixCurrentValueAtCalMode); });
}

bool THART_ZorModelEngine::PrepareEnterFixCurrentMode(float current)
{
    ClearBatchList();
    AddBatchTo_FixCurrentMode(current);
    return !IsBatchListEmpty();
}

bool THART_ZorModelEngine::PrepareEnterFactoryCalModeWithFixCurrentMode(float current)
{
    ClearBatchList();
    AddBatchTo_EnterFactCalMode();
    // The defaults are loaded after the calibration mode is entered and before the current is
    // fixed. Whether they are loaded is settled here, not when the step is reached.
    if (FLoadDefaultAtEnterCalMode)
        AddNewBatchItem([this] { return LdDefault(kLoadDefaultsForCal); });
    AddBatchTo_FixCurrentMode(current);
    return !IsBatchListEmpty();
}

bool THART_ZorModelEngine::PrepareExitFactoryCalModeWithSave()
{
    ClearBatchList();
    // The current is released before the remote mode is left. The variant with cancel differs only
    // in the way it leaves.
    AddBatchTo_FixCurrentMode(0.0f);
    AddBatchTo_ExitRemoteMode();
    return !IsBatchListEmpty();
}

bool THART_ZorModelEngine::PrepareExitFactoryCalModeWithCancel()
{
    ClearBatchList();
    AddBatchTo_FixCurrentMode(0.0f);
    AddBatchTo_ExitRemoteModeWithCancel();
    return !IsBatchListEmpty();
}

bool THART_ZorModelEngine::PrepareEnterDiagModeWithFixCurrentMode(float current)
{
    ClearBatchList();
    AddNewBatchItem([this] { return EnterDiagMode(); });
    AddBatchTo_FixCurrentMode(current);
    return !IsBatchListEmpty();
}

// Factory identity batches --------------------------------------------------------------------------------------------

bool THART_ZorModelEngine::FactoryIDReadCodeFor(TFactoryIDTableTypes s, uint8_t& code) const
{
    const TFactoryIDTableTypes allTexts = FactIDBit(tFactIDTable_ArticleNumber) | FactIDBit(tFactIDTable_SerialNumber)
        | FactIDBit(tFactIDTable_ElteroSzam) | FactIDBit(tFactIDTable_SensorSerialNumber);
    // One command reads one table, so a selection is reduced to a single code by priority. All
    // four texts together win, even when the basic table is selected too; then come basic, article
    // number, serial number and electronics number. Serial number and article number together read
    // only the article number.
    if ((s & allTexts) == allTexts) {
        code = zorfactid::kAllExceptBasic;
        return true;
    }
    if (FactIDIn(tFactIDTable_Basic, s) || FactIDIn(tFactIDTable_ArticleNumber, s)) {
        code = FactIDIn(tFactIDTable_Basic, s) ? zorfactid::kBasic : zorfactid::kArticleNumber;
        return true;
    }
    if (FactIDIn(tFactIDTable_SerialNumber, s) || FactIDIn(tFactIDTable_ElteroSzam, s)) {
        code = FactIDIn(tFactIDTable_SerialNumber, s) ? zorfactid::kSerialNumber : zorfactid::kElteroSzam;
        return true;
    }
    return FactoryIDReadCodeForRest(s, code);
}

bool THART_ZorModelEngine::PrepareRdFactoryIDTables(TFactoryIDTableTypes selection)
{
    ClearBatchList();
    uint8_t code = 0;
    // The code is captured by value, because the step runs after this method has returned. A
    // selection without a code leaves the list empty, and the caller gets false.
    if (FactoryIDReadCodeFor(selection, code))
        AddNewBatchItem([this, code] { return ReadFactoryIDTables_CMD170(code); });
    return !IsBatchListEmpty();
}

TFactoryIDTableTypes THART_ZorModelEngine::FactoryIDWritableTables() const
{
    return FactIDBit(tFactIDTable_ArticleNumber) | FactIDBit(tFactIDTable_SerialNumber) | FactIDBit(tFactIDTable_ElteroSzam)
        | FactIDBit(tFactIDTable_SensorSerialNumber);
}

bool THART_ZorModelEngine::PrepareWrFactoryIDTables(TFactoryIDTableTypes selection, bool forcedExit)
{
    ClearBatchList();
    return AddBatchTo_WrFactoryIDTables(selection, forcedExit);
}

bool THART_ZorModelEngine::AddBatchTo_WrFactoryIDTables(TFactoryIDTableTypes selection, bool forcedExit)
{
    // Nothing to write: no remote-mode round trip either.
    const TFactoryIDTableTypes writes = selection & FactoryIDWritableTables();
    if (writes == 0)
        return false;
    // The next step asks whether the device is in calibration mode, so its status is read first;
    // otherwise the answer would rest on an older reply.
    AddBatchTo_GetDeviceStatusBatch();
    AddNewBatchItem({}, {}, [this]() -> uint8_t { return DeviceIsCalMode() ? batchstep::kSkipNext : batchstep::kGoOn; });
    AddBatchTo_EnterFactCalMode();
    // The labelled name is in the loop but goes out only when FactoryIDWritableTables includes it,
    // which the set above does not. Each text is taken from the holder when its step runs.
    for (TFactoryIDTableType t : { tFactIDTable_ArticleNumber, tFactIDTable_SerialNumber, tFactIDTable_ElteroSzam,
                                   tFactIDTable_SensorSerialNumber, tFactIDTable_LabeledName }) {
        if (FactIDIn(t, writes))
            AddNewBatchItem([this, t] { return WriteFactoryTextFor(t); });
    }
    // In the calibration mode of the window the device stays in its mode after the write, ready
    // for further steps, unless the caller forces the exit.
    if (!FDeviceCalUzemModOn || forcedExit)
        AddBatchTo_ExitRemoteMode();
    return true;
}

bool THART_ZorModelEngine::PrepareWriteOnlyZorvaneSerialNumber()
{
    ClearBatchList();
    // The command's text comes from the holder, so the serial number of the identity must be
    // copied there first. The exit is forced, so the device does not stay in the remote mode after
    // this single write.
    FDevFactoryIDTablesDataHolder->SetZorvaneSerialNumber(DeviceIdentData()->SerialNumber());
    return AddBatchTo_WrFactoryIDTables(FactIDBit(tFactIDTable_SerialNumber), true);
}
