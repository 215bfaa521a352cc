// CRC-32 and CRC-32C: published values, zlib's values, and both kernels
// against a bit-at-a-time form over many lengths, starts and block splits.
#include "crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

const CrcKind kKinds[] = {CrcKind::Crc32, CrcKind::Crc32C};

// The folding kernel is listed only where CrcFoldAvailable allows it, so on other machines the
// same tests run with the table kernel alone.
std::vector<CrcKernel> Kernels() {
    std::vector<CrcKernel> kernels{CrcKernel::Table};
    if (CrcFoldAvailable()) kernels.push_back(CrcKernel::Fold);
    return kernels;
}

const char* Name(CrcKind kind) { return kind == CrcKind::Crc32 ? "CRC-32" : "CRC-32C"; }
const char* Name(CrcKernel kernel) { return kernel == CrcKernel::Table ? "table" : "fold"; }

// A slow reference that shares only the polynomial with the kernels. It keeps no table, so a
// mistake in a table or in the folding constants cannot hide in it.
uint32_t Bitwise(CrcKind kind, const uint8_t* data, size_t size) {
    const uint32_t polynomial = CrcReflectedPolynomial(kind);
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        // In the reflected form the lowest bit is handled first, so the byte enters at the low end
        // and the register shifts right.
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) ? polynomial : 0);
    }
    // The register starts as all ones and is inverted at the end, so empty input gives ~0xFFFFFFFF
    // = 0, as the empty cases below expect.
    return ~crc;
}

// Wraps one update between the start state and the finish, because the kernels themselves work on
// the raw state and not on the final CRC.
uint32_t With(CrcKernel kernel, CrcKind kind, const uint8_t* data, size_t size) {
    return CrcFinish(CrcUpdateWith(kernel, kind, kCrcStart, data, size));
}

// The bytes whose zlib CRCs are in the table below; the same generator in
// python3 (x = (x * 6364136223846793005 + 1442695040888963407) % 2**64,
// byte = x >> 56, x starting at 0x4B4956) gives them to zlib.crc32.
std::vector<uint8_t> LcgBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    uint64_t x = 0x4B4956;
    for (uint8_t& b : bytes) {
        // The product wraps modulo 2^64, which is defined for unsigned integers and matches the
        // explicit modulo of the Python form.
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        b = uint8_t(x >> 56);
    }
    return bytes;
}

TEST(Crc32, PublishedValues) {
    const std::string check = "123456789";
    std::vector<uint8_t> zeros(32, 0), ones(32, 0xFF), ascending(32);
    for (size_t i = 0; i < ascending.size(); ++i) ascending[i] = uint8_t(i);
    const struct {
        CrcKind kind;
        std::vector<uint8_t> data;
        uint32_t crc;
    } cases[] = {
        {CrcKind::Crc32, {check.begin(), check.end()}, 0xCBF43926},
        {CrcKind::Crc32C, {check.begin(), check.end()}, 0xE3069283},
        {CrcKind::Crc32, {}, 0},
        {CrcKind::Crc32C, {}, 0},
        {CrcKind::Crc32, {'a'}, 0xE8B7BE43},
        // The iSCSI test values.
        {CrcKind::Crc32C, zeros, 0x8A9136AA},
        {CrcKind::Crc32C, ones, 0x62A8AB43},
        {CrcKind::Crc32C, ascending, 0x46DD794E},
    };
    // Each case goes through CrcOf, through the kernels one by one and through Bitwise, so the
    // reference used by later tests is itself held to the published values.
    for (const auto& c : cases) {
        EXPECT_EQ(CrcOf(c.kind, c.data.data(), c.data.size()), c.crc) << Name(c.kind) << " " << c.data.size();
        for (CrcKernel kernel : Kernels())
            EXPECT_EQ(With(kernel, c.kind, c.data.data(), c.data.size()), c.crc) << Name(kernel);
        EXPECT_EQ(Bitwise(c.kind, c.data.data(), c.data.size()), c.crc);
    }
}

TEST(Crc32, AgreesWithZlib) {
    // The length is 3145735, exactly the size of the last case, so changing one means changing the
    // other.
    const std::vector<uint8_t> bytes = LcgBytes(3 * (1 << 20) + 7);
    // The cases at offset 5 start away from the vector's beginning, so the kernels also meet less
    // aligned data.
    const struct {
        size_t offset, size;
        uint32_t crc;
    } cases[] = {
        {0, 0, 0x00000000},       {0, 1, 0x9AB0D9C6},    {0, 7, 0x5A85194F},
        {0, 64, 0xC0ABE13A},      {0, 4096, 0xABCBBCDD}, {5, 65537, 0xC5128087},
        {5, 1000003, 0x9FD51131}, {0, 3145735, 0x89726820},
    };
    for (const auto& c : cases)
        for (CrcKernel kernel : Kernels())
            EXPECT_EQ(With(kernel, CrcKind::Crc32, bytes.data() + c.offset, c.size), c.crc)
                << Name(kernel) << " " << c.offset << "+" << c.size;
}

// Every length around the kernels' steps (16 bytes, 64-byte blocks, the
// folding minimum) from every start within 16 bytes, then a few large odd sizes.
TEST(Crc32, KernelsAgreeWithBitwiseOverLengthsAndStarts) {
    // The 64 spare bytes cover the largest read below, which starts at 7 and runs 33 bytes past 3
    // MiB.
    const std::vector<uint8_t> bytes = LcgBytes((3 << 20) + 64);
    std::vector<size_t> small;
    for (size_t size = 0; size <= 300; ++size) small.push_back(size);
    for (size_t size : {4095, 4096, 4097, 65521}) small.push_back(size);
    for (CrcKind kind : kKinds) {
        for (size_t offset = 0; offset < 16; ++offset)
            for (size_t size : small) {
                // The reference is computed once per range, outside the kernel loop, because it is
                // by far the slowest part.
                const uint32_t expected = Bitwise(kind, bytes.data() + offset, size);
                for (CrcKernel kernel : Kernels())
                    ASSERT_EQ(With(kernel, kind, bytes.data() + offset, size), expected)
                        << Name(kind) << " " << Name(kernel) << " " << offset << "+" << size;
            }
        for (size_t size : {size_t(1 << 20) + 13, size_t(3 << 20) + 33}) {
            const uint32_t expected = Bitwise(kind, bytes.data() + 7, size);
            for (CrcKernel kernel : Kernels())
                EXPECT_EQ(With(kernel, kind, bytes.data() + 7, size), expected) << Name(kind) << " " << Name(kernel);
        }
    }
}

// A caller reading a file in blocks of any size gets the CRC of one call.
TEST(Crc32, BlocksOfRandomSizesGiveTheWholeCrc) {
    const std::vector<uint8_t> bytes = LcgBytes(1 << 20);
    std::mt19937 random(20261217);
    for (CrcKind kind : kKinds)
        for (CrcKernel kernel : Kernels())
            for (int round = 0; round < 20; ++round) {
                // Short blocks in some rounds, long ones in others.
                std::uniform_int_distribution<size_t> blockSize(0, round % 2 ? 100 : 70000);
                const size_t size = std::uniform_int_distribution<size_t>(0, bytes.size())(random);
                uint32_t state = kCrcStart;
                for (size_t at = 0; at < size;) {
                    // The last block is cut to what remains. A drawn 0 makes no progress, and the
                    // loop just draws again.
                    const size_t n = std::min(blockSize(random), size - at);
                    // The unfinished state is passed on. Calling CrcFinish between blocks would
                    // invert it and spoil the result.
                    state = CrcUpdateWith(kernel, kind, state, bytes.data() + at, n);
                    at += n;
                }
                ASSERT_EQ(CrcFinish(state), CrcOf(kind, bytes.data(), size)) << Name(kind) << " " << Name(kernel);
            }
    CCrc crc(CrcKind::Crc32);
    crc.Update(bytes.data(), 5);
    crc.Update(bytes.data() + 5, 4091);
    // 5 + 4091 = 4096 bytes from the start of the same generator, so this is the zlib value of the
    // 4096-byte case above.
    EXPECT_EQ(crc.Value(), 0xABCBBCDDu);
    crc.Reset();
    // After Reset the object must answer as for empty input, with nothing left from the earlier
    // updates.
    EXPECT_EQ(crc.Value(), 0u);
}

}  // namespace
