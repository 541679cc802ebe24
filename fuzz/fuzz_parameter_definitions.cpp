// Any bytes given to the parameter-definitions reader and to the two values
// readers must load or fail cleanly; a failed definitions load must leave the
// model as it was.
#include "core/ParameterHolderV3.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TParameterHolderV3 holder;
    const int loaded = holder.LoadFromStream(&bytes);
    if (loaded > 0) {
        if (holder.Parameters()->Count() != loaded)
            std::abort();
        holder.Loaded();
    }
    const int count = holder.Parameters()->Count();
    const QByteArray broken("<Parameter_Settings_Data_Block><Header/>");
    if (holder.LoadFromStream(&broken) != 0 || holder.Parameters()->Count() != count)
        std::abort();
    // The values readers on the model just read (or on an empty one).
    holder.LoadParameterValuesFromXmlStr(QString::fromUtf8(bytes), false);
    holder.LoadParameterValuesFromXmlStr(QString::fromUtf8(bytes), true);
    holder.LoadFromStreamOld(&bytes, 161, QStringLiteral("P350"));
    if (holder.Parameters()->Count() != count)
        std::abort();
    return 0;
}
