// Linearisation-table files, csv reader: any bytes load or fail cleanly.
#include "VMTFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzVMTLoad(data, size, "input.csv");
    return 0;
}
