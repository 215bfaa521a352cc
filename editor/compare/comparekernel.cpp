// Wide compares: 64 bytes a step with SSE2 (every x86-64 processor has it),
// eight bytes a step elsewhere, so that equal stretches pass at memory speed;
// equal stretches with AVX2 where the processor has it, so that blocks just
// read (still in the cache) pass as fast as a memcmp.
#include "comparekernel.h"
#include "comparekernel_avx2.h"
#include "cpufeatures.h"

#include <bit>
#include <cstring>

#if defined(_MSC_VER)
#include <intrin.h>
#endif

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KIV_COMPARE_SSE2 1
#endif

namespace {

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

#if KIV_COMPARE_SSE2
// Bit i set where byte i of the 16 agree.
unsigned EqualMask16(const uint8_t* a, const uint8_t* b) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
}

// Bit i set where byte i of the 64 agree.
uint64_t EqualMask64(const uint8_t* a, const uint8_t* b) {
    return uint64_t(EqualMask16(a, b)) | uint64_t(EqualMask16(a + 16, b + 16)) << 16 |
           uint64_t(EqualMask16(a + 32, b + 32)) << 32 | uint64_t(EqualMask16(a + 48, b + 48)) << 48;
}

bool AllEqual64(const uint8_t* a, const uint8_t* b) {
    const auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i e0 = _mm_cmpeq_epi8(load(a), load(b));
    const __m128i e1 = _mm_cmpeq_epi8(load(a + 16), load(b + 16));
    const __m128i e2 = _mm_cmpeq_epi8(load(a + 32), load(b + 32));
    const __m128i e3 = _mm_cmpeq_epi8(load(a + 48), load(b + 48));
    return _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3))) == 0xFFFF;
}
#else
uint64_t EqualMask64(const uint8_t* a, const uint8_t* b) {
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= uint64_t(a[i] == b[i]) << i;
    return mask;
}

bool AllEqual64(const uint8_t* a, const uint8_t* b) {
    uint64_t d = 0;
    for (int i = 0; i < 64; i += 8) d |= Load64(a + i) ^ Load64(b + i);
    return d == 0;
}
#endif

int LowestBit(uint64_t v) { return std::countr_zero(v); }
int HighestBit(uint64_t v) { return 63 - std::countl_zero(v); }

}  // namespace

bool CompareAvx2Available() {
#if defined(KIV_COMPARE_BUILD_AVX2) && (defined(__x86_64__) || defined(_M_X64))
    return ProcessorFeatures().avx2;
#else
    return false;
#endif
}

size_t FirstMismatch(const uint8_t* a, const uint8_t* b, size_t n) {
    static const bool avx2 = CompareAvx2Available();
    size_t i = avx2 ? EqualPrefixAvx2(a, b, n) : 0;
    // Two steps of 64 per check keep the loop as tight as a memcmp's.
    while (i + 128 <= n && AllEqual64(a + i, b + i) && AllEqual64(a + i + 64, b + i + 64)) i += 128;
    for (; i + 64 <= n; i += 64) {
        const uint64_t differ = ~EqualMask64(a + i, b + i);
        if (differ) return i + LowestBit(differ);
    }
    for (; i + 8 <= n; i += 8) {
        if (Load64(a + i) != Load64(b + i)) break;
    }
    for (; i < n; ++i) {
        if (a[i] != b[i]) return i;
    }
    return n;
}

size_t FirstMatch(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const uint64_t agree = EqualMask64(a + i, b + i);
        if (agree) return i + LowestBit(agree);
    }
    for (; i < n; ++i) {
        if (a[i] == b[i]) return i;
    }
    return n;
}

size_t LastMismatch(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t end = n;
    for (; end >= 64; end -= 64) {
        const uint64_t differ = ~EqualMask64(a + end - 64, b + end - 64);
        if (differ) return end - 64 + HighestBit(differ);
    }
    while (end > 0) {
        --end;
        if (a[end] != b[end]) return end;
    }
    return n;
}

size_t LastMatch(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t end = n;
    for (; end >= 64; end -= 64) {
        const uint64_t agree = EqualMask64(a + end - 64, b + end - 64);
        if (agree) return end - 64 + HighestBit(agree);
    }
    while (end > 0) {
        --end;
        if (a[end] == b[end]) return end;
    }
    return n;
}
