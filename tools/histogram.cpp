// Four interleaved tables, so that a run of equal bytes does not make every
// increment wait for the one before (a plain loop over zeros runs at a tenth
// of its speed on random bytes), and whole 128-byte stretches of zeros, common
// in disk images, counted at once.
#include "histogram.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#define KIV_HISTOGRAM_SSE2 1
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kStretch = 128;

// A stretch of kStretch zero bytes at p?
inline bool ZeroStretch(const uint8_t* p) {
#if KIV_HISTOGRAM_SSE2
    __m128i any = _mm_setzero_si128();
    for (size_t i = 0; i < kStretch; i += 16)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
#else
    uint64_t any = 0;
    for (size_t i = 0; i < kStretch; i += 8) {
        uint64_t w;
        memcpy(&w, p + i, 8);
        any |= w;
    }
    return any == 0;
#endif
}

// Counts at most 2^31 bytes, so the 32-bit tables cannot overflow.
void CountPart(const uint8_t* p, size_t size, uint64_t counters[256]) {
    uint32_t tables[4][256] = {};
    uint64_t zeros = 0;
    while (size >= kStretch) {
        if (ZeroStretch(p)) {
            zeros += kStretch;
        } else {
            // Eight bytes a load; each table takes every fourth byte.
            for (size_t i = 0; i < kStretch; i += 16) {
                uint64_t a, b;
                memcpy(&a, p + i, 8);
                memcpy(&b, p + i + 8, 8);
                for (int shift = 0; shift < 64; shift += 16) {
                    ++tables[0][(a >> shift) & 0xFF];
                    ++tables[1][(a >> (shift + 8)) & 0xFF];
                    ++tables[2][(b >> shift) & 0xFF];
                    ++tables[3][(b >> (shift + 8)) & 0xFF];
                }
            }
        }
        p += kStretch;
        size -= kStretch;
    }
    for (size_t i = 0; i < size; ++i) ++tables[0][p[i]];
    counters[0] += zeros;
    for (int v = 0; v < 256; ++v)
        counters[v] += uint64_t(tables[0][v]) + tables[1][v] + tables[2][v] + tables[3][v];
}

}  // namespace

void CountBytes(const uint8_t* data, size_t size, uint64_t counters[256]) {
    constexpr size_t kPart = size_t(1) << 31;
    while (size > 0) {
        const size_t part = size < kPart ? size : kPart;
        CountPart(data, part, counters);
        data += part;
        size -= part;
    }
}
