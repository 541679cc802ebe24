#pragma once
// Safe pugixml loading and saving, and typed attribute access.
// - Documents with a DOCTYPE are refused (no entity or DTD tricks reach us).
// - Line ends are normalised to LF on read, as the CRCs over element texts expect.
// - Writing: UTF-8, declaration `<?xml version="1.0" encoding="UTF-8"?>`, one tab
//   per indentation level, attributes in the order they were first written.
// - Reading an attribute: a missing one keeps the caller's default and succeeds;
//   a malformed one fails and leaves the value as it was.
#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QIODevice>
#include <QString>
#include <concepts>
#include <cstdint>
#include <pugixml.hpp>
#include <string>

#include "core/TextFormat.h"

// Where a parse failed, for a reader that names it: the byte offset in the
// parsed bytes (UTF-8 for a text) and pugixml's status; a document refused
// whole for its DOCTYPE has offset -1.
struct TXmlParseFault {
    qsizetype Offset = -1;
    pugi::xml_parse_status Status = pugi::status_ok;
    bool Doctype = false;
};
bool ParseXml(pugi::xml_document& doc, const QByteArray& bytes, QString* error = nullptr, TXmlParseFault* fault = nullptr);
bool ParseXmlText(pugi::xml_document& doc, const QString& text, QString* error = nullptr, TXmlParseFault* fault = nullptr);
bool LoadXmlFile(pugi::xml_document& doc, const QString& fileName, QString* error = nullptr);
// The rest of a device, at most limit bytes; false when it holds more or a
// read fails. Never asks the device for a buffer of the limit's size (Qt's
// read(n) allocates n bytes first).
bool ReadDeviceUpTo(QIODevice* device, qint64 limit, QByteArray& bytes);
QByteArray XmlToBytes(const pugi::xml_document& doc);
// Through SaveFileSafely: the old file stays whole when anything fails.
bool SaveXmlFile(const pugi::xml_document& doc, const QString& fileName, QString* error = nullptr);

QString XmlString(const pugi::char_t* text);

bool ReadAttr(const pugi::xml_node& node, const char* name, int& value);
bool ReadAttr(const pugi::xml_node& node, const char* name, unsigned& value);
bool ReadAttr(const pugi::xml_node& node, const char* name, qint64& value);
// '.' or localeSeparator as decimal separator.
bool ReadAttr(const pugi::xml_node& node, const char* name, double& value,
              QChar localeSeparator = SystemDecimalSeparator());
// A number of a file's data, read as every file form reads its numbers (TryFileTextToFloat).
bool ReadFileNumberAttr(const pugi::xml_node& node, const char* name, double& value, QChar decimalSeparator);
// "true"/"false" in any case, also "1"/"0".
bool ReadAttr(const pugi::xml_node& node, const char* name, bool& value);
bool ReadAttr(const pugi::xml_node& node, const char* name, QString& value);

// Where a reader names what it refuses: the line of the parsed bytes at which
// node starts (1 for the first), 0 when unknown; the attribute as a message
// quotes it (name="text", a long text cut); and "name="text" is not a number".
int XmlNodeLine(const pugi::xml_node& node, QByteArrayView parsed);
QString QuotedXmlAttribute(const pugi::xml_node& node, const char* name);
QString XmlNotANumberText(const pugi::xml_node& node, const char* name);

// Sets an existing attribute in place or appends a new one.
void WriteAttr(pugi::xml_node node, const char* name, const QString& value);
void WriteAttr(pugi::xml_node node, const char* name, const char* value);
// General float text with '.'; a device's float in its shortest form (StoredFloatToStr).
void WriteAttr(pugi::xml_node node, const char* name, double value);
// A value the device holds as a 4-byte float: its shortest form, whatever text
// it was read from (DeviceSingleToStr).
void WriteSingleAttr(pugi::xml_node node, const char* name, double value);
void WriteAttr(pugi::xml_node node, const char* name, bool value);   // "true"/"false"
void WriteAttrText(pugi::xml_node node, const char* name, const std::string& text);
template <std::integral T>
    requires(!std::same_as<T, bool>)
void WriteAttr(pugi::xml_node node, const char* name, T value)
{
    WriteAttrText(node, name, std::to_string(value));
}
