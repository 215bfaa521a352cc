// The CRC is linear: crc(M) = M(x) * x^32 mod P. A 128-bit block A followed by
// k bits of data counts as A * x^k, and A * x^k = H * x^(k+64) + L * x^k
// (A = H * x^64 + L) is congruent to H * (x^(k+64) mod P) + L * (x^k mod P),
// two carry-less products of 64 by 32 bits that fit in 128 bits again. Four
// accumulators fold 64 bytes a step, are combined, and the last 128 bits are
// finished with the table form: crc(bytes of A) = A * x^32 mod P.
#include "src32_fold.h"

#include "checksum.h"

#if defined(__x86_64__) || defined(_M_X64)
#define KIV_SRC32_FOLD 1
#include <emmintrin.h>
#include <tmmintrin.h>
#include <wmmintrin.h>
#endif

#if KIV_SRC32_FOLD

namespace {

constexpr uint32_t kPolynomial = 0x04C11BD7;

// x^n mod P, bit i holding the coefficient of x^i.
uint64_t XPowerMod(unsigned n) {
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : r << 1;
    return r;
}

}  // namespace

namespace {

// The 16 bytes as one 128-bit polynomial, the first byte's top bit highest.
inline __m128i Load(const uint8_t* p) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// a * x^k mod P, up to 96 bits, with k = (x^(k+64) mod P, x^k mod P) in the two halves.
inline __m128i Fold(__m128i a, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00));
}

}  // namespace

uint32_t Src32Fold(uint32_t crc, const uint8_t* p, size_t size) {
    static const __m128i k512 = _mm_set_epi64x(int64_t(XPowerMod(576)), int64_t(XPowerMod(512)));
    static const __m128i k128 = _mm_set_epi64x(int64_t(XPowerMod(192)), int64_t(XPowerMod(128)));
    // The register so far joins the data: crc * x^(8n) = (crc * x^(8n - 32)) * x^32.
    __m128i a0 = _mm_xor_si128(Load(p), _mm_set_epi32(int(crc), 0, 0, 0));
    __m128i a1 = Load(p + 16), a2 = Load(p + 32), a3 = Load(p + 48);
    p += 64;
    size -= 64;
    for (; size >= 64; p += 64, size -= 64) {
        a0 = _mm_xor_si128(Fold(a0, k512), Load(p));
        a1 = _mm_xor_si128(Fold(a1, k512), Load(p + 16));
        a2 = _mm_xor_si128(Fold(a2, k512), Load(p + 32));
        a3 = _mm_xor_si128(Fold(a3, k512), Load(p + 48));
    }
    __m128i a = _mm_xor_si128(Fold(a0, k128), a1);
    a = _mm_xor_si128(Fold(a, k128), a2);
    a = _mm_xor_si128(Fold(a, k128), a3);
    for (; size >= 16; p += 16, size -= 16) a = _mm_xor_si128(Fold(a, k128), Load(p));
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    alignas(16) uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(a, reverse));
    return Src32Bytewise(0, bytes, 16);
}

#else

uint32_t Src32Fold(uint32_t crc, const uint8_t* data, size_t size) {
    return Src32Bytewise(crc, data, size);
}

#endif
