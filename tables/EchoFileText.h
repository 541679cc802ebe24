#pragma once
// The echo-map file written as text in one pass, byte for byte what the
// pugixml document writer gives for the same tree (tab indentation, UTF-8,
// attributes in order), with the CRC of the values folded on the way; and
// the number texts of its items, written and read without QString.
//
// Numbers go through the Delphi general form of core/TextFormat (15
// significant digits); the readers here accept only the plain forms that
// writer gives and report anything else as unread, so that the caller can
// fall back to the general conversions.
#include "core/CRC32Generator.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <pugixml.hpp>
#include <string_view>

namespace echotext {

// A pugixml writer appending to a byte array.
class TByteSink : public pugi::xml_writer {
public:
    explicit TByteSink(QByteArray& out)
        : out_(out)
    {
    }
    void write(const void* data, size_t size) override;

private:
    QByteArray& out_;
};

// FloatToStr(value) as ASCII into out (at least 32 bytes); the length.
int FormatFloat(double value, char* out);

// Plain "-?digits" within int64; false for anything else.
bool ReadPlainInt(std::string_view text, int64_t& value);
// Plain "-?digits[.digits][E[-]digits]", finite; false for anything else.
bool ReadPlainFloat(std::string_view text, double& value);
// Exactly "true" or "false".
bool ReadPlainBool(std::string_view text, bool& value);

// Appends elements to one buffer and folds the CRC register over their
// values as a parser returns them (attribute values, then the text of an
// element whose only child is text), in document order.
class TXmlTextWriter {
public:
    // raw: no indentation and no CRC (the XML inside an encoded block).
    TXmlTextWriter(QByteArray& out, bool raw, uint32_t crc = 0xFFFFFFFFu);

    // Room for n bytes in all.
    void Reserve(qsizetype n);
    // Text as it stands (the declaration).
    void Text(std::string_view text) { Put(text); }
    void Open(int depth, const char* name);
    void Attr(const char* name, int64_t value);
    void Attr(const char* name, double value);
    void Attr(const char* name, bool value);
    void Attr(const char* name, const QString& value);
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    void Attr(const char* name, T value)
    {
        Attr(name, int64_t(value));
    }
    // After the attributes: the element has no children.
    void CloseEmpty();
    // After the attributes: children follow, then End.
    void CloseStart();
    void End(int depth, const char* name);
    // After the attributes: the element's only child is this text (escaped
    // as element text; CR LF counts as LF for the CRC).
    void TextAndEnd(const char* name, std::string_view text);
    // A subtree built with pugixml, printed by pugixml at this depth.
    void Subtree(pugi::xml_node node, int depth);

    uint32_t Crc();
    // The text so far (the writer may go on after this).
    QByteArray& Out();

private:
    void Put(std::string_view s);
    void Indent(int depth);
    void AttrText(const char* name, std::string_view value, bool plain);
    void Fold(std::string_view value);
    void FoldText(std::string_view text);

    QByteArray& FOut;
    TByteSink FSink;
    qsizetype FUsed;
    char* FData;
    bool FRaw;
    TCRC32TextFolder FCrc;
};

} // namespace echotext
