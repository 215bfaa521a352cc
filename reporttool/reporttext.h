// The system report's text forms: headings, footers, the header and usage
// text, and the formatting of sizes, masks and the names of states and
// types. Portable; the collector fills in what the system answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A line of count asterisks, with its line end.
std::wstring AsteriskLine(int count);
// A section's heading line and its line of asterisks.
std::wstring SectionHeading(std::wstring_view title, int asterisks);
// A section's footer: a line of asterisks, the result line and an empty line.
std::wstring SectionFooter(int asterisks, std::wstring_view result);

// The report header: the tool's name and version, the maker's notice, 108
// asterisks and an empty line.
std::wstring ReportHeader(std::wstring_view version);
// The header followed by the command line's description.
std::wstring UsageText(std::wstring_view version);

// Bytes in GB with six decimals: the kilobyte count (bytes >> 10) divided by
// 1048576 ("100.000000" for 100 GiB). The count is 64-bit, so that drives of
// 4 TiB and more are right.
std::wstring FormatGigabytes(uint64_t bytes);
// The mask in binary digits, at least eight of them ("00001111").
std::wstring BinaryDigits(uint64_t mask);
// Upper-case hex after "0x", all 64 bits ("0x7FFFFFFEFFFF").
std::wstring HexAddress(uint64_t address);

// "Windows 9X" for platform id 1, "Windows NT" for 2, empty otherwise.
std::wstring_view PlatformName(uint32_t platformId);
// Services: the state (1 to 7) and the type (one of five values); a type
// that matches none, such as an own process that may interact with the
// desktop, reads "Unknown Type 0x%X", a state out of range "Unknown".
std::wstring ServiceStateName(uint32_t state);
std::wstring ServiceTypeName(uint32_t type);
// The text after a root in the logical drives section, by drive type 0 to 6
// (empty for other types).
std::wstring_view LogicalDriveTypeText(uint32_t type);
// The text after a root in the physical devices section for drive types 0,
// 2 and 5; empty for the others, which get no line there.
std::wstring_view PhysicalRootTypeText(uint32_t type);

// One partition line of a hard drive:
// "\tPartition N SHORT Length: G GB - LONG\n".
std::wstring PartitionLine(uint32_t number, std::string_view shortName, uint64_t length, std::string_view longName);
