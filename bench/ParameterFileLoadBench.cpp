// A parameter file from someone else may hold many items: loading must grow
// linearly with them (N = 10 000 and 40 000 should differ by about 4x).
#include "files/ParameterSaveAndLoader.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray CsvWithItems(int n)
{
    QByteArray out = "Parameter Identification Number;Parameter Type;Parameter Value\r\n";
    for (int i = 0; i < n; ++i)
        out += "P" + QByteArray::number(i) + ";0;" + QByteArray::number(i % 100) + ",5\r\n";
    return out;
}

void BM_ParameterCsvLoad(benchmark::State& state)
{
    const QByteArray bytes = CsvWithItems(int(state.range(0)));
    for (auto _ : state) {
        TParameterSaveAndLoader loader; // no device table: every item is built and checked
        loader.SetReportOnParameterMatching(false);
        benchmark::DoNotOptimize(loader.LoadFromBytes(bytes, QStringLiteral("p.csv")));
        if (loader.LastErrorCodeATLoad() != 0)
            state.SkipWithError("the file did not load");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParameterCsvLoad)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// A device table of n parameters, numbered from 0, and a plain XML file that
// sets each of them, in reverse order so no look-up finds its item first.
void FillDeviceTable(TParameterHolder& device, int n)
{
    TParameterItems* items = device.Parameters();
    items->BeginUpdate();
    for (int i = 0; i < n; ++i) {
        TParameterItem* it = items->AddUsed();
        it->SetParameterNumberID(i);
        it->SetValueType(t_pvalue_single);
    }
    items->EndUpdate();
}

QByteArray XmlSettingEvery(int n)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Parameter_Settings_File><Header><Title>parameter list</Title>"
                     "<ModuleVersion>2.0.0.0</ModuleVersion><LocalSettings DecimalSeparator=\".\" ListItemSeparator=\";\" "
                     "DateFormat=\"yyyy.mm.dd\" TimeFormat=\"h:mm:ss\"/><Record_Number>"
        + QByteArray::number(n) + "</Record_Number><CRC_Checksum/></Header><Parameters_Data>";
    for (int i = n - 1; i >= 0; --i)
        out += "<Item ID=\"" + QByteArray::number(i) + "\" Type=\"0\" Value=\"" + QByteArray::number(i % 100) + ".5\"/>";
    return out + "</Parameters_Data></Parameter_Settings_File>";
}

// What users wait for when they load a file into a device of that size:
// reading, matching every item against the device's table and applying it.
void BM_ParameterFileIntoDeviceTable(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QByteArray bytes = XmlSettingEvery(n);
    TParameterHolder device;
    FillDeviceTable(device, n);
    for (auto _ : state) {
        TParameterSaveAndLoader loader;
        loader.SetMonitoringDeviceInfoIsMatchOn(false);
        loader.SetSaveLoadParameterHolder(&device);
        if (loader.LoadFromBytes(bytes, QStringLiteral("p.xml")) != n || loader.LastErrorCodeATLoad() != 0)
            state.SkipWithError("the file did not load");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
// Linear: 100 000 rows take about ten times 10 000 (a look-up per item by a
// walk of the table once made it a hundred).
BENCHMARK(BM_ParameterFileIntoDeviceTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
