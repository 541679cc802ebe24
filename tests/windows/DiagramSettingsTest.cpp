/*
 * Checks how the look of a trend diagram is kept in an ini file and which rules the chart model
 * applies to it. A sample chart is written to a file in a temporary folder, then read back into a
 * changed copy, read by Python's own parser, or replaced by hand-written text to try bad, old and
 * absent values. Write and Read take the axis IDs and series indexes to handle, and the fixture
 * takes both from the chart itself, so writer and reader must agree on what is editable. The tests
 * after the file ones check axis limits, scales kept over a rebuild, captions, series changes and
 * brush patterns without a file.
 */
#include "windows/DiagramSettings.h"

#include "common/PythonRunner.h"
#include "core/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace TColors;

// The main section's name and the prefix of the others: the left axis is kept in
// "TrendDiagram.Left_Axis", the first series in "TrendDiagram.Series_00".
const QString S = QStringLiteral("TrendDiagram");

// Field by field, so a failed comparison names the field.
std::string Dump(const TDiagramChart& c)
{
    QString t;
    // The value's type is left open so that flags, colours and numbers share one helper; each
    // becomes a "name=value" line, so a failed comparison shows which one differs.
    auto add = [&t](const char* name, auto v) { t += QStringLiteral("%1=%2\n").arg(QLatin1String(name)).arg(v); };
    t += c.TitleText + QLatin1Char('\n');
    add("TitleVisible", c.TitleVisible);
    add("TitleFontColor", c.TitleFontColor);
    add("Color", c.Color);
    add("GradientVisible", c.GradientVisible);
    add("GradientStartColor", c.GradientStartColor);
    add("GradientMidColor", c.GradientMidColor);
    add("GradientEndColor", c.GradientEndColor);
    add("SubGradientVisible", c.SubGradientVisible);
    add("SubGradientStartColor", c.SubGradientStartColor);
    add("LegendVisible", c.LegendVisible);
    add("LegendTransparent", c.LegendTransparent);
    add("LegendStartColor", c.LegendStartColor);
    add("LegendMidColor", c.LegendMidColor);
    add("LegendEndColor", c.LegendEndColor);
    // Built-in axes come first in a fixed order, then the custom ones by index, so equal charts
    // always give equal text. The pointers lead into c and must not outlive it.
    std::vector<const TDiagramAxis*> axes{&c.BottomAxis, &c.LeftAxis, &c.RightAxis};
    for (const TDiagramAxis& a : c.CustomAxes)
        axes.push_back(&a);
    for (const TDiagramAxis* a : axes) {
        t += QStringLiteral("axis %1: vis %2 title %3 label %4 line %5 auto %6 %7 %8 inv %9 ")
                 .arg(a->Title)
                 .arg(a->Visible)
                 .arg(a->TitleFontColor)
                 .arg(a->LabelFontColor)
                 .arg(a->LinePenColor)
                 .arg(a->Automatic)
                 .arg(a->AutomaticMinimum)
                 .arg(a->AutomaticMaximum)
                 .arg(a->Inverted);
        t += QStringLiteral("range %1 %2 side %3\n").arg(a->Minimum).arg(a->Maximum).arg(a->OtherSide);
    }
    for (const TDiagramSeries& s : c.Series)
        t += QStringLiteral("series %1: tag %2 show %3 kind %4 colour %5 width %6 marks %7 ptr %8 %9 ")
                 .arg(s.Title)
                 .arg(s.Tag)
                 .arg(s.ShowInEditor)
                 .arg(s.Kind)
                 .arg(s.Color)
                 .arg(s.Width)
                 .arg(s.MarksVisible)
                 .arg(s.PointerVisible)
                 .arg(s.PointerSize)
             + QStringLiteral("brush %1 %2 %3\n").arg(s.BrushColor).arg(s.BrushStyle).arg(s.Transparency);
    return t.toStdString();
}

// A chart with every kind of axis and series the editor meets.
TDiagramChart SampleChart()
{
    // Stored colours come in two kinds: system colours such as clBtnFace are negative numbers in
    // the file, fixed ones positive. The chart mixes both, so a reader that loses the sign or the
    // high byte fails.
    TDiagramChart c;
    c.TitleText = QStringLiteral("Level trend");
    c.TitleVisible = false;
    c.TitleFontColor = clNavy;
    c.Color = clCream;
    c.GradientVisible = true;
    c.GradientStartColor = clBtnFace;
    c.GradientMidColor = clNone;
    c.GradientEndColor = 0x00123456;
    c.SubGradientVisible = true;
    c.SubGradientStartColor = clInfoBk;
    c.LegendVisible = false;
    c.LegendTransparent = true;
    c.LegendStartColor = clYellow;
    c.LegendMidColor = clHighlight;
    c.LegendEndColor = clGray;
    c.BottomAxis.TitleFontColor = clMaroon;
    // Title and line share one colour on each axis that is saved, because a single key,
    // Axis_Color, restores both; a different line colour could not come back. Here only the
    // minimum is fixed, so only -1.25 gets a key.
    c.LeftAxis = {QStringLiteral("Level [m]"), true, clGreen, clWindowText, clGreen, false, false, true, false, -1.25, 12.5};
    c.RightAxis = {QStringLiteral("Current [mA]"), true, clBtnText, clPurple, clBtnText, true, true, true, false, 0, 20};
    // The first custom axis has the small maximum 1e-7, which must survive being written with an
    // exponent. The second carries kNoVisibleAxesTitle and is not offered for editing, so it gets
    // no section.
    c.CustomAxes = {
        {QStringLiteral("Temperature"), true, clTeal, clOlive, clTeal, false, true, false, false, 0, 1e-7},
        {QLatin1String(kNoVisibleAxesTitle), true, clRed, clRed, clBlack, true, true, true, false, 0, 1},
    };
    // The selected echo and the hidden series are not editable, which leaves the indexes 0, 1 and
    // 3. The gap shows that a section is numbered by the series' own index and not by counting the
    // written ones.
    c.Series = {
        {QStringLiteral("Level"), 0, true, dsk_Line, clBlue, 3, true, true, 7, clBlue, 0, 0},
        {QStringLiteral("Echo"), 0, true, dsk_Bar, clLime, 2, false, false, 4, clBlue, 0, 0},
        {QStringLiteral("Selected echo"), kSelectedEchoSeriesTag, true, dsk_Bar, clRed, 1, false, false, 4, clBlue, 0, 0},
        {QStringLiteral("Zone"), 0, true, dsk_Shape, clGray, 1, false, false, 4, clAqua, dp_DiagCross, 35},
        {QStringLiteral("Hidden"), 0, false, dsk_Line, clRed, 1, false, false, 4, clBlue, 0, 0},
    };
    return c;
}

// Every value the section holds, changed; what the file does not hold stays.
TDiagramChart Scrambled(TDiagramChart c)
{
    // Each new value must differ from SampleChart's, or a key that is never read back would go
    // unnoticed. Flags are therefore flipped, and 1 is a colour the sample does not use.
    c.TitleText = QStringLiteral("other");
    c.TitleVisible = !c.TitleVisible;
    c.TitleFontColor = c.Color = c.GradientStartColor = c.GradientMidColor = c.GradientEndColor = 1;
    c.SubGradientStartColor = c.LegendStartColor = c.LegendMidColor = c.LegendEndColor = 1;
    c.GradientVisible = !c.GradientVisible;
    c.SubGradientVisible = !c.SubGradientVisible;
    c.LegendVisible = !c.LegendVisible;
    c.LegendTransparent = !c.LegendTransparent;
    // The title colour is the only value of the bottom axis that has a key.
    c.BottomAxis.TitleFontColor = 1;
    // The title colour is changed along with the line because Read repaints the line only when the
    // stored colour differs from the title's. The limits stay as they are: an automatic limit has
    // no key, so a changed one would not come back.
    for (TDiagramAxis* a : {&c.LeftAxis, &c.RightAxis, &c.CustomAxes[0]}) {
        a->TitleFontColor = a->LabelFontColor = a->LinePenColor = 1;
        a->Automatic = !a->Automatic;
        a->AutomaticMinimum = a->AutomaticMaximum = true;
    }
    // These are the editable series. The others have no section, so a change to them would stay
    // after reading and fail the comparison.
    for (int i : {0, 1, 3}) {
        TDiagramSeries& s = c.Series[i];
        s.Color = 1;
        s.Width = 9;
        s.MarksVisible = !s.MarksVisible;
        // Pointer keys are written for line series and pattern keys for shapes only. Changing a
        // bar's pointer here would break the round trip, since nothing in the file restores it.
        if (s.Kind == dsk_Line) {
            s.PointerVisible = !s.PointerVisible;
            s.PointerSize = 20;
        }
        if (s.Kind == dsk_Shape) {
            s.BrushColor = 1;
            s.BrushStyle = dp_Solid;
            s.Transparency = 99;
        }
    }
    return c;
}

// Each test gets a new fixture, and with it an empty folder and a new sample chart. The order of
// the members matters: path is built from dir, so dir must be declared first. The folder goes with
// the fixture.
struct DiagramIniTest : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));
    TDiagramChart chart = SampleChart();

    // Saves the fixture's chart as it is now, so tests change chart and call this again. A failed
    // ASSERT leaves only this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void WriteSample(bool selectedOn = true, TColor selected = clFuchsia)
    {
        ASSERT_TRUE(TDiagramSettingsIni::UpdateFile(path, [&](TIniFile& ini) {
            TDiagramSettingsIni::Write(ini, S, chart, chart.EditableAxisIDs(), chart.EditableSeriesIndexes(), selectedOn,
                                       selected);
            return true;
        }));
    }
    // Reads into target using target's own editable axes and series, and returns the colour of the
    // selected item, which Read takes by reference. It uses EXPECT because ASSERT cannot be used
    // in a function that returns a value.
    TColor ReadInto(TDiagramChart& target, TColor selected = clNone)
    {
        EXPECT_TRUE(TDiagramSettingsIni::ReadFile(path, [&](const TIniFile& ini) {
            TDiagramSettingsIni::Read(ini, S, target, target.EditableAxisIDs(), target.EditableSeriesIndexes(),
                                      selected);
            return true;
        }));
        return selected;
    }
    // Replaces the whole file with the given bytes, past the ini writer, so a test can hold text
    // the writer would not produce. The file is closed on return, before anything reads it.
    void SetText(const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text), text.size());
    }
};

// The copy must differ before reading, or the final comparison would pass without anything being
// read. Dump is compared rather than the charts, so that a failure shows the field.
TEST_F(DiagramIniTest, EveryWrittenKeyReadsBack)
{
    ASSERT_NO_FATAL_FAILURE(WriteSample());
    TDiagramChart back = Scrambled(chart);
    ASSERT_NE(back, chart);
    EXPECT_EQ(ReadInto(back), clFuchsia);
    EXPECT_EQ(Dump(back), Dump(chart));
}

TEST_F(DiagramIniTest, PythonReadsTheSectionsAndKeysAsWritten)
{
    ASSERT_NO_FATAL_FAILURE(WriteSample());
    // Python's parser would turn keys into lower case and expand percent signs by default; both
    // are switched off to show the names and values as stored. It also refuses a section or key
    // that appears twice, which then shows as a non-zero exit code.
    const auto r = testsupport::RunPython(
        QStringLiteral("import configparser, sys\n"
                       "c = configparser.ConfigParser(interpolation=None)\n"
                       "c.optionxform = str\n"
                       "c.read(sys.argv[1], encoding='utf-8')\n"
                       "for s in c.sections():\n"
                       "    print('[' + s + ']' + ' '.join(k + '=' + v for k, v in c.items(s)))\n"),
        {path});
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The order of sections and keys is checked too. A limit appears only where its own flag is 0:
    // the left axis has Axis_Minimum but no Axis_Maximum. Colours keep blue in the high byte, so
    // clBlue is 0xFF0000 = 16711680. Axis_01, Series_02 and Series_04 are missing because they are
    // not editable.
    EXPECT_EQ(QString::fromUtf8(r.out),
              QStringLiteral(
                  "[TrendDiagram]Title_Name=Level trend Title_Visible=0 Title_Color=8388608 "
                  "Background_Color=15793151 Background_GradientOn=1 Background_Start_Color=-16777201 "
                  "Background_End_Color=1193046 Background_Middle_Color=536870911 Background_Sub_Visble=1 "
                  "Background_Sub_Color=-16777192 Legends_Visible=0 Legends_Transparant=1 "
                  "Legends_Start_Color=65535 Legends_End_Color=8421504 Legends_Middle_Color=-16777203\n"
                  "[TrendDiagram.Bottom_Axis]Axis_Color=128\n"
                  "[TrendDiagram.Left_Axis]Axis_Color=32768 Axis_LabelFontColor=-16777208 Axis_Automatic=0 "
                  "Axis_AutomaticMinimum=0 Axis_Minimum=-1.25 Axis_AutomaticMaximum=1 \n"
                  "[TrendDiagram.Right_Axis]Axis_Color=-16777198 Axis_LabelFontColor=8388736 Axis_Automatic=1 "
                  "Axis_AutomaticMinimum=1 Axis_AutomaticMaximum=1\n"
                  "[TrendDiagram.Axis_00]Axis_Color=8421376 Axis_LabelFontColor=32896 Axis_Automatic=0 "
                  "Axis_AutomaticMinimum=1 Axis_AutomaticMaximum=0 Axis_Maximum=1E-7\n"
                  "[TrendDiagram.Series_00]Series_Marks_Visible=1 Series_Color=16711680 Series_Width=3 "
                  "Series_Point_Visible=1 Series_Point_Size=7\n"
                  "[TrendDiagram.Series_01]Series_Marks_Visible=0 Series_Color=65280 Series_Width=2\n"
                  "[TrendDiagram.Series_03]Series_Marks_Visible=0 Series_Color=8421504 Series_Width=1 "
                  "Series_Pattern_Color=16776960 Series_Pattern_Type=7 Series_Pattern_Transparency=35\n"
                  "[TrendDiagram.SelectedItemProperties]Selected_Item_Color=16711935\n")
                  .replace(QStringLiteral(" \n"), QStringLiteral("\n")));
}

// The first save fixes the minimum at 3 and writes its key. The second makes it automatic and has
// to remove that key, or the old 3 would stay in the file.
TEST_F(DiagramIniTest, AutomaticLimitsDeleteTheirValuesAndReadingKeepsTheChartsOwn)
{
    chart.LeftAxis.AutomaticMinimum = false;
    chart.LeftAxis.Minimum = 3;
    ASSERT_NO_FATAL_FAILURE(WriteSample());
    chart.LeftAxis.AutomaticMinimum = true;
    ASSERT_NO_FATAL_FAILURE(WriteSample());
    TIniFile ini(path);
    EXPECT_FALSE(ini.ValueExists(S + QStringLiteral(".Left_Axis"), QStringLiteral("Axis_Minimum")));

    TDiagramChart back = SampleChart();
    // -7 is neither the sample's minimum nor the one saved before, so finding it afterwards proves
    // that reading left the limit alone.
    back.LeftAxis.Minimum = -7;
    ReadInto(back);
    EXPECT_EQ(back.LeftAxis.Minimum, -7);
    EXPECT_TRUE(back.LeftAxis.AutomaticMinimum);
}

TEST_F(DiagramIniTest, NothingIsWrittenWhenNothingChanged)
{
    ASSERT_NO_FATAL_FAILURE(WriteSample());
    // Moving the file's time 400 days back makes a write visible without waiting, however coarse
    // the file system's clock is.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-400);
    {
        // The inner block closes the file before the next save opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_NO_FATAL_FAILURE(WriteSample());
    EXPECT_EQ(QFileInfo(path).lastModified().toUTC(), old);
    // One changed value is enough: the width goes from 3 to 4 and the file must now be written,
    // which shows that the check above can fail.
    chart.Series[0].Width = 4;
    ASSERT_NO_FATAL_FAILURE(WriteSample());
    EXPECT_NE(QFileInfo(path).lastModified().toUTC(), old);
}

// Two windows share the section: the second window's save, from the look it
// had when its dialog opened, writes only what its user changed; an axis's
// scale goes in whole; keys the file lacks get the window's values.
TEST_F(DiagramIniTest, WriteChangesKeepsWhatAnotherWindowSet)
{
    const QString left = S + QStringLiteral(".Left_Axis");
    // Renders a chart as ini text in memory without touching the file. The selected item is the
    // same in each image, so it never counts as a change.
    const auto image = [&](const TDiagramChart& c, QByteArray& text) {
        TIniFile ini;
        TDiagramSettingsIni::Write(ini, S, c, c.EditableAxisIDs(), c.EditableSeriesIndexes(), true, clFuchsia);
        text = ini.Text();
    };
    // The first window painted the left axis lime.
    chart.LeftAxis.TitleFontColor = clLime;
    ASSERT_NO_FATAL_FAILURE(WriteSample());
    // The second window, black, fixes only its left axis's maximum and its title.
    TDiagramChart second = SampleChart();
    // Black is set before the first image is taken. It therefore stands in both images, counts as
    // no change by this user, and must not replace the lime in the file.
    second.LeftAxis.TitleFontColor = clBlack;
    QByteArray beforeText, afterText;
    image(second, beforeText);
    // Automatic is off in the sample already. What this user really changes is the maximum, from
    // automatic at 12.5 to fixed at 500, and the title.
    second.LeftAxis.Automatic = false;
    second.LeftAxis.AutomaticMaximum = false;
    second.LeftAxis.Maximum = 500;
    second.TitleText = QStringLiteral("Second");
    image(second, afterText);
    {
        // A key nobody wrote yet.
        TIniFile ini(path);
        // Both images hold the same value for this key, so only its absence from the file can
        // cause it to be written.
        ini.DeleteKey(S, QStringLiteral("Legends_Visible"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile before, after;
    before.SetText(beforeText);
    after.SetText(afterText);
    // The callback works on the file's present content, not on the second window's image, so what
    // the first window saved is still there to be kept.
    ASSERT_TRUE(TDiagramSettingsIni::UpdateFile(path, [&](TIniFile& ini) {
        TDiagramSettingsIni::WriteChanges(ini, before, after);
        return true;
    }));

    const TIniFile ini(path);
    const struct {
        QString Section;
        const char* Key;
        QString Value;
    } expected[] = {
        { left, "Axis_Color", QString::number(clLime) },
        { S, "Title_Name", QStringLiteral("Second") },
        { left, "Axis_Automatic", QStringLiteral("0") },
        { left, "Axis_AutomaticMaximum", QStringLiteral("0") },
        { left, "Axis_Maximum", QStringLiteral("500") },
        { left, "Axis_AutomaticMinimum", after.ReadString(left, QStringLiteral("Axis_AutomaticMinimum"), {}) },
        { S, "Legends_Visible", after.ReadString(S, QStringLiteral("Legends_Visible"), {}) },
    };
    for (const auto& e : expected)
        EXPECT_EQ(ini.ReadString(e.Section, QLatin1String(e.Key), QStringLiteral("<none>")), e.Value)
            << e.Section.toStdString() << " " << e.Key;

    // Back to automatic: the fixed values go, the colour still stays.
    before.SetText(afterText);
    // The last saved image is now the starting point, so the scale is the only difference. With
    // both ends automatic again, the image has no Axis_Maximum, and that absence must delete the
    // key from the file.
    second.LeftAxis.Automatic = second.LeftAxis.AutomaticMaximum = second.LeftAxis.AutomaticMinimum = true;
    image(second, afterText);
    after.SetText(afterText);
    ASSERT_TRUE(TDiagramSettingsIni::UpdateFile(path, [&](TIniFile& file) {
        TDiagramSettingsIni::WriteChanges(file, before, after);
        return true;
    }));
    const TIniFile again(path);
    EXPECT_FALSE(again.ValueExists(left, QStringLiteral("Axis_Maximum")));
    EXPECT_EQ(again.ReadString(left, QStringLiteral("Axis_Automatic"), {}), QStringLiteral("1"));
    EXPECT_EQ(again.ReadInteger(left, QStringLiteral("Axis_Color"), 0), int(clLime));
}

TEST_F(DiagramIniTest, SavesFailWithoutANameOrAReadableFile)
{
    // Counts the callback's runs. It has to stay 0: a save that went on after a failed load would
    // replace the user's settings with an almost empty file.
    int writes = 0;
    const auto write = [&](TIniFile&) {
        ++writes;
        return true;
    };
    EXPECT_FALSE(TDiagramSettingsIni::UpdateFile(QString(), write));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be cannot be read
    EXPECT_FALSE(TDiagramSettingsIni::UpdateFile(path, write));
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(QFileInfo(path).isDir());
    // The callback would return true, so the false comes from the missing file.
    EXPECT_FALSE(TDiagramSettingsIni::ReadFile(dir.filePath(QStringLiteral("missing.ini")), [](const TIniFile&) { return true; }));
}

// A key that is present but unreadable takes a fixed fallback, whereas an absent key leaves the
// chart's value. The second half, with no section at all, tells the two apart.
TEST_F(DiagramIniTest, UnreadableValuesTakeTheirFallbacksAndAbsentKeysChangeNothing)
{
    // Every standard key holds text no reader can take.
    QByteArray text = "[TrendDiagram]\n";
    for (const char* k : {"Title_Visible", "Title_Color", "Background_Color", "Background_GradientOn",
                          "Background_Start_Color", "Background_End_Color", "Background_Middle_Color",
                          "Background_Sub_Visble", "Background_Sub_Color", "Legends_Visible", "Legends_Transparant",
                          "Legends_Start_Color", "Legends_End_Color", "Legends_Middle_Color"})
        text += QByteArray(k) + "=x\n";
    text += "[TrendDiagram.Bottom_Axis]\nAxis_Color=x\n"
            "[TrendDiagram.Left_Axis]\nAxis_Color=x\nAxis_LabelFontColor=x\nAxis_Automatic=x\n"
            "[TrendDiagram.Series_03]\nSeries_Marks_Visible=x\nSeries_Color=x\nSeries_Width=x\n"
            "Series_Pattern_Color=x\nSeries_Pattern_Type=x\nSeries_Pattern_Transparency=x\n"
            "[TrendDiagram.Series_00]\nSeries_Point_Visible=x\nSeries_Point_Size=x\n"
            "[TrendDiagram.SelectedItemProperties]\nSelected_Item_Color=x\n";
    ASSERT_NO_FATAL_FAILURE(SetText(text));
    TDiagramChart back = chart;
    // clNone goes in and clRed comes out, so the colour is the fallback and not the caller's
    // value.
    EXPECT_EQ(ReadInto(back, clNone), clRed);

    TDiagramChart expected = chart;
    // Unreadable flags count as on here. The colours fall back by use: clBtnText for titles,
    // clWhite for the background, clWindow for gradients and legend.
    expected.TitleVisible = true;
    expected.TitleFontColor = clBtnText;
    expected.Color = clWhite;
    expected.GradientVisible = true;
    expected.GradientStartColor = expected.GradientEndColor = expected.GradientMidColor = clWindow;
    expected.SubGradientVisible = true;
    expected.SubGradientStartColor = clWindow;
    expected.LegendVisible = expected.LegendTransparent = true;
    expected.LegendStartColor = expected.LegendEndColor = expected.LegendMidColor = clWindow;
    expected.BottomAxis.TitleFontColor = clBtnText;
    // The line follows the title, because the fallback differs from the title's green and the axis
    // is repainted.
    expected.LeftAxis.TitleFontColor = expected.LeftAxis.LinePenColor = clBtnText;
    expected.LeftAxis.LabelFontColor = clWindowText;
    // Both end flags are expected on together with Automatic, although the file names neither. The
    // maximum stays 12.5, since an absent one counts as 0 and does not lie above the minimum.
    expected.LeftAxis.Automatic = expected.LeftAxis.AutomaticMinimum = expected.LeftAxis.AutomaticMaximum = true;
    expected.LeftAxis.Minimum = 0; // absent limit flags count as off, an absent value as 0
    TDiagramSeries& zone = expected.Series[3];
    zone.MarksVisible = true;
    zone.Color = clRed;
    zone.Width = 1;
    zone.BrushColor = clBlue;
    zone.BrushStyle = dp_Solid;
    zone.Transparency = 100;
    // The point flag is the exception among the flags: unreadable means off. This section holds
    // only the point keys, so colour, width and marks of the first series stay as they were.
    expected.Series[0].PointerVisible = false;
    expected.Series[0].PointerSize = 4;
    EXPECT_EQ(Dump(back), Dump(expected));

    // A file without the section leaves every value.
    ASSERT_NO_FATAL_FAILURE(SetText("[Other]\nTitle_Name=x\n"));
    // back still holds the fallbacks from above and must be reset. The title in [Other] must not
    // be taken for the chart's.
    back = chart;
    ReadInto(back);
    EXPECT_EQ(Dump(back), Dump(chart));
}

// A comma is read as the decimal sign, also before an exponent: "1,25E2" is 1.25 * 100 = 125. The
// right axis uses points in the same file, so both forms must work side by side, whatever the
// system's locale is.
TEST_F(DiagramIniTest, CommaDecimalsOfOlderFilesRead)
{
    ASSERT_NO_FATAL_FAILURE(SetText("[TrendDiagram.Left_Axis]\nAxis_Automatic=0\nAxis_AutomaticMinimum=0\n"
                                    "Axis_Minimum=-2,5\nAxis_AutomaticMaximum=0\nAxis_Maximum=1,25E2\n"
                                    "[TrendDiagram.Right_Axis]\nAxis_Automatic=0\nAxis_AutomaticMinimum=0\n"
                                    "Axis_Minimum=0.5\nAxis_AutomaticMaximum=0\nAxis_Maximum=7.75\n"));
    TDiagramChart back = chart;
    ReadInto(back);
    EXPECT_DOUBLE_EQ(back.LeftAxis.Minimum, -2.5);
    EXPECT_DOUBLE_EQ(back.LeftAxis.Maximum, 125);
    EXPECT_DOUBLE_EQ(back.RightAxis.Minimum, 0.5);
    EXPECT_DOUBLE_EQ(back.RightAxis.Maximum, 7.75);
    EXPECT_FALSE(back.RightAxis.Automatic);
    EXPECT_FALSE(back.RightAxis.AutomaticMinimum);
}

// The minimum 2 is taken because it lies below 12.5. Both end flags are absent and count as off,
// which makes both ends fixed. The right axis has no section and keeps its direction.
TEST_F(DiagramIniTest, AxisSectionsWithoutFlagsCountThemOffAndInvertedIsReadWhenPresent)
{
    ASSERT_NO_FATAL_FAILURE(SetText("[TrendDiagram.Left_Axis]\nAxis_Automatic=0\nAxis_Minimum=2\n"
                                    "Axis_ScalesInverted=1\n"));
    TDiagramChart back = chart; // left axis: -1.25 .. 12.5
    ReadInto(back);
    EXPECT_FALSE(back.LeftAxis.AutomaticMinimum);
    EXPECT_FALSE(back.LeftAxis.AutomaticMaximum);
    EXPECT_EQ(back.LeftAxis.Minimum, 2);
    EXPECT_EQ(back.LeftAxis.Maximum, 12.5); // 0 is not above the new minimum
    EXPECT_TRUE(back.LeftAxis.Inverted);
    EXPECT_FALSE(back.RightAxis.Inverted);
}

// SetAxisLimitsGuarded may set a limit only while the minimum stays below the maximum. An
// automatic end ignores the value handed in, and the flags are stored in every case.
TEST(DiagramAxisLimits, StoredLimitsApplyOnlyWhereMinimumStaysBelowMaximum)
{
    struct Case {
        const char* name;
        double curMin, curMax;
        bool autoMin;
        double min;
        bool autoMax;
        double max;
        double wantMin, wantMax;
    };
    // One fixed order of setting is not enough. Going from 0..0 to 5..10 the maximum must move
    // first, as 5 is not below 0; going from 50..100 to 1..2 the minimum must, as 2 is not above
    // 50. The inverted pair shows that the minimum is tried first: 8 fits below 10, then 2 is
    // refused.
    const Case cases[] = {
        {"both fit", 0, 10, false, 2, false, 8, 2, 8},
        {"minimum equal to the maximum", 0, 10, false, 10, true, 0, 0, 10},
        {"maximum equal to the minimum", 5, 10, true, 0, false, 5, 5, 10},
        {"range wholly above the old one", 0, 0, false, 5, false, 10, 5, 10},
        {"range wholly below the old one", 50, 100, false, 1, false, 2, 1, 2},
        {"inverted pair", 0, 10, false, 8, false, 2, 8, 10},
        {"automatic limits keep the values", 1, 2, true, 7, true, 9, 1, 2},
    };
    for (const Case& c : cases) {
        TDiagramAxis a;
        a.Minimum = c.curMin;
        a.Maximum = c.curMax;
        SetAxisLimitsGuarded(a, c.autoMin, c.min, c.autoMax, c.max);
        EXPECT_EQ(a.Minimum, c.wantMin) << c.name;
        EXPECT_EQ(a.Maximum, c.wantMax) << c.name;
        EXPECT_EQ(a.AutomaticMinimum, c.autoMin) << c.name;
        EXPECT_EQ(a.AutomaticMaximum, c.autoMax) << c.name;
        // Holds even for the row that starts at 0..0, so a usable pair also repairs an empty
        // range.
        EXPECT_LT(a.Minimum, a.Maximum) << c.name;
    }
}

TEST_F(DiagramIniTest, AStoredAxisColourPaintsTheLineOnlyWhenItDiffersFromTheTitle)
{
    ASSERT_NO_FATAL_FAILURE(SetText("[TrendDiagram.Left_Axis]\nAxis_Color=255\n"
                                    "[TrendDiagram.Right_Axis]\nAxis_Color=32768\n"));
    TDiagramChart back = chart;
    // 255 is clRed, the title's colour already, so the left line keeps its black. 32768 is clGreen
    // and differs from the right title's blue, so both title and line turn green.
    back.LeftAxis.TitleFontColor = clRed;
    back.LeftAxis.LinePenColor = back.RightAxis.LinePenColor = clBlack;
    back.RightAxis.TitleFontColor = clBlue;
    ReadInto(back);
    EXPECT_EQ(back.LeftAxis.TitleFontColor, clRed);
    EXPECT_EQ(back.LeftAxis.LinePenColor, clBlack) << "the colour the title has already: nothing to repaint";
    EXPECT_EQ(back.RightAxis.TitleFontColor, clGreen);
    EXPECT_EQ(back.RightAxis.LinePenColor, clGreen);
}

// An end of an axis is fixed while neither "Automatic" nor its own "Auto" is
// on; a fixed end shows its limit, an automatic one the data's; a rebuilt
// record keeps what the user set.
TEST(DiagramAxisScales, FixedEndsHoldTheirLimitsAndOutliveARebuild)
{
    struct Case {
        const char* name;
        bool automatic, autoMin, autoMax;
        double shownMin, shownMax; // for data 1..1000 and limits 0..500
    };
    // In the first row both own flags are off and the ends still follow the data: Automatic
    // overrules them. In the other rows each end goes by its own flag, so one can be fixed while
    // the other moves.
    const Case cases[] = {
        {"automatic", true, false, false, 1, 1000},
        {"both ends fixed", false, false, false, 0, 500},
        {"minimum fixed", false, false, true, 0, 1000},
        {"maximum fixed", false, true, false, 1, 500},
        {"both Auto boxes on", false, true, true, 1, 1000},
    };
    for (const Case& c : cases) {
        TDiagramAxis a;
        a.Automatic = c.automatic;
        a.AutomaticMinimum = c.autoMin;
        a.AutomaticMaximum = c.autoMax;
        a.Minimum = 0;
        a.Maximum = 500;
        // The data's range goes in and is changed in place: with only the minimum fixed, 1..1000
        // becomes 0..1000.
        double lower = 1, upper = 1000;
        a.ApplyFixedEnds(lower, upper);
        EXPECT_EQ(lower, c.shownMin) << c.name;
        EXPECT_EQ(upper, c.shownMax) << c.name;
        // An automatic end takes the new range and a fixed one keeps its limit. The axis then
        // holds -7 where it is automatic, which the rebuild below must not carry over.
        a.TakeAutomaticRange(-7, 7);
        EXPECT_EQ(a.Minimum, a.FixedMinimum() ? 0 : -7) << c.name;
        EXPECT_EQ(a.Maximum, a.FixedMaximum() ? 500 : 7) << c.name;

        TDiagramChart set;
        set.LeftAxis = a;
        set.CustomAxes = {a};
        TDiagramChart rebuilt;
        // The rebuilt record has one custom axis more than the old one, so axes are matched by
        // index and the extra one must be left alone. 42 stands for a minimum the rebuild worked
        // out itself.
        rebuilt.CustomAxes.resize(2);
        rebuilt.LeftAxis.Minimum = rebuilt.CustomAxes[0].Minimum = 42;
        // The flags are always carried over, but a limit only where its end is fixed. An automatic
        // end keeps the rebuilt 42, since the old value came from data that may be out of date.
        KeepAxisScales(rebuilt, set);
        for (const TDiagramAxis* kept : {&rebuilt.LeftAxis, &rebuilt.CustomAxes[0]}) {
            EXPECT_EQ(kept->Automatic, c.automatic) << c.name;
            EXPECT_EQ(kept->AutomaticMinimum, c.autoMin) << c.name;
            EXPECT_EQ(kept->AutomaticMaximum, c.autoMax) << c.name;
            EXPECT_EQ(kept->Minimum, a.FixedMinimum() ? 0 : 42) << c.name;
        }
        EXPECT_TRUE(rebuilt.CustomAxes[1].Automatic) << "an axis new to the record starts automatic";
    }
}

TEST(DiagramChartModel, EditableAxesAndSeriesAndCaptions)
{
    TDiagramChart c = SampleChart();
    // A custom axis's ID is its index in CustomAxes; the left and right axes have constants of
    // their own. The second custom axis is left out because of its title, yet AxisByID still finds
    // it.
    EXPECT_EQ(c.EditableAxisIDs(), (std::vector<int>{kLeftAxisID, kRightAxisID, 0}));
    c.LeftAxis.Visible = false;
    // A hidden axis drops out of the list without changing the others' IDs, so their sections in
    // the file keep their names.
    EXPECT_EQ(c.EditableAxisIDs(), (std::vector<int>{kRightAxisID, 0}));
    EXPECT_EQ(c.EditableSeriesIndexes(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(c.SeriesByTag(kSelectedEchoSeriesTag), &c.Series[2]);
    EXPECT_EQ(c.AxisByID(1), &c.CustomAxes[1]);
    EXPECT_EQ(c.AxisByID(2), nullptr);
    EXPECT_EQ(c.AxisByID(-1), nullptr);

    EXPECT_EQ(TDiagramSettingsIni::AxisSection(S, 3), QStringLiteral("TrendDiagram.Axis_03"));
    EXPECT_EQ(TDiagramSettingsIni::SeriesSection(S, 12), QStringLiteral("TrendDiagram.Series_12"));

    // The caption ends one character before the first "[", whatever that character is: "Level [m]"
    // gives "Level", "x[m]" gives nothing, and "Echo  [dB] [x]" keeps one of its two blanks. A
    // title without a bracket stays whole.
    const std::pair<const char*, const char*> captions[] = {
        {"Level [m]", "Level"}, {"Level", "Level"}, {"[m]", ""}, {"x[m]", ""}, {"", ""}, {"Echo  [dB] [x]", "Echo "}};
    for (const auto& [title, caption] : captions)
        EXPECT_EQ(AxisCaption(QLatin1String(title)), QLatin1String(caption)) << title;
}

TEST(DiagramSeriesLook, AllSeriesChangesCopyOnlyTheirKind)
{
    TSeriesLook from{clBlue, 5, true, false, 11, dp_Cross, clGreen, 40};
    const TSeriesLook base;
    struct Case {
        TSeriesChangedType kind;
        bool pointsShown;
        TSeriesLook want;
    };
    // Each wanted look starts from the defaults and differs only in the values of its own kind, so
    // a copy that takes along anything else from the source fails.
    TSeriesLook color = base, width = base, marks = base, points = base;
    color.Color = clBlue;
    width.Width = 5;
    marks.MarksOn = true;
    points.PointsOn = false;
    points.PointsSize = 11;
    // Points are copied only while the point settings are shown, though marks are copied either
    // way. A pattern change leaves the other series as they are.
    const Case cases[] = {
        {cSColor, true, color}, {cSWidth, true, width},     {cSMarks, false, marks},
        {cSPoints, true, points}, {cSPoints, false, base}, {cSPattern, true, base},
    };
    for (const Case& c : cases) {
        // Every row starts from a new default look, so what one kind copied cannot hide a mistake
        // in the next.
        TSeriesLook to = base;
        CopySeriesChange(from, to, c.kind, c.pointsShown);
        EXPECT_EQ(to, c.want) << c.kind << " " << c.pointsShown;
    }
}

TEST(DiagramPatterns, MapToBrushStyles)
{
    // The position is the pattern number stored in the file: dp_DiagCross is written as 7 and
    // stands last. The loop runs to kDiagramPatternCount, so a new pattern needs an entry here as
    // well, or the test reads past the array.
    const Qt::BrushStyle styles[] = {Qt::SolidPattern,  Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                     Qt::FDiagPattern,  Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    for (int p = 0; p < kDiagramPatternCount; ++p) {
        EXPECT_EQ(PatternToBrushStyle(p), styles[p]) << p;
    }
    // A number just outside either end gives a solid brush, so a damaged file still paints the
    // shape.
    EXPECT_EQ(PatternToBrushStyle(8), Qt::SolidPattern);
    EXPECT_EQ(PatternToBrushStyle(-1), Qt::SolidPattern);
}

} // namespace
