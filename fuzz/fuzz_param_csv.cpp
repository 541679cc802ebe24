// Parameter files, csv reader: any bytes load or fail cleanly.
#include "ParamFuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzParameterLoad(data, size, "input.csv");
    return 0;
}
