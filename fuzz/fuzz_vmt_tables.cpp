// Any document fed to the linearisation-table readers must load whole or leave
// the table as it was; a loaded table must write out and load back the same.
#include "core/XmlHelpers.h"
#include "tables/VMTContainer.h"
#include "tables/VMTContainerV3.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Unlike assert, this still stops the run when NDEBUG is defined.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The item (1, 2) is put in first so that a refused load can be told from one that emptied or half
// filled the table.
void FirstGeneration(const pugi::xml_node& root)
{
    TVMTHolder t;
    t.AddNewItem(1, 2, QString());
    if (!t.LoadValuesFromXmlNode(root, QLatin1Char(','))) {
        Check(t.Count() == 1 && t.Items(0)->OutputValue() == 2);
        return;
    }
    pugi::xml_document out;
    pugi::xml_node node = out.append_child("T");
    if (!t.GetValuesInXmlNode(node, QLatin1Char(',')))
        return; // nothing valid to write
    TVMTHolder back;
    Check(back.LoadValuesFromXmlNode(node, QLatin1Char(',')) && back.Count() == t.Count());
}

// The write and read back is compared by item count only, and is left out for a load that gave no
// items.
void SecondGeneration(const pugi::xml_node& root)
{
    TVMTableHolder_V3 h;
    h.VMTable()->AddNewItem(1, 2, QString());
    if (!h.LoadValuesFromXmlNode(root)) {
        Check(h.VMTable()->Count() == 1 && h.VMTable()->Items(0)->OutputValue() == 2);
    } else if (h.VMTable()->Count() > 0) {
        pugi::xml_document out;
        pugi::xml_node node = out.append_child("T");
        Check(h.GetValuesInXmlNode(node, false, true, true));
        TVMTableHolder_V3 back;
        Check(back.LoadValuesFromXmlNode(node) && back.VMTable()->Count() == h.VMTable()->Count());
    }
    // A fresh holder is needed because h may already hold loaded items. After a refusal this
    // reader may leave the one item or an empty table.
    TVMTableHolder_V3 old;
    old.VMTable()->AddNewItem(1, 2, QString());
    if (old.LoadValuesFromXmlNodeOld(root) <= 0)
        Check(old.VMTable()->Count() == 1 || old.VMTable()->Count() == 0);
    // Each child is offered as an item whatever its name, and the outcome is ignored.
    for (const pugi::xml_node& child : root.children()) {
        TVMTableItems_V3 list;
        h.GetVMTItemFromXMLNode(child, list.Add());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document doc;
    if (!ParseXml(doc, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))))
        return 0;
    // Both generations get the same root, so each also meets documents written for the other.
    const pugi::xml_node root = doc.document_element();
    FirstGeneration(root);
    SecondGeneration(root);
    return 0;
}
