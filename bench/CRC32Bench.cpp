#include "core/CRC32Generator.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#ifdef TARVO_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

QByteArray& Buffer16MiB()
{
    static QByteArray data = [] {
        QByteArray d(16 * 1024 * 1024, Qt::Uninitialized);
        uint32_t x = 2463534242u;
        for (char& c : d) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        return d;
    }();
    return data;
}

void BM_GetStreamCRC32(benchmark::State& state)
{
    QBuffer buf(&Buffer16MiB());
    buf.open(QIODevice::ReadOnly);
    for (auto _ : state)
        benchmark::DoNotOptimize(TCRC32Core::GetStreamCRC32(&buf));
    state.SetBytesProcessed(int64_t(state.iterations()) * Buffer16MiB().size());
}
BENCHMARK(BM_GetStreamCRC32)->Unit(benchmark::kMillisecond);

#ifdef TARVO_HAVE_ZLIB
void BM_ZlibCrc32(benchmark::State& state)
{
    const QByteArray& d = Buffer16MiB();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, reinterpret_cast<const Bytef*>(d.constData()), uInt(d.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * d.size());
}
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond);
#endif

} // namespace
