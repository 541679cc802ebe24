/*
 * Derives a key from a password and a random salt, packs scheme, iterations, salt and key into one
 * text, and checks a password against such a text. Checking parses the text first, derives a key
 * again with the stored salt and iterations, and compares the two keys in full.
 */
#include "core/PasswordDigest.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString kScheme = QStringLiteral("PBKDF2-SHA256");
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

struct TParsedDigest {
    int Iterations = 0;
    QByteArray Salt;
    QByteArray Key;
};

bool DecodeBase64(const QString& text, QByteArray& out)
{
    const auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty part is refused too: a zero-length key would equal the empty result that
    // Pbkdf2HmacSha256 gives for keyLength 0.
    if (!r || r.decoded.isEmpty())
        return false;
    out = r.decoded;
    return true;
}

bool ParseDigest(const QString& digest, TParsedDigest& parsed)
{
    // Base64 has no $, so a well-formed text splits into exactly four parts.
    const QStringList parts = digest.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0].compare(kScheme, Qt::CaseInsensitive) != 0)
        return false;
    bool ok = false;
    parsed.Iterations = parts[1].toInt(&ok);
    if (!ok || parsed.Iterations < 1 || parsed.Iterations > kPasswordDigestMaxIterations)
        return false;
    // SHA-256 yields 32-byte blocks, so the 64-byte limit keeps the derivation to two.
    return DecodeBase64(parts[2], parsed.Salt) && DecodeBase64(parts[3], parsed.Key) && parsed.Key.size() <= 64;
}

} // namespace

QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength)
{
    if (iterations < 1 || keyLength < 1)
        return {};
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations, quint64(keyLength));
}

bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences are collected with OR, and the loop has no early exit.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString MakePasswordDigest(const QString& password, int iterations)
{
    if (iterations < 1 || iterations > kPasswordDigestMaxIterations)
        return {};
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = Pbkdf2HmacSha256(password.toUtf8(), salt, iterations, kKeyBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool IsPasswordDigest(const QString& digest)
{
    TParsedDigest parsed;
    return ParseDigest(digest, parsed);
}

bool PasswordMatchesDigest(const QString& password, const QString& digest)
{
    TParsedDigest parsed;
    if (!ParseDigest(digest, parsed))
        return false;
    // The stored key's length decides how much is derived, so keys other than 32 bytes long still
    // compare.
    const QByteArray key = Pbkdf2HmacSha256(password.toUtf8(), parsed.Salt, parsed.Iterations, int(parsed.Key.size()));
    return ConstantTimeEquals(key, parsed.Key);
}
