/*
 * Parses XML from bytes, text or a file, writes it back, and gives typed reading and writing of
 * attributes. Every parse ends in Finish, which turns a parser error or a DOCTYPE into a refusal
 * with an emptied document. The typed readers share ReadWith and differ only in how they convert
 * the text; the writers all end in WriteAttrText, which reuses an attribute that is already there.
 * The last functions word the place and text of a refused attribute for messages.
 */
#include "core/XmlHelpers.h"
#include "core/SafeFileRead.h"
#include "core/SafeFileSave.h"
#include "core/TextFormat.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFile>
#include <limits>

namespace {

QString TrXmlHelpers(const char* s)
{
    return QCoreApplication::translate("XmlHelpers", s);
}

// A quoted value longer than this is cut: a hostile file may hold megabytes.
constexpr qsizetype kQuotedChars = 40;

constexpr qint64 kMaxXmlFileSize = 256LL * 1024 * 1024;
// pugixml drops a DOCTYPE silently unless told to keep it; with the extra flag it becomes a node
// that HasDoctype can find.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_doctype;
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool HasDoctype(const pugi::xml_document& doc)
{
    return doc.find_node([](const pugi::xml_node& n) { return n.type() == pugi::node_doctype; });
}

bool Finish(pugi::xml_document& doc, const pugi::xml_parse_result& result, QString* error, TXmlParseFault* fault)
{
    // Cleared before anything is tested, so a fault object used for an earlier parse does not keep
    // its old offset.
    if (fault)
        *fault = TXmlParseFault();
    if (!result) {
        SetError(error, QStringLiteral("XML error at offset %1: %2").arg(result.offset).arg(QString::fromUtf8(result.description())));
        if (fault)
            *fault = { qsizetype(result.offset), result.status, false };
        doc.reset();
        return false;
    }
    if (HasDoctype(doc)) {
        SetError(error, QStringLiteral("XML documents with a DOCTYPE are not accepted"));
        if (fault)
            fault->Doctype = true;
        doc.reset();
        return false;
    }
    return true;
}

class ByteWriter : public pugi::xml_writer {
public:
    explicit ByteWriter(QByteArray& out) : out_(out) {}
    void write(const void* data, size_t size) override
    {
        // Grown by doubling: appending alone may reallocate to the exact size each time.
        const qsizetype need = out_.size() + static_cast<qsizetype>(size);
        // With 96 bytes held in a capacity of 100, a piece of 20 needs 116 and reserves 200.
        if (need > out_.capacity())
            out_.reserve(std::max(need, 2 * out_.capacity()));
        out_.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }

private:
    QByteArray& out_;
};

pugi::xml_attribute AttrFor(pugi::xml_node node, const char* name)
{
    pugi::xml_attribute a = node.attribute(name);
    return a ? a : node.append_attribute(name);
}

// Missing: keep the default, succeed. Present: parse or fail without a change.
template <typename T, typename Parse>
bool ReadWith(const pugi::xml_node& node, const char* name, T& value, Parse parse)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return true;
    // Converted into a local first, because a parser may have written to its target before it
    // fails.
    T v{};
    if (!parse(XmlString(a.value()), v))
        return false;
    value = v;
    return true;
}

} // namespace

bool ParseXml(pugi::xml_document& doc, const QByteArray& bytes, QString* error, TXmlParseFault* fault)
{
    // Raw bytes may come in other encodings, so pugixml detects it; ParseXmlText names UTF-8, as
    // it has just made those bytes itself.
    const auto result = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), kParseOptions,
                                        pugi::encoding_auto);
    return Finish(doc, result, error, fault);
}

bool ParseXmlText(pugi::xml_document& doc, const QString& text, QString* error, TXmlParseFault* fault)
{
    const QByteArray utf8 = text.toUtf8();
    const auto result = doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), kParseOptions,
                                        pugi::encoding_utf8);
    return Finish(doc, result, error, fault);
}

bool LoadXmlFile(pugi::xml_document& doc, const QString& fileName, QString* error)
{
    QByteArray bytes;
    QString why;
    if (ReadFileWhole(fileName, kMaxXmlFileSize, bytes, &why) != TFileReadRefusal::None) {
        SetError(error, why);
        return false;
    }
    return ParseXml(doc, bytes, error);
}

bool ReadDeviceUpTo(QIODevice* device, qint64 limit, QByteArray& bytes)
{
    bytes.clear();
    if (!device || !device->isReadable())
        return false;
    if (!device->isSequential()) {
        if (device->size() - device->pos() > limit)
            return false;
        bytes = device->readAll();
        // Checked again after reading, since the device may have given more than its size
        // promised.
        return bytes.size() <= limit;
    }
    constexpr qint64 kPiece = 64 * 1024;
    // A sequential device has no size to ask, so it is read in pieces. The buffer passes the limit
    // by at most one piece before the loop ends and the device is refused.
    while (bytes.size() <= limit) {
        const QByteArray piece = device->read(kPiece);
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    return bytes.size() <= limit;
}

QByteArray XmlToBytes(const pugi::xml_document& doc)
{
    QByteArray out;
    // A document that brings its own declaration keeps it. The flag format_no_declaration only
    // stops pugixml from adding one by itself, which would double the one written here.
    if (doc.first_child().type() != pugi::node_declaration)
        out = kDeclaration;
    ByteWriter writer(out);
    doc.save(writer, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return out;
}

bool SaveXmlFile(const pugi::xml_document& doc, const QString& fileName, QString* error)
{
    return SaveFileSafely(fileName, XmlToBytes(doc), error);
}

QString XmlString(const pugi::char_t* text)
{
    return QString::fromUtf8(text);
}

bool ReadAttr(const pugi::xml_node& node, const char* name, int& value)
{
    return ReadWith(node, name, value, [](const QString& t, int& v) { return TryTextToInt(t, v); });
}

bool ReadAttr(const pugi::xml_node& node, const char* name, unsigned& value)
{
    return ReadWith(node, name, value, [](const QString& t, unsigned& v) {
        qint64 wide = 0;
        // Read as 64 bits to see the range: 4294967295 is taken, 4294967296 and -1 are refused
        // instead of wrapping.
        if (!TryTextToInt64(t, wide) || wide < 0 || wide > std::numeric_limits<unsigned>::max())
            return false;
        v = static_cast<unsigned>(wide);
        return true;
    });
}

bool ReadAttr(const pugi::xml_node& node, const char* name, qint64& value)
{
    return ReadWith(node, name, value, [](const QString& t, qint64& v) { return TryTextToInt64(t, v); });
}

bool ReadAttr(const pugi::xml_node& node, const char* name, double& value, QChar localeSeparator)
{
    return ReadWith(node, name, value,
                    [localeSeparator](const QString& t, double& v) { return TryTextToFloat(t, v, localeSeparator); });
}

bool ReadFileNumberAttr(const pugi::xml_node& node, const char* name, double& value, QChar decimalSeparator)
{
    return ReadWith(node, name, value, [decimalSeparator](const QString& t, double& v) {
        return TryFileTextToFloat(t, v, decimalSeparator);
    });
}

bool ReadAttr(const pugi::xml_node& node, const char* name, bool& value)
{
    return ReadWith(node, name, value, [](const QString& t, bool& v) {
        const QString s = t.trimmed();
        // v is already false for any text but true or 1; the next line tells a real false from an
        // unknown word such as "yes", which fails and leaves the caller's value.
        v = s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
        return v || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0");
    });
}

bool ReadAttr(const pugi::xml_node& node, const char* name, QString& value)
{
    return ReadWith(node, name, value, [](const QString& t, QString& v) {
        v = t;
        return true;
    });
}

void WriteAttrText(pugi::xml_node node, const char* name, const std::string& text)
{
    AttrFor(node, name).set_value(text.c_str());
}

void WriteAttr(pugi::xml_node node, const char* name, const QString& value)
{
    WriteAttrText(node, name, value.toStdString());
}

// Without this overload a string literal would pick the bool one, as a pointer converts to bool
// before it converts to QString. Null is written as an empty text.
void WriteAttr(pugi::xml_node node, const char* name, const char* value)
{
    WriteAttrText(node, name, value ? value : "");
}

void WriteAttr(pugi::xml_node node, const char* name, double value)
{
    WriteAttrText(node, name, StoredFloatToStr(value).toStdString());
}

void WriteSingleAttr(pugi::xml_node node, const char* name, double value)
{
    WriteAttrText(node, name, DeviceSingleToStr(value).toStdString());
}

void WriteAttr(pugi::xml_node node, const char* name, bool value)
{
    WriteAttrText(node, name, value ? "true" : "false");
}

int XmlNodeLine(const pugi::xml_node& node, QByteArrayView parsed)
{
    const ptrdiff_t offset = node.offset_debug();
    if (offset < 0 || offset > parsed.size())
        return 0;
    return int(std::count(parsed.begin(), parsed.begin() + offset, '\n')) + 1;
}

QString QuotedXmlAttribute(const pugi::xml_node& node, const char* name)
{
    QString text = QString::fromUtf8(node.attribute(name).value());
    // The right side is worked out before the assignment, so the message gives the full length: 50
    // characters show the first 40 and then the number 50.
    if (text.size() > kQuotedChars)
        text = text.left(kQuotedChars) + TrXmlHelpers("... (%1 characters)").arg(text.size());
    return QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), ControlsShown(text));
}

QString XmlNotANumberText(const pugi::xml_node& node, const char* name)
{
    return TrXmlHelpers("%1 is not a number").arg(QuotedXmlAttribute(node, name));
}
