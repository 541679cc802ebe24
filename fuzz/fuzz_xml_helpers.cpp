// Any bytes must parse or fail cleanly; every attribute is read as every type, and
// an accepted document must write out and parse back.
#include "core/XmlHelpers.h"

#include <cstdint>
#include <cstdlib>

namespace {

void ReadEveryType(const pugi::xml_node& node)
{
    for (const pugi::xml_attribute& a : node.attributes()) {
        int i = 0;
        unsigned u = 0;
        qint64 l = 0;
        double d = 0;
        bool b = false;
        QString s;
        ReadAttr(node, a.name(), i);
        ReadAttr(node, a.name(), u);
        ReadAttr(node, a.name(), l);
        ReadAttr(node, a.name(), d, QLatin1Char(','));
        ReadAttr(node, a.name(), b);
        ReadAttr(node, a.name(), s);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document doc;
    if (!ParseXml(doc, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    int budget = 10000;
    for (pugi::xml_node n = doc.first_child(); n && budget > 0; --budget) {
        ReadEveryType(n);
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
    pugi::xml_document again;
    if (!ParseXml(again, XmlToBytes(doc)))
        std::abort();
    return 0;
}
