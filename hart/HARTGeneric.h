#pragma once
// THART_Generic: the engine of one HART device. It builds one request frame
// at a time, checks and decodes the replies the network hands to Process,
// holds what the device reported and keeps the device's batch list. It never
// talks to a port itself.
#include "hart/AdditionalStatusHolders.h"
#include "hart/BatchListItem.h"
#include "hart/DevSlotItems.h"
#include "hart/DeviceComStatisticDataHolder.h"
#include "hart/DeviceIdentData.h"
#include "hart/HARTGenericMeasBlock.h"
#include "hart/HARTTypes.h"

#include <QByteArray>
#include <QDate>
#include <array>
#include <functional>
#include <memory>
#include <vector>

using THART_DeviceOnChange = std::function<void(TObject* sender, uint8_t cmd)>;
using TOutgoingFrameAssembledEvent = std::function<void(TObject* sender, const uint8_t* frame, int& count)>;

class THART_Generic : public TComponent {
public:
    explicit THART_Generic(QObject* owner = nullptr);
    ~THART_Generic() override;

    virtual void Init();
    virtual QString GetClassName() const { return QStringLiteral("HART_Generic"); }
    // Unit text of a HART unit code; empty when unknown.
    virtual QString GetDim(uint8_t unitCode) const;
    virtual QString GetCommandNameStr(uint16_t cmd) const;
    QString GetLastTransmittedCommandNameStr() const { return GetCommandNameStr(FCmdTransmitted & 0xFF); }
    QString GetLastReceivedCommandNameStr() const { return GetCommandNameStr(FCmdReceived & 0xFF); }

    // Owned records.
    TDeviceIdentData* DeviceIdentData() const { return FDeviceIdentificationData.get(); }
    THART_GenericMeasBlock* MeasBlock() const { return FMeasBlock.get(); }
    TCustomDevSlotItemsHolder* SlotItemsHolder() const { return FDevSlotItemsHolder.get(); }
    TBaseStatusAndErrorHolder* AdditionalTransmitterStatusAndError() const { return FAdditionalTransmitterStatus.get(); }
    TDeviceComStatisticDataHolder* DevComStatDataHolder() const { return FDevComStatDataHolder.get(); }

    // Addressing ------------------------------------------------------------------
    bool DevIDIsPossibleZeroModeOn() const { return FDevIDPossibleZero; }
    void SetDevIDIsPossibleZeroModeOn(bool value) { FDevIDPossibleZero = value; }
    bool DevIDIsValid() const;
    uint32_t GetDevIDFromLAddress() const { return FLaddress.DeviceID(); }
    const THART_Laddress& Laddress() const { return FLaddress; }
    void SetLaddress(const THART_Laddress& value) { FLaddress = value; }
    bool IsHARTRev7OrAbove() const { return FDeviceIdentificationData->DeviceHARTRev() > 6; }
    void GetDeviceIDData(TDevice& device) const;
    void SetDeviceIDData(const TDevice& device);
    bool CopyUniqueIDDataFromOther(const THART_Generic* other);
    void ReAllocAdditionalStatusHolder(int hartRev);
    uint8_t Index() const { return FIndex; }
    void SetIndex(uint8_t value) { FIndex = value; }
    void SetReceivedTransmittedCmdNum(uint16_t received, uint16_t transmitted);

    // Frame layer -------------------------------------------------------------------
    // The master role is our own setting; replies never change it.
    bool Primary() const { return FPrimary; }
    void SetPrimary(bool value) { FPrimary = value; }
    // Master bit of the last reply's address byte.
    bool LastReplyPrimary() const { return FReplyPrimary; }
    // The last reply was whole and addressed to this device, but to the other
    // master (a hand-held communicator on the same loop): it answers that
    // master's request, not ours, and was refused without being decoded.
    bool LastReplyForOtherMaster() const { return FReplyForOtherMaster; }
    // The last reply was a whole frame of this device (whatever its response code).
    bool LastReplyWhole() const { return FFrameFound; }
    // The last bytes held a reply header with this device's address, or its
    // long address with one byte spoilt in a damaged frame: a frame of this
    // device, damaged or cut short.
    bool LastReplyHeaderOurs() const { return FHeaderOurs; }
    // A request went to the device and no reply has come since: what the last
    // reply said is older than the last request.
    bool AwaitingReply() const { return FAwaitingReply; }
    // The network sends the request just built.
    void NoteRequestSent()
    {
        FAwaitingReply = true;
        ++FRequestsSent;
    }
    // Requests sent to the device since the engine was made (never cleared,
    // unlike the counters the user clears): whether it was asked anything since.
    uint64_t RequestsSent() const { return FRequestsSent; }
    // The device answered the last request and refused it with a response
    // code: an answer, not a line fault, and asking again gets the same.
    bool LastReplyRefused() const
    {
        return FFrameFound && FFerror == hferr_NONE && !FReplyForOtherMaster && FHART_ErrorStatus.Com_Error == 0
            && FHART_ErrorStatus.ResponsesCMD != 0 && FHART_ErrorStatus.ResponsesCMD != 32;
    }
    bool BurstMode() const { return FBurstMode; }
    bool LongFrameReceived() const { return FLongFrameReceived; }
    uint16_t CmdReceived() const { return FCmdReceived; }
    uint16_t CmdTransmitted() const { return FCmdTransmitted; }
    uint8_t ByteCountReceived() const { return FByteCountReceived; }
    uint8_t PreamableCount() const { return FPreamableCount; }
    void SetPreamableCount(uint8_t value) { FPreamableCount = value > kMaxPreambles ? kMaxPreambles : value; }
    THART_FRAMERROR GetLastFrameError() const { return FFerror; }
    QString LastFrameErrorStr() const { return FrameErrorStr(FFerror); }
    TComError LastComError() const { return ComError; }
    QString HARTErrorStr() const { return FHARTErrorStr; }
    const THART_ResponsesCode_ErrorStatus& LastResponseCodes() const { return FHART_ErrorStatus; }
    THART_ResponsesCode_ErrorStatus GetResponseCodes() const;

    void BeginShortSlaveFrame(uint8_t saddress, uint8_t cmd);
    void BeginLongSlaveFrame(const THART_Laddress& laddress, uint16_t cmd);
    int Put8bit(uint8_t value);
    int Put16bit(uint16_t value);
    int PutSmallInt(int16_t value);
    int Put24bit(uint32_t value);
    int Put32bit(uint32_t value);
    int PutU64bit(uint64_t value);
    int PutFloat(float value);
    int Put16bitBCD(uint16_t value);
    int PutNByte(const uint8_t* buffer, int count);
    bool EndShortSlaveFrame();
    bool EndLongSlaveFrame();
    // The frame to send; count 0 when the last build failed.
    void GetOutgoingFrame(TBufferType& buffer, int& count) const;
    QByteArray OutgoingFrame() const;
    int OutgoingFrameSize() const { return FOutgoingIndex; }

    // The single entry for a received answer. A reply is the answer only when
    // it comes from this device, to the command sent and, where the request
    // named a parameter, point, page or other item, names the same one. Whole
    // replies to other requests in front of it are passed over (not decoded,
    // nothing of them kept) and listed in LastStrayReplies().
    virtual TComError Process(const uint8_t* data, int count);
    TComError Process(const QByteArray& data) { return Process(reinterpret_cast<const uint8_t*>(data.constData()), int(data.size())); }
    // The two steps of the frame check (over the inbound buffer).
    int RemoveSynchron();
    THART_FRAMERROR FrameAnalize(uint8_t saddress, const THART_Laddress& laddress);
    // Data bytes of the last checked reply (response code and status included).
    int DataBytesReceived() const { return FDataCount; }

    // A whole reply with a good check byte that answers another request: from
    // another device, to another command, or naming another item than the
    // request named (a late reply to an earlier request, say).
    // Also another device's frame that came damaged or cut short, where its
    // long address is too unlike ours to be ours with one byte spoilt.
    struct TStrayReply {
        bool LongFrame = true;
        std::array<uint8_t, 5> Address {}; // as the reply carries it, master and burst bits cleared
        uint16_t Cmd = 0;
        QString Names; // the items it names where the request named some
        bool CheckWrong = false;
        bool CutShort = false;
    };
    const std::vector<TStrayReply>& LastStrayReplies() const { return FStrays; }
    // The last Process found replies to other requests only, none to ours:
    // nothing was decoded and the request still waits for its answer.
    bool LastReplyForOtherRequest() const { return FReplyForOtherRequest; }
    // The items the request last built names ("P77", "table 1, page 2"); empty when none.
    QString RequestNames() const;

    // Statistics ---------------------------------------------------------------------
    void IncTxCount();
    void IncRxCount();
    void IncLostRxCount() { AddLostRxCount(1); }
    void AddLostRxCount(uint32_t n);
    void IncWrongCRCErrorRxCount() { AddWrongCRCErrorRxCount(1); }
    void AddWrongCRCErrorRxCount(uint32_t n);
    void IncDevBusyCount(uint32_t n);
    void ClearTxRxCounter();
    void ClearLostRxCountAndWroncCRCErrorRxCount();
    void ClearAllCountersValues();
    int64_t TxCount() const { return FDevComStatDataHolder->TxCount(); }
    int64_t RxCount() const { return FDevComStatDataHolder->RxCount(); }
    int64_t LostRxCount() const { return FDevComStatDataHolder->LostRxCount(); }
    int64_t WrongCRCErrorRxCount() const { return FDevComStatDataHolder->WrongCRCErrorRxCount(); }
    int64_t BusyDevCount() const { return FDevComStatDataHolder->BusyDevCount(); }
    // Replies to other requests that were not taken as this device's answer.
    void AddStrayRxCount(uint32_t n);
    int64_t StrayRxCount() const { return FDevComStatDataHolder->StrayRxCount(); }

    // Identity shortcuts.
    QString Tag() const { return FDeviceIdentificationData->Tag(); }
    void SetTag(const QString& v) { FDeviceIdentificationData->SetTag(v); }
    QString Descriptor() const { return FDeviceIdentificationData->Descriptor(); }
    void SetDescriptor(const QString& v) { FDeviceIdentificationData->SetDescriptor(v); }
    TDateTime Date() const { return FDeviceIdentificationData->Date(); }
    void SetDate(TDateTime v) { FDeviceIdentificationData->SetDate(v); }
    QString Message() const { return FDeviceIdentificationData->Messages(); }
    void SetMessage(const QString& v) { FDeviceIdentificationData->SetMessages(v); }
    uint32_t FinalAssemblyNumber() const { return FDeviceIdentificationData->FinalAssemblyNumber(); }
    void SetFinalAssemblyNumber(uint32_t v) { FDeviceIdentificationData->SetFinalAssemblyNumber(v); }

    // Command-0 data.
    uint8_t DevSWRevisionLevel() const { return FDevSWRevisionLevel; }
    uint8_t DevHWRevLevelOfElectronics() const { return FDevHWRevLevelOfElectronics; }
    uint8_t DevPhysicalSignalingCode() const { return FDevPhysicalSignalingCode; }
    uint8_t DevMaxVariablesNum() const { return FDevMaxVariablesNum; }
    uint16_t DevConfigurationChangedCounter() const { return FDevConfigurationChangedCounter; }
    uint8_t DevProfileCode() const { return FDevProfileCode; }

    // Command records.
    const TPASCAL_RdPVSensorInfo& SensorInfo() const { return FSensorInfo; }
    const TPASCAL_RdPVOutputInfo& OutputInfo() const { return FOutputInfo; }
    const THART_RdWrPVRangeValue& PVRangeValue() const { return FPVRangeValue; }
    void SetPVRangeValue(const THART_RdWrPVRangeValue& value) { FPVRangeValue = value; }
    const THART_RdDynamicVariableClassifications& DynamicVariablesClassification() const { return FDynamicVariableClassifications; }
    float Damping() const { return FDamping; }
    void SetDamping(float value) { FDamping = value; }
    bool DeviceIsWriteProtected() const { return FOutputInfo.WriteProtectCode == 1; }
    float GetFixedCurrentValue() const { return FFixedCurrentModeOff ? 0.0f : FFixedCurrentModeValue; }
    bool FixedCurrentModeOff() const { return FFixedCurrentModeOff; }
    uint8_t LoopCurrentMode() const { return FLoopCurrentMode; }
    int GetDynamicVarAssign(THART_RdDynamicVariableAssigments& out) const;
    void SetDynamicVarAssign(int writeCount, int pv, int sv, int tv, int qv);
    THART_RdTransmitterVarInfoDelphi GetTransmitterVarInfo() const { return FTransmitterVarInfo; }
    uint8_t LastRDWRIndex() const { return FLastRDWRIndex; }

    // Request builders: true when a frame was built. On false no frame is left to send.
    bool RdUniqueID(uint8_t pollingAddress);
    bool RdPrimaryVariable();
    bool RdCurrentPercentOfRange();
    bool RdCurrAndFourDVar();
    // The identity writes carry the values they ask for; the identity takes
    // what the device answers, so a write the device never confirmed changes
    // nothing the program shows or addresses. Without values: the identity's own.
    bool WrPollAddr();
    bool WrPollAddr(uint8_t address);
    bool ReadDeviceVariablesWithStatus(uint8_t count, const std::array<uint8_t, 8>& slotCodes);
    bool RdMessage();
    bool RdTagDescDate();
    bool RdPVSensorInfo();
    bool RdPVOutputInfo();
    bool RdFinallAssNum();
    bool WrMessage();
    bool WrMessage(const QString& message);
    bool WrTagDescDate();
    // An invalid date: the date the identity holds.
    bool WrTagDescDate(const QString& tag, const QString& descriptor, const QDate& date);
    bool WrFinallAssNum();
    bool WrFinallAssNum(uint32_t number);
    bool ReadLongTag();
    bool WriteLongTag();
    bool WriteLongTag(const QString& longTag);
    bool RDTransVars(uint8_t count, const std::array<uint8_t, 4>& codes);
    bool WrDampingvalue();
    bool WrPVRangeValue();
    bool SetupUpperRangeValue();
    bool SetupLowerRangeValue();
    bool ResetConfigChangedFlag(uint16_t counter);
    bool EEPROM_Control(uint8_t controlCode);
    bool EnterExitFixCurrentMode(float mA);
    bool ExitFixCurrentMode() { return EnterExitFixCurrentMode(0.0f); }
    bool PerformMasterReset();
    bool SetPrimaryVariableZero();
    bool WrPrimaryVariableUnits(uint8_t unitCode);
    bool TrimDACZero(float mA);
    bool TrimDACGain(float mA);
    bool ReadAdditionalTransmitteStatus(uint8_t byteCount);
    bool RdAllAdditionalTransmitteStatus() { return ReadAdditionalTransmitteStatus(0); }
    bool WrPVSensorSerialNumber(uint32_t serial);
    bool RdDynamicVarAssign();
    bool WrDynamicVarAssign();
    bool WrTransmitterVarUnits(uint8_t variableCode, uint8_t unitCode);
    virtual bool RdTransmitterVarInfo(uint8_t variableCode);
    bool WrNumberOfResponsePreambles(uint8_t count);

    // Reply decoders: true when the reply was long enough and was stored.
    bool Process_RDUNIQUEID();
    bool Process_RDPRIMARYVARIABLE();
    bool Process_RDCURRPERC();
    bool Process_RDCURRANDFOURDVAR();
    bool Process_WRPOLLADDR();
    bool Process_ReadDynamicVariableClassifications();
    bool Process_ReadDeviceVariablesWithStatus();
    bool Process_RDUNIQUEIDWITHTAG() { return Process_RDUNIQUEID(); }
    bool Process_RDMESSAGE();
    bool Process_RDTAGDESCDATE();
    bool Process_RDPVSENSORINFO();
    virtual bool Process_RDPVOUTPUTINFO();
    bool Process_RDFINALASSNUM();
    bool Process_WRMESSAGE() { return Process_RDMESSAGE(); }
    bool Process_WRTAGDESCDATE() { return Process_RDTAGDESCDATE(); }
    bool Process_WRFINALASSNUM() { return Process_RDFINALASSNUM(); }
    bool Process_ReadLongTag();
    bool Process_ReadUniqueIDWithLongTag() { return Process_RDUNIQUEID(); }
    bool Process_WriteLongTag() { return Process_ReadLongTag(); }
    bool Process_RDTRANSMVARS();
    bool Process_WRDAMPINGVALUE();
    bool Process_WRPVRANGEVALUE();
    bool Process_SETUPPERRANGEVALUE() { return Accept(0); }
    bool Process_SETLOWERRANGEVALUE() { return Accept(0); }
    bool Process_RESETCONFCHFLAG();
    bool Process_EEPROM_CONTROL() { return Accept(3); }
    bool Process_ENTEREXITFIXCURR();
    bool Process_MASTERRESET() { return Accept(0); }
    bool Process_SETPRIMARYVARIABLEZERO() { return Accept(0); }
    bool Process_WRPRIMARYVARUNITS() { return Accept(3); }
    bool Process_TRIMDACZERO() { return Accept(6); }
    bool Process_TRIMDACGAIN() { return Accept(6); }
    bool Process_READADDITIONALTRANSMITTERSTATUS();
    bool Process_WRPVSENSORSERIALNUMBER() { return Accept(5); }
    bool Process_RDDYNAMICVARASSIGN();
    bool Process_WRDYNAMICVARASSIGN() { return Process_RDDYNAMICVARASSIGN(); }
    bool Process_WRTRANSMITTERVARUNITS() { return Accept(4); }
    virtual bool Process_RDTRANSMITTERVARINFO();
    bool Process_WRNUMBEROFRESPONSEPREMABLES() { return Accept(3); }

    // Batches --------------------------------------------------------------------------
    TBatchList& BatchList() { return FBatchList; }
    int AddNewBatchItem(TQueryFnc query, TIndexFnc index = {}, TControlAndAnswerFnc control = {}, TControlAndAnswerFnc separator = {});
    void ClearBatchList();
    bool IsBatchListEmpty() const { return FBatchList.IsEmpty(); }
    bool DisableAbortBatchListProcess() const { return FDisableAbortBatchListProcess; }

    virtual void PrepareIdentBatch();
    virtual void PrepareMeasBatch();
    // The first step of every measurement batch: a new read pass of the measured values.
    void AddBatchTo_BeginMeasPass();
    virtual void AddBatchTo_GetDeviceStatusBatch();
    virtual void PrepareGetDeviceStatusBatch();
    virtual void AddBatchTo_StartInfoBatch() {}
    void PrepareStartInfoBatch();
    virtual void AddBatchTo_GetInfosAfterParamRDBatch() {}
    virtual void PrepareRecordingCMDBatch(int recordingMode, int recordingOptions);
    virtual void AddBatchTo_ReadCmd000AndDevIDInfos();
    virtual void AddToExtCmdsToReadCmd000AndDevIDInfos() {}
    virtual void PrepareSetHibaAram22mABatch();
    virtual void AddBatchTo_SetHibaAram22mABatch() {}
    void PrepareWrSAddressBatch(uint8_t address);
    void AddBatchTo_WrSAddressBatch(uint8_t address);
    void AddBatchTo_WrTagDescDateBatch(const QString& tag, const QString& descriptor, const QDate& date);
    void AddBatchTo_RdTagDescDateBatch();
    void AddBatchTo_WrMessageBatch(const QString& message);
    void AddBatchTo_RdMessageBatch();
    void AddBatchTo_WrFinnalAssNBatch(uint32_t number);
    void AddBatchTo_WrLongTagBatch(const QString& longTag);
    void AddBatchTo_RdLongTagBatch();
    void AddBatchTo_IfNeedWrLongTagBatch(const QString& longTag);
    void AddBatchTo_IfNeedRdLongTagBatch();
    void PrepareReadCmd000AndDevIDInfos(uint8_t startAddress, uint8_t endAddress);

    bool ReadCmd000SuccessfullOk() const { return FReadCmd000SuccessfullOk; }
    bool ReadCmd000TagDateRdSuccessfull() const { return FReadCmd000TagDateRdSuccessfull; }
    bool ReadCmd000MsgRdSuccessfull() const { return FReadCmd000MsgRdSuccessfull; }
    void ClearReadCmd000SuccessfullOkState() { FReadCmd000SuccessfullOk = false; }
    bool EnabledReadDevIDInfosAtDetect() const { return FEnabledReadDevIDInfosAtDetect; }
    void SetEnabledReadDevIDInfosAtDetect(bool value) { FEnabledReadDevIDInfosAtDetect = value; }
    // What the detection has just read of this device (tag, descriptor and
    // date; message): the next identification batch leaves those reads out.
    // The network forgets it once anything else runs.
    void SetIdentityReadAtDetect(bool tagDescDate, bool message)
    {
        FTagDescDateReadAtDetect = tagDescDate;
        FMessageReadAtDetect = message;
    }
    bool TagDescDateReadAtDetect() const { return FTagDescDateReadAtDetect; }
    bool MessageReadAtDetect() const { return FMessageReadAtDetect; }
    uint8_t ReadCmd000Batch_AktIndex() const { return FReadCmd000Batch_AktIndex; }

    // Hooks of the batch runner that the maker's engines fill. A generic
    // device has no remote mode and no parameter table.
    // True when the device's own menu holds its remote mode (no remote write possible).
    virtual bool RemoteModeLockedByMenu() const { return false; }
    // True when a remote mode is active that a failed run has to leave.
    virtual bool RemoteModeLeaveNeeded() const { return false; }
    // Builds the request that leaves the remote mode; false when there is none.
    virtual bool CancelRemote() { return false; }
    // Once the device refused a value of a write run, the run's write session
    // is to be cancelled, not closed: the batch's closing request undoes it.
    void SetWriteSessionRefused(bool on) { FWriteSessionRefused = on; }
    bool WriteSessionRefused() const { return FWriteSessionRefused; }
    // Parameter transfers a parameter read or write run adds to its command count.
    virtual int ParamTransferCount() const { return 0; }

    // Events.
    THART_DeviceOnChange OnChange;
    TOutgoingFrameAssembledEvent OnOutgoingFrameAssembled;
    TNotifyEvent OnStatisticCounterChanged;

    // Text helpers of the builders.
    static QString PadOrCutStr(const QString& text, QChar pad, int length);
    static QString PadOrCutWithSpaces(const QString& text, int length) { return PadOrCutStr(text, QLatin1Char(' '), length); }
    static QString PadOrCutWithZeros(const QString& text, int length) { return PadOrCutStr(text, QChar(0), length); }
    static QString TrimRightChar(const QString& text, QChar ch);
    static QString TrimRightSpaces(const QString& text) { return TrimRightChar(text, QLatin1Char(' ')); }
    static QString TrimRightZeros(const QString& text) { return TrimRightChar(text, QChar(0)); }

protected:
    virtual void DoChange();
    virtual void DoOutgoingFrameAssembled();
    virtual void DoStatisticCounterChanged();
    virtual std::unique_ptr<TCustomDevSlotItemsHolder> CreateSlotItemsHolder();
    virtual std::unique_ptr<THART_GenericMeasBlock> AllocMeasBlock();
    virtual std::unique_ptr<TBaseStatusAndErrorHolder> AllocAdditionalTransmitterStatusHolder(int hartRev);
    // Creates the measured-value block, the slot holder and the status holder
    // through the virtual factories; a descendant calls it again from its own
    // constructor so that its classes are used.
    void CreateOwnedParts();

    // Decoder dispatch by command number: 1 decoded, 0 the reply was refused,
    // kNoDecoder when the command has no decoder.
    static constexpr int kNoDecoder = -1;
    virtual int DecodeReply(uint16_t cmd);
    // A reply with at least minData data bytes: DoChange, true.
    bool Accept(int minData);
    // The same after store has decoded the reply's data bytes.
    template <class FStore>
    bool Accept(int minData, FStore store)
    {
        if (!HasData(minData))
            return false;
        store(D());
        DoChange();
        return true;
    }
    bool HasData(int minData) const { return FDataCount >= minData; }
    // The reply to the request being built must carry `value` at data byte
    // `offset` (response code 0, device status 1) where it has that byte: the
    // item the request names. `format` names it in the log ("P%0.2d").
    void ExpectReplyEcho(int offset, uint8_t value, const char* format);
    const uint8_t* D() const { return FInboundFrame.data(); }
    // Float at data offset; a NaN reads as 0 and clears valid.
    float DataFloat(int offset, bool* valid = nullptr) const;

    // Builds a long frame on FLaddress around putData; nothing when the device
    // cannot be addressed or the data do not fit.
    template <class FPut>
    bool BuildLongFrame(uint16_t cmd, FPut putData)
    {
        FOutgoingIndex = 0;
        FReplyEchoCount = 0;
        if (!DevIDIsValid())
            return false;
        BeginLongSlaveFrame(FLaddress, cmd);
        putData();
        return EndLongSlaveFrame();
    }
    bool BuildLongFrame(uint16_t cmd)
    {
        return BuildLongFrame(cmd, [] {});
    }

    // Command-0 and frame state shared with descendants.
    TBufferType FOutgoingFrame {};
    TBufferType FInboundFrame {};
    int FOutgoingIndex = 0;
    int FInboundIndex = 0;
    int FDataCount = 0;
    uint8_t FLastRDWRIndex = 0;
    uint8_t FLastRDWRNewIndex = 0;

private:
    bool EndFrame(int headerSize);
    bool Room(int n) const;
    void PutPreamblesBytes();
    THART_FRAMERROR AnalizeBody(int headerSize, int addressBytes, const uint8_t* expectAddress);
    // A frame from another address: noted as a stray when whole with a good
    // check byte, or when its long address cannot be ours with a byte spoilt.
    void NoteOtherAddressFrame(int headerSize, int addressBytes, const uint8_t* expectAddress);
    // Where the first reply frame starts in the bytes (its delimiter, behind
    // two preambles, masters' requests passed over); -1 when none does.
    static int FrameStartIn(const uint8_t* b, int count);
    // One frame from the start of data: checked and, when it is ours, decoded.
    TComError ProcessFrame(const uint8_t* data, int count);
    bool ReplyNamesRequest() const;
    QString EchoNames(const uint8_t* data, int count) const;
    // What a reply changed of the engine's view of the last reply.
    struct TReplyView {
        uint16_t CmdReceived;
        uint8_t ByteCountReceived;
        bool LongFrameReceived, BurstMode, ReplyPrimary, ReplyForOtherMaster, FrameFound, LastFrameCRCError;
        int DataCount;
        THART_ResponsesCode_ErrorStatus ErrorStatus;
        QString HARTErrorStr;
    };
    TReplyView SaveReplyView() const;
    void RestoreReplyView(const TReplyView& view);
    // Decodes into the measured-value block inside one bracket, marking it valid.
    bool StoreMeasured(int minData, const std::function<void()>& store);
    // Sizes the slot list to count and lets fill set it inside one bracket.
    bool FillSlots(int minData, int count, const std::function<void(TDevSlotItemsHolder&, TDevSlotItems&)>& fill);
    void StoreDynamicVar(int unitOffset, int valueOffset, int minData, int which);
    void SetDateFromReply(int day, int month, int year);
    void StatisticsBracket(const std::function<void()>& change);

    bool FDevIDPossibleZero = false;
    std::unique_ptr<TDeviceIdentData> FDeviceIdentificationData;
    uint8_t FRequestedByteCntAtRdDevVarWStatus = 0;
    uint8_t FRequestedByteCntAtCmd33 = 0;
    THART_ResponsesCode_ErrorStatus FHART_ErrorStatus;
    uint8_t FLoopCurrentMode = 0;
    THART_Laddress FLaddress;
    uint8_t FIndex = 0;
    std::unique_ptr<TDeviceComStatisticDataHolder> FDevComStatDataHolder;
    QString FHARTErrorStr;
    bool FLastFrameCRCError = false;
    uint8_t FDevNeedMinPreamblesNum = 0;
    uint8_t FDevRevisionLevel = 0;
    uint8_t FDevSWRevisionLevel = 0;
    uint8_t FDevHWRevLevelOfElectronics = 0;
    uint8_t FDevPhysicalSignalingCode = 0;
    uint8_t FDevFlags = 0;
    uint8_t FDevMinPreamblesNumFromSlave = 0;
    uint8_t FDevMaxVariablesNum = 0;
    uint16_t FDevConfigurationChangedCounter = 0;
    uint8_t FDevExtendedFieldDeviceStatus = 0;
    uint8_t FDevProfileCode = 0;
    TComError ComError = cerr_OK;
    bool FPrimary = true;
    bool FReplyPrimary = false;
    bool FReplyForOtherMaster = false;
    bool FAwaitingReply = false;
    uint64_t FRequestsSent = 0;
    bool FBurstMode = false;
    uint8_t FPreamableCount = 5;
    bool FLongFrameReceived = false;
    uint16_t FCmdReceived = 0;
    uint16_t FCmdTransmitted = 0;
    uint8_t FByteCountReceived = 0;
    bool FExtendedCommandMode = false;
    bool FBuildOverflow = false;
    bool FFrameFound = false;
    // Where the frame last checked lay in the bytes handed over.
    int FFrameShift = 0;
    int FFrameLength = 0;
    bool FStrayFrame = false;
    // The frame last checked ended inside its header: nothing tells whose it is.
    bool FFrameHeadCut = false;
    bool FHeaderOurs = false;
    TStrayReply FFrameStray;
    std::vector<TStrayReply> FStrays;
    bool FReplyForOtherRequest = false;
    struct TReplyEcho {
        uint8_t Offset = 0;
        uint8_t Value = 0;
        const char* Format = nullptr;
    };
    static constexpr int kMaxReplyEchoes = 8;
    std::array<TReplyEcho, kMaxReplyEchoes> FReplyEchoes {};
    int FReplyEchoCount = 0;
    THART_FRAMERROR FFerror = hferr_NONE;
    TPASCAL_RdPVSensorInfo FSensorInfo;
    TPASCAL_RdPVOutputInfo FOutputInfo;
    THART_RdWrPVRangeValue FPVRangeValue;
    float FFixedCurrentModeValue = 0;
    bool FFixedCurrentModeOff = true;
    std::unique_ptr<TBaseStatusAndErrorHolder> FAdditionalTransmitterStatus;
    THART_RdDynamicVariableClassifications FDynamicVariableClassifications;
    THART_RdDynamicVariableAssigments FDynamicVariableAssigments;
    uint8_t FDynamicVariableAssigmentsByteNum = 0;
    THART_RdTransmitterVarInfoDelphi FTransmitterVarInfo;
    float FDamping = 0;
    std::unique_ptr<THART_GenericMeasBlock> FMeasBlock;
    std::unique_ptr<TCustomDevSlotItemsHolder> FDevSlotItemsHolder;
    TBatchList FBatchList;
    bool FDisableAbortBatchListProcess = false;
    bool FReadCmd000SuccessfullOk = false;
    bool FEnabledReadDevIDInfosAtDetect = true;
    uint8_t FReadCmd000Batch_StartIndex = 0;
    uint8_t FReadCmd000Batch_EndIndex = 0;
    uint8_t FReadCmd000Batch_IncValue = 1;
    uint8_t FReadCmd000Batch_AktIndex = 0;
    bool FReadCmd000TagDateRdSuccessfull = false;
    bool FReadCmd000MsgRdSuccessfull = false;
    bool FWriteSessionRefused = false;
    bool FTagDescDateReadAtDetect = false;
    bool FMessageReadAtDetect = false;
};
