/*
 * Computes a reflected CRC-32 over bytes, UTF-16 text, seekable streams, files and the values in
 * an XML tree. The ReCountCRC overloads take and return the raw register, so calls can be chained;
 * the stream and XML functions invert it at the end. Long blocks go through carry-less folding
 * where the processor has it, and the rest through lookup tables, with the register passing freely
 * between the two. Text counts as two bytes per UTF-16 unit, low byte first, and TCRC32TextFolder
 * collects ASCII in that layout so that many short values share one bulk pass.
 */
#include "core/CRC32Generator.h"

#include "core/SafeFileRead.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <array>
#include <limits>
#include <pugixml.hpp>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kPoly = 0xEDB88320u;

// Table 0 is the classic byte table; tables 1..7 let the portable bulk step
// fold eight bytes per round (still one lookup per byte, identical results).
using TSliceTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr TSliceTables BuildTables()
{
    TSliceTables t {};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // One shift per bit of the index. Index 128 shifts down to 1 in seven rounds, and the
        // eighth drops that bit and leaves kPoly, so t[0][128] is 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (c >> 1) ^ kPoly : c >> 1;
        t[0][i] = c;
    }
    // Row s holds the effect of a byte followed by s zero bytes, each row built from the one
    // before. Table 0 must be complete first, as every entry here looks into it.
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t s = 1; s < 8; ++s)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFFu];
    return t;
}

constexpr TSliceTables kTables = BuildTables();

inline uint32_t Step(uint32_t crc, uint8_t b)
{
    return kTables[0][(crc ^ b) & 0xFFu] ^ (crc >> 8);
}

uint32_t SliceBy8(const uint8_t* p, size_t n, uint32_t crc)
{
    while (n >= 8) {
        // Built with shifts, so neither the alignment of p nor the byte order of the machine
        // matters. The register affects just the first four bytes of the eight.
        const uint32_t lo = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        // The table number is the count of bytes still to follow in the group: p[0] has seven
        // after it and uses table 7, p[7] has none and uses table 0.
        crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF]
            ^ kTables[4][lo >> 24] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^ kTables[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n-- > 0)
        crc = Step(crc, *p++);
    return crc;
}

// Below this the table loop is as quick as setting up the carry-less folding.
constexpr size_t kFoldMinBytes = 64;

#if defined(__x86_64__) || defined(__i386__)
// Enables these instructions for the marked functions alone, so the rest of the file still runs on
// processors without them. FoldCRC may be called only after FoldAvailable has returned true.
#define TARVO_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

TARVO_FOLD_TARGET inline __m128i Load16(const uint8_t* at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Moves x forward over the distance the constants k stand for and adds next.
TARVO_FOLD_TARGET inline __m128i Fold16(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Carry-less multiplication folds 64 bytes per round (four 128-bit lanes)
// and reduces with Barrett's method; the constants are powers of x modulo
// the reflected polynomial. Same register in, same register out as the
// tables; n is a multiple of 16 and at least 64.
TARVO_FOLD_TARGET uint32_t FoldCRC(const uint8_t* p, size_t n, uint32_t crc)
{
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124LL);
    const __m128i poly = _mm_set_epi64x(0x1F7011641LL, 0x1DB710641LL);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);

    // The register goes into the first four bytes of data, just as in SliceBy8.
    __m128i x1 = _mm_xor_si128(Load16(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = Load16(p + 16), x3 = Load16(p + 32), x4 = Load16(p + 48);
    p += 64;
    n -= 64;
    // With n = 80 the first 64 bytes are already in the lanes, so this loop is skipped and the
    // remaining 16 go through the single-lane loop below.
    while (n >= 64) {
        x1 = Fold16(x1, k1k2, Load16(p));
        x2 = Fold16(x2, k1k2, Load16(p + 16));
        x3 = Fold16(x3, k1k2, Load16(p + 32));
        x4 = Fold16(x4, k1k2, Load16(p + 48));
        p += 64;
        n -= 64;
    }
    // Merges the lanes in data order; another order would give a different checksum.
    x1 = Fold16(x1, k3k4, x2);
    x1 = Fold16(x1, k3k4, x3);
    x1 = Fold16(x1, k3k4, x4);
    while (n >= 16) {
        x1 = Fold16(x1, k3k4, Load16(p));
        p += 16;
        n -= 16;
    }
    // 128 to 64 bits, 64 to 32 bits, then Barrett reduction.
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k3k4, 0x10), _mm_srli_si128(x1, 8));
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00), _mm_srli_si128(x1, 4));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
    return uint32_t(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

bool FoldAvailable()
{
    // Asked once and then remembered. Both features are needed because the target attribute names
    // both.
    static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return available;
}
#else
uint32_t FoldCRC(const uint8_t* p, size_t n, uint32_t crc)
{
    return SliceBy8(p, n, crc);
}

bool FoldAvailable()
{
    return false;
}
#endif

// Bytes before the first one outside ASCII.
size_t AsciiPrefix(const char* p, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        // Gathers the top bit of each byte. If the third byte is the first non-ASCII one, bit 2 is
        // the lowest set and the result is i + 2. The zero test comes first because __builtin_ctz
        // is undefined for 0.
        const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
        if (high != 0)
            return i + size_t(__builtin_ctz(unsigned(high)));
    }
#endif
    // The cast matters where char is signed: 0xC3 would be negative there and pass as ASCII.
    while (i < n && static_cast<uint8_t>(p[i]) < 0x80)
        ++i;
    return i;
}

// ASCII to UTF-16 LE: each byte and a zero byte.
void Widen(const char* p, size_t n, uint8_t* w)
{
    // The target needs room for 2 * n bytes.
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 2 * i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 2 * i + 16), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < n; ++i) {
        w[2 * i] = static_cast<uint8_t>(p[i]);
        w[2 * i + 1] = 0;
    }
}

} // namespace

uint32_t TCRC32Core::ReCountCRC(uint8_t b, uint32_t OldCRC)
{
    return Step(OldCRC, b);
}

uint32_t TCRC32Core::ReCountCRC(char16_t c, uint32_t OldCRC)
{
    // Low byte first, matching the layout Widen writes: the letter A gives 0x41, then 0x00.
    OldCRC = Step(OldCRC, static_cast<uint8_t>(c & 0xFFu));
    return Step(OldCRC, static_cast<uint8_t>(c >> 8));
}

uint32_t TCRC32Core::ReCountCRC(const QString& text, uint32_t OldCRC)
{
    for (QChar ch : text)
        OldCRC = ReCountCRC(static_cast<char16_t>(ch.unicode()), OldCRC);
    return OldCRC;
}

uint32_t TCRC32Core::ReCountCRC(QByteArrayView data, uint32_t crc)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    size_t n = size_t(data.size());
    if (n >= kFoldMinBytes && FoldAvailable()) {
        // Folding takes whole 16-byte units: of 100 bytes it gets 96, and SliceBy8 finishes the
        // other 4.
        const size_t whole = n & ~size_t(15);
        crc = FoldCRC(p, whole, crc);
        p += whole;
        n -= whole;
    }
    return SliceBy8(p, n, crc);
}

QString TCRC32Core::LongwordToHex(uint32_t value, bool complement)
{
    if (complement)
        value = ~value;
    // Each half is padded to four digits, so the result has eight: 0x1A becomes 0000001A.
    return QStringLiteral("%1%2")
        .arg(value >> 16, 4, 16, QLatin1Char('0'))
        .arg(value & 0xFFFFu, 4, 16, QLatin1Char('0'))
        .toUpper();
}

uint32_t TCRC32Core::HexToLongword(const QString& text)
{
    QStringView digits(text);
    if (digits.startsWith(QLatin1Char('$')))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return 0;
    uint64_t value = 0;
    int significant = 0;
    for (QChar ch : digits) {
        const char16_t c = ch.unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return 0;
        // Leading zeros do not count towards the 16-digit limit, so heavily padded input is still
        // accepted.
        if (significant == 0 && d == 0)
            continue;
        if (++significant > 16)
            return 0; // beyond 64 bits: not a number
        value = (value << 4) | static_cast<uint64_t>(d);
    }
    // Longer numbers keep their low 32 bits: 123456789 gives 0x23456789. A result of 0 may also
    // mean empty or malformed text.
    return static_cast<uint32_t>(value & 0xFFFFFFFFu);
}

uint32_t TCRC32Core::GetStreamCRC32(QIODevice* aStream)
{
    // A sequential device cannot be rewound, and the code below needs seek and size.
    if (!aStream || !aStream->isOpen() || !aStream->isReadable() || aStream->isSequential())
        return 0;
    const qint64 remembered = aStream->pos();
    uint32_t crc = kPreset;
    bool ok = aStream->seek(0);
    std::vector<char> buffer(64 * 1024);
    while (ok && aStream->pos() < aStream->size()) {
        const qint64 got = aStream->read(buffer.data(), static_cast<qint64>(buffer.size()));
        // A read that stops short of the end makes the result 0, not the checksum of a part, and
        // keeps the loop from spinning.
        if (got <= 0) {
            ok = false;
            break;
        }
        crc = ReCountCRC(QByteArrayView(buffer.data(), got), crc);
    }
    // Puts the caller's position back, after a failed read as well.
    aStream->seek(remembered);
    return ok ? ~crc : 0;
}

uint32_t TCRC32Core::GetFileCRC32(const QString& fileName)
{
    if (fileName.isEmpty())
        return 0;
    // Read in pieces, so a file of any size will do; a named pipe or a device is never waited on.
    QFile file;
    if (OpenFileToRead(file, fileName, std::numeric_limits<qint64>::max()) != TFileReadRefusal::None)
        return 0;
    return GetStreamCRC32(&file);
}

QString TCRC32Core::GetFileCRC32InHex(const QString& fileName, const QString& preSign)
{
    return preSign + LongwordToHex(GetFileCRC32(fileName));
}

uint32_t TCRC32Core::GetXmlNodeCRC32(const pugi::xml_node& aXmlNode)
{
    if (!aXmlNode)
        return 0;
    // Pre-order walk without recursion (hostile nesting cannot exhaust the stack).
    TCRC32TextFolder crc;
    // Starts below aXmlNode, so that node's own attributes and direct text do not count.
    pugi::xml_node node = aXmlNode.first_child();
    while (node) {
        if (node.type() == pugi::node_element) {
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                crc.Add(a.value());
            // Text counts only when it is the sole child: x is added for <a>x</a>, but not for
            // <a>x<b/></a>.
            const pugi::xml_node only = node.first_child();
            if (only && only == node.last_child() && only.type() == pugi::node_pcdata)
                crc.Add(only.value());
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbs to the nearest ancestor with a following sibling, stopping at aXmlNode so the
        // walk never leaves its subtree.
        while (node && node != aXmlNode && !node.next_sibling())
            node = node.parent();
        if (!node || node == aXmlNode)
            break;
        node = node.next_sibling();
    }
    return ~crc.Crc();
}

QString TCRC32Core::GetXmlNodeCRC32InHex(const pugi::xml_node& aXmlNode, const QString& preSign)
{
    return preSign + LongwordToHex(GetXmlNodeCRC32(aXmlNode));
}

uint32_t TCRC32Core::GetXmlCRC32(const pugi::xml_document& aXMLDoc)
{
    return GetXmlNodeCRC32(aXMLDoc.document_element());
}

QString TCRC32Core::GetXmlCRC32InHex(const pugi::xml_document& aXMLDoc, const QString& preSign)
{
    return preSign + LongwordToHex(GetXmlCRC32(aXMLDoc));
}

// ------------------------------------------------------------ TCRC32TextFolder

void TCRC32TextFolder::Add(std::string_view utf8)
{
    // Short values (most of a file's) in one pass that widens and checks at once.
    if (utf8.size() <= 32 && FUsed + 2 * utf8.size() <= kBlockBytes) {
        // Writes beyond FUsed without moving it, so if a non-ASCII byte turns up the attempt is
        // simply overwritten.
        uint8_t* w = FWide + FUsed;
        uint8_t any = 0;
        for (size_t i = 0; i < utf8.size(); ++i) {
            const auto c = static_cast<uint8_t>(utf8[i]);
            any |= c;
            w[2 * i] = c;
            w[2 * i + 1] = 0;
        }
        if (any < 0x80) {
            FUsed += 2 * utf8.size();
            return;
        }
    }
    const char* p = utf8.data();
    size_t ascii = AsciiPrefix(p, utf8.size());
    utf8.remove_prefix(ascii);
    while (ascii > 0) {
        // A full block would make n zero and the loop endless, so it is emptied first.
        if (FUsed == kBlockBytes)
            Flush();
        const size_t n = std::min(ascii, (kBlockBytes - FUsed) / 2);
        Widen(p, n, FWide + FUsed);
        FUsed += 2 * n;
        p += n;
        ascii -= n;
    }
    if (!utf8.empty()) {
        // The ASCII collected so far must enter the register before the tail, since the checksum
        // depends on order.
        Flush();
        FCrc = TCRC32Core::ReCountCRC(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), FCrc);
    }
}

void TCRC32TextFolder::Flush()
{
    if (FUsed)
        FCrc = TCRC32Core::ReCountCRC(QByteArrayView(FWide, qsizetype(FUsed)), FCrc);
    FUsed = 0;
}

uint32_t TCRC32TextFolder::Crc()
{
    // Folds in what is pending and returns the raw register; inverting it is left to the caller.
    Flush();
    return FCrc;
}
