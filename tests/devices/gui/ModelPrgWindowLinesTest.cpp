// What the model programming windows do with a value the user types: each
// line of a page shows its state and, for a value its parameter refuses, the
// values it takes; Send names the refused lines and sends nothing; the Error
// Mask page refuses a mask above 16 bits and settles after Send and Refresh;
// the Threshold settings lists open the point editor, whose OK moves the curve
// at once and which shows the level the device will hold. All on the
// simulator's devices, through the windows' own keys and mouse.
#include "ModelPrgWindowLine.h"
#include "common/UserNumberText.h"
#include "controls/MyBaseControlWithPHForDTMView.h"
#include "controls/MyCustomListModel.h"
#include "controls/ThresholdSettingsListView.h"
#include "echomap/EchoChartRules.h"
#include "devices/HARTZorModelPrgWindowForm.h"
#include "echomap/P350EchoListMapFrame.h"
#include "echomap/P350EchoListMapWForm.h"
#include "echomap/ThresholdSettingsItemEditForm.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "windows/ErrorMaskCheckBoxView.h"

#include <QAbstractItemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

namespace {

// The widgets of a class without a meta-object of its own below root.
template <class T>
QList<T*> Below(QWidget* root)
{
    QList<T*> out;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w))
            out << t;
    return out;
}

// The line of a parameter below root; null when there is none.
TMyBaseControlWithPHForDTM* LineOf(QWidget* root, int number, TParamDigitSType digit = pdst_NotSegmented)
{
    for (TMyBaseControlWithPHForDTM* line : Below<TMyBaseControlWithPHForDTM>(root))
        if (line->CPHSettings()->ParameterNumberID() == number && line->CPHSettings()->ParameterDigit() == digit)
            return line;
    return nullptr;
}

// The line a value edit stands in; null for a bare edit.
TMyBaseControlWithPHForDTM* LineOfEdit(QWidget* edit)
{
    return edit ? dynamic_cast<TMyBaseControlWithPHForDTM*>(edit->parentWidget()) : nullptr;
}

// A value typed as the user does: a click into the edit, all selected, the text, Enter.
void TypeValue(QAbstractSpinBox* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(8, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void Click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// A right click as the mouse makes it, through the window, so the widget gets its context menu.
void RightClick(QWidget* widget, QPoint at)
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::RightButton, {}, widget->mapTo(widget->window(), at));
}

// The pop-up menu now open, if any.
QMenu* OpenMenu()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

QAction* MenuAction(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

class ModelPrgValues : public ModelPrgWindowLine {
protected:
    int Count(size_t from, int command) const
    {
        int n = 0;
        for (size_t i = from; i < line->Requests().size(); ++i)
            n += nettest::ParseRequest(line->Requests()[i].bytes).command == command;
        return n;
    }
    // Send with the mouse; waits for whatever it started.
    void Send(THARTZorModelPrgWForm& w)
    {
        Click(w.MentesGomb);
        WaitIdle(w);
    }
};

class P350Values : public ModelPrgValues {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(sim::DeviceKind::P350)); }
};

// Lines and refused values -------------------------------------------------------------------

class ModelPagesLines : public ModelPrgValues, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(GetParam())); }
};

// Every value of the model's pages stands in a line with its caption, its
// state picture and, where the parameter has one, its unit; every line's
// not-valid hint is switched on.
TEST_P(ModelPagesLines, EveryValueIsALineThatShowsItsState)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        int lines = 0;
        for (QWidget* page : {w.ApplicationTabSheet, w.MeasurementConfigurationTabSheet, w.MeasurementConfiguration2TabSheet,
                              w.OutputsTabSheet, w.Outputs2TabSheet, w.MeasurementoptimalizationTabSheet,
                              w.TankSiloParamtersTabSheet, w.AramloMennyisegTabSheet, w.ErrorMaskSettingsTabSheet}) {
            if (!page)
                continue;
            for (QAbstractSpinBox* edit : page->findChildren<QAbstractSpinBox*>())
                EXPECT_NE(LineOfEdit(edit), nullptr) << page->objectName().toStdString() << ": a bare value edit";
            for (QComboBox* box : page->findChildren<QComboBox*>())
                EXPECT_NE(LineOfEdit(box), nullptr) << page->objectName().toStdString() << ": a bare value box";
            for (TMyBaseControlWithPHForDTM* l : Below<TMyBaseControlWithPHForDTM>(page)) {
                ++lines;
                const std::string what = l->CaptionLabel()->text().toStdString();
                EXPECT_FALSE(l->CaptionLabel()->text().isEmpty());
                EXPECT_TRUE(l->CPHSettings()->NotValidHintSettings()->ShowNotValidHint()) << what;
                const TBaseParamItem* item = l->GetParameterItem();
                ASSERT_NE(item, nullptr) << what << ": the model has the parameter";
                EXPECT_FALSE(l->StateImage()->Picture().isNull()) << what << ": the line shows its state";
                if (item->ValueUnitVisible() && !item->ValueUnit().isEmpty()) {
                    EXPECT_EQ(l->UnitLabel()->text(), item->ValueUnit()) << what;
                }
            }
        }
        EXPECT_GT(lines, 20);
        EXPECT_NE(LineOf(w.ApplicationTabSheet, 2, pdst_DigitB), nullptr) << "a digit of P02 has its own line";
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Family, ModelPagesLines, ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

// P04 = -5 m: the line says why, Send names it and sends nothing at all (the
// valid damping edit waits with it); mended, both go in one Send.
TEST_F(P350Values, ARefusedValueIsExplainedOnItsLineAndSendSendsNothingUntilItIsMended)
{
    const double p04 = device->Param(4).value;
    const double p06 = device->Param(6).value;
    ASSERT_NE(p06, 25.0);
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        ASSERT_TRUE(ShowPage(w, QStringLiteral("Application")));
        QAbstractSpinBox* maxDistEdit = SpinOf(w.ApplicationTabSheet, 4);
        QAbstractSpinBox* dampingEdit = SpinOf(w.ApplicationTabSheet, 6);
        ASSERT_NE(maxDistEdit, nullptr);
        ASSERT_NE(dampingEdit, nullptr);
        TypeValue(dampingEdit, QStringLiteral("25"));
        TypeValue(maxDistEdit, QStringLiteral("-5"));

        ASSERT_TRUE(w.MentesGomb->isEnabled()) << "Send is there to say why it sends nothing";
        size_t before = line->Requests().size();
        asked.clear();
        Send(w);
        EXPECT_EQ(Count(before, 132), 0) << "nothing is sent";
        ASSERT_EQ(asked.size(), 1) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(asked[0].contains(QStringLiteral("Maximum measuring distance (P04) = -5")) && asked[0].contains(QStringLiteral("m")))
            << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains(QStringLiteral("The possible values are:"))) << asked[0].toStdString();
        EXPECT_DOUBLE_EQ(device->Param(4).value, p04);
        EXPECT_DOUBLE_EQ(device->Param(6).value, p06) << "the valid edit waits for the refused one";
        EXPECT_TRUE(w.MentesGomb->isEnabled()) << "the edits are kept";

        TMyBaseControlWithPHForDTM* maxDist = LineOfEdit(maxDistEdit);
        ASSERT_NE(maxDist, nullptr) << "P04 stands in a line";
        EXPECT_EQ(maxDist->CaptionLabel()->text(), QStringLiteral("Maximum measuring distance (P04):"));
        EXPECT_EQ(maxDist->UnitLabel()->text(), QStringLiteral("m"));
        EXPECT_EQ(maxDist->StateImage()->ShownState(), tmi_NotValid);
        EXPECT_EQ(LineOfEdit(dampingEdit)->StateImage()->ShownState(), tmi_Changed);
        // Back on the line, the hint below it lists what P04 takes; leaving it hides the hint.
        QTest::mouseClick(maxDistEdit, Qt::LeftButton, {}, QPoint(8, maxDistEdit->height() / 2));
        EXPECT_TRUE(maxDist->HintWindow()->isVisible());
        EXPECT_TRUE(maxDist->HintWindow()->text().contains(QStringLiteral("The possible values are:")))
            << maxDist->HintWindow()->text().toStdString();
        QTest::mouseClick(dampingEdit, Qt::LeftButton, {}, QPoint(8, dampingEdit->height() / 2));
        EXPECT_FALSE(maxDist->HintWindow()->isVisible()) << "leaving the line hides it";

        TypeValue(maxDistEdit, QStringLiteral("12"));
        EXPECT_EQ(maxDist->StateImage()->ShownState(), tmi_Changed);
        EXPECT_FALSE(maxDist->HintWindow()->isVisible());
        before = line->Requests().size();
        asked.clear();
        Send(w);
        EXPECT_EQ(Count(before, 132), 2) << asked.join(QStringLiteral(" | ")).toStdString();
        EXPECT_NEAR(device->Param(4).value, 12.0, 1e-4);
        EXPECT_NEAR(device->Param(6).value, 25.0, 1e-4);
        EXPECT_EQ(maxDist->StateImage()->ShownState(), tmi_Valid);
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// Error masks ---------------------------------------------------------------------------------

// The mask the boxes of a group show.
uint32_t BoxesMask(QGroupBox* group)
{
    uint32_t mask = 0;
    for (TMyErrorMasksCheckBox* box : Below<TMyErrorMasksCheckBox>(group))
        if (box->isChecked())
            mask |= 1u << box->CEMHSettings()->BitID();
    return mask;
}

TEST_F(P350Values, ErrorMaskPageOpensWholeAndRefusesAMaskAboveSixteenBits)
{
    ASSERT_TRUE(device->SetParam(39, 65535 - 8));
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(false);
        ASSERT_TRUE(ShowPage(w, QStringLiteral("Error Mask Settings")));
        // The window as it opened shows both groups whole, side to side.
        auto* scroll = w.ErrorMaskSettingsTabSheet->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        QApplication::processEvents();
        for (QGroupBox* group : {w.ErrorMaskP39GroupBox, w.ErrorMaskP38GroupBox}) {
            const QRect shown(group->mapTo(scroll->viewport(), QPoint(0, 0)), group->size());
            EXPECT_GE(shown.left(), 0) << group->title().toStdString();
            EXPECT_LE(shown.right(), scroll->viewport()->width()) << group->title().toStdString();
            for (TMyErrorMasksCheckBox* box : Below<TMyErrorMasksCheckBox>(group))
                EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString() << " is cut";
        }
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);

        const uint32_t before = BoxesMask(w.ErrorMaskP39GroupBox);
        EXPECT_EQ(before, 65535u - 8u);
        QAbstractSpinBox* value = SpinOf(w.ErrorMaskSettingsTabSheet, 39);
        ASSERT_NE(value, nullptr);
        TypeValue(value, QStringLiteral("70000"));
        EXPECT_EQ(BoxesMask(w.ErrorMaskP39GroupBox), before) << "the boxes keep the last mask P39 took, not 70000's low bits";
        TMyBaseControlWithPHForDTM* p39 = LineOfEdit(value);
        ASSERT_NE(p39, nullptr);
        EXPECT_EQ(p39->StateImage()->ShownState(), tmi_NotValid);

        size_t sent = line->Requests().size();
        asked.clear();
        Send(w);
        EXPECT_EQ(Count(sent, 132), 0);
        ASSERT_EQ(asked.size(), 1) << asked.join(QStringLiteral(" | ")).toStdString();
        // Named as its page names it: the group of the value box, not the box's own "Value:".
        EXPECT_TRUE(asked[0].contains(QStringLiteral("Allowed Field comm. error indication (P39) = 70000")))
            << "the refusal names its parameter: " << asked[0].toStdString();
        EXPECT_FALSE(asked[0].contains(QStringLiteral("Value (P39)"))) << asked[0].toStdString();
        EXPECT_DOUBLE_EQ(device->Param(39).value, 65535 - 8);
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

class ModelErrorMasks : public ModelPrgValues, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(GetParam())); }
};

TEST_P(ModelErrorMasks, ATickedBitSentAndReadBackLeavesNothingToSendAndNothingBold)
{
    ASSERT_TRUE(device->SetParam(39, 65535 - 1));
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(false);
        ASSERT_TRUE(ShowPage(w, QStringLiteral("Error Mask Settings")));
        TMyErrorMasksCheckBox* noEcho = nullptr;
        for (TMyErrorMasksCheckBox* box : Below<TMyErrorMasksCheckBox>(w.ErrorMaskP39GroupBox))
            if (box->CEMHSettings()->BitID() == 0)
                noEcho = box;
        ASSERT_NE(noEcho, nullptr);
        EXPECT_EQ(noEcho->text(), QStringLiteral("No echo"));
        ASSERT_FALSE(noEcho->isChecked());
        QTest::mouseClick(noEcho, Qt::LeftButton, {}, QPoint(6, noEcho->height() / 2));
        EXPECT_TRUE(noEcho->isChecked());
        EXPECT_TRUE(noEcho->font().bold()) << "a changed bit is bold";
        ASSERT_TRUE(w.MentesGomb->isEnabled());
        Send(w);
        EXPECT_DOUBLE_EQ(device->Param(39).value, 65535) << asked.join(QStringLiteral(" | ")).toStdString();

        Click(w.DownloadDeviceSettingsFromDeviceGomb);
        WaitIdle(w);
        EXPECT_TRUE(noEcho->isChecked());
        EXPECT_FALSE(w.MentesGomb->isEnabled()) << "nothing is left to send";
        EXPECT_FALSE(w.IsAnyDevSettingsChanged());
        for (TMyErrorMasksCheckBox* box : Below<TMyErrorMasksCheckBox>(w.ErrorMaskSettingsTabSheet))
            EXPECT_FALSE(box->font().bold()) << box->text().toStdString() << " stays bold";
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Family, ModelErrorMasks, ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

// Threshold points ----------------------------------------------------------------------------

// The captions of the columns shown, joined by "|".
std::string HeaderCaptions(QTreeView* view)
{
    QStringList out;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (!view->isColumnHidden(c))
            out << view->model()->headerData(c, Qt::Horizontal).toString();
    return out.join(QLatin1Char('|')).toStdString();
}

class ModelThresholdLists : public ModelPrgValues, public ::testing::WithParamInterface<sim::DeviceKind> {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(GetParam()));
        OtherForm = [this](QObject* object) -> int {
            auto* editor = qobject_cast<TThresholdSettingsItemEditForm*>(object);
            if (!editor)
                return -1;
            ++editors;
            editor->show();
            return PointEditor ? PointEditor(*editor) : 0;
        };
    }
    std::function<int(TThresholdSettingsItemEditForm&)> PointEditor;
    int editors = 0;
};

// The lists show the columns the windows use, open the point editor from
// their pop-up menu (a right click) and its OK moves the curve at once.
TEST_P(ModelThresholdLists, OpenThePointEditorWhoseOkRedrawsTheCurveAtOnce)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(false);
        // The echo data the curve is drawn over, then the echo page's diagram.
        w.EchoRequest(1);
        ASSERT_TRUE(WaitIdle(w));
        ASSERT_TRUE(ShowPage(w, QStringLiteral("Echo Map")));
        w.EchoListMapFrm->ShowEchoMapDiagram();
        auto* chart = dynamic_cast<TP350EchoListMapWForm*>(w.EchoListMapFrm->EchoListMapDiagramForm());
        ASSERT_NE(chart, nullptr);
        ASSERT_TRUE(ShowPage(w, QStringLiteral("Threshold settings")));

        EXPECT_EQ(HeaderCaptions(w.MainThresholdSettingsLV), "Name|Enabled|ADCValue|Distance|Unit");
        EXPECT_EQ(HeaderCaptions(w.MaskThresholdSettingsLV), "Name|Enabled|ADCValue|Distance|Unit|Distance width");
        TThresholdSettings* main = w.MainThresholdSettingsLV->ThresholdSettingsHolder();
        ASSERT_NE(main, nullptr);
        ASSERT_GE(main->ThresholdSettingsItems()->Count(), 2);
        TThresholdSettingsItem* mid = main->ThresholdSettingsItems()->GetItem(1);
        const int wanted = mid->ADCValue() + 300 > 4000 ? mid->ADCValue() - 300 : mid->ADCValue() + 300;

        // A right click on the second row opens the pop-up with "Edit item".
        QTreeView* view = w.MainThresholdSettingsLV;
        const QRect row = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        RightClick(view->viewport(), row.center());
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr) << "the list has its editing pop-up";
        QAction* edit = MenuAction(menu, QStringLiteral("Edit item"));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isEnabled());
        PointEditor = [&](TThresholdSettingsItemEditForm& f) {
            TypeValue(f.ADCValueSPE, QString::number(wanted));
            Click(f.ApplyGomb);
            return f.result();
        };
        edit->trigger();
        menu->close();
        EXPECT_EQ(editors, 1);
        EXPECT_EQ(mid->ADCValue(), wanted);
        // The diagram over the echo map shows the point at its new level before anything is sent.
        const TThresholdMapItems* map = w.ModelEngine()->EchoInfoStorageHolder()->ThresholdMap();
        const TThresholdMapItem* moved = nullptr;
        for (int i = 0; i < map->Count(); ++i)
            if (map->GetItem(i)->ThresholdSettingsItem() == mid && map->GetItem(i)->Visible())
                moved = map->GetItem(i);
        ASSERT_NE(moved, nullptr) << "the point is on the curve";
        const QString level = QStringLiteral("\r%1 ").arg(UserNumber(moved->AmplValue(), 2));
        bool drawn = false;
        for (int i = 0; i < chart->SeriesLabelCount(esi_Threshold); ++i)
            drawn = drawn || chart->SeriesPointLabel(esi_Threshold, i).contains(level);
        EXPECT_TRUE(drawn) << "the curve is drawn through the new level " << level.toStdString();
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// The editor shows the level the device will hold before anything is sent,
// and that is the level a read brings back; a level out of range is refused
// with its reason, as it was typed.
TEST_P(ModelThresholdLists, ThePointEditorShowsTheLevelTheDeviceWillHoldAndRefusesOneOutOfRange)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(false);
        ASSERT_TRUE(ShowPage(w, QStringLiteral("Threshold settings")));
        Click(w.RefreshThresholdSettingsGomb);
        ASSERT_TRUE(WaitIdle(w));
        TThresholdSettings* main = w.MainThresholdSettingsLV->ThresholdSettingsHolder();
        ASSERT_NE(main, nullptr);
        TThresholdSettingsItem* mid = main->ThresholdSettingsItems()->GetItem(1);
        ASSERT_NE(mid, nullptr);

        QString shownHeld, typedStays, refusal;
        bool stayedOpen = false;
        PointEditor = [&](TThresholdSettingsItemEditForm& f) {
            auto* held = f.findChild<QLabel*>(QStringLiteral("DeviceADCValueLabel"));
            TypeValue(f.ADCValueSPE, QStringLiteral("99999"));
            typedStays = f.ADCValueSPE->text();
            asked.clear();
            Click(f.ApplyGomb);
            stayedOpen = f.isVisible() && f.result() == 0;
            refusal = asked.join(QStringLiteral(" | "));
            TypeValue(f.ADCValueSPE, QStringLiteral("1200"));
            shownHeld = held ? held->text() : QString();
            Click(f.ApplyGomb);
            return f.result();
        };
        QTreeView* view = w.MainThresholdSettingsLV;
        const QRect row = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QTest::keyClick(view, Qt::Key_Return); // "Edit item" by its key
        EXPECT_EQ(editors, 1);
        EXPECT_EQ(typedStays, QStringLiteral("99999")) << "the edit keeps what was typed";
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(refusal.contains(QStringLiteral("99999")) && refusal.contains(QStringLiteral("0..4095")))
            << refusal.toStdString();
        ASSERT_TRUE(shownHeld.startsWith(QStringLiteral("The device will hold: "))) << shownHeld.toStdString();
        const int promised = shownHeld.mid(QStringLiteral("The device will hold: ").size()).toInt();

        Click(w.SendThresholdSettingsGomb);
        ASSERT_TRUE(WaitIdle(w));
        Click(w.RefreshThresholdSettingsGomb);
        ASSERT_TRUE(WaitIdle(w));
        mid = w.MainThresholdSettingsLV->ThresholdSettingsHolder()->ThresholdSettingsItems()->GetItem(1);
        EXPECT_EQ(int(mid->ADCValue()), promised) << "the device holds what the editor showed";
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

// Before "Refresh Threshold settings" the lists show the points' names only:
// no value and no OK mark of a curve never read; the read brings both.
TEST_P(ModelThresholdLists, PointsNeverReadShowNoValueAndNoMark)
{
    bool ran = false;
    Scenario = [&](THARTZorModelPrgWForm& w) {
        w.SetBasicAdvancedMode(false);
        ASSERT_TRUE(ShowPage(w, QStringLiteral("Threshold settings")));
        const auto shown = [](QTreeView* view, bool& anyValue, bool& anyMark) {
            anyValue = anyMark = false;
            QAbstractItemModel* m = view->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                anyMark = anyMark || m->data(m->index(r, 0), lmr_ImageIndex).toInt() >= 0;
                for (int c = 1; c < m->columnCount(); ++c)
                    anyValue = anyValue || !m->data(m->index(r, c)).toString().isEmpty();
            }
            return m->rowCount();
        };
        for (QTreeView* view : {static_cast<QTreeView*>(w.MainThresholdSettingsLV), static_cast<QTreeView*>(w.MaskThresholdSettingsLV)}) {
            bool value = false, mark = false;
            ASSERT_GT(shown(view, value, mark), 0);
            EXPECT_FALSE(value) << "a point never read shows no value";
            EXPECT_FALSE(mark) << "a point never read has no OK mark";
            EXPECT_TRUE(view->model()->data(view->model()->index(0, 0)).toString().startsWith(QStringLiteral("No.: 01")));
        }
        Click(w.RefreshThresholdSettingsGomb);
        ASSERT_TRUE(WaitIdle(w));
        for (QTreeView* view : {static_cast<QTreeView*>(w.MainThresholdSettingsLV), static_cast<QTreeView*>(w.MaskThresholdSettingsLV)}) {
            bool value = false, mark = false;
            shown(view, value, mark);
            EXPECT_TRUE(value) << "the device's values arrived";
            EXPECT_TRUE(mark);
        }
        ran = true;
    };
    Open();
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Family, ModelThresholdLists,
                         ::testing::Values(sim::DeviceKind::P350, sim::DeviceKind::KR610),
                         [](const auto& info) { return std::string(sim::DeviceKindName(info.param)); });

} // namespace
