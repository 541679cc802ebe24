// The manufacturer-specific unit-table document and the value-name list
// element: any input must be refused or read whole, and what was read must
// write and read back to the same form.
#include "devices/ZorUnitCodeTable.h"
#include "core/ValueNameLists.h"
#include "core/XmlHelpers.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace {

// Gives the lists as one raw string, without indentation or line breaks, so two tables can be
// compared with a plain ==.
std::string Written(const TValueNameLists& t)
{
    pugi::xml_document doc;
    t.AddValueNameListsToXMLNode(doc.append_child("ValueNameListsTable"));
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

// The count after a load must equal the returned number: a document of 5 items leaves 5 in the
// table, not 5 added to what it held before. A return of 0 must leave the old count.
void UnitTable(const QByteArray& bytes)
{
    TZorDefHMSUnitCodeTableOneDevice table;
    const int before = table.UnitCodeTable()->TableItems()->Count();
    const int loaded = table.SetUnitCodeTableData(bytes);
    const int count = table.UnitCodeTable()->TableItems()->Count();
    if (loaded == 0 ? count != before : count != loaded)
        abort();
    if (loaded == 0)
        return;
    // The form written by one table class is read by another here, and only the number of items is
    // compared.
    THMSUnitCodeTableOneDevice again;
    if (again.SetUnitCodeTableData(table.UnitCodeTableData()) != loaded)
        abort();
}

void ValueNames(const QByteArray& bytes)
{
    pugi::xml_document doc;
    if (!ParseXml(doc, bytes))
        return;
    TValueNameLists table(nullptr);
    // Taken before the read, so a refused element can be shown to have left no partial lists
    // behind.
    const std::string empty = Written(table);
    if (!table.GetValueNameListsFromXMLNode(doc.document_element())) {
        if (Written(table) != empty)
            abort();
        return;
    }
    pugi::xml_document out;
    table.AddValueNameListsToXMLNode(out.append_child("ValueNameListsTable"));
    TValueNameLists back(nullptr);
    if (!back.GetValueNameListsFromXMLNode(out.document_element()) || Written(back) != Written(table))
        abort();
    // The result is not looked at; the call runs the selection over lists that came from the
    // input.
    back.SelectedGroupListsItems();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    UnitTable(bytes);
    ValueNames(bytes);
    return 0;
}
