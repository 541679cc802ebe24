/*
 * Measures CRC-32 speed over one shared 16 MiB block: our stream routine through a QBuffer and,
 * when zlib is built in, zlib's own and the ratio of the two bulk routines. The first call to
 * Buffer16MiB fills the block, and later calls return the same bytes, so the figures can be
 * compared.
 */
#include "core/CRC32Generator.h"

#include <QBuffer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#ifdef TARVO_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

QByteArray& Buffer16MiB()
{
    static QByteArray data = [] {
        QByteArray d(16 * 1024 * 1024, Qt::Uninitialized);
        // Xorshift with a fixed seed gives the same bytes in each run; the seed must not be zero,
        // as a zero state would stay zero.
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

// Best of seven passes over the 16 MiB, in GiB/s.
double BestGiBps(const std::function<uint32_t()>& pass)
{
    double best = 0;
    for (int i = 0; i < 7; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(pass());
        const std::chrono::duration<double> s = std::chrono::steady_clock::now() - t0;
        // The block is 1/64 GiB, so a pass of 10 ms counts as 1.5625 GiB/s; the fastest pass is
        // the least disturbed one.
        best = std::max(best, double(Buffer16MiB().size()) / (1024.0 * 1024.0 * 1024.0) / s.count());
    }
    return best;
}

// Our bulk CRC and zlib's on the same bytes, taken in turns so that a busy
// machine slows both alike; share = ours / zlib (the target is at least 0.5).
void BM_CRC32ShareOfZlib(benchmark::State& state)
{
    const QByteArray& d = Buffer16MiB();
    // Checked once, outside the timed loop: the speed of a wrong checksum would mean nothing.
    if (TCRC32Core::BytesCRC32(d) != uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(d.constData()), uInt(d.size())))) {
        state.SkipWithError("CRC differs from zlib");
        return;
    }
    double ours = 0, zlib = 0;
    for (auto _ : state) {
        ours = BestGiBps([&] { return TCRC32Core::BytesCRC32(d); });
        zlib = BestGiBps([&] { return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(d.constData()), uInt(d.size()))); });
    }
    state.counters["ours_GiBps"] = ours;
    state.counters["zlib_GiBps"] = zlib;
    state.counters["share"] = zlib > 0 ? ours / zlib : 0;
}
// One iteration already makes 14 passes, seven per routine; the counters keep the last iteration's
// figures.
BENCHMARK(BM_CRC32ShareOfZlib)->Iterations(3)->Unit(benchmark::kMillisecond);
#endif

} // namespace
