// The text rows: the byte in the editor's character set, the UTF-8 sequence
// and the UTF-16 code unit or surrogate pair starting at the caret.
#include "inspectparts.h"

namespace inspect {
namespace {

// The messages for text a row refuses. ParseTextRow returns one of them and no bytes.
constexpr wchar_t kCharsetMessage[] = L"A character here is one character of the editor's character set.";
constexpr wchar_t kUtf8Message[] = L"A UTF-8 character is one character from U+0000 to U+10FFFF, not a surrogate.";
constexpr wchar_t kUtf16Message[] = L"A UTF-16 character is one character from U+0000 to U+10FFFF, not a surrogate.";

// The upper bound is exclusive: D800 to DBFF open a pair and DC00 to DFFF close one.
bool IsSurrogate(char32_t c) { return c >= 0xD800 && c < 0xE000; }

// The default state, fetch Ok with valid false, already means "invalid", so the decoders return it
// unchanged on a bad sequence. The code and length count only when valid is set; a fetch other
// than Ok takes precedence over both.
struct Decoded {
    Fetch fetch = Fetch::Ok;
    bool valid = false;
    char32_t code = 0;
    unsigned length = 0;
};

// A strict UTF-8 decoder: no overlong forms, no surrogates, nothing past
// U+10FFFF. A byte that cannot continue the sequence makes it invalid even
// when later bytes are missing.
Decoded DecodeUtf8(const InspectorBytes& bytes) {
    Decoded out;
    out.fetch = FetchBytes(bytes, 1);
    if (out.fetch != Fetch::Ok) return out;
    const uint8_t lead = bytes.bytes[0];
    unsigned length;
    char32_t code;
    // C0 and C1 could only start overlong forms, and F5 and up would pass U+10FFFF, so neither is
    // accepted as a lead. C3 gives length 2 and the starting bits 3.
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead < 0x80) length = 1, code = lead;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    else return out;
    // Only the second byte needs a narrower range. After E0 a byte below A0 would encode less than
    // U+0800, and after F0 one below 90 less than U+10000, both overlong; after ED a byte above 9F
    // would give a surrogate, and after F4 one above 8F would pass U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    else if (lead == 0xED) high = 0x9F;
    else if (lead == 0xF0) low = 0x90;
    else if (lead == 0xF4) high = 0x8F;
    // Fetching one byte more per step lets a bad byte end the loop before a later missing one is
    // asked for. For C3 A9 the code goes from 3 to 3 * 64 + 0x29 = 0xE9.
    for (unsigned i = 1; i < length; ++i) {
        out.fetch = FetchBytes(bytes, i + 1);
        if (out.fetch != Fetch::Ok) return out;
        const uint8_t b = bytes.bytes[i];
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return out;
        code = (code << 6) | (b & 0x3F);
    }
    out.valid = true;
    out.code = code;
    out.length = length;
    return out;
}

Decoded DecodeUtf16(const InspectorBytes& bytes, bool bigEndian) {
    Decoded out;
    out.fetch = FetchBytes(bytes, 2);
    if (out.fetch != Fetch::Ok) return out;
    const char32_t first = char32_t(ReadUnsigned(bytes.bytes.data(), 2, bigEndian));
    if (!IsSurrogate(first)) {
        out.valid = true;
        out.code = first;
        out.length = 2;
        return out;
    }
    // A low surrogate cannot come first, so this is invalid whether or not two more bytes exist.
    if (first >= 0xDC00) return out;
    out.fetch = FetchBytes(bytes, 4);
    if (out.fetch != Fetch::Ok) return out;
    const char32_t second = char32_t(ReadUnsigned(bytes.bytes.data() + 2, 2, bigEndian));
    if (second < 0xDC00 || second >= 0xE000) return out;
    out.valid = true;
    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    out.code = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    out.length = 4;
    return out;
}

std::wstring DecodedText(const Decoded& decoded) {
    if (decoded.fetch != Fetch::Ok) return FetchText(decoded.fetch);
    return decoded.valid ? CodePointText(decoded.code) : L"invalid";
}

// One character typed as itself, or as the row shows it: "U+00E9" or
// "U+00E9 é" (the character must then be that code point).
std::optional<char32_t> ParseOneCharacter(std::wstring_view text) {
    // Nothing is trimmed here, because a lone space is itself a character that can be typed.
    const std::u32string points = CodePoints(text);
    if (points.size() == 1) return points[0];
    if (points.size() < 3 || points[0] != U'U' || points[1] != U'+') return std::nullopt;
    size_t i = 2;
    char32_t code = 0;
    // Stopping at index 9 reads at most seven digits, so code cannot overflow, and a seventh digit
    // is still counted and refused below.
    for (; i < points.size() && i < 9; ++i) {
        const char32_t c = points[i];
        unsigned digit;
        if (c >= U'0' && c <= U'9') digit = unsigned(c - U'0');
        else if (c >= U'a' && c <= U'f') digit = unsigned(c - U'a' + 10);
        else if (c >= U'A' && c <= U'F') digit = unsigned(c - U'A' + 10);
        else break;
        code = code * 16 + digit;
    }
    const size_t hexDigits = i - 2;
    if (hexDigits < 4 || hexDigits > 6 || code > 0x10FFFF) return std::nullopt;
    if (i == points.size()) return code;
    // Exactly a space and the same character may follow. U+0020 as shown ends in two spaces and
    // passes too.
    if (points.size() == i + 2 && points[i] == U' ' && points[i + 1] == code) return code;
    return std::nullopt;
}

}  // namespace

std::wstring FormatTextRow(InspectorType type, const InspectorBytes& bytes, bool bigEndian,
                           const CharsetTable& charset) {
    if (type == InspectorType::Utf8) return DecodedText(DecodeUtf8(bytes));
    if (type == InspectorType::Utf16) return DecodedText(DecodeUtf16(bytes, bigEndian));
    const Fetch fetch = FetchBytes(bytes, 1);
    if (fetch != Fetch::Ok) return FetchText(fetch);
    const uint8_t b = bytes.bytes[0];
    const char32_t c = charset[b];
    // A zero entry means the byte has no character, except for byte 0, where it is U+0000 itself.
    if ((c == 0 && b != 0) || c > 0x10FFFF || IsSurrogate(c)) return L"none";
    return CodePointText(c);
}

unsigned TextRowLength(InspectorType type, const InspectorBytes& bytes, bool bigEndian) {
    if (type == InspectorType::Character) return FetchBytes(bytes, 1) == Fetch::Ok ? 1 : 0;
    // The same decoders as in FormatTextRow, so the length agrees with the character shown: 1 to 4
    // for UTF-8, 2 or 4 for UTF-16.
    const Decoded decoded = type == InspectorType::Utf8 ? DecodeUtf8(bytes) : DecodeUtf16(bytes, bigEndian);
    return decoded.fetch == Fetch::Ok && decoded.valid ? decoded.length : 0;
}

InspectorParse ParseTextRow(InspectorType type, std::wstring_view text, bool bigEndian,
                            const CharsetTable& charset) {
    const auto code = ParseOneCharacter(text);
    if (type == InspectorType::Character) {
        // Zero also marks bytes without a character, so U+0000 is looked up only when byte 0
        // really maps to it; otherwise it would match the first unmapped byte. Where several bytes
        // share a character, the lowest is written.
        if (code && (*code != 0 || charset[0] == 0)) {
            for (unsigned b = 0; b < 256; ++b)
                if (charset[b] == *code) return Accepted({uint8_t(b)});
        }
        return Refused(kCharsetMessage);
    }
    // ParseOneCharacter lets "U+D800" through, so surrogates are turned away here.
    if (!code || IsSurrogate(*code) || *code > 0x10FFFF)
        return Refused(type == InspectorType::Utf8 ? kUtf8Message : kUtf16Message);
    const char32_t c = *code;
    std::vector<uint8_t> out;
    if (type == InspectorType::Utf16) {
        if (c < 0x10000) {
            StoreUnsigned(out, c, 2, bigEndian);
        } else {
            // The high surrogate comes first in either byte order; bigEndian only orders the bytes
            // within each unit. U+1F600 leaves 0xF600, which splits into D83D and DE00.
            StoreUnsigned(out, 0xD800 + ((c - 0x10000) >> 10), 2, bigEndian);
            StoreUnsigned(out, 0xDC00 + ((c - 0x10000) & 0x3FF), 2, bigEndian);
        }
    } else if (c < 0x80) {
        out = {uint8_t(c)};
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9: the top five bits go in the lead byte, the low six in the next.
        out = {uint8_t(0xC0 | (c >> 6)), uint8_t(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC.
        out = {uint8_t(0xE0 | (c >> 12)), uint8_t(0x80 | ((c >> 6) & 0x3F)), uint8_t(0x80 | (c & 0x3F))};
    } else {
        // U+1F600 becomes F0 9F 98 80.
        out = {uint8_t(0xF0 | (c >> 18)), uint8_t(0x80 | ((c >> 12) & 0x3F)), uint8_t(0x80 | ((c >> 6) & 0x3F)),
               uint8_t(0x80 | (c & 0x3F))};
    }
    return Accepted(std::move(out));
}

}  // namespace inspect
