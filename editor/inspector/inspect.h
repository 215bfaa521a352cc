// The data inspector's rows: the bytes at the caret read as every common
// type, in either byte order, and a typed value turned back into its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class InspectorType : uint8_t {
    Int8, UInt8, Int16, UInt16, Int24, UInt24, Int32, UInt32, Int48, UInt48, Int64, UInt64,
    Binary8, Octal8, Hex8,
    Half, Single, Double,
    Character, Utf8, Utf16,
    TimeT32, TimeT64, FileTime, DosDateTime, OleDate,
    Guid,
    Uleb128, Sleb128,
};

struct InspectorRowInfo {
    InspectorType type;
    const wchar_t* name;  // the panel's first column
    // Bytes the row reads; for UTF-8, UTF-16 and the LEB128 rows the most it
    // may read (the value says how many it took).
    unsigned width;
    bool ordered;  // shown in a big-endian column of its own
};

// Every row, in the panel's order.
std::span<const InspectorRowInfo> InspectorRows();
const InspectorRowInfo& InspectorRowOf(InspectorType type);

// What the panel could read at the caret: at most 16 bytes, never past the
// end of the data.
struct InspectorBytes {
    std::array<uint8_t, 16> bytes{};
    unsigned available = 0;  // bytes before the end of the data (at most 16)
    unsigned readable = 0;   // of those, the leading ones the read returned
};

// The characters of the editor's character set for each byte value (filled
// on the Win32 side from the ANSI or OEM code page; 0 for a byte without one).
using CharsetTable = std::array<char32_t, 256>;

// The row's text: empty when the row needs more bytes than are available,
// "??" when a byte it needs could not be read. For the ordered rows
// bigEndian picks the column; the others ignore it. The forms:
// - integers in decimal ("-1", "65535"); Binary all 8 digits ("00001010"),
//   Octal 3 digits ("012"), Hexadecimal 2 upper-case digits ("0A");
// - floats in the shortest text that reads back as the same bits, written as
//   std::to_chars writes it ("0.1", "1e+16", "65504"); "inf", "-inf", "-0",
//   and a NaN with all its bits ("NaN (0x7e00)", "NaN (0x7fc00000)");
// - Character, UTF-8 and UTF-16 as "U+00E9 é" (the character left out for
//   control characters); "invalid" for a broken sequence or an unpaired
//   surrogate; "none" for a byte the character set has no character for;
// - times in UTC, "2024-05-06 07:08:09": FILETIME adds ".1234567" and an OLE
//   date ".123" (milliseconds) when not zero; "out of range" outside the
//   years shown (time_t 64 and OLE to 9999, FILETIME 1601 to 9999, OLE from
//   100), "invalid" for a DOS date or time with a field out of range;
// - GUID in the registry form, upper case;
// - LEB128 as "624485 (3 bytes)"; "out of range" when it does not fit 64 bits
//   (more than 10 bytes, or a tenth byte with more than bit 63).
std::wstring FormatInspectorValue(InspectorType type, const InspectorBytes& bytes, bool bigEndian,
                                  const CharsetTable& charset);
// Bytes the shown value takes (the row's width, or the length of the UTF-8,
// UTF-16 or LEB128 sequence); 0 when the row shows no value.
unsigned InspectorValueLength(InspectorType type, const InspectorBytes& bytes, bool bigEndian);

// For the time rows: the value as FILETIME ticks (100 ns since 1601-01-01
// UTC; negative before 1601), for the local-time tooltip; nothing when the
// row shows no time. A DOS date and time has no zone: its ticks are the
// fields read as UTC.
std::optional<int64_t> InspectorFileTime(InspectorType type, const InspectorBytes& bytes, bool bigEndian);
// FILETIME ticks in the rows' ISO 8601 form ("2024-05-06 07:08:09", with
// fractions where the type has them).
std::wstring FormatIsoTime(int64_t fileTimeTicks);

// A typed value: its bytes in that byte order (exactly the row's width; for
// the variable rows the length of the new encoding), or the refusal's text,
// which names the type's range. Every text a row shows parses back; spaces
// around the value are ignored (except in the text rows). Accepted:
// - integers: decimal with an optional sign, or "0x" hex (with an optional
//   sign); in a signed row an unsigned hex number up to the width's all-ones
//   is taken as the bit pattern ("0xFF" in the 8-bit signed row is -1);
// - Binary, Octal, Hexadecimal: digits of that base only (any number of
//   them, leading zeros allowed) up to 255; the hex row also takes "0x";
// - floats: a decimal ("1.5", ".5", "1e-3"), "inf"/"infinity", "nan" (a
//   quiet NaN), each with an optional sign, or "NaN (0x...)" with the bits
//   of a NaN; rounded to the nearest value, too small is zero, beyond the
//   largest finite value refused;
// - text rows: one character, or its "U+XXXX" code point, or the shown
//   "U+XXXX c"; the Character row only a character of the set;
// - times: "YYYY-MM-DD", "YYYY-MM-DD HH:MM", "YYYY-MM-DD HH:MM:SS" with ' '
//   or 'T' between and an optional 'Z', a fraction after the seconds only
//   where the row shows one (FILETIME up to 7 digits, OLE up to 3); DOS
//   seconds must be even;
// - GUID: the registry form, braces optional, either case;
// - LEB128: an integer as above, the shortest encoding; "624485 (3 bytes)"
//   pads it with continuation bytes to that length (at most 10).
struct InspectorParse {
    std::vector<uint8_t> bytes;  // empty when refused
    std::wstring error;
};
InspectorParse ParseInspectorValue(InspectorType type, std::wstring_view text, bool bigEndian,
                                   const CharsetTable& charset);
