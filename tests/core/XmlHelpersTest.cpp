/*
 * Checks the helpers that parse, read, write and save XML on top of pugixml. Reading follows one
 * contract: a missing attribute succeeds and keeps the caller's value, a malformed one fails and
 * also keeps it. Parsing refuses a document type declaration as well as broken input, and leaves
 * the document empty. The last tests fix the exact bytes written and send a file through disk,
 * where Python's own XML parser reads it as a second opinion.
 */
#include "common/PythonRunner.h"
#include "core/XmlHelpers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Uses EXPECT_TRUE because an ASSERT macro returns without a value and so cannot stand in a
// function that returns a document.
pugi::xml_document Parsed(const char* text)
{
    pugi::xml_document doc;
    EXPECT_TRUE(ParseXml(doc, QByteArray(text))) << text;
    return doc;
}

TEST(XmlHelpers, MissingAttributesKeepDefaults)
{
    const auto doc = Parsed("<r/>");
    const pugi::xml_node r = doc.child("r");
    // Each variable starts with a value other than zero, so a helper that reset it to a default
    // would be noticed.
    int i = 7;
    unsigned u = 8;
    qint64 l = 9;
    double d = 1.5;
    bool b = true;
    QString s = QStringLiteral("def");
    EXPECT_TRUE(ReadAttr(r, "i", i) && ReadAttr(r, "u", u) && ReadAttr(r, "l", l));
    EXPECT_TRUE(ReadAttr(r, "d", d) && ReadAttr(r, "b", b) && ReadAttr(r, "s", s));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(u, 8u);
    EXPECT_EQ(l, 9);
    EXPECT_EQ(d, 1.5);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, QStringLiteral("def"));
    EXPECT_TRUE(ReadAttr(r.child("none"), "i", i)); // a missing element reads like missing attributes
}

TEST(XmlHelpers, ReadsWellFormedValues)
{
    // "$1F" is hexadecimal with a dollar sign: 1 * 16 + 15 = 31. The values for u and l need the
    // full unsigned range and more than 32 bits.
    const auto doc = Parsed(R"(<r i="-12" h="$1F" u="4294967295" l="-9000000000" d1="2.5" d2="2,5" d3="1E-3"
                                 b1="True" b2="0" b3="false" s="a &amp; b"/>)");
    const pugi::xml_node r = doc.child("r");
    int i = 0, h = 0;
    unsigned u = 0;
    qint64 l = 0;
    double d1 = 0, d2 = 0, d3 = 0;
    bool b1 = false, b2 = true, b3 = true;
    QString s;
    ASSERT_TRUE(ReadAttr(r, "i", i) && ReadAttr(r, "h", h) && ReadAttr(r, "u", u) && ReadAttr(r, "l", l));
    // With ',' as the separator both "2.5" and "2,5" give 2.5, so a point is accepted whatever the
    // separator is.
    ASSERT_TRUE(ReadAttr(r, "d1", d1, QLatin1Char(',')) && ReadAttr(r, "d2", d2, QLatin1Char(','))
                && ReadAttr(r, "d3", d3, QLatin1Char('.')));
    ASSERT_TRUE(ReadAttr(r, "b1", b1) && ReadAttr(r, "b2", b2) && ReadAttr(r, "b3", b3) && ReadAttr(r, "s", s));
    EXPECT_EQ(i, -12);
    EXPECT_EQ(h, 31);
    EXPECT_EQ(u, 4294967295u);
    EXPECT_EQ(l, -9000000000LL);
    EXPECT_EQ(d1, 2.5);
    EXPECT_EQ(d2, 2.5);
    EXPECT_EQ(d3, 0.001);
    EXPECT_TRUE(b1);
    EXPECT_FALSE(b2);
    EXPECT_FALSE(b3);
    EXPECT_EQ(s, QStringLiteral("a & b"));
}

TEST(XmlHelpers, MalformedValuesFailAndKeepTheValue)
{
    // 2147483648 is one more than the largest int, and the empty text for l counts as malformed,
    // unlike a missing attribute.
    const auto doc = Parsed(R"(<r i="12x" big="2147483648" u="-1" l="" d="abc" dn="NaN" dc="2,5" b="yes"/>)");
    const pugi::xml_node r = doc.child("r");
    int i = 1;
    unsigned u = 2;
    qint64 l = 3;
    double d = 4;
    bool b = true;
    EXPECT_FALSE(ReadAttr(r, "i", i));
    EXPECT_FALSE(ReadAttr(r, "big", i));
    EXPECT_FALSE(ReadAttr(r, "u", u));
    EXPECT_FALSE(ReadAttr(r, "l", l));
    EXPECT_FALSE(ReadAttr(r, "d", d));
    EXPECT_FALSE(ReadAttr(r, "dn", d));
    EXPECT_FALSE(ReadAttr(r, "dc", d, QLatin1Char('.'))); // ',' only when it is the locale's
    EXPECT_FALSE(ReadAttr(r, "b", b));
    EXPECT_EQ(i, 1);
    EXPECT_EQ(u, 2u);
    EXPECT_EQ(l, 3);
    EXPECT_EQ(d, 4);
    EXPECT_TRUE(b);
}

TEST(XmlHelpers, RefusesDoctypeAndBrokenDocuments)
{
    const char* bad[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
        "<!DOCTYPE r><r/>",
        "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\"><r/>",
        "<r><a></r>",
        "",
        "just text",
    };
    for (const char* text : bad) {
        pugi::xml_document doc;
        QString error;
        // The error text is optional: this call asks for it, while the ParseXmlText call below
        // leaves it out.
        EXPECT_FALSE(ParseXml(doc, QByteArray(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
        EXPECT_FALSE(doc.first_child()) << "a refused document is left empty";
        EXPECT_FALSE(ParseXmlText(doc, QString::fromUtf8(text))) << text;
    }
}

TEST(XmlHelpers, WritesAttributesInCallOrderWithTabs)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Root");
    pugi::xml_node item = root.append_child("Item");
    WriteAttr(item, "Z", 1);
    WriteAttr(item, "A", 0.1);
    WriteAttr(item, "M", true);
    WriteAttr(item, "B", QStringLiteral("x<\"y\">"));
    WriteAttr(item, "C", "lit");
    // A uint8_t is a character type in C++, so this makes sure it is written as the number 200 and
    // not as one character.
    WriteAttr(item, "U", uint8_t(200));
    // Z keeps its first position with the new value -5, so writing an attribute again neither
    // moves nor duplicates it.
    WriteAttr(item, "Z", qint64(-5)); // rewritten in place
    WriteAttr(item, "E", 2.5E-7);
    EXPECT_EQ(XmlToBytes(doc).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Root>\n"
              "\t<Item Z=\"-5\" A=\"0.1\" M=\"true\" B=\"x&lt;&quot;y&quot;>\" C=\"lit\" U=\"200\" E=\"2.5E-7\" />\n"
              "</Root>\n");
}

TEST(XmlHelpers, FileRoundTripNormalisesLineEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    pugi::xml_document doc;
    ASSERT_TRUE(ParseXml(doc, QByteArray("<r a=\"1\">line1\r\nline2</r>")));
    // An XML parser turns a CR LF pair into a single line feed, so the text in memory already
    // differs from the input bytes.
    EXPECT_STREQ(doc.child("r").text().get(), "line1\nline2");
    WriteAttr(doc.child("r"), "name", QStringLiteral("Größe"));
    ASSERT_TRUE(SaveXmlFile(doc, path));

    pugi::xml_document back;
    ASSERT_TRUE(LoadXmlFile(back, path));
    QString name;
    ASSERT_TRUE(ReadAttr(back.child("r"), "name", name));
    EXPECT_EQ(name, QStringLiteral("Größe"));

    // An independent reader agrees.
    QProcess py;
    // The path travels as a separate argument, so it needs no quoting inside the script. The
    // script writes encoded bytes to the raw output buffer, which keeps the console encoding and
    // line-end translation from altering the result.
    py.start(testsupport::PythonExecutable(),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
                             "sys.stdout.buffer.write((r.get('a') + '|' + r.get('name') + '|' + r.text).encode())"),
              path});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()), QStringLiteral("1|Größe|line1\nline2"));

    QString error;
    // The folder "no-dir" does not exist, so opening the file for writing fails and an error text
    // is expected.
    EXPECT_FALSE(SaveXmlFile(doc, dir.filePath(QStringLiteral("no-dir/doc.xml")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(LoadXmlFile(back, dir.filePath(QStringLiteral("missing.xml")), &error));
}

} // namespace
