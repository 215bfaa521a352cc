// The candidate filter with AVX2; this file alone is built for processors
// that have it, and is called only after HexFilterAvx2Available says so.
#include "hexscan_avx2.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include <bit>

namespace {

inline __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

template <int N>
inline __m256i AnyOf(__m256i bytes, const __m256i (&values)[2]) {
    __m256i m = _mm256_cmpeq_epi8(bytes, values[0]);
    // N is known at compile time, so the single-value form does without the second comparison.
    if (N > 1) m = _mm256_or_si256(m, _mm256_cmpeq_epi8(bytes, values[1]));
    return m;
}

template <int NF, int NS>
size_t Filter(const uint8_t* data, size_t size, size_t i, size_t secondOffset, const __m256i (&firsts)[2],
              const __m256i (&seconds)[2], HexCandidateCheck check, void* context) {
    // Both 128-byte loads must end inside the data. With size 300 and secondOffset 3, blocks start
    // at 0 and 128; the result is 256, and the caller scans the rest.
    while (i + secondOffset + 128 <= size) {
        const uint8_t* a = data + i;
        const uint8_t* b = a + secondOffset;
        __m256i m[4];
        for (int k = 0; k < 4; ++k)
            m[k] = _mm256_and_si256(AnyOf<NF>(Load(a + 32 * k), firsts), AnyOf<NS>(Load(b + 32 * k), seconds));
        const __m256i any = _mm256_or_si256(_mm256_or_si256(m[0], m[1]), _mm256_or_si256(m[2], m[3]));
        // One test passes over 128 bytes without a candidate.
        if (!_mm256_testz_si256(any, any)) {
            for (int k = 0; k < 4; ++k) {
                unsigned mask = unsigned(_mm256_movemask_epi8(m[k]));
                while (mask) {
                    // Bit n of the mask stands for byte n of its vector: i = 128, k = 2 and bit 5
                    // give 128 + 64 + 5 = 197.
                    const size_t at = i + size_t(32 * k) + size_t(std::countr_zero(mask));
                    if (check(context, at)) return at;
                    // Clears the lowest set bit, so candidates come in ascending order.
                    mask &= mask - 1;
                }
            }
        }
        i += 128;
    }
    return i;
}

}  // namespace

size_t HexFilterAvx2(const uint8_t* data, size_t size, size_t i, size_t secondOffset, const uint8_t* firsts, int nf,
                     const uint8_t* seconds, int ns, HexCandidateCheck check, void* context) {
    // Needs at least one value in each list. A single value is repeated, so the two-value form
    // also serves mixed counts without finding anything extra.
    const __m256i f[2] = {_mm256_set1_epi8(char(firsts[0])), _mm256_set1_epi8(char(firsts[nf > 1 ? 1 : 0]))};
    const __m256i s[2] = {_mm256_set1_epi8(char(seconds[0])), _mm256_set1_epi8(char(seconds[ns > 1 ? 1 : 0]))};
    if (nf == 1 && ns == 1) return Filter<1, 1>(data, size, i, secondOffset, f, s, check, context);
    return Filter<2, 2>(data, size, i, secondOffset, f, s, check, context);
}

#else

size_t HexFilterAvx2(const uint8_t*, size_t, size_t i, size_t, const uint8_t*, int, const uint8_t*, int,
                     HexCandidateCheck, void*) {
    // Nothing was scanned, so the caller goes on from the same position.
    return i;
}

#endif
