// A form with one bound control of each kind in each item state (valid, not
// valid, changed, not permitted at the user's level), all on one parameter
// holder. The test checks what each column shows; with TARVO_SHOWCASE_SECONDS
// set it also stays on screen that long, so the form can be looked at.
#include "controls/MyBaseControlWithPHForDTMView.h"
#include "controls/MyPHCheckBoxView.h"
#include "controls/MySmallControlsView.h"
#include "core/ParameterHolderV3.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>

#include <gtest/gtest.h>

// In SmallControlsViewTest.cpp: the flat table's header cannot share a file with the V3 model's.
QWidget* MakeFlatTableComboForShowcase(QWidget* parent);

namespace {

// The order is also the column order on the form and the index into kStateNames and each entry of
// rows. kStates comes last and so equals the number of states; a new state has to go before it.
enum State { sValid, sNotValid, sChanged, sNotPermitted, kStates };
const char* const kStateNames[kStates] = {"valid", "not valid", "changed", "not permitted"};

// Builds the whole form in its constructor and keeps it for the test. The holder and the icons are
// declared before the form, so the form and its child widgets are destroyed first, while what they
// use still exists.
struct Showcase {
    TParameterHolderV3 holder;
    TMyImageList icons;
    QWidget form;
    // Gives each item an ID of its own, separate from the parameter number by which a control
    // finds it.
    int nextId = 1;
    // One entry per kind, one pointer per state. The form owns the widgets as their parent; these
    // pointers only look at them.
    std::vector<std::array<QWidget*, kStates>> rows;

    // One item per control: limits 0..100 (floats) or 0..1 (integers).
    TBaseParamItem* AddItem(TRParamType type, int number, State state)
    {
        // The ID is used up here; the number comes from the caller and must match the one given to
        // the control's settings.
        TBaseParamItem* item = holder.Parameters()->Add(nextId++, type, pst_NotSegmented, number);
        item->SetUsed(true);
        item->SetCaption(QStringLiteral("P%1 %2").arg(number).arg(QString::fromLatin1(kStateNames[state])));
        item->SetSecurityLevel(state == sNotPermitted ? 0xC0C5 : 0xC0FF);
        const bool isFloat = type == ptype_Float;
        if (isFloat)
            item->SetValueUnit(QStringLiteral("m"));
        // The cast is not checked at run time, so entry 1 of the limit list has to be the one with
        // minimum and maximum.
        auto* range = static_cast<TNumTypeMaxMinLimitItem*>(item->ValueLimits()->Items(1));
        range->SetMinValueInFloat(0);
        range->SetMaxValueInFloat(isFloat ? 100 : 1);
        range->SetMinValueCheckOn(true);
        range->SetMaxValueCheckOn(true);
        if (!isFloat) {
            // Integer items get names for 0, 1 and 2 although their limit is 1. The value 2 thus
            // has the caption "Test" and is still outside the limits.
            TValueNameList* names = item->ValueNameListsTable()->Add()->ValueNameList();
            const char* captions[] = {"Off", "On", "Test"};
            for (int v = 0; v < 3; ++v) {
                TValueNameListItem* e = names->Add();
                e->SetCaption(QString::fromLatin1(captions[v]));
                e->SetValue(v);
            }
        }
        // Good values are 12.5 and 1; the not-valid ones, 250 and 2, lie above the limits of 100
        // and 1.
        const double good = isFloat ? 12.5 : 1;
        item->SetValueFromFloat(state == sNotValid ? (isFloat ? 250 : 2) : good);
        // Marks the value as saved, so it must come after the first value and before the next one.
        // The second value, 42.25 or 0, is within the limits: it makes the item changed without
        // making it invalid.
        item->SetValueOkSaved();
        if (state == sChanged)
            item->SetValueFromFloat(isFloat ? 42.25 : 0);
        return item;
    }

    // Fills the settings it is given and returns the same pointer, so it can stand inside another
    // call, as in Composite.
    TCompPHSettings* Settings(TCompPHSettings* s, int number)
    {
        s->SetParameterNumberID(number);
        s->NotValidHintSettings()->SetShowNotValidHint(true);
        return s;
    }

    // Creates one of the composite controls, made of caption, state image and value field, as a
    // child of the form. The parameter number is set before the holder is attached, just as for
    // the single controls, so the control already knows its parameter by then.
    template <class TComposite>
    TComposite* Composite(int number, int width)
    {
        auto* c = new TComposite(&form);
        c->SetStateImageList(&icons);
        c->CaptionLabel()->SetUsedParamItemCaption(true);
        c->CaptionLabel()->SetLabelWidth(100);
        c->GetValueObject()->resize(width, 22);
        // Adds up the parts side by side with gaps of 3: a value field of 70 gives 217, one of 80
        // gives 227.
        c->setMinimumWidth(100 + 3 + 18 + 3 + width + 3 + 20);
        TCompPHSettings s;
        c->SetCPHSettings(Settings(&s, number));
        c->SetParameterHolder(&holder);
        return c;
    }

    // Security checking and the user level are set before any item or control exists. The grid
    // then has the state names in row 0, the kind names in column 0 and one control in each cell
    // between them.
    Showcase()
    {
        holder.SetCheckOnUserSecurityLevel(true);
        holder.SetActualUserTypeAccessLevel(uALev_NUser);
        auto* grid = new QGridLayout(&form);
        for (int s = 0; s < kStates; ++s) {
            auto* head = new QLabel(QString::fromLatin1(kStateNames[s]), &form);
            head->setStyleSheet(QStringLiteral("font-weight: bold"));
            grid->addWidget(head, 0, s + 1);
        }
        const QStringList kinds{"TMyPHEditCustom", "TMyPHSpinEditCustom", "TMyPHComboBox", "TMyPHCheckBox",
                                "TMyPHEditForDTM", "TMyPHSpinEditForDTM", "TMyPHComboBoxForDTM"};
        // Sized before the loops, since the controls are stored by index and not appended.
        rows.resize(size_t(kinds.size()));
        for (int k = 0; k < kinds.size(); ++k) {
            grid->addWidget(new QLabel(kinds.at(k), &form), k + 1, 0);
            for (int s = 0; s < kStates; ++s) {
                // The tens give the kind and the units the state: k = 2 and s = 1 give 31. With
                // four states the numbers cannot meet.
                const int number = 10 * (k + 1) + s;
                // Edits and spin edits, plain or composite, work on floats; combo and check boxes
                // work on integers.
                const bool isFloat = k == 0 || k == 1 || k == 4 || k == 5;
                AddItem(isFloat ? ptype_Float : ptype_Integer, number, State(s));
                QWidget* w = nullptr;
                switch (k) {
                case 0: {
                    auto* e = new TMyPHEditCustom(&form);
                    Settings(e->CPHSettings(), number);
                    e->SetParameterHolder(&holder);
                    w = e;
                    break;
                }
                case 1: {
                    auto* e = new TMyPHSpinEditCustom(&form);
                    Settings(e->CPHSettings(), number);
                    e->SetParameterHolder(&holder);
                    w = e;
                    break;
                }
                case 2: {
                    auto* e = new TMyPHComboBox(&form);
                    Settings(e->CPHSettings(), number);
                    e->SetParameterHolder(&holder);
                    w = e;
                    break;
                }
                case 3: {
                    auto* e = new TMyPHCheckBox(&form);
                    e->setText(QStringLiteral("Relay on"));
                    // Minimum and maximum are the same, so each rule matches one value: 1 is
                    // checked, 0 is unchecked. The not-valid value 2 fits neither, which the test
                    // expects to see as a grayed box.
                    for (auto [rule, v] : {std::pair{e->ParameterCheckedValueSettings(), 1.0},
                                           std::pair{e->ParameterUnCheckedValueSettings(), 0.0}}) {
                        rule->SetMinValue(v);
                        rule->SetMaxValue(v);
                        rule->SetMinValueCheckOn(true);
                        rule->SetMaxValueCheckOn(true);
                    }
                    Settings(e->CPHSettings(), number);
                    e->SetParameterHolder(&holder);
                    w = e;
                    break;
                }
                case 4:
                    w = Composite<TMyPHEditForDTM>(number, 70);
                    break;
                case 5:
                    w = Composite<TMyPHSpinEditForDTM>(number, 80);
                    break;
                default:
                    w = Composite<TMyPHComboBoxForDTM>(number, 80);
                    break;
                }
                grid->addWidget(w, k + 1, s + 1);
                // Kept as plain QWidget pointers, so whoever reads them must cast by k, in the
                // order of the kinds list.
                rows[size_t(k)][size_t(s)] = w;
            }
        }
        // The seven kinds fill rows 1 to 7, so the unbound controls go to row 8.
        const int small = int(kinds.size()) + 1;
        grid->addWidget(new QLabel(QStringLiteral("TMyComboBox, TTriangle"), &form), small, 0);
        grid->addWidget(MakeFlatTableComboForShowcase(&form), small, 1);
        auto* box = new TMyGroupBox(QStringLiteral("TMyGroupBox: Over 100% / Less 0%"), &form);
        auto* boxLayout = new QHBoxLayout(box);
        for (auto [direction, on] : {std::pair{tdTriangleUp, true}, std::pair{tdTriangleDown, false}}) {
            auto* t = new TTriangle(box);
            t->SetTriangleDirection(direction);
            t->SetStateOn(on);
            t->setFixedSize(16, 16);
            boxLayout->addWidget(t);
        }
        // Three triangles with a running light. Calling TimerTick twice moves it on by hand, so
        // nothing has to wait for a timer.
        auto* row = new TTriangle(box);
        row->SetTriangleNCount(3);
        row->SetBlinkingType(tBlinkingOnRunningLight);
        row->TimerTick();
        row->TimerTick();
        row->setFixedSize(50, 16);
        boxLayout->addWidget(row);
        grid->addWidget(box, small, 2, 1, 2);
        form.setWindowTitle(QStringLiteral("Bound controls"));
    }
};

} // namespace

// Shows the form first, because isVisible is true only for a child of a shown window, and then
// checks by kind and state. The casts rely on the order of the kinds list: rows 4 to 6 are the
// composites, row 0 the edit, row 2 the combo box and row 3 the check box.
TEST(BoundControlsShowcase, EveryKindInEveryState)
{
    Showcase sc;
    sc.form.resize(1200, 420);
    sc.form.show();
    QApplication::processEvents();

    // Only the composites have a state image. The not-permitted state is left out here and checked
    // below through enabling and visibility.
    for (int k = 4; k < 7; ++k) {
        auto* c = static_cast<TMyBaseControlForDTM*>(sc.rows[size_t(k)][sValid]);
        EXPECT_EQ(c->StateImage()->ShownState(), tmi_Valid) << k;
        c = static_cast<TMyBaseControlForDTM*>(sc.rows[size_t(k)][sNotValid]);
        EXPECT_EQ(c->StateImage()->ShownState(), tmi_NotValid) << k;
        c = static_cast<TMyBaseControlForDTM*>(sc.rows[size_t(k)][sChanged]);
        EXPECT_EQ(c->StateImage()->ShownState(), tmi_Changed) << k;
    }
    for (size_t k = 0; k < sc.rows.size(); ++k) {
        EXPECT_TRUE(sc.rows[k][sValid]->isEnabled()) << k;
        EXPECT_FALSE(sc.rows[k][sNotPermitted]->isEnabled()) << k << ": visible to the normal user, not editable";
        EXPECT_TRUE(sc.rows[k][sNotPermitted]->isVisible()) << k;
    }
    // 250 is above the limit of 100, yet the edit shows the value itself with its unit, in red,
    // and does not hide it.
    auto* invalidEdit = static_cast<TMyPHEditCustom*>(sc.rows[0][sNotValid]);
    EXPECT_EQ(invalidEdit->text(), "250 m");
    EXPECT_EQ(invalidEdit->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(static_cast<TMyPHCheckBox*>(sc.rows[3][sNotValid])->GetIsState(), cbGrayed);
    // The changed integer is 0, and the first name in the value list is "Off".
    EXPECT_EQ(static_cast<TMyPHComboBox*>(sc.rows[2][sChanged])->Caption(), "Off");

    // The not-valid hint of the invalid edit, as a user sees it on pointing at it.
    invalidEdit->HintWindow()->ShowOwnerParamHint();
    EXPECT_TRUE(invalidEdit->HintWindow()->isVisible());

    // Gives 0 if the variable is unset or not a number; the loop below then ends at once and the
    // test costs no time. With 30 the form stays for 30000 ms and, as events are still processed,
    // can be used meanwhile.
    const int seconds = qEnvironmentVariableIntValue("TARVO_SHOWCASE_SECONDS");
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < seconds * 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}
