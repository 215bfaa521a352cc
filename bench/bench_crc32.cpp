// hash-crc32: our CRC-32 over 1 GiB of random bytes in memory, against zlib's
// crc32 over the same buffer in the same process.
#include "bench_util.h"
#include "crc32.h"

#include <zlib.h>

#include <cstdint>
#include <memory>

namespace {

constexpr size_t kSize = size_t(1) << 30;

template <typename Run>
double BestSeconds(Run run) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double start = NowSeconds();
        run();
        best = std::min(best, NowSeconds() - start);
    }
    return best;
}

}  // namespace

int main() {
    // Allocated as 64-bit words so the generator can store 8 bytes at a time; both CRCs then read
    // them as bytes.
    std::unique_ptr<uint64_t[]> words(new uint64_t[kSize / 8]);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < kSize / 8; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        words[i] = x;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(words.get());
    uint32_t ours = 0;
    unsigned long theirs = 0;
    // The inner call with Z_NULL returns zlib's starting value. crc32_z takes a size_t length, so
    // the whole buffer goes in one call.
    const double zlibSeconds = BestSeconds([&] { theirs = crc32_z(crc32_z(0, Z_NULL, 0), bytes, kSize); });
    const double ourSeconds = BestSeconds([&] { ours = CrcOf(CrcKind::Crc32, bytes, kSize); });
    // Speed counts only if the results agree. zlib returns an unsigned long, which may be 64 bits
    // wide, hence the cast.
    if (ours != uint32_t(theirs)) {
        std::printf("bench hash-crc32: our CRC-32 %08X differs from zlib's %08lX\n", unsigned(ours), theirs);
        return 1;
    }
    const double gib = double(kSize) / double(1 << 30);
    // A floor of 1.0: ours must be at least as fast as zlib.
    return Report("hash-crc32", gib / ourSeconds, gib / zlibSeconds, "GiB/s", false, 1.0) ? 0 : 1;
}
