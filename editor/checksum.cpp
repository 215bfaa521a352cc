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

uint64_t ChecksumSum(const uint8_t* data, size_t size, unsigned unit) {
    if (unit != 1 && unit != 2 && unit != 4 && unit != 8) return 0;
    uint64_t sum = 0;
    for (size_t at = 0; at + unit <= size; at += unit) {
        uint64_t value = 0;
        for (unsigned b = 0; b < unit; ++b) value |= uint64_t(data[at + b]) << (8 * b);
        sum += value;
    }
    return unit == 8 ? sum : sum & ((uint64_t(1) << (8 * unit)) - 1);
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
