// Any bytes given to the older parameter-list reader and to the values reader
// must load or fail cleanly; a failed load must leave the table as it was.
#include "core/XmlHelpers.h"
#include "core/parametercontener.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TParameterHolder holder;
    const int loaded = holder.LoadFromData(bytes);
    const int countAfterFirst = holder.Parameters()->Count();
    if (loaded > 0 && countAfterFirst != loaded)
        std::abort();
    // A second, failing load must not touch what the first one gave.
    if (holder.LoadFromData(QByteArray("<broken")) != 0 || holder.Parameters()->Count() != countAfterFirst)
        std::abort();

    pugi::xml_document doc;
    if (ParseXml(doc, bytes))
        holder.LoadParameterValuesFromXmlNode(doc.document_element(), false);
    return 0;
}
