#pragma once
// CRC-32 (reflected, polynomial EDB88320, the one of zlib and PNG) over bytes,
// UTF-16 texts, streams, files and the values of an XML tree.
//
// The ReCountCRC forms are a raw register step: they neither preset nor
// complement. Whole-input operations preset with FFFFFFFF and complement the
// result. Texts are folded as UTF-16 code units, low byte first.
#include "core/MyBaseComp.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <string_view>

class QIODevice;
namespace pugi {
class xml_node;
class xml_document;
}

// The operations shared by both generators; no state beyond the constant table.
class TCRC32Core {
public:
    static constexpr uint32_t kPreset = 0xFFFFFFFFu;

    static uint32_t ReCountCRC(uint8_t b, uint32_t OldCRC);
    static uint32_t ReCountCRC(char16_t c, uint32_t OldCRC);
    static uint32_t ReCountCRC(const QString& text, uint32_t OldCRC);
    // Bulk byte step (same result as folding each byte).
    static uint32_t ReCountCRC(QByteArrayView data, uint32_t OldCRC);

    // 8 upper-case hex digits; with complement the value is inverted first.
    static QString LongwordToHex(uint32_t value, bool complement = false);
    // "$" optional, up to 64 bits of hex; low 32 bits, 0 for an unreadable text.
    static uint32_t HexToLongword(const QString& text);

    // CRC of the whole device from its start; the position is restored. 0 on
    // no device, a device that cannot seek, or a read error.
    static uint32_t GetStreamCRC32(QIODevice* aStream);
    static uint32_t GetFileCRC32(const QString& fileName);
    static QString GetFileCRC32InHex(const QString& fileName, const QString& preSign = QString());

    // Attribute values and texts of text elements below the node, in document order.
    static uint32_t GetXmlNodeCRC32(const pugi::xml_node& aXmlNode);
    static QString GetXmlNodeCRC32InHex(const pugi::xml_node& aXmlNode, const QString& preSign = QString());
    // The same below the document element (its own attributes do not count).
    static uint32_t GetXmlCRC32(const pugi::xml_document& aXMLDoc);
    static QString GetXmlCRC32InHex(const pugi::xml_document& aXMLDoc, const QString& preSign = QString());

    // Whole-input CRC of a text or of bytes (preset and complement included).
    static uint32_t TextCRC32(const QString& text) { return ~ReCountCRC(text, kPreset); }
    static uint32_t BytesCRC32(QByteArrayView data) { return ~ReCountCRC(data, kPreset); }
};

// Folds UTF-8 texts one after another as their UTF-16 code units. The values
// of a file are mostly short ASCII numbers, each too short for the bulk step:
// they are widened into one block and folded together. From a text's first
// non-ASCII byte on, the rest of that text is decoded.
class TCRC32TextFolder {
public:
    explicit TCRC32TextFolder(uint32_t crc = TCRC32Core::kPreset)
        : FCrc(crc)
    {
    }
    void Add(std::string_view utf8);
    // The register so far (neither complemented nor ended: Add may go on).
    uint32_t Crc();

private:
    void Flush();

    static constexpr size_t kBlockBytes = 8192;
    uint32_t FCrc;
    size_t FUsed = 0; // bytes in FWide
    alignas(16) uint8_t FWide[kBlockBytes];
};

class TCRC_Generator : public TComponent, public TCRC32Core {
public:
    explicit TCRC_Generator(QObject* owner = nullptr)
        : TComponent(owner)
    {
    }
};
