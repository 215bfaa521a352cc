// Byte counting against a plain count, over data with and without zero runs.
#include "histogram.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace {

std::array<uint64_t, 256> Plain(const std::vector<uint8_t>& data, size_t start, size_t size) {
    std::array<uint64_t, 256> counts{};
    for (size_t i = start; i < start + size; ++i) ++counts[data[i]];
    return counts;
}

TEST(Histogram, CountsEqualAPlainCountWithZeroRunsAndOddEnds) {
    std::mt19937 random(3);
    std::vector<uint8_t> data(20000);
    for (size_t i = 0; i < data.size(); ++i) {
        // Stretches of zeros of many lengths among random bytes.
        const bool zero = (i / 97) % 3 == 0 || (i / 1000) % 4 == 1;
        data[i] = zero ? 0 : uint8_t(random());
    }
    for (int round = 0; round < 200; ++round) {
        const size_t start = random() % 100;
        const size_t size = random() % (data.size() - start);
        std::array<uint64_t, 256> counts{};
        counts[0] = 5;  // counting adds to what the counters hold
        CountBytes(data.data() + start, size, counts.data());
        std::array<uint64_t, 256> expected = Plain(data, start, size);
        expected[0] += 5;
        ASSERT_EQ(counts, expected) << start << " " << size;
    }
}

TEST(Histogram, EachValueOnceGivesEqualCounts) {
    std::vector<uint8_t> data(256);
    for (int i = 0; i < 256; ++i) data[size_t(i)] = uint8_t(i);
    std::array<uint64_t, 256> counts{};
    CountBytes(data.data(), data.size(), counts.data());
    for (uint64_t c : counts) EXPECT_EQ(c, 1u);
}

}  // namespace
