/*
 * Checks the diagram settings editors from a chart description through to a drawn plot. A form
 * given a TDiagramChart by SetChart builds one tree entry and one frame for each axis and series
 * it can edit. User edits stay in the frames until they are applied, which writes them to the
 * chart and to an ini file; a later editor with the same file and section brings them into its own
 * chart. Values set from code must not count as edits, so the helpers send key events or emit the
 * signals a user's choice would. The last test draws a chart onto a QCustomPlot and reads the
 * ranges back.
 */
#include "windows/ColorComboBoxView.h"
#include "windows/DiagramAxisSettingsFrame.h"
#include "windows/DiagramSeriesSettingsFrame.h"
#include "windows/DiagramSettingsApplyView.h"
#include "windows/EchoMapDiagramSettingsForm.h"
#include "windows/GenDiagramSettingsForm.h"
#include "windows/KR610EchoMapDiagramSettingsForm.h"

#include "core/IniFile.h"
#include "core/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <qcustomplot.h>

namespace {

using namespace TColors;

// The sample chart mixes what the editors list with what they leave out: a hidden right axis, a
// custom axis with the kNoVisibleAxesTitle title and a series tagged as the selected echo. The
// tests use its positions and titles directly, so changing the order here breaks their
// expectations.
TDiagramChart TrendChart()
{
    TDiagramChart c;
    c.TitleText = QStringLiteral("Trend");
    c.LeftAxis.Title = QStringLiteral("Level [m]");
    // All three flags are switched off, so the limits 0 and 10 count as fixed values that the axis
    // tests can edit.
    c.LeftAxis.Automatic = c.LeftAxis.AutomaticMinimum = c.LeftAxis.AutomaticMaximum = false;
    c.LeftAxis.Minimum = 0;
    c.LeftAxis.Maximum = 10;
    c.RightAxis.Title = QStringLiteral("Current [mA]");
    c.RightAxis.Visible = false;
    c.CustomAxes = {TDiagramAxis{}, TDiagramAxis{}};
    c.CustomAxes[0].Title = QStringLiteral("Temperature [C]");
    c.CustomAxes[1].Title = QLatin1String(kNoVisibleAxesTitle);
    c.Series.resize(5);
    const char* titles[] = {"Level", "Echo", "Selected", "Zone", "Noise"};
    const TDiagramSeriesKind kinds[] = {dsk_Line, dsk_Bar, dsk_Bar, dsk_Shape, dsk_Line};
    for (int i = 0; i < 5; ++i) {
        c.Series[i].Title = QLatin1String(titles[i]);
        c.Series[i].Kind = kinds[i];
    }
    // Only this tag sets series 2 apart from the other bar. The general editor skips it, so later
    // series stand one place earlier in its list than in the chart.
    c.Series[2].Tag = kSelectedEchoSeriesTag;
    c.Series[4].PointerVisible = true;
    return c;
}

// Lists the first column of the direct children in tree order; deeper levels are not visited.
QStringList TreeEntries(const QTreeWidgetItem* parent)
{
    QStringList entries;
    for (int i = 0; i < parent->childCount(); ++i)
        entries << parent->child(i)->text(0);
    return entries;
}

// Types as the user does, so the edit reports the change as the user's.
void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        // A line edit inserts the text the event carries, so key code 0 is enough for any
        // character.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
    }
}

// Picks a listed colour as the user would (list choice, not code).
void PickColor(TColorComboBoxView* box, TColor color)
{
    const int index = box->findText(TColorComboBoxView::ColorCaption(color));
    // Entry 0 opens the colour dialog and -1 means not found, so a listed colour must be at 1 or
    // later. A failed ASSERT leaves only this helper, hence the ASSERT_NO_FATAL_FAILURE around its
    // calls.
    ASSERT_GE(index, 1) << TColorComboBoxView::ColorCaption(color).toStdString();
    box->setCurrentIndex(index);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
    // sent by hand.
    emit box->activated(index);
}

struct DiagramFormTest : ::testing::Test {
    // Members are initialised in the order of declaration, and iniPath needs the directory. Each
    // test gets its own, so no settings file exists at the start.
    QTemporaryDir dir;
    QString iniPath = dir.filePath(QStringLiteral("settings.ini"));
    TDiagramChart chart = TrendChart();
    TScriptedMessageService script;
    TMessageServiceScope scope{script};

    template <class Form>
    void Attach(Form& form)
    {
        // The file and section come before the chart, because handing over the chart also loads
        // the saved look into it. In the other order there would be no file to load from yet.
        form.SetSaveLoadSettingsFileName(iniPath);
        form.SetSaveLoadSettingsSectionName(QStringLiteral("EchoListMapDiagram"));
        form.SetChart(&chart);
    }
};

TEST_F(DiagramFormTest, ListsOnlyTheEditableAxesAndSeriesWithTheirCaptions)
{
    TGenDiagramSettingsForm form;
    Attach(form);
    // The hidden right axis and the custom axis titled kNoVisibleAxesTitle are missing. The unit
    // is cut from the caption, so "Temperature [C]" becomes "Temperature Axis".
    EXPECT_EQ(TreeEntries(form.AxisItemParent()), (QStringList{"Level Axis", "Temperature Axis"}));
    EXPECT_EQ(TreeEntries(form.SeriesItemParent()),
              (QStringList{"All Series", "Level Series", "Echo Series", "Zone Series", "Noise Series"}));
    ASSERT_EQ(form.AxisItems().size(), 2u);
    EXPECT_EQ(form.AxisItems()[0]->AxisIndexID, kLeftAxisID);
    // The item's name keeps the full title with its unit, unlike the caption in the tree.
    EXPECT_EQ(form.AxisItems()[0]->Name, QStringLiteral("axis_name_Level [m]"));
    EXPECT_EQ(form.AxisItems()[1]->AxisIndexID, 0);
    // List position 2 is chart series 3, since the selected echo at chart index 2 is skipped. Use
    // SeriesIndexID, never the list position, to reach the chart.
    EXPECT_EQ(form.SeriesItems()[2]->SeriesIndexID, 3);

    form.DiagramSettingsTreeView->setCurrentItem(form.AxisItems()[0]->TreeViewNodeItem);
    EXPECT_EQ(form.TopPanelCaptionLabel_GradientHeaderPanel->text(), QStringLiteral("Diagram - Level Axis Settings"));

    form.SetAxisCaptionAddAllMenuItem(false);
    form.SetSeriesCaptionAddAllMenuItem(false);
    // The caption options are checked after a rebuild of the tree. Rebuilding must not count as a
    // change by the user.
    form.RefreshFromChart();
    EXPECT_EQ(TreeEntries(form.AxisItemParent()), (QStringList{"Level", "Temperature"}));
    EXPECT_EQ(form.SeriesItems().size(), 4u);
    EXPECT_FALSE(form.SettingsChanged());

    // Without a chart the lists must be emptied, or their items would still refer to series and
    // axes that no longer belong to the form.
    form.SetChart(nullptr);
    EXPECT_TRUE(form.AxisItems().empty());
    EXPECT_TRUE(TreeEntries(form.AxisItemParent()).isEmpty());
}

TEST_F(DiagramFormTest, FramesFollowTheirSeriesKindAndTheHorizontalAxisEditsOnlyColours)
{
    TGenDiagramSettingsForm form;
    Attach(form);
    // Items 0, 1 and 2 are Level, Echo and Zone: a line, a bar and a shape. Points belong to the
    // line and the pattern to the shape, while the bar offers neither.
    const TDiagramSeriesSettingsFrame* line = form.SeriesItems()[0]->SeriesFrameItem;
    const TDiagramSeriesSettingsFrame* bar = form.SeriesItems()[1]->SeriesFrameItem;
    const TDiagramSeriesSettingsFrame* shape = form.SeriesItems()[2]->SeriesFrameItem;
    EXPECT_TRUE(line->SeriesPointsVisible());
    EXPECT_FALSE(line->SeriesPatternTypeVisible());
    EXPECT_FALSE(bar->SeriesPointsVisible());
    EXPECT_FALSE(bar->SeriesPatternTypeVisible());
    EXPECT_FALSE(shape->SeriesPointsVisible());
    EXPECT_TRUE(shape->SeriesPatternTypeVisible());

    TDiagramAxisSettingsFrame* h = form.HorizontalAxisFrm;
    EXPECT_FALSE(h->EnabledScalesSettings());
    EXPECT_FALSE(h->VisibleScalesSettings());
    // The scale settings are disabled for this axis, so both setters have no effect: the minimum
    // stays automatic and its value 0.
    h->SetScalesMinimumAuto(false);
    h->SetScalesMinimumValue(5);
    EXPECT_TRUE(h->ScalesMinimumAuto());
    EXPECT_EQ(h->ScalesMinimumValue(), 0);
    chart.BottomAxis.TitleFontColor = clTeal;
    form.RefreshFromChart();
    EXPECT_EQ(h->AxisColor(), clTeal);
}

TEST(DiagramSeriesFrame, OnlyTheUsersChangesRaiseEventsWithTheirKind)
{
    TDiagramSeriesSettingsFrame frame;
    std::vector<TSeriesChangedType> kinds;
    frame.OnChanged = [&](QObject*, TSeriesChangedType kind) { kinds.push_back(kind); };
    // Every value differs from the default, so LoadDefault has to reset all eight to pass the
    // comparison below.
    frame.SetLook(TSeriesLook{clBlue, 3, true, false, 9, dp_Cross, clGreen, 50});
    frame.LoadDefault();
    EXPECT_TRUE(kinds.empty());
    EXPECT_EQ(frame.Look(), (TSeriesLook{clRed, 1, false, true, 4, dp_Solid, clSilver, 0}));

    ASSERT_NO_FATAL_FAILURE(PickColor(frame.SeriesColor_ColorComboBox, clNavy));
    frame.SeriesWidth_SpinEdit->setValue(4);
    frame.MarksOn_CheckBox->click();
    // Points are on by default, so this click switches them off, and the size edit is disabled
    // with them.
    frame.PointsVisible_CheckBox->click();
    EXPECT_FALSE(frame.PointSize_SpinEdit->isEnabled());
    // The enum value serves as the list index, so the entries must stand in the order of the enum.
    frame.SeriesPatternType_ComboBox->setCurrentIndex(dp_Vertical);
    EXPECT_EQ(kinds, (std::vector<TSeriesChangedType>{cSColor, cSWidth, cSMarks, cSPoints, cSPattern}));
    EXPECT_EQ(frame.SeriesColor(), clNavy);
}

TEST(DiagramAxisFrame, AutomaticAndAutoBoxesFollowEachOther)
{
    TDiagramAxisSettingsFrame frame;
    int changes = 0;
    frame.OnChanged = [&](QObject*) { ++changes; };
    frame.SetScalesAutomatic(false);
    frame.SetScalesMinimumAuto(false);
    frame.SetScalesMaximumAuto(false);
    frame.SetScalesMinimumValue(2);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(frame.ScalesAutomatic());
    EXPECT_TRUE(frame.ScalesMinimum_SpinEdit->isEnabled());

    frame.ScalesAutoMinimum_CheckBox->click();
    EXPECT_FALSE(frame.ScalesMinimum_SpinEdit->isEnabled());
    EXPECT_FALSE(frame.ScalesAutomatic_CheckBox->isChecked());
    // Once both limits are automatic, the main box ticks itself and closes the limit groups. That
    // follow-up is not reported separately: two clicks give two changes.
    frame.ScalesAutoMaximum_CheckBox->click();
    EXPECT_TRUE(frame.ScalesAutomatic_CheckBox->isChecked());
    EXPECT_FALSE(frame.ScalesMinimum_GroupBox->isEnabled());
    EXPECT_EQ(changes, 2);

    frame.ScalesAutomatic_CheckBox->click(); // off: the limit groups open again
    EXPECT_TRUE(frame.ScalesMinimum_GroupBox->isEnabled());
    // The getter does not just repeat the main box, which is off now: two ticked "Auto" boxes are
    // enough to make the scale automatic.
    EXPECT_TRUE(frame.ScalesAutomatic()); // both "Auto" boxes are still ticked
    frame.ScalesAutoMinimum_CheckBox->click();
    frame.ScalesAutomatic_CheckBox->click(); // on: ticks both again
    EXPECT_TRUE(frame.ScalesMinimumAuto());
    EXPECT_TRUE(frame.ScalesMaximumAuto());

    // With the limits -5 and 5 in force, 99 is cut to 5. Once the upper check is off, the same 99
    // is kept.
    frame.SetScalesMinimumMinCheckMode(true, -5);
    frame.SetScalesMinimumMaxCheckMode(true, 5);
    frame.SetScalesMinimumValue(99);
    EXPECT_EQ(frame.ScalesMinimumValue(), 5);
    frame.SetScalesMinimumMaxCheckMode(false, 5);
    frame.SetScalesMinimumValue(99);
    EXPECT_EQ(frame.ScalesMinimumValue(), 99);
}

TEST_F(DiagramFormTest, AllSeriesChangesReachEverySeriesOfTheirKindAndApplyToTheChart)
{
    TGenDiagramSettingsForm form;
    Attach(form);
    TDiagramSeriesSettingsFrame* all = form.GlobalSeriesSettingsFrm;
    EXPECT_TRUE(all->SeriesPointsVisible()); // the first series is a line

    all->SeriesWidth_SpinEdit->setValue(6);
    ASSERT_NO_FATAL_FAILURE(PickColor(all->SeriesColor_ColorComboBox, clPurple));
    all->PointSize_SpinEdit->setValue(12);
    // The common frame has the kind of the first series, a line, so a pattern chosen in it reaches
    // no series, not even Zone, whose own frame offers one.
    all->SeriesPatternType_ComboBox->setCurrentIndex(dp_Cross);
    for (const auto& item : form.SeriesItems()) {
        const TDiagramSeriesSettingsFrame* f = item->SeriesFrameItem;
        EXPECT_EQ(f->SeriesWidth(), 6) << item->Name.toStdString();
        EXPECT_EQ(f->SeriesColor(), clPurple) << item->Name.toStdString();
        // The new size 12 reaches only frames that offer points; the bar and the shape keep the
        // default 4.
        EXPECT_EQ(f->SeriesPointsSize(), f->SeriesPointsVisible() ? 12 : 4) << item->Name.toStdString();
        EXPECT_EQ(f->SeriesPatternType(), dp_Solid) << item->Name.toStdString();
    }
    EXPECT_TRUE(form.SettingsChanged());
    EXPECT_TRUE(form.AlkalmazGomb->isEnabled());

    int applied = 0;
    form.OnSettingsApplyTo = [&](QObject*) { ++applied; };
    form.AlkalmazGomb->click();
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(form.AlkalmazGomb->isEnabled());
    for (int i : {0, 1, 3, 4}) {
        EXPECT_EQ(chart.Series[i].Width, 6) << i;
        EXPECT_EQ(chart.Series[i].Color, clPurple) << i;
    }
    EXPECT_EQ(chart.Series[2].Width, 1); // the selected-echo series is not edited here
    EXPECT_EQ(chart.Series[4].PointerSize, 12);
    TIniFile ini(iniPath);
    // Section names end in the chart index with two digits, so Noise at index 4 is in Series_04.
    // The skipped series 2 must leave no section behind.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("EchoListMapDiagram.Series_04"), QStringLiteral("Series_Point_Size"), 0), 12);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("EchoListMapDiagram.Series_02")));
}

TEST_F(DiagramFormTest, ApplyingWithoutAChangeTouchesNeitherChartNorFile)
{
    TGenDiagramSettingsForm form;
    Attach(form);
    int applied = 0;
    form.OnSettingsApplyTo = [&](QObject*) { ++applied; };
    // QLineEdit emits textEdited only for typing, not for setText, so the form sees no change by
    // the user. Neither the direct apply nor OK may then write anything.
    form.DiagramTitle_Edit->setText(QStringLiteral("typed from code, no user edit"));
    form.ApplySettingsToChart();
    form.OkGomb->click();
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(chart.TitleText, QStringLiteral("Trend"));
    EXPECT_FALSE(QFile::exists(iniPath));
}

TEST_F(DiagramFormTest, AxisLimitsFromTheFrameKeepMinimumBelowMaximum)
{
    TGenDiagramSettingsForm form;
    Attach(form);
    TDiagramAxisSettingsFrame* left = form.AxisItems()[0]->AxisFrameItem;
    EXPECT_FALSE(left->ScalesAutomatic());
    // The minimum must be strictly below the maximum: 10 against 10 is refused and the chart keeps
    // 0. The later pair 2 and 8 is in order and both are taken.
    left->ScalesMinimum_SpinEdit->setValue(10); // equal to the current maximum
    form.ApplySettingsToChart();
    EXPECT_EQ(chart.LeftAxis.Minimum, 0);
    left->ScalesMinimum_SpinEdit->setValue(2);
    left->ScalesMaximum_SpinEdit->setValue(8);
    ASSERT_NO_FATAL_FAILURE(PickColor(left->AxisColor_ColorComboBox, clOlive));
    form.ApplySettingsToChart();
    EXPECT_EQ(chart.LeftAxis.Minimum, 2);
    EXPECT_EQ(chart.LeftAxis.Maximum, 8);
    EXPECT_EQ(chart.LeftAxis.TitleFontColor, clOlive);
    // The frame offers a single axis colour, and applying it sets both the title font and the axis
    // line.
    EXPECT_EQ(chart.LeftAxis.LinePenColor, clOlive);
}

TEST_F(DiagramFormTest, ClosingWithUnappliedChangesAsks)
{
    TGenDiagramSettingsForm form;
    Attach(form);
    struct Case {
        TMsgButton answer;
        bool staysOpen;
        int result;
        const char* title;
    };
    // Cancel and No both expect the result 0, because QDialog::Rejected is 0. What tells them
    // apart is whether the form stays open.
    const Case cases[] = {
        {mb_Cancel, true, 0, "Trend"},
        {mb_No, false, QDialog::Rejected, "Trend"},
        {mb_Yes, false, QDialog::Accepted, "Changed"},
    };
    for (const Case& c : cases) {
        form.show();
        // The old title is selected first so that typing replaces it instead of adding to it.
        form.DiagramTitle_Edit->selectAll();
        TypeText(form.DiagramTitle_Edit, QStringLiteral("Changed"));
        ASSERT_TRUE(form.SettingsChanged());
        script.Answers = {c.answer};
        // Clears the result of the previous round, so the value checked after close() comes from
        // this round's answer.
        form.setResult(0);
        form.close();
        EXPECT_EQ(form.isVisible(), c.staysOpen) << c.answer;
        EXPECT_EQ(script.Asked.back().Text, QStringLiteral("The settings changed!\r\nSave the new settings?"));
        EXPECT_EQ(form.result(), c.result) << c.answer;
        EXPECT_EQ(chart.TitleText, QLatin1String(c.title)) << c.answer;
        // After Cancel the form is still open with its change, and this button closes it without a
        // question. The count of three after the loop confirms that.
        form.MegsemGomb->click();
    }
    EXPECT_EQ(script.Asked.size(), 3u);
    form.show();
    form.close(); // no change: no question
    EXPECT_EQ(script.Asked.size(), 3u);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(DiagramFormTest, TheFileBringsTheLookBackIntoANewEditorsChart)
{
    {
        TGenDiagramSettingsForm form;
        Attach(form);
        form.LegendVisible_CheckBox->click();
        ASSERT_NO_FATAL_FAILURE(PickColor(form.BackgroundColorBgColor_ColorComboBox, clBtnFace));
        form.AxisItems()[1]->AxisFrameItem->ScalesAutomatic_CheckBox->click();
        form.OkGomb->click();
    }
    // Copied before the chart is reset, to have something to compare with after loading.
    TDiagramChart saved = chart;
    EXPECT_FALSE(saved.LegendVisible);
    EXPECT_EQ(saved.Color, clBtnFace);
    chart = TrendChart();
    TGenDiagramSettingsForm form;
    Attach(form);
    // The whole chart is compared, so a setting that is lost or altered on its way through the
    // file shows up even if it was not edited here.
    EXPECT_TRUE(chart == saved);
    form.show();
    EXPECT_FALSE(form.LegendVisible_CheckBox->isChecked());
    EXPECT_EQ(form.BackgroundColorBgColor_ColorComboBox->Color(), clBtnFace);
    EXPECT_FALSE(form.SettingsChanged());
}

TEST_F(DiagramFormTest, EchoEditorRecoloursTheSelectedEchoAndKeepsItsColour)
{
    chart.Series[2].Color = clLime;
    {
        TEchoMapDiagramSettingsForm form;
        Attach(form);
        // The box takes its first colour from the tagged series, not from a default.
        EXPECT_EQ(form.SelectedEchoColor_ColorComboBox->Color(), clLime);
        EXPECT_EQ(form.DiagramSettings_PageList->currentWidget(), form.DiagramSettings_SelectedEchoSettings);
        form.ApplySettingsToChart(); // no change: no recolouring
        EXPECT_EQ(chart.Series[2].Color, clLime);
        ASSERT_NO_FATAL_FAILURE(PickColor(form.SelectedEchoColor_ColorComboBox, clFuchsia));
        EXPECT_TRUE(form.SettingsChanged());
        form.AlkalmazGomb->click();
        EXPECT_EQ(chart.Series[2].Color, clFuchsia);
        EXPECT_EQ(form.SelectedItemColor(), clFuchsia);
    }
    TIniFile ini(iniPath);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("EchoListMapDiagram.SelectedItemProperties"),
                              QStringLiteral("Selected_Item_Color"), 0),
              int(clFuchsia));
    chart = TrendChart();
    TEchoMapDiagramSettingsForm form;
    Attach(form);
    // The chart was rebuilt with its default colours, so clFuchsia can only have come from the
    // file.
    EXPECT_EQ(chart.Series[2].Color, clFuchsia);
    EXPECT_EQ(form.SelectedItemColor(), clFuchsia);

    // Without a selected-echo series the box keeps its colour.
    TDiagramChart plain = TrendChart();
    plain.Series.erase(plain.Series.begin() + 2);
    TEchoMapDiagramSettingsForm other;
    // Loading is switched off before the chart is given, so clRed below is the box's own colour
    // and not a stored one.
    other.SetSaveLoadSettingsEnabled(false);
    other.SetChart(&plain);
    EXPECT_EQ(other.SelectedEchoColor_ColorComboBox->Color(), clRed);
}

TEST_F(DiagramFormTest, KR610EditorKeepsThePolarityColour)
{
    {
        TKR610EchoMapDiagramSettingsForm form;
        Attach(form);
        EXPECT_EQ(form.PolarityColor(), clRed);
        ASSERT_NO_FATAL_FAILURE(PickColor(form.PolarityColorColorComboBox, clAqua));
        EXPECT_TRUE(form.SettingsChanged());
        form.OkGomb->click();
    }
    TIniFile ini(iniPath);
    // The key must keep exactly this spelling, or colours already stored in a settings file would
    // no longer be found. It is in the base section, not in one of the subsections.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("EchoListMapDiagram"), QStringLiteral("PolartyColor"), 0), int(clAqua));
    TKR610EchoMapDiagramSettingsForm form;
    Attach(form);
    EXPECT_EQ(form.PolarityColor(), clAqua);
}

TEST(DiagramColourBox, SystemColoursFollowThePaletteAndCustomColoursComeFromTheDialog)
{
    QPalette palette;
    // The two colours are set in different groups of the palette: clWindow is looked up as the
    // active Base and clGrayText as the disabled Text.
    palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(4, 5, 6));
    EXPECT_EQ(TColorToQColor(clWindow, palette), QColor(1, 2, 3));
    EXPECT_EQ(TColorToQColor(clGrayText, palette), QColor(4, 5, 6));
    // A TColor holds blue, green and red from the high byte to the low one, so 0x563412 is red
    // 0x12, green 0x34 and blue 0x56.
    EXPECT_EQ(TColorToQColor(0x00563412, palette), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(TColorToQColor(clNone, palette).alpha(), 0);
    EXPECT_EQ(QColorToTColor(QColor(0x12, 0x34, 0x56)), 0x563412u);

    TScriptedMessageService script;
    TMessageServiceScope scope(script);
    TColorComboBoxView box;
    int changes = 0;
    box.OnChange = [&] { ++changes; };
    box.SetColor(clBtnFace);
    EXPECT_EQ(box.currentText(), QStringLiteral("BtnFace"));
    box.SetColor(0x00563412);
    EXPECT_EQ(box.currentText(), QStringLiteral("$00563412"));
    EXPECT_EQ(changes, 0);

    // Plays the user in the colour dialog: it picks a colour and returns 1, the value of
    // QDialog::Accepted.
    script.FormRunner = [](QObject* form) {
        qobject_cast<QColorDialog*>(form)->setCurrentColor(QColor(0xAB, 0xCD, 0xEF));
        return 1;
    };
    // Entry 0 opens the dialog. Its AB, CD, EF comes back with the bytes turned round as 0xEFCDAB,
    // and this choice is reported as a change.
    emit box.activated(0);
    EXPECT_EQ(box.Color(), 0xEFCDABu);
    EXPECT_EQ(changes, 1);
    script.FormRunner = nullptr; // cancelled: colour stays
    emit box.activated(0);
    EXPECT_EQ(box.Color(), 0xEFCDABu);
    EXPECT_EQ(box.currentText(), QStringLiteral("$00EFCDAB"));
    EXPECT_EQ(changes, 1);
}

TEST(DiagramPlot, TheLookIsDrawnOntoTheChart)
{
    QCustomPlot plot;
    plot.yAxis2->setVisible(true);
    // An axis added on the left is what the chart's CustomAxes[0] maps to, as
    // DiagramPlotAxis(plot, 0) confirms below.
    QCPAxis* custom = plot.axisRect()->addAxis(QCPAxis::atLeft);
    QCPGraph* level = plot.addGraph();
    level->setData({0, 1, 2}, {1, 5, 3});
    plot.addGraph();
    plot.legend->setVisible(true);

    TDiagramChart chart;
    chart.TitleText = QStringLiteral("Echo");
    chart.LegendVisible = false;
    chart.LeftAxis.TitleFontColor = clRed;
    chart.LeftAxis.LabelFontColor = clBtnText;
    chart.LeftAxis.Automatic = chart.LeftAxis.AutomaticMinimum = chart.LeftAxis.AutomaticMaximum = false;
    chart.LeftAxis.Minimum = -1;
    chart.LeftAxis.Maximum = 9;
    chart.LeftAxis.Inverted = true;
    chart.CustomAxes.resize(1);
    chart.CustomAxes[0].TitleFontColor = clGreen;
    chart.Series.resize(2);
    // The values are given by position, so a new member in the middle of the series struct would
    // shift them.
    chart.Series[0] = {QStringLiteral("Level"), 0, true, dsk_Line, clBlue, 3, false, true, 7, clBlue, 0, 0};
    chart.Series[1] = {QStringLiteral("Zone"), 0, true, dsk_Shape, clGray, 1, false, false, 4, clYellow, dp_BDiagonal, 75};

    QPalette palette;
    // A colour unlikely to occur by default shows that clBtnText is looked up in the palette
    // passed in, not in the application's own.
    palette.setColor(QPalette::ButtonText, QColor(7, 8, 9));
    ApplyDiagramSettingsToPlot(chart, plot, palette);
    EXPECT_EQ(plot.yAxis->labelColor(), QColor(Qt::red));
    EXPECT_EQ(plot.yAxis->tickLabelColor(), QColor(7, 8, 9));
    EXPECT_EQ(plot.yAxis->range(), QCPRange(-1, 9));
    EXPECT_TRUE(plot.yAxis->rangeReversed());
    EXPECT_EQ(custom->labelColor(), QColor(0, 128, 0));
    EXPECT_EQ(DiagramPlotAxis(plot, 0), custom);
    EXPECT_FALSE(plot.legend->visible());
    EXPECT_EQ(level->pen().color(), QColor(Qt::blue));
    EXPECT_EQ(level->pen().width(), 3);
    EXPECT_EQ(level->scatterStyle().shape(), QCPScatterStyle::ssCircle);
    EXPECT_EQ(level->scatterStyle().size(), 7);
    const QBrush zone = plot.graph(1)->brush();
    EXPECT_EQ(zone.style(), Qt::BDiagPattern);
    // rgb() leaves the alpha out, so the colour is compared here and its transparency in the next
    // check.
    EXPECT_EQ(zone.color().rgb(), QColor(Qt::yellow).rgb());
    // A transparency of 75 percent leaves a quarter of 255, which is 63.75 and rounds to 64.
    EXPECT_EQ(zone.color().alpha(), 64);
    // The title has to take the top cell of the layout, where QCustomPlot first puts its axis
    // rect. If it is not there, the cast gives null and the test stops before using it.
    auto* title = qobject_cast<QCPTextElement*>(plot.plotLayout()->element(0, 0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Echo"));

    plot.yAxis->setRange(2, 4);
    // The way back: a range changed in the plot itself, as by zooming, replaces the limits -1 and
    // 9 in the chart.
    ReadDiagramRangesFromPlot(chart, plot);
    EXPECT_EQ(chart.LeftAxis.Minimum, 2);
    EXPECT_EQ(chart.LeftAxis.Maximum, 4);
    EXPECT_TRUE(chart.RightAxis.Visible);
}

} // namespace
