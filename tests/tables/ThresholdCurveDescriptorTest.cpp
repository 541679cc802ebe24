/*
 * Writes threshold curve settings to bytes or files, reads them back, and checks that a refused
 * load leaves the target as it was. Fill puts recognisable values into one descriptor; the saved
 * XML is then edited as text and loaded into a second descriptor that often holds marker values,
 * so a partial load would show. LoadFromBytes takes a checksum switch and a switch between direct
 * reading and a scratch copy, and returns the number of sets read, 0 on refusal. Where a rule
 * about the content is tested, the checksum is switched off, since it would otherwise refuse the
 * edited file first.
 */
#include "tables/ThresholdCurveDescriptorSettings.h"

#include "EchoFileTestSupport.h"
#include "core/parametercontener.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tests below search the saved XML for these values as text, for instance ADCValue="1234", so
// a number changed here must be changed there too. 12.5, 1.75 and 3.25 are exact in binary and
// therefore print without a tail of digits.
void Fill(TBaseThresholdCurveDescriptorSettings& d)
{
    d.SetGain(2);
    d.SetThresholdOffsetValue(12.5);
    d.SetDistanceUnitCode(45);
    // The index counts from 0 while the attribute in the file counts from 1: this value is saved
    // as GainMultipliers3.
    d.UserSettingsSet()->SetGainMultiplier(2, 1.75);
    d.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(1)->SetADCValue(1234);
    d.UserSettingsSet()->MaskThresholdSettings()->ThresholdSettingsItems()->GetItem(3)->SetDistValue(3.25);
}

TEST(ThresholdCurveDescriptor, NewDescriptorHasFixedPointsWithLimits)
{
    TThresholdCurveDescriptorSettings d;
    EXPECT_EQ(d.ModuleVersionStr(), QStringLiteral("1.2.0"));
    EXPECT_EQ(d.UserSettingsSet()->CaptionName(), QStringLiteral("UserSet"));
    const TThresholdSettingsItems* main = d.CalSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems();
    const TThresholdSettingsItems* mask = d.CalSettingsSet()->MaskThresholdSettings()->ThresholdSettingsItems();
    ASSERT_EQ(main->Count(), 3);
    ASSERT_EQ(mask->Count(), 4);
    // The first mask point has ID 4, not 1, so an ID cannot be used as an index into its own list.
    EXPECT_EQ(mask->GetItem(0)->TSItemID(), 4);
    EXPECT_TRUE(main->GetItem(2)->Enabled() && main->GetItem(2)->ValueOkValid());
    EXPECT_EQ(main->GetItem(0)->Limit_ADC_Value().Max, 4095);
    // The lists are fixed at three and four points; adding is switched off, so code may rely on
    // the indexes 0 to 2 and 0 to 3.
    EXPECT_FALSE(main->IsItemAddingEnabled());
    EXPECT_EQ(d.CalSettingsSet()->THGroupID(), 2);
    d.SetGain(2);
    EXPECT_DOUBLE_EQ(d.GetAktUserGainValue(), 1.0); // multiplier 0 counts as 1
    // No multiplier has been set on this descriptor, and gain 7 gives the neutral factor 1.0 just
    // as gain 2 does.
    d.SetGain(7);
    EXPECT_DOUBLE_EQ(d.GetAktUserGainValue(), 1.0);
}

TEST(ThresholdCurveDescriptor, FileRoundTripsPlainAndEncodedAndVerifiesIndependently)
{
    // Both forms of the file run through the same checks; the encoded pass must not differ in
    // anything but the b64 marker.
    for (bool encode : { false, true }) {
        TThresholdCurveDescriptorSettings d;
        Fill(d);
        // A type mask of 0 does not mean "nothing": four sets are saved, as the count two lines
        // down confirms.
        const QByteArray bytes = d.SaveToBytes(0, encode);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(d.LastSavedItemCount(), 4);
        // A round trip alone would miss a mistake that writer and reader share, so the bytes also
        // go to a separate check, whose answer is searched for its markers.
        const QByteArray check = echotest::PythonCheck(bytes);
        EXPECT_TRUE(check.contains("crc-ok")) << check.toStdString();
        EXPECT_TRUE(check.contains(encode ? "b64 1" : "b64 0")) << check.toStdString();
        EXPECT_TRUE(check.contains("crlf-ok")) << check.toStdString();

        TThresholdCurveDescriptorSettings back;
        // The arguments are the same for plain and encoded bytes: the reader has to find out by
        // itself which form it was given.
        EXPECT_EQ(back.LoadFromBytes(bytes, true, true), 4) << encode;
        EXPECT_EQ(back.Gain(), 2);
        EXPECT_DOUBLE_EQ(back.ThresholdOffsetValue(), 12.5);
        EXPECT_DOUBLE_EQ(back.UserSettingsSet()->GainMultiplier(2), 1.75);
        EXPECT_EQ(back.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(1)->ADCValue(), 1234);
        EXPECT_DOUBLE_EQ(back.UserSettingsSet()->MaskThresholdSettings()->ThresholdSettingsItems()->GetItem(3)->DistValue(), 3.25);
        EXPECT_EQ(back.LastLoadedModuleVersionStr(), QStringLiteral("1.2.0"));
    }
}

TEST(ThresholdCurveDescriptor, TamperedOrForeignFilesChangeNothing)
{
    TThresholdCurveDescriptorSettings d;
    Fill(d);
    // With a single type bit only the user set is written. The values of the descriptor itself,
    // such as ThresholdOffset, are in the file all the same, which the edit below depends on.
    QByteArray bytes = d.SaveToBytes(SetTypeBit(tSType_UserSet), false);
    EXPECT_EQ(d.LastSavedItemCount(), 1);
    EXPECT_TRUE(bytes.contains("<UserSettingsSet") && !bytes.contains("<CalSettingsSet"));

    QByteArray tampered = bytes;
    // 13.5 is a valid offset and the XML stays well formed, so nothing but the checksum can tell
    // that the file was changed.
    tampered.replace("ThresholdOffset=\"12.5\"", "ThresholdOffset=\"13.5\"");
    TThresholdCurveDescriptorSettings target;
    EXPECT_EQ(target.LoadFromBytes(tampered, true, true), 0);
    EXPECT_TRUE(target.LastLoadedCRCIsError());
    EXPECT_DOUBLE_EQ(target.ThresholdOffsetValue(), 0);
    // The same bytes load once the checksum is not tested. That proves the refusal above came from
    // the checksum and not from some other rule.
    EXPECT_EQ(target.LoadFromBytes(tampered, false, true), 1);
    EXPECT_DOUBLE_EQ(target.ThresholdOffsetValue(), 13.5);

    QByteArray foreign = bytes;
    // QByteArray::replace changes every occurrence, so the opening and closing tags still match
    // and the refusal is due to the name, not to broken XML.
    foreign.replace("ThresholdCurveDSettingsDataBlock", "SomethingElse");
    TThresholdCurveDescriptorSettings other;
    EXPECT_EQ(other.LoadFromBytes(foreign, false, true), 0);
    EXPECT_EQ(other.LoadFromBytes("<not xml", false, true), 0);
}

// A file whose checksum is fine but whose numbers are not (rewritten by a
// tool, or saved by a faulty program): refused whole, with the point and the
// value named, and the descriptor keeps what it held. No bad number becomes
// a default that would then be sent to the device.
TEST(ThresholdCurveDescriptor, BadNumbersRefuseTheWholeFileAndNameTheValue)
{
    TThresholdCurveDescriptorSettings saved;
    Fill(saved);
    const QByteArray bytes = saved.SaveToBytes(SetTypeBit(tSType_UserSet), false);
    // Guards the cases below: if the writer ever formats this number differently, the test stops
    // here instead of failing in each row.
    ASSERT_TRUE(bytes.contains("ADCValue=\"1234\""));
    // Long enough to show that a value from the file is not copied whole into the error text.
    const QByteArray longNumber(10000, '7');
    // Each row swaps one attribute of a good file. The numbers probe different edges: 1e999 is
    // beyond a double, 1e308 fits a double but not a float, 3.5e38 lies just above the largest
    // float (about 3.4e38), and 4096 is one more than the point's limit of 4095. The hexadecimal
    // rows and 4e3, which would be a harmless 4000, show that the notation counts as well as the
    // size.
    const struct {
        const char* what;
        QByteArray from, to;
        const char* named; // in the reason besides the value
    } cases[] = {
        { "NaN", "ADCValue=\"1234\"", "ADCValue=\"NaN\"", "Main threshold - Mid Point" },
        { "Inf", "ADCValue=\"1234\"", "ADCValue=\"Inf\"", "Main threshold - Mid Point" },
        { "1e999", "ADCValue=\"1234\"", "ADCValue=\"1e999\"", "Main threshold - Mid Point" },
        { "1e308", "ADCValue=\"1234\"", "ADCValue=\"1e308\"", "Main threshold - Mid Point" },
        { "3.5e38", "ADCValue=\"1234\"", "ADCValue=\"3.5e38\"", "Main threshold - Mid Point" },
        { "empty", "ADCValue=\"1234\"", "ADCValue=\"\"", "Main threshold - Mid Point" },
        { "-5", "ADCValue=\"1234\"", "ADCValue=\"-5\"", "Main threshold - Mid Point" },
        { "99999", "ADCValue=\"1234\"", "ADCValue=\"99999\"", "Main threshold - Mid Point" },
        { "10,000 digits", "ADCValue=\"1234\"", "ADCValue=\"" + longNumber + "\"", "Main threshold - Mid Point" },
        { "hexadecimal", "ADCValue=\"1234\"", "ADCValue=\"0x10\"", "Main threshold - Mid Point" },
        { "above the point's limit", "ADCValue=\"1234\"", "ADCValue=\"4096\"", "Main threshold - Mid Point" },
        { "a bad limit", "Max_ADC_Value=\"4095\"", "Max_ADC_Value=\"4e3\"", "Main threshold - Start Point" },
        { "a bad gain multiplier", "GainMultipliers3=\"1.75\"", "GainMultipliers3=\"NaN\"", "UserSettingsSet" },
        { "a bad device word", "Gain=\"2\"", "Gain=\"0x2\"", "ThCDSettingsData" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = bytes;
        // Only the first occurrence is replaced. Max_ADC_Value="4095" stands at several points,
        // and the first belongs to the main start point, which is why that row expects "Start
        // Point" in the reason.
        const qsizetype at = bad.indexOf(c.from);
        ASSERT_GE(at, 0);
        bad.replace(at, c.from.size(), c.to);
        TThresholdCurveDescriptorSettings target;
        TThresholdSettingsItem* mid = target.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(1);
        // 777 and gain 3 match neither the saved file (1234 and 2) nor a new descriptor, so both a
        // partial load and a reset to defaults would be noticed.
        mid->SetADCValue(777);
        target.SetGain(3);
        EXPECT_EQ(target.LoadFromBytes(bad, false, true), 0);
        EXPECT_EQ(mid->ADCValue(), 777);
        EXPECT_EQ(target.Gain(), 3);
        // A new descriptor has 0.0 here. The rows that spoil another value still carry a good
        // 1.75, which must not slip in before the refusal.
        EXPECT_DOUBLE_EQ(target.UserSettingsSet()->GainMultiplier(2), 0.0);
        const QString why = target.LastLoadError();
        // Takes the text between the quotes: ADCValue="4096" gives 4096. It is cut to 40
        // characters because the reason holds only the beginning of a long value; of the 10,000
        // sevens the first 40 are looked for.
        const QString value = QString::fromLatin1(c.to.mid(c.to.indexOf('"') + 1).chopped(1)).left(40);
        EXPECT_TRUE(why.contains(QLatin1String(c.named)) && why.contains(value)) << why.toStdString();
        EXPECT_LT(why.size(), 400) << "a long value is cut";
    }
    // The same file with good numbers loads, and the reason is gone.
    TThresholdCurveDescriptorSettings target;
    // Reuses one target for the good load and for the storage check further down, which expects 17
    // to be still there.
    QByteArray good = bytes;
    good.replace("ADCValue=\"1234\"", "ADCValue=\"17\"");
    EXPECT_EQ(target.LoadFromBytes(good, false, true), 1);
    EXPECT_EQ(target.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(1)->ADCValue(), 17);
    EXPECT_TRUE(target.LastLoadError().isEmpty());

    // The echo storage says the same for a ".ths" file, as the windows show it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("bad.ths")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes).replace("ADCValue=\"1234\"", "ADCValue=\"NaN\""));
    // Closing flushes the buffered data, so the holder reads a complete file when it opens the
    // name itself.
    file.close();
    TEchoInfoStorageHolder holder;
    // The holder works with target, which has 17 from the load above; the last check of this test
    // shows that the refused file did not replace it.
    holder.SetThresholdCurveDescriptorSettings(&target);
    EXPECT_EQ(holder.LoadOnlyThresholdDescriptorSettingsValuesFromFile(file.fileName(), false), 0);
    EXPECT_TRUE(holder.ThresholdLoadErrorText().contains(QStringLiteral("ADCValue=\"NaN\"")))
        << holder.ThresholdLoadErrorText().toStdString();
    EXPECT_EQ(target.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(1)->ADCValue(), 17);
}

// A point is checked against the limits the descriptor holds for it (the
// device's: levels 0 to 4095), never against limits the file brings: a file
// that widens them is refused, naming the value and the device's limit, read
// directly or through a scratch copy; one that narrows them loads, and the
// points keep the device's limits.
TEST(ThresholdCurveDescriptor, AFileCannotWidenThePointsLimits)
{
    TThresholdCurveDescriptorSettings saved;
    Fill(saved);
    const QByteArray bytes = saved.SaveToBytes(SetTypeBit(tSType_UserSet), false);
    // Two ways in which a file could make room for a value the device does not take: a higher
    // maximum, or the maximum check switched off.
    const struct {
        const char* what;
        QByteArray from, to;
    } cases[] = {
        { "a wider maximum", "Max_ADC_Value=\"4095\"", "Max_ADC_Value=\"65535\"" },
        { "the maximum off", "Max_ADC_ValueCheckOn=\"true\"", "Max_ADC_ValueCheckOn=\"false\"" },
    };
    for (const auto& c : cases) {
        // The last argument of LoadFromBytes picks the way of reading. Both ways must use the
        // target's own limits, not those that arrive with the file.
        for (const bool direct : { true, false }) {
            SCOPED_TRACE(testing::Message() << c.what << (direct ? ", direct" : ", through a copy"));
            QByteArray wide = bytes;
            // Here every occurrence is meant to change, so that all points of the file bring the
            // same widened limit.
            wide.replace(c.from, c.to);
            // 9000 passes the limits in the file (65535, or no maximum at all) but not the 4095
            // held by the target, so the result tells which of the two was used.
            wide.replace("ADCValue=\"1234\"", "ADCValue=\"9000\"");
            TThresholdCurveDescriptorSettings target;
            TThresholdSettingsItem* mid = target.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(1);
            mid->SetADCValue(777);
            EXPECT_EQ(target.LoadFromBytes(wide, false, direct), 0);
            EXPECT_EQ(mid->ADCValue(), 777);
            // The limits are checked besides the value: a refused file must not leave its maximum
            // or its switched-off check behind for the next load.
            EXPECT_EQ(mid->Limit_ADC_Value().Max, 4095);
            EXPECT_TRUE(mid->Limit_ADC_Value().MaxCheckOn);
            const QString why = target.LastLoadError();
            EXPECT_TRUE(why.contains(QLatin1String("ADCValue=9000")) && why.contains(QLatin1String("4095"))
                        && why.contains(QLatin1String("Main threshold - Mid Point")))
                << why.toStdString();
        }
    }
    QByteArray narrow = bytes;
    // 1234 lies below both 2000 and 4095, so the file loads. The maximum read afterwards is still
    // 4095, which shows that limits in a file are never taken over, not even stricter ones.
    narrow.replace("Max_ADC_Value=\"4095\"", "Max_ADC_Value=\"2000\"");
    TThresholdCurveDescriptorSettings target;
    ASSERT_EQ(target.LoadFromBytes(narrow, false, true), 1) << target.LastLoadError().toStdString();
    const TThresholdSettingsItem* mid = target.UserSettingsSet()->MainThresholdSettings()->ThresholdSettingsItems()->GetItem(1);
    EXPECT_EQ(mid->ADCValue(), 1234);
    EXPECT_EQ(mid->Limit_ADC_Value().Max, 4095);
}

// Every refusal of a threshold settings file says why, in words a user can
// act on; the descriptor keeps what it held.
TEST(ThresholdCurveDescriptor, EveryRefusalSaysWhy)
{
    TThresholdCurveDescriptorSettings saved;
    Fill(saved);
    const QByteArray bytes = saved.SaveToBytes(SetTypeBit(tSType_UserSet), false);
    // Changes the first occurrence only and reports a missing text. Without that report a row
    // whose text is not found would load an unchanged file and fail with a misleading message.
    const auto edit = [&](const QByteArray& from, const QByteArray& to) {
        QByteArray b = bytes;
        const qsizetype at = b.indexOf(from);
        EXPECT_GE(at, 0) << from.toStdString();
        return at < 0 ? b : b.replace(at, from.size(), to);
    };
    // For element names: replacing every occurrence keeps opening and closing tags in step, so the
    // loader sees well-formed XML that lacks the expected element.
    const auto rename = [&](const QByteArray& from, const QByteArray& to) { return QByteArray(bytes).replace(from, to); };
    // The file holds three main points, so an announced count of 99999 and one of 2 are both
    // wrong: the count has to match exactly. The row with the changed gain is the one that tests
    // the checksum, because Gain="3" is a valid value in itself.
    const struct {
        const char* what;
        QByteArray file;
        bool checkCrc;
        const char* said; // part of the reason
    } cases[] = {
        { "more points announced", edit("RecordNumber=\"3\"", "RecordNumber=\"99999\""), false, "RecordNumber=\"99999\"" },
        { "a negative count", edit("RecordNumber=\"3\"", "RecordNumber=\"-1\""), false, "RecordNumber=\"-1\"" },
        { "fewer points announced", edit("RecordNumber=\"3\"", "RecordNumber=\"2\""), false, "RecordNumber=\"2\"" },
        { "no count", edit("RecordNumber=\"3\"", "RecordNumbr=\"3\""), false, "RecordNumber" },
        { "no points", rename("ItemsData", "ItemData"), false, "ItemsData" },
        { "no set", rename("UserSettingsSet", "UserSettingSet"), false, "no threshold settings set" },
        { "no set count", edit("DataCount=\"1\"", "DataCount=\"x\""), false, "DataCount" },
        { "no data", rename("THCDSRoot", "THCDSRot"), false, "THCDSRoot" },
        { "a changed number", edit("Gain=\"2\"", "Gain=\"3\""), true, "CRC" },
        { "another root", rename("ThresholdCurveDSettingsDataBlock", "Something"), false, "no threshold settings file" },
        { "no XML", "not a threshold file", false, "XML" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TThresholdCurveDescriptorSettings target;
        target.SetGain(3);
        EXPECT_EQ(target.LoadFromBytes(c.file, c.checkCrc, true), 0);
        EXPECT_EQ(target.Gain(), 3);
        EXPECT_TRUE(target.LastLoadError().contains(QLatin1String(c.said))) << target.LastLoadError().toStdString();
    }
    TThresholdCurveDescriptorSettings target;
    QTemporaryDir dir;
    // The directory exists but the file was never created, so opening fails. Just the presence of
    // a reason is checked here, not its wording.
    EXPECT_EQ(target.LoadFromFile(dir.filePath(QStringLiteral("missing.ths")), false), 0);
    EXPECT_FALSE(target.LastLoadError().isEmpty());
}

TEST(ThresholdCurveDescriptor, FailedSaveKeepsExistingFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("th.xml"));
    TThresholdCurveDescriptorSettings d;
    EXPECT_EQ(d.SaveToFile(name, 0, true, true), 4);
    // Taken after the first save, as the reference for the save that must not overwrite.
    const qint64 size = QFileInfo(name).size();
    EXPECT_EQ(d.SaveToFile(name, 0, false, true), 0); // no overwrite asked
    EXPECT_EQ(QFileInfo(name).size(), size);
    // The parent directory does not exist, so no file can be created there and the save has to
    // report 0.
    EXPECT_EQ(d.SaveToFile(dir.filePath(QStringLiteral("missing/dir/th.xml")), 0, true, true), 0);
    TThresholdCurveDescriptorSettings back;
    // An equal size would not prove equal content; loading all four sets again shows that the
    // first file is still whole.
    EXPECT_EQ(back.LoadFromFile(name, true), 4);
}

// A device that remembers the largest read asked of it.
class TRecordingBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;
    qint64 LargestAsk = 0;

protected:
    // QIODevice calls this virtual function when it needs data from the device, so the sizes seen
    // here are the requests that get past its own buffer.
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Noted before the base class answers, because the number of bytes returned is bounded by
        // the small content and would hide an oversized request.
        LargestAsk = std::max(LargestAsk, maxSize);
        return QBuffer::readData(data, maxSize);
    }
};

// A reader of a small file never asks for a buffer of its size limit (hundreds
// of megabytes, taken at once for every descriptor, echo-map or parameter list).
TEST(StreamReaders, AskADeviceForNoMoreThanItHolds)
{
    TThresholdCurveDescriptorSettings written;
    Fill(written);
    const QByteArray descriptor = written.SaveToBytes(kAllSetTypes, false);
    TParameterHolder list;
    // One used parameter is enough for a valid list; saving it and loading it again both return 1.
    list.Parameters()->AddUsed()->SetParameterNumberID(1);
    QBuffer listBytes;
    listBytes.open(QIODevice::ReadWrite);
    ASSERT_EQ(list.SaveToStream(&listBytes), 1);
    // Each load builds its own object and reports whether reading worked, so a reader that gives
    // up early cannot pass merely by asking for little.
    const struct {
        const char* name;
        QByteArray bytes;
        std::function<bool(QIODevice*)> load;
    } cases[] = {
        { "threshold descriptor", descriptor,
          [](QIODevice* d) {
              TThresholdCurveDescriptorSettings t;
              return t.LoadFromStream(d, true, true) > 0;
          } },
        { "echo storage", descriptor,
          [](QIODevice* d) {
              TEchoInfoStorageHolder h;
              // The result is not looked at; this row is about the size of the requests alone.
              h.LoadFromStream(d, true, false);
              return true;
          } },
        { "parameter list", listBytes.data(),
          [](QIODevice* d) {
              TParameterHolder h;
              return h.LoadFromStream(d) == 1;
          } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingBuffer device;
        device.setData(c.bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        EXPECT_TRUE(c.load(&device));
        // The bound is 1,048,576 bytes: ample for block-wise reading, yet far below a buffer of
        // the full size limit.
        EXPECT_LE(device.LargestAsk, qint64(1) << 20);
    }
}

} // namespace
