#pragma once
// Salted, slow password digests for secrets kept in the settings file:
// PBKDF2-HMAC-SHA256 with a random salt, stored as one text
// "PBKDF2-SHA256$<iterations>$<salt Base64>$<key Base64>", and a comparison
// whose time does not depend on where two digests differ.
#include <QByteArray>
#include <QString>

inline constexpr int kPasswordDigestIterations = 100000;
// A digest text asking for more rounds is refused: a damaged or hostile
// settings file must not freeze the program.
inline constexpr int kPasswordDigestMaxIterations = 5000000;

QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength);

// Equal length and equal bytes; the time depends on the length only.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);

// A new digest of the password (UTF-8) with a fresh random salt; empty for
// iterations outside 1..kPasswordDigestMaxIterations.
QString MakePasswordDigest(const QString& password, int iterations = kPasswordDigestIterations);

// True when the text is a well-formed digest that can be checked.
bool IsPasswordDigest(const QString& digest);

// False for a malformed digest, never for lack of a match alone.
bool PasswordMatchesDigest(const QString& password, const QString& digest);
