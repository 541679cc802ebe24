/*
 * Brings the different ways the window's pages show one parameter down to a common TMark, so a
 * test can edit on one page, press Send or Apply on another and compare what each of them
 * displays. Edits go in as key presses, Press starts the transfer and waits for the window to go
 * idle, and WritesFrom and DataOf then look at the line's requests from a given index. Take that
 * index from the request count before pressing, or earlier traffic is counted too. Several helpers
 * switch the mode and the page in front as a side effect, so what is visible depends on the last
 * call.
 */
#pragma once
// The one-value window tests' fixture: a model programming window on the
// simulator's line, its pages' boxes, marks and buttons as the user finds them.
#include "ModelPrgWindowLine.h"
#include "ParamWriteFrames.h"
#include "common/TypedNumberCases.h"
#include "controls/MyBaseControlWithPHForDTMView.h"
#include "controls/EchoInfoParamListView.h"
#include "controls/MyPHComboBoxView.h"
#include "controls/MyPHSpinEditView.h"
#include "core/TextFormat.h"
#include "devices/ZorOldModelAccess.h"
#include "echomap/P350EchoListMapFrame.h"
#include "echomap/P350EchoListMapWForm.h"
#include "echomap/ThresholdSettingsItemEditFrame.h"
#include "files/ParameterEditForm.h"
#include "files/ParameterRowsModel.h"
#include "files/ParametersFrame.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/DevIDAndInfoFrame.h"
#include "windows/DeviceInfoBoxFrame.h"
#include "windows/GenMeasWinRules.h"
#include "windows/IdentityMarkView.h"
#include "windows/gui/TypeKeys.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A mark as every page shows it.
enum class TMark { Device, Changed, Refused, Other };

// There is no default label, so a compiler that warns about unhandled enumerators points here when
// TMark grows; the empty string is left for a value outside the enum.
inline const char* MarkName(TMark m)
{
    switch (m) {
    case TMark::Device: return "device";
    case TMark::Changed: return "changed";
    case TMark::Refused: return "refused";
    case TMark::Other: return "other";
    }
    return "";
}

// Three looks have a mark of their own and the rest become Other. That includes tmi_NotValid,
// which is not taken for Refused, and the tmi_Empty that BasicLook gives when a parameter has no
// line, so a missing box cannot pass for Device.
inline TMark MarkOfLook(TMyImageIndexType look)
{
    switch (look) {
    case tmi_Valid: return TMark::Device;
    case tmi_Changed: return TMark::Changed;
    case tmi_Refused: return TMark::Refused;
    default: return TMark::Other;
    }
}

// The pages a change is made on, and the pages whose Send or Apply is pressed.
enum class TEditPage { BasicBox, ParametersDialog, EchoPage, IdentityFrame };
// The identity page has no entry here, so Press cannot send from it.
enum class TSendPage { BasicSend, ParametersSend, EchoApply };

inline const char* PageName(TEditPage p)
{
    switch (p) {
    case TEditPage::BasicBox: return "a basic box";
    case TEditPage::ParametersDialog: return "the Parameters dialog";
    case TEditPage::EchoPage: return "the echo page";
    case TEditPage::IdentityFrame: return "the identity page";
    }
    return "";
}

inline const char* PageName(TSendPage p)
{
    switch (p) {
    case TSendPage::BasicSend: return "the basic Send";
    case TSendPage::ParametersSend: return "the Parameters Send";
    case TSendPage::EchoApply: return "the echo Apply";
    }
    return "";
}

class ModelWindowOneValue : public ModelPrgWindowLine {
protected:
    // Numbers as the user types them, with the locale's decimal separator.
    static QString Typed(const char* number) { return QString::fromLatin1(number).replace(QLatin1Char('.'), QLocale().decimalPoint()); }

    // The basic page's box of a parameter, its page shown.
    static TMyPHSpinEditCustom* BasicBox(THARTZorModelPrgWForm& w, int number)
    {
        w.SetBasicAdvancedMode(true);
        TMyPHSpinEditCustom* spin = SpinOf(&w, number);
        if (!spin)
            return nullptr;
        // Climbs from the box towards the window: the page is the widget whose direct parent is
        // the page stack. Comparing with DevicePrgPageControl passes over any other stacked widget
        // on the way.
        for (QWidget* page = spin; page && page != &w; page = page->parentWidget())
            if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget()); stack == w.DevicePrgPageControl)
                stack->setCurrentWidget(page);
        return spin;
    }
    // A number box takes the keys with Return; a text field as they come (its
    // Return would press the window's default button).
    static void TypeInto(QWidget* edit, const QString& text)
    {
        edit->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(edit)) {
            line->selectAll();
            Type(edit, text);
            return;
        }
        // Selecting first makes the keys replace the old value instead of being added to it.
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(edit))
            spin->selectAll();
        Type(edit, text);
        Key(edit, Qt::Key_Return);
    }
    // The basic page's choice box of a parameter's digit.
    static TPHCustomComboBox* BasicCombo(THARTZorModelPrgWForm& w, int number, TParamDigitSType digit)
    {
        // One parameter can have a box for each of its digits, so the number alone would not
        // single one out. Unlike BasicBox, this leaves the mode and the page as they are.
        for (QWidget* c : w.findChildren<QWidget*>())
            if (auto* box = dynamic_cast<TPHCustomComboBox*>(c); box && box->CPHSettings()
                && box->CPHSettings()->ParameterNumberID() == number && box->CPHSettings()->ParameterDigit() == digit)
                return box;
        return nullptr;
    }
    static TMyImageIndexType BasicLook(THARTZorModelPrgWForm& w, int number)
    {
        // Starts at the spin box itself and stops at the nearest enclosing line. Without a spin
        // box the loop does not run and the result is tmi_Empty.
        for (QWidget* p = SpinOf(&w, number); p; p = p->parentWidget())
            if (auto* line = dynamic_cast<TMyBaseControlForDTM*>(p))
                return line->StateImage()->ShownState();
        return tmi_Empty;
    }
    static TMark BasicMark(THARTZorModelPrgWForm& w, int number) { return MarkOfLook(BasicLook(w, number)); }
    static QString BasicHint(THARTZorModelPrgWForm& w, int number)
    {
        // An empty result can mean a line without a hint as well as no line at all; BasicLook
        // tells the two apart if the line shows a picture.
        for (QWidget* p = SpinOf(&w, number); p; p = p->parentWidget())
            if (auto* line = dynamic_cast<TMyBaseControlForDTM*>(p))
                return line->StateImage()->toolTip();
        return QString();
    }

    // The Advanced "Parameters" list.
    static const TParameterRow* Row(THARTZorModelPrgWForm& w, int number)
    {
        // The pointer refers to the model's own row, so fetch it again after anything that may
        // reload the list.
        const int r = w.Parameters_Frm->Rows()->RowOfNumber(number);
        return r < 0 ? nullptr : &w.Parameters_Frm->Rows()->Row(r);
    }
    static TMark ListMark(THARTZorModelPrgWForm& w, int number)
    {
        const TParameterRow* row = Row(w, number);
        if (!row)
            return TMark::Other;
        // With no pending change the status text decides: empty or "OK!" counts as the device's
        // value, other text as Other. With a pending change the row's red colour separates Refused
        // from Changed.
        if (row->Changed.isEmpty())
            return row->Status.isEmpty() || row->Status == QLatin1String("OK!") ? TMark::Device : TMark::Other;
        return w.Parameters_Frm->Rows()->RowRed(w.Parameters_Frm->Rows()->RowOfNumber(number)) ? TMark::Refused
                                                                                              : TMark::Changed;
    }
    // The parameter's edit dialog: the keys typed into its box, then Ok; what the box showed.
    QString EditInDialog(THARTZorModelPrgWForm& w, int number, const QString& keys)
    {
        w.SetBasicAdvancedMode(false);
        w.DevicePrgPageControl->setCurrentWidget(w.ParamtetersTabSheet);
        QString shown;
        // The handler captures locals by reference, so it must not outlive this call; that is why
        // OtherForm is cleared below. A handler the test had set before is lost as well.
        OtherForm = [&](QObject* object) -> int {
            auto* edit = qobject_cast<TParameterEditForm*>(object);
            if (!edit)
                return -1;
            // The cast is unchecked: call this only for parameters whose value edit is a spin box.
            auto* box = static_cast<QAbstractSpinBox*>(edit->ValueEdit());
            typednumbers::TypeOver(box, keys.toLatin1().constData());
            // Read after typing and before Ok, so the caller gets what the box made of the keys,
            // not the stored value.
            shown = box->text();
            QTest::mouseClick(edit->OkButton(), Qt::LeftButton);
            return edit->result();
        };
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(w.Parameters_Frm->SelectParameter(number));
        w.Parameters_Frm->EditSelectedParameter();
        OtherForm = nullptr;
        return shown;
    }

    // The echo page's diagram with threshold editing on, as the user gets it.
    static TP350EchoListMapWForm* EchoDiagram(THARTZorModelPrgWForm& w)
    {
        w.SetBasicAdvancedMode(false);
        w.DevicePrgPageControl->setCurrentWidget(w.EchoMapTabSheet);
        w.EchoListMapFrm->ShowEchoMapDiagram();
        auto* chart = dynamic_cast<TP350EchoListMapWForm*>(w.EchoListMapFrm->EchoListMapDiagramForm());
        // Triggered only while click editing is off, so a repeated call, such as the one Press
        // makes, does not trigger it again.
        if (chart && !chart->ClickEditOn())
            chart->Action_EnabledThresholdEdit->trigger();
        return chart;
    }
    static QDoubleSpinBox* EchoBox(TP350EchoListMapWForm* chart, int number)
    {
        // Only 4 and 5 are told apart; any other number gets the main threshold offset box. The
        // chart must not be null.
        TThresholdSettingsItemEditFrame* f = chart->ThresholdSettingsItemEditFrm;
        return number == 4 ? f->DevP04ParamValueSPE : number == 5 ? f->DevP05ParamValueSPE : f->MainTHOffsetValueSPE;
    }
    static TEchoMapInfoParamItem* EchoItem(THARTZorModelPrgWForm& w, int number)
    {
        return w.ModelEngine()->EchoInfoStorageHolder()->EchoInfoParameters()->FindItemByParamNumberID(number);
    }
    static TMark EchoMark(THARTZorModelPrgWForm& w, int number)
    {
        // Reads the engine's stored item, not the box on the diagram. The order matters: an
        // invalid value is Other even if changed, and a refusal counts only for a changed value.
        const TEchoMapInfoParamItem* item = EchoItem(w, number);
        if (!item || !item->ValueValid())
            return TMark::Other;
        if (!item->ValueChanged())
            return TMark::Device;
        return item->ValueRefusal().isEmpty() ? TMark::Changed : TMark::Refused;
    }

    // The value dialog shown and active, as the user gets it.
    bool ShownActive(QWidget* dialog)
    {
        dialog->show();
        dialog->activateWindow();
        // Waits for the window and then for QApplication to name it as active, since key input
        // depends on the application's view of focus.
        if (QTest::qWaitForWindowActive(dialog) && WaitFor([&] { return QApplication::activeWindow() == dialog; }))
            return true;
        ADD_FAILURE() << "the dialog is not active";
        return false;
    }
    QStringList WritesFrom(size_t first) const { return ParamWritesFrom(line->Requests(), first); }
    std::vector<Bytes> DataOf(size_t first, int command) const
    {
        std::vector<Bytes> out;
        // Requests that yield no data are left out, so positions in the result do not match
        // request indices.
        for (size_t i = first; i < line->Requests().size(); ++i)
            if (const Bytes d = LongFrameData(line->Requests()[i].bytes, command); !d.empty())
                out.push_back(d);
        return out;
    }
    // False comes with a failure already recorded, so the caller only needs to stop.
    bool Press(THARTZorModelPrgWForm& w, TSendPage page)
    {
        switch (page) {
        case TSendPage::BasicSend:
            w.SetBasicAdvancedMode(true);
            // A click on a disabled button does nothing and the idle wait would then succeed, so
            // this is checked first.
            if (!w.MentesGomb->isEnabled()) {
                ADD_FAILURE() << "Send is not offered";
                return false;
            }
            QTest::mouseClick(w.MentesGomb, Qt::LeftButton);
            break;
        case TSendPage::ParametersSend:
            w.SetBasicAdvancedMode(false);
            w.DevicePrgPageControl->setCurrentWidget(w.ParamtetersTabSheet);
            if (!w.Parameters_Frm->SendButton()->isEnabled()) {
                ADD_FAILURE() << "the list's Send is not offered";
                return false;
            }
            QTest::mouseClick(w.Parameters_Frm->SendButton(), Qt::LeftButton);
            break;
        case TSendPage::EchoApply: {
            TP350EchoListMapWForm* chart = EchoDiagram(w);
            if (!chart || !chart->ThresholdSettingsItemEditFrm->MainTHOffsetValueApplyGomb->isEnabled()) {
                ADD_FAILURE() << "Apply is not offered";
                return false;
            }
            QTest::mouseClick(chart->ThresholdSettingsItemEditFrm->MainTHOffsetValueApplyGomb, Qt::LeftButton);
            break;
        }
        }
        // The pause comes before the idle check because a window whose transfer has not begun yet
        // looks idle too.
        Spin(50);
        if (!WaitIdle(w)) {
            ADD_FAILURE() << "the window stays busy";
            return false;
        }
        return true;
    }
};

} // namespace
