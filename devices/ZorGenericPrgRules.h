#pragma once
// The rules of the maker's programming window that need no widget: the status
// panel's text, the version texts of P97 and P98, who may write the device ID,
// the remote modes a user level allows, the parameter marks between the
// window's parameter list and the engine's table, the password step, the
// linearisation table's decision at Send, and the order in which one Send
// batch is put together.
#include "core/MessageService.h"
#include "hart/HARTZorGeneric.h"

#include <QString>

#include <array>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TParameterHolder;
class TParameterItem;
class TParameterItems;

// Status panel: locked ("User PSW present, " when a user password is present),
// unlocked, simulation on a second line; the manual menu replaces it all.
QString ZorPrgStatusPanelText(bool locked, bool userPswPresent, bool simulationActive, bool manualMenuActive);

// Software (P97) and hardware (P98) version: the value's integer part, four digits.
QString ZorVersionText(double value);
inline constexpr int kZorSoftwareVersionParam = 97;
inline constexpr int kZorHardwareCodeParam = 98;

// The device ID may be written only when the window allows it, the engine has
// the command and the user is a service user.
bool ZorDevIDEditAllowed(bool enabledDevIDEdit, bool engineSupportsWrite, uint8_t userLevel);
inline constexpr uint8_t kZorServiceUserLevel = 127;

// The factory-calibration remote mode belongs to the service level only.
TRemoteModeEnTypes ZorRemoteModesForLevel(TRemoteModeEnTypes current, uint8_t userLevel);

// Parameter marks ------------------------------------------------------------------------
// Normal and info parameters are the ones read from and saved to the device as a whole.
bool ZorParamReadAsWhole(const TParameterItems& items, int index);
// Clears the download/upload marks and the engine's checks, then marks and
// checks every used item of the normal and info groups. Returns how many.
int ZorMarkWholeReadParameters(TParameterItems* items, THART_ZorGeneric* engine);
// The engine's checks are cleared; every used item marked for download gives
// its value to the engine's table and is checked there. Returns how many.
int ZorCopyMarkedParametersToEngine(const TParameterItems* items, THART_ZorGeneric* engine);
// Marked items accept their values and lose their checks; then no item keeps a mark.
void ZorFinishParameterTransfer(TParameterItems* items);
// After a read: the items it read hold the device's values already; an edit
// still waiting keeps its check, the others lose it, and no item keeps a mark.
void ZorFinishParameterRead(TParameterItems* items);
// Marks the items of these numbers for the transfer that reads or writes them.
void ZorMarkForTransfer(TParameterItems* items, int first, int last);
// Marks every used item the user checked for download.
int ZorMarkCheckedForDownload(TParameterItems* items);
// After a file load: a loaded value shown as the device's is no change (not
// checked, not marked), as when it is typed; the others are changes.
void ZorSettleLoadedValues(TParameterItems* items);
// What a settings file of the window holds: with allShown every parameter that
// has a row in the parameters list, otherwise the used, writable normal and
// info parameters. The old marks go; returns how many are marked for the save.
int ZorMarkSettingsFileParameters(TParameterItems* items, bool allShown);
// The download/upload marks of every item, in list order: a settings file save
// uses the marks for its own choice and gives the user's back afterwards.
std::vector<bool> ZorMarksOf(const TParameterItems* items);
void ZorRestoreMarks(TParameterItems* items, const std::vector<bool>& marks);
// A used item of the device's table holds a value the device has not taken
// (changed and neither sent nor read back since).
bool ZorAnyValueUnsettled(const TParameterItems* items);
// The parameters the engine's last answer brought: the one of a parameter read
// or write (131, 132), or the ten of a parameter-table page (144); with
// describedOnly only the page's entries the device describes (an attribute).
std::vector<int> ZorParamsOfLastAnswer(const THART_ZorGeneric* engine, bool describedOnly);
// The one rule of every path a value the device reported takes into a list
// (the node's table, the parameters list, the engine's record after a read or
// write): the value (a four-character text parameter keeps its kind), status,
// unit text and code and attribute go into the item in one notice. The value
// is the device's: an edit waiting to be sent stays in front of it (with its
// refusal), unless it shows as the device's value, which then is no change.
// alsoEach (when set) runs on the item inside the same bracket.
void ZorTakeReportedParam(TParameterItem* item, const THART_ZorGenericParamItem& record,
                          const std::function<void(TParameterItem*)>& alsoEach = {});
// Every described parameter the engine's last answer brought, by that rule.
void ZorTakeReportedParams(const THART_ZorGeneric* engine, TParameterItems* items,
                           const std::function<void(TParameterItem*)>& alsoEach = {});
// The engine's record of one parameter into the list, by that rule.
void ZorEngineParamToItems(const THART_ZorGeneric* engine, int number, TParameterItems* items);
// A digit edit of a model window: true only when the value was stored and
// really changed; the item is then checked and marked for download, unless
// it went back to the device's value (ZorEditParamValue).
bool ZorSetParameterValueATDigit(TParameterItems* items, int number, int digit, float value);

// A user's edit of a parameter, from whichever page of a programming window.
enum TZorParamEdit : uint8_t {
    zpe_Changed,     // a change waiting to be sent: checked and marked for download
    zpe_DeviceValue, // back to what the device holds: no change any more
    zpe_Same,        // the value the item holds already: nothing happens
    zpe_Refused,     // beyond the item's limits: nothing happens
};
// The value as every page shows it: rounded once to the item's decimals
// (halves away from zero); whole numbers truncated.
double ZorShownParamValue(const TParameterItem& item, double value);
// The same for the list's parameter of that number (the value as given without one).
double ZorShownParamValueOf(const TParameterItems* items, int number, double value);
// The item shows the two values alike.
bool ZorShowsAlike(const TParameterItem& item, double a, double b);
// The edit rule of every page: the item takes the value as shown, and it is a
// change only while it shows otherwise than the device's value (the item's
// last accepted one). A new value drops the device's last answer (status).
TZorParamEdit ZorEditParamValue(TParameterItem* item, double value);

// The list of a holder (null without one). Windows that cannot include the
// list's header (it clashes with the newer parameter model's) go through these.
TParameterItems* ZorHolderItems(TParameterHolder* holder);
TParameterItem* ZorItemByNumber(TParameterItems* items, int number);
int ZorMarkedCount(const TParameterItems* items);
int ZorCheckedCount(const TParameterItems* items);
void ZorClearMarks(TParameterItems* items);
// The values read are the saved ones now, and nothing stays marked.
void ZorAcceptAllValues(TParameterItems* items);
// Only these parameters hold what the device has now: their values are the
// saved ones and they lose their marks; every other item keeps its own.
void ZorAcceptValuesOf(TParameterItems* items, const std::vector<int>& numbers);
// The values the device holds of these parameters (their items' last
// accepted ones), taken before a Send writes them.
std::map<int, float> ZorDeviceValuesOf(const TParameterItems* items, const std::vector<int>& numbers);
// These parameters' values went and were undone by the device: it holds the
// values it had before (deviceValues), so each stays a change waiting to be
// sent, marked as before the Send, and no answer of the undone write shows.
void ZorKeepValuesChanged(TParameterItems* items, const std::vector<int>& numbers, const std::map<int, float>& deviceValues);
void ZorSetItemStatus(TParameterItems* items, int number, const QString& text);
// A read of a part brought these parameters: they lose their marks, and an
// edit of one still waiting keeps its check.
void ZorSettleReadValues(TParameterItems* items, const std::vector<int>& numbers);
// A typed value the parameter's limits refuse: the list holds it as the change
// waiting (the list's own limits do not stop it), its status and refusal the
// reason, so every page shows it alike and a Send refuses it.
void ZorHoldRefusedValue(TParameterItems* items, int number, double value, const QString& reason);
// Why the device refused the parameter's value (empty: it took it).
void ZorSetValueRefusal(TParameterItems* items, int number, const QString& reason);
// Checks in the engine the marked items (a read of what the user marked). Returns how many.
int ZorCheckMarkedInEngine(const TParameterItems* items, THART_ZorGeneric* engine);

// Calls back on every value change of one parameter; binding another number moves it.
class TZorParamValueWatch {
public:
    TZorParamValueWatch();
    ~TZorParamValueWatch();
    TZorParamValueWatch(const TZorParamValueWatch&) = delete;
    TZorParamValueWatch& operator=(const TZorParamValueWatch&) = delete;
    // False when the list has no such parameter (nothing is watched then).
    bool Bind(TParameterItems* items, int number, std::function<void(TParameterItem*)> onChange);
    void Unbind();
    TParameterItem* Item() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Password step ----------------------------------------------------------------------------
// Asks for the password of a locked device; false when the user cancelled.
// The asker returns false for Cancel and the number on OK.
using TZorPasswordAsker = std::function<bool(uint16_t& password)>;
bool ZorPasswordCheck(THART_ZorGeneric* engine, const TZorPasswordAsker& ask);

// Linearisation table at Send --------------------------------------------------------------
QString ZorTableChangedQuestionText();
QString ZorTableFillingWrongText();

// Parameters at Send -------------------------------------------------------------------------
// A used entry of the window's list that is one of the device's parameters.
struct TZorSendParam {
    int Index = -1;  // in the list
    int Number = -1; // the device's parameter number
    double Value = 0;
    bool Marked = false;  // marked for download
    bool Checked = false; // the user's tick in the list
    uint8_t UnitCode = 0; // of the value, 0 when it has none
    QString Name;         // the parameter's name in the list
    int Decimals = 3;     // as its box shows the value
    QString Unit;         // the unit it is shown in, empty when it has none
    double DeviceValue = 0; // what the device holds (its last answer)
    // A digit-coded value: segment d is (value / SegmentWeight[d]) modulo
    // SegmentSpan[d] (0: no modulo, the rest); weight 0: no such segment.
    // ChangedSegments (bit d) are the ones the user changed: when others
    // stay, they go as the device answers just before the write.
    std::array<int, 4> SegmentWeight {};
    std::array<int, 4> SegmentSpan {};
    uint8_t ChangedSegments = 0;
    bool operator==(const TZorSendParam&) const = default;
};

// Some segments of a digit-coded value changed, not all: the others must be
// the device's as it holds them when the value is written.
bool ZorSendKeepsSegments(const TZorSendParam& p);
// The segments (bit d) in which p.Value differs from p.DeviceValue.
uint8_t ZorChangedSegments(const TZorSendParam& p);
// The value to write: the changed segments of p.Value, the others of the
// device's value just read.
double ZorWithDeviceSegments(const TZorSendParam& p, double device);
// The used items whose numbers are entries of the device's table, in list order.
std::vector<TZorSendParam> ZorSendParams(const TParameterItems* items);
// The parameters a Send writes: their items are marked for download (their
// values are accepted when the transfer ends), the engine's checks are
// replaced by them and their values go into its table. Returns how many.
int ZorSendParamsToEngine(TParameterItems* items, THART_ZorGeneric* engine, const std::vector<TZorSendParam>& params);
