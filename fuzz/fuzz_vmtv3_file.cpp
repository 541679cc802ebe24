// Second-generation linearisation-table files: any bytes under each reader's
// name load or fail cleanly, and a load that reports a code leaves the table untouched.
#include "files/VMTSaveAndLoaderVMTV3.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const char* name : { "input.lin", "input.xml", "input.csv", "input.dat" }) {
        TVMTableHolder_V3 holder;
        holder.VMTable()->SetTableMaxSize(32);
        holder.VMTable()->AddNewItem(1.0, 2.0, QString());
        TVMTSaveAndLoaderVMTV3 loader;
        loader.SetSavingVMTHolder(&holder);
        loader.SaveAndLoadSettings()->SetAddDevInfoOn(false);
        const int taken = loader.LoadFromBytes(bytes, QString::fromLatin1(name));
        const TVMTableItems_V3* list = holder.VMTable();
        if (loader.LastErrorCodeATLoad() != 0 && (taken != 0 || list->Count() != 1 || list->Items(0)->InputValue() != 1.0))
            std::abort();
        if (taken > 32 || list->Count() > 32)
            std::abort();
    }
    return 0;
}
