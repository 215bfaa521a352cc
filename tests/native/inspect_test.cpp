// The data inspector's rows: texts checked against independent decoders,
// typed values turned back into the same bytes, refusals, and random input.
#include "inspector/inspect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

namespace {

// One input of the table: the bytes as pairs of hex digits, and the two counts that go into
// InspectorBytes as they are. The counts stand apart from the length of the text, so an entry can
// hold bytes that a formatter must not use.
struct TableBytes {
    const char* hex;
    unsigned available;
    unsigned readable;
};

// One expected text. It refers to its input by index into kTableBytes, so many types and both byte
// orders can share the same bytes.
struct TableRow {
    unsigned bytesIndex;
    InspectorType type;
    bool bigEndian;
    const char* expected;  // UTF-8
};

#include "inspector_table.inc"

// UTF-8 to the platform's wide text (pairs where wchar_t is 16 bits).
std::wstring Wide(const char* utf8) {
    std::wstring out;
    // Read as unsigned, because plain char may be signed and a lead byte such as 0xE2 would then
    // be negative and pass the test for ASCII.
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s) {
        char32_t c;
        int extra;
        // The lead byte gives the top bits and the number of bytes that follow. E2 82 AC starts
        // with 2, becomes 0x82 and then 0x20AC. Nothing is validated here, so the text must be
        // well-formed UTF-8: a sequence cut short would carry the loop past the terminator.
        if (*s < 0x80) c = *s, extra = 0;
        else if (*s < 0xE0) c = *s & 0x1F, extra = 1;
        else if (*s < 0xF0) c = *s & 0x0F, extra = 2;
        else c = *s & 0x07, extra = 3;
        ++s;
        for (int i = 0; i < extra; ++i) c = (c << 6) | (*s++ & 0x3F);
        // U+1F600 less 0x10000 is 0xF600: its upper ten bits give 0xD83D and its lower ten 0xDE00.
        // Where wchar_t is wider the character is added whole, as the code under test is expected
        // to do too, since the results are compared.
        if (sizeof(wchar_t) == 2 && c > 0xFFFF) {
            out += wchar_t(0xD800 + ((c - 0x10000) >> 10));
            out += wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += wchar_t(c);
        }
    }
    return out;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\u%04X", unsigned(c));
            out += hex;
        }
    }
    return out;
}

// Copies at most 16 bytes, the size of the array, but takes both counts as given. A table entry
// can thus state counts that differ from the number of bytes it supplies.
InspectorBytes BytesOf(const std::vector<uint8_t>& data, unsigned available, unsigned readable) {
    InspectorBytes bytes;
    std::copy(data.begin(), data.begin() + std::min<size_t>(data.size(), 16), bytes.bytes.begin());
    bytes.available = available;
    bytes.readable = readable;
    return bytes;
}

// The common case where the whole vector is both available and readable. Pass at most 16 bytes,
// because the counts are not cut down with the copy.
InspectorBytes BytesOf(const std::vector<uint8_t>& data) {
    return BytesOf(data, unsigned(data.size()), unsigned(data.size()));
}

// Takes two digits at a time and drops a single digit left at the end. The second character is
// looked at only if the first is not the terminator, so the loop can't step over the end. A pair
// that starts with a non-hex letter makes std::stoi throw, which fails the test.
std::vector<uint8_t> FromHex(const char* hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out.push_back(uint8_t(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

// The array is zeroed before the copy, so bytes beyond the end of kTableCharset, if it is shorter,
// would map to 0.
CharsetTable TableCharset() {
    CharsetTable charset{};
    std::copy(std::begin(kTableCharset), std::end(kTableCharset), charset.begin());
    return charset;
}

// Builds the failure message that identifies a case: the type's name, byte order, bytes and both
// counts. The bytes are written in the form FromHex reads, so a failing input can be pasted back
// into a test.
std::string Describe(InspectorType type, bool bigEndian, const std::vector<uint8_t>& data, unsigned available,
                     unsigned readable) {
    std::string text = Narrow(InspectorRowOf(type).name) + (bigEndian ? " (big-endian)" : "") + " of ";
    for (uint8_t b : data) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", b);
        text += hex;
    }
    return text + " available " + std::to_string(available) + " readable " + std::to_string(readable);
}

// Tells a value from the texts a row shows when it has none. The table test uses it to skip rows
// that can't be typed back, and the fuzz tests hold it against the value length and the parser's
// result.
bool ShowsValue(const std::string& text) {
    return !(text.empty() || text == "??" || text == "invalid" || text == "out of range" || text == "none");
}

// The rows whose text names exactly one byte string: typing the text back
// must give those bytes. An OLE date is shown to the millisecond only.
bool TextIsExact(InspectorType type) { return type != InspectorType::OleDate; }

TEST(InspectorRows, EveryTypeOnceWithItsWidth) {
    std::set<InspectorType> seen;
    for (const auto& row : InspectorRows()) {
        // A type listed twice fails here, because insert reports that the set already holds it.
        EXPECT_TRUE(seen.insert(row.type).second);
        // Addresses are compared, so the lookup must return the very entry of the list and not an
        // equal copy.
        EXPECT_EQ(&InspectorRowOf(row.type), &row);
        EXPECT_GE(row.width, 1u);
        EXPECT_LE(row.width, 16u);
        // Byte order matters only for rows wider than one byte, and not for UTF-8 and the two
        // LEB128 rows, whose encodings fix the order of their bytes. The fuzz tests rely on this
        // flag to check that such rows ignore the order.
        EXPECT_EQ(row.ordered, row.width > 1 && row.type != InspectorType::Utf8 && row.type != InspectorType::Uleb128 &&
                                   row.type != InspectorType::Sleb128)
            << Narrow(row.name);
    }
    // Counts the enumerators from the last one, Sleb128, taking the values to run from 0 without
    // gaps. A type added after it makes this line fail until the line names the new last type.
    EXPECT_EQ(seen.size(), size_t(InspectorType::Sleb128) + 1);
}

TEST(InspectorFormat, MatchesIndependentDecoders) {
    const CharsetTable charset = TableCharset();
    for (const auto& row : kTableRows) {
        const TableBytes& source = kTableBytes[row.bytesIndex];
        const auto data = FromHex(source.hex);
        const auto bytes = BytesOf(data, source.available, source.readable);
        // The expected text comes from the table, not from the parser, so an error shared by
        // formatter and parser can't hide here as it could in a round trip.
        EXPECT_EQ(Narrow(FormatInspectorValue(row.type, bytes, row.bigEndian, charset)), Narrow(Wide(row.expected)))
            << Describe(row.type, row.bigEndian, data, source.available, source.readable);
    }
}

TEST(InspectorParse, ShownTextsGiveBackTheirBytes) {
    const CharsetTable charset = TableCharset();
    for (const auto& row : kTableRows) {
        if (!ShowsValue(row.expected)) continue;
        const TableBytes& source = kTableBytes[row.bytesIndex];
        const auto data = FromHex(source.hex);
        const auto shown = BytesOf(data, source.available, source.readable);
        const std::wstring text = Wide(row.expected);
        const std::string where = Describe(row.type, row.bigEndian, data, source.available, source.readable);
        const InspectorParse parsed = ParseInspectorValue(row.type, text, row.bigEndian, charset);
        // Stops the test at the first refusal, since the checks below need parsed bytes.
        ASSERT_TRUE(parsed.error.empty()) << where << ": " << Narrow(parsed.error);
        // A row may use fewer bytes than the input holds, as a three-byte UTF-8 character in a
        // longer input does. Only that many leading bytes can come back from the text.
        const unsigned length = InspectorValueLength(row.type, shown, row.bigEndian);
        if (TextIsExact(row.type)) {
            EXPECT_EQ(parsed.bytes, std::vector<uint8_t>(data.begin(), data.begin() + length)) << where;
        }
        // The parsed bytes stand alone here, with nothing behind them, and must still show the
        // same text. This holds for OLE dates too, whose bytes are not compared above.
        EXPECT_EQ(Narrow(FormatInspectorValue(row.type, BytesOf(parsed.bytes), row.bigEndian, charset)), Narrow(text))
            << where;
    }
}

// The edges of every row, typed, in both byte orders: the text comes back
// unchanged and typing it again gives the same bytes.
TEST(InspectorParse, BoundaryValuesRoundTrip) {
    // Each text must be written exactly as the formatter shows it, because it is compared with the
    // output unchanged. Other spellings that the parser takes belong in AcceptedForms. The NaN
    // cases keep sign and payload, and a LEB128 text keeps its byte count, so "5 (3 bytes)" comes
    // back padded and not in its shortest form of one byte.
    const struct {
        InspectorType type;
        const char* text;  // UTF-8
    } cases[] = {
        {InspectorType::Int8, "-128"}, {InspectorType::Int8, "127"}, {InspectorType::Int8, "-1"},
        {InspectorType::Int8, "0"}, {InspectorType::UInt8, "255"}, {InspectorType::UInt8, "0"},
        {InspectorType::Int16, "-32768"}, {InspectorType::Int16, "32767"}, {InspectorType::UInt16, "65535"},
        {InspectorType::Int24, "-8388608"}, {InspectorType::Int24, "8388607"}, {InspectorType::UInt24, "16777215"},
        {InspectorType::Int32, "-2147483648"}, {InspectorType::UInt32, "4294967295"},
        {InspectorType::Int48, "-140737488355328"}, {InspectorType::Int48, "140737488355327"},
        {InspectorType::UInt48, "281474976710655"}, {InspectorType::Int64, "-9223372036854775808"},
        {InspectorType::Int64, "9223372036854775807"}, {InspectorType::Int64, "-1"},
        {InspectorType::UInt64, "18446744073709551615"}, {InspectorType::UInt64, "0"},
        {InspectorType::Binary8, "00000000"}, {InspectorType::Binary8, "11111111"},
        {InspectorType::Octal8, "000"}, {InspectorType::Octal8, "377"},
        {InspectorType::Hex8, "00"}, {InspectorType::Hex8, "FF"},
        {InspectorType::Half, "65504"}, {InspectorType::Half, "-65504"}, {InspectorType::Half, "6e-08"},
        {InspectorType::Half, "-0"}, {InspectorType::Half, "0"}, {InspectorType::Half, "inf"},
        {InspectorType::Half, "-inf"}, {InspectorType::Half, "NaN (0x7e00)"}, {InspectorType::Half, "NaN (0xfc01)"},
        {InspectorType::Half, "-1"}, {InspectorType::Half, "6.104e-05"},
        {InspectorType::Single, "3.4028235e+38"}, {InspectorType::Single, "-3.4028235e+38"},
        {InspectorType::Single, "1e-45"}, {InspectorType::Single, "1.1754944e-38"}, {InspectorType::Single, "-0"},
        {InspectorType::Single, "inf"}, {InspectorType::Single, "-inf"}, {InspectorType::Single, "NaN (0x7fc00000)"},
        {InspectorType::Single, "NaN (0xff800001)"}, {InspectorType::Single, "0.1"},
        {InspectorType::Double, "1.7976931348623157e+308"}, {InspectorType::Double, "-1.7976931348623157e+308"},
        {InspectorType::Double, "5e-324"}, {InspectorType::Double, "2.2250738585072014e-308"},
        {InspectorType::Double, "-0"}, {InspectorType::Double, "inf"}, {InspectorType::Double, "-inf"},
        {InspectorType::Double, "NaN (0x7ff8000000000000)"}, {InspectorType::Double, "NaN (0xfff0000000000001)"},
        {InspectorType::Double, "0.30000000000000004"},
        {InspectorType::Character, "U+0000"}, {InspectorType::Character, "U+20AC \xE2\x82\xAC"},
        {InspectorType::Character, "U+00FF \xC3\xBF"},
        {InspectorType::Utf8, "U+0000"}, {InspectorType::Utf8, "U+007F"}, {InspectorType::Utf8, "U+0080"},
        {InspectorType::Utf8, "U+07FF \xDF\xBF"}, {InspectorType::Utf8, "U+0800 \xE0\xA0\x80"},
        {InspectorType::Utf8, "U+FFFF \xEF\xBF\xBF"}, {InspectorType::Utf8, "U+10000 \xF0\x90\x80\x80"},
        {InspectorType::Utf8, "U+10FFFF \xF4\x8F\xBF\xBF"}, {InspectorType::Utf16, "U+0000"}, {InspectorType::Utf16, "U+D7FF \xED\x9F\xBF"},
        {InspectorType::Utf16, "U+E000 \xEE\x80\x80"}, {InspectorType::Utf16, "U+10FFFF \xF4\x8F\xBF\xBF"},
        {InspectorType::TimeT32, "1901-12-13 20:45:52"}, {InspectorType::TimeT32, "2038-01-19 03:14:07"},
        {InspectorType::TimeT32, "1970-01-01 00:00:00"}, {InspectorType::TimeT32, "1969-12-31 23:59:59"},
        {InspectorType::TimeT64, "0001-01-01 00:00:00"}, {InspectorType::TimeT64, "9999-12-31 23:59:59"},
        {InspectorType::FileTime, "1601-01-01 00:00:00"}, {InspectorType::FileTime, "1601-01-01 00:00:00.0000001"},
        {InspectorType::FileTime, "9999-12-31 23:59:59.9999999"}, {InspectorType::FileTime, "2024-02-29 12:00:00"},
        {InspectorType::DosDateTime, "1980-01-01 00:00:00"}, {InspectorType::DosDateTime, "2107-12-31 23:59:58"},
        {InspectorType::DosDateTime, "2000-02-29 13:37:42"},
        {InspectorType::OleDate, "0100-01-01 00:00:00"}, {InspectorType::OleDate, "0100-01-01 23:59:59.999"},
        {InspectorType::OleDate, "9999-12-31 23:59:59.999"}, {InspectorType::OleDate, "1899-12-30 00:00:00"},
        {InspectorType::OleDate, "1899-12-29 06:00:00"}, {InspectorType::OleDate, "1899-12-30 12:00:00"},
        {InspectorType::OleDate, "2024-05-06 07:08:09.123"},
        {InspectorType::Guid, "{00000000-0000-0000-0000-000000000000}"},
        {InspectorType::Guid, "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"},
        {InspectorType::Guid, "{00112233-4455-6677-8899-AABBCCDDEEFF}"},
        {InspectorType::Uleb128, "0 (1 byte)"}, {InspectorType::Uleb128, "127 (1 byte)"},
        {InspectorType::Uleb128, "128 (2 bytes)"}, {InspectorType::Uleb128, "18446744073709551615 (10 bytes)"},
        {InspectorType::Sleb128, "-1 (1 byte)"}, {InspectorType::Sleb128, "-64 (1 byte)"},
        {InspectorType::Sleb128, "63 (1 byte)"}, {InspectorType::Sleb128, "64 (2 bytes)"},
        {InspectorType::Sleb128, "-9223372036854775808 (10 bytes)"},
        {InspectorType::Sleb128, "9223372036854775807 (10 bytes)"}, {InspectorType::Uleb128, "5 (3 bytes)"},
        {InspectorType::Sleb128, "-1 (10 bytes)"}, {InspectorType::Uleb128, "0 (10 bytes)"},
    };
    CharsetTable charset{};
    // Each byte stands for the character of the same number, except that 0x80 is the euro sign.
    // Without that entry the case "U+20AC" would have no byte and be refused.
    for (unsigned b = 0; b < 256; ++b) charset[b] = b;
    charset[0x80] = 0x20AC;
    for (const auto& c : cases) {
        // Rows without a byte order run through both passes as well and must give the same text in
        // each.
        for (bool bigEndian : {false, true}) {
            const std::wstring text = Wide(c.text);
            const auto where = Narrow(text) + (bigEndian ? " big-endian" : "");
            const InspectorParse first = ParseInspectorValue(c.type, text, bigEndian, charset);
            ASSERT_TRUE(first.error.empty()) << where << ": " << Narrow(first.error);
            // Formats only the bytes just parsed, so a row that needed more than the parser
            // returned would show no value.
            const std::wstring shown = FormatInspectorValue(c.type, BytesOf(first.bytes), bigEndian, charset);
            EXPECT_EQ(Narrow(shown), Narrow(text)) << where;
            EXPECT_EQ(ParseInspectorValue(c.type, shown, bigEndian, charset).bytes, first.bytes) << where;
            // The length must equal what the parser wrote: the full width for fixed rows, and the
            // stated count for padded LEB128, such as 10 for "0 (10 bytes)".
            EXPECT_EQ(InspectorValueLength(c.type, BytesOf(first.bytes), bigEndian), first.bytes.size()) << where;
        }
    }
}

// Goes through all 65536 bit patterns, so both zeros, both infinities, the subnormals and each NaN
// payload are covered. The text must carry enough digits to tell neighbouring values apart.
TEST(InspectorParse, EveryHalfComesBack) {
    const CharsetTable charset{};
    // The counter is wider than 16 bits because a 16-bit one would wrap to 0 and never reach the
    // end value.
    for (uint32_t bits = 0; bits < 0x10000; ++bits) {
        // The low byte goes first, to match the little-endian order asked for below.
        const std::vector<uint8_t> data = {uint8_t(bits), uint8_t(bits >> 8)};
        const std::wstring text = FormatInspectorValue(InspectorType::Half, BytesOf(data), false, charset);
        const InspectorParse parsed = ParseInspectorValue(InspectorType::Half, text, false, charset);
        ASSERT_EQ(parsed.bytes, data) << Narrow(text);
    }
}

TEST(InspectorParse, RandomFloatsComeBack) {
    // The fixed seed repeats the same values in each run, so a failure can be reproduced.
    std::mt19937_64 random(4242);
    const CharsetTable charset{};
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = random();
        for (InspectorType type : {InspectorType::Single, InspectorType::Double}) {
            const unsigned width = InspectorRowOf(type).width;
            std::vector<uint8_t> data(width);
            // Splits the number from its low end, so Single takes the lower 32 of the random bits
            // and Double all 64. Random bits, unlike random numbers, spread over all exponents and
            // now and then hit a NaN.
            for (unsigned k = 0; k < width; ++k) data[k] = uint8_t(bits >> (8 * k));
            const std::wstring text = FormatInspectorValue(type, BytesOf(data), false, charset);
            // Bytes are compared and not numbers: a NaN never equals itself, and -0 equals 0
            // although their bits differ.
            ASSERT_EQ(ParseInspectorValue(type, text, false, charset).bytes, data) << Narrow(text);
        }
    }
}

// Spellings that the parser takes though the formatter may show them otherwise: blanks around a
// number, a plus sign, hex, missing leading zeros, a date without a time. Each is held against
// fixed bytes, not against a second parse.
TEST(InspectorParse, AcceptedForms) {
    CharsetTable charset{};
    for (unsigned b = 0; b < 256; ++b) charset[b] = b;
    // Some bytes worked out: 65519 lies below 65520, the middle between 65504 and the next step,
    // and rounds down to 0x7BFF. Half a second is 5000000 ticks, or 0x4C4B40. The DOS time counts
    // 2-second steps, giving 1, and its date is month 1 times 32 plus day 1, or 0x21. In an OLE
    // date before 1899-12-30 the time adds to the size of the negative day, so six o'clock on the
    // 29th is -1.25. SLEB128 needs a second byte for 64, because bit 6 of the last byte is the
    // sign.
    const struct {
        InspectorType type;
        bool bigEndian;
        const wchar_t* text;
        // The bytes as they would lie in memory, already in the order that bigEndian asks for.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {InspectorType::UInt16, false, L"  0x1234 ", {0x34, 0x12}},
        {InspectorType::UInt16, true, L"0X1234", {0x12, 0x34}},
        {InspectorType::Int8, false, L"0xFF", {0xFF}},  // a hex bit pattern
        {InspectorType::Int8, false, L"-0x80", {0x80}},
        {InspectorType::Int16, false, L"+5", {5, 0}},
        {InspectorType::UInt8, false, L"-0", {0}},
        {InspectorType::Int24, true, L"-2", {0xFF, 0xFF, 0xFE}},
        {InspectorType::Binary8, false, L"101", {5}},
        {InspectorType::Octal8, false, L"17", {15}},
        {InspectorType::Hex8, false, L"0xa", {10}},
        {InspectorType::Hex8, false, L"f", {15}},
        {InspectorType::Half, false, L"1", {0x00, 0x3C}},
        {InspectorType::Half, false, L"65519", {0xFF, 0x7B}},  // still rounds to 65504
        {InspectorType::Half, false, L"1e-9", {0x00, 0x00}},   // rounds to zero
        {InspectorType::Half, false, L"-nan", {0x00, 0xFE}},
        {InspectorType::Single, true, L"NAN", {0x7F, 0xC0, 0x00, 0x00}},
        {InspectorType::Single, false, L"+infinity", {0x00, 0x00, 0x80, 0x7F}},
        {InspectorType::Single, false, L"1e-50", {0, 0, 0, 0}},
        {InspectorType::Double, false, L"-1e-400", {0, 0, 0, 0, 0, 0, 0, 0x80}},
        {InspectorType::Double, true, L".5", {0x3F, 0xE0, 0, 0, 0, 0, 0, 0}},
        {InspectorType::Character, false, L"A", {0x41}},
        {InspectorType::Character, false, L" ", {0x20}},
        {InspectorType::Utf8, false, L"\u00E9", {0xC3, 0xA9}},
        {InspectorType::Utf8, false, L"U+1F600", {0xF0, 0x9F, 0x98, 0x80}},
        {InspectorType::Utf16, true, L"U+1F600", {0xD8, 0x3D, 0xDE, 0x00}},
        {InspectorType::TimeT32, false, L"2024-05-06T07:08:09Z", {0xD9, 0x81, 0x38, 0x66}},
        {InspectorType::TimeT32, false, L"2024-05-06 07:08", {0xD0, 0x81, 0x38, 0x66}},
        {InspectorType::TimeT32, false, L"2024-05-06", {0x80, 0x1D, 0x38, 0x66}},
        {InspectorType::FileTime, false, L"1601-01-01T00:00:00.5", {0x40, 0x4B, 0x4C, 0, 0, 0, 0, 0}},
        {InspectorType::DosDateTime, false, L"1980-01-01 00:00:02", {0x01, 0x00, 0x21, 0x00}},
        {InspectorType::OleDate, false, L"1899-12-31 12:00:00", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {InspectorType::OleDate, false, L"1899-12-29 06:00:00", {0, 0, 0, 0, 0, 0, 0xF4, 0xBF}},
        {InspectorType::Guid, false, L"00112233-4455-6677-8899-aabbccddeeff",
         {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
        {InspectorType::Guid, true, L"{00112233-4455-6677-8899-AABBCCDDEEFF}",
         {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
        {InspectorType::Uleb128, false, L"624485", {0xE5, 0x8E, 0x26}},
        {InspectorType::Sleb128, false, L"-123456", {0xC0, 0xBB, 0x78}},
        {InspectorType::Sleb128, false, L"0x40", {0xC0, 0x00}},
        {InspectorType::Uleb128, false, L"2 (3 bytes)", {0x82, 0x80, 0x00}},
        {InspectorType::Sleb128, false, L"-2 (2 bytes)", {0xFE, 0x7F}},
    };
    for (const auto& c : cases) {
        const InspectorParse parsed = ParseInspectorValue(c.type, c.text, c.bigEndian, charset);
        // A failure here doesn't end the loop, so one run reports each spelling that went wrong,
        // together with the parser's message.
        EXPECT_EQ(parsed.bytes, c.bytes) << Narrow(c.text) << ": " << Narrow(parsed.error);
        EXPECT_TRUE(parsed.error.empty()) << Narrow(c.text);
    }
}

// A refused text must give no bytes and the exact sentence for its type. The message depends on
// the type and not on the mistake: for an 8-bit unsigned value an empty text, a letter and a
// number too large all get the same range.
TEST(InspectorParse, RefusalsNameTheRange) {
    CharsetTable charset{};
    // Only the ASCII half is filled in and the rest stays 0, so U+00E9 has no byte in this set and
    // must be refused.
    for (unsigned b = 0; b < 128; ++b) charset[b] = b;
    const wchar_t* dos = L"A DOS date and time is from 1980-01-01 00:00:00 to 2107-12-31 23:59:58, in steps of 2 seconds.";
    const wchar_t* time32 = L"A 32-bit time_t is a UTC time in whole seconds from 1901-12-13 20:45:52 to 2038-01-19 03:14:07.";
    const wchar_t* filetime = L"A FILETIME is a UTC time from 1601-01-01 00:00:00 to 9999-12-31 23:59:59.9999999.";
    const wchar_t* ole = L"An OLE date is from 0100-01-01 00:00:00 to 9999-12-31 23:59:59.999, to the millisecond.";
    const wchar_t* guid = L"A GUID is written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, each X a hex digit.";
    const wchar_t* half = L"A half-precision value is from -65504 to 65504, or inf, -inf or nan.";
    const wchar_t* single = L"A single-precision value is from -3.4028235e+38 to 3.4028235e+38, or inf, -inf or nan.";
    const wchar_t* utf8 = L"A UTF-8 character is one character from U+0000 to U+10FFFF, not a surrogate.";
    const wchar_t* utf16 = L"A UTF-16 character is one character from U+0000 to U+10FFFF, not a surrogate.";
    const wchar_t* uleb = L"A ULEB128 value is from 0 to 18446744073709551615, in 1 to 10 bytes.";
    const wchar_t* sleb = L"An SLEB128 value is from -9223372036854775808 to 9223372036854775807, in 1 to 10 bytes.";
    const wchar_t* charsetText = L"A character here is one character of the editor's character set.";
    // Most cases sit just past an edge. 65520 is the middle between 65504 and 65536 and would
    // round to infinity, so it is refused and not turned into "inf". One SLEB128 byte holds -64 to
    // 63, so "64 (1 byte)" can't be met, and 300 needs two ULEB128 bytes. A DOS time with an odd
    // second is refused, not rounded, and 2023 has no February 29.
    const struct {
        InspectorType type;
        const wchar_t* text;
        const wchar_t* message;
    } cases[] = {
        {InspectorType::UInt8, L"300", L"An 8-bit unsigned value is from 0 to 255."},
        {InspectorType::UInt8, L"-1", L"An 8-bit unsigned value is from 0 to 255."},
        {InspectorType::UInt8, L"", L"An 8-bit unsigned value is from 0 to 255."},
        {InspectorType::UInt8, L"0x", L"An 8-bit unsigned value is from 0 to 255."},
        {InspectorType::UInt8, L"1.5", L"An 8-bit unsigned value is from 0 to 255."},
        {InspectorType::UInt8, L"\u0661", L"An 8-bit unsigned value is from 0 to 255."},  // an Arabic-Indic one
        {InspectorType::Int8, L"128", L"An 8-bit signed value is from -128 to 127."},
        {InspectorType::Int8, L"-129", L"An 8-bit signed value is from -128 to 127."},
        {InspectorType::Int8, L"0x100", L"An 8-bit signed value is from -128 to 127."},
        {InspectorType::Int8, L"--1", L"An 8-bit signed value is from -128 to 127."},
        {InspectorType::Int16, L"32768", L"A 16-bit signed value is from -32768 to 32767."},
        {InspectorType::UInt24, L"16777216", L"A 24-bit unsigned value is from 0 to 16777215."},
        {InspectorType::Int48, L"-140737488355329", L"A 48-bit signed value is from -140737488355328 to 140737488355327."},
        {InspectorType::UInt64, L"18446744073709551616", L"A 64-bit unsigned value is from 0 to 18446744073709551615."},
        {InspectorType::Int64, L"9223372036854775808",
         L"A 64-bit signed value is from -9223372036854775808 to 9223372036854775807."},
        {InspectorType::Int64, L"99999999999999999999999",
         L"A 64-bit signed value is from -9223372036854775808 to 9223372036854775807."},
        {InspectorType::Binary8, L"2", L"A binary byte is from 00000000 to 11111111."},
        {InspectorType::Binary8, L"100000000", L"A binary byte is from 00000000 to 11111111."},
        {InspectorType::Octal8, L"400", L"An octal byte is from 000 to 377."},
        {InspectorType::Octal8, L"8", L"An octal byte is from 000 to 377."},
        {InspectorType::Hex8, L"100", L"A hexadecimal byte is from 00 to FF."},
        {InspectorType::Hex8, L"0x", L"A hexadecimal byte is from 00 to FF."},
        {InspectorType::Half, L"65520", half},
        {InspectorType::Half, L"1e999", half},
        {InspectorType::Half, L"abc", half},
        {InspectorType::Half, L"NaN (0x7c00)", half},  // the bits of infinity
        {InspectorType::Half, L"NaN (0x17e00)", half},
        {InspectorType::Single, L"3.5e38", single},
        {InspectorType::Single, L"1,5", single},
        {InspectorType::Single, L"+-1", single},
        {InspectorType::Single, L"0x10", single},
        {InspectorType::Double, L"1e309",
         L"A double-precision value is from -1.7976931348623157e+308 to 1.7976931348623157e+308, or inf, -inf or "
         L"nan."},
        {InspectorType::Character, L"AB", charsetText},
        {InspectorType::Character, L"\u00E9", charsetText},  // not in this set
        {InspectorType::Character, L"", charsetText},
        {InspectorType::Utf8, L"U+D800", utf8},
        {InspectorType::Utf8, L"U+110000", utf8},
        {InspectorType::Utf8, L"ab", utf8},
        {InspectorType::Utf8, L"U+00E9 x", utf8},
        {InspectorType::Utf16, L"", utf16},
        {InspectorType::TimeT32, L"1901-12-13 20:45:51", time32},
        {InspectorType::TimeT32, L"2038-01-19 03:14:08", time32},
        {InspectorType::TimeT32, L"2024-05-06 07:08:09.5", time32},
        {InspectorType::TimeT32, L"2024-02-30 00:00:00", time32},
        {InspectorType::TimeT32, L"2023-02-29", time32},
        {InspectorType::TimeT32, L"2024-05-06 24:00:00", time32},
        {InspectorType::TimeT32, L"2024-5-6", time32},
        {InspectorType::TimeT32, L"yesterday", time32},
        {InspectorType::FileTime, L"1600-12-31 23:59:59", filetime},
        {InspectorType::FileTime, L"2024-05-06 07:08:09.12345678", filetime},
        {InspectorType::DosDateTime, L"1979-12-31 23:59:58", dos},
        {InspectorType::DosDateTime, L"2108-01-01 00:00:00", dos},
        {InspectorType::DosDateTime, L"2000-01-01 00:00:01", dos},
        {InspectorType::OleDate, L"0099-12-31 23:59:59", ole},
        {InspectorType::OleDate, L"2024-05-06 07:08:09.1234", ole},
        {InspectorType::Guid, L"{00112233-4455-6677-8899-AABBCCDDEEF}", guid},
        {InspectorType::Guid, L"{00112233-4455-6677-8899-AABBCCDDEEFG}", guid},
        {InspectorType::Guid, L"{00112233445566778899AABBCCDDEEFF}", guid},
        {InspectorType::Guid, L"{00112233-4455-6677-8899-AABBCCDDEEFF", guid},
        {InspectorType::Guid, L"0011223-34455-6677-8899-AABBCCDDEEFF", guid},
        {InspectorType::Uleb128, L"-1", uleb},
        {InspectorType::Uleb128, L"300 (1 byte)", uleb},
        {InspectorType::Uleb128, L"1 (11 bytes)", uleb},
        {InspectorType::Uleb128, L"1 (0 bytes)", uleb},
        {InspectorType::Uleb128, L"1 (2 bits)", uleb},
        {InspectorType::Sleb128, L"9223372036854775808", sleb},
        {InspectorType::Sleb128, L"64 (1 byte)", sleb},
    };
    for (const auto& c : cases) {
        const InspectorParse parsed = ParseInspectorValue(c.type, c.text, false, charset);
        // No bytes may come with an error, so a caller can't write part of a refused value.
        EXPECT_TRUE(parsed.bytes.empty()) << Narrow(c.text);
        EXPECT_EQ(Narrow(parsed.error), Narrow(c.message)) << Narrow(c.text);
    }
}

TEST(InspectorTimes, FileTimeTicksOfEveryTimeRow) {
    // The order defaults to little-endian, and the result is empty when the bytes hold no time.
    const auto ticks = [](InspectorType type, std::vector<uint8_t> data, bool bigEndian = false) {
        return InspectorFileTime(type, BytesOf(data), bigEndian);
    };
    // Ticks are 100 ns each, counted from 1601-01-01. The start of 1970 is 11644473600 seconds
    // later, and one more second adds 10000000 in the next line.
    EXPECT_EQ(ticks(InspectorType::TimeT32, {0, 0, 0, 0}), 116444736000000000);
    EXPECT_EQ(ticks(InspectorType::TimeT64, {1, 0, 0, 0, 0, 0, 0, 0}), 116444736010000000);
    EXPECT_EQ(ticks(InspectorType::FileTime, {0, 0, 0, 0, 0, 0, 0, 1}, true), 1);
    // 0x21 in the date word is month 1 and day 1 of year 0, which is 1980. The all-zero bytes
    // further down have no month or day and give no time.
    EXPECT_EQ(ticks(InspectorType::DosDateTime, {0, 0, 0x21, 0}), 119600064000000000);
    // An OLE date of 0 is 1899-12-30, 109205 days after the start of 1601.
    EXPECT_EQ(ticks(InspectorType::OleDate, {0, 0, 0, 0, 0, 0, 0, 0}), 94353120000000000);
    EXPECT_FALSE(ticks(InspectorType::DosDateTime, {0, 0, 0, 0}));  // month 0
    // Each of these gives no ticks for its own reason: a value outside the years 1601 to 9999, a
    // type that is not a time, and three bytes where four are needed.
    EXPECT_FALSE(ticks(InspectorType::FileTime, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_FALSE(ticks(InspectorType::UInt32, {0, 0, 0, 0}));
    EXPECT_FALSE(ticks(InspectorType::TimeT32, {0, 0, 0}));
    // Before 1601 the ticks are negative: the tooltip still gets them.
    EXPECT_EQ(ticks(InspectorType::OleDate, {0, 0, 0, 0, 0x34, 0x10, 0x24, 0xC1}), -473669856000000000);  // 0100-01-01

    // The fraction appears only when it is not zero. A tick before the start must borrow from the
    // second, giving 23:59:59.9999999 of the day before; division that rounds towards zero would
    // leave a negative fraction.
    EXPECT_EQ(Narrow(FormatIsoTime(0)), "1601-01-01 00:00:00");
    EXPECT_EQ(Narrow(FormatIsoTime(1)), "1601-01-01 00:00:00.0000001");
    EXPECT_EQ(Narrow(FormatIsoTime(-1)), "1600-12-31 23:59:59.9999999");
    EXPECT_EQ(Narrow(FormatIsoTime(133594528890000000)), "2024-05-06 07:08:09");
}

TEST(InspectorLength, VariableRowsSayWhatTheyTook) {
    // All given bytes count as readable, so a result of 0 comes from the bytes themselves: too few
    // of them, or an encoding that is not valid.
    const auto length = [](InspectorType type, std::vector<uint8_t> data, bool bigEndian = false) {
        return InspectorValueLength(type, BytesOf(data), bigEndian);
    };
    // The lead byte 0xE2 asks for three bytes, so the letter after them is not counted. The next
    // line has only two of the three and gives 0 rather than the part found.
    EXPECT_EQ(length(InspectorType::Utf8, {0xE2, 0x82, 0xAC, 0x41}), 3u);
    EXPECT_EQ(length(InspectorType::Utf8, {0xE2, 0x82}), 0u);
    EXPECT_EQ(length(InspectorType::Utf8, {0xFF}), 0u);
    EXPECT_EQ(length(InspectorType::Utf16, {0x3D, 0xD8, 0x00, 0xDE}), 4u);
    EXPECT_EQ(length(InspectorType::Utf16, {0xD8, 0x3D, 0xDE, 0x00}, true), 4u);
    // The first unit is a whole character, so the lone low surrogate behind it does not matter. In
    // the two lines above, a high surrogate joins the unit after it and takes 4 bytes.
    EXPECT_EQ(length(InspectorType::Utf16, {0x41, 0x00, 0x00, 0xDE}), 2u);
    // A set high bit means that another byte follows, so the value ends at 0x01 and the zero stays
    // outside. The next case never reaches an end within its bytes.
    EXPECT_EQ(length(InspectorType::Uleb128, {0x80, 0x80, 0x01, 0x00}), 3u);
    EXPECT_EQ(length(InspectorType::Sleb128, {0x80, 0x80}), 0u);
    // A fixed row takes its own width and leaves the rest, here one of five bytes. If the width
    // does not fit, as with 8 bytes for Int64, the length is 0.
    EXPECT_EQ(length(InspectorType::Int32, {1, 2, 3, 4, 5}), 4u);
    EXPECT_EQ(length(InspectorType::Int64, {1, 2, 3, 4, 5}), 0u);
}

// Random bytes through every row: the bytes past `available` and past
// `readable` must never change what a row shows (they are never read).
TEST(InspectorFuzz, FormattersReadOnlyWhatIsThere) {
    std::mt19937 random(1218);
    CharsetTable charset{};
    // About a third of the bytes map to 0. The others reach up to 0x10FFF, which takes in
    // surrogates and characters above U+FFFF that need a pair where wchar_t has 16 bits.
    for (unsigned b = 0; b < 256; ++b) charset[b] = random() % 3 == 0 ? 0 : char32_t(random() % 0x11000);
    for (int i = 0; i < 3000; ++i) {
        InspectorBytes bytes;
        for (auto& b : bytes.bytes) b = uint8_t(random());
        // Runs of one byte value make long LEB128 and UTF-8 sequences likely.
        if (i % 4 == 0) std::fill(bytes.bytes.begin(), bytes.bytes.end(), uint8_t(random() | 0x80));
        bytes.available = random() % 17;
        // The readable count is at most the available one, and both may be 0.
        bytes.readable = random() % (bytes.available + 1);
        InspectorBytes other = bytes;
        // The copy differs only from the readable count on. As that count is never the larger one,
        // this also covers the bytes past the available count.
        for (unsigned k = bytes.readable; k < 16; ++k) other.bytes[k] = uint8_t(random());
        for (const auto& row : InspectorRows()) {
            for (bool bigEndian : {false, true}) {
                const std::wstring text = FormatInspectorValue(row.type, bytes, bigEndian, charset);
                ASSERT_EQ(text, FormatInspectorValue(row.type, other, bigEndian, charset))
                    << Describe(row.type, bigEndian, {bytes.bytes.begin(), bytes.bytes.end()}, bytes.available,
                                bytes.readable);
                // For such a row the order must have no effect, whatever the caller passes.
                if (!row.ordered) {
                    ASSERT_EQ(text, FormatInspectorValue(row.type, bytes, !bigEndian, charset)) << Narrow(row.name);
                }
                const unsigned length = InspectorValueLength(row.type, bytes, bigEndian);
                ASSERT_LE(length, bytes.readable);
                // Checked in one direction only: no length means no value is shown. A row may
                // still use its full width and say that the value is out of range.
                if (length == 0) {
                    EXPECT_FALSE(ShowsValue(Narrow(text))) << Narrow(text);
                }
                // If a row gives ticks, its text must show a value as well, so the two can't
                // disagree on whether the bytes hold a time.
                if (InspectorFileTime(row.type, bytes, bigEndian)) {
                    EXPECT_TRUE(ShowsValue(Narrow(text))) << Narrow(text);
                }
            }
        }
    }
    // A caller that breaks the 16-byte promise still gets no read past the array.
    InspectorBytes wild;
    wild.available = 1000;
    wild.readable = 1000;
    // The texts are not compared. The check is that each call returns although the counts claim
    // 1000 bytes in an array of 16.
    for (const auto& row : InspectorRows()) FormatInspectorValue(row.type, wild, false, charset);
}

// Random texts through every parser: a refusal has a message and no bytes;
// an accepted text gives the row's width (or a valid encoding) and reads
// back as the same bytes.
TEST(InspectorFuzz, ParsersTakeAnyText) {
    std::mt19937 random(77);
    CharsetTable charset{};
    for (unsigned b = 0; b < 256; ++b) charset[b] = b;
    // Mostly the characters that numbers, dates, GUIDs, NaN texts and code points are made of, so
    // that random strings often come close to a valid form. The euro sign is outside the charset
    // above, while U+00E9 is in it.
    const std::wstring alphabet = L"0123456789abcdefxX+-.:eE TZ{}()nainfNAU\u00E9\u20AC\t";
    const std::wstring seeds[] = {L"2024-05-06 07:08:09.123", L"{00112233-4455-6677-8899-AABBCCDDEEFF}",
                                  L"NaN (0x7e00)", L"-9223372036854775808", L"0x1F", L"U+1F600", L"1.5e-7"};
    // Even rounds build a text from single characters, odd rounds damage a valid one. The first
    // reach the early refusals, the second get deeper into the parsers.
    for (int i = 0; i < 20000; ++i) {
        std::wstring text;
        if (i % 2 == 0) {
            const unsigned size = random() % 24;
            for (unsigned k = 0; k < size; ++k) {
                if (random() % 50 == 0) text += wchar_t(0xD800 + random() % 0x800);  // stray surrogates
                else text += alphabet[random() % alphabet.size()];
            }
        } else {
            // A valid form with a few characters changed, dropped or doubled.
            text = seeds[random() % std::size(seeds)];
            // One to three edits, ending early once the text is empty, because the position below
            // is a remainder by its length and a remainder by 0 is undefined.
            for (unsigned edits = 1 + random() % 3; edits > 0 && !text.empty(); --edits) {
                const size_t at = random() % text.size();
                switch (random() % 3) {
                case 0: text[at] = alphabet[random() % alphabet.size()]; break;
                case 1: text.erase(at, 1); break;
                // Doubles the character in place. It is passed by value, so it is read before the
                // string moves its contents.
                default: text.insert(at, 1, text[at]); break;
                }
            }
        }
        for (const auto& row : InspectorRows()) {
            for (bool bigEndian : {false, true}) {
                const InspectorParse parsed = ParseInspectorValue(row.type, text, bigEndian, charset);
                const std::string where = Narrow(row.name) + ": " + Narrow(text);
                // Exactly one of the two must be empty, so both a silent refusal and bytes that
                // come with an error fail.
                ASSERT_NE(parsed.bytes.empty(), parsed.error.empty()) << where;
                if (!row.ordered) {
                    ASSERT_EQ(ParseInspectorValue(row.type, text, !bigEndian, charset).bytes, parsed.bytes) << where;
                }
                // The remaining checks read the bytes back, and a refused text has none.
                if (parsed.bytes.empty()) continue;
                const InspectorBytes back = BytesOf(parsed.bytes);
                // The parser must write exactly one value: neither bytes left over at the end nor
                // a sequence that the length function takes to be cut short.
                ASSERT_EQ(InspectorValueLength(row.type, back, bigEndian), parsed.bytes.size()) << where;
                const std::wstring shown = FormatInspectorValue(row.type, back, bigEndian, charset);
                // Accepted bytes must never show as "invalid" or "out of range", so the parser
                // can't take a value that the formatter refuses to show.
                ASSERT_TRUE(ShowsValue(Narrow(shown))) << where;
                // The typed text may be an unusual spelling, so the formatter's own text is parsed
                // again and must lead to the same bytes. OLE dates are left out because their text
                // is rounded to the millisecond.
                if (TextIsExact(row.type)) {
                    ASSERT_EQ(ParseInspectorValue(row.type, shown, bigEndian, charset).bytes, parsed.bytes) << where;
                }
            }
        }
    }
}

}  // namespace
