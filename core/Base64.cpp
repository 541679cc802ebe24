#include "core/Base64.h"

namespace {

constexpr qsizetype kLineLength = 76;

bool IsIgnored(char c)
{
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

bool IsAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

QByteArray Base64Encode(const QByteArray& data)
{
    const QByteArray plain = data.toBase64();
    QByteArray out;
    out.reserve(plain.size() + plain.size() / kLineLength * 2);
    for (qsizetype i = 0; i < plain.size(); i += kLineLength) {
        if (i > 0)
            out += "\r\n";
        out += plain.mid(i, kLineLength);
    }
    return out;
}

bool Base64Decode(const QByteArray& text, QByteArray& data)
{
    QByteArray clean;
    clean.reserve(text.size());
    int padding = 0;
    for (const char c : text) {
        if (IsIgnored(c))
            continue;
        if (c == '=')
            ++padding;
        else if (!IsAlphabet(c) || padding > 0)
            return false;
        clean += c;
    }
    if (clean.size() % 4 != 0 || padding > 2)
        return false;
    const auto result = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    data = result.decoded;
    return true;
}
