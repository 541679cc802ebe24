/*
 * Decides what the programming windows show and allow, working on plain values instead of widgets.
 * TDevSettingsChanges holds the main state: three parallel arrays indexed by group for the mark,
 * the device's refusal and the refusal of what was typed, where a refusal exists only on a marked
 * group. Its setters report through Changed, and GroupsOf ties a command number to the groups that
 * a good or a refusing answer touches. The free functions keep no state of their own, so they can
 * be called in any order; the load counter needs Begin and End in pairs.
 */
#include "windows/HARTGenericPrgRules.h"

#include "hart/BaseHARTNetwork.h"
#include "hart/HARTTypes.h"

#include <QCoreApplication>

namespace {
// The context is the window class's name, so that these texts are looked up among that class's
// own; another context would miss the translations filed there.
QString TrHARTGenericPrgRules(const char* text)
{
    return QCoreApplication::translate("THARTGenericPrgWForm", text);
}
} // namespace

QDate PrgDateMinimum()
{
    return QDate(1900, 1, 1);
}

QDate PrgDateMaximum()
{
    return QDate(2099, 12, 31);
}

bool PrgDateInRange(const QDate& date)
{
    return date.isValid() && date >= PrgDateMinimum() && date <= PrgDateMaximum();
}

// Change groups ------------------------------------------------------------------------------

bool TDevSettingsChanges::Mark(TDevSettingsGroup group)
{
    if (FDisabled)
        return false;
    // Looked at before the clear: a group already marked reports a change only when its refusal
    // went. The result is then false, since nothing was newly marked.
    const bool refused = !FRefusals[group].isEmpty();
    FRefusals[group].clear();
    if (FMarks[group]) {
        if (refused)
            Changed();
        return false;
    }
    FMarks[group] = true;
    Changed();
    return true;
}

void TDevSettingsChanges::Clear(TDevSettingsGroup group)
{
    // Silent when nothing is held, since refreshes call this for unchanged groups too.
    if (!FMarks[group] && FRefusals[group].isEmpty() && FTypedRefusals[group].isEmpty())
        return;
    FMarks[group] = false;
    FRefusals[group].clear();
    FTypedRefusals[group].clear();
    Changed();
}

void TDevSettingsChanges::SetTypedRefusal(TDevSettingsGroup group, const QString& reason)
{
    // A typed refusal needs a mark, so Mark comes first; for an unmarked group the reason is
    // dropped.
    const QString kept = FMarks[group] ? reason : QString();
    if (FTypedRefusals[group] == kept)
        return;
    FTypedRefusals[group] = kept;
    Changed();
}

void TDevSettingsChanges::Changed() const
{
    if (OnChanged)
        OnChanged();
}

std::vector<TDevSettingsGroup> TDevSettingsChanges::GroupsOf(uint16_t cmd)
{
    switch (cmd) {
    case 6: return {dsg_PollingAddress};
    case 16:
    case 19: return {dsg_FinalAssemblyNumber};
    case 17: return {dsg_Message};
    case 18: return {dsg_Tag, dsg_Descriptor, dsg_Date};
    case 22: return {dsg_LongTag};
    default: return {};
    }
}

void TDevSettingsChanges::RefusedAnswerTo(uint16_t cmd, const QString& reason)
{
    // An answer may cover several groups but is reported once: a refused command 18 with the tag
    // and the date marked sets two reasons, skips the descriptor and notifies one time.
    bool any = false;
    for (TDevSettingsGroup g : GroupsOf(cmd))
        if (FMarks[g] && FRefusals[g] != reason) {
            FRefusals[g] = reason;
            any = true;
        }
    if (any)
        Changed();
}

TMyImageIndexType TDevSettingsChanges::Look(TDevSettingsGroup group) const
{
    if (!FMarks[group])
        return tmi_Valid;
    return Refusal(group).isEmpty() ? tmi_Changed : tmi_Refused;
}

bool TDevSettingsChanges::IsAny() const
{
    for (bool m : FMarks)
        if (m)
            return true;
    return false;
}

bool TPrgKnownValues::WriteAllowed(TPrgValueWrite write) const
{
    switch (write) {
    // Both ends go out in one command, so one known end is not enough.
    case pvw_Range: return Known(pwv_UpperRange) && Known(pwv_LowerRange);
    case pvw_Damping: return Known(pwv_Damping);
    case pvw_TrimZero: return Known(pwv_TrimZero);
    case pvw_TrimSpan: return Known(pwv_TrimSpan);
    }
    return false;
}

QString TPrgKnownValues::WriteHint(TPrgValueWrite write) const
{
    if (WriteAllowed(write))
        return {};
    switch (write) {
    case pvw_Range:
    case pvw_Damping:
        return TrHARTGenericPrgRules("Not read from the device yet: read the output information (Read) or type the value first.");
    case pvw_TrimZero:
    case pvw_TrimSpan: return TrHARTGenericPrgRules("Type the current the reference meter shows first.");
    }
    return {};
}

QString PrgRefusedValuesText(const QStringList& lines, bool writeUndone, const QStringList& kept)
{
    QString text = TrHARTGenericPrgRules("The device refused these values and kept its own:") + QStringLiteral("\r\n")
        + lines.join(QStringLiteral("\r\n"));
    // Kept values win over writeUndone; with neither, the text ends after the refused lines.
    if (!kept.isEmpty())
        text += QStringLiteral("\r\n\r\n")
            + TrHARTGenericPrgRules("The device kept these values of this Send: %1. Every value it did not keep stays "
                                    "marked as changed and goes again with the next Send.")
                  .arg(kept.join(QStringLiteral(", ")));
    else if (writeUndone)
        text += QStringLiteral("\r\n\r\n")
            + TrHARTGenericPrgRules("Nothing of this Send was kept: the device undid what it had taken. Every value of it "
                                    "stays marked as changed and goes again with the next Send.");
    return text;
}

QStringList PrgRunRefusalLines(const TBaseHARTNetwork* network)
{
    QStringList lines;
    if (network)
        for (const TBaseHARTNetwork::TRunRefusal& r : network->LastRunRefusals())
            lines << r.What + QStringLiteral(": ") + r.Answer;
    return lines;
}

void TDevSettingsChanges::ClearAll()
{
    // Taken before the fills, after which IsAny would be false. Testing the marks is enough, as no
    // refusal exists without one.
    const bool any = IsAny();
    FMarks.fill(false);
    FRefusals.fill(QString());
    FTypedRefusals.fill(QString());
    if (any)
        Changed();
}

void TDevSettingsChanges::ClearAnsweredBy(uint16_t cmd)
{
    for (TDevSettingsGroup g : GroupsOf(cmd))
        Clear(g);
}

// Page tree -----------------------------------------------------------------------------------

std::vector<int> PrgPageTreeTags(const std::vector<TPrgPageEntry>& pages)
{
    std::vector<int> tags;
    tags.reserve(pages.size());
    int node = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i == 0) {
            tags.push_back(0);
            continue;
        }
        const bool inTree = pages[i].Caption != kProfileModePageCaption && pages[i].Tag >= 0;
        // The number rises only for a page that goes into the tree, so nodes stay gapless:
        // captions A, B, ProfileMode, C with tag 0 give 0, 1, -1, 2.
        tags.push_back(inTree ? ++node : -1);
    }
    return tags;
}

// Status bar ----------------------------------------------------------------------------------

QString UserLevelMark(uint8_t level)
{
    // Levels 0 to 17 have no mark, 18 to 118 give SuU, 119 to 126 ClU, and 127 and up SeU.
    if (level < 18)
        return QString();
    if (level < 119)
        return QStringLiteral("SuU");
    if (level < 127)
        return QStringLiteral("ClU");
    return QStringLiteral("SeU");
}

TLineStateLook LineStateLook(const QString& text)
{
    if (text == QLatin1String("WAIT") || text == QLatin1String("TX"))
        return {QStringLiteral("yellow"), true};
    if (text == QLatin1String("RX"))
        return {QStringLiteral("lime"), true};
    if (text == QLatin1String("FAILED"))
        return {QStringLiteral("red"), true};
    return {};
}

QString RepeatProgressText(int state, uint32_t remainingSeconds)
{
    switch (state) {
    case 1:
    case 2:
    case 4: return TrHARTGenericPrgRules("Auto update in progress... Reading data");
    // Only state 3 counts down and uses remainingSeconds.
    case 3: return TrHARTGenericPrgRules("Auto update in progress... ( %1 )").arg(SecToHMSStr(remainingSeconds));
    default: return QString();
    }
}

QString WaitDialogTitle(TSystemStatus status)
{
    switch (status) {
    case sys_stat_GetDevSTATUS: return TrHARTGenericPrgRules("The device status query...");
    case sys_stat_GETParams:
    case sys_stat_ReadSettings: return TrHARTGenericPrgRules("Device parameters, settings reading...");
    case sys_stat_SendParams: return TrHARTGenericPrgRules("Uploading the device settings...");
    default: return QString();
    }
}

// Errors --------------------------------------------------------------------------------------

TPrgErrorQuestion PrgErrorQuestion(const QString& errorText, TRetryErrorMode mode, bool passwordEntered)
{
    TPrgErrorQuestion q;
    const QString error = TrHARTGenericPrgRules("Error: ") + errorText;
    // The mode already ends the run, so the message has only Ok and AnswerSetsMode stays false.
    if (mode == rt_errMode_immediately_end_process || mode == rt_errMode_EndError) {
        q.Text = IsWriteProtectedAnswer(errorText) ? WriteProtectedRefusalText(passwordEntered) : error;
        return q;
    }
    q.AnswerSetsMode = true;
    q.Default = mb_Cancel;
    if (mode == rt_errMode_Next) {
        q.Text = error + QStringLiteral("\r\n") + TrHARTGenericPrgRules("Retry, Cancel, or jump to the next item (Ignore)?");
        q.Buttons = mb_Cancel | mb_Retry | mb_Ignore;
    } else {
        q.Text = error;
        q.Buttons = mb_Cancel | mb_Retry;
    }
    return q;
}

TRetryErrorMode PrgErrorAnswerMode(TMsgButton answer, TRetryErrorMode mode)
{
    if (mode == rt_errMode_immediately_end_process || mode == rt_errMode_EndError)
        return mode;
    if (answer == mb_Retry)
        return rt_errMode_Retry;
    // Ignore counts only where the question offered it; otherwise it ends the run like Cancel.
    if (answer == mb_Ignore && mode == rt_errMode_Next)
        return rt_errMode_Next;
    return rt_errMode_End;
}

// Profile window ------------------------------------------------------------------------------

QString CaptionWithMode(const QString& caption, bool profileModeOn, bool showModeInCaption, bool basicMode)
{
    // With both switches on and basicMode off, "Settings [Basic Mode]" gives base "Settings" and
    // inside "Basic Mode", so the result is "Settings [Advanced Mode]". Without a closing bracket
    // inside stays empty.
    const int open = caption.indexOf(QLatin1Char('['));
    const int close = open >= 0 ? caption.indexOf(QLatin1Char(']'), open) : -1;
    QString base = open >= 0 ? caption.left(open) : caption;
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    const QString inside = close > open ? caption.mid(open + 1, close - open - 1) : QString();
    if (profileModeOn && showModeInCaption) {
        const QString mode = (basicMode ? TrHARTGenericPrgRules("Basic") : TrHARTGenericPrgRules("Advanced")) + QStringLiteral(" ") + TrHARTGenericPrgRules("Mode");
        if (inside != mode)
            return base + QStringLiteral(" [") + mode + QStringLiteral("]");
        return caption;
    }
    if (!showModeInCaption && close > open)
        return base;
    return caption;
}

bool CalibrationPageAllowed(uint8_t userLevel)
{
    // Level 50 is refused, 51 is the first allowed.
    return userLevel > 50;
}

void TLoadFileUpdateCounter::Begin()
{
    // The hook runs before the count rises, so Updating() is still false inside it.
    if (FCount == 0 && OnBegin)
        OnBegin();
    ++FCount;
}

void TLoadFileUpdateCounter::End()
{
    // A surplus End is ignored; a negative count would make Updating() true and upset the next
    // Begin.
    if (FCount <= 0)
        return;
    // The count falls first, so Updating() is already false inside the hook.
    if (--FCount == 0 && OnEnd)
        OnEnd();
}
