// What the inspector's row families share: reading the bytes at the caret,
// wide-text helpers, and each family's formatter and parser.
#pragma once

#include "inspect.h"

#include <string>
#include <string_view>

namespace inspect {

enum class Fetch { Ok, Missing, Unreadable };

// Whether the first count bytes can be used: Missing when fewer are available,
// Unreadable when one of them could not be read.
Fetch FetchBytes(const InspectorBytes& bytes, unsigned count);
// The text a row shows for a fetch that is not Ok ("" or "??").
std::wstring FetchText(Fetch fetch);

uint64_t ReadUnsigned(const uint8_t* data, unsigned count, bool bigEndian);
void StoreUnsigned(std::vector<uint8_t>& out, uint64_t value, unsigned count, bool bigEndian);

std::wstring Widen(std::string_view ascii);
// One code point, as a surrogate pair where wchar_t is 16 bits.
void AppendCodePoint(std::wstring& out, char32_t c);
// The code points of a text; pairs are joined, a lone surrogate stays as is.
std::u32string CodePoints(std::wstring_view text);
std::wstring_view TrimSpaces(std::wstring_view text);
// The text as ASCII; false when it holds anything else.
bool Narrow(std::wstring_view text, std::string& out);

InspectorParse Refused(std::wstring message);
InspectorParse Accepted(std::vector<uint8_t> bytes);

// "U+00E9 é": the code point, and the character itself unless it is a
// control character.
std::wstring CodePointText(char32_t c);

std::wstring FormatFloatRow(InspectorType type, const InspectorBytes& bytes, bool bigEndian);
InspectorParse ParseFloatRow(InspectorType type, std::wstring_view text, bool bigEndian);

std::wstring FormatTimeRow(InspectorType type, const InspectorBytes& bytes, bool bigEndian);
InspectorParse ParseTimeRow(InspectorType type, std::wstring_view text, bool bigEndian);
std::optional<int64_t> TimeRowTicks(InspectorType type, const InspectorBytes& bytes, bool bigEndian);

std::wstring FormatTextRow(InspectorType type, const InspectorBytes& bytes, bool bigEndian,
                           const CharsetTable& charset);
InspectorParse ParseTextRow(InspectorType type, std::wstring_view text, bool bigEndian,
                            const CharsetTable& charset);
// Bytes the shown character takes; 0 when none is shown.
unsigned TextRowLength(InspectorType type, const InspectorBytes& bytes, bool bigEndian);

}  // namespace inspect
