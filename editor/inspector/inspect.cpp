// The inspector's row table, the integer, byte, GUID and LEB128 rows, and the
// dispatch to the float, time and text families.
#include "inspectparts.h"

#include <algorithm>
#include <cstdio>

namespace inspect {

// Turns raw bytes into the text of an inspector row, and text typed into a row back into bytes.
// For reading, the rows handled here first ask FetchBytes whether enough bytes are there, and only
// then assemble and print the value. For writing, the text is trimmed, narrowed to ASCII, checked
// against the row's range and stored in the chosen byte order; the result carries either bytes or
// a message. The public functions at the end choose the family by type, and no state is kept
// between calls. A new type needs a line in kRows and a branch in both the formatting and the
// parsing dispatch.
Fetch FetchBytes(const InspectorBytes& bytes, unsigned count) {
    // The struct promises at most 16 bytes; a caller that breaks that still
    // must not make us read past the array.
    const unsigned available = std::min<unsigned>(bytes.available, unsigned(bytes.bytes.size()));
    const unsigned readable = std::min(bytes.readable, available);
    // Missing is tested before Unreadable, so a value that runs past the end stays blank even if
    // some of its bytes are also unreadable. With 8 bytes available and 3 readable, a count of 4
    // is Unreadable and a count of 10 is Missing.
    if (count > available) return Fetch::Missing;
    if (count > readable) return Fetch::Unreadable;
    return Fetch::Ok;
}

std::wstring FetchText(Fetch fetch) { return fetch == Fetch::Unreadable ? L"??" : L""; }

// Takes the most significant byte first and shifts it up as the others follow. The bytes 01 02
// give 258 in big-endian order and 513 in little-endian order. The caller must have checked the
// count with FetchBytes, and it may be at most 8 or the top bytes are shifted out.
uint64_t ReadUnsigned(const uint8_t* data, unsigned count, bool bigEndian) {
    uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t b = bigEndian ? data[i] : data[count - 1 - i];
        value = (value << 8) | b;
    }
    return value;
}

// Appends to what `out` already holds. Bytes of the value above `count` are dropped, so range
// checks belong before this call; `count` may be at most 8, as a larger shift is undefined.
void StoreUnsigned(std::vector<uint8_t>& out, uint64_t value, unsigned count, bool bigEndian) {
    const size_t start = out.size();
    out.resize(start + count);
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t b = uint8_t(value >> (8 * i));
        out[start + (bigEndian ? count - 1 - i : i)] = b;
    }
}

std::wstring Widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

void AppendCodePoint(std::wstring& out, char32_t c) {
    if (sizeof(wchar_t) == 2 && c > 0xFFFF) {
        // Where wchar_t has 16 bits, a code point above U+FFFF becomes a surrogate pair. For
        // U+1F600 the remainder is 0xF600, whose upper bits give D83D and whose lower ten bits
        // give DE00.
        out += wchar_t(0xD800 + ((c - 0x10000) >> 10));
        out += wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        out += wchar_t(c);
    }
}

std::u32string CodePoints(std::wstring_view text) {
    std::u32string points;
    for (size_t i = 0; i < text.size(); ++i) {
        // The mask removes the copies of the sign bit that the cast would add if wchar_t were
        // signed.
        const char32_t c = char32_t(text[i]) & (sizeof(wchar_t) == 2 ? 0xFFFF : 0xFFFFFFFF);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            const char32_t low = char32_t(text[i + 1]) & (sizeof(wchar_t) == 2 ? 0xFFFF : 0xFFFFFFFF);
            // Only a high surrogate directly followed by a low one is joined. A lone surrogate is
            // passed on as a code point of its own, so nothing of the input is lost.
            if (low >= 0xDC00 && low < 0xE000) {
                points += char32_t(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        points += c;
    }
    return points;
}

std::wstring_view TrimSpaces(std::wstring_view text) {
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t')) text.remove_suffix(1);
    return text;
}

// Accepts printable ASCII only, so a tab inside the text is refused although TrimSpaces removes
// one at the ends. An empty text succeeds, which is why callers test for it, and after a failure
// `out` may hold the part before the bad character.
bool Narrow(std::wstring_view text, std::string& out) {
    out.clear();
    for (wchar_t c : text) {
        if (c < 0x20 || c > 0x7E) return false;
        out += char(c);
    }
    return true;
}

InspectorParse Refused(std::wstring message) { return InspectorParse{{}, std::move(message)}; }
InspectorParse Accepted(std::vector<uint8_t> bytes) { return InspectorParse{std::move(bytes), {}}; }

std::wstring CodePointText(char32_t c) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", unsigned(c));
    std::wstring text = Widen(hex);
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    // Control characters, surrogates and values above U+10FFFF are shown by number alone. 0x41
    // gives "U+0041 A", while 0x0A gives just "U+000A".
    const bool drawable = !control && !(c >= 0xD800 && c < 0xE000) && c <= 0x10FFFF;
    if (drawable) {
        text += L' ';
        AppendCodePoint(text, c);
    }
    return text;
}

}  // namespace inspect

using namespace inspect;

namespace {

// The number is the length in bytes that InspectorValueLength reports for rows of fixed size. The
// text and LEB128 rows get their length from the data instead. The first row also serves as the
// fallback of InspectorRowOf.
constexpr InspectorRowInfo kRows[] = {
    {InspectorType::Int8, L"8-bit signed", 1, false},
    {InspectorType::UInt8, L"8-bit unsigned", 1, false},
    {InspectorType::Int16, L"16-bit signed", 2, true},
    {InspectorType::UInt16, L"16-bit unsigned", 2, true},
    {InspectorType::Int24, L"24-bit signed", 3, true},
    {InspectorType::UInt24, L"24-bit unsigned", 3, true},
    {InspectorType::Int32, L"32-bit signed", 4, true},
    {InspectorType::UInt32, L"32-bit unsigned", 4, true},
    {InspectorType::Int48, L"48-bit signed", 6, true},
    {InspectorType::UInt48, L"48-bit unsigned", 6, true},
    {InspectorType::Int64, L"64-bit signed", 8, true},
    {InspectorType::UInt64, L"64-bit unsigned", 8, true},
    {InspectorType::Binary8, L"Binary", 1, false},
    {InspectorType::Octal8, L"Octal", 1, false},
    {InspectorType::Hex8, L"Hexadecimal", 1, false},
    {InspectorType::Half, L"Half float (16-bit)", 2, true},
    {InspectorType::Single, L"Float (32-bit)", 4, true},
    {InspectorType::Double, L"Double (64-bit)", 8, true},
    {InspectorType::Character, L"Character", 1, false},
    {InspectorType::Utf8, L"UTF-8", 4, false},
    {InspectorType::Utf16, L"UTF-16", 4, true},
    {InspectorType::TimeT32, L"time_t (32-bit)", 4, true},
    {InspectorType::TimeT64, L"time_t (64-bit)", 8, true},
    {InspectorType::FileTime, L"FILETIME", 8, true},
    {InspectorType::DosDateTime, L"DOS date and time", 4, true},
    {InspectorType::OleDate, L"OLE date", 8, true},
    {InspectorType::Guid, L"GUID", 16, true},
    {InspectorType::Uleb128, L"ULEB128", 10, false},
    {InspectorType::Sleb128, L"SLEB128", 10, false},
};

struct IntegerKind {
    unsigned width;
    bool isSigned;
};

// An empty result means the type is not an integer row; both dispatchers use it as that test
// before they try the other families.
std::optional<IntegerKind> IntegerKindOf(InspectorType type) {
    switch (type) {
    case InspectorType::Int8: return IntegerKind{1, true};
    case InspectorType::UInt8: return IntegerKind{1, false};
    case InspectorType::Int16: return IntegerKind{2, true};
    case InspectorType::UInt16: return IntegerKind{2, false};
    case InspectorType::Int24: return IntegerKind{3, true};
    case InspectorType::UInt24: return IntegerKind{3, false};
    case InspectorType::Int32: return IntegerKind{4, true};
    case InspectorType::UInt32: return IntegerKind{4, false};
    case InspectorType::Int48: return IntegerKind{6, true};
    case InspectorType::UInt48: return IntegerKind{6, false};
    case InspectorType::Int64: return IntegerKind{8, true};
    case InspectorType::UInt64: return IntegerKind{8, false};
    default: return std::nullopt;
    }
}

// A width of 8 is handled apart because shifting a 64-bit value by 64 is undefined. A width of 3
// gives 16777215.
uint64_t MaxUnsigned(unsigned width) { return width >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * width)) - 1; }

int64_t SignExtend(uint64_t value, unsigned width) {
    if (width >= 8) return int64_t(value);
    // Moves the value's sign bit up to bit 63, so that the arithmetic shift back fills the upper
    // bits with it. For a width of 3 the shift is 40, and 0xFFFFFE becomes -2.
    const unsigned shift = 64 - 8 * width;
    return int64_t(value << shift) >> shift;
}

std::wstring DecimalText(int64_t value) { return Widen(std::to_string(value)); }
std::wstring DecimalText(uint64_t value) { return Widen(std::to_string(value)); }

// An integer typed by the user: decimal with an optional sign, or "0x" and
// hex digits (also with a sign). The magnitude is at most 2^64 - 1.
struct TypedInteger {
    bool negative = false;
    // Kept because FitInteger reads an unsigned hex number as a bit pattern, but a decimal one as
    // a value.
    bool hex = false;
    uint64_t magnitude = 0;
};

std::optional<TypedInteger> ParseTypedInteger(std::wstring_view text) {
    std::string s;
    if (!Narrow(TrimSpaces(text), s) || s.empty()) return std::nullopt;
    TypedInteger typed;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') typed.negative = s[i++] == '-';
    // At least one character must follow the prefix. A bare "0x" is therefore read as decimal and
    // refused at the x.
    if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        typed.hex = true;
        i += 2;
    }
    if (i == s.size()) return std::nullopt;
    const unsigned base = typed.hex ? 16 : 10;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = unsigned(c - '0');
        else if (typed.hex && c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
        else if (typed.hex && c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
        else return std::nullopt;
        // Tests for overflow before multiplying, since afterwards the value would have wrapped. In
        // decimal, 1844674407370955161 may still be followed by a 5, which gives 2^64 - 1, but not
        // by a 6.
        if (typed.magnitude > (~uint64_t(0) - digit) / base) return std::nullopt;
        typed.magnitude = typed.magnitude * base + digit;
    }
    return typed;
}

// The typed value as the bits of a width-byte integer, when it fits.
std::optional<uint64_t> FitInteger(const TypedInteger& typed, unsigned width, bool isSigned) {
    const uint64_t max = MaxUnsigned(width);
    if (!isSigned) {
        // A minus sign is refused in an unsigned row unless the number is zero, so "-0" is
        // accepted.
        if (typed.negative && typed.magnitude != 0) return std::nullopt;
        if (typed.magnitude > max) return std::nullopt;
        return typed.magnitude;
    }
    // A hex number without a sign that fills the width is its bit pattern
    // (0xFF in the 8-bit signed row is -1), as the hex column shows it.
    if (typed.hex && !typed.negative) {
        if (typed.magnitude > max) return std::nullopt;
        return typed.magnitude;
    }
    const uint64_t half = max / 2 + 1;  // 2^(bits-1)
    if (typed.negative) {
        // The negative side reaches one further than the positive. In 8 bits half is 128, so -128
        // passes and is stored as 0x80, while a decimal 128 is refused below. A hex number with a
        // minus sign is also treated here, as a value.
        if (typed.magnitude > half) return std::nullopt;
        return (0 - typed.magnitude) & max;
    }
    if (typed.magnitude >= half) return std::nullopt;
    return typed.magnitude;
}

// Builds the limits from the width, so the message agrees with what FitInteger accepts. For 8
// signed bits, 255 / 2 + 1 is 128, which SignExtend turns into -128, and the upper limit is 127.
std::wstring IntegerRangeMessage(unsigned width, bool isSigned) {
    const unsigned bits = 8 * width;
    std::string text = (bits == 8 ? "An " : "A ") + std::to_string(bits) + "-bit " + (isSigned ? "signed" : "unsigned") +
                       " value is from ";
    if (isSigned)
        text += std::to_string(SignExtend(MaxUnsigned(width) / 2 + 1, width)) + " to " +
                std::to_string(MaxUnsigned(width) / 2);
    else
        text += "0 to " + std::to_string(MaxUnsigned(width));
    return Widen(text + ".");
}

std::wstring FormatInteger(const IntegerKind& kind, const InspectorBytes& bytes, bool bigEndian) {
    const Fetch fetch = FetchBytes(bytes, kind.width);
    if (fetch != Fetch::Ok) return FetchText(fetch);
    const uint64_t value = ReadUnsigned(bytes.bytes.data(), kind.width, bigEndian);
    return kind.isSigned ? DecimalText(SignExtend(value, kind.width)) : DecimalText(value);
}

InspectorParse ParseInteger(const IntegerKind& kind, std::wstring_view text, bool bigEndian) {
    const auto typed = ParseTypedInteger(text);
    const auto bits = typed ? FitInteger(*typed, kind.width, kind.isSigned) : std::nullopt;
    // Text that is no number and a number that does not fit end in the same message, which states
    // the range.
    if (!bits) return Refused(IntegerRangeMessage(kind.width, kind.isSigned));
    std::vector<uint8_t> out;
    StoreUnsigned(out, *bits, kind.width, bigEndian);
    return Accepted(std::move(out));
}

// The byte in base 2, 8 or 16, with all its digits.
std::wstring FormatByteDigits(InspectorType type, const InspectorBytes& bytes) {
    const Fetch fetch = FetchBytes(bytes, 1);
    if (fetch != Fetch::Ok) return FetchText(fetch);
    const unsigned b = bytes.bytes[0];
    char text[16];
    if (type == InspectorType::Binary8) {
        // Writes bit 7 first. The byte 0xA5 reads 10100101 here, 245 in octal and A5 in
        // hexadecimal.
        for (int i = 0; i < 8; ++i) text[i] = char('0' + ((b >> (7 - i)) & 1));
        text[8] = 0;
    } else if (type == InspectorType::Octal8) {
        std::snprintf(text, sizeof text, "%03o", b);
    } else {
        std::snprintf(text, sizeof text, "%02X", b);
    }
    return Widen(text);
}

// Leading zeros may be left out or added: "101" in the binary row is 5. The hexadecimal row also
// takes a 0x prefix.
InspectorParse ParseByteDigits(InspectorType type, std::wstring_view text) {
    const unsigned base = type == InspectorType::Binary8 ? 2 : type == InspectorType::Octal8 ? 8 : 16;
    const wchar_t* message = base == 2   ? L"A binary byte is from 00000000 to 11111111."
                             : base == 8 ? L"An octal byte is from 000 to 377."
                                         : L"A hexadecimal byte is from 00 to FF.";
    std::string s;
    if (!Narrow(TrimSpaces(text), s)) return Refused(message);
    if (base == 16 && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.erase(0, 2);
    if (s.empty()) return Refused(message);
    unsigned value = 0;
    for (char c : s) {
        unsigned digit;
        if (c >= '0' && c <= '9') digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f') digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = unsigned(c - 'A' + 10);
        else return Refused(message);
        // The digit tests above accept hex digits for all three bases, so this is what refuses an
        // 8 in octal or a 2 in binary.
        if (digit >= base) return Refused(message);
        value = value * base + digit;
        // Checked after each digit, so a long input stops before the value can overflow. Octal 377
        // is 255 and passes; 400 is 256 and does not.
        if (value > 255) return Refused(message);
    }
    return Accepted({uint8_t(value)});
}

constexpr wchar_t kGuidMessage[] = L"A GUID is written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, each X a hex digit.";

// The GUID's 16 bytes in the order of the registry form's digits: in the
// little-endian column the first three fields are stored reversed.
constexpr unsigned kGuidLittleOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

std::wstring FormatGuid(const InspectorBytes& bytes, bool bigEndian) {
    const Fetch fetch = FetchBytes(bytes, 16);
    if (fetch != Fetch::Ok) return FetchText(fetch);
    std::string text = "{";
    for (unsigned i = 0; i < 16; ++i) {
        // Dashes go before bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 digits.
        // In the little-endian column the leading bytes 33 22 11 00 print as 00112233.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", bytes.bytes[bigEndian ? i : kGuidLittleOrder[i]]);
        text += hex;
    }
    return Widen(text + "}");
}

InspectorParse ParseGuid(std::wstring_view text, bool bigEndian) {
    std::string s;
    if (!Narrow(TrimSpaces(text), s)) return Refused(kGuidMessage);
    if (!s.empty() && s.front() == '{') {
        // The braces may be left out, but an opening one needs its partner. A lone "{" fails here
        // too, so the length minus 2 below cannot go under zero.
        if (s.back() != '}') return Refused(kGuidMessage);
        s = s.substr(1, s.size() - 2);
    }
    // 32 digits and 4 dashes. With this length fixed, the loop below stays inside the text and
    // fills exactly 16 bytes.
    if (s.size() != 36) return Refused(kGuidMessage);
    uint8_t digits[16];
    unsigned n = 0;
    for (size_t i = 0; i < s.size(); i += 2) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-') return Refused(kGuidMessage);
            // Steps over the dash, so that the pair of digits behind it is read in the same round.
            ++i;
        }
        unsigned b = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = s[k];
            unsigned d;
            if (c >= '0' && c <= '9') d = unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
            else return Refused(kGuidMessage);
            b = b * 16 + d;
        }
        digits[n++] = uint8_t(b);
    }
    std::vector<uint8_t> out(16);
    // The table only swaps places in pairs, so it serves both directions: writing through it
    // undoes what FormatGuid did when reading.
    for (unsigned i = 0; i < 16; ++i) out[bigEndian ? i : kGuidLittleOrder[i]] = digits[i];
    return Accepted(std::move(out));
}

// Both LEB128 rows hold 64-bit values, so at most 10 bytes.
constexpr unsigned kMaxLebBytes = 10;

// The value and length count only if fetch is Ok and fits is true. A read that ends early leaves
// the bits gathered so far in place.
struct LebRead {
    Fetch fetch = Fetch::Ok;
    bool fits = true;
    unsigned length = 0;
    uint64_t bits = 0;
};

// Each byte adds seven bits, lowest first, and its top bit says that another follows. E5 8E 26
// gives 101 + 1792 + 622592 = 624485 with a length of 3.
LebRead ReadLeb(const InspectorBytes& bytes, bool isSigned) {
    LebRead read;
    unsigned shift = 0;
    for (unsigned i = 0;; ++i) {
        // Reached when the tenth byte still announces another one. Stopping here also keeps the
        // shift below 64.
        if (i == kMaxLebBytes) {
            read.fits = false;
            return read;
        }
        // Asks for one more byte at a time, as the length is not known beforehand. Asking for ten
        // at once would blank a short number near the end of the data.
        read.fetch = FetchBytes(bytes, i + 1);
        if (read.fetch != Fetch::Ok) return read;
        const uint8_t b = bytes.bytes[i];
        read.bits |= uint64_t(b & 0x7F) << shift;
        if (i == kMaxLebBytes - 1) {
            // The tenth byte holds bit 63 only; for SLEB128 its other bits are
            // that bit's sign extension.
            const uint8_t payload = b & 0x7F;
            if (isSigned ? !(payload == 0 || payload == 0x7F) : payload > 1) read.fits = false;
        }
        shift += 7;
        if (!(b & 0x80)) {
            read.length = i + 1;
            // Bit 6 of the last byte is the sign, copied into all bits above. The single byte 7F
            // becomes -1. With ten bytes the shift would be 70, which is undefined, and bit 63 is
            // already set from the data.
            if (isSigned && shift < 64 && (b & 0x40)) read.bits |= ~uint64_t(0) << shift;
            return read;
        }
    }
}

std::wstring FormatLeb(const InspectorBytes& bytes, bool isSigned) {
    const LebRead read = ReadLeb(bytes, isSigned);
    if (read.fetch != Fetch::Ok) return FetchText(read.fetch);
    // Tested after the fetch result, because fits stays true when bytes are missing. Encodings
    // longer than needed are accepted: 80 00 shows as 0 with 2 bytes.
    if (!read.fits) return L"out of range";
    std::wstring text = isSigned ? DecimalText(int64_t(read.bits)) : DecimalText(read.bits);
    text += read.length == 1 ? L" (1 byte)" : L" (" + DecimalText(uint64_t(read.length)) + L" bytes)";
    return text;
}

InspectorParse ParseLeb(std::wstring_view text, bool isSigned) {
    const auto typed = ParseTypedInteger(text);
    // Uses the 64-bit integer rules, so in the signed row 0xFFFFFFFFFFFFFFFF is the pattern of -1
    // and is stored as the single byte 7F.
    const auto bits = typed ? FitInteger(*typed, 8, isSigned) : std::nullopt;
    if (!bits)
        return Refused(isSigned ? L"An SLEB128 value is from -9223372036854775808 to 9223372036854775807."
                                : L"A ULEB128 value is from 0 to 18446744073709551615.");
    std::vector<uint8_t> out;
    uint64_t value = *bits;
    for (;;) {
        const uint8_t low = uint8_t(value & 0x7F);
        // The signed shift keeps the sign, so a negative value ends at all ones instead of having
        // zeros moved in.
        value = isSigned ? uint64_t(int64_t(value) >> 7) : value >> 7;
        // A signed number may stop only when the rest equals the sign that ReadLeb will take from
        // bit 6. For 64 the low part is 0x40 and the rest is 0, but 40 alone would read as -64, so
        // C0 00 is written.
        const bool done = isSigned ? ((value == 0 && !(low & 0x40)) || (value == ~uint64_t(0) && (low & 0x40)))
                                   : value == 0;
        // The end is tested after a byte was formed, so zero still gives one byte.
        out.push_back(done ? low : uint8_t(low | 0x80));
        if (done) break;
    }
    return Accepted(std::move(out));
}

bool IsFloat(InspectorType type) {
    return type == InspectorType::Half || type == InspectorType::Single || type == InspectorType::Double;
}

bool IsTime(InspectorType type) {
    return type == InspectorType::TimeT32 || type == InspectorType::TimeT64 || type == InspectorType::FileTime ||
           type == InspectorType::DosDateTime || type == InspectorType::OleDate;
}

bool IsText(InspectorType type) {
    return type == InspectorType::Character || type == InspectorType::Utf8 || type == InspectorType::Utf16;
}

}  // namespace

std::span<const InspectorRowInfo> InspectorRows() { return kRows; }

const InspectorRowInfo& InspectorRowOf(InspectorType type) {
    for (const auto& row : kRows)
        if (row.type == type) return row;
    // An unlisted type gets the first row, so the returned reference is valid for any argument.
    return kRows[0];
}

std::wstring FormatInspectorValue(InspectorType type, const InspectorBytes& bytes, bool bigEndian,
                                  const CharsetTable& charset) {
    if (const auto kind = IntegerKindOf(type)) return FormatInteger(*kind, bytes, bigEndian);
    if (IsFloat(type)) return FormatFloatRow(type, bytes, bigEndian);
    if (IsTime(type)) return FormatTimeRow(type, bytes, bigEndian);
    if (IsText(type)) return FormatTextRow(type, bytes, bigEndian, charset);
    switch (type) {
    case InspectorType::Binary8:
    case InspectorType::Octal8:
    case InspectorType::Hex8: return FormatByteDigits(type, bytes);
    case InspectorType::Guid: return FormatGuid(bytes, bigEndian);
    case InspectorType::Uleb128: return FormatLeb(bytes, false);
    case InspectorType::Sleb128: return FormatLeb(bytes, true);
    default: return L"";
    }
}

// Returns how many bytes the value takes up, or 0 if it cannot be read in full. The LEB128 rows
// use the same ReadLeb as the display, so the length matches the one in the text. A GUID with only
// 10 bytes available gives 0.
unsigned InspectorValueLength(InspectorType type, const InspectorBytes& bytes, bool bigEndian) {
    if (IsText(type)) return TextRowLength(type, bytes, bigEndian);
    if (type == InspectorType::Uleb128 || type == InspectorType::Sleb128) {
        const LebRead read = ReadLeb(bytes, type == InspectorType::Sleb128);
        return read.fetch == Fetch::Ok && read.fits ? read.length : 0;
    }
    const unsigned width = InspectorRowOf(type).width;
    return FetchBytes(bytes, width) == Fetch::Ok ? width : 0;
}

std::optional<int64_t> InspectorFileTime(InspectorType type, const InspectorBytes& bytes, bool bigEndian) {
    // Rows that are not times have no ticks, so they are turned away before the time family is
    // asked.
    if (!IsTime(type)) return std::nullopt;
    return TimeRowTicks(type, bytes, bigEndian);
}

// Tests the families in the same order as FormatInspectorValue. The byte-digit and LEB128 rows
// take no byte order, as their bytes are the same in both columns.
InspectorParse ParseInspectorValue(InspectorType type, std::wstring_view text, bool bigEndian,
                                   const CharsetTable& charset) {
    if (const auto kind = IntegerKindOf(type)) return ParseInteger(*kind, text, bigEndian);
    if (IsFloat(type)) return ParseFloatRow(type, text, bigEndian);
    if (IsTime(type)) return ParseTimeRow(type, text, bigEndian);
    if (IsText(type)) return ParseTextRow(type, text, bigEndian, charset);
    switch (type) {
    case InspectorType::Binary8:
    case InspectorType::Octal8:
    case InspectorType::Hex8: return ParseByteDigits(type, text);
    case InspectorType::Guid: return ParseGuid(text, bigEndian);
    case InspectorType::Uleb128: return ParseLeb(text, false);
    case InspectorType::Sleb128: return ParseLeb(text, true);
    default: return Refused(L"");
    }
}
