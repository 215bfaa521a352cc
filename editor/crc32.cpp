// CRC-32 and CRC-32C: sixteen bytes a step from sixteen tables, or 64-byte
// blocks folded by carry-less multiplication where the processor has it
// (crc32_fold.cpp).
#include "crc32.h"

#include "cpufeatures.h"
#include "crc32_fold.h"

#include <array>
#include <cassert>

namespace {

// Below this many bytes the tables are as fast as folding.
constexpr size_t kFoldMinimum = 128;

// t[0] is the byte table; t[n][i] is the register after byte i and n zero
// bytes, so sixteen bytes update in one step.
struct Tables {
    std::array<std::array<uint32_t, 256>, 16> t{};
    explicit Tables(uint32_t reflected) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ reflected : c >> 1;
            t[0][i] = c;
        }
        for (size_t n = 1; n < 16; ++n)
            for (size_t i = 0; i < 256; ++i) t[n][i] = (t[n - 1][i] >> 8) ^ t[0][t[n - 1][i] & 0xFF];
    }
};

const Tables& TablesOf(CrcKind kind) {
    static const Tables crc32(CrcReflectedPolynomial(CrcKind::Crc32));
    static const Tables crc32c(CrcReflectedPolynomial(CrcKind::Crc32C));
    return kind == CrcKind::Crc32 ? crc32 : crc32c;
}

uint32_t Sliced(CrcKind kind, uint32_t crc, const uint8_t* p, size_t size) {
    const auto& t = TablesOf(kind).t;
    while (size >= 16) {
        const uint32_t w = (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) ^ crc;
        crc = t[15][w & 0xFF] ^ t[14][(w >> 8) & 0xFF] ^ t[13][(w >> 16) & 0xFF] ^ t[12][w >> 24] ^ t[11][p[4]] ^
              t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^ t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^
              t[3][p[12]] ^ t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
        p += 16;
        size -= 16;
    }
    for (; size > 0; ++p, --size) crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFF];
    return crc;
}

}  // namespace

bool CrcFoldAvailable() { return ProcessorFeatures().pclmul; }

uint32_t CrcUpdateWith(CrcKernel kernel, CrcKind kind, uint32_t state, const uint8_t* data, size_t size) {
    assert(kernel != CrcKernel::Fold || CrcFoldAvailable());
    if (kernel == CrcKernel::Fold && size >= kFoldMinimum) {
        const size_t folded = size - size % 16;
        state = CrcFold(kind, state, data, folded);
        data += folded;
        size -= folded;
    }
    return Sliced(kind, state, data, size);
}

uint32_t CrcUpdate(CrcKind kind, uint32_t state, const uint8_t* data, size_t size) {
    return CrcUpdateWith(CrcFoldAvailable() ? CrcKernel::Fold : CrcKernel::Table, kind, state, data, size);
}
