// Hex pairs on the system clipboard: written as "48 65 6C", read back from
// what other programs write, refused when anything else is there.
#include "hexcliptext.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(HexClipText, PairsAreUpperCaseAndSpaced) {
    const uint8_t bytes[] = {0x48, 0x65, 0x6C, 0x00, 0xFF};
    EXPECT_EQ(HexPairsText(bytes, 3), "48 65 6C");
    EXPECT_EQ(HexPairsText(bytes, 5), "48 65 6C 00 FF");
    EXPECT_EQ(HexPairsText(bytes, 0), "");
}

TEST(HexClipText, ParsesWhatOtherProgramsWrite) {
    const struct {
        const char* text;
        std::vector<uint8_t> bytes;  // empty: refused
    } cases[] = {
        {"48 65 6C", {0x48, 0x65, 0x6C}},
        {"48656c", {0x48, 0x65, 0x6C}},
        {"  0x48 0X65\r\n0x6c\t", {0x48, 0x65, 0x6C}},
        {"0x48656C", {0x48, 0x65, 0x6C}},
        {"48\n65\n", {0x48, 0x65}},
        {"", {}},
        {"   \r\n", {}},
        {"4", {}},             // half a pair
        {"48 6", {}},
        {"486", {}},           // an odd run
        {"48,65", {}},         // another separator
        {"hello", {}},
        {"0x", {}},
        {"48 0x", {}},
        {"4 8", {}},
        {"48-65", {}},
        {"0x0x48", {}},
    };
    for (const auto& c : cases) {
        // Starts filled, so a refused text has to empty the output and not just leave it alone.
        std::vector<uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(ParseHexPairs(c.text, bytes), !c.bytes.empty()) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

TEST(HexClipText, FuzzedTextIsReadOrRefusedAndPairsRoundTrip) {
    // The seed is fixed, so a failing round comes back on the next run with the same text.
    std::mt19937 random(2026);
    // 22 of the 32 characters are hex digits, so readable texts turn up as well as refused ones;
    // the rest are the prefix letters, blanks and characters that do not belong.
    const std::string alphabet = "0123456789abcdefABCDEFxX \r\n\t,;g-";
    for (int round = 0; round < 20000; ++round) {
        std::string text(size_t(random() % 24), ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        std::vector<uint8_t> bytes;
        if (ParseHexPairs(text, bytes)) {
            // What was read reads the same once written as pairs.
            std::vector<uint8_t> again;
            // The pairs may be written differently from the text, 0x48 as 48 for example, so the
            // bytes are compared and not the texts.
            ASSERT_TRUE(ParseHexPairs(HexPairsText(bytes.data(), bytes.size()), again)) << text;
            EXPECT_EQ(again, bytes) << text;
        } else {
            EXPECT_TRUE(bytes.empty()) << text;
        }
        std::vector<uint8_t> original(size_t(random() % 16));
        for (uint8_t& b : original) b = uint8_t(random());
        std::vector<uint8_t> read;
        // Lengths run from 0 to 15. No bytes give an empty text, which is refused like any text
        // without a pair, so reading back must fail exactly then and leave `read` empty.
        EXPECT_EQ(ParseHexPairs(HexPairsText(original.data(), original.size()), read), !original.empty());
        EXPECT_EQ(read, original);
    }
}

}  // namespace
