// The pattern scanner and the block-by-block search step.
#include "fake_source.h"
#include "hexsearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

size_t Find(const std::string& hay, const std::string& needle, uint32_t mode, size_t from = 0) {
    CPatternScanner s(reinterpret_cast<const uint8_t*>(needle.data()), needle.size(), mode, HexFoldTables::Default());
    return s.Find(reinterpret_cast<const uint8_t*>(hay.data()), hay.size(), from);
}

std::string Utf16(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) bytes += {char(c & 0xFF), char(c >> 8)};
    return bytes;
}

TEST(PatternScanner, ModesAndCase) {
    EXPECT_EQ(Find("xxABCxx", "abc", 1), SIZE_MAX);
    EXPECT_EQ(Find("xxABCxx", "abc", 2), 2u);
    EXPECT_EQ(Find("xxABCxx", "ABC", 5), 2u);  // any odd mode is exact
    EXPECT_EQ(Find("xxABCxx", "abc", 3), SIZE_MAX);
    EXPECT_EQ(Find("xxABCxx", "abc", 4), SIZE_MAX);  // no such mode: nothing
    EXPECT_EQ(Find("ab", "abc", 1), SIZE_MAX);       // shorter than the pattern
    EXPECT_EQ(Find("abcabc", "abc", 1, 1), 3u);
    // A zero byte in both ends a case-insensitive comparison as equal.
    EXPECT_EQ(Find(std::string("xAB\0q", 5), std::string("ab\0z", 4), 2), 1u);
    const std::string text = "...." + Utf16(u"Hello World") + "..";
    EXPECT_EQ(Find(text, Utf16(u"WORLD"), 6), 4u + 12);
    EXPECT_EQ(Find(text, Utf16(u"WORLD"), 5), SIZE_MAX);
    EXPECT_EQ(Find(text, Utf16(u"World"), 5), 4u + 12);
}

// The vectorised filter against a plain loop, on random data with planted matches.
TEST(PatternScanner, MatchesAPlainSearchOnRandomData) {
    std::mt19937 rng(7);
    for (uint32_t mode : {1u, 2u, 6u}) {
        for (int round = 0; round < 400; ++round) {
            // Short dense data, and long data over a wider alphabet where
            // matches are rare and lie anywhere, behind the wide filters' blocks.
            const bool wide = round % 2;
            const char* letters = wide ? "aAbBcCdDeEfFgGhH\0xyz" : "aAbB\0zZ";
            const size_t count = wide ? 21 : 7;
            std::string hay(1 + rng() % (wide ? 3000 : 300), '\0');
            for (char& c : hay) c = letters[rng() % count];
            std::string needle(1 + rng() % (wide ? 3 : 5), '\0');
            // No zero byte in the pattern: it ends a text comparison.
            for (char& c : needle) c = (wide ? "aAbBcCdDeEfFgGhH" : "aAbBzZ")[rng() % (wide ? 16 : 6)];
            if (mode == 6 && needle.size() % 2) needle += 'a';
            size_t expected = SIZE_MAX;
            for (size_t i = 0; i + needle.size() <= hay.size() && expected == SIZE_MAX; ++i) {
                bool equal = true;
                for (size_t k = 0; k < needle.size() && equal; ++k) {
                    char a = hay[i + k], b = needle[k];
                    if (mode != 1) {
                        a = char(std::toupper(uint8_t(a)));
                        b = char(std::toupper(uint8_t(b)));
                    }
                    equal = a == b;
                }
                if (equal) expected = i;
            }
            if (mode == 6) continue;  // UTF-16 units: checked by the cases above
            ASSERT_EQ(Find(hay, needle, mode), expected) << "mode " << mode << " round " << round;
        }
    }
}

class SearchStepTest : public testing::Test {
protected:
    void Open(std::vector<uint8_t> bytes) { data.Open(MakeSource(std::move(bytes))); }
    CHexData data;
    std::vector<uint64_t> percents;
    std::function<bool(uint64_t)> record = [this](uint64_t p) {
        percents.push_back(p);
        return false;
    };
};

TEST_F(SearchStepTest, PatternAcrossABlockBorderIsFound) {
    std::vector<uint8_t> bytes(2 * 512000, 0x11);
    const uint64_t at = 512000 - 2;  // last sector of the first block, into the next
    for (int k = 0; k < 4; ++k) bytes[size_t(at) + size_t(k)] = uint8_t(0xA0 + k);
    Open(bytes);
    const uint8_t pattern[4] = {0xA0, 0xA1, 0xA2, 0xA3};
    CPatternScanner scanner(pattern, 4, 1, HexFoldTables::Default());
    uint64_t position = 0;
    EXPECT_EQ(SearchStep(data, scanner, 0, data.size(), position, record), at);
    EXPECT_EQ(position, at + 4);
    EXPECT_EQ(percents.size(), 2u);  // found in the second block, which begins a sector early
}

TEST_F(SearchStepTest, ContinuesBehindTheLastMatchAndReportsProgress) {
    std::vector<uint8_t> bytes(3000000, 0);
    for (uint64_t m : {100u, 104u, 2500000u}) std::memcpy(&bytes[m], "KIV!", 4);
    Open(bytes);
    CPatternScanner scanner(reinterpret_cast<const uint8_t*>("KIV!"), 4, 1, HexFoldTables::Default());
    uint64_t position = 0;
    EXPECT_EQ(SearchStep(data, scanner, 0, data.size(), position, record), 100u);
    EXPECT_EQ(position, 104u);
    EXPECT_EQ(SearchStep(data, scanner, 0, data.size(), position, record), 104u);
    EXPECT_EQ(SearchStep(data, scanner, 0, data.size(), position, record), 2500000u);
    percents.clear();
    EXPECT_EQ(SearchStep(data, scanner, 0, data.size(), position, record), std::nullopt);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.front(), 2500004u * 100 / 3000000);
}

TEST_F(SearchStepTest, CancelAndShortRanges) {
    Open(std::vector<uint8_t>(10000, 'x'));
    CPatternScanner scanner(reinterpret_cast<const uint8_t*>("xx"), 2, 1, HexFoldTables::Default());
    uint64_t position = 0;
    int calls = 0;
    EXPECT_EQ(SearchStep(data, scanner, 0, 10000, position, [&](uint64_t) { return ++calls > 0; }), std::nullopt);
    EXPECT_EQ(calls, 1);  // cancelled at the first report, nothing found
    position = 5;
    calls = 0;
    EXPECT_EQ(SearchStep(data, scanner, 5, 6, position, [&](uint64_t) { return ++calls > 100; }), std::nullopt);
    EXPECT_EQ(calls, 0);  // a range shorter than the pattern ends at once
    position = 5;
    EXPECT_EQ(SearchStep(data, scanner, 5, 8, position, record), 5u);
    EXPECT_EQ(SearchStep(data, scanner, 5, 8, position, record), std::nullopt);  // 7..8 would leave the range
}

// Both searches against a plain byte-by-byte one: every match wholly inside
// [from, to), each behind the one before, and no more. The data is a prefix
// of one buffer, so a case can be a small file or a range of a large one.
TEST_F(SearchStepTest, FindEveryMatchWhollyInsideTheRange) {
    const std::string needle = "KIV!";
    std::vector<uint8_t> bytes(2 * 512000 + 516, 0x11);
    // At the start, in the last sector of a 516-byte file and at its very
    // end, across the first block's end, and at the end of the whole buffer.
    for (uint64_t at : {0u, 508u, 512u, 511998u, 1024512u}) std::memcpy(&bytes[size_t(at)], needle.data(), 4);
    struct Case {
        uint64_t size, from, to;
    };
    std::vector<Case> cases = {
        {4, 0, 4},                          // a file that is only the pattern
        {3, 0, 3},                          // shorter than the pattern
        {516, 0, 516},                      // the last match ends the file
        {bytes.size(), 508, 516},           // a selection holding two matches exactly
        {bytes.size(), 508, 515},           // the second one cut off
        {bytes.size(), 512, 516},           // one match at a sector start, exactly
        {bytes.size(), 511998, 512002},     // across the block border, exactly
        {bytes.size(), 511998, 512001},     // cut there
        {bytes.size(), 509, 512000},        // the range ends inside the match at the border
        {bytes.size(), 0, 512000},          // ... and where the first block ends
        {bytes.size(), 0, bytes.size()},    // the whole data, the last match at its end
        {bytes.size(), 1, bytes.size() - 1},
    };
    std::mt19937 rng(5);
    for (int i = 0; i < 12; ++i) {
        const uint64_t from = rng() % 520000, to = from + rng() % 600000;
        cases.push_back({bytes.size(), from, std::min<uint64_t>(to, bytes.size())});
    }
    CPatternScanner scanner(reinterpret_cast<const uint8_t*>(needle.data()), needle.size(), 1,
                            HexFoldTables::Default());
    for (const Case& c : cases) {
        std::vector<uint64_t> expected;
        for (uint64_t i = c.from; i + 4 <= c.to;) {
            if (std::memcmp(&bytes[size_t(i)], needle.data(), 4) == 0) {
                expected.push_back(i);
                i += 4;
            } else {
                ++i;
            }
        }
        Open(std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(c.size)));
        std::vector<uint64_t> steps;
        uint64_t position = c.from;
        while (auto m = SearchStep(data, scanner, c.from, c.to, position, record)) {
            steps.push_back(*m);
            ASSERT_EQ(position, *m + 4);
            ASSERT_LE(steps.size(), 10u);
        }
        position = c.from;
        const std::vector<uint64_t> rest = SearchRest(data, scanner, c.from, c.to, position, record);
        const std::string name = std::to_string(c.size) + " bytes, [" + std::to_string(c.from) + ", " +
                                 std::to_string(c.to) + ")";
        EXPECT_EQ(steps, expected) << name;
        EXPECT_EQ(rest, expected) << name;
    }
}

// A cancelled step leaves the search where it stopped: the next step finds
// what lies behind, whichever block was being read or scanned ahead.
TEST_F(SearchStepTest, CancelledStepLeavesTheRestToTheNext) {
    std::vector<uint8_t> bytes(2000000, 0);
    for (uint64_t m : {0u, 1100000u}) std::memcpy(&bytes[m], "KIV!", 4);
    Open(bytes);
    CPatternScanner scanner(reinterpret_cast<const uint8_t*>("KIV!"), 4, 1, HexFoldTables::Default());
    for (int stopAt : {1, 2, 3}) {
        uint64_t position = 0;
        bool cancelled = false;
        ASSERT_EQ(SearchStep(data, scanner, 0, data.size(), position, record, nullptr, &cancelled), 0u);
        EXPECT_FALSE(cancelled);
        int calls = 0;
        EXPECT_EQ(SearchStep(data, scanner, 0, data.size(), position, [&](uint64_t) { return ++calls == stopAt; },
                             nullptr, &cancelled),
                  std::nullopt);
        EXPECT_TRUE(cancelled) << stopAt;
        cancelled = false;
        EXPECT_EQ(SearchStep(data, scanner, 0, data.size(), position, record, nullptr, &cancelled), 1100000u)
            << stopAt;
        EXPECT_EQ(SearchStep(data, scanner, 0, data.size(), position, record, nullptr, &cancelled), std::nullopt);
        EXPECT_FALSE(cancelled);  // the end, not a cancel
    }
}

// The one-pass rest of a search finds exactly what successive steps find,
// across block borders, in overlapping runs and at the range's end.
TEST_F(SearchStepTest, SearchRestFindsWhatSuccessiveStepsFind) {
    std::mt19937 rng(11);
    std::vector<uint8_t> bytes(3 * 512000 + 777, 'c');
    // Scattered short stretches of a and b (each step reads a whole block,
    // so the successive steps of the model must stay few), and runs of a
    // across both block borders.
    for (int i = 0; i < 300; ++i) {
        const size_t at = rng() % (bytes.size() - 8);
        for (size_t k = 0, n = 1 + rng() % 7; k < n; ++k) bytes[at + k] = uint8_t("ab"[rng() % 2]);
    }
    for (uint64_t border : {511488u, 1022976u})
        for (uint64_t k = border - 7; k < border + 40; ++k) bytes[size_t(k)] = 'a';
    Open(bytes);
    for (const std::string needle : {"aa", "ab", "bab"}) {
        CPatternScanner scanner(reinterpret_cast<const uint8_t*>(needle.data()), needle.size(), 1,
                                HexFoldTables::Default());
        for (const auto& [from, to] : {std::pair<uint64_t, uint64_t>{0, data.size()}, {511000, 1023500}}) {
            std::vector<uint64_t> steps;
            uint64_t position = from;
            while (auto m = SearchStep(data, scanner, from, to, position, record)) steps.push_back(*m);
            // Start behind a first match, as Replace All does after a Find.
            position = from;
            const auto first = SearchStep(data, scanner, from, to, position, record);
            ASSERT_TRUE(first);
            std::vector<uint64_t> rest = SearchRest(data, scanner, from, to, position, record);
            rest.insert(rest.begin(), *first);
            EXPECT_EQ(rest, steps) << needle << " from " << from;
        }
    }
    // A cancel keeps what was found before it.
    CPatternScanner scanner(reinterpret_cast<const uint8_t*>("ab"), 2, 1, HexFoldTables::Default());
    uint64_t position = 0;
    bool cancelled = false;
    int calls = 0;
    const auto some = SearchRest(data, scanner, 0, data.size(), position, [&](uint64_t) { return ++calls > 1; },
                                 nullptr, &cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(some.empty());
    EXPECT_LT(some.back(), 512000u);
}

}  // namespace
