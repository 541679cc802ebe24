// The echo-map file's exact bytes: what older files hold must keep loading,
// and what we write must stay readable by older readers. The stamps of the
// save time (and so the CRC) are masked; the CRC itself is checked by loading.
#include "core/Base64.h"
#include "tables/EchoInfoStorageHolderComp.h"

#include "EchoFileTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

QByteArray Masked(QByteArray bytes)
{
    static const QRegularExpression date(QStringLiteral("<Creation Date=\"[^\"]*\" Time=\"[^\"]*\" />"));
    static const QRegularExpression crc(QStringLiteral("<CRC>[0-9A-F]{8}</CRC>"));
    QString text = QString::fromUtf8(bytes);
    text.replace(date, QStringLiteral("<Creation Date=\"-\" Time=\"-\" />"));
    text.replace(crc, QStringLiteral("<CRC>-</CRC>"));
    return text.toUtf8();
}

QByteArray Sha1(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray ReadData(const char* name)
{
    QFile f(QStringLiteral(TARVO_SOURCE_DIR "/tests/tables/data/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On a mismatch the actual bytes go next to the build for a diff.
void KeepActual(const char* name, const QByteArray& bytes)
{
    QFile f(QStringLiteral(TARVO_BINARY_DIR "/") + QLatin1String(name) + QStringLiteral(".actual"));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// A small holder with what is awkward to write: strings that need escaping
// and non-ASCII units, values of 17 significant digits, tiny and huge values,
// NaN, negative zero, the largest raw value, empty maps.
struct SmallFile {
    TThresholdCurveDescriptorSettings descriptor;
    TEchoInfoStorageHolder holder;
    SmallFile()
    {
        holder.SetThresholdCurveDescriptorSettings(&descriptor);
        holder.SetDeviceTypeID(5);
        holder.OnAddExtendedDataToXMLHeader = [](TObject*, pugi::xml_node ext) {
            ext.append_child("DeviceIdentifyInfo").append_child("DevTypeID").text().set(5);
            return true;
        };
        TEchoListItems* list = holder.EchoList();
        list->SetDistValueUnit(QStringLiteral("m"), 45);
        list->AddNewItem(1.25, 40.5, QString());
        list->AddNewItem(0.1 + 0.2, -0.0, QString());
        // An echo's values are the device's 4-byte floats: written as that float.
        list->AddNewItem(1e-7, 123456789012345.67, QString());
        list->GetItem(1)->SetSelectedPeak(true);
        TEchoMapItems* lf = holder.LFEchoMap();
        lf->SetDistValueUnit(QStringLiteral("\u00b5m <\"a\" & 'b'>\t"), 45);
        lf->SetAmplValueUnit(QStringLiteral("dB\u00b5V"), 7);
        lf->SetSampleTimeInUSec(97.65625);
        lf->SetOneSampleDistanceValue(1.0 / 3.0);
        const double values[] = { 0.0, 0.1 * 3, 1.0 / 3.0, 1e20, 2.5e-5, std::numeric_limits<double>::quiet_NaN(),
                                  -1234.5, 1e15, 123456789012345678.0, 0.001, 0.0001, -2.2250738585072014e-308 };
        for (int i = 0; i < int(std::size(values)); ++i) {
            TEchoMapItem* s = lf->AddNewItem(uint16_t(i == 3 ? 65535 : 100 * i + 7), values[i],
                                             -values[(i + 5) % std::size(values)]);
            s->SetNegativ(i % 3 == 1);
            if (i == 4)
                s->SetDistValueValid(false);
        }
        lf->EchoMapWinInfo()->SetStartPozIndex(2);
        lf->EchoMapWinInfo()->SetHeight(0.7);
        holder.SFEchoMap()->AddNewItem(uint16_t(1), 0.5, -3.25);
        holder.SFEchoMap()->AddNewItem(uint16_t(2), 1.0e-300, 7e300);
        holder.EchoInfoParameters()->SetValueTo(70, 3.0);
        holder.EchoInfoParameters()->SetValueTo(31, QStringLiteral("a<b & \"c\" 'd'\r\n\u00e9"));
        holder.SetMDistValue(2.5);
        holder.SetMDistValueValid(true);
        holder.SetMDistValueUnitStr(QStringLiteral("m"));
        holder.SetMDistValueUnitCode(45);
        TTHSettingsType* user = descriptor.UserSettingsSet();
        user->MaskThresholdSettings()->ThresholdSettingsItems()->GetItem(0)->SetADCValue(777);
        TThresholdMapItems* map = holder.ThresholdMap();
        for (TThresholdSettings* s : { user->MainThresholdSettings(), user->MaskThresholdSettings() })
            for (int i = 0; i < s->ThresholdSettingsItems()->Count(); ++i) {
                TThresholdSettingsItem* p = s->ThresholdSettingsItems()->GetItem(i);
                map->AddNewItem(p->DistValue() + 0.1 * i, QStringLiteral("m"), 45, p->ADCValue(), QString(), 0,
                                p->ADCValue(), p, p->ThGroupID(), i, true, false);
            }
    }
};

// Four full maps as the device sends them.
void FillFullMaps(TEchoInfoStorageHolder& h)
{
    for (int m = 0; m < 4; ++m) {
        TEchoMapItems* map = h.EchoMapAt(m);
        map->BeginUpdate();
        map->SetDistValueUnit(QStringLiteral("m"), 45);
        map->SetSampleTimeInUSec(0.8 + m);
        for (int i = 0; i < 4096; ++i)
            map->AddNewItem(uint16_t((i * 37 + m) % 4096), i * (0.01 + 0.001 * m), -80.0 + (i % 120) * 0.1);
        map->EndUpdate();
    }
}

TEST(EchoMapFileBytes, SmallFileKeepsItsBytesPlainAndEncoded)
{
    struct Case {
        bool encode;
        const char* golden;
    } const cases[] = { { false, "EchoMapFileSmallPlain.dat" }, { true, "EchoMapFileSmallEncoded.dat" } };
    for (const Case& c : cases) {
        SmallFile f;
        int32_t records = 0;
        const QByteArray bytes = f.holder.SaveToBytes(c.encode, &records);
        EXPECT_EQ(records, 3 + 12 + 2 + 7 + 13);
        const QByteArray golden = ReadData(c.golden);
        if (Masked(bytes) != golden)
            KeepActual(c.golden, Masked(bytes));
        ASSERT_FALSE(golden.isEmpty()) << c.golden;
        EXPECT_EQ(Masked(bytes).toStdString(), golden.toStdString()) << c.golden;
        const QByteArray check = echotest::PythonCheck(bytes);
        EXPECT_TRUE(check.contains("crc-ok")) << check.toStdString();
        EXPECT_TRUE(check.contains(c.encode ? "b64 9" : "b64 0")) << check.toStdString();

        // Its CRC holds and every record reads back.
        TEchoInfoStorageHolder back;
        EXPECT_EQ(back.LoadFromBytes(bytes, true, false), records) << c.encode;
    }
}

// The goldens of the full file were written by the pugixml document writer
// this file format was first saved with (then given the info block's
// IntegerParamForm="decimal", which older readers pass over); they pin every
// byte of 4 x 4096 samples (masked as above).
TEST(EchoMapFileBytes, FullFileKeepsItsBytesAndRoundTrips)
{
    struct Case {
        bool encode;
        const char* sha1;
    } const cases[] = { { false, "0e3d93b7ba31eac7258f7b02476d5e2bee0dc083" }, { true, "2ee0195878b0aead525f864632b61f44691f93ca" } };
    TEchoInfoStorageHolder src;
    FillFullMaps(src);
    for (const Case& c : cases) {
        int32_t records = 0;
        const QByteArray bytes = src.SaveToBytes(c.encode, &records);
        EXPECT_EQ(records, 4 * 4096 + 13);
        EXPECT_EQ(Sha1(Masked(bytes)).toStdString(), c.sha1) << c.encode;

        TEchoInfoStorageHolder back;
        ASSERT_EQ(back.LoadFromBytes(bytes, true, false), records) << c.encode;
        ASSERT_EQ(back.SWEchoMap()->Count(), 4096);
        EXPECT_EQ(back.SWEchoMap()->GetItem(4095)->ADValue(), src.SWEchoMap()->GetItem(4095)->ADValue());
        EXPECT_EQ(back.LWEchoMap()->GetItem(1234)->DistValue(), src.LWEchoMap()->GetItem(1234)->DistValue());
        EXPECT_EQ(back.SFEchoMap()->GetItem(77)->AmplValue(), src.SFEchoMap()->GetItem(77)->AmplValue());
        EXPECT_EQ(back.LFEchoMap()->DistUnitStr(), QStringLiteral("m"));
        const QByteArray again = back.SaveToBytes(c.encode);
        EXPECT_EQ(Masked(again), Masked(bytes)) << c.encode;
    }
}

// Items written by hand or by other tools: attributes in another order,
// missing or extra ones, number texts in forms we never write. They read as
// they always did; a block whose item has no usable ID, or a value that is
// there but no number (or a whole number its field cannot hold), is refused.
struct THandWrittenSample {
    const char* item;
    bool loads;
    uint16_t ad;
    double dist, ampl;
    bool valid, negative;
};
const THandWrittenSample kHandWrittenSamples[] = {
    { R"(<Item ID="1" Negative="false" ADValue="7" DistanceValue="1.5" DistanceValueValid="true" AmplitudeValue="-2.25" />)",
      true, 7, 1.5, -2.25, true, false },
    { R"(<Item AmplitudeValue="-2.25" DistanceValue="1.5" ID="1" ADValue="7" Negative="true" DistanceValueValid="true" />)",
      true, 7, 1.5, -2.25, true, true },
    { R"(<Item ID="1" ADValue="7" />)", true, 7, 0.0, 0.0, false, false },
    { R"(<Item ID="1" Negative="TRUE" ADValue=" 7000" DistanceValue=" 1.5 " DistanceValueValid="1" AmplitudeValue="" />)",
      true, 7000, 1.5, 0.0, true, true },
    { R"(<Item ID="1" Negative="false" ADValue="$10" DistanceValue="+1e2" DistanceValueValid="0" AmplitudeValue="" />)",
      true, 16, 100.0, 0.0, false, false },
    // A value that is there but no number a double holds is never taken as another.
    { R"(<Item ID="1" Negative="false" ADValue="7" DistanceValue="1.5" DistanceValueValid="0" AmplitudeValue="1E400" />)",
      false, 0, 0, 0, false, false },
    { R"(<Item ID="1" Negative="false" ADValue="7" DistanceValue="0,2-" DistanceValueValid="1" AmplitudeValue="2" />)",
      false, 0, 0, 0, false, false },
    { R"(<Item ID="1" Negative="false" ADValue="" DistanceValue="NAN" DistanceValueValid="yes" AmplitudeValue="2.5" Extra="x" />)",
      true, 0, 0.0, 2.5, false, false },
    // A raw value a sample cannot hold is no 0 either.
    { R"(<Item ID="1" Negative="TRUE" ADValue=" 70000" DistanceValue=" 1.5 " DistanceValueValid="1" AmplitudeValue="" />)",
      false, 0, 0, 0, false, false },
    { R"(<Item ID="1" Negative="false" ADValue="-1" DistanceValue="1.5" DistanceValueValid="yes" AmplitudeValue="2.5" />)",
      false, 0, 0, 0, false, false },
    { R"(<Item ID="1" Negative="false" ADValue="7" DistanceValue="1.5" DistanceValueValid="true" AmplitudeValue="-2.25" ADValue="9" />)",
      true, 7, 1.5, -2.25, true, false },
    { R"(<Item Negative="false" ADValue="7" DistanceValue="1.5" DistanceValueValid="true" AmplitudeValue="-2.25" />)",
      false, 0, 0, 0, false, false },
    { R"(<Item ID="x" Negative="false" ADValue="7" DistanceValue="1.5" DistanceValueValid="true" AmplitudeValue="-2.25" />)",
      false, 0, 0, 0, false, false },
    { R"(<Item ID="3000000000" Negative="false" ADValue="7" DistanceValue="1.5" DistanceValueValid="true" AmplitudeValue="1" />)",
      false, 0, 0, 0, false, false },
    { R"(<Sample ID="1" Negative="false" ADValue="7" DistanceValue="1.5" DistanceValueValid="true" AmplitudeValue="1" />)",
      false, 0, 0, 0, false, false },
};

void ExpectLoadedSample(const QByteArray& file, const THandWrittenSample& c, const char* form)
{
    TEchoInfoStorageHolder h;
    EXPECT_EQ(h.LoadFromBytes(file, false, false) > 0, c.loads) << form << ": " << c.item;
    if (!c.loads) {
        EXPECT_EQ(h.LastLoadError(), TEchoInfoSHLoadError::BadBlock) << form << ": " << c.item;
        return;
    }
    ASSERT_EQ(h.LFEchoMap()->Count(), 1) << form << ": " << c.item;
    const TEchoMapItem* s = h.LFEchoMap()->GetItem(0);
    EXPECT_EQ(s->ADValue(), c.ad) << form << ": " << c.item;
    EXPECT_EQ(s->DistValue(), c.dist) << form << ": " << c.item;
    EXPECT_EQ(s->AmplValue(), c.ampl) << form << ": " << c.item;
    EXPECT_EQ(s->DistValueValid(), c.valid) << form << ": " << c.item;
    EXPECT_EQ(s->Negativ(), c.negative) << form << ": " << c.item;
}

TEST(EchoMapFileBytes, HandWrittenSamplesReadAsBefore)
{
    TEchoInfoStorageHolder src;
    src.LFEchoMap()->AddNewItem(uint16_t(1), 0.5, -3.25);
    const QByteArray bytes = src.SaveToBytes(false);
    const qsizetype from = bytes.indexOf("<Item ID=\"0\" Negative=");
    ASSERT_GT(from, 0);
    const qsizetype to = bytes.indexOf('\n', from);
    for (const THandWrittenSample& c : kHandWrittenSamples) {
        QByteArray file = bytes;
        file.replace(from, to - from, c.item);
        ExpectLoadedSample(file, c, "plain");
    }
}

// The same samples inside an encoded block read as they do in a plain one,
// as do our own samples with line breaks between them or a value written
// with a character reference (read the general way, not the short one).
TEST(EchoMapFileBytes, HandWrittenSamplesReadAsBeforeWhenEncoded)
{
    TEchoInfoStorageHolder src;
    src.LFEchoMap()->AddNewItem(uint16_t(1), 0.5, -3.25);
    const QByteArray bytes = src.SaveToBytes(true);
    // The encoded block that holds the one sample, and its decoded items.
    qsizetype textFrom = -1, textTo = -1;
    QByteArray items;
    const char* const opening = "<ItemsData Encoded=\"true\">";
    for (qsizetype at = bytes.indexOf(opening); at >= 0; at = bytes.indexOf(opening, at + 1)) {
        const qsizetype from = at + qsizetype(std::strlen(opening));
        const qsizetype to = bytes.indexOf("</ItemsData>", from);
        QByteArray decoded;
        ASSERT_TRUE(Base64Decode(bytes.mid(from, to - from), decoded));
        if (decoded.contains("<Item ID=\"0\"")) {
            textFrom = from;
            textTo = to;
            items = decoded;
        }
    }
    ASSERT_GT(textFrom, 0);
    const qsizetype itemFrom = items.indexOf("<Item ID=\"0\"");
    const qsizetype itemTo = items.indexOf("/>", itemFrom) + 2;
    const auto withItem = [&](const QByteArray& item) {
        QByteArray decoded = items;
        decoded.replace(itemFrom, itemTo - itemFrom, item);
        QByteArray file = bytes;
        file.replace(textFrom, textTo - textFrom, Base64Encode(decoded));
        return file;
    };
    for (const THandWrittenSample& c : kHandWrittenSamples)
        ExpectLoadedSample(withItem(c.item), c, "encoded");
    const THandWrittenSample own[] = {
        { "\r\n  <Item ID=\"1\" Negative=\"true\" ADValue=\"7\" DistanceValue=\"1.5\" DistanceValueValid=\"true\" "
          "AmplitudeValue=\"-2.25\"/>\r\n",
          true, 7, 1.5, -2.25, true, true },
        { "<Item ID=\"1\" Negative=\"false\" ADValue=\"&#55;\" DistanceValue=\"1.5\" DistanceValueValid=\"true\" "
          "AmplitudeValue=\"-2.25\"/>",
          true, 7, 1.5, -2.25, true, false },
        { "<Item ID = \"1\" Negative='false' ADValue=\"7\" DistanceValue=\"1.5\" DistanceValueValid=\"true\" "
          "AmplitudeValue=\"-2.25\"/>",
          true, 7, 1.5, -2.25, true, false },
        { "<Item ID=\"1\" Negative=\"false\" ADValue=\"7\" DistanceValue=\"1.5\" DistanceValueValid=\"true\" "
          "AmplitudeValue=\"-2.25\">",
          false, 0, 0, 0, false, false },
    };
    for (const THandWrittenSample& c : own)
        ExpectLoadedSample(withItem(c.item), c, "encoded");
}

} // namespace

// A number that is no number inside an encoded block names its item, as the
// line names it in a plain file: the samples and peaks by their ID, the info
// parameters by their parameter number.
TEST(EchoMapFileBytes, AGarbledNumberOfAnEncodedBlockNamesItsItem)
{
    TEchoInfoStorageHolder src;
    src.LFEchoMap()->AddNewItem(uint16_t(1), 0.5, -3.25);
    src.EchoMapParamInfos()->MaxDistance()->SetValue(6.25);
    const QByteArray bytes = src.SaveToBytes(true);
    const struct {
        const char* in;   // the decoded block's text to garble
        const char* from; // its number
        const char* says;
    } cases[] = {
        { "DistanceValue=\"0.5\"", "0.5", "DistanceValue=\"0,2-\" is not a number (ID=\"0\")" },
        { "PID=\"4\"", nullptr, "Value=\"0,2-\" is not a number (PID=\"4\")" },
    };
    QTemporaryDir dir;
    const char* const opening = "<ItemsData Encoded=\"true\">";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        QByteArray file;
        for (qsizetype at = bytes.indexOf(opening); at >= 0 && file.isEmpty(); at = bytes.indexOf(opening, at + 1)) {
            const qsizetype from = at + qsizetype(std::strlen(opening));
            const qsizetype to = bytes.indexOf("</ItemsData>", from);
            QByteArray decoded;
            ASSERT_TRUE(Base64Decode(bytes.mid(from, to - from), decoded));
            const qsizetype item = decoded.indexOf(c.in);
            if (item < 0)
                continue;
            // The number is the named attribute's, or the item's Value.
            const QByteArray attr = c.from ? QByteArray(c.in) : QByteArray("Value=\"6.25\"");
            const qsizetype number = decoded.indexOf(attr, decoded.lastIndexOf("<Item", item));
            ASSERT_GE(number, 0);
            QByteArray garbled = attr;
            garbled.replace(attr.indexOf('"') + 1, attr.size() - attr.indexOf('"') - 2, "0,2-");
            decoded.replace(number, attr.size(), garbled);
            file = bytes;
            file.replace(from, to - from, Base64Encode(decoded));
        }
        ASSERT_FALSE(file.isEmpty());
        const QString path = dir.filePath(QStringLiteral("g.dat"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
        f.close();
        TEchoInfoStorageHolder h;
        EXPECT_EQ(h.LoadFromFile(path, false), 0);
        EXPECT_EQ(h.LastLoadErrorText().toStdString(), (QStringLiteral("\"g.dat\": ") + QLatin1String(c.says)).toStdString());
    }
}

namespace {

// The file with `from` replaced by `to`: in the file's text when it stands
// there, else inside the first encoded block that holds it. inBlock tells which.
QByteArray Damaged(const QByteArray& bytes, const char* from, const char* to, bool& inBlock)
{
    inBlock = false;
    QByteArray file = bytes;
    if (const qsizetype at = file.indexOf(from); at >= 0)
        return file.replace(at, qsizetype(std::strlen(from)), to);
    const char* const opening = "<ItemsData Encoded=\"true\">";
    for (qsizetype at = bytes.indexOf(opening); at >= 0; at = bytes.indexOf(opening, at + 1)) {
        const qsizetype begin = at + qsizetype(std::strlen(opening));
        const qsizetype end = bytes.indexOf("</ItemsData>", begin);
        QByteArray decoded;
        if (!Base64Decode(bytes.mid(begin, end - begin), decoded) || !decoded.contains(from))
            continue;
        inBlock = true;
        decoded.replace(decoded.indexOf(from), qsizetype(std::strlen(from)), to);
        return file.replace(begin, end - begin, Base64Encode(decoded));
    }
    return QByteArray();
}

// The line (from 1) of the element that holds `text` in the file.
int LineOfElementWith(const QByteArray& file, const char* text)
{
    const qsizetype element = file.lastIndexOf('<', file.indexOf(text));
    return int(file.left(element).count('\n')) + 1;
}

} // namespace

// A whole number that is there but damaged (no number, trailing characters,
// beyond what its field holds) refuses the file as a damaged float does: the
// file, the attribute with its text, and where it stands (its line, or in an
// encoded block its item). Nothing of the file is taken.
TEST(EchoMapFileBytes, ADamagedWholeNumberRefusesTheFileAndSaysWhere)
{
    TEchoInfoStorageHolder src;
    src.EchoList()->AddNewItem(1.5, 20.0, QString());
    src.LFEchoMap()->AddNewItem(uint16_t(513), 0.5, -3.25);
    src.ThresholdMap()->AddNewItem(uint16_t(9), 1.0, 2.0, nullptr);
    const struct {
        const char* from;
        const char* to;
        const char* says;
        const char* item; // the item an encoded block names it by; null: a block's own attribute
    } cases[] = {
        { "AmplADValue=\"0\"", "AmplADValue=\"1x\"", "AmplADValue=\"1x\" is not a whole number from 0 to 65535",
          "ID=\"1\"" },
        { "ADValue=\"513\"", "ADValue=\"70000\"", "ADValue=\"70000\" is not a whole number from 0 to 65535",
          "ID=\"0\"" },
        { "ADValue=\"513\"", "ADValue=\"5 13\"", "ADValue=\"5 13\" is not a whole number from 0 to 65535", "ID=\"0\"" },
        { "ADValue=\"9\"", "ADValue=\"9-\"", "ADValue=\"9-\" is not a whole number from 0 to 65535", "ID=\"0\"" },
        { "GroupID=\"-1\"", "GroupID=\"1x\"", "GroupID=\"1x\" is not a whole number from -2147483648 to 2147483647",
          "ID=\"0\"" },
        { "TypeID=\"-1\"", "TypeID=\"NAN\"", "TypeID=\"NAN\" is not a whole number from -2147483648 to 2147483647",
          "ID=\"0\"" },
        { "TrSeItemID=\"-1\"", "TrSeItemID=\"3000000000\"",
          "TrSeItemID=\"3000000000\" is not a whole number from -2147483648 to 2147483647", "ID=\"0\"" },
        { " ValueUnitCode=\"0\"", " ValueUnitCode=\"256\"", "ValueUnitCode=\"256\" is not a whole number from 0 to 255",
          "PID=\"4\"" },
        { "SecurityLevel=\"49407\"", "SecurityLevel=\"0x1G\"",
          "SecurityLevel=\"0x1G\" is not a whole number from 0 to 65535", "PID=\"4\"" },
        { "ParamDigitSType=\"0\"", "ParamDigitSType=\"z\"",
          "ParamDigitSType=\"z\" is not a whole number from -2147483648 to 2147483647", "PID=\"4\"" },
        { "PID=\"4\"", "PID=\"4.0\"", "PID=\"4.0\" is not a whole number from -2147483648 to 2147483647", "" },
        { "<Item ID=\"1\" DistanceValue", "<Item ID=\"1e0\" DistanceValue", "ID=\"1e0\" is not a whole number from -2147483648 to 2147483647", "" },
        { "RecordNumber=\"1\"", "RecordNumber=\"1x\"",
          "RecordNumber=\"1x\" is not a whole number from -2147483648 to 2147483647", nullptr },
        { "SelectedPeak=\"-1\"", "SelectedPeak=\"-1-\"",
          "SelectedPeak=\"-1-\" is not a whole number from -2147483648 to 2147483647", nullptr },
        { "DistanceUnitCode=\"0\"", "DistanceUnitCode=\"300\"",
          "DistanceUnitCode=\"300\" is not a whole number from 0 to 255", nullptr },
        { "EMapID=\"1\"", "EMapID=\"one\"", "EMapID=\"one\" is not a whole number from -2147483648 to 2147483647",
          nullptr },
        { "SampleDistUCode=\"0\"", "SampleDistUCode=\"x\"", "SampleDistUCode=\"x\" is not a whole number from 0 to 255",
          nullptr },
        { "IndexOfSampleAtZeroDistance=\"-1\"", "IndexOfSampleAtZeroDistance=\"1.5\"",
          "IndexOfSampleAtZeroDistance=\"1.5\" is not a whole number from -2147483648 to 2147483647", nullptr },
        { "Unit=\"\" UnitCode=\"0\"", "Unit=\"\" UnitCode=\"-3\"", "UnitCode=\"-3\" is not a whole number from 0 to 255",
          nullptr },
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.dat"));
    for (const bool encode : { false, true }) {
        const QByteArray bytes = src.SaveToBytes(encode);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(encode ? "encoded: " : "plain: ") + c.to);
            bool inBlock = false;
            const QByteArray file = Damaged(bytes, c.from, c.to, inBlock);
            ASSERT_FALSE(file.isEmpty());
            EXPECT_EQ(inBlock, encode && c.item);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
            f.close();
            TEchoInfoStorageHolder h;
            ASSERT_EQ(h.LoadFromBytes(bytes, false, false), 1 + 1 + 1 + 13);
            EXPECT_EQ(h.LoadFromFile(path, false), 0);
            QString says;
            if (inBlock)
                says = QStringLiteral("\"g.dat\": %1%2")
                           .arg(QLatin1String(c.says),
                                *c.item ? QStringLiteral(" (%1)").arg(QLatin1String(c.item)) : QString());
            else
                says = QStringLiteral("\"g.dat\", line %1: %2").arg(LineOfElementWith(file, c.to)).arg(QLatin1String(c.says));
            EXPECT_EQ(h.LastLoadErrorText().toStdString(), says.toStdString());
            // All or nothing: what the holder held stays.
            ASSERT_EQ(h.LFEchoMap()->Count(), 1);
            EXPECT_EQ(h.LFEchoMap()->GetItem(0)->ADValue(), 513);
            EXPECT_EQ(h.EchoList()->Count(), 1);
        }
    }
}

// A sibling item whose ID, EMapID or SiblingID is there but no whole number
// pairs nothing: it is skipped, everything else of the file loads (the other
// pairings too), and the load says which item it skipped, where and why.
TEST(EchoMapFileBytes, ADamagedSiblingItemIsSkippedAndTheRestLoads)
{
    TEchoInfoStorageHolder src;
    src.EchoList()->AddNewItem(1.5, 20.0, QString());
    src.LFEchoMap()->AddNewItem(uint16_t(513), 0.5, -3.25);
    const QByteArray bytes = src.SaveToBytes(true);
    const char* const item = "<Item ID=\"3\" EMapID=\"3\" SiblingID=\"1\" />";
    ASSERT_TRUE(bytes.contains(item));
    const struct {
        const char* to;
        const char* says;
    } cases[] = {
        { "<Item ID=\"3\" EMapID=\"3\" SiblingID=\"3x\" />",
          "the sibling item ID=\"3\" EMapID=\"3\" was skipped: SiblingID=\"3x\" is not a whole number from -2147483648 to "
          "2147483647" },
        { "<Item ID=\"3\" EMapID=\"3\" SiblingID=\"\" />",
          "the sibling item ID=\"3\" EMapID=\"3\" was skipped: SiblingID=\"\" is not a whole number from -2147483648 to "
          "2147483647" },
        { "<Item ID=\"3\" EMapID=\"3\" SiblingID=\"3000000000\" />",
          "the sibling item ID=\"3\" EMapID=\"3\" was skipped: SiblingID=\"3000000000\" is not a whole number from "
          "-2147483648 to 2147483647" },
        { "<Item ID=\"3\" EMapID=\"three\" SiblingID=\"1\" />",
          "the sibling item ID=\"3\" EMapID=\"three\" was skipped: EMapID=\"three\" is not a whole number from "
          "-2147483648 to 2147483647" },
        { "<Item ID=\"3.0\" EMapID=\"3\" SiblingID=\"1\" />",
          "the sibling item ID=\"3.0\" EMapID=\"3\" was skipped: ID=\"3.0\" is not a whole number from -2147483648 to "
          "2147483647" },
        { "<Item ID=\"3\" EMapID=\"3\" />", "the sibling item ID=\"3\" EMapID=\"3\" was skipped: it has no SiblingID" },
        { "<Item SiblingID=\"1\" />", "the sibling item was skipped: it has no ID" },
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.dat"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // Map 1 pairs with map 2 in this file: item 3 (map 3 with map 1),
        // were it applied, would undo that.
        QByteArray damaged = bytes;
        damaged.replace(item, c.to)
            .replace("<Item ID=\"1\" EMapID=\"1\" SiblingID=\"3\" />", "<Item ID=\"1\" EMapID=\"1\" SiblingID=\"2\" />")
            .replace("<Item ID=\"2\" EMapID=\"2\" SiblingID=\"4\" />", "");
        // The CRC holds: the damage was there when the file was written.
        const QByteArray file = echotest::PythonRestampCrc(damaged);
        ASSERT_FALSE(file.isEmpty());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
        f.close();
        const int line = LineOfElementWith(file, c.to);
        TEchoInfoStorageHolder h;
        EXPECT_EQ(h.LoadFromFile(path, true), 1 + 1 + 13) << h.LastLoadErrorText().toStdString();
        EXPECT_FALSE(h.LastLoadedCRCIsError());
        EXPECT_EQ(h.LastLoadErrorText(), QString());
        EXPECT_EQ(h.LastLoadSkippedText().toStdString(),
                  QStringLiteral("\"g.dat\", line %1: %2").arg(line).arg(QLatin1String(c.says)).toStdString());
        ASSERT_EQ(h.LFEchoMap()->Count(), 1);
        EXPECT_EQ(h.LFEchoMap()->GetItem(0)->ADValue(), 513);
        EXPECT_EQ(h.EchoList()->Count(), 1);
        // Items 1 and 4 were applied, item 3 was not.
        EXPECT_EQ(h.LFEchoMap()->SiblingEchoMapItems(), h.SFEchoMap());
        EXPECT_EQ(h.SWEchoMap()->SiblingEchoMapItems(), h.SFEchoMap());
        // Read from bytes, without a file: the line alone. A clean load says nothing.
        EXPECT_EQ(h.LoadFromBytes(file, true, false), 1 + 1 + 13);
        EXPECT_EQ(h.LastLoadSkippedText().toStdString(),
                  QStringLiteral("Line %1: %2").arg(line).arg(QLatin1String(c.says)).toStdString());
        EXPECT_EQ(h.LoadFromBytes(bytes, true, false), 1 + 1 + 13);
        EXPECT_EQ(h.LastLoadSkippedText(), QString());
    }

    // A count that does not read: no item is applied, the rest loads.
    QByteArray damaged = bytes;
    damaged.replace("<Item ID=\"1\" EMapID=\"1\" SiblingID=\"3\" />", "<Item ID=\"1\" EMapID=\"1\" SiblingID=\"2\" />")
        .replace("<EchoMapsSiblingsSettings RecordNumber=\"4\">", "<EchoMapsSiblingsSettings RecordNumber=\"4x\">");
    ASSERT_TRUE(damaged.contains("RecordNumber=\"4x\""));
    const QByteArray file = echotest::PythonRestampCrc(damaged);
    ASSERT_FALSE(file.isEmpty());
    TEchoInfoStorageHolder h;
    EXPECT_EQ(h.LoadFromBytes(file, true, false), 1 + 1 + 13) << h.LastLoadErrorText().toStdString();
    EXPECT_EQ(h.LastLoadSkippedText().toStdString(),
              QStringLiteral("Line %1: the sibling items were skipped: RecordNumber=\"4x\" is not a whole number from "
                             "-2147483648 to 2147483647")
                  .arg(LineOfElementWith(file, "<EchoMapsSiblingsSettings"))
                  .toStdString());
    EXPECT_EQ(h.LFEchoMap()->Count(), 1);
    EXPECT_NE(h.LFEchoMap()->SiblingEchoMapItems(), h.SFEchoMap()) << "item 1 was not applied";
}
