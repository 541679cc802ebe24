/*
 * Checks Base64Encode and Base64Decode against fixed pairs, against Python's base64 module and
 * against malformed text. Valid data is run in both directions, and the outside reference catches
 * a mistake that encoder and decoder might share. The comparison starts the interpreter that
 * PythonExecutable names, so it fails where none can be started.
 */
#include "common/PythonRunner.h"
#include "core/Base64.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(Base64, KnownVectors)
{
    // The last case contains a zero byte, so its length is given: without it QByteArray would stop
    // at the zero.
    const std::pair<QByteArray, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {QByteArray("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [data, encoded] : cases) {
        EXPECT_EQ(Base64Encode(data), QByteArray(encoded)) << encoded;
        QByteArray back;
        ASSERT_TRUE(Base64Decode(QByteArray(encoded), back)) << encoded;
        EXPECT_EQ(back, data) << encoded;
    }
}

TEST(Base64, LineBreaksMatchPython)
{
    QByteArray data;
    // 37 is odd, so 256 steps run through all byte values once; 1000 bytes hold each at least
    // three times.
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>((i * 37 + 11) & 0xFF);
    // 57 bytes make exactly 76 characters, one full line: 56 still fits, 58 spills 4 characters
    // onto a second line, 114 fills two lines with no break after them.
    const QList<qsizetype> sizes = {56, 57, 58, 114, 1000};
    // Python encodes each prefix in lines of 76 characters joined with CR LF,
    // without a break at the end; the texts are separated by NUL.
    QStringList args = {QStringLiteral("-c"),
                        QStringLiteral("import sys, base64\n"
                                       "d = sys.stdin.buffer.read()\n"
                                       "out = []\n"
                                       "for n in sys.argv[1:]:\n"
                                       "    e = base64.b64encode(d[:int(n)])\n"
                                       "    out.append(b'\\r\\n'.join(e[i:i + 76] for i in range(0, len(e), 76)))\n"
                                       "sys.stdout.buffer.write(b'\\0'.join(out))\n")};
    for (qsizetype n : sizes)
        args << QString::number(n);
    QProcess py;
    py.start(testsupport::PythonExecutable(), args);
    ASSERT_TRUE(py.waitForStarted(30000));
    py.write(data);
    // The script reads to the end of its input, so without closing the channel it would wait for
    // more and never finish.
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(30000));
    const QList<QByteArray> expected = py.readAllStandardOutput().split('\0');
    ASSERT_EQ(expected.size(), sizes.size()) << py.readAllStandardError().toStdString();
    for (int k = 0; k < sizes.size(); ++k) {
        const QByteArray part = data.left(sizes[k]);
        const QByteArray encoded = Base64Encode(part);
        EXPECT_EQ(encoded, expected[k]) << sizes[k];
        QByteArray back;
        ASSERT_TRUE(Base64Decode(encoded, back));
        EXPECT_EQ(back, part);
    }
}

TEST(Base64, DecoderIgnoresLayoutAndRefusesJunk)
{
    QByteArray out = "unchanged";
    ASSERT_TRUE(Base64Decode(" Zm9v\r\nYmE=\n\t", out));
    EXPECT_EQ(out, QByteArray("fooba"));
    const char* bad[] = {"Zm9", "Zm9vY", "Zm=v", "Zm9v=", "Z===", "Zm9v!", "Zm9vYg==Zg==", "Zm9-", "Zm9_", "====",
                         "Zg==="};
    for (const char* text : bad) {
        // A refused text must leave the caller's buffer as it was, even where a valid group comes
        // before the fault, as in Zm9v!.
        QByteArray data = "unchanged";
        EXPECT_FALSE(Base64Decode(QByteArray(text), data)) << text;
        EXPECT_EQ(data, QByteArray("unchanged")) << text;
    }
}

} // namespace
