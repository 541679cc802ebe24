/*
 * Checks the rules behind the echo list and map: request codes, labels, axis range, markers,
 * threshold dragging, and saving and loading data files. A threshold drag passes through three
 * functions: ApplyThresholdDragToLine reshapes the mask and returns its width,
 * ThresholdReleaseWriteOf picks from the point type what to write, and ApplyThresholdRelease
 * writes that into the settings item. The file tests work in a temporary directory, with scripted
 * answers in place of message boxes.
 */
#include "echomap/EchoDataFileOps.h"
#include "echomap/EchoListMapRules.h"

#include "core/MessageService.h"
#include "core/SafeFileSave.h"
#include "tables/EchoInfoStorageHolderComp.h"
#include "tables/ThresholdSettingsItems.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(EchoGetStepTest, RequestCodesByAutoRefreshButtonAndListOnly)
{
    struct Case {
        bool autoRefresh, down, listOnly;
        int code;
        bool clear, lock, stop;
    };
    // List only adds 100 to the code: 1 becomes 101 and 2 becomes 102. With auto refresh on, a
    // released button gives code 0 and only asks to stop, so the echo list is kept and no lock is
    // set.
    const Case cases[] = {
        { false, false, true, 101, true, false, false },
        { false, false, false, 1, true, false, false },
        { true, true, false, 2, true, true, false },
        { true, true, true, 102, true, true, false },
        { true, false, false, 0, false, false, true },
        { true, false, true, 0, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoRefresh << c.down << c.listOnly);
        const TEchoGetStep s = EchoGetStep(c.autoRefresh, c.down, c.listOnly);
        EXPECT_EQ(s.Code, c.code);
        EXPECT_EQ(s.ClearEchoList, c.clear);
        EXPECT_EQ(s.LockAutoRefresh, c.lock);
        EXPECT_EQ(s.StopRequest, c.stop);
    }
}

TEST(EchoLabelTest, MillimetresGetWholeNumbersOtherUnitsThreeDecimals)
{
    struct Case {
        uint8_t code;
        double dist, ampl;
        const char* unit;
        const char* label;
        double rounded;
    };
    // Code 49 rounds 1234.56 to 1235, while 45 and 44 keep three decimals; amplitudes have two
    // decimals in every case.
    const Case cases[] = {
        { 49, 1234.56, 1500.0, "mm", "1235 mm\r1500.00 ADInc.", 1235.0 },
        { 45, 1.23456, 812.345, "m", "1.235 m\r812.35 ADInc.", 1.235 },
        { 44, 4.0, 12.5, "ft", "4.000 ft\r12.50 ADInc.", 4.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(EchoPointLabel(c.dist, c.unit, c.ampl, "ADInc.", c.code), QString::fromLatin1(c.label));
        EXPECT_EQ(SelectedPeakLabel(c.dist, c.unit, c.ampl, "ADInc.", c.code),
                  QString::fromLatin1(c.label) + "\rSelected peak");
        // The rounded number must agree with the one in the label, so a change to the decimals has
        // to be made in both functions.
        EXPECT_DOUBLE_EQ(RoundDistanceForUnit(c.dist, c.code), c.rounded);
    }
}

// Under a comma locale the labels write their numbers as the chart's axes do.
TEST(EchoLabelTest, LabelsTakeTheAxisDecimalSeparator)
{
    // The separator is the last argument and may be left out, as in the other tests, which then
    // expect a point. It changes only the numbers; the dots in "ADInc." and "Min." stay.
    const QChar comma(',');
    EXPECT_EQ(EchoPointLabel(1.23456, "m", 812.345, "ADInc.", 45, comma), "1,235 m\r812,35 ADInc.");
    EXPECT_EQ(EchoPointLabel(1234.56, "mm", 1500.0, "ADInc.", 49, comma), "1235 mm\r1500,00 ADInc.");
    EXPECT_EQ(SelectedPeakLabel(3.636, "m", 17.15, "dB", 45, comma), "3,636 m\r17,15 dB\rSelected peak");
    EXPECT_EQ(ZeroLevelMarkerText(4, 10.0, "m", comma), "Zero-level Distance (P04=10,000m)");
    EXPECT_EQ(DeadZoneMarkerText(5, 0.3, "m", comma), "Dead zone\r(Min. Distance, P05=0,300m)");
}

// 1.05 times the first and 1.2 times the last distance of the map's samples;
// without samples 0 to 1.2 times the farthest echo; no range from nothing.
TEST(EchoLabelTest, DistanceAxisRange)
{
    // In the first case -0.2 * 1.05 = -0.21 and 11.79 * 1.2 = 14.148. A single sample distance of
    // 2 still gives a range, because the two factors differ. Samples that all lie at 0 give none,
    // and the farthest echo at 4 does not step in for them.
    const struct {
        bool Samples;
        double MapMin, MapMax, ListMax;
        bool Has;
        double Lower, Upper;
    } cases[] = {
        { true, -0.2, 11.79, 5.0, true, -0.21, 14.148 },
        { true, 0.5, 10.0, 0.0, true, 0.525, 12.0 },
        { false, 0.0, 0.0, 6.0, true, 0.0, 7.2 },
        { false, 0.0, 0.0, 0.0, false, 0.0, 0.0 },
        { true, 2.0, 2.0, 0.0, true, 2.1, 2.4 },
        { true, 0.0, 0.0, 4.0, false, 0.0, 0.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.MapMin << ".." << c.MapMax << " list " << c.ListMax);
        double lower = 0, upper = 0;
        // The limits count only when the result is true, so they are not compared otherwise.
        ASSERT_EQ(EchoDistanceAxisRange(c.Samples, c.MapMin, c.MapMax, c.ListMax, lower, upper), c.Has);
        if (c.Has) {
            EXPECT_NEAR(lower, c.Lower, 1e-9);
            EXPECT_NEAR(upper, c.Upper, 1e-9);
        }
    }
}

TEST(EchoLabelTest, MarkerAndGainTexts)
{
    // The parameter number is padded to two digits, so 4 reads P04.
    EXPECT_EQ(ZeroLevelMarkerText(4, 6.5, "m"), "Zero-level Distance (P04=6.500m)");
    EXPECT_EQ(DeadZoneMarkerText(5, 0.25, "m"), "Dead zone\r(Min. Distance, P05=0.250m)");
    // The stage index counts from 0 and the text from 1, so 3 reads "4 stage". A negative index or
    // a false flag gives an empty text.
    EXPECT_EQ(GainStageText(true, 0), "Gain: 1 stage");
    EXPECT_EQ(GainStageText(true, 3), "Gain: 4 stage");
    EXPECT_EQ(GainStageText(true, -1), "");
    EXPECT_EQ(GainStageText(false, 2), "");
}

// A marker stands at its parameter's distance in the distance axis' unit.
TEST(EchoLabelTest, MarkerStandsAtItsDistanceInTheAxisUnit)
{
    const struct {
        double value;
        uint8_t valueUnit, axisUnit;
        double onAxis;
    } cases[] = {
        { 10.0, 45, 45, 10.0 },      // metres on metres
        { 10000.0, 49, 45, 10.0 },   // millimetres on metres
        { 0.3, 45, 49, 300.0 },      // metres on millimetres
        { 250.0, 48, 45, 2.5 },      // centimetres on metres
        { 7.0, 0, 45, 7.0 },         // no unit: as it is
        { 7.0, 32, 45, 7.0 },        // not a length (degrees Celsius): as it is
    };
    // The unit codes are cast to int for the failure text, since a uint8_t would be printed as a
    // character.
    for (const auto& c : cases)
        EXPECT_NEAR(MarkerDistanceOnAxis(c.value, c.valueUnit, c.axisUnit), c.onAxis, 1e-9)
            << int(c.valueUnit) << " on " << int(c.axisUnit);
}

TEST(EchoFileNameTest, ExtensionIsReplacedOrAdded)
{
    EXPECT_EQ(FileNameWithExtension("/tmp/abc.txt", "ths"), "/tmp/abc.ths");
    EXPECT_EQ(FileNameWithExtension("/tmp/abc", "ths"), "/tmp/abc.ths");
    // The dot in the folder name "a.b" must not be taken for the start of an extension.
    EXPECT_EQ(FileNameWithExtension("/tmp/a.b/abc", "dat"), "/tmp/a.b/abc.dat");
    // An extension that differs only in case is still rewritten, so names always end in the
    // lower-case form given.
    EXPECT_EQ(FileNameWithExtension("/tmp/abc.DAT", "dat"), "/tmp/abc.dat");
    // An empty name stays empty; turning it into ".dat" would make a cancelled choice look like a
    // file name.
    EXPECT_EQ(FileNameWithExtension("", "dat"), "");
}

TEST(ThresholdDragTest, ClickToleranceIs200AndAHalf)
{
    // The limit of 200.5 belongs to the accepted range on both sides: 1200.5 and 799.5 pass, 1201
    // and 799 do not.
    EXPECT_TRUE(ThresholdClickNearPoint(1000, 1200.5));
    EXPECT_TRUE(ThresholdClickNearPoint(1000, 799.5));
    EXPECT_FALSE(ThresholdClickNearPoint(1000, 1201));
    EXPECT_FALSE(ThresholdClickNearPoint(1000, 799));
}

// A main curve with one mask: 700 701 900 903 904 905 908 909 800.
std::vector<TThresholdLinePoint> MaskLine()
{
    // Each entry is type, X and Y. The tests address points by index, so the order matters: 2 is
    // the left foot, 3 the left corner, 4 the centre, 5 the right corner, and 6 and 7 both stand
    // under the right corner. The width is 2.2 - 1.8 = 0.4.
    return { { 700, 0.5, 2000 }, { 701, 1.0, 1800 }, { 900, 1.8, 1700 }, { 903, 1.8, 2500 }, { 904, 2.0, 2500 },
             { 905, 2.2, 2500 },  { 908, 2.2, 1650 }, { 909, 2.2, 1650 }, { 800, 4.0, 1000 } };
}

TEST(ThresholdDragTest, MaskPointsMoveSymmetricallyAroundTheTopCentre)
{
    struct Case {
        const char* what;
        int index;
        double x, y;          // the dragged point's new position
        double width;         // the mask width afterwards
        double left, centre, right, top;
    };
    // Moving the centre to 3.0 keeps half the width, 0.2, on each side, and the corners take its
    // new height 2700. Moving the right corner to 2.5 puts it 0.5 from the centre, so the width
    // becomes 1.0 and the left corner goes to 1.5. A corner's own height is discarded: it returns
    // to the centre's 2500.
    const Case cases[] = {
        // The centre carries the corners and feet at the old width.
        { "centre", 4, 3.0, 2700, 0.4, 2.8, 3.0, 3.2, 2700 },
        // A corner changes the width around the centre.
        { "right corner", 5, 2.5, 2600, 1.0, 1.5, 2.0, 2.5, 2500 },
        { "left corner", 3, 1.9, 2900, 0.2, 1.9, 2.0, 2.1, 2500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto line = MaskLine();
        // The dragged point already has its new position when the function is called, so for a
        // moved centre the old width can only come from the corners.
        line[size_t(c.index)].X = c.x;
        line[size_t(c.index)].Y = c.y;
        EXPECT_NEAR(ApplyThresholdDragToLine(line, c.index), c.width, 1e-9);
        EXPECT_NEAR(line[3].X, c.left, 1e-9);
        EXPECT_NEAR(line[4].X, c.centre, 1e-9);
        EXPECT_NEAR(line[5].X, c.right, 1e-9);
        EXPECT_DOUBLE_EQ(line[3].Y, c.top);
        EXPECT_DOUBLE_EQ(line[5].Y, c.top);
        // Feet follow their corners along x only.
        EXPECT_NEAR(line[2].X, c.left, 1e-9);
        EXPECT_NEAR(line[6].X, c.right, 1e-9);
        EXPECT_NEAR(line[7].X, c.right, 1e-9);
        EXPECT_DOUBLE_EQ(line[2].Y, 1700);
        EXPECT_DOUBLE_EQ(line[6].Y, 1650);
        // The main curve is untouched.
        EXPECT_DOUBLE_EQ(line[1].X, 1.0);
        EXPECT_DOUBLE_EQ(line[8].X, 4.0);
    }
}

TEST(ThresholdDragTest, OtherPointsAndBrokenMasksGiveNoWidth)
{
    // The list covers main curve points, the feet and indices outside the line on both sides. A
    // width of 0 tells the caller that no mask was reshaped, and the points keep their X.
    for (int index : { 0, 1, 8, 2, 6, -1, 99 }) {
        SCOPED_TRACE(index);
        auto line = MaskLine();
        const auto before = line;
        EXPECT_EQ(ApplyThresholdDragToLine(line, index), 0.0);
        for (size_t i = 0; i < line.size(); ++i)
            EXPECT_EQ(line[i].X, before[i].X);
    }
    auto broken = MaskLine();
    broken[5].TypeID = 907; // no right corner: the centre does not move the mask
    EXPECT_EQ(ApplyThresholdDragToLine(broken, 4), 0.0);
    EXPECT_DOUBLE_EQ(broken[3].X, 1.8);
}

TEST(ThresholdReleaseTest, WhatEachPointTypeWritesBack)
{
    struct Case {
        int type;
        bool level, distance;
        double width;
    };
    // Main curve points write level and distance with width 0, and 800 writes its level alone.
    // Corners write only the width, because their height follows the centre. The centre and the
    // left foot write all three values.
    const Case cases[] = {
        { 700, true, true, 0 }, { 701, true, true, 0 }, { 702, true, true, 0 }, { 800, true, false, 0 },
        { 903, false, false, 0.4 }, { 905, false, false, 0.4 }, { 904, true, true, 0.4 }, { 900, true, true, 0.4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const TThresholdReleaseWrite w = ThresholdReleaseWriteOf(c.type, 0.4, false);
        EXPECT_TRUE(w.Write);
        EXPECT_EQ(w.Level, c.level);
        EXPECT_EQ(w.Distance, c.distance);
        EXPECT_DOUBLE_EQ(w.Width, c.width);
        // The last argument is the lock. It overrides the point type, so nothing is written for
        // any of these types.
        EXPECT_FALSE(ThresholdReleaseWriteOf(c.type, 0.4, true).Write);
    }
}

struct ReleaseFixture : ::testing::Test {
    // The list must be declared before the two pointers: members are initialised in this order,
    // and both items are created by the list.
    TThresholdSettingsItems list;
    TThresholdSettingsItem* main = list.AddNewItem(1, true, "Start", 1);
    TThresholdSettingsItem* mask = list.AddNewItem(4, true, "Mask 1", 2);
    void SetUp() override
    {
        for (TThresholdSettingsItem* p : { main, mask }) {
            p->SetADCValue(1000);
            p->SetDistValue(1.5);
            p->SetDistWidthValue(0.2);
            // The flag is reset after the values are set, so a flag seen later comes from the
            // release itself.
            p->SetModified(false);
        }
    }
};

TEST_F(ReleaseFixture, MainPointTakesTruncatedLevelAndDistanceWithoutWidth)
{
    // The level is cut, not rounded: 1777.9 becomes 1777. The width of 0.3 is dropped for a main
    // point, and the item's earlier 0.2 is overwritten with 0.
    ASSERT_TRUE(ApplyThresholdRelease(*main, ThresholdReleaseWriteOf(701, 0.3, false), 1777.9, 2.25));
    EXPECT_EQ(main->ADCValue(), 1777);
    EXPECT_DOUBLE_EQ(main->DistValue(), 2.25);
    EXPECT_DOUBLE_EQ(main->DistWidthValue(), 0);
    EXPECT_TRUE(main->Modified());
}

TEST_F(ReleaseFixture, CornerWritesOnlyTheWidth)
{
    // The dragged level 2500 and distance 2.3 are passed in as well, but a corner's write has both
    // switched off, so the item keeps 1000 and 1.5.
    ASSERT_TRUE(ApplyThresholdRelease(*mask, ThresholdReleaseWriteOf(905, 0.6, false), 2500, 2.3));
    EXPECT_EQ(mask->ADCValue(), 1000);
    EXPECT_DOUBLE_EQ(mask->DistValue(), 1.5);
    EXPECT_DOUBLE_EQ(mask->DistWidthValue(), 0.6);
    EXPECT_TRUE(mask->Modified());
}

TEST_F(ReleaseFixture, LockedPointChangesNothingAndIsNotMarked)
{
    EXPECT_FALSE(ApplyThresholdRelease(*mask, ThresholdReleaseWriteOf(904, 0.6, true), 2500, 2.3));
    EXPECT_EQ(mask->ADCValue(), 1000);
    EXPECT_DOUBLE_EQ(mask->DistValue(), 1.5);
    EXPECT_DOUBLE_EQ(mask->DistWidthValue(), 0.2);
    EXPECT_FALSE(mask->Modified());
}

TEST(EchoRefusalTest, EveryRefusalHasAText)
{
    EXPECT_TRUE(EchoRequestRefusalText(TEchoRequestRefusal::None).isEmpty());
    // The list is kept by hand, so a new refusal value has to be added here to be covered.
    for (auto r : { TEchoRequestRefusal::NetworkBusy, TEchoRequestRefusal::NoConnection,
                    TEchoRequestRefusal::NothingToSend, TEchoRequestRefusal::Refused })
        EXPECT_FALSE(EchoRequestRefusalText(r).isEmpty());
    EXPECT_TRUE(EchoRequestRefusalText(TEchoRequestRefusal::NetworkBusy).contains("busy"));
}

struct EchoFileFixture : ::testing::Test {
    QTemporaryDir dir;
    TEchoInfoStorageHolder holder;
    // The messages must be declared before the scope that refers to them; members are destroyed in
    // reverse order, so the scope ends first.
    TScriptedMessageService messages;
    TMessageServiceScope scope { messages };
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void AddEcho()
    {
        TEchoListItem* e = static_cast<TEchoListItem*>(holder.EchoList()->Add());
        e->SetDistValue(2.5);
        e->SetDistValueValid(true);
        e->SetAmplValue(30);
        e->SetAmplValueValid(true);
    }
};

TEST_F(EchoFileFixture, SaveResultCodes)
{
    // A missing holder is reported even though a file name is given. Success is 1, and each other
    // outcome has its own code.
    EXPECT_EQ(SaveEchoDataFile(nullptr, nullptr, Path("a.dat"), false, false, {}), echofile::NoStorage);
    EXPECT_EQ(SaveEchoDataFile(nullptr, &holder, QString(), false, false, {}), echofile::Cancelled); // no name, no dialog
    EXPECT_FALSE(EchoStorageHasData(&holder));
    AddEcho();
    EXPECT_TRUE(EchoStorageHasData(&holder));
    // The dialog's name gets ".dat".
    EXPECT_EQ(SaveEchoDataFile(nullptr, &holder, QString(), false, false, [this] { return Path("first.txt"); }), 1);
    EXPECT_TRUE(QFile::exists(Path("first.dat")));
    // Silently over an existing file: not overwritten.
    const qint64 size = QFileInfo(Path("first.dat")).size();
    // The extra byte makes the file differ from what a save would write, so its size shows whether
    // it was replaced. The file must be closed first so that the byte is really in it.
    QFile f(Path("first.dat"));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    EXPECT_EQ(SaveEchoDataFile(nullptr, &holder, Path("first.dat"), false, false, {}), echofile::NotOverwritten);
    EXPECT_EQ(QFileInfo(Path("first.dat")).size(), size + 1);
    // Interactively Yes overwrites and says so.
    messages.Answers = { mb_Yes, mb_Ok };
    // The fourth argument makes the save interactive. The answers are used in order: Yes for the
    // overwrite question, Ok for the success message.
    EXPECT_EQ(SaveEchoDataFile(nullptr, &holder, Path("first.dat"), true, false, {}), 1);
    EXPECT_EQ(QFileInfo(Path("first.dat")).size(), size);
    EXPECT_TRUE(messages.AskedTexts().contains("Save successful!"));
}

// A save that fails says which file and why; a file the user may not
// replace is refused before the overwrite question.
TEST_F(EchoFileFixture, AFailedSaveNamesTheFileAndTheReason)
{
    AddEcho();
    const QString path = Path("full.dat");
    // A good file has to exist first, so that the failing save below has something it could
    // destroy.
    ASSERT_EQ(SaveEchoDataFile(nullptr, &holder, path, false, false, {}), 1);
    const QByteArray before = [&] { QFile f(path); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();
    messages.Answers = { mb_Yes, mb_Ok };
    {
        // The write stage fails as long as this object lives. The inner block ends it before the
        // read-only case, which must fail for its own reason.
        const TSafeSaveFailureScope full(TSafeSaveStage::Write);
        EXPECT_EQ(SaveEchoDataFile(nullptr, &holder, path, true, false, {}), 0);
    }
    ASSERT_FALSE(messages.Asked.empty());
    // The overwrite question came first and was answered Yes, so the error is the last message.
    EXPECT_EQ(messages.Asked.back().Kind, mk_Error);
    EXPECT_TRUE(messages.Asked.back().Text.startsWith(QStringLiteral("Error saving file!\r\n")));
    EXPECT_TRUE(messages.Asked.back().Text.contains(path) && messages.Asked.back().Text.contains(SystemErrorText(ENOSPC)))
        << messages.Asked.back().Text.toStdString();
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // A failed save must leave the earlier file byte for byte as it was, even after the user
    // agreed to overwrite it.
    EXPECT_EQ(kept.readAll(), before);

    // Emptying the record lets the count of 1 below cover the second save alone; a second entry
    // would mean the overwrite question had been asked too.
    messages.Asked.clear();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
    EXPECT_EQ(SaveEchoDataFile(nullptr, &holder, path, true, false, {}), 0);
    ASSERT_EQ(messages.Asked.size(), 1u) << "no overwrite question";
    EXPECT_TRUE(messages.Asked[0].Text.contains(path) && messages.Asked[0].Text.contains(QStringLiteral("read-only")))
        << messages.Asked[0].Text.toStdString();
}

TEST_F(EchoFileFixture, FullDiagnosticWithoutMapThreeIsRefused)
{
    AddEcho();
    // The second argument stands for list only, the third for full diagnostic. The mark is kept on
    // the third map, index 2.
    SetFullDiagnosticMark(&holder, false, true);
    ASSERT_TRUE(holder.EchoMapAt(2)->UplDwlChecked());
    // The map is marked but holds no data, so the save stops before creating a file, although the
    // echo list has an entry.
    EXPECT_EQ(SaveEchoDataFile(nullptr, &holder, Path("full.dat"), true, true, {}), echofile::NotRead);
    EXPECT_TRUE(messages.AskedTexts().contains("read the data again"));
    EXPECT_FALSE(QFile::exists(Path("full.dat")));
    // List only wins over full diagnostic when both are set, so the mark is removed.
    SetFullDiagnosticMark(&holder, true, true); // "Only Echo list" clears the mark
    EXPECT_FALSE(holder.EchoMapAt(2)->UplDwlChecked());
}

TEST_F(EchoFileFixture, LoadResultCodesKeepTheDataOnFailure)
{
    EXPECT_EQ(LoadEchoDataFile(nullptr, nullptr, Path("x.dat"), false, {}), echofile::NoStorage);
    // A dialog that returns an empty name counts as cancelled.
    EXPECT_EQ(LoadEchoDataFile(nullptr, &holder, QString(), false, [] { return QString(); }), echofile::Cancelled);
    AddEcho();
    ASSERT_EQ(SaveEchoDataFile(nullptr, &holder, Path("good.dat"), false, false, {}), 1);
    QFile bad(Path("bad.dat"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<not an echo file/>");
    bad.close();
    // Loading interactively shows the failure message. The echo added above must survive, so a
    // file that cannot be read may not empty the holder first.
    EXPECT_EQ(LoadEchoDataFile(nullptr, &holder, Path("bad.dat"), true, {}), echofile::LoadFailed);
    EXPECT_TRUE(messages.AskedTexts().contains("Loading failed!"));
    EXPECT_EQ(holder.EchoList()->Count(), 1);
    // The list is emptied so that the one echo counted afterwards can only come from the file.
    holder.EchoList()->DelAllItems();
    EXPECT_EQ(LoadEchoDataFile(nullptr, &holder, Path("good.dat"), false, {}), 1);
    EXPECT_EQ(holder.EchoList()->Count(), 1);
}

} // namespace
