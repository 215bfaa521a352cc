// Sums and SRC-32. SRC-32 runs sixteen bytes per step from sixteen tables, or
// folds 64-byte blocks with carry-less multiplication where the processor has
// it (src32_fold.cpp).
#include "checksum.h"

#include "cpufeatures.h"
#include "src32_fold.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kPolynomial = 0x04C11BD7;

// tables[0] is the byte table of the algorithm; tables[t][i] is the CRC of
// byte i followed by t zero bytes, so sixteen bytes update in one step.
struct Tables {
    std::array<std::array<uint32_t, 256>, 16> t{};
    Tables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ kPolynomial : c << 1;
            t[0][i] = c;
        }
        for (size_t n = 1; n < 16; ++n)
            for (size_t i = 0; i < 256; ++i) t[n][i] = (t[n - 1][i] << 8) ^ t[0][t[n - 1][i] >> 24];
    }
};

const Tables& Table() {
    static const Tables tables;
    return tables;
}

uint32_t Sliced(uint32_t crc, const uint8_t* p, size_t size) {
    const auto& t = Table().t;
    while (size >= 16) {
        const uint32_t w = (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]) ^ crc;
        crc = t[15][w >> 24] ^ t[14][(w >> 16) & 0xFF] ^ t[13][(w >> 8) & 0xFF] ^ t[12][w & 0xFF] ^ t[11][p[4]] ^
              t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^
              t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
        p += 16;
        size -= 16;
    }
    return Src32Bytewise(crc, p, size);
}

}  // namespace

bool Src32FoldAvailable() {
    const CpuFeatures& cpu = ProcessorFeatures();
    return cpu.pclmul && cpu.ssse3;
}

uint32_t Src32Bytewise(uint32_t crc, const uint8_t* data, size_t size) {
    const auto& t = Table().t[0];
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ t[(crc >> 24) ^ data[i]];
    return crc;
}

void CSrc32::Update(const uint8_t* data, size_t size) {
    if (size >= kSrc32FoldMinimum && Src32FoldAvailable()) {
        const size_t folded = size - size % 16;
        crc_ = Src32Fold(crc_, data, folded);
        data += folded;
        size -= folded;
    }
    crc_ = Sliced(crc_, data, size);
}

uint32_t Src32(const uint8_t* data, size_t size) {
    CSrc32 crc;
    crc.Update(data, size);
    return crc.Value();
}

namespace {

// The little-endian unit at p.
template <typename T>
T Unit(const uint8_t* p) {
    T value = 0;
    for (size_t b = 0; b < sizeof(T); ++b) value = T(value | T(T(p[b]) << (8 * b)));
    return value;
}

// The sum of the whole units of T from data, wrapping at T's width: the
// additions go in four independent lanes, which the compiler keeps in
// vector registers.
template <typename T>
T SumUnits(const uint8_t* data, size_t size) {
    const size_t n = size / sizeof(T);
    T lanes[4] = {};
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (size_t k = 0; k < 4; ++k) lanes[k] = T(lanes[k] + Unit<T>(data + (i + k) * sizeof(T)));
    for (; i < n; ++i) lanes[0] = T(lanes[0] + Unit<T>(data + i * sizeof(T)));
    return T(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
}

}  // namespace

uint64_t ChecksumSum(const uint8_t* data, size_t size, unsigned unit) {
    switch (unit) {
    case 1: {
        uint64_t sum = 0;
        size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
        // Sixteen bytes a step: each half's bytes summed into a 64-bit lane
        // against zero (psadbw), which no 16 MiB selection can overflow.
        const __m128i zero = _mm_setzero_si128();
        __m128i lanes = zero;
        for (; i + 16 <= size; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            lanes = _mm_add_epi64(lanes, _mm_sad_epu8(bytes, zero));
        }
        uint64_t halves[2];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), lanes);
        sum = halves[0] + halves[1];
#endif
        // Bytes: 64-bit partial sums of 8 bytes at once, folded at the end.
        for (; i + 8 <= size; i += 8) {
            uint64_t word;
            std::memcpy(&word, data + i, 8);
            // Pairs, then quads, then the whole word: each field holds its partial sum.
            word = (word & 0x00FF00FF00FF00FFull) + ((word >> 8) & 0x00FF00FF00FF00FFull);
            word = (word & 0x0000FFFF0000FFFFull) + ((word >> 16) & 0x0000FFFF0000FFFFull);
            sum += (word & 0xFFFFFFFFull) + (word >> 32);
        }
        for (; i < size; ++i) sum += data[i];
        return sum & 0xFF;
    }
    case 2:
        return SumUnits<uint16_t>(data, size);
    case 4:
        return SumUnits<uint32_t>(data, size);
    case 8:
        return SumUnits<uint64_t>(data, size);
    default:
        return 0;
    }
}

ChecksumStatus CheckChecksumSumSize(uint64_t selectionBytes) {
    return selectionBytes > kMaxChecksumSumBytes ? ChecksumStatus::TooBig : ChecksumStatus::Ok;
}

std::vector<const char*> ChecksumFailureMessages(ChecksumStatus status) {
    static const char tooBig[] = "You have select too big amount of data";
    switch (status) {
    case ChecksumStatus::TooBig:
        return {tooBig, tooBig};
    case ChecksumStatus::NoMemory:
        return {"Not enougth vilrtual memory to perform the action", tooBig};
    case ChecksumStatus::ReadFailed:
        return {tooBig};
    case ChecksumStatus::Ok:
        break;
    }
    return {};
}

std::string ChecksumResultText(uint64_t result) {
    char text[20];
    std::snprintf(text, sizeof text, "%" PRIX64, result);
    return text;
}

std::string ChecksumValueText(const uint8_t* bytes, unsigned unit) {
    if (!bytes) return "The offset is not valid";
    uint64_t value = 0;
    for (unsigned b = 0; b < unit && b < 8; ++b) value |= uint64_t(bytes[b]) << (8 * b);
    return ChecksumResultText(value);
}
