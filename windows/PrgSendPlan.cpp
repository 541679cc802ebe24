#include "windows/PrgSendPlan.h"

#include "controls/ParamInputCheck.h"
#include "core/BaseParamItem.h"
#include "core/RealParamItem.h"
#include "core/DelphiTypes.h"
#include "core/TextFormat.h"
#include "core/ValueConvert.h"
#include "windows/DevIdentityValues.h"
#include "hart/HARTGeneric.h"
#include "hart/HARTZorGeneric.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A caption as its page writes it, without the trailing colon, with the
// parameter's number when the caption does not carry one.
QString PrgParamCaption(const QString& caption, int number)
{
    QString text = caption.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    text = text.trimmed();
    if (!text.contains(QStringLiteral("(P")))
        text += QStringLiteral(" (P%1)").arg(number, 2, 10, QLatin1Char('0'));
    return text;
}


// The window's own texts keep the window's translation context.
QString TrPrgSendPlan(const char* text)
{
    return QCoreApplication::translate("THARTGenericPrgWForm", text);
}

TPrgSendBatch PrgSendBatchOf(TPrgSendBatchKind kind)
{
    TPrgSendBatch b;
    b.Kind = kind;
    return b;
}

} // namespace

QString PrgAddressInUseText(int address)
{
    return TrPrgSendPlan("The short HART address (%1) is already in use by another device!\r\n"
                         "Keep the new address or change it?")
        .arg(address);
}

TMsgButtonCaptions PrgAddressInUseCaptions()
{
    return {{mb_Yes, TrPrgSendPlan("Keep the new address")}, {mb_No, TrPrgSendPlan("Type another address")},
            {mb_Cancel, TrPrgSendPlan("Keep the old address")}};
}

QString PrgPollingAddressCaption()
{
    return TrPrgSendPlan("HART Device Short Address");
}

namespace {

// The block every Send question ends with: what goes to the device.
QString PrgSendContentBlock(const QStringList& content)
{
    if (content.isEmpty())
        return QString();
    return QStringLiteral("\r\n\r\n") + TrPrgSendPlan("These values go to the device:") + QStringLiteral("\r\n")
        + content.join(QStringLiteral("\r\n"));
}

// A text field as it goes, quoted so that an empty one or its blanks show.
QString PrgQuoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString PrgIdentityCaption(TDevSettingsGroup group)
{
    switch (group) {
    case dsg_PollingAddress: return PrgPollingAddressCaption();
    case dsg_FinalAssemblyNumber: return TrPrgSendPlan("Final assembly number");
    case dsg_Tag: return TrPrgSendPlan("Tag");
    case dsg_Descriptor: return TrPrgSendPlan("Descriptor");
    case dsg_Date: return TrPrgSendPlan("Date");
    case dsg_Message: return TrPrgSendPlan("Message");
    case dsg_LongTag: return TrPrgSendPlan("Long tag");
    }
    return {};
}

QString PrgTableModeWithoutTableText()
{
    return TrPrgSendPlan("Nothing was sent: the Send switches the device to its linearisation table (calculation "
                         "mode, P40), and the table is not filled correctly.\r\nPlease fix the table, or choose "
                         "another calculation mode, and send again.");
}

QString PrgTableModeWithTableText()
{
    return TrPrgSendPlan("This Send switches the device to its linearisation table (calculation mode, P40): the table "
                         "goes with it, or nothing is sent (Cancel).");
}

QString PrgCloseQuestionText(const QStringList& content)
{
    return TrPrgSendPlan("The settings changed!\r\nUpload the new settings (parameters) into the device?")
        + PrgSendContentBlock(content);
}

TPrgSendPlan::TPrgSendPlan(const TPrgSendInput& input)
    : FInput(input)
{
    // Only what the user typed: a device value outside the limits is shown, not refused.
    std::set<const TBaseParamItem*> named;
    for (const TPrgSendLine& line : FInput.Lines) {
        const TBaseParamItem* item = line.Item;
        if (!item || item->ValueValid() || !item->ValueChanged() || !named.insert(item).second)
            continue;
        FRefusals << RefusedValueText(line.Caption, item);
    }
    // An identity field that holds what the device cannot keep, with the reason.
    for (int g = 0; g < kDevSettingsGroupCount; ++g) {
        const auto group = TDevSettingsGroup(g);
        const QString& reason = FInput.Changes.TypedRefusal(group);
        if (!FInput.Changes.IsMarked(group) || reason.isEmpty())
            continue;
        const QString typed = group == dsg_Tag ? FInput.Tag
            : group == dsg_Descriptor          ? FInput.Descriptor
            : group == dsg_Date                ? FInput.DateText
            : group == dsg_Message             ? FInput.Message
            : group == dsg_LongTag             ? FInput.LongTag
                                               : QString();
        FRefusals << PrgIdentityCaption(group) + QStringLiteral(" = ") + PrgQuoted(typed) + QStringLiteral("\r\n") + reason;
    }
    FRefusals << PrgSensorLimitRefusals(FInput.SensorLimits, ParametersToSend());
    FSensorLimitsUnread = PrgSensorLimitsUnread(FInput.SensorLimits, ParametersToSend());
    if (!FRefusals.isEmpty())
        return;
    FNothingToSend = !FInput.Changes.IsAny() && !(FInput.TableChanged && FInput.TableErrorCode != 255)
        && ParametersToSend().empty();
    if (FNothingToSend)
        return;
    FQuestions.push_back(psq_Overwrite);
    if (FInput.Changes.IsMarked(dsg_PollingAddress) && FInput.PollingAddressInUse)
        FQuestions.push_back(psq_AddressInUse);
    if (FInput.DeviceLocked)
        FQuestions.push_back(psq_Password);
    // The table's mode goes with its table or not at all: a table the check
    // refuses (also the device's own, unchanged) stops the whole Send before
    // anything is asked.
    if (FInput.TableModeSent && !FInput.TableCheckPassed) {
        FQuestions.insert(FQuestions.begin(), psq_TableFilling);
    } else if (FInput.TableChanged) {
        if (FInput.TableCheckPassed)
            FQuestions.push_back(psq_TableChanged);
        else if (FInput.TableErrorCode == 255)
            FTableDropped = true; // an empty table has nothing to send
        else
            FQuestions.push_back(psq_TableFilling);
    }
}

bool TPrgSendPlan::SensorBound(int parameterNumber)
{
    return parameterNumber == 4 || parameterNumber == 5;
}

TPrgSensorLimits PrgSensorLimitsOf(const THART_Generic* engine)
{
    if (!engine || !engine->SensorInfo().Received)
        return {};
    const TPASCAL_RdPVSensorInfo& s = engine->SensorInfo();
    return {true, s.LowerSensorLimit, s.UpperSensorLimit, s.UnitLimitSpanCode, s.UnitLimitSpan};
}

namespace {

// A value as its box writes it, or, where the box's decimals would hide its
// digits (0,0004 m loaded from a file's 0,4 mm), as the device gets it:
// what Send names is what goes, never a number the value is not.
QString PrgValueText(double value, int decimals)
{
    const QString point = QLocale().decimalPoint();
    const QChar sep = point.isEmpty() ? QLatin1Char('.') : point[0];
    const QString box = BoxNumberText(value, decimals, sep);
    double shown = 0;
    if (TryTextToFloat(box, shown, sep) && float(shown) == float(value))
        return box;
    return DeviceSingleToStr(value, sep);
}

struct TSensorLimitRefusal {
    int Number;
    QString Line;   // the value as its box writes it
    QString Reason; // the limit it lies beyond
};

std::vector<TSensorLimitRefusal> SensorLimitRefusals(const TPrgSensorLimits& limits, const std::vector<TZorSendParam>& params)
{
    std::vector<TSensorLimitRefusal> refusals;
    if (!limits.Known || limits.Upper <= limits.Lower)
        return refusals;
    THARTValueConverter converter;
    for (const TZorSendParam& p : params) {
        if (!TPrgSendPlan::SensorBound(p.Number))
            continue;
        double value = p.Value;
        // A value in a unit the limits cannot be converted to is left to the device.
        if (p.UnitCode != 0 && limits.UnitCode != 0 && p.UnitCode != limits.UnitCode
            && !converter.ConvertValueByUnitCode(p.Value, p.UnitCode, limits.UnitCode, value, -1))
            continue;
        const bool above = value > limits.Upper;
        if (!above && value >= limits.Lower)
            continue;
        const QString unit = limits.Unit.isEmpty() ? QString() : QLatin1Char(' ') + limits.Unit;
        const QString caption = PrgParamCaption(p.Name, p.Number);
        const QString limit = above ? TrPrgSendPlan("Above the sensor's upper limit: %1 (Sensor Info)")
                                    : TrPrgSendPlan("Below the sensor's lower limit: %1 (Sensor Info)");
        // The numbers as the value's box writes them; the value as it goes
        // where it is the value itself, not its conversion into the limits' unit.
        const QString valueText = value == p.Value ? PrgValueText(value, p.Decimals) : BoxNumberText(value, p.Decimals);
        refusals.push_back({p.Number, caption + QStringLiteral(" = ") + valueText + unit,
                            limit.arg(BoxNumberText(above ? limits.Upper : limits.Lower, p.Decimals) + unit)});
    }
    return refusals;
}

} // namespace

QStringList PrgSensorLimitRefusals(const TPrgSensorLimits& limits, const std::vector<TZorSendParam>& params)
{
    QStringList lines;
    for (const TSensorLimitRefusal& r : SensorLimitRefusals(limits, params))
        lines << r.Line + QStringLiteral("\r\n") + r.Reason;
    return lines;
}

std::map<int, QString> PrgSensorLimitReasons(const TPrgSensorLimits& limits, const std::vector<TZorSendParam>& params)
{
    std::map<int, QString> reasons;
    for (const TSensorLimitRefusal& r : SensorLimitRefusals(limits, params))
        reasons[r.Number] = r.Reason;
    return reasons;
}

std::map<int, QString> TPrgSendPlan::SensorLimitReasons() const
{
    return PrgSensorLimitReasons(FInput.SensorLimits, ParametersToSend());
}

bool PrgSensorLimitsUnread(const TPrgSensorLimits& limits, const std::vector<TZorSendParam>& params)
{
    return !limits.Known
        && std::any_of(params.begin(), params.end(), [](const TZorSendParam& p) { return TPrgSendPlan::SensorBound(p.Number); });
}

QString PrgSensorLimitsUnreadText()
{
    return TrPrgSendPlan("The sensor's limits (Sensor Info) could not be read from the device: nothing was sent.");
}

QString TPrgSendPlan::RefusalMessage() const
{
    return FRefusals.isEmpty() ? QString() : RefusedValuesSendText(FRefusals);
}

TPrgSendQuestion TPrgSendPlan::Question() const
{
    TPrgSendQuestion q;
    if (!FRefusals.isEmpty() || FCancelled || FAt >= FQuestions.size())
        return q;
    q.Kind = FQuestions[FAt];
    switch (q.Kind) {
    case psq_None: break;
    case psq_Overwrite:
        q.Text = TrPrgSendPlan("Are you sure upload new settings (parameters) into the device?\r\nSettings will be overwritten!")
            + PrgSendContentBlock(Content());
        q.Buttons = mb_Yes | mb_No;
        q.Default = mb_No;
        break;
    case psq_AddressInUse:
        q.Text = PrgAddressInUseText(FInput.PollingAddress);
        q.Buttons = mb_Yes | mb_No | mb_Cancel;
        q.Default = mb_No;
        q.Captions = PrgAddressInUseCaptions();
        break;
    case psq_Password: q.MsgKind = mk_Question; break;
    case psq_TableChanged:
        q.Text = ZorTableChangedQuestionText();
        // The mode that runs on the table goes with it: No would send it without.
        if (FInput.TableModeSent)
            q.Text += QStringLiteral("\r\n\r\n") + PrgTableModeWithTableText();
        q.Buttons = FInput.TableModeSent ? mb_Yes | mb_Cancel : mb_Yes | mb_No | mb_Cancel;
        q.Default = mb_Yes;
        break;
    case psq_TableFilling:
        // The table's mode goes with this Send: the Send goes whole or not at all.
        q.Text = FInput.TableModeSent ? PrgTableModeWithoutTableText() : ZorTableFillingWrongText();
        if (!FInput.TableCheckDetail.isEmpty())
            q.Text += QStringLiteral("\r\n\r\n") + FInput.TableCheckDetail;
        q.Buttons = FInput.TableModeSent ? mb_Ok : mb_Ok | mb_Ignore;
        q.Default = mb_Ok;
        break;
    }
    return q;
}

void TPrgSendPlan::Answer(TMsgButton answer)
{
    switch (Question().Kind) {
    case psq_None: return;
    case psq_Overwrite:
        FConfirmed = answer == mb_Yes;
        FCancelled = !FConfirmed;
        break;
    case psq_AddressInUse: FCancelled = answer != mb_Yes; break;
    case psq_Password: FCancelled = true; break; // a password question takes no button
    case psq_TableChanged:
        FTableSent = answer == mb_Yes;
        // The mode never goes without its table: a No stops the Send.
        FTableDropped = answer == mb_No && !FInput.TableModeSent;
        FCancelled = !FTableSent && !FTableDropped;
        break;
    case psq_TableFilling:
        FTableDropped = answer == mb_Ignore;
        FCancelled = !FTableDropped;
        break;
    }
    Next();
}

void TPrgSendPlan::AnswerPassword(std::optional<uint16_t> password)
{
    if (Question().Kind != psq_Password)
        return;
    FPassword = password;
    FCancelled = !password;
    Next();
}

void TPrgSendPlan::Next()
{
    ++FAt;
    if (!FCancelled && FAt >= FQuestions.size())
        Decide();
}

bool TPrgSendPlan::Go() const
{
    return FRefusals.isEmpty() && !FNothingToSend && !FCancelled && FAt >= FQuestions.size();
}

std::vector<TZorSendParam> TPrgSendPlan::ParametersToSend() const
{
    const TPrgSendInput& in = FInput;
    std::vector<TZorSendParam> params;
    // Every change waiting in the list goes, whichever page made it (an edit
    // checks its item), with what the parameters page marked.
    if (in.FrameCheckedRows > 0 || in.MarkedParameters > 0 || in.ParametersChanged)
        for (const TZorSendParam& p : in.Parameters)
            if (p.Marked || p.Checked)
                params.push_back(p);
    return params;
}

bool TPrgSendPlan::Holds(TPrgSendBatchKind kind) const
{
    return std::any_of(FBatches.begin(), FBatches.end(), [kind](const TPrgSendBatch& b) { return b.Kind == kind; });
}

void TPrgSendPlan::Decide()
{
    FBatches = BatchesWith(FTableSent);
}

std::vector<TPrgSendBatch> TPrgSendPlan::BatchesWith(bool table) const
{
    const TPrgSendInput& in = FInput;
    const TDevSettingsChanges& c = in.Changes;
    std::vector<TPrgSendBatch> batches;
    // The device's write session first: when it refuses a value the session is
    // undone and the run stops before any identity write, so the device keeps
    // nothing of the Send.
    if (table)
        batches.push_back(PrgSendBatchOf(psb_Table));
    if (std::vector<TZorSendParam> params = ParametersToSend(); !params.empty()) {
        TPrgSendBatch b = PrgSendBatchOf(psb_Parameters);
        b.Parameters = std::move(params);
        batches.push_back(b);
    }
    if (c.IsMarked(dsg_PollingAddress)) {
        TPrgSendBatch b = PrgSendBatchOf(psb_PollingAddress);
        b.Number = uint32_t(in.PollingAddress);
        batches.push_back(b);
    }
    if (c.IsMarked(dsg_FinalAssemblyNumber)) {
        TPrgSendBatch b = PrgSendBatchOf(psb_FinalAssemblyNumber);
        b.Number = in.FinalAssemblyNumber;
        batches.push_back(b);
    }
    // Tag, descriptor and date go out in one command, whichever of them
    // changed; the unchanged ones as the device holds them.
    if (c.IsMarked(dsg_Tag) || c.IsMarked(dsg_Descriptor) || c.IsMarked(dsg_Date)) {
        TPrgSendBatch b = PrgSendBatchOf(psb_TagDescriptorDate);
        b.Tag = in.Tag;
        b.Descriptor = in.Descriptor;
        if (PrgDateInRange(in.Date))
            b.Date = in.Date;
        b.KeepTag = !c.IsMarked(dsg_Tag);
        b.KeepDescriptor = !c.IsMarked(dsg_Descriptor);
        b.KeepDate = !c.IsMarked(dsg_Date);
        batches.push_back(b);
    }
    // The long tag is a value of its own, with its own command.
    if (in.Revision7 && c.IsMarked(dsg_LongTag)) {
        TPrgSendBatch l = PrgSendBatchOf(psb_LongTag);
        l.LongTag = in.LongTag;
        batches.push_back(l);
    }
    if (c.IsMarked(dsg_Message)) {
        TPrgSendBatch b = PrgSendBatchOf(psb_Message);
        b.Message = in.Message;
        batches.push_back(b);
    }
    return batches;
}

namespace {

// The number as its box writes it (or as it goes), with its unit.
QString PrgParamNumberText(const TZorSendParam& p)
{
    const QString number = PrgValueText(p.Value, p.Decimals);
    return p.Unit.isEmpty() ? number : number + QLatin1Char(' ') + p.Unit;
}

// The pages' captioned lines of a parameter, each item once, in page order.
std::vector<TPrgSendLine> PrgLinesOf(int number, const std::vector<TPrgSendLine>& lines)
{
    std::vector<TPrgSendLine> out;
    std::set<const TBaseParamItem*> seen;
    for (const TPrgSendLine& line : lines)
        if (line.Item && line.Item->ParameterNumberID() == number && !line.Caption.trimmed().isEmpty()
            && seen.insert(line.Item).second)
            out.push_back(line);
    return out;
}

bool PrgIsDigitItem(const TBaseParamItem* item)
{
    return item->ParameterSegmentedType() >= pst_SegmentedA;
}

// The share of a whole value that a page's digit item shows, as its parameter
// splits the value (decimal digits A to D when the item stands alone).
bool PrgDigitOf(const TBaseParamItem* item, double value, qint64& digit)
{
    const int index = int(item->ParameterSegmentedType()) - int(pst_SegmentedA);
    if (index < 0 || index > 3 || !(value >= 0 && value < 1e15))
        return false;
    qint64 shares[4] = {0, 0, 0, 0};
    const TRealParamItem* real = item->MyRealParamItem();
    if (!(real ? real->SegmentShares(value, shares) : TRealParamItem::DecimalDigitShares(value, shares)))
        return false;
    digit = shares[index];
    return true;
}

} // namespace

// A parameter as the pages show it: the line of its value (its name in the
// list of its page's item, else the number as its box writes it); a parameter
// the pages show by its digits gives one line for each digit that changed,
// with that digit's caption and name.
static QStringList PrgSendParamLines(const TZorSendParam& p, const std::vector<TPrgSendLine>& lines)
{
    const std::vector<TPrgSendLine> own = PrgLinesOf(p.Number, lines);
    for (const TPrgSendLine& line : own) {
        if (PrgIsDigitItem(line.Item))
            continue;
        const QString name = line.Item->NameOfWholeValue(p.Value);
        return {PrgParamCaption(line.Caption, p.Number) + QStringLiteral(" = ") + (name.isEmpty() ? PrgParamNumberText(p) : name)};
    }
    const bool whole = std::trunc(p.Value) == p.Value && p.Value >= 0;
    QStringList changed;
    QStringList all;
    for (const TPrgSendLine& line : own) {
        qint64 value = 0;
        qint64 device = 0;
        if (!whole || !PrgDigitOf(line.Item, p.Value, value) || !PrgDigitOf(line.Item, p.DeviceValue, device))
            continue;
        const QString name = line.Item->NameOfWholeValue(double(value));
        const QString text = PrgParamCaption(line.Caption, p.Number) + QStringLiteral(" = ")
            + (name.isEmpty() ? QString::number(value) : name);
        all << text;
        if (value != device)
            changed << text;
    }
    if (!changed.isEmpty())
        return changed;
    if (!all.isEmpty())
        return all;
    return {PrgParamCaption(p.Name, p.Number) + QStringLiteral(" = ") + PrgParamNumberText(p)};
}

QStringList TPrgSendPlan::Content() const
{
    const TDevSettingsChanges& c = FInput.Changes;
    // Before its own question the changed table counts as going: only a table
    // that passed its check is offered.
    const bool table = FTableSent || (!FTableDropped && FInput.TableChanged && FInput.TableCheckPassed);
    QStringList lines;
    for (const TPrgSendBatch& b : BatchesWith(table)) {
        switch (b.Kind) {
        case psb_Table: lines << TrPrgSendPlan("Linearisation table"); break;
        case psb_Parameters:
            for (const TZorSendParam& p : b.Parameters) {
                // The configuration word goes only when it differs from the device's.
                if (p.Number == 0 && BoxNumberText(p.Value, p.Decimals) == BoxNumberText(p.DeviceValue, p.Decimals))
                    continue;
                // Named and written as the pages show it: a list's value by its name, a number as its box writes it.
                lines << PrgSendParamLines(p, FInput.Lines);
            }
            break;
        case psb_PollingAddress: lines << PrgPollingAddressCaption() + QStringLiteral(" = ") + QString::number(b.Number); break;
        case psb_FinalAssemblyNumber:
            lines << PrgIdentityCaption(dsg_FinalAssemblyNumber) + QStringLiteral(" = ") + QString::number(b.Number);
            break;
        case psb_TagDescriptorDate:
            // The command carries all three; the changed ones are what the device gets anew.
            if (c.IsMarked(dsg_Tag))
                lines << PrgIdentityCaption(dsg_Tag) + QStringLiteral(" = ") + PrgQuoted(b.Tag);
            if (c.IsMarked(dsg_Descriptor))
                lines << PrgIdentityCaption(dsg_Descriptor) + QStringLiteral(" = ") + PrgQuoted(b.Descriptor);
            if (c.IsMarked(dsg_Date) && b.Date.isValid())
                lines << PrgIdentityCaption(dsg_Date) + QStringLiteral(" = ") + DeviceInfoDateText(b.Date);
            break;
        case psb_LongTag: lines << PrgIdentityCaption(dsg_LongTag) + QStringLiteral(" = ") + PrgQuoted(b.LongTag); break;
        case psb_Message: lines << PrgIdentityCaption(dsg_Message) + QStringLiteral(" = ") + PrgQuoted(b.Message); break;
        }
    }
    return lines;
}

void PrgTagDescDateToEngine(const TPrgSendBatch& b, THART_Generic* engine)
{
    if (!b.KeepTag && !b.KeepDescriptor && !b.KeepDate) {
        engine->AddBatchTo_WrTagDescDateBatch(b.Tag, b.Descriptor, b.Date);
        return;
    }
    // Another master may have written them since the last read: what the
    // user did not change goes as the device answers just before the write.
    engine->AddBatchTo_RdTagDescDateBatch();
    engine->AddNewBatchItem([engine, b] {
        return engine->WrTagDescDate(b.KeepTag ? engine->Tag() : b.Tag, b.KeepDescriptor ? engine->Descriptor() : b.Descriptor,
                                     b.KeepDate ? QDate() : b.Date);
    });
}

namespace {

// Digit-coded values the user changed only in part: read just before the
// session, the segments the user left go as the device answers them; the
// list holds the value that goes out.
void PrgKeptSegmentsToEngine(const std::vector<TZorSendParam>& params, THART_ZorGeneric* zor, TParameterItems* items)
{
    for (const TZorSendParam& p : params) {
        if (!ZorSendKeepsSegments(p) || p.Number < 0 || p.Number >= kZorParamCount)
            continue;
        const uint8_t n = uint8_t(p.Number);
        zor->AddNewBatchItem([zor, n] { return zor->RdParam(n); });
        zor->AddNewBatchItem({}, {}, [zor, items, p, n]() -> uint8_t {
            const double value = ZorWithDeviceSegments(p, ZorParamNumber(zor->GetParam(n)));
            zor->SetParam(n, value);
            zor->SetParamChecked(n, true);
            ZorSetParameterValueATDigit(items, p.Number, 0, float(value));
            return batchstep::kGoOn;
        });
    }
}

} // namespace

int PrgSendPlanToEngine(const TPrgSendPlan& plan, THART_Generic* engine, TParameterItems* items)
{
    if (!engine)
        return 0;
    engine->ClearBatchList();
    if (!plan.Go())
        return 0;
    auto* zor = dynamic_cast<THART_ZorGeneric*>(engine);
    if (zor && plan.Password())
        zor->SetPassword(*plan.Password());
    // The table goes in the parameters' session when there are parameters.
    const bool tableWithParameters = plan.Holds(psb_Table) && plan.Holds(psb_Parameters);
    for (const TPrgSendBatch& b : plan.Batches()) {
        switch (b.Kind) {
        // The identity takes these values from the device's answers, not before.
        case psb_PollingAddress: engine->AddBatchTo_WrSAddressBatch(uint8_t(b.Number)); break;
        case psb_FinalAssemblyNumber: engine->AddBatchTo_WrFinnalAssNBatch(b.Number); break;
        case psb_TagDescriptorDate: PrgTagDescDateToEngine(b, engine); break;
        case psb_LongTag: engine->AddBatchTo_WrLongTagBatch(b.LongTag); break;
        case psb_Message: engine->AddBatchTo_WrMessageBatch(b.Message); break;
        case psb_Table:
            if (zor && !tableWithParameters)
                zor->AddBatchTo_VMTWRBatch();
            break;
        case psb_Parameters:
            if (!zor)
                break;
            if (ZorSendParamsToEngine(items, zor, b.Parameters) == 0) {
                if (tableWithParameters)
                    zor->AddBatchTo_VMTWRBatch();
                break;
            }
            PrgKeptSegmentsToEngine(b.Parameters, zor, items);
            if (tableWithParameters) {
                zor->AddBatchTo_VMTAndParamsWRBatch();
            } else {
                zor->AddBatchTo_ParamsWRBatch();
            }
            break;
        }
    }
    return engine->BatchList().Count();
}
