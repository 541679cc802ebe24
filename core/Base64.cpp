#include "core/Base64.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr qsizetype kLineLength = 76;

// What each byte means in a Base64 text.
constexpr int8_t kIgnored = -2;
constexpr int8_t kPad = -3;
constexpr int8_t kInvalid = -1;

constexpr std::array<int8_t, 256> MakeDecodeTable()
{
    std::array<int8_t, 256> t {};
    for (auto& v : t)
        v = kInvalid;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[uint8_t(alphabet[i])] = int8_t(i);
    for (char c : { '\r', '\n', ' ', '\t' })
        t[uint8_t(c)] = kIgnored;
    t[uint8_t('=')] = kPad;
    return t;
}

constexpr std::array<int8_t, 256> kDecode = MakeDecodeTable();

} // namespace

QByteArray Base64Encode(const QByteArray& data)
{
    const QByteArray plain = data.toBase64();
    const qsizetype lines = (plain.size() + kLineLength - 1) / kLineLength;
    QByteArray out(plain.size() + std::max<qsizetype>(0, lines - 1) * 2, Qt::Uninitialized);
    char* o = out.data();
    for (qsizetype i = 0; i < plain.size(); i += kLineLength) {
        if (i > 0) {
            *o++ = '\r';
            *o++ = '\n';
        }
        const qsizetype n = std::min(kLineLength, plain.size() - i);
        std::memcpy(o, plain.constData() + i, size_t(n));
        o += n;
    }
    return out;
}

// One pass: line breaks and blanks are skipped, padding may only end the
// text, and every group of four symbols gives its bytes at once.
bool Base64Decode(const QByteArray& text, QByteArray& data)
{
    QByteArray out(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char* o = out.data();
    uint32_t group = 0;
    int symbols = 0;
    int padding = 0;
    for (const char c : text) {
        const int8_t v = kDecode[uint8_t(c)];
        if (v == kIgnored)
            continue;
        if (v == kPad)
            ++padding;
        else if (v == kInvalid || padding > 0)
            return false;
        else
            group = (group << 6) | uint32_t(v);
        if (++symbols < 4)
            continue;
        // A padded group holds three symbols (two bytes) or two (one byte).
        if (padding == 0) {
            *o++ = char(group >> 16);
            *o++ = char(group >> 8);
            *o++ = char(group);
        } else if (padding == 1) {
            *o++ = char(group >> 10);
            *o++ = char(group >> 2);
        } else if (padding == 2) {
            *o++ = char(group >> 4);
        }
        symbols = 0;
        group = 0;
    }
    if (symbols != 0 || padding > 2)
        return false;
    out.truncate(o - out.constData());
    data = out;
    return true;
}
