// The number fields of the go-to, select, move and find dialogs: hex or
// decimal text to a number and back, and the hex edits' typing rule.
// Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class NumberSystem { Hex, Decimal };

// A typed number exactly: hex gives 0 to 2^64 - 1, decimal -2^63 to 2^63 - 1.
// Kept as sign and magnitude so that the offset arithmetic never wraps.
struct FieldNumber {
    uint64_t magnitude = 0;
    bool negative = false;
    bool IsZero() const { return magnitude == 0; }
};

// Hex: the first 16 characters, digit by digit; any character other than
// 0-9, A-F, a-f makes the whole value 0 (so does an empty text).
uint64_t ParseHexField(std::string_view text);
// Decimal: leading blanks and a sign accepted, stops at the first other
// character; beyond the signed 64-bit range the value saturates.
FieldNumber ParseDecimalField(std::string_view text);
FieldNumber ParseNumberField(std::string_view text, NumberSystem system);

// Upper-case hex without leading zeros, or decimal.
std::string FormatNumberField(uint64_t value, NumberSystem system);
// A field's text rewritten for the other system: hex that is not valid
// becomes "0"; a negative decimal becomes its 64-bit two's complement in hex.
std::string ConvertNumberField(std::string_view text, NumberSystem from, NumberSystem to);

// The typing rule of the hex edits: the text is upper-cased, a character
// just before the caret that is not 0-9 or A-F is removed, and the text is
// cut to maxChars; each of the last two and an empty text ask for a beep.
struct HexTyping {
    std::string text;
    size_t caret = 0;
    bool beep = false;
};
HexTyping FilterHexTyping(std::string_view text, size_t caret, size_t maxChars);

inline bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
inline unsigned HexDigitValue(char c) {
    return c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
}
