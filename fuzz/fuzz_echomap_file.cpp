// Any bytes into the echo-map and threshold-curve readers of a device's holder.
#include "tables/EchoInfoStorageHolderComp.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TThresholdCurveDescriptorSettings descriptor;
    TEchoInfoStorageHolder holder;
    holder.SetThresholdCurveDescriptorSettings(&descriptor);
    holder.LoadFromBytes(bytes, false, size % 2 == 0);
    holder.SaveToBytes(true);
    descriptor.LoadFromBytes(bytes, false, size % 3 == 0);
    return 0;
}
