// Text forms of the system report.
#include "reporttext.h"

#include <cstdio>

namespace {

constexpr std::wstring_view kNotice = L"Copyright (C) Tovin Software. All rights reserved.";

// Each byte becomes the character of the same number, with no code page involved. The cast through
// unsigned char prevents sign extension: 0xE9 gives 0x00E9, not 0xFFE9.
std::wstring Widen(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (char c : text) out += wchar_t(static_cast<unsigned char>(c));
    return out;
}

}  // namespace

// A negative count would become a huge size_t, so it is treated as zero and leaves only the line
// end.
std::wstring AsteriskLine(int count) { return std::wstring(size_t(count > 0 ? count : 0), L'*') + L"\n"; }

std::wstring SectionHeading(std::wstring_view title, int asterisks) {
    return std::wstring(title) + L"\n" + AsteriskLine(asterisks);
}

std::wstring SectionFooter(int asterisks, std::wstring_view result) {
    return AsteriskLine(asterisks) + std::wstring(result) + L"\n\n";
}

std::wstring ReportHeader(std::wstring_view version) {
    return L"Bug Repport Tool [Version: " + std::wstring(version) + L"]\n" + std::wstring(kNotice) + L"\n" +
           AsteriskLine(108) + L"\n";
}

std::wstring UsageText(std::wstring_view version) {
    return ReportHeader(version) +
           L"Usage: [command] [From Email] [Message]\n"
           L"\n"
           L"[command] - only \"send\" command is currently supported.\n"
           L"[From Email] - the email to receive an answer.\n"
           L"[Message] - the message explaining the problem.\n";
}

std::wstring FormatGigabytes(uint64_t bytes) {
    // The shift drops any part of a kilobyte, so 1023 bytes read "0.000000". For 1610612736 bytes
    // it gives 1572864, and divided by 1048576 that is "1.500000".
    const uint64_t kilobytes = bytes >> 10;
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(kilobytes) / 1048576.0);
    return Widen(text);
}

std::wstring BinaryDigits(uint64_t mask) {
    std::wstring digits;
    // The lowest bit is taken first and each later one goes in front: mask 5 grows as "1", "01",
    // "101" and is then padded to "00000101". Zero skips the loop and becomes eight zeros; masks
    // wider than eight bits keep all their digits.
    for (; mask; mask >>= 1) digits.insert(digits.begin(), (mask & 1) ? L'1' : L'0');
    if (digits.size() < 8) digits.insert(0, 8 - digits.size(), L'0');
    return digits;
}

std::wstring HexAddress(uint64_t address) {
    char text[32];
    // The cast makes the argument match %llX whatever type uint64_t is. At most 18 characters and
    // a terminator are written, and there are no leading zeros.
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(address));
    return Widen(text);
}

std::wstring_view PlatformName(uint32_t platformId) {
    if (platformId == 1) return L"Windows 9X";
    if (platformId == 2) return L"Windows NT";
    return L"";
}

std::wstring ServiceStateName(uint32_t state) {
    // The order follows the Windows service state numbers, which start at 1, hence the index state
    // - 1. The range test also keeps 0 from wrapping round.
    static constexpr std::wstring_view kStates[] = {L"Stopped",          L"Satrting",      L"Stopping", L"Running",
                                                    L"Continue Pending", L"Pause Pending", L"Paused"};
    if (state >= 1 && state <= 7) return std::wstring(kStates[state - 1]);
    return L"Unknown";
}

std::wstring ServiceTypeName(uint32_t type) {
    // The whole value is compared, not single flags, so a combination such as 0x110 falls through
    // to "Unknown Type 0x110".
    switch (type) {
    case 0x1: return L"Device Driver";
    case 0x2: return L"System Driver";
    case 0x10: return L"Win32 Own Process.";
    case 0x20: return L"Win32 Shared Process.";
    case 0x100: return L"Win32 Interactive";
    default: break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "Unknown Type 0x%X", unsigned(type));
    return Widen(text);
}

std::wstring_view LogicalDriveTypeText(uint32_t type) {
    static constexpr std::wstring_view kTypes[] = {L"  Unknown Drive\t", L"  Drive with no root directory\t",
                                                   L"  Floppy Drive\t",  L"  Hard Drive\t",
                                                   L"  Remote Drive\t",  L"  CDROM Drive\t",
                                                   L" Ram Drive\t"};
    // The index is the GetDriveType value, so the table's order must not change. The view points
    // at a literal and stays valid after the return.
    return type < 7 ? kTypes[type] : std::wstring_view();
}

std::wstring_view PhysicalRootTypeText(uint32_t type) {
    if (type == 0) return L"  Unknown Drive";
    if (type == 2) return L"  Floppy Drive";
    if (type == 5) return L"  CDROM Drive";
    return L"";
}

// With number 1, short name "NTFS" and 107374182400 bytes, the line starts with a tab and reads
// "Partition 1 NTFS Length: 100.000000 GB - " before the long name.
std::wstring PartitionLine(uint32_t number, std::string_view shortName, uint64_t length, std::string_view longName) {
    return L"\tPartition " + std::to_wstring(number) + L" " + Widen(shortName) + L" Length: " +
           FormatGigabytes(length) + L" GB - " + Widen(longName) + L"\n";
}
