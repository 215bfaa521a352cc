// Built for processors with AVX2; called only after CompareAvx2Available.
#include "comparekernel_avx2.h"

#if defined(KIV_COMPARE_BUILD_AVX2)
#include <immintrin.h>

size_t EqualPrefixAvx2(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
    // 128 bytes a step, as many loads in flight as a memcmp keeps. No
    // helper returns a vector: 64-bit Windows compilers may pass it through
    // a stack slot they do not align to 32.
    for (; i + 128 <= n; i += 128) {
        const __m256i* x = reinterpret_cast<const __m256i*>(a + i);
        const __m256i* y = reinterpret_cast<const __m256i*>(b + i);
        const __m256i e0 = _mm256_cmpeq_epi8(_mm256_loadu_si256(x), _mm256_loadu_si256(y));
        const __m256i e1 = _mm256_cmpeq_epi8(_mm256_loadu_si256(x + 1), _mm256_loadu_si256(y + 1));
        const __m256i e2 = _mm256_cmpeq_epi8(_mm256_loadu_si256(x + 2), _mm256_loadu_si256(y + 2));
        const __m256i e3 = _mm256_cmpeq_epi8(_mm256_loadu_si256(x + 3), _mm256_loadu_si256(y + 3));
        const __m256i equal = _mm256_and_si256(_mm256_and_si256(e0, e1), _mm256_and_si256(e2, e3));
        if (unsigned(_mm256_movemask_epi8(equal)) != 0xFFFFFFFFu) break;
    }
    for (; i + 64 <= n; i += 64) {
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + 32));
        const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + 32));
        const __m256i equal = _mm256_and_si256(_mm256_cmpeq_epi8(x0, y0), _mm256_cmpeq_epi8(x1, y1));
        if (unsigned(_mm256_movemask_epi8(equal)) != 0xFFFFFFFFu) break;
    }
    return i;
}
#else
size_t EqualPrefixAvx2(const uint8_t*, const uint8_t*, size_t) { return 0; }
#endif
