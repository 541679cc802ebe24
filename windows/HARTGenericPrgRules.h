#pragma once
// The rules of the programming windows that need no widget: which setting
// groups the user changed and when an answer clears them, the page tree's
// node numbering, the status bar's texts and colours, the wait dialog's
// titles, how a device error becomes a question and its answer a retry mode,
// the mode part of the profile window's caption, and the load-file bracket.
#include "controls/PHControlBinding.h"
#include "core/MessageService.h"
#include "hart/HARTNetworkTyp.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TBaseHARTNetwork;

// The groups of identity settings, in the order the window tracks them.
enum TDevSettingsGroup : uint8_t {
    dsg_PollingAddress,
    dsg_FinalAssemblyNumber,
    dsg_Tag,
    dsg_Descriptor,
    dsg_Date,
    dsg_Message,
    dsg_LongTag,
};
inline constexpr int kDevSettingsGroupCount = 7;

// Field limits of the identification page.
inline constexpr int kTagMaxLength = 8;
inline constexpr int kDescriptorMaxLength = 16;
inline constexpr int kMessageMaxLength = 32;
inline constexpr int kLongTagMaxLength = 32;
// Three bytes on the wire: 2^24 itself would go out as 0.
inline constexpr int kFinalAssemblyNumberMax = 16777215;
inline constexpr int kPollingAddressFormMax = 15;
inline constexpr double kLoopCurrentMaxmA = 22.0;
QDate PrgDateMinimum();
QDate PrgDateMaximum();
bool PrgDateInRange(const QDate& date);

// Which groups are marked. A mark set while the window itself fills the
// edits (Disabled) does not count. A group the device refused to write stays
// marked and carries the device's reason until a new edit or a good answer.
class TDevSettingsChanges {
public:
    // True when the group was newly marked; an edit drops the device's refusal.
    bool Mark(TDevSettingsGroup group);
    void Clear(TDevSettingsGroup group);
    // A refusing answer to this command (6, 16, 17, 18, 19, 22): its marked groups carry the reason.
    void RefusedAnswerTo(uint16_t cmd, const QString& reason);
    // What the user typed into a marked group cannot go (empty: it can); it
    // stays refused until the edit changes, and Send refuses it.
    void SetTypedRefusal(TDevSettingsGroup group, const QString& reason);
    const QString& TypedRefusal(TDevSettingsGroup group) const { return FTypedRefusals[group]; }
    // Why the group is refused: what was typed, else the device's answer.
    const QString& Refusal(TDevSettingsGroup group) const
    {
        return FTypedRefusals[group].isEmpty() ? FRefusals[group] : FTypedRefusals[group];
    }
    // The group's mark as every page shows it: the device's value, a change, or a refused one.
    TMyImageIndexType Look(TDevSettingsGroup group) const;
    // After every change of a mark or a refusal.
    std::function<void()> OnChanged;
    bool IsMarked(TDevSettingsGroup group) const { return FMarks[group]; }
    bool IsAny() const;
    void ClearAll();

    bool Disabled() const { return FDisabled; }
    void SetDisabled(bool value) { FDisabled = value; }

    // A good answer to this command clears its groups (6, 16, 17, 18, 19, 22).
    void ClearAnsweredBy(uint16_t cmd);

private:
    void Changed() const;
    // The groups one write command carries.
    static std::vector<TDevSettingsGroup> GroupsOf(uint16_t cmd);

    std::array<bool, kDevSettingsGroupCount> FMarks {};
    std::array<QString, kDevSettingsGroupCount> FRefusals {};
    std::array<QString, kDevSettingsGroupCount> FTypedRefusals {};
    bool FDisabled = false;
};

// The values of the output and calibration pages that a Write button puts on
// the line. Each is known once the device reported it (the output information)
// or the user typed it; until then its edit shows a placeholder 0 and no Write
// that needs it is allowed. A trim current is never read: only typed.
enum TPrgWriteValue : uint8_t { pwv_UpperRange, pwv_LowerRange, pwv_Damping, pwv_TrimZero, pwv_TrimSpan };
inline constexpr int kPrgWriteValueCount = 5;
// The Write buttons of those values.
enum TPrgValueWrite : uint8_t { pvw_Range, pvw_Damping, pvw_TrimZero, pvw_TrimSpan };

class TPrgKnownValues {
public:
    void Read(TPrgWriteValue value) { FKnown[value] = true; }
    void Typed(TPrgWriteValue value) { FKnown[value] = true; }
    bool Known(TPrgWriteValue value) const { return FKnown[value]; }
    // Every value the write needs is known.
    bool WriteAllowed(TPrgValueWrite write) const;
    // Why a write is not allowed yet (the disabled button's tip); empty when it is.
    QString WriteHint(TPrgValueWrite write) const;

private:
    std::array<bool, kPrgWriteValueCount> FKnown {};
};

// The end of a run in which the device refused values (each line names the
// request and the device's answer); writeUndone: a Send whose write session the
// device was told to undo, so that it holds none of the Send's values; kept:
// what the device took and kept all the same (a write session closed before
// the refusal), named instead.
QString PrgRefusedValuesText(const QStringList& lines, bool writeUndone, const QStringList& kept = {});
// The lines of PrgRefusedValuesText for the network's last run ("request: answer").
QStringList PrgRunRefusalLines(const TBaseHARTNetwork* network);

// Page tree: page 0 is the root (tag 0); every later page whose caption is
// not "ProfileMode" and whose tag is not negative becomes the next child and
// gets its node index; the others get -1.
struct TPrgPageEntry {
    QString Caption;
    int Tag = 0;
};
std::vector<int> PrgPageTreeTags(const std::vector<TPrgPageEntry>& pages);
inline const QString kProfileModePageCaption = QStringLiteral("ProfileMode");

// Status bar.
QString UserLevelMark(uint8_t level);
// Line-state panel: background colour name (empty: the button face) and bold.
struct TLineStateLook {
    QString Background;
    bool Bold = false;
};
TLineStateLook LineStateLook(const QString& text);
// Automatic-repeat panel text for a progress state (0 stopped).
QString RepeatProgressText(int state, uint32_t remainingSeconds);

// Wait dialog title of a run by its system status; empty: the default title.
QString WaitDialogTitle(TSystemStatus status);

// A device error as the window asks about it, and the mode the answer gives.
struct TPrgErrorQuestion {
    QString Text;
    TMsgButtons Buttons = mb_Ok;
    TMsgButton Default = mb_Ok;
    bool AnswerSetsMode = false;
};
// A write protection the device answered is said as it is; the password is
// blamed only when the user entered one for the run (passwordEntered).
TPrgErrorQuestion PrgErrorQuestion(const QString& errorText, TRetryErrorMode mode, bool passwordEntered = false);
TRetryErrorMode PrgErrorAnswerMode(TMsgButton answer, TRetryErrorMode mode);

// Profile window caption: the text before "[" and the mode in brackets.
QString CaptionWithMode(const QString& caption, bool profileModeOn, bool showModeInCaption, bool basicMode);
// The Calibration page is offered above the super-user level's lower end.
bool CalibrationPageAllowed(uint8_t userLevel);

// Nesting of loading settings from a file: the begin hook once at the
// outermost begin, the end hook once at the outermost end.
class TLoadFileUpdateCounter {
public:
    void Begin();
    void End();
    bool Updating() const { return FCount != 0; }
    std::function<void()> OnBegin;
    std::function<void()> OnEnd;

private:
    int FCount = 0;
};
