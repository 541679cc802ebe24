#include "tables/EchoFileText.h"

#include "core/CRC32Generator.h"
#include "core/TextFormat.h"
#include "core/XmlHelpers.h"

#include <QRandomGenerator>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

std::string Fast(double v)
{
    char buf[40];
    return std::string(buf, size_t(echotext::FormatFloat(v, buf)));
}

// The number texts of the file writer are those of StoredFloatToStr, digit for
// digit: FloatToStr's, and for a device's float widened its shortest form.
TEST(EchoFileText, FloatTextIsFloatToStr)
{
    std::vector<double> values = { 0.0, -0.0, 1.0, -1.0, 0.1, 0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0, 1e15, 1e16, 1e-3,
                                   1e-4, 1e-5, 123456789012345.0, 1234567890123456.0, 999999999999999.5,
                                   9999999999999999.0, 0.99999999999999994, 0.0125, 97.65625, -80.0, 1e300, 7e300,
                                   1e-300, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                   std::numeric_limits<double>::denorm_min(), -2.2250738585072014e-308,
                                   std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity() };
    QRandomGenerator rng(1234);
    for (int i = 0; i < 100000; ++i) {
        quint64 bits = rng.generate64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
        // Values as samples have them: short decimals, products of them, ratios.
        values.push_back(double(rng.bounded(1000000)) / std::pow(10.0, rng.bounded(12)));
        values.push_back(rng.bounded(4096) * (0.01 + 0.001 * rng.bounded(5)));
        values.push_back(double(rng.bounded(1, 100000)) / double(rng.bounded(1, 100000)));
        // A device's floats, widened.
        float f;
        const quint32 fbits = rng.generate();
        std::memcpy(&f, &fbits, sizeof f);
        values.push_back(double(f));
        values.push_back(double(float(double(rng.bounded(100000)) / 1000.0)));
    }
    int mismatches = 0;
    for (double v : values) {
        const std::string expected = StoredFloatToStr(v).toStdString();
        if (Fast(v) != expected && ++mismatches < 10)
            ADD_FAILURE() << expected << " written as " << Fast(v);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(EchoFileText, PlainNumberTextsOnly)
{
    int64_t i = 0;
    double d = 0;
    bool b = false;
    EXPECT_TRUE(echotext::ReadPlainInt("-4095", i));
    EXPECT_EQ(i, -4095);
    EXPECT_TRUE(echotext::ReadPlainFloat("1.5E-7", d));
    EXPECT_EQ(d, 1.5e-7);
    EXPECT_TRUE(echotext::ReadPlainFloat("-80", d));
    EXPECT_EQ(d, -80.0);
    EXPECT_TRUE(echotext::ReadPlainBool("false", b));
    EXPECT_FALSE(b);
    // Forms the general readers handle; the plain ones leave them to them.
    for (const char* t : { "", "-", " 1", "1 ", "+1", "$10", "0x10", "1.5", "1234567890123456789" })
        EXPECT_FALSE(echotext::ReadPlainInt(t, i)) << t;
    for (const char* t : { "", "-", " 1", "1 ", "+1", "1.", ".5", "1e5", "1E", "1E+5", "1,5", "NAN", "INF", "1E400" })
        EXPECT_FALSE(echotext::ReadPlainFloat(t, d)) << t;
    for (const char* t : { "TRUE", "1", "0", " true", "False" })
        EXPECT_FALSE(echotext::ReadPlainBool(t, b)) << t;
    // Short decimal forms (the samples of a file) read exactly as the general reader does.
    for (const char* t : { "0", "-0", "0.0125", "51.1875", "-41", "1E-5", "9.99999999999999", "123456789012345",
                           "1234567890123456", "0.000000000000000000000000001", "4503599627370497", "1E22", "1E23",
                           "-2.5E-22", "7E-23", "0.1", "0.3", "1.7976931348623E308" }) {
        double fast = 0, general = 0;
        ASSERT_TRUE(echotext::ReadPlainFloat(t, fast)) << t;
        ASSERT_TRUE(TryTextToFloat(QString::fromLatin1(t), general, QLatin1Char('.'))) << t;
        EXPECT_EQ(std::memcmp(&fast, &general, sizeof fast), 0) << t;
    }
    // What they read, the general readers read alike.
    QRandomGenerator rng(99);
    for (int k = 0; k < 20000; ++k) {
        quint64 bits = rng.generate64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v))
            continue;
        // Every other one cut to a few digits, as measured values are.
        if (k % 2)
            v = std::round(std::fmod(v, 1e6) * 1e4) / 1e4;
        if (!std::isfinite(v))
            continue;
        const std::string text = Fast(v);
        double fast = 0, general = 0;
        ASSERT_TRUE(echotext::ReadPlainFloat(text, fast)) << text;
        ASSERT_TRUE(TryTextToFloat(QString::fromStdString(text), general, QLatin1Char('.'))) << text;
        EXPECT_EQ(fast, general) << text;
    }
}

// Elements, attributes and texts as pugixml's writer gives them, and the CRC
// of their values as the CRC over the parsed document gives it.
TEST(EchoFileText, WriterMatchesTheDocumentWriter)
{
    QString awkward;
    for (char16_t c = 1; c < 0x80; ++c)
        awkward += QChar(c);
    awkward += QStringLiteral("\u00b5\u00e9\u20ac");

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    pugi::xml_node a = root.append_child("A");
    WriteAttr(a, "S", awkward);
    WriteAttr(a, "I", -42);
    WriteAttr(a, "D", 0.1 + 0.2);
    WriteAttr(a, "B", true);
    pugi::xml_node list = a.append_child("List");
    list.append_child("Item").append_attribute("X").set_value("1");
    list.append_child("Item");
    root.append_child("Empty");
    root.append_child("Text").text().set("line one\r\nline two");
    pugi::xml_node sub = root.append_child("Sub");
    sub.append_child("Deep").text().set("v");
    const QByteArray expected = XmlToBytes(doc);

    QByteArray out("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    echotext::TXmlTextWriter w(out, false);
    w.Open(0, "Root");
    w.CloseStart();
    w.Open(1, "A");
    w.Attr("S", awkward);
    w.Attr("I", -42);
    w.Attr("D", 0.1 + 0.2);
    w.Attr("B", true);
    w.CloseStart();
    w.Open(2, "List");
    w.CloseStart();
    w.Open(3, "Item");
    w.Attr("X", QStringLiteral("1"));
    w.CloseEmpty();
    w.Open(3, "Item");
    w.CloseEmpty();
    w.End(2, "List");
    w.End(1, "A");
    w.Open(1, "Empty");
    w.CloseEmpty();
    w.Open(1, "Text");
    w.TextAndEnd("Text", "line one\r\nline two");
    w.Subtree(sub, 1);
    w.End(0, "Root");
    EXPECT_EQ(w.Out().toStdString(), expected.toStdString());

    pugi::xml_document back;
    ASSERT_TRUE(ParseXml(back, expected));
    EXPECT_EQ(~w.Crc(), TCRC32Core::GetXmlCRC32(back));
}

} // namespace
