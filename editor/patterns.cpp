// Search pattern encodings.
#include "patterns.h"

#include "utf16le.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstring>

namespace {

// Shifting takes the bytes from the lowest up and the index alone decides where each lands, so the
// host's own byte order plays no part. 0x12345678 at width 4 gives 78 56 34 12, or 12 34 56 78
// with bigEndian. The width must not exceed 8, since a shift by 64 bits is undefined.
std::vector<uint8_t> Ordered(uint64_t bits, unsigned width, bool bigEndian) {
    std::vector<uint8_t> out(width);
    for (unsigned i = 0; i < width; ++i) out[bigEndian ? width - 1 - i : i] = uint8_t(bits >> (8 * i));
    return out;
}

uint64_t LittleEndian(const uint8_t* bytes, size_t length, unsigned width) {
    uint64_t v = 0;
    // The cast comes before the shift because a byte would otherwise be promoted to int, too
    // narrow for the upper half of a double. Bytes beyond the length stay 0: a lone FF read at
    // width 4 is 255, not -1.
    for (unsigned i = 0; i < width && i < length; ++i) v |= uint64_t(bytes[i]) << (8 * i);
    return v;
}

// The result is a view into the caller's text, so it lives no longer than that text. A field of
// blanks alone comes back empty, which both parsers refuse.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A whole integer field: blanks around, an optional sign, at least one digit.
bool ParseInteger(std::string_view field, int64_t& value) {
    std::string_view s = Trimmed(field);
    bool minus = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        minus = s.front() == '-';
        s.remove_prefix(1);
    }
    // A lone sign is empty by now and fails here. The cap of 12 characters, leading zeros
    // included, keeps v below 10^12, so the sum cannot overflow and callers can do their range
    // checks on the true value.
    if (s.empty() || s.size() > 12) return false;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    value = minus ? -v : v;
    return true;
}

bool ParseReal(std::string_view field, double& value) {
    std::string_view s = Trimmed(field);
    // from_chars accepts a leading minus but no plus, so the plus is dropped first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // The whole field has to be used up: "1.5x" parses as 1.5 but stops at the x and is refused.
    // from_chars also reads "inf" and "nan", which isfinite turns away, so value may have been
    // written even when the result is false.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(value);
}

// The shortest text that reads back as the same value, when it fits the
// data edit; else the most digits that fit.
template <typename Real>
std::string RealText(Real v, size_t limit) {
    char text[64];
    auto r = std::to_chars(text, text + sizeof text, v);
    // Digits are given up one at a time until the text fits. The smallest normal float is
    // 1.1754944e-38 at its shortest, 13 characters against a limit of 12, so it ends as
    // 1.175494e-38 with 7 digits and no longer reads back exactly.
    for (int digits = std::numeric_limits<Real>::max_digits10; size_t(r.ptr - text) > limit && digits > 1; --digits)
        r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits);
    return std::string(text, r.ptr);
}

}  // namespace

uint32_t SearchFlags(bool matchCase, bool unicode) {
    return (matchCase ? kSearchMatchCase : kSearchIgnoreCase) | (unicode ? kSearchUnicode : 0);
}

// DisplayPattern also cuts its float and double texts to these limits. Ten characters hold
// 4294967295 and 2147483648 in full, because DisplayPattern reports the sign apart from the text.
size_t DataEditLimit(SearchType type) {
    switch (type) {
    case SearchType::Integer:
    case SearchType::Dword:
        return 10;
    case SearchType::Float:
        return 12;
    case SearchType::Double:
        return 21;
    case SearchType::Text:
    case SearchType::Hex:
        break;
    }
    return 255;
}

std::vector<uint8_t> AnsiTextPattern(std::string_view bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }

std::vector<uint8_t> UnicodeTextPattern(std::wstring_view text) {
    std::vector<uint8_t> out;
    AppendUtf16Le(out, text);
    return out;
}

std::vector<uint8_t> HexPattern(std::string_view digits) {
    // The zero goes in front so that the last digits stay paired: "ABC" becomes 0A BC, not AB 0C.
    std::string padded = digits.size() % 2 ? "0" : "";
    padded += digits;
    std::vector<uint8_t> out(padded.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const char hi = padded[2 * i], lo = padded[2 * i + 1];
        // One bad character zeroes its whole pair, but the pair keeps its place, so "1G2F" gives
        // 00 2F and the pattern's length depends only on the digit count.
        out[i] = IsHexDigit(hi) && IsHexDigit(lo) ? uint8_t(HexDigitValue(hi) << 4 | HexDigitValue(lo)) : 0;
    }
    return out;
}

std::vector<uint8_t> Int32Pattern(int32_t value, bool bigEndian) { return Ordered(uint32_t(value), 4, bigEndian); }
std::vector<uint8_t> Dword32Pattern(uint32_t value, bool bigEndian) { return Ordered(value, 4, bigEndian); }

std::vector<uint8_t> FloatPattern(float value, bool bigEndian) {
    uint32_t bits = 0;
    // Copying the bits keeps the IEEE encoding, where a cast would convert the number: 1.0f has to
    // become 0x3F800000, not the integer 1.
    std::memcpy(&bits, &value, 4);
    return Ordered(bits, 4, bigEndian);
}

std::vector<uint8_t> DoublePattern(double value, bool bigEndian) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    return Ordered(bits, 8, bigEndian);
}

// The pattern is assigned only on the way to Ok; after any other status the caller's vector still
// holds what it held before. The sign is ignored for text, hex and dword.
PatternStatus EncodePattern(SearchType type, std::string_view field, bool negative, bool bigEndian,
                            std::vector<uint8_t>& pattern) {
    switch (type) {
    case SearchType::Text:
    case SearchType::Hex:
        // Only a field of no characters counts as missing data. Blanks are not trimmed here, since
        // in a text search they are part of what is sought.
        if (field.empty()) return PatternStatus::NoData;
        pattern = type == SearchType::Text ? AnsiTextPattern(field) : HexPattern(field);
        return PatternStatus::Ok;
    case SearchType::Integer: {
        int64_t v = 0;
        if (!ParseInteger(field, v)) return PatternStatus::NotANumber;
        // The sign is applied before the range check, so 2147483648 is accepted with the sign set
        // and refused without it. It negates whatever was parsed: a typed "-5" with the sign set
        // searches for 5.
        if (negative) v = -v;
        if (v < INT32_MIN || v > INT32_MAX) return PatternStatus::NotANumber;
        pattern = Int32Pattern(int32_t(v), bigEndian);
        return PatternStatus::Ok;
    }
    case SearchType::Dword: {
        int64_t v = 0;
        if (!ParseInteger(field, v) || v < 0 || v > int64_t(UINT32_MAX)) return PatternStatus::NotANumber;
        pattern = Dword32Pattern(uint32_t(v), bigEndian);
        return PatternStatus::Ok;
    }
    case SearchType::Float:
    case SearchType::Double: {
        double v = 0;
        if (!ParseReal(field, v)) return PatternStatus::NotANumber;
        if (negative) v = -v;
        if (type == SearchType::Double) {
            pattern = DoublePattern(v, bigEndian);
        } else {
            // The limit is tested while v is still a double, because converting a value outside
            // float's range is undefined.
            if (std::fabs(v) > FLT_MAX) return PatternStatus::NotANumber;
            pattern = FloatPattern(float(v), bigEndian);
        }
        return PatternStatus::Ok;
    }
    }
    return PatternStatus::NotANumber;
}

PatternDisplay DisplayPattern(SearchType type, const uint8_t* bytes, size_t length) {
    PatternDisplay d;
    // A null pointer counts as no bytes: text and hex stay empty and the number types show "0".
    if (!bytes) length = 0;
    switch (type) {
    case SearchType::Text:
        for (size_t i = 0; i < length && bytes[i]; ++i) d.text += char(bytes[i]);
        break;
    case SearchType::Hex: {
        static const char digits[] = "0123456789ABCDEF";
        for (size_t i = 0; i < length; ++i) {
            d.text += digits[bytes[i] >> 4];
            d.text += digits[bytes[i] & 15];
        }
        break;
    }
    case SearchType::Integer: {
        const int32_t v = int32_t(uint32_t(LittleEndian(bytes, length, 4)));
        d.negative = v < 0;
        // The negation is done in 64 bits because the lowest value has no positive 32-bit
        // counterpart: bytes 00 00 00 80 show as "2147483648" with negative set, which
        // EncodePattern turns back into the same bytes.
        d.text = std::to_string(d.negative ? -int64_t(v) : int64_t(v));
        break;
    }
    case SearchType::Dword:
        d.text = std::to_string(LittleEndian(bytes, length, 4));
        break;
    case SearchType::Float: {
        const uint32_t bits = uint32_t(LittleEndian(bytes, length, 4));
        float v = 0;
        std::memcpy(&v, &bits, 4);
        // Minus zero has its sign bit set but is shown as a plain 0.
        d.negative = std::signbit(v) && v != 0;
        d.text = RealText(std::fabs(v), DataEditLimit(type));
        break;
    }
    case SearchType::Double: {
        const uint64_t bits = LittleEndian(bytes, length, 8);
        double v = 0;
        std::memcpy(&v, &bits, 8);
        d.negative = std::signbit(v) && v != 0;
        d.text = RealText(std::fabs(v), DataEditLimit(type));
        break;
    }
    }
    return d;
}

bool SearchRangeValid(FieldNumber from, FieldNumber to, uint64_t size, bool replaceDialog) {
    if (from.negative || to.negative) return false;
    // The order is settled before the subtraction, so the difference below is always positive.
    // Replace accepts such a range at once, without looking at the size.
    if (to.magnitude <= from.magnitude) return replaceDialog;
    return to.magnitude - from.magnitude <= size;
}

const char* PatternMessageText(PatternStatus status) {
    return status == PatternStatus::NoData ? "You have forgot to enter the data" : "";
}

const char* ReplaceLengthMessage(size_t findLength, size_t replaceLength, bool fixedLength) {
    return fixedLength && findLength != replaceLength ? "The lenght of the two strings must be equal" : nullptr;
}

bool SearchRangeFor(SearchWhere where, uint64_t size, uint64_t selStart, uint64_t selEnd, uint64_t fieldFrom,
                    uint64_t fieldTo, uint64_t& from, uint64_t& to) {
    // Sorting the two ends lets a selection made backwards give the same range as one made
    // forwards.
    const uint64_t first = std::min(selStart, selEnd), last = std::max(selStart, selEnd);
    switch (where) {
    case SearchWhere::WholeFile:
        from = 0, to = size;
        return true;
    case SearchWhere::Selection:
        // The range's end is exclusive and the selection's inclusive: the
        // last selected byte belongs to the search.
        if (last - first < 1) return false;
        // Selecting bytes 5 to 9 gives [5, 10).
        from = first, to = last + 1;
        return true;
    case SearchWhere::SpecifiedRange:
        // The fields are passed on unchecked; SearchRangeValid holds the rules for them.
        from = fieldFrom, to = fieldTo;
        return true;
    case SearchWhere::DownFromSelection:
        // The last selected byte is itself part of the downward search: with bytes 10 to 19 of 100
        // selected, down is [19, 100) and up is [0, 10).
        from = last, to = size;
        return true;
    case SearchWhere::UpFromSelection:
        from = 0, to = first;
        return true;
    }
    return false;
}
