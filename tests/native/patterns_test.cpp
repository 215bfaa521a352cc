// Search patterns: the encodings of every type, what the dialogs refuse, the
// request flags, the reverse reading of selected bytes and the range check.
#include "patterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes a typed field and compares the exact bytes. Number types take the magnitude from the
// text and the sign from a separate flag, then lay the value out in the chosen byte order. For
// instance 1.5 as a single is 0x3FC00000, stored as 00 00 C0 3F or, with bigEndian, 3F C0 00 00; a
// minus sign sets the top bit and turns 3F into BF.
TEST(Patterns, EncodingsOfEveryType) {
    struct Case {
        SearchType type;
        // The text as typed, without a sign. Spaces around a number and an exponent are accepted,
        // as the " 2e-1 " row shows.
        const char* field;
        // The sign makes 2147483648 a valid Integer, because -2147483648 is the lowest 32-bit
        // value, while the refusal test below has the same digits without the sign. Dword ignores
        // the flag.
        bool negative, bigEndian;
        Bytes pattern;
    } cases[] = {
        {SearchType::Text, "Ab", false, false, {0x41, 0x62}},
        {SearchType::Hex, "ABC", false, false, {0x0A, 0xBC}},  // odd count: a leading "0"
        {SearchType::Hex, "1G", false, false, {0x00}},         // a pair with a non-hex character
        {SearchType::Hex, "abcd1G", false, false, {0xAB, 0xCD, 0x00}},
        {SearchType::Hex, "0", false, false, {0x00}},
        {SearchType::Integer, "1", true, true, {0xFF, 0xFF, 0xFF, 0xFF}},
        {SearchType::Integer, "1", false, true, {0x00, 0x00, 0x00, 0x01}},
        {SearchType::Integer, "1", false, false, {0x01, 0x00, 0x00, 0x00}},
        {SearchType::Integer, "2", true, false, {0xFE, 0xFF, 0xFF, 0xFF}},
        {SearchType::Integer, "2147483647", false, false, {0xFF, 0xFF, 0xFF, 0x7F}},
        {SearchType::Integer, "2147483648", true, false, {0x00, 0x00, 0x00, 0x80}},
        {SearchType::Dword, "4294967295", false, true, {0xFF, 0xFF, 0xFF, 0xFF}},
        {SearchType::Dword, "305419896", false, true, {0x12, 0x34, 0x56, 0x78}},
        {SearchType::Dword, "305419896", true, false, {0x78, 0x56, 0x34, 0x12}},  // a dword has no sign
        {SearchType::Float, "1.5", false, false, {0x00, 0x00, 0xC0, 0x3F}},
        {SearchType::Float, "1.5", false, true, {0x3F, 0xC0, 0x00, 0x00}},
        {SearchType::Float, "1.5", true, false, {0x00, 0x00, 0xC0, 0xBF}},
        {SearchType::Double, "1.5", false, false, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {SearchType::Double, "1.5", true, true, {0xBF, 0xF8, 0, 0, 0, 0, 0, 0}},
        {SearchType::Double, " 2e-1 ", false, true, {0x3F, 0xC9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}},
    };
    for (const Case& c : cases) {
        Bytes pattern;
        // An ASSERT, since after a refused field the pattern would hold nothing worth comparing.
        ASSERT_EQ(EncodePattern(c.type, c.field, c.negative, c.bigEndian, pattern), PatternStatus::Ok) << c.field;
        EXPECT_EQ(pattern, c.pattern) << int(c.type) << " " << c.field;
    }
}

// The status depends on the type: an empty Text or Hex field is NoData, but an empty Integer field
// is NotANumber. Range errors get the same answer as letters: 2147483648 is one too many for a
// positive Integer and 4294967296 one too many for a Dword. "inf" and "nan" are refused although
// common parsers read them.
TEST(Patterns, EmptyDataAndNumbersThatDoNotParseAreRefused) {
    struct Case {
        SearchType type;
        const char* field;
        bool negative;
        PatternStatus status;
    } cases[] = {
        {SearchType::Text, "", false, PatternStatus::NoData},
        {SearchType::Hex, "", false, PatternStatus::NoData},
        {SearchType::Integer, "", false, PatternStatus::NotANumber},
        {SearchType::Integer, "12a", false, PatternStatus::NotANumber},
        {SearchType::Integer, "2147483648", false, PatternStatus::NotANumber},
        {SearchType::Integer, "9999999999", true, PatternStatus::NotANumber},
        {SearchType::Dword, "4294967296", false, PatternStatus::NotANumber},
        {SearchType::Dword, "-1", false, PatternStatus::NotANumber},
        {SearchType::Float, "1e39", false, PatternStatus::NotANumber},  // beyond a single's range
        {SearchType::Float, "abc", false, PatternStatus::NotANumber},
        {SearchType::Float, "1.5.", false, PatternStatus::NotANumber},
        {SearchType::Double, "inf", false, PatternStatus::NotANumber},
        {SearchType::Double, "nan", false, PatternStatus::NotANumber},
        {SearchType::Double, "-", false, PatternStatus::NotANumber},
    };
    for (const Case& c : cases) {
        // The pattern starts with known bytes, so a refusal that cleared it or filled it halfway
        // would show. A caller can rely on its old pattern surviving a failed call.
        Bytes pattern{1, 2, 3};
        EXPECT_EQ(EncodePattern(c.type, c.field, c.negative, false, pattern), c.status) << c.field;
        EXPECT_EQ(pattern, (Bytes{1, 2, 3})) << c.field;  // untouched
    }
}

// Wide text becomes two bytes per character, low byte first: U+20AC gives AC 20. Unlike
// EncodePattern, the wide version has no status, so an empty text simply gives an empty pattern.
TEST(Patterns, UnicodeTextAndTheRequestFlags) {
    EXPECT_EQ(UnicodeTextPattern(L"Ab"), (Bytes{0x41, 0x00, 0x62, 0x00}));
    EXPECT_EQ(UnicodeTextPattern(L"\u00E9\u20AC"), (Bytes{0xE9, 0x00, 0xAC, 0x20}));
    EXPECT_EQ(UnicodeTextPattern(L""), Bytes{});
    // The first argument chooses between the values 1 and 2, and the second adds 4. So true and
    // true give 1 + 4 = 5, while false and true give 2 + 4 = 6; the values 1 and 2 are not
    // combined in these results.
    EXPECT_EQ(SearchFlags(true, true), 5u);
    EXPECT_EQ(SearchFlags(true, false), 1u);
    EXPECT_EQ(SearchFlags(false, false), 2u);
    EXPECT_EQ(SearchFlags(false, true), 6u);
}

// The integer limits fit the longest magnitudes exactly, as 4294967295 and 2147483648 both have 10
// digits and the sign is kept elsewhere. The limits for Float and Double are shorter than some
// values need: a double may take 17 digits, a point and an exponent like e-308, 23 characters in
// all.
TEST(Patterns, DataEditLimits) {
    const std::pair<SearchType, size_t> cases[] = {{SearchType::Text, 255}, {SearchType::Hex, 255},
                                                   {SearchType::Integer, 10}, {SearchType::Dword, 10},
                                                   {SearchType::Float, 12}, {SearchType::Double, 21}};
    for (const auto& [type, limit] : cases) EXPECT_EQ(DataEditLimit(type), limit) << int(type);
}

// The reverse of encoding, reading the bytes low byte first. Numbers use no more than their width,
// so the fifth byte of the second row is ignored, and missing bytes count as 0. Hex shows two
// capital digits per byte, and Text stops at the first zero byte.
TEST(Patterns, SelectedBytesReadBackIntoTheDataEdit) {
    struct Case {
        SearchType type;
        Bytes bytes;
        const char* text;
        bool negative;
    } cases[] = {
        {SearchType::Integer, {0xFE, 0xFF, 0xFF, 0xFF}, "2", true},
        {SearchType::Integer, {0x01, 0x00, 0x00, 0x00, 0xFF}, "1", false},
        {SearchType::Integer, {0x00, 0x00, 0x00, 0x80}, "2147483648", true},
        {SearchType::Integer, {0x05}, "5", false},  // fewer than 4 bytes: the rest count as 0
        {SearchType::Integer, {}, "0", false},
        {SearchType::Dword, {0xFE, 0xFF, 0xFF, 0xFF}, "4294967294", false},
        {SearchType::Float, {0x00, 0x00, 0xC0, 0xBF}, "1.5", true},
        {SearchType::Float, {0x00, 0x00, 0xC0, 0x3F}, "1.5", false},
        {SearchType::Float, {0x00, 0x00, 0x00, 0x80}, "0", false},  // minus zero shows no sign
        {SearchType::Double, {0, 0, 0, 0, 0, 0, 0xF8, 0xBF}, "1.5", true},
        {SearchType::Hex, {0x0A, 0xBC, 0x00}, "0ABC00", false},
        {SearchType::Text, {0x41, 0x00, 0x42}, "A", false},
    };
    for (const Case& c : cases) {
        // For the row without bytes the size is 0 and data() may be null, so the length has to be
        // looked at before the pointer is used.
        const PatternDisplay d = DisplayPattern(c.type, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(d.text, c.text) << int(c.type);
        EXPECT_EQ(d.negative, c.negative) << int(c.type) << " " << c.text;
    }
}

// Opening Find on selected bytes and searching at once finds those bytes:
// what the data edit shows encodes back to them, within the edit's limit.
TEST(Patterns, ReadBackEncodesToTheSameBytes) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int round = 0; round < 3000; ++round) {
        const SearchType types[] = {SearchType::Integer, SearchType::Dword, SearchType::Float, SearchType::Double};
        // Takes the four types in turn, 750 rounds each, before the non-finite values are dropped.
        const SearchType type = types[round % 4];
        const size_t width = type == SearchType::Double ? 8 : 4;
        Bytes bytes(width);
        for (uint8_t& b : bytes) b = uint8_t(random());
        // Infinity and NaN have an exponent of all ones: in a single, the low 7 bits of byte 3 and
        // the top bit of byte 2. EncodePattern refuses such values, so they cannot make the round
        // trip.
        if (type == SearchType::Float && (bytes[3] & 0x7F) == 0x7F && (bytes[2] & 0x80)) continue;  // not finite
        // The same test for a double, whose 11 exponent bits are the low 7 of byte 7 and the high
        // 4 of byte 6.
        if (type == SearchType::Double && (bytes[7] & 0x7F) == 0x7F && (bytes[6] & 0xF0) == 0xF0) continue;
        const PatternDisplay d = DisplayPattern(type, bytes.data(), bytes.size());
        ASSERT_LE(d.text.size(), DataEditLimit(type)) << d.text;
        Bytes pattern;
        // Encodes with bigEndian false, because DisplayPattern reads the bytes low byte first; the
        // other order would give reversed bytes back.
        ASSERT_EQ(EncodePattern(type, d.text, d.negative, false, pattern), PatternStatus::Ok) << d.text;
        if (pattern != bytes) {
            // Only a value whose shortest text passes the edit's limit may differ, and then only slightly.
            ASSERT_NE(type, SearchType::Integer);
            ASSERT_NE(type, SearchType::Dword);
            double a = 0, b = 0;
            if (type == SearchType::Float) {
                float fa, fb;
                std::memcpy(&fa, bytes.data(), 4), std::memcpy(&fb, pattern.data(), 4);
                a = fa, b = fb;
            } else {
                std::memcpy(&a, bytes.data(), 8), std::memcpy(&b, pattern.data(), 8);
            }
            // The tolerance grows with the value: for 1.5 it is 0.0000015. Minus zero passes as
            // well: it is shown without a sign and comes back as plain zero, a difference of 0
            // against a tolerance of 0.
            ASSERT_NEAR(a, b, std::abs(a) * 1e-6) << d.text;
        }
    }
}

// What counts is the length of the range, not where it ends: 50 to 120 passes with 100 bytes of
// data because it is 70 long, while 0 to 101 fails. A negative field is refused in both dialogs.
// Find also refuses an empty or backward range, which Replace lets through.
TEST(Patterns, SearchRangeCheckOfTheFindAndReplaceDialogs) {
    struct Case {
        FieldNumber from, to;
        bool find, replace;
    } cases[] = {
        {{0x10}, {0x10}, false, true},  // "10"/"10": refused by Find
        {{0x10}, {0x08}, false, true},
        {{0}, {100}, true, true},       // the whole data
        {{0}, {101}, false, false},     // longer than the data
        {{50}, {120}, true, true},      // within the data's length
        {{5, true}, {10}, false, false},
        {{0}, {5, true}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchRangeValid(c.from, c.to, 100, false), c.find) << c.from.magnitude << " " << c.to.magnitude;
        EXPECT_EQ(SearchRangeValid(c.from, c.to, 100, true), c.replace) << c.from.magnitude << " " << c.to.magnitude;
    }
    // "10" and "10" as typed in hex.
    EXPECT_FALSE(SearchRangeValid(ParseNumberField("10", NumberSystem::Hex), ParseNumberField("10", NumberSystem::Hex),
                                  0x1000, false));
}

// The results are half-open ranges, while the selection's end is its last selected byte. Selecting
// 5 to 9 therefore searches from 5 to 10, and a selection made backwards gives the same range.
TEST(Patterns, FindWhereRanges) {
    struct Case {
        SearchWhere where;
        uint64_t selStart, selEnd;
        // Whether a search takes place at all. Where it is false, from and to are not checked, so
        // the zeros in that row say nothing about them.
        bool search;
        uint64_t from, to;
    } cases[] = {
        {SearchWhere::WholeFile, 5, 9, true, 0, 100},
        {SearchWhere::Selection, 5, 9, true, 5, 10},  // the last selected byte is searched
        {SearchWhere::Selection, 9, 5, true, 5, 10},
        {SearchWhere::Selection, 7, 7, false, 0, 0},  // one byte: no search
        {SearchWhere::SpecifiedRange, 5, 9, true, 20, 30},
        {SearchWhere::DownFromSelection, 5, 9, true, 9, 100},
        {SearchWhere::UpFromSelection, 5, 9, true, 0, 5},
    };
    for (const Case& c : cases) {
        uint64_t from = 0, to = 0;
        // The data is 100 bytes long, and 20 and 30 are the range typed by the user; they matter
        // only for SpecifiedRange.
        ASSERT_EQ(SearchRangeFor(c.where, 100, c.selStart, c.selEnd, 20, 30, from, to), c.search) << int(c.where);
        if (c.search) {
            EXPECT_EQ(from, c.from) << int(c.where);
            EXPECT_EQ(to, c.to) << int(c.where);
        }
    }
}

// The two functions report "nothing to say" differently: PatternMessageText returns an empty
// string, ReplaceLengthMessage a null pointer. A caller must test the latter before showing it.
// The lengths are compared only when the last argument is true.
TEST(Patterns, MessagesOfTheDialogs) {
    EXPECT_STREQ(PatternMessageText(PatternStatus::NoData), "You have forgot to enter the data");
    EXPECT_STREQ(PatternMessageText(PatternStatus::Ok), "");
    EXPECT_STREQ(ReplaceLengthMessage(3, 4, true), "The lenght of the two strings must be equal");
    EXPECT_EQ(ReplaceLengthMessage(3, 3, true), nullptr);
    EXPECT_EQ(ReplaceLengthMessage(3, 4, false), nullptr);  // files and memory may change length
}

}  // namespace
