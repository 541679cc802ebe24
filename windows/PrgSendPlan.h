#pragma once
// TPrgSendPlan: what one Send of a programming window does with what the user
// changed. A typed value a parameter refuses stops it before anything is
// asked; otherwise the plan puts its questions one after the other (the
// overwrite warning, an address another device answers at, the device's
// password, the changed linearisation table) and, when every answer lets it
// go on, gives the ordered batches: table, parameters (the device's write
// session), then polling address, final assembly number, tag with
// descriptor and date, long tag, message. The
// window collects the input, asks the questions, shows the refusals and
// starts the run; PrgSendPlanToEngine puts the batches into the engine.
#include "core/MessageService.h"
#include "devices/ZorGenericPrgRules.h"
#include "windows/HARTGenericPrgRules.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class TBaseParamItem;
class THART_Generic;
class TParameterItems;

// A line of the window that shows a parameter the user may type into.
struct TPrgSendLine {
    QString Caption;
    const TBaseParamItem* Item = nullptr;
};

// The limits of the device's sensor as its Sensor Info (command 14) gave them.
struct TPrgSensorLimits {
    bool Known = false; // read from the device
    double Lower = 0;
    double Upper = 0;
    uint8_t UnitCode = 0;
    QString Unit;
};

struct TPrgSendInput {
    std::vector<TPrgSendLine> Lines;
    TPrgSensorLimits SensorLimits;

    // The identity groups the user changed and what their edits hold.
    TDevSettingsChanges Changes;
    int PollingAddress = 0;
    bool PollingAddressInUse = false; // another device of the network has it
    uint32_t FinalAssemblyNumber = 0;
    QString Tag;
    QString Descriptor;
    QDate Date;
    QString DateText; // the date as typed, when it names none (Changes refuses it)
    QString LongTag;
    QString Message;
    bool Revision7 = false; // the device keeps a long tag

    // The maker's devices: password, linearisation table and parameter list.
    bool DeviceLocked = false;
    bool TableChanged = false;
    bool TableCheckPassed = false;
    int TableErrorCode = 0; // 255: the table is empty
    QString TableCheckDetail; // what the failed check found, for the question
    // The Send writes the calculation mode that puts the device on its table
    // (P40): without the table it would run on the table it holds.
    bool TableModeSent = false;
    bool ParametersChanged = false; // a parameter was changed and not sent
    int FrameCheckedRows = 0;       // rows the user ticked in the parameter list
    int MarkedParameters = 0;       // items marked for download
    std::vector<TZorSendParam> Parameters;
};

enum TPrgSendQuestionKind : uint8_t {
    psq_None,
    psq_Overwrite,     // Yes goes on
    psq_AddressInUse,  // Yes keeps the address and goes on
    psq_Password,      // answered with AnswerPassword
    psq_TableChanged,  // Yes sends the table, No drops it, Cancel stops; with the table's mode going no No
    psq_TableFilling,  // Ignore drops the table, OK stops; with the table's mode going only OK
};

struct TPrgSendQuestion {
    TPrgSendQuestionKind Kind = psq_None;
    TMsgKind MsgKind = mk_Warning;
    QString Text;
    TMsgButtons Buttons = mb_Ok;
    TMsgButton Default = mb_Ok;
    TMsgButtonCaptions Captions; // buttons whose standard caption would not say what they do
};

enum TPrgSendBatchKind : uint8_t {
    psb_PollingAddress,
    psb_FinalAssemblyNumber,
    psb_TagDescriptorDate,
    psb_LongTag,
    psb_Message,
    psb_Table,
    psb_Parameters,
};

struct TPrgSendBatch {
    TPrgSendBatchKind Kind = psb_PollingAddress;
    uint32_t Number = 0; // polling address, final assembly number
    QString Tag;
    QString Descriptor;
    QDate Date; // invalid: the date is out of the device's range and is not written
    // Tag, descriptor, date the user did not change: they go as the device
    // holds them when the write goes (read just before it), never as an older read had them.
    bool KeepTag = false;
    bool KeepDescriptor = false;
    bool KeepDate = false;
    QString LongTag;
    QString Message;
    std::vector<TZorSendParam> Parameters;
};

class TPrgSendPlan {
public:
    explicit TPrgSendPlan(const TPrgSendInput& input);

    // Lines that hold a value their parameter refuses, identity fields that
    // hold what the device cannot keep, and parameters beyond the limits the
    // device's sensor gives: nothing is sent.
    const QStringList& Refusals() const { return FRefusals; }
    // None of the marks stands for anything the device would get (a change a
    // read overwrote, an empty table): nothing is asked and nothing is sent.
    bool NothingToSend() const { return FNothingToSend; }
    QString RefusalMessage() const;
    // A distance the sensor's limits bound goes, and the limits were not read
    // yet: they are read before the plan may go on.
    bool SensorLimitsUnread() const { return FSensorLimitsUnread; }
    // The parameters the sensor's limits refused, with each one's reason.
    std::map<int, QString> SensorLimitReasons() const;

    // The question that waits for an answer; psq_None when the plan is decided.
    TPrgSendQuestion Question() const;
    void Answer(TMsgButton answer);
    void AnswerPassword(std::optional<uint16_t> password);

    // The user said Yes to the overwrite warning.
    bool Confirmed() const { return FConfirmed; }
    bool Cancelled() const { return FCancelled; }
    // Decided, not refused and not cancelled: the batches go to the engine.
    bool Go() const;
    const std::vector<TPrgSendBatch>& Batches() const { return FBatches; }
    std::optional<uint16_t> Password() const { return FPassword; }
    // The table is not sent (answered No or Ignore, or empty).
    bool TableDropped() const { return FTableDropped && Go(); }
    bool Holds(TPrgSendBatchKind kind) const;

    // What this Send writes, one line each: every parameter with its value and
    // unit, each identity field, the table; the questions name them.
    QStringList Content() const;

    // Distances that must lie within the sensor's range (maximum measuring distance, close-end blocking distance).
    static bool SensorBound(int parameterNumber);

private:
    void Next();
    void Decide();
    // The batches as they go with the table or without it.
    std::vector<TPrgSendBatch> BatchesWith(bool table) const;
    std::vector<TZorSendParam> ParametersToSend() const;

    TPrgSendInput FInput;
    QStringList FRefusals;
    std::vector<TPrgSendQuestionKind> FQuestions;
    size_t FAt = 0;
    bool FConfirmed = false;
    bool FCancelled = false;
    bool FNothingToSend = false;
    bool FSensorLimitsUnread = false;
    bool FTableSent = false;
    bool FTableDropped = false;
    std::optional<uint16_t> FPassword;
    std::vector<TPrgSendBatch> FBatches;
};

// The address question (also asked by the window's own address button) and
// what each of its buttons does: Yes keeps the new address and goes on, No
// leaves the user to type another, Cancel keeps the device's address; only
// Yes writes.
QString PrgAddressInUseText(int address);
TMsgButtonCaptions PrgAddressInUseCaptions();
// The one name of the polling address on every page and in every question.
QString PrgPollingAddressCaption();
// Why a Send that switches the device to its table goes without anything:
// the table does not pass its check.
QString PrgTableModeWithoutTableText();
// Said with the changed table's question when the Send switches the device to
// its table: it offers Yes and Cancel, never the mode without the table.
QString PrgTableModeWithTableText();
// The question asked when the window is closed with changes, naming them.
QString PrgCloseQuestionText(const QStringList& content);
// The name of an identity field in the questions and refusals.
QString PrgIdentityCaption(TDevSettingsGroup group);

// The sensor's limits as the engine's Sensor Info answer gave them (not known
// before that answer).
TPrgSensorLimits PrgSensorLimitsOf(const THART_Generic* engine);
// The send rule every window follows: a distance that must lie within the
// sensor's range (P04, P05) and lies beyond the known limits is refused, one
// line each naming the value and the limit. Nothing of a send with a refusal goes.
QStringList PrgSensorLimitRefusals(const TPrgSensorLimits& limits, const std::vector<TZorSendParam>& params);
// The same refusals by parameter number, each with its reason (the limit it
// lies beyond), which the refused value's mark shows.
std::map<int, QString> PrgSensorLimitReasons(const TPrgSensorLimits& limits, const std::vector<TZorSendParam>& params);
// The params hold a distance the sensor's limits bound and the limits are not known.
bool PrgSensorLimitsUnread(const TPrgSensorLimits& limits, const std::vector<TZorSendParam>& params);
// Why nothing was sent when the sensor's limits could not be read.
QString PrgSensorLimitsUnreadText();

// Empties the engine's batch list and puts the plan's batches into it, with
// their values in the engine's identity (and, for the maker's engine, the
// password, the table and the parameters of the list). Returns how many
// batch steps the engine holds.
int PrgSendPlanToEngine(const TPrgSendPlan& plan, THART_Generic* engine, TParameterItems* items = nullptr);
// The write of tag, descriptor and date (command 18) into the engine's batch
// list; when it keeps one of them as the device holds it, a read of the three
// (command 13) goes just before it and the write takes those from its answer.
void PrgTagDescDateToEngine(const TPrgSendBatch& write, THART_Generic* engine);
