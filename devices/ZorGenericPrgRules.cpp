/*
 * Keeps a parameter list of editable items in step with the parameter table of a device engine.
 * Answers go from the engine into the items through ZorTakeReportedParam; the other way, marked
 * items or prepared send entries are put into the engine's table, whose check marks are cleared
 * first. An item carries two separate marks: the checked state, which goes with a value still to
 * be settled, and the download/upload state, which selects it for a transfer. MarkEdited sets both
 * after an edit by comparing the shown value with the device's last one, and the finish, settle
 * and accept functions take them away again.
 */
#include "devices/ZorGenericPrgRules.h"

#include "core/TextFormat.h"
#include "core/parametercontener.h"
#include "hart/HARTZorGenWithRWTableCommands.h"

#include <QCoreApplication>

#include <bit>
#include <cmath>

namespace {

QString TrZorGenericPrgRules(const char* text)
{
    return QCoreApplication::translate("THARTZorGenericPrgWForm", text);
}

// Every used item marked for download or upload whose number is an entry of the device's table.
template <class F>
int ForMarkedDeviceItems(const TParameterItems* items, F fn)
{
    // Counts the calls of fn, not distinct numbers: two marked items with the same number are both
    // passed on, in list order, so the later value would stand in the engine. A null list ends the
    // loop at once and gives 0.
    int count = 0;
    for (int i = 0; items && i < items->Count(); ++i) {
        const TParameterItem* it = items->GetItem(i);
        if (!it || !it->Used() || !it->CheckedForDownloadUpload())
            continue;
        const int n = it->ParameterNumberID();
        if (n < 0 || n >= kZorParamCount)
            continue;
        fn(it, n);
        ++count;
    }
    return count;
}

} // namespace

QString ZorPrgStatusPanelText(bool locked, bool userPswPresent, bool simulationActive, bool manualMenuActive)
{
    // The manual menu lock replaces the whole text, so neither the lock state nor a running
    // simulation is shown with it. Otherwise a locked device with a user password and simulation
    // gives "User PSW present, Device is locked" and the simulation notice on a second line; the
    // password part is left out when the device is unlocked.
    if (manualMenuActive)
        return TrZorGenericPrgRules("Remote mode locked by manual menu!");
    QString text;
    if (locked)
        text = (userPswPresent ? TrZorGenericPrgRules("User PSW present, ") : QString()) + TrZorGenericPrgRules("Device is locked");
    else
        text = TrZorGenericPrgRules("Device is unlocked");
    if (simulationActive)
        text += QStringLiteral("\r\n") + TrZorGenericPrgRules("Simulation is active!");
    return text;
}

QString ZorVersionText(double value)
{
    // A value beyond an integer's range has no version to show.
    if (!std::isfinite(value) || std::fabs(value) > 2147483647.0)
        return QString();
    // The fraction is dropped, not rounded: 12.9 is formatted as 12. The range test above keeps
    // the cast to int defined.
    return Format(QStringLiteral("%0.4d"), {int(std::trunc(value))});
}

bool ZorDevIDEditAllowed(bool enabledDevIDEdit, bool engineSupportsWrite, uint8_t userLevel)
{
    return enabledDevIDEdit && engineSupportsWrite && userLevel >= kZorServiceUserLevel;
}

TRemoteModeEnTypes ZorRemoteModesForLevel(TRemoteModeEnTypes current, uint8_t userLevel)
{
    // Just this one bit is changed. Below the service level it is removed even when it was set in
    // the current modes; all other bits pass through.
    const TRemoteModeEnTypes bit = RemoteModeBit(tRemMEnT_FactCalMode);
    return userLevel >= kZorServiceUserLevel ? TRemoteModeEnTypes(current | bit) : TRemoteModeEnTypes(current & ~bit);
}

// Parameter marks ----------------------------------------------------------------------------

bool ZorParamReadAsWhole(const TParameterItems& items, int index)
{
    // The index is a position in the list, not a parameter number. Items of any group but normal
    // and info stay out of a whole read.
    const TParameterItem* it = items.GetItem(index);
    return it && it->Used() && (it->ParamGroup() == pt_Normal || it->ParamGroup() == pt_Info);
}

int ZorMarkWholeReadParameters(TParameterItems* items, THART_ZorGeneric* engine)
{
    if (!items || !engine)
        return 0;
    // Marks left in the list or the engine by an earlier transfer would otherwise join this read,
    // so both sides start empty and are then marked in pairs.
    items->ClearAll_DownloadUploadCheckedState();
    engine->ClearParamTableChecked();
    int marked = 0;
    for (int i = 0; i < items->Count(); ++i) {
        if (!ZorParamReadAsWhole(*items, i))
            continue;
        TParameterItem* it = items->GetItem(i);
        // The engine's table has 202 entries; numbers beyond it are not the device's.
        if (it->ParameterNumberID() < 0 || it->ParameterNumberID() >= kZorParamCount)
            continue;
        it->SetCheckedForDownloadUpload(true);
        engine->SetParamChecked(it->ParameterNumberID(), true);
        ++marked;
    }
    return marked;
}

int ZorCopyMarkedParametersToEngine(const TParameterItems* items, THART_ZorGeneric* engine)
{
    if (!items || !engine)
        return 0;
    // Copies the values as well as the marks; ZorCheckMarkedInEngine sets the marks alone and
    // leaves the engine's values as they are.
    engine->ClearParamTableChecked();
    return ForMarkedDeviceItems(items, [engine](const TParameterItem* it, int n) {
        engine->SetParam(n, double(it->Value()));
        engine->SetParamChecked(n, true);
    });
}

void ZorFinishParameterTransfer(TParameterItems* items)
{
    if (!items)
        return;
    items->BeginUpdate();
    // The transfer marks select the values to settle, so they may be cleared only after this call.
    items->AllValuesChangedOKAndClearCheckedStateWhenDownloadUploadStateChecked();
    items->ClearAll_DownloadUploadCheckedState();
    items->EndUpdate();
}

void ZorFinishParameterRead(TParameterItems* items)
{
    if (!items)
        return;
    items->BeginUpdate();
    // An item with a waiting edit keeps its checked state, so a read does not make the user's
    // change look settled. The loop depends on the transfer marks, which is why they are cleared
    // after it.
    for (int i = 0; i < items->Count(); ++i)
        if (TParameterItem* it = items->GetItem(i); it && it->CheckedForDownloadUpload() && !it->ValueChanged())
            it->SetChecked(false);
    items->ClearAll_DownloadUploadCheckedState();
    items->EndUpdate();
}

void ZorMarkForTransfer(TParameterItems* items, int first, int last)
{
    // Both ends are included, numbers without an item are skipped, and a first above last marks
    // nothing. Marks already set stay, so several ranges can be added up.
    for (int n = first; n <= last; ++n)
        if (TParameterItem* it = ZorItemByNumber(items, n))
            it->SetCheckedForDownloadUpload(true);
}

int ZorMarkCheckedForDownload(TParameterItems* items)
{
    if (!items)
        return 0;
    // Adds to the marks already there and counts every checked item in use, also one that was
    // marked before.
    int marked = 0;
    for (int i = 0; i < items->Count(); ++i) {
        TParameterItem* it = items->GetItem(i);
        if (it && it->Used() && it->Checked()) {
            it->SetCheckedForDownloadUpload(true);
            ++marked;
        }
    }
    return marked;
}

int ZorMarkSettingsFileParameters(TParameterItems* items, bool allShown)
{
    if (!items)
        return 0;
    items->ClearAll_DownloadUploadCheckedState();
    int marked = 0;
    for (int i = 0; i < items->Count(); ++i) {
        TParameterItem* it = items->GetItem(i);
        if (!it)
            continue;
        // With allShown the used items with a user-set index of 0 or more are taken, read-only
        // ones included. Without it the choice is that of a whole read, less the read-only
        // parameters.
        const bool take = allShown ? it->Used() && it->IndexID_SetByUser() >= 0
                                   : ZorParamReadAsWhole(*items, i) && !it->ReadOnlyParameter();
        if (!take)
            continue;
        it->SetCheckedForDownloadUpload(true);
        ++marked;
    }
    return marked;
}

std::vector<bool> ZorMarksOf(const TParameterItems* items)
{
    // Marks are kept by list position, with false for an empty place, so ZorRestoreMarks fits only
    // a list whose order has not changed since.
    std::vector<bool> marks;
    for (int i = 0; items && i < items->Count(); ++i) {
        const TParameterItem* it = items->GetItem(i);
        marks.push_back(it && it->CheckedForDownloadUpload());
    }
    return marks;
}

void ZorRestoreMarks(TParameterItems* items, const std::vector<bool>& marks)
{
    // Positions beyond the saved marks are unmarked: with five saved marks and seven items, the
    // last two lose theirs.
    for (int i = 0; items && i < items->Count(); ++i)
        if (TParameterItem* it = items->GetItem(i))
            it->SetCheckedForDownloadUpload(size_t(i) < marks.size() && marks[size_t(i)]);
}

bool ZorAnyValueUnsettled(const TParameterItems* items)
{
    // Changed items whose number lies outside the device's table are passed over, as they can
    // never be sent to it.
    for (int i = 0; items && i < items->Count(); ++i) {
        const TParameterItem* it = items->GetItem(i);
        if (it && it->Used() && it->ValueChanged() && it->ParameterNumberID() >= 0
            && it->ParameterNumberID() < kZorParamCount)
            return true;
    }
    return false;
}

std::vector<int> ZorParamsOfLastAnswer(const THART_ZorGeneric* engine, bool describedOnly)
{
    std::vector<int> numbers;
    if (!engine)
        return numbers;
    const uint16_t cmd = engine->CmdReceived();
    // These answers concern a single parameter. It is returned even when describedOnly is set,
    // since that filter applies to the paged answer alone.
    if (cmd == 131 || cmd == 132) {
        numbers.push_back(engine->LastRDWRIndex());
        return numbers;
    }
    const auto* paged = dynamic_cast<const THART_ZorGenWithRWTableCmds*>(engine);
    // Command 144 carries pages of other tables too, so its answer counts only when the last
    // access was to the parameter table.
    if (cmd != 144 || !paged || paged->LastTableMode() != tTRWIMode_ParamTable)
        return numbers;
    // A page holds ten parameters: page 3 gives 30 to 39. With a table of 202 entries page 20
    // gives just 200 and 201, cut off by the loop's upper limit. Entries with an Attrib of 0 are
    // left out if describedOnly is set.
    const int first = int(paged->LastTableRWPageIndex()) * 10;
    for (int n = first; n < first + 10 && n < kZorParamCount; ++n)
        if (!describedOnly || engine->GetParam(n).Attrib != 0)
            numbers.push_back(n);
    return numbers;
}

void ZorTakeReportedParam(TParameterItem* item, const THART_ZorGenericParamItem& record,
                          const std::function<void(TParameterItem*)>& alsoEach)
{
    if (!item)
        return;
    // The list holds the number the device means, as the basic pages and a
    // write back do, not its hexadecimal digits.
    uint8_t attrib = 0;
    const double number = ZorParamNumber(record, &attrib);
    // An edit waiting to be sent is the user's: the read sets the device's
    // value behind it, its marks and refusal stay.
    const bool editWaits = item->ValueChanged() && item->ValueType() != t_pvalue_string;
    item->BeginUpdate();
    if (item->ValueType() == t_pvalue_string)
        item->ValueChangeOK(); // its text is no number the device reports
    else
        item->SetDeviceValue(float(number));
    item->SetValueUnitDim(record.Dim);
    item->SetValueUnitDimCode(record.DimCode);
    item->SetAttrib(attrib);
    if (alsoEach)
        alsoEach(item);
    // This comes after alsoEach, because the callback may change the item's type or decimals, on
    // which the comparison depends. A string4 value is compared by its 32 bits: as floats, equal
    // NaN patterns would count as different and the two zeros as equal.
    const bool text4 = item->ValueType() == t_pvalue_string4;
    const bool keepEdit = editWaits
        && (text4 ? std::bit_cast<uint32_t>(item->Value()) != std::bit_cast<uint32_t>(item->LastValue())
                  : !ZorShowsAlike(*item, item->Value(), item->LastValue()));
    if (editWaits && !keepEdit) {
        // Typed back to what the device holds now: no change any more.
        item->SetValueChanged(false);
        // Set a second time now that the changed flag is off; the first call found the edit still
        // waiting. Example: the device held 5, the user typed 7 and the read reports 7, so the
        // edit ends here and the item is unchecked.
        item->SetDeviceValue(float(number));
        item->SetChecked(false);
    }
    // The device's answer speaks of its own value, not of the edit in front of it.
    item->SetStatus(keepEdit ? item->ValueRefusal() : record.Status);
    item->EndUpdate();
}

void ZorTakeReportedParams(const THART_ZorGeneric* engine, TParameterItems* items,
                           const std::function<void(TParameterItem*)>& alsoEach)
{
    if (!engine || !items)
        return;
    // Table entries without attributes on a page are skipped and leave their items alone. A number
    // without an item ends in the null check of ZorTakeReportedParam.
    for (const int number : ZorParamsOfLastAnswer(engine, true))
        ZorTakeReportedParam(items->GetItemByPID(number), engine->GetParam(number), alsoEach);
}

void ZorEngineParamToItems(const THART_ZorGeneric* engine, int number, TParameterItems* items)
{
    if (!engine || !items || number < 0 || number >= kZorParamCount)
        return;
    // Takes the entry whatever its Attrib is, unlike the paged route of ZorTakeReportedParams.
    ZorTakeReportedParam(items->GetItemByPID(number), engine->GetParam(number));
}

namespace {

// The marks of an item whose value the user just set: a change, or none when
// it shows the device's value again.
TZorParamEdit MarkEdited(TParameterItem* item)
{
    // The new value must already be stored in the item, since this compares Value with LastValue.
    // Both marks follow the result, so typing the device's value again also withdraws the item
    // from the next transfer.
    const bool device = ZorShowsAlike(*item, item->Value(), item->LastValue());
    item->BeginUpdate();
    item->SetStatus(QString());
    item->SetValueChanged(!device);
    item->SetChecked(!device);
    item->SetCheckedForDownloadUpload(!device);
    item->EndUpdate();
    return device ? zpe_DeviceValue : zpe_Changed;
}

} // namespace

bool ZorSetParameterValueATDigit(TParameterItems* items, int number, int digit, float value)
{
    if (!items || digit == -1)
        return false;
    TParameterItem* it = items->GetItemByPID(number);
    if (!it)
        return false;
    // A digit's edit is an edit of the whole value, by the one rule of every page.
    float whole = value;
    // This digit value bypasses ValueWithDigit: the list assigns the value itself, and the item is
    // marked only if that assignment changed it.
    if (digit == 9999) {
        if (!items->SetPValueATDigit(number, digit, value) || !it->ValueChangedAtLastAssign())
            return false;
        MarkEdited(it);
        return true;
    }
    if (!it->ValueWithDigit(digit, value, whole))
        return false;
    // A value that shows the same as before, or one that is refused, gives false. Returning to the
    // device's value gives true, because the item did change.
    const TZorParamEdit edit = ZorEditParamValue(it, whole);
    return edit == zpe_Changed || edit == zpe_DeviceValue;
}

void ZorSettleLoadedValues(TParameterItems* items)
{
    if (!items)
        return;
    // Each checked number is compared with the device's value again: one that shows alike loses
    // its marks, any other is marked for transfer too.
    for (int i = 0; i < items->Count(); ++i)
        if (TParameterItem* it = items->GetItem(i); it && it->Used() && it->Checked() && it->ValueType() != t_pvalue_string)
            MarkEdited(it);
}

double ZorShownParamValue(const TParameterItem& item, double value)
{
    if (!std::isfinite(value))
        return value;
    // Whole numbers are cut toward zero, 7.9 to 7 and -7.9 to -7. A single is rounded to its
    // decimals, 3.14159 with two of them to 3.14. Other types pass unchanged.
    switch (item.ValueType()) {
    case t_pvalue_integer: return std::trunc(value);
    case t_pvalue_single: {
        const double scale = std::pow(10.0, item.ValueDecimalNum());
        const double shown = std::round(value * scale) / scale;
        // Multiplying a huge value by the scale can overflow to infinity; the value is then
        // returned unrounded.
        return std::isfinite(shown) ? shown : value;
    }
    default: return value;
    }
}

double ZorShownParamValueOf(const TParameterItems* items, int number, double value)
{
    const TParameterItem* it = items ? items->GetItemByPID(number) : nullptr;
    return it ? ZorShownParamValue(*it, value) : value;
}

// With two decimals 1.234 and 1.2341 are alike, both shown as 1.23, while 1.236 is not. A NaN is
// alike to nothing, not even itself, so an item holding one counts as changed.
bool ZorShowsAlike(const TParameterItem& item, double a, double b)
{
    // Compared as the item holds them (singles), rounded as every page shows them.
    return float(ZorShownParamValue(item, double(float(a)))) == float(ZorShownParamValue(item, double(float(b))));
}

TZorParamEdit ZorEditParamValue(TParameterItem* item, double value)
{
    if (!item)
        return zpe_Refused;
    // Rounding comes first, so the limits are tested on the value that would be stored and shown,
    // not on the raw input.
    const double shown = ZorShownParamValue(*item, value);
    if (!std::isfinite(shown) || !item->ThisValueIsPossibleAssignIn(float(shown)))
        return zpe_Refused;
    // Compared with the item's present value, not the device's. Entering 7.9 into an integer item
    // that holds 7 is no edit, and its marks and status stay as they were.
    if (ZorShowsAlike(*item, shown, item->Value()))
        return zpe_Same;
    item->BeginUpdate();
    const bool stored = item->SetValue(float(shown));
    const TZorParamEdit edit = stored ? MarkEdited(item) : zpe_Refused;
    item->EndUpdate();
    return edit;
}

TParameterItems* ZorHolderItems(TParameterHolder* holder)
{
    return holder ? holder->Parameters() : nullptr;
}

TParameterItem* ZorItemByNumber(TParameterItems* items, int number)
{
    return items ? items->GetItemByPID(number) : nullptr;
}

int ZorMarkedCount(const TParameterItems* items)
{
    return items ? items->GetDownloadUploadCheckedNum() : 0;
}

int ZorCheckedCount(const TParameterItems* items)
{
    return items ? items->GetParamCheckedNum() : 0;
}

void ZorClearMarks(TParameterItems* items)
{
    if (items)
        items->ClearAll_DownloadUploadCheckedState();
}

void ZorAcceptAllValues(TParameterItems* items)
{
    if (!items)
        return;
    items->BeginUpdate();
    items->ClearAll_DownloadUploadCheckedState();
    items->ValuesChangedOK();
    items->EndUpdate();
}

void ZorAcceptValuesOf(TParameterItems* items, const std::vector<int>& numbers)
{
    for (int number : numbers)
        if (TParameterItem* it = ZorItemByNumber(items, number)) {
            it->ValueChangeOKAndClearCheckedState();
            it->SetCheckedForDownloadUpload(false);
        }
}

std::map<int, float> ZorDeviceValuesOf(const TParameterItems* items, const std::vector<int>& numbers)
{
    // Taken before a write, this map lets ZorKeepValuesChanged put the device's values back if the
    // write is undone. Numbers without an item get no entry.
    std::map<int, float> values;
    for (int number : numbers)
        if (const TParameterItem* it = items ? items->GetItemByPID(number) : nullptr)
            values[number] = it->LastValue();
    return values;
}

void ZorKeepValuesChanged(TParameterItems* items, const std::vector<int>& numbers, const std::map<int, float>& deviceValues)
{
    for (int number : numbers) {
        TParameterItem* it = ZorItemByNumber(items, number);
        if (!it)
            continue;
        it->BeginUpdate();
        // The device's earlier value has to be restored before the comparison below, or the item
        // would be measured against the undone write and look settled. Numbers missing from the
        // map keep the last value they have.
        if (const auto device = deviceValues.find(number); device != deviceValues.end())
            it->SetLastOkValue(device->second);
        const bool changed = !ZorShowsAlike(*it, it->Value(), it->LastValue());
        it->SetValueChanged(changed);
        it->SetChecked(changed);
        it->SetCheckedForDownloadUpload(changed);
        // The device's "OK!" to the undone write is no longer true.
        if (it->Status() == QLatin1String("OK!"))
            it->SetStatus(QString());
        it->EndUpdate();
    }
}

void ZorSetItemStatus(TParameterItems* items, int number, const QString& text)
{
    if (TParameterItem* it = ZorItemByNumber(items, number))
        it->SetStatus(text);
}

void ZorSettleReadValues(TParameterItems* items, const std::vector<int>& numbers)
{
    for (int number : numbers)
        if (TParameterItem* it = ZorItemByNumber(items, number)) {
            // The rule of ZorFinishParameterRead for chosen numbers: a waiting edit stays checked,
            // but its transfer mark goes as well.
            if (!it->ValueChanged())
                it->SetChecked(false);
            it->SetCheckedForDownloadUpload(false);
        }
}

void ZorHoldRefusedValue(TParameterItems* items, int number, double value, const QString& reason)
{
    TParameterItem* it = ZorItemByNumber(items, number);
    if (!it || it->ValueType() == t_pvalue_string)
        return;
    const double shown = ZorShownParamValue(*it, value);
    if (!std::isfinite(shown))
        return;
    // The limit checks are switched off just for the assignment, so that a value outside the
    // limits can be held and shown with its reason. The saved settings come back whether or not
    // the value was stored.
    const bool maxCheck = it->MaxValueCheck();
    const bool minCheck = it->MinValueCheck();
    it->SetMaxValueCheck(false);
    it->SetMinValueCheck(false);
    it->BeginUpdate();
    const bool stored = it->SetValue(float(shown));
    it->SetMaxValueCheck(maxCheck);
    it->SetMinValueCheck(minCheck);
    if (stored) {
        // MarkEdited empties the status, so the reason must be set after it.
        MarkEdited(it);
        it->SetStatus(reason);
    }
    it->EndUpdate();
    if (stored)
        it->SetValueRefusal(reason); // after the bracket: the value's notice drops a refusal
}

void ZorSetValueRefusal(TParameterItems* items, int number, const QString& reason)
{
    if (TParameterItem* it = ZorItemByNumber(items, number))
        it->SetValueRefusal(reason);
}

int ZorCheckMarkedInEngine(const TParameterItems* items, THART_ZorGeneric* engine)
{
    if (!items || !engine)
        return 0;
    engine->ClearParamTableChecked();
    return ForMarkedDeviceItems(items, [engine](const TParameterItem*, int n) { engine->SetParamChecked(n, true); });
}

struct TZorParamValueWatch::TImpl {
    // The item is given the address of this link. Living in a heap object, the link keeps that
    // address for as long as the binding lasts.
    TParamEventsLink Link;
    TParameterItem* Item = nullptr;
};

TZorParamValueWatch::TZorParamValueWatch() = default;

TZorParamValueWatch::~TZorParamValueWatch()
{
    Unbind();
}

bool TZorParamValueWatch::Bind(TParameterItems* items, int number, std::function<void(TParameterItem*)> onChange)
{
    // The old binding goes first, even when the new number has no item; Item() is then null.
    Unbind();
    TParameterItem* it = ZorItemByNumber(items, number);
    if (!it)
        return false;
    FImpl = std::make_unique<TImpl>();
    FImpl->Item = it;
    FImpl->Link.OnValueChange = [it, onChange](TObject*, float, float) {
        if (onChange)
            onChange(it);
    };
    it->RegisterLink(&FImpl->Link);
    return true;
}

void TZorParamValueWatch::Unbind()
{
    // A destroyed link leaves its item's list by itself.
    FImpl.reset();
}

TParameterItem* TZorParamValueWatch::Item() const
{
    return FImpl ? FImpl->Item : nullptr;
}

// Password -----------------------------------------------------------------------------------

bool ZorPasswordCheck(THART_ZorGeneric* engine, const TZorPasswordAsker& ask)
{
    // True means the caller may go on. No engine or an unlocked device needs no question; a
    // missing or cancelled asker gives false and leaves the engine's password as it was.
    if (!engine || !engine->DeviceIsLocked())
        return true;
    uint16_t password = 0;
    if (!ask || !ask(password))
        return false;
    // The password is only handed over here; true does not say that the device accepted it.
    engine->SetPassword(password);
    return true;
}

// Table --------------------------------------------------------------------------------------

QString ZorTableChangedQuestionText()
{
    return TrZorGenericPrgRules("The VMT table has been modified, upload the new values?");
}

QString ZorTableFillingWrongText()
{
    return TrZorGenericPrgRules("The Linearisation Table (VMT) has been modified, but the filling is not correct!\r\n"
              "Please fix it and try again!\r\n"
              "Or is ignored and continue the process without downloading the table?\r\n"
              "If yes, then click the ")
        + QStringLiteral("\"Ignore\"") + TrZorGenericPrgRules(" button. (The table is not sent: its values stay in the list "
                                                                "as a change still to send.)");
}

std::vector<TZorSendParam> ZorSendParams(const TParameterItems* items)
{
    std::vector<TZorSendParam> params;
    for (int i = 0; items && i < items->Count(); ++i) {
        const TParameterItem* it = items->GetItem(i);
        if (!it || !it->Used())
            continue;
        const int n = it->ParameterNumberID();
        if (n < 0 || n >= kZorParamCount)
            continue;
        // Every used item of the table is listed, marked or not, with both marks copied for the
        // caller to choose by. The position i is stored so that ZorSendParamsToEngine can find the
        // item again, which needs an unchanged list order.
        params.push_back({i, n, double(it->Value()), it->CheckedForDownloadUpload(), it->Checked(), it->ValueUnitDimCode(), it->Name(),
                          it->ValueDecimalNum(), it->ValueUnitDim(), double(it->LastValue())});
    }
    return params;
}

namespace {

qint64 SegmentShare(const TZorSendParam& p, int d, double value)
{
    // Cuts one segment out of a packed number: with weight 100 and span 100, 123456 gives 1234 and
    // then 34. A span of 0 leaves the quotient whole, as for a leading segment. The weight must be
    // above 0, which the callers check before dividing.
    const qint64 v = qint64(std::trunc(value)) / p.SegmentWeight[size_t(d)];
    return p.SegmentSpan[size_t(d)] > 0 ? v % p.SegmentSpan[size_t(d)] : v;
}

} // namespace

bool ZorSendKeepsSegments(const TZorSendParam& p)
{
    uint8_t present = 0;
    for (int d = 0; d < 4; ++d)
        if (p.SegmentWeight[size_t(d)] > 0)
            present |= uint8_t(1u << d);
    // True only for a partial change. With segments 0 to 2 present, a change of segment 1 alone
    // leaves others to keep; a change of all three, or of none, does not.
    return present != 0 && p.ChangedSegments != 0 && (p.ChangedSegments & present) != present;
}

uint8_t ZorChangedSegments(const TZorSendParam& p)
{
    uint8_t changed = 0;
    // Negative or non-finite numbers cannot be split into segments, so no change is reported for
    // them.
    if (!std::isfinite(p.Value) || !std::isfinite(p.DeviceValue) || p.Value < 0 || p.DeviceValue < 0)
        return changed;
    // With weights 10000, 100 and 1 and spans 0, 100 and 100, the value 123456 against the
    // device's 123499 differs in the last segment alone, which sets bit 2.
    for (int d = 0; d < 4; ++d)
        if (p.SegmentWeight[size_t(d)] > 0 && SegmentShare(p, d, p.Value) != SegmentShare(p, d, p.DeviceValue))
            changed |= uint8_t(1u << d);
    return changed;
}

double ZorWithDeviceSegments(const TZorSendParam& p, double device)
{
    if (!ZorSendKeepsSegments(p) || !std::isfinite(device) || device < 0)
        return p.Value;
    // Changed segments come from the edit, the others from the device's value. With those weights
    // and only bit 2 set, an edit of 123456 over a device value of 129999 gives 120000 + 9900 + 56
    // = 129956.
    double merged = 0;
    for (int d = 0; d < 4; ++d)
        if (p.SegmentWeight[size_t(d)] > 0)
            merged += double(SegmentShare(p, d, (p.ChangedSegments & (1u << d)) ? p.Value : device))
                * p.SegmentWeight[size_t(d)];
    return merged;
}

int ZorSendParamsToEngine(TParameterItems* items, THART_ZorGeneric* engine, const std::vector<TZorSendParam>& params)
{
    if (!engine)
        return 0;
    engine->ClearParamTableChecked();
    int count = 0;
    for (const TZorSendParam& p : params) {
        if (p.Number < 0 || p.Number >= kZorParamCount)
            continue;
        // The item is marked so that the finish functions, which go by these marks, settle it
        // after the transfer. Without a list, or without an item at that position, the engine is
        // still filled.
        if (TParameterItem* it = items ? items->GetItem(p.Index) : nullptr)
            it->SetCheckedForDownloadUpload(true);
        // The value comes from the prepared entry, not from the item, so a value merged beforehand
        // is what the engine gets.
        engine->SetParam(p.Number, p.Value);
        engine->SetParamChecked(p.Number, true);
        ++count;
    }
    return count;
}
