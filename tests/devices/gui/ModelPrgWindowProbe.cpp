/*
 * Gives the window tests plain functions to read and drive the model window: numbers, strings and
 * bools go in and out, and the window's own types stay behind them. Parameter probes look the item
 * up by number in the window's parameter holder, and some set it against the flat list that
 * w.Items() returns. Table probes reach the rows through the frame on the window, by way of
 * Table(). Actions go through the bound controls where there is one, so the handlers behind a
 * click or a pick run too. Nothing is kept between calls; a missing item, frame or row gives a
 * fallback result.
 */
#include "ModelPrgWindowProbe.h"

#include "controls/MyPHComboBoxView.h"
#include "controls/MyPHSpinEditView.h"
#include "core/MSpecUnitCodeTable.h"
#include "core/ParameterHolderV3.h"
#include "devices/ZorGenericPrgRules.h"
#include "devices/ZorModelEngine.h"
#include "devices/ZorOldModelAccess.h"
#include "windows/ErrorMaskCheckBoxView.h"
#include "echomap/gui/PressKey.h"

#include <QApplication>
#include "devices/HARTZorModelPrgWindowForm.h"
#include "files/V3VMTEditForm.h"
#include "files/VMTListWTPanelV3Frame.h"
#include "controls/VMTableListView.h"
#include "tables/VMTContainerV3.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>

#include <cmath>

namespace modelprobe {

// A parameter the model does not have reads as -1e9, so a wrong number shows up as an absurd value
// instead of a null access.
double ModelValue(THARTZorModelPrgWForm& w, int number)
{
    TRealParamItem* r = w.ParameterHolderV3()->Parameters()->RealParameterItems()->GetItemByParamNumberID(number);
    return r ? r->Value() : -1e9;
}

bool AnyModelValueChanged(THARTZorModelPrgWForm& w)
{
    return w.ParameterHolderV3()->Parameters()->IsAnyParamValueChanged(true);
}

// False has two meanings here: the item is unchanged, or the model has no such item.
bool ModelValueChanged(THARTZorModelPrgWForm& w, int number)
{
    TRealParamItem* r = w.ParameterHolderV3()->Parameters()->RealParameterItems()->GetItemByParamNumberID(number);
    return r && r->ValueChanged();
}

// Walks the model's real items and looks each one up in the list by parameter number. Parameters
// that exist only in the list are therefore not reported.
QStringList ModelDiffersFromList(THARTZorModelPrgWForm& w)
{
    QStringList out;
    TRealParamItems* reals = w.ParameterHolderV3()->Parameters()->RealParameterItems();
    for (int i = 0; i < reals->Count(); ++i) {
        const TRealParamItem* real = reals->GetItem(i);
        TZorOldItemState held;
        // Items that are unused, absent from the list or held there as text have no number to
        // compare, so they are passed over.
        if (!real || !real->Used() || !ZorReadOldItem(w.Items(), real->ParameterNumberID(), held) || held.TextItem)
            continue;
        QString refusal;
        // The model keeps refusals on its sub items, up to four to a parameter. The first one that
        // is not empty stands for the whole parameter, and the loop stops there.
        for (int d = 0; d < 4 && refusal.isEmpty(); ++d)
            if (const TBaseParamItem* sub = real->GetParamSubItem(d))
                refusal = sub->ValueRefusal();
        // The model's value is narrowed to float before it is compared with the list's. The
        // tolerance is relative, with a floor: a held 1000 allows a difference of 0.001, a held
        // 0.2 allows 0.000001. A NaN on either side makes this comparison false, so by value alone
        // it is not reported; the change flag and the refusal still count.
        if (std::abs(float(real->Value()) - held.Value) > 1e-6f * std::max(1.0f, std::abs(held.Value))
            || real->ValueChanged() != held.Changed || refusal != held.Refusal)
            out << QStringLiteral("P%1: model %2 changed=%3 '%4', list %5 changed=%6 '%7'")
                       .arg(real->ParameterNumberID())
                       .arg(real->Value())
                       .arg(real->ValueChanged())
                       .arg(refusal)
                       .arg(held.Value)
                       .arg(held.Changed)
                       .arg(held.Refusal);
    }
    return out;
}

// Listens to both stores while act runs and logs their notices into one list, so the order of the
// entries is the order of the notices. A store that announces twice appears twice.
QStringList StoresChangedBy(THARTZorModelPrgWForm& w, int number, const std::function<void()>& act)
{
    // The order of the notices, and at each of them whether the model shows
    // another value than the list's (it keeps none of its own, so it never should).
    QStringList order;
    // This compares all the parameters, not just the watched one, so an entry can also be marked
    // because some other parameter differs at that moment.
    const auto lags = [&] { return !ModelDiffersFromList(w).isEmpty(); };
    TZorOldItemsWatch list;
    list.Bind(w.Items(), [&](int n) {
        if (n == number)
            order << (lags() ? QStringLiteral("list (the model shows another value)") : QStringLiteral("list"));
    });
    TParameterItemsPHV3EventLink link;
    link.OnItemChanged = [&](TObject*, TBaseParamItem* item) {
        // The notice may come from a sub item, so it is traced to its real parameter before the
        // numbers are compared. A notice without an item is ignored.
        if (const TRealParamItem* real = item ? item->MyRealParamItem() : nullptr; real && real->ParameterNumberID() == number)
            order << (lags() ? QStringLiteral("model (another value than the list's)") : QStringLiteral("model"));
    };
    // Both listeners write to locals of this function, so they are attached just around act and
    // must be detached before the return.
    w.ParameterHolderV3()->RegisterLink(&link);
    act();
    w.ParameterHolderV3()->UnRegisterLink(&link);
    list.Unbind();
    return order;
}

int AccessLevel(THARTZorModelPrgWForm& w)
{
    return int(w.ParameterHolderV3()->ActualUserTypeAccessLevel());
}

// The standard spin boxes of the page are collected first and each is then cast to the bound type;
// the first one bound to the number is returned.
TMyPHSpinEditCustom* SpinOf(QWidget* page, int number)
{
    // The bound spin edits have no meta-object of their own: findChildren cannot tell them.
    for (QDoubleSpinBox* d : page->findChildren<QDoubleSpinBox*>())
        if (auto* s = dynamic_cast<TMyPHSpinEditCustom*>(d); s && s->CPHSettings()->ParameterNumberID() == number)
            return s;
    return nullptr;
}

void SetSpin(TMyPHSpinEditCustom* spin, double value)
{
    spin->setValue(value);
}

double SpinValue(TMyPHSpinEditCustom* spin)
{
    return spin->value();
}

// Entries carry their value at the end of the text, as in "name=2". The equals sign is part of the
// search, so 2 matches "=2" but not "=12". The first match wins, and without one the box is left
// as it was.
bool Pick(TPHCustomComboBox* box, int value)
{
    const QString suffix = QStringLiteral("=%1").arg(value);
    const QStringList items = box->Items();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].endsWith(suffix)) {
            box->setCurrentIndex(i);
            // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is
            // emitted by hand. It goes out even when the entry was already the current one.
            emit box->activated(i);
            return true;
        }
    return false;
}

// The unit is written to the list but read back from the model, so true means that the change has
// come through to the model's item.
bool SetDistanceUnit(THARTZorModelPrgWForm& w, const QString& unit, int code)
{
    TRealParamItem* r = w.ParameterHolderV3()->Parameters()->RealParameterItems()->GetItemByParamNumberID(4);
    TParameterItem* item = ZorItemByNumber(w.Items(), 4);
    if (!r || !item || !w.ModelEngine())
        return false;
    // As the device's answer brings it: the list takes the unit, every page shows it.
    THART_ZorGenericParamItem record = w.ModelEngine()->GetParam(4);
    // The record starts from what the engine gives for parameter 4, and just the unit's text and
    // code are replaced.
    record.Dim = unit;
    record.DimCode = uint8_t(code);
    ZorTakeReportedParam(item, record);
    return r->ValueUnitCode() == code;
}

// The index counts the boxes in the order findChildren returns them, starting at 0.
bool ClickErrorMaskBox(QWidget* page, int index)
{
    const QList<TMyErrorMasksCheckBox*> boxes = page->findChildren<TMyErrorMasksCheckBox*>();
    if (index < 0 || index >= boxes.size())
        return false;
    boxes[index]->click();
    // Lets events already queued by the click run before the caller looks at the result.
    QApplication::processEvents();
    return true;
}

bool SetUserUnitName(THARTZorModelPrgWForm& w, const QString& name)
{
    TRealParamItem* r = w.ParameterHolderV3()->Parameters()->RealParameterItems()->GetItemByParamNumberID(510);
    return r && r->SetValueInStr(name);
}

QString DeviceUnit249Text(THARTZorModelPrgWForm& w)
{
    THART_ZorModelEngine* e = w.ModelEngine();
    // The table is cast to the one-device type; with a table of another type the result is the
    // empty string.
    auto* own = e ? dynamic_cast<THMSUnitCodeTableOneDevice*>(e->UnitCodeTable()->ManufacturerSpecificUnitCodeTable()) : nullptr;
    THMSUnitCodeTItem* unit = own && own->UnitCodeTable() ? own->UnitCodeTable()->TableItems()->FindItemByUnitCode(249) : nullptr;
    return unit ? unit->UnitStr() : QString();
}

namespace {
TVMTableItems_V3* Table(THARTZorModelPrgWForm& w)
{
    TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
    return f && f->VMT_Holders() ? f->VMT_Holders()->VMTable() : nullptr;
}

TTablePoint PointOf(THARTZorModelPrgWForm& w, int row, TVMTColumn in, TVMTColumn out)
{
    TVMTableItems_V3* t = Table(w);
    // A missing table or row gives NaN for both values. NaN equals nothing, so an equality check
    // on such a point fails.
    if (!t || row < 0 || row >= t->Count())
        return {std::nan(""), std::nan("")};
    return {t->Items(row)->Value(in), t->Items(row)->Value(out)};
}
} // namespace

int TableCount(THARTZorModelPrgWForm& w)
{
    // -1 means there is no table, while 0 is a table without rows.
    TVMTableItems_V3* t = Table(w);
    return t ? t->Count() : -1;
}

TTablePoint TablePoint(THARTZorModelPrgWForm& w, int row)
{
    return PointOf(w, row, vmtcInput, vmtcOutput);
}

bool ReadTable(THARTZorModelPrgWForm& w)
{
    TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
    if (!f || !f->GetButton()->isEnabled())
        return false;
    // True says that the button was pressed, not that the reading has finished.
    f->GetButton()->click();
    return true;
}

bool UseTable(THARTZorModelPrgWForm& w)
{
    TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
    if (!f)
        return false;
    // The pick is made only when the table is off. Its own result is not used; the check box read
    // afterwards decides the answer.
    if (!f->VMTOnStateCheckBox->isChecked())
        Pick(f->CalculationModeVMTOnOff, 1);
    return f->VMTOnStateCheckBox->isChecked();
}

TTablePoint UserTablePoint(THARTZorModelPrgWForm& w, int row)
{
    return PointOf(w, row, vmtcUserInput, vmtcUserOutput);
}

QStringList TablePanelTexts(THARTZorModelPrgWForm& w)
{
    TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
    if (!f)
        return {};
    return {f->SourceOszlopSettingseComboBox->currentText(), f->SourceUnitPHComboBox->currentText(),
            f->OutputOszlopSettingsComboBox->currentText(), f->OutputUnitPHComboBox->currentText()};
}

bool EditTablePoint(THARTZorModelPrgWForm& w, int row)
{
    TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
    if (!f || !f->VMTableListView->isEnabled() || row < 0 || row >= TableCount(w))
        return false;
    f->VMTableListView->SetSelected(row);
    f->VMTableListView->StartEditItem();
    return true;
}

int AnswerPointEdit(QObject* form, double source, double output, bool deviceData)
{
    auto* e = qobject_cast<TV3VMTEditForm*>(form);
    if (!e)
        return -1;
    // The form runs unshown: the box is clicked as a click would.
    if (deviceData != e->DevValueEditModeOnCheckBox->isChecked() && !e->DevValueEditModeOnCheckBox->isHidden())
        e->DevValueEditModeOnCheckBox->click();
    // The values go in after the edit mode has been set, since the mode decides whether they are
    // taken as user or device values. isHidden is true only for a box that was hidden explicitly,
    // so it works on a form that is not shown; with such a box the form's mode stays as it is.
    e->SourceValueSpE->setValue(source);
    e->OutputValueSpE->setValue(output);
    e->OkGomb->click();
    return e->result();
}

bool CalcTableValues(THARTZorModelPrgWForm& w)
{
    TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
    if (!f || !f->VMTCalcGomb->isEnabled())
        return false;
    f->VMTCalcGomb->click();
    return true;
}

bool AddTablePoint(THARTZorModelPrgWForm& w)
{
    TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
    if (!f || !f->VMTableListView->isEnabled())
        return false;
    f->VMTableListView->setFocus();
    PressKey(f->VMTableListView, Qt::Key_Insert, Qt::ControlModifier);
    return true;
}

QString TablePointStatus(THARTZorModelPrgWForm& w, int row)
{
    TVMTableItems_V3* t = Table(w);
    return t && row >= 0 && row < t->Count() ? t->Items(row)->Status() : QString();
}

// This and the two state probes after it each compare the row's single state with one constant, so
// at most one of them is true for a row. All three are false when the row does not exist.
bool TablePointWrong(THARTZorModelPrgWForm& w, int row)
{
    TVMTableItems_V3* t = Table(w);
    return t && row >= 0 && row < t->Count() && t->Items(row)->ItemState() == BTItemS_ItemValueWrong;
}

bool TablePointDownloaded(THARTZorModelPrgWForm& w, int row)
{
    TVMTableItems_V3* t = Table(w);
    return t && row >= 0 && row < t->Count() && t->Items(row)->ItemState() == BTItemS_ItemValueDownloadedOk;
}

bool TablePointChanged(THARTZorModelPrgWForm& w, int row)
{
    TVMTableItems_V3* t = Table(w);
    return t && row >= 0 && row < t->Count() && t->Items(row)->ItemState() == BTItemS_ItemValueChanged;
}

// The frame is used without a null check, so the caller must pass an existing one. Cells are
// joined by one space, in the order of the tags; an empty cell therefore leaves two spaces in a
// row.
QStringList TableListRows(TVMT_OnOffWitRPanelListWTP_FrameV3* f, std::initializer_list<int> tags)
{
    QStringList rows;
    TVMTableListModel* m = f->VMTableListView->Model();
    for (int row = 0; row < m->rowCount(); ++row) {
        QStringList cells;
        for (int tag : tags)
            cells << m->CellText(row, tag);
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

bool TablePointDevValuesKnown(THARTZorModelPrgWForm& w, int row)
{
    TVMTableItems_V3* t = Table(w);
    return t && row >= 0 && row < t->Count() && !t->Items(row)->DevValuesUnknown();
}

int TableOutputUnitCode(THARTZorModelPrgWForm& w)
{
    TVMTableItems_V3* t = Table(w);
    return t ? t->ColumnUnit(vmtcOutput).Code : -1;
}

namespace {
TTableButtons ButtonsOf(const TVMTList_FrameV3* f)
{
    // Without a frame or a Send button all three flags stay false, which reads the same as three
    // disabled buttons.
    if (!f || !f->SendButton())
        return {};
    return {f->SendButton()->isEnabled(), f->DelAllButton()->isEnabled(), f->SaveButton()->isEnabled()};
}
} // namespace

TTableButtons OCTableButtons(THARTZorModelPrgWForm& w)
{
    return ButtonsOf(w.VMT_OnOffWitRPanelListWTP_Frm);
}

TTableButtons AdvancedTableButtons(THARTZorModelPrgWForm& w)
{
    return ButtonsOf(w.VMT_FrmV3);
}

bool SetTableKinds(THARTZorModelPrgWForm& w, int source, int output)
{
    TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
    // The source is picked first. If it has no such entry the output is not touched, but a source
    // already picked stays when the output pick fails.
    return f && Pick(f->SourceOszlopSettingseComboBox, source) && Pick(f->OutputOszlopSettingsComboBox, output);
}

QStringList CalculationModeEntries(THARTZorModelPrgWForm& w)
{
    TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
    // These are the entries Pick searches, with the value at the end of each.
    return f ? f->CalculationModeVMTOnOff->Items() : QStringList();
}

QString CalculationModeText(THARTZorModelPrgWForm& w)
{
    TVMT_OnOffWitRPanelListWTP_FrameV3* f = w.VMT_OnOffWitRPanelListWTP_Frm;
    return f ? f->CalculationModeVMTOnOff->currentText() : QString();
}

} // namespace modelprobe
