// The benchmark program's main: Google Benchmark's own steps, and then the
// application object goes while Qt is still whole (see BenchSupport.h).
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (WidgetApplicationRequested())
        EnsureWidgetApplication();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyBenchApplication();
    return 0;
}
