#include "tables/EchoXmlCrc.h"

#include "core/CRC32Generator.h"

#include <QString>
#include <pugixml.hpp>

namespace echoxml {

namespace {

uint32_t FoldText(const char* utf8, bool crlf, uint32_t crc)
{
    QString text = QString::fromUtf8(utf8);
    if (crlf)
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return TCRC32Core::ReCountCRC(text, crc);
}

} // namespace

uint32_t GetXmlCRC32WithCRLFTexts(const pugi::xml_document& doc)
{
    const pugi::xml_node root = doc.document_element();
    if (!root)
        return 0;
    // The same walk as the LF form: attributes, then the text of a text-only element.
    uint32_t crc = TCRC32Core::kPreset;
    for (pugi::xml_node n = root.first_child(); n;) {
        if (n.type() == pugi::node_element) {
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                crc = FoldText(a.value(), false, crc);
            const pugi::xml_node only = n.first_child();
            if (only && only == n.last_child() && only.type() == pugi::node_pcdata)
                crc = FoldText(only.value(), true, crc);
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && n != root && !n.next_sibling())
            n = n.parent();
        if (!n || n == root)
            break;
        n = n.next_sibling();
    }
    return ~crc;
}

bool XmlCRC32Matches(const pugi::xml_document& doc, uint32_t stored)
{
    if (TCRC32Core::GetXmlCRC32(doc) == stored)
        return true;
    // The second walk runs only for a file that does not match the first.
    return GetXmlCRC32WithCRLFTexts(doc) == stored;
}

} // namespace echoxml
