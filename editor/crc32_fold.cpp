// CRC-32 and CRC-32C by folding 64-byte blocks with carry-less multiplication.
//
// The reflected CRCs keep the first byte's lowest bit as the highest power, so
// 16 bytes loaded as they lie in memory are one 128-bit polynomial, bit j
// holding x^(127-j), with no byte swap. A carry-less product of two 64-bit
// halves in that order lands one bit short of the same frame (bit i + k holds
// x^(126-i-k)), which the constants absorb: x^n mod P is used as x^(n-1) mod P.
// As in the SRC-32 fold, A * x^k = H * x^(k+64) + L * x^k, with H the low
// (earlier) half of A; four accumulators fold 64 bytes a step, and the last 128
// bits are finished with the table form: crc(bytes of A) = A * x^32 mod P.
#include "crc32_fold.h"

#if defined(__x86_64__) || defined(_M_X64)
#define KIV_CRC_FOLD 1
#include <emmintrin.h>
#include <wmmintrin.h>
#endif

#if KIV_CRC_FOLD

namespace {

// x^n mod P, reflected: x^i is bit 31 - i.
uint32_t XPowerMod(uint32_t reflected, unsigned n) {
    uint32_t r = 0x80000000u;
    for (unsigned i = 0; i < n; ++i) r = (r & 1) ? (r >> 1) ^ reflected : r >> 1;
    return r;
}

// x^n mod P in a 64-bit half (x^i at bit 63 - i), one power lower for the
// product's missing bit.
int64_t FoldConstant(uint32_t reflected, unsigned n) {
    return int64_t(uint64_t(XPowerMod(reflected, n - 1)) << 32);
}

struct Constants {
    __m128i k512, k128;
    explicit Constants(uint32_t p)
        : k512(_mm_set_epi64x(FoldConstant(p, 512), FoldConstant(p, 576))),
          k128(_mm_set_epi64x(FoldConstant(p, 128), FoldConstant(p, 192))) {}
};

const Constants& ConstantsOf(CrcKind kind) {
    static const Constants crc32(CrcReflectedPolynomial(CrcKind::Crc32));
    static const Constants crc32c(CrcReflectedPolynomial(CrcKind::Crc32C));
    return kind == CrcKind::Crc32 ? crc32 : crc32c;
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// a * x^k mod P, up to 96 bits; k holds (x^(k+64), x^k) in its (low, high) halves.
inline __m128i Fold(__m128i a, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11));
}

}  // namespace

uint32_t CrcFold(CrcKind kind, uint32_t state, const uint8_t* p, size_t size) {
    const Constants& k = ConstantsOf(kind);
    // The register so far joins the first four bytes, as the table form does.
    __m128i a0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(int(state)));
    __m128i a1 = Load(p + 16), a2 = Load(p + 32), a3 = Load(p + 48);
    p += 64;
    size -= 64;
    for (; size >= 64; p += 64, size -= 64) {
        a0 = _mm_xor_si128(Fold(a0, k.k512), Load(p));
        a1 = _mm_xor_si128(Fold(a1, k.k512), Load(p + 16));
        a2 = _mm_xor_si128(Fold(a2, k.k512), Load(p + 32));
        a3 = _mm_xor_si128(Fold(a3, k.k512), Load(p + 48));
    }
    __m128i a = _mm_xor_si128(Fold(a0, k.k128), a1);
    a = _mm_xor_si128(Fold(a, k.k128), a2);
    a = _mm_xor_si128(Fold(a, k.k128), a3);
    for (; size >= 16; p += 16, size -= 16) a = _mm_xor_si128(Fold(a, k.k128), Load(p));
    alignas(16) uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), a);
    return CrcUpdateWith(CrcKernel::Table, kind, 0, bytes, 16);
}

#else

uint32_t CrcFold(CrcKind kind, uint32_t state, const uint8_t* data, size_t size) {
    return CrcUpdateWith(CrcKernel::Table, kind, state, data, size);
}

#endif
