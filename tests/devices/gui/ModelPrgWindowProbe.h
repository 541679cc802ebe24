#pragma once
// What the model window tests read and do on the newer parameter model and
// its bound controls, kept apart from the flat list's header (the two
// cannot meet in one file).
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

class QObject;
class QWidget;
class THARTZorModelPrgWForm;
class TPHCustomComboBox;
class TMyPHSpinEditCustom;
class TVMT_OnOffWitRPanelListWTP_FrameV3;

namespace modelprobe {
double ModelValue(THARTZorModelPrgWForm& w, int number);
bool AnyModelValueChanged(THARTZorModelPrgWForm& w);
// The model's item of the parameter holds a value not yet taken by the device.
bool ModelValueChanged(THARTZorModelPrgWForm& w, int number);
int AccessLevel(THARTZorModelPrgWForm& w);
// The parameters whose newer-model item shows other than the flat list holds
// (value, change, refusal), a line each; empty when the model shows the list's.
QStringList ModelDiffersFromList(THARTZorModelPrgWForm& w);
// The stores ("list", "model") in the order their item of the parameter announced a change while
// act ran; an entry says so where the model showed another value than the list at that moment.
QStringList StoresChangedBy(THARTZorModelPrgWForm& w, int number, const std::function<void()>& act);
// The bound spin edit of a parameter on a page; null when there is none.
TMyPHSpinEditCustom* SpinOf(QWidget* page, int number);
void SetSpin(TMyPHSpinEditCustom* spin, double value); // as the user types it
double SpinValue(TMyPHSpinEditCustom* spin);
// The user's pick of the entry with this value; false when there is none.
bool Pick(TPHCustomComboBox* box, int value);
// The distance unit (parameter 4) as the device's answer brings it into the list.
bool SetDistanceUnit(THARTZorModelPrgWForm& w, const QString& unit, int code);
// Clicks the error-mask box at this position of the page; false without one.
bool ClickErrorMaskBox(QWidget* page, int index);
// The user unit's name in the model (an edit, as the parameter page makes it).
bool SetUserUnitName(THARTZorModelPrgWForm& w, const QString& name);
// The text of the device's own unit 249 in the engine's unit table; empty without one.
QString DeviceUnit249Text(THARTZorModelPrgWForm& w);

// The OC-Table page's table, in device units.
struct TTablePoint {
    double in = 0, out = 0;
};
int TableCount(THARTZorModelPrgWForm& w);
// Each row's cells of these columns (the list's column tags), as the OC-Table page's list shows them.
QStringList TableListRows(TVMT_OnOffWitRPanelListWTP_FrameV3* f, std::initializer_list<int> tags);
TTablePoint TablePoint(THARTZorModelPrgWForm& w, int row);
// A point's user values, as its row in the list shows them.
TTablePoint UserTablePoint(THARTZorModelPrgWForm& w, int row);
// Presses the OC-Table page's Get button.
bool ReadTable(THARTZorModelPrgWForm& w);
// The page's calculation mode set to the table (parameter 40), as the user picks it.
bool UseTable(THARTZorModelPrgWForm& w);
// The unit panel's four choices as shown: source kind and unit, output kind and unit.
QStringList TablePanelTexts(THARTZorModelPrgWForm& w);
// Opens the point editor on this row, as a double click does; the message
// service's form runner answers it (AnswerPointEdit).
bool EditTablePoint(THARTZorModelPrgWForm& w, int row);
// Answers the point editor with these values and OK, the user values or, with
// deviceData, the device values ("Device data edit mode On" checked); -1 for
// any other form.
int AnswerPointEdit(QObject* form, double source, double output, bool deviceData = false);
// "Calc. table values" of the unit panel.
bool CalcTableValues(THARTZorModelPrgWForm& w);
// Ctrl+Insert in the OC-Table page's list: the point editor opens for a new
// point (answered by AnswerPointEdit); false while the list is disabled.
bool AddTablePoint(THARTZorModelPrgWForm& w);
QString TablePointStatus(THARTZorModelPrgWForm& w, int row);
bool TablePointWrong(THARTZorModelPrgWForm& w, int row);
bool TablePointDownloaded(THARTZorModelPrgWForm& w, int row);
// The point is marked as a change waiting to be sent (no tick).
bool TablePointChanged(THARTZorModelPrgWForm& w, int row);
// The table's device output unit code.
int TableOutputUnitCode(THARTZorModelPrgWForm& w);
// The point's device values are known: not waiting for the calculation of values typed.
bool TablePointDevValuesKnown(THARTZorModelPrgWForm& w, int row);
// The Send, Del All and Save buttons of the OC-Table page's frame and of the
// advanced table page's frame.
struct TTableButtons {
    bool send = false, delAll = false, save = false;
};
TTableButtons OCTableButtons(THARTZorModelPrgWForm& w);
TTableButtons AdvancedTableButtons(THARTZorModelPrgWForm& w);
// The unit panel's kinds as the user picks them (source 1 distance, 2 level;
// output 1 volume, 2 free volume).
bool SetTableKinds(THARTZorModelPrgWForm& w, int source, int output);
// The OC-Table page's "Calculation Mode:" entries and the one shown.
QStringList CalculationModeEntries(THARTZorModelPrgWForm& w);
QString CalculationModeText(THARTZorModelPrgWForm& w);
} // namespace modelprobe
