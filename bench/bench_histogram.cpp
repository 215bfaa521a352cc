// histogram-random and histogram-zeros: the analysis's byte counting of 1 GiB
// of random bytes and of zero bytes, each against a plain loop with one
// counter per byte value over the same bytes. The analysis counts each block
// right after reading it into its buffer, so the blocks come from a pool of
// 16 buffers of 65,535 bytes that stays in the cache: the figure is the
// counting's, not the memory's.
#include "bench_util.h"
#include "histogram.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBlock = 65535;  // the analysis reads files in blocks of this size
constexpr size_t kPool = 16;
constexpr size_t kBlocks = (size_t(1) << 30) / kBlock;

// Kept out of line so the compiler treats it as the plain loop it is.
[[gnu::noinline]] void PlainCount(const uint8_t* p, size_t size, uint64_t* counters) {
    for (size_t i = 0; i < size; ++i) ++counters[p[i]];
}

template <typename Count>
double Seconds(const std::vector<uint8_t>& pool, Count count, std::array<uint64_t, 256>& result) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        std::array<uint64_t, 256> counters{};
        const double start = NowSeconds();
        for (size_t b = 0; b < kBlocks; ++b) count(pool.data() + (b % kPool) * kBlock, kBlock, counters.data());
        best = std::min(best, NowSeconds() - start);
        result = counters;
    }
    return best;
}

bool Compare(const char* name, const std::vector<uint8_t>& pool, double limit) {
    std::array<uint64_t, 256> ours{}, plain{};
    const double o = Seconds(pool, CountBytes, ours);
    const double p = Seconds(pool, PlainCount, plain);
    if (ours != plain) {
        std::printf("bench %s: the counts differ\n", name);
        return false;
    }
    const double gib = double(kBlocks * kBlock) / double(1 << 30);
    return Report(name, gib / o, gib / p, "GiB/s", false, limit);
}

}  // namespace

int main() {
    std::vector<uint8_t> pool(kPool * kBlock + 8);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i + 8 <= pool.size(); i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(&pool[i], &x, 8);
    }
    bool ok = Compare("histogram-random", pool, 1.0);
    std::fill(pool.begin(), pool.end(), uint8_t(0));
    ok &= Compare("histogram-zeros", pool, 10.0);
    return ok ? 0 : 1;
}
