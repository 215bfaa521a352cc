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
// bigEndian picks the column; the others ignore it.
std::wstring FormatInspectorValue(InspectorType type, const InspectorBytes& bytes, bool bigEndian,
                                  const CharsetTable& charset);
// Bytes the shown value takes (the row's width, or the length of the UTF-8,
// UTF-16 or LEB128 sequence); 0 when the row shows no value.
unsigned InspectorValueLength(InspectorType type, const InspectorBytes& bytes, bool bigEndian);

// For the time rows: the value as FILETIME ticks (100 ns since 1601-01-01
// UTC), for the local-time tooltip; nothing when the row shows no time.
std::optional<int64_t> InspectorFileTime(InspectorType type, const InspectorBytes& bytes, bool bigEndian);
// FILETIME ticks in the rows' ISO 8601 form ("2024-05-06 07:08:09", with
// fractions where the type has them).
std::wstring FormatIsoTime(int64_t fileTimeTicks);

// A typed value: its bytes in that byte order (exactly the row's width; for
// the variable rows the length of the new encoding), or the refusal's text,
// which names the type's range. Times are typed in the ISO 8601 form above,
// GUIDs in the registry form.
struct InspectorParse {
    std::vector<uint8_t> bytes;  // empty when refused
    std::wstring error;
};
InspectorParse ParseInspectorValue(InspectorType type, std::wstring_view text, bool bigEndian,
                                   const CharsetTable& charset);
