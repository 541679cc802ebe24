/*
 * Checks the CRC-32 routines for bytes, UTF-16 text, streams, files and XML trees against zlib run
 * through Python, fixed values and each other. The forms share one register: it starts at kPreset,
 * is carried from one ReCountCRC call to the next and is inverted once at the end. Text is folded
 * as UTF-16 code units, low byte first, so Utf16Le prepares the same bytes for the reference. The
 * XML tests rest on the text form, because a tree's CRC equals that of its values joined together.
 */
#include "core/CRC32Generator.h"
#include "core/CRC32GeneratorV2.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include "common/PythonRunner.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// zlib's crc32 through python, as an independent reference.
uint32_t PythonCrc(const QByteArray& data)
{
    // The data goes in through stdin as raw bytes, so zero bytes and bytes that are not valid
    // UTF-8 reach zlib unchanged.
    const auto r = testsupport::RunPython(
        QStringLiteral("import sys,zlib;print(zlib.crc32(sys.stdin.buffer.read()))"), {}, data);
    return r.out.trimmed().toUInt();
}

// Bytes without a pattern, so a misplaced lane or round in the bulk step shows.
QByteArray PseudoRandom(int size)
{
    QByteArray d(size, Qt::Uninitialized);
    uint32_t x = 2463534242u;
    for (char& c : d) {
        // A xorshift step: from a nonzero start the state never becomes 0, and the fixed start
        // gives the same bytes on each run, so a failure can be repeated.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x >> 7);
    }
    return d;
}

QByteArray Utf16Le(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        // The low byte goes first: U+20AC becomes AC 20. A character beyond U+FFFF is two code
        // units here and so gives four bytes.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace

TEST(CRC32, BytesAndTextsMatchZlib)
{
    // The last sample has 1048576 + 7 bytes, so a long bulk run is followed by a tail of seven
    // single bytes.
    const QByteArray samples[] = { QByteArray(), QByteArray("abc"), QByteArray(1, '\0'),
        QByteArray("The quick brown fox jumps over the lazy dog"), QByteArray(1000, '\xA5'), PseudoRandom(1 << 20 | 7) };
    for (const QByteArray& s : samples)
        EXPECT_EQ(TCRC32Core::BytesCRC32(s), PythonCrc(s)) << s.size();

    const QString texts[] = { QStringLiteral("abc"), QStringLiteral("Árvíztűrő tükörfúrógép €"),
        QString::fromUtf16(u"\U0001F600 surrogate pair") };
    for (const QString& t : texts)
        EXPECT_EQ(TCRC32Core::TextCRC32(t), PythonCrc(Utf16Le(t))) << t.toStdString();
}

TEST(CRC32, RawStepFormsAgree)
{
    EXPECT_EQ(TCRC32Core::BytesCRC32("abc"), 0x352441C2u);
    // The same three letters give another result than the line above because the text form folds
    // six bytes, 61 00 62 00 63 00, and not three.
    EXPECT_EQ(TCRC32Core::TextCRC32(QStringLiteral("abc")), 0xAD957AB0u);
    // Character form = low byte then high byte; text form = each code unit.
    uint32_t r = TCRC32Core::kPreset;
    for (char16_t c : { u'a', u'b', u'c' })
        r = TCRC32Core::ReCountCRC(c, r);
    // ReCountCRC returns the raw register, so the final inversion is left to the caller.
    EXPECT_EQ(~r, 0xAD957AB0u);
    uint32_t b = TCRC32Core::kPreset;
    for (uint8_t x : { 'a', 'b', 'c' })
        b = TCRC32Core::ReCountCRC(x, b);
    EXPECT_EQ(~b, 0x352441C2u);
    // Folding nothing must hand back the register as it came, with no preset or inversion applied.
    EXPECT_EQ(TCRC32Core::ReCountCRC(QString(), 0x1234u), 0x1234u);
    // Bulk step over lengths around its 8-, 16- and 64-byte rounds, from
    // unaligned starts and any register value.
    const QByteArray data = PseudoRandom(420);
    // Lengths grow by 1 up to 160, so each remainder of the bulk rounds occurs, and then by 13 to
    // keep the run short. The three starts shift the data against its alignment.
    for (int start = 0; start < 3; ++start)
        for (int len = 0; start + len <= data.size(); len += len < 160 ? 1 : 13) {
            const QByteArrayView piece = QByteArrayView(data).sliced(start, len);
            // Gives each length a different register, so the bulk step is tested as a continuation
            // and not just from the preset.
            const uint32_t reg = 0x9E3779B9u * uint32_t(len + 1);
            uint32_t one = reg;
            for (char ch : piece)
                one = TCRC32Core::ReCountCRC(uint8_t(ch), one);
            EXPECT_EQ(TCRC32Core::ReCountCRC(piece, reg), one) << start << '/' << len;
        }
}

TEST(CRC32, HexTexts)
{
    EXPECT_EQ(TCRC32Core::LongwordToHex(0x0000ABCDu), QStringLiteral("0000ABCD"));
    // The second argument inverts the value before formatting: the complement of 0000ABCD is
    // FFFF5432.
    EXPECT_EQ(TCRC32Core::LongwordToHex(0x0000ABCDu, true), QStringLiteral("FFFF5432"));
    EXPECT_EQ(TCRC32Core::LongwordToHex(0), QStringLiteral("00000000"));
    struct Case {
        const char* text;
        uint32_t value;
    };
    // One leading "$" is allowed and malformed text gives 0. Values above 32 bits are capped at
    // FFFFFFFF as long as they fit 64 bits: "1FFFFFFFF" is capped, while a 1 followed by sixteen
    // zeros needs 65 bits and gives 0. Leading zeros do not count towards that limit.
    const Case cases[] = { { "0000ABCD", 0xABCD }, { "$abcd", 0xABCD }, { "abcd", 0xABCD }, { "", 0 }, { "XYZ", 0 },
        { "1FFFFFFFF", 0xFFFFFFFF }, { "$", 0 }, { "FFFFFFFFFFFFFFFF", 0xFFFFFFFF }, { "10000000000000000", 0 },
        { "00000000000000000001", 1 }, { " 12", 0 }, { "-1", 0 }, { "$$1", 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(TCRC32Core::HexToLongword(QString::fromLatin1(c.text)), c.value) << c.text;
    for (uint32_t v : { 0u, 1u, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu })
        EXPECT_EQ(TCRC32Core::HexToLongword(TCRC32Core::LongwordToHex(v)), v);
}

TEST(CRC32, StreamKeepsPositionAndFileMatchesZlib)
{
    QByteArray data;
    for (int i = 0; i < 5000; ++i)
        data.append(char(i * 7));
    QBuffer buf(&data);
    ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
    // Starts in the middle: the CRC must cover the stream from its beginning and then put the
    // position back.
    buf.seek(1234);
    EXPECT_EQ(TCRC32Core::GetStreamCRC32(&buf), PythonCrc(data));
    EXPECT_EQ(buf.pos(), 1234);
    EXPECT_EQ(TCRC32Core::GetStreamCRC32(nullptr), 0u);

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("x.bin"));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    // Closing writes out the buffered data; the generator opens the file by name and would
    // otherwise miss some of it.
    f.close();
    TCRC_Generator gen;
    EXPECT_EQ(gen.GetFileCRC32(name), PythonCrc(data));
    EXPECT_EQ(gen.GetFileCRC32InHex(name, QStringLiteral("$")), QStringLiteral("$") + gen.LongwordToHex(PythonCrc(data)));
    EXPECT_EQ(gen.GetFileCRC32(dir.filePath(QStringLiteral("missing"))), 0u);
    QFile empty(dir.filePath(QStringLiteral("empty")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // The CRC of no bytes is 0, the same result as for the missing file above.
    EXPECT_EQ(gen.GetFileCRC32(empty.fileName()), 0u);
}

namespace {
uint32_t DocCrc(const char* xml)
{
    pugi::xml_document doc;
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(doc.load_string(xml));
    return TCRC_GeneratorV2().GetXmlCRC32(doc);
}
} // namespace

TEST(CRC32, XmlWalkFoldsValuesBelowTheRoot)
{
    // Below the root the walk meets x, then yz, then ab, so the result is the CRC of the text
    // "xyzab". The root's own "root" is left out.
    const char* base = R"(<r a="root"><e x="x" y="yz"><t>ab</t></e><empty/></r>)";
    EXPECT_EQ(DocCrc(base), 0xCBE39045u);
    EXPECT_EQ(DocCrc(base), TCRC32Core::TextCRC32(QStringLiteral("xyzab")));
    // Names and the root's attributes never count; an empty element adds nothing.
    EXPECT_EQ(DocCrc(R"(<q b="other"><f p="x" q="yz"><u>ab</u></f></q>)"), 0xCBE39045u);
    // Order and any character of a value count.
    EXPECT_NE(DocCrc(R"(<r><e x="yz" y="x"><t>ab</t></e></r>)"), 0xCBE39045u);
    EXPECT_NE(DocCrc(R"(<r><e x="x" y="yz"><t>aB</t></e></r>)"), 0xCBE39045u);
    // Mixed content is not a text element; entities are folded resolved.
    EXPECT_EQ(DocCrc(R"(<r><m>ab<i/></m></r>)"), 0u);
    EXPECT_EQ(DocCrc(R"(<r><t>&lt;&amp;</t></r>)"), TCRC32Core::TextCRC32(QStringLiteral("<&")));
    // Python's reading of the same walk on a non-ASCII tree.
    const char* wide = R"(<r><a v="é€"><b>ő</b><c w="1"/></a></r>)";
    // Attributes come before child elements, and children follow in document order: é€ from a, ő
    // from b, 1 from c.
    EXPECT_EQ(DocCrc(wide), PythonCrc(Utf16Le(QStringLiteral("é€ő1"))));
}

// Many values folded one after another give the CRC of their joined UTF-16
// text, whatever their lengths, across the folder's block boundaries and
// with non-ASCII bytes anywhere in a value.
TEST(CRC32, TextFolderMatchesTheJoinedText)
{
    // The last piece puts the two-byte ő at offset 8191, so its bytes lie on both sides of the
    // 8192 mark within that value. Repeating the list in later rounds makes the same pieces start
    // at other offsets.
    const std::string pieces[] = { "", "7", "-80.0125", std::string(40, 'q'), "\xc3\xa9t\xc3\xa9", std::string(5000, 'B'),
                                   "ab\xe2\x82\xac", std::string(8191, 'z') + "\xc5\x91" + std::string(17, 'y') };
    for (int rounds : { 1, 3, 9 }) {
        TCRC32TextFolder folder;
        QString joined;
        for (int r = 0; r < rounds; ++r)
            for (const std::string& p : pieces) {
                // The folder takes UTF-8 while the expected text is folded as UTF-16, so the
                // conversion is under test as well.
                folder.Add(p);
                joined += QString::fromStdString(p);
            }
        EXPECT_EQ(~folder.Crc(), TCRC32Core::TextCRC32(joined)) << rounds;
    }
}

TEST(CRC32, XmlWalkSurvivesDeepNesting)
{
    std::string xml;
    // With 200000 levels a walk that called itself for each level could exhaust the stack, so it
    // has to move through the tree iteratively.
    for (int i = 0; i < 200000; ++i)
        xml += "<a>";
    xml += "<t>z</t>";
    for (int i = 0; i < 200000; ++i)
        xml += "</a>";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    EXPECT_EQ(TCRC32Core::GetXmlCRC32(doc), TCRC32Core::TextCRC32(QStringLiteral("z")));
    EXPECT_EQ(TCRC32Core::GetXmlNodeCRC32(pugi::xml_node()), 0u);
}
