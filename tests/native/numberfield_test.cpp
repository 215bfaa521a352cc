// Number fields: hex and decimal parsing, rewriting between the systems, and
// the hex edits' typing rule.
#include "numberfield.h"

#include <gtest/gtest.h>

namespace {

// One bad character among the first 16 makes the whole field 0, not just the part behind it. The
// seventeenth is not looked at, so a G there does no harm.
TEST(NumberField, HexTakesSixteenDigitsAndAnyOtherCharacterMakesZero) {
    const std::pair<const char*, uint64_t> cases[] = {
        {"", 0},
        {"1A", 0x1A},
        {"ff", 0xFF},
        {"1G", 0},
        {" 1", 0},
        {"-1", 0},
        {"FFFFFFFFFFFFFFFF", UINT64_MAX},
        {"123456789ABCDEF01", 0x123456789ABCDEF0},  // only the first 16 count
        {"123456789ABCDEF0G", 0x123456789ABCDEF0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseHexField(text), value) << text;
}

TEST(NumberField, DecimalIsSigned64BitWithBlanksAndSign) {
    struct Case {
        const char* text;
        // Held apart from the sign, so that the lowest value, -9223372036854775808, fits without
        // overflow. Out of range input stops at the limit for its sign, and "-0" counts as not
        // negative.
        uint64_t magnitude;
        bool negative;
    } cases[] = {
        {"123", 123, false},
        {"  -5", 5, true},
        {"+7", 7, false},
        {"12ab", 12, false},  // stops at the first other character
        {"", 0, false},
        {"x1", 0, false},
        {"-0", 0, false},
        {"9223372036854775807", 9223372036854775807u, false},
        {"9223372036854775808", 9223372036854775807u, false},  // saturates
        {"-9223372036854775808", 9223372036854775808u, true},
        {"-99999999999999999999", 9223372036854775808u, true},
    };
    for (const Case& c : cases) {
        const FieldNumber n = ParseDecimalField(c.text);
        EXPECT_EQ(n.magnitude, c.magnitude) << c.text;
        EXPECT_EQ(n.negative, c.negative) << c.text;
    }
    // The same text gives 16 or 10, depending only on the system passed.
    EXPECT_EQ(ParseNumberField("10", NumberSystem::Hex).magnitude, 16u);
    EXPECT_EQ(ParseNumberField("10", NumberSystem::Decimal).magnitude, 10u);
}

// Hex is read as unsigned, so sixteen F digits become 18446744073709551615 and not -1. A negative
// decimal goes to hex as its 64-bit two's complement. Text that cannot be read comes out as "0".
TEST(NumberField, RewritingBetweenTheSystems) {
    struct Case {
        const char* text;
        NumberSystem from, to;
        const char* result;
    } cases[] = {
        {"1F", NumberSystem::Hex, NumberSystem::Decimal, "31"},
        {"xyz", NumberSystem::Hex, NumberSystem::Decimal, "0"},
        {"FFFFFFFFFFFFFFFF", NumberSystem::Hex, NumberSystem::Decimal, "18446744073709551615"},
        {"255", NumberSystem::Decimal, NumberSystem::Hex, "FF"},
        {"-1", NumberSystem::Decimal, NumberSystem::Hex, "FFFFFFFFFFFFFFFF"},
        {"-1", NumberSystem::Decimal, NumberSystem::Decimal, "-1"},
        {"", NumberSystem::Decimal, NumberSystem::Hex, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertNumberField(c.text, c.from, c.to), c.result) << c.text;
    EXPECT_EQ(FormatNumberField(0xABCDEF, NumberSystem::Hex), "ABCDEF");
    EXPECT_EQ(FormatNumberField(UINT64_MAX, NumberSystem::Decimal), "18446744073709551615");
}

TEST(NumberField, HexTypingRule) {
    struct Case {
        const char* text;
        // The caret counts the characters before it, so the one just typed is at caret - 1. When
        // that one is removed the caret steps back: "g12" with caret 1 gives "12" with caret 0.
        size_t caret, maxChars;
        const char* result;
        size_t newCaret;
        // Also set when the text is cut to maxChars and when the field is empty.
        bool beep;
    } cases[] = {
        {"ab", 2, 16, "AB", 2, false},
        {"1g", 2, 16, "1", 1, true},     // the character just typed is removed
        {"1g2", 3, 16, "1G2", 3, false}, // only the one before the caret is checked
        {"g12", 1, 16, "12", 0, true},
        {"12345678901234567", 17, 16, "1234567890123456", 16, true},
        {"", 0, 16, "", 0, true},
        {"x", 1, 16, "", 0, true},
        {"abc", 9, 2, "AB", 2, true},  // a caret past the end is taken as the end
    };
    for (const Case& c : cases) {
        const HexTyping t = FilterHexTyping(c.text, c.caret, c.maxChars);
        EXPECT_EQ(t.text, c.result) << c.text;
        EXPECT_EQ(t.caret, c.newCaret) << c.text;
        EXPECT_EQ(t.beep, c.beep) << c.text;
    }
}

}  // namespace
