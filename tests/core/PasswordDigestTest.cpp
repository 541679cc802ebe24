/*
 * Checks the password digest code from the bottom up: key derivation against published vectors,
 * then the array comparison, then the digest text built on them. A digest is one string of four
 * fields separated by '$', starting with the scheme name and the iteration count. Tests make a
 * digest, match passwords against it, and then damage single fields.
 */
#include "core/PasswordDigest.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// RFC 7914, section 11: PBKDF2-HMAC-SHA256 test vectors.
TEST(PasswordDigest, Pbkdf2MatchesPublishedVectors)
{
    // 64 bytes are two SHA-256 outputs of 32 bytes, so the vectors also cover joining blocks.
    EXPECT_EQ(Pbkdf2HmacSha256("passwd", "salt", 1, 64).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
    EXPECT_EQ(Pbkdf2HmacSha256("Password", "NaCl", 80000, 64).toHex(),
              QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"));
    // Zero iterations give an empty result.
    EXPECT_TRUE(Pbkdf2HmacSha256("a", "b", 0, 32).isEmpty());
}

TEST(PasswordDigest, ConstantTimeEqualsComparesWholeArrays)
{
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_TRUE(ConstantTimeEquals("", ""));
    // Differences in the last byte, the first byte and the length must all be found.
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEquals("xbc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
}

TEST(PasswordDigest, DigestIsSaltedAndChecksTheRightPasswordOnly)
{
    const QString a = MakePasswordDigest(QStringLiteral("Geheim-1234"), 1000);
    const QString b = MakePasswordDigest(QStringLiteral("Geheim-1234"), 1000);
    ASSERT_TRUE(IsPasswordDigest(a));
    EXPECT_TRUE(a.startsWith(QStringLiteral("PBKDF2-SHA256$1000$")));
    // Equal passwords give different texts, so digests must be checked with PasswordMatchesDigest
    // and never compared as strings.
    EXPECT_NE(a, b); // fresh salt each time
    EXPECT_TRUE(PasswordMatchesDigest(QStringLiteral("Geheim-1234"), a));
    EXPECT_TRUE(PasswordMatchesDigest(QStringLiteral("Geheim-1234"), b));
    EXPECT_FALSE(PasswordMatchesDigest(QStringLiteral("geheim-1234"), a));
    EXPECT_FALSE(PasswordMatchesDigest(QString(), a));
    // Characters outside ASCII are digested as UTF-8.
    const QString u = MakePasswordDigest(QStringLiteral("Árvíztűrő-55555"), 10);
    EXPECT_TRUE(PasswordMatchesDigest(QStringLiteral("Árvíztűrő-55555"), u));
    EXPECT_FALSE(PasswordMatchesDigest(QStringLiteral("Arvizturo-55555"), u));
}

TEST(PasswordDigest, MalformedDigestsNeverMatch)
{
    const QString good = MakePasswordDigest(QStringLiteral("x"), 5);
    const QStringList parts = good.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    // The entries reuse the valid fields of a real digest and spoil one thing each. The empty last
    // field matters because two empty arrays compare as equal.
    const QStringList bad{
        QString(),
        QStringLiteral("0cc175b9c0f1b6a831c399e269772661"), // a bare MD5 text
        QStringLiteral("PBKDF2-SHA256$5$%1").arg(parts[2]),
        QStringLiteral("PBKDF2-SHA1$5$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("PBKDF2-SHA256$0$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("PBKDF2-SHA256$-5$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("PBKDF2-SHA256$999999999$%1$%2").arg(parts[2], parts[3]),
        QStringLiteral("PBKDF2-SHA256$5$!!$%1").arg(parts[3]),
        QStringLiteral("PBKDF2-SHA256$5$%1$").arg(parts[2]),
    };
    for (const QString& d : bad) {
        EXPECT_FALSE(IsPasswordDigest(d)) << qPrintable(d);
        EXPECT_FALSE(PasswordMatchesDigest(QStringLiteral("x"), d)) << qPrintable(d);
    }
    // Iteration counts of 0 or above the maximum yield an empty string, which is itself no valid
    // digest.
    EXPECT_TRUE(MakePasswordDigest(QStringLiteral("x"), 0).isEmpty());
    EXPECT_TRUE(MakePasswordDigest(QStringLiteral("x"), kPasswordDigestMaxIterations + 1).isEmpty());
}

} // namespace
