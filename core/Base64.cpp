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

// Each symbol's bits already at its place in a group of four; any other
// byte sets the top bit, so one test covers a whole group.
constexpr uint32_t kNotSymbol = 0x80000000u;
using TGroupTables = std::array<std::array<uint32_t, 256>, 4>;

constexpr TGroupTables MakeGroupTables()
{
    TGroupTables t {};
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 256; ++c)
            t[k][c] = kDecode[c] >= 0 ? uint32_t(kDecode[c]) << (18 - 6 * k) : kNotSymbol;
    return t;
}

constexpr TGroupTables kGroup = MakeGroupTables();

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
    const auto* p = reinterpret_cast<const uint8_t*>(text.constData());
    const auto* const end = p + text.size();
    uint32_t group = 0;
    int symbols = 0;
    int padding = 0;
    while (p != end) {
        // Between groups, the lines' runs of whole groups go four symbols at a time.
        if (symbols == 0 && padding == 0) {
            while (end - p >= 4) {
                const uint32_t g = kGroup[0][p[0]] | kGroup[1][p[1]] | kGroup[2][p[2]] | kGroup[3][p[3]];
                if (g & kNotSymbol)
                    break;
                o[0] = char(g >> 16);
                o[1] = char(g >> 8);
                o[2] = char(g);
                o += 3;
                p += 4;
            }
            if (p == end)
                break;
        }
        const int8_t v = kDecode[*p++];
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
