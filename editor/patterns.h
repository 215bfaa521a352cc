// Search patterns: what the Find and Replace dialogs make of the typed data
// (text, hex digits, integer, dword, float, double), the flags of the search
// request, the range check, and the reverse reading that fills the data edit
// from selected bytes. The caller converts ANSI text to wide text itself, so
// this stays portable.
#pragma once

#include "numberfield.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The search types, numbered as the dialogs' type codes.
enum class SearchType { Text = 0, Hex = 2, Integer = 4, Float = 8, Dword = 22, Double = 50 };

// Flags of HexSearch: 1 match case, 2 ignore case, plus 4 for UTF-16 text.
constexpr uint32_t kSearchMatchCase = 1;
constexpr uint32_t kSearchIgnoreCase = 2;
constexpr uint32_t kSearchUnicode = 4;
uint32_t SearchFlags(bool matchCase, bool unicode);

// How many characters the data edit takes: text and hex 255, integer and
// dword 10, float 12, double 21.
size_t DataEditLimit(SearchType type);

// The text's bytes as they are (the ANSI code page's, from the caller).
std::vector<uint8_t> AnsiTextPattern(std::string_view bytes);
// UTF-16LE, no terminator: 2 bytes a character.
std::vector<uint8_t> UnicodeTextPattern(std::wstring_view text);
// Hex digit pairs, first pair first; an odd count gets a leading "0"; a pair
// holding any other character gives 0.
std::vector<uint8_t> HexPattern(std::string_view digits);
// Two's complement 32 bits, IEEE single and double; low byte first, or high
// byte first for big endian.
std::vector<uint8_t> Int32Pattern(int32_t value, bool bigEndian);
std::vector<uint8_t> Dword32Pattern(uint32_t value, bool bigEndian);
std::vector<uint8_t> FloatPattern(float value, bool bigEndian);
std::vector<uint8_t> DoublePattern(double value, bool bigEndian);

enum class PatternStatus {
    Ok,
    NoData,      // "You have forgot to enter the data" (text and hex)
    NotANumber,  // the framework's validation message, then the field is cleared
};
// The pattern of the data edit's text for a type: text as its bytes (the
// caller uses UnicodeTextPattern for "Unicode"), hex by HexPattern, and the
// number types parsed, negated with the sign "-" (Dword has no sign) and
// put in the chosen byte order. Integer takes -2147483648 to 2147483647,
// dword 0 to 4294967295; float and double must be finite and in range.
[[nodiscard]] PatternStatus EncodePattern(SearchType type, std::string_view field, bool negative, bool bigEndian,
                            std::vector<uint8_t>& pattern);

// The data edit's text and sign button for the bytes selected when the
// dialog opens: text up to the first zero byte, hex as upper-case pairs,
// numbers from the first bytes read little-endian (missing bytes count as
// 0); a negative number is shown without its sign and sets `negative`. A
// float or double is written in the fewest digits that read back as the same
// value, as far as the data edit's limit allows.
struct PatternDisplay {
    std::string text;
    bool negative = false;
};
PatternDisplay DisplayPattern(SearchType type, const uint8_t* bytes, size_t length);

// "You have forgot to enter the data" for NoData; "" otherwise (a number
// that does not parse gets the framework's own validation message).
const char* PatternMessageText(PatternStatus status);
// Replace in the drive editor keeps the data's length: find and replace
// patterns of different lengths are refused there with "The lenght of the two
// strings must be equal" (returned; nullptr when they are accepted).
const char* ReplaceLengthMessage(size_t findLength, size_t replaceLength, bool fixedLength);

// The "Find Where" choices, numbered as their radio buttons.
enum class SearchWhere { Selection = 1101, WholeFile = 1102, SpecifiedRange = 1103, UpFromSelection = 1104,
                         DownFromSelection = 1105 };
// The request's range [from, to) for a choice: the whole data; the selected
// bytes (the selection's last byte included); the From and To fields;
// from the selection's end to the data's end; from 0 to the selection's
// start. False (no search) for "Selection" with fewer than two bytes
// selected. selStart and selEnd may come in either order.
[[nodiscard]] bool SearchRangeFor(SearchWhere where, uint64_t size, uint64_t selStart, uint64_t selEnd, uint64_t fieldFrom,
                    uint64_t fieldTo, uint64_t& from, uint64_t& to);

// The Find and Replace dialogs' range check of From and To. Find refuses To
// not above From and a range longer than the data; Replace only the longer
// range; both refuse a negative number. True when the range is accepted.
[[nodiscard]] bool SearchRangeValid(FieldNumber from, FieldNumber to, uint64_t size, bool replaceDialog);
