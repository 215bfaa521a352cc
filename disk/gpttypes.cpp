// The GPT type-GUID table and the attribute-bit names.
#include "gpttypes.h"

#include <string_view>

namespace {

// Turns GPT type GUIDs and attribute bits into display names by searching small constant tables.
// GUIDs are compared as the text FormatGuid produces, not as bytes, so the spelling in the tables
// has to match that text exactly. Whatever has no row still gets a name, either the GUID's text or
// a bit number, so no set bit is dropped.
struct TypeRow {
    std::string_view guid;  // registry form, as FormatGuid writes it
    std::string_view name;
};

// A GUID typed in lower case or without braces would never match. The first matching row wins, so
// a repeated GUID further down has no effect.
constexpr TypeRow kTypeRows[] = {
    {"{C12A7328-F81F-11D2-BA4B-00A0C93EC93B}", "EFI System"},
    {"{E3C9E316-0B5C-4DB8-817D-F92DF00215AE}", "Microsoft reserved"},
    {"{EBD0A0A2-B9E5-4433-87C0-68B6B72699C7}", "Microsoft basic data"},
    {"{DE94BBA4-06D1-4D40-A16A-BFD50179D6AC}", "Windows recovery environment"},
    {"{5808C8AA-7E8F-42E0-85D2-E1E90434CFB3}", "Logical Disk Manager metadata"},
    {"{AF9B60A0-1431-4F62-BC68-3311714A69AD}", "Logical Disk Manager data"},
    {"{E75CAF8F-F680-4CEE-AFA3-B001E56EFC2D}", "Storage Spaces"},
    {"{0FC63DAF-8483-4772-8E79-3D69D8477DE4}", "Linux filesystem"},
    {"{0657FD6D-A4AB-43C4-84E5-0933C84B4F4F}", "Linux swap"},
    {"{E6D6D379-F507-44C2-A23C-238F2A3DF928}", "Linux LVM"},
    {"{A19D880F-05FC-4D3B-A006-743F0F84911E}", "Linux RAID"},
    {"{4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709}", "Linux root (x86-64)"},
    {"{933AC7E1-2EB4-4F13-B844-0E14E2AEF915}", "Linux home"},
    {"{21686148-6449-6E6F-744E-656564454649}", "BIOS boot"},
    {"{48465300-0000-11AA-AA11-00306543ECAC}", "Apple HFS+"},
    {"{7C3457EF-0000-11AA-AA11-00306543ECAC}", "Apple APFS"},
    {"{516E7CB6-6ECF-11D6-8FF8-00022D09712B}", "FreeBSD UFS"},
    {"{516E7CBA-6ECF-11D6-8FF8-00022D09712B}", "FreeBSD ZFS"},
    {"{FE3A2A5D-4F32-41A7-B725-ACCC3285A309}", "ChromeOS kernel"},
    {"{3CB8E202-3B7E-47DD-8A3C-7FF2A13CFCEC}", "ChromeOS root"},
};

// Must stay the same GUID as the basic data row above; it decides whether bits 60 to 63 get names.
constexpr std::string_view kBasicData = "{EBD0A0A2-B9E5-4433-87C0-68B6B72699C7}";

struct BitName {
    int bit;
    std::string_view name;
};

constexpr BitName kCommonBits[] = {
    {0, "Required by the platform"},
    {1, "No block I/O protocol"},
    {2, "Legacy BIOS bootable"},
};

// These bits belong to the partition type; only basic data gives them these meanings.
constexpr BitName kBasicDataBits[] = {
    {60, "Read-only"},
    {61, "Shadow copy"},
    {62, "Hidden"},
    {63, "No drive letter"},
};

}  // namespace

std::string GptTypeName(const Guid& type) {
    std::string text = FormatGuid(type);
    for (const TypeRow& row : kTypeRows)
        if (row.guid == text) return std::string(row.name);
    return text;
}

std::vector<std::string> GptAttributeNames(uint64_t attributes, const Guid& type) {
    bool basicData = FormatGuid(type) == kBasicData;
    std::vector<std::string> names;
    for (int bit = 0; bit < 64; ++bit) {
        if (!(attributes >> bit & 1)) continue;
        // The numbered name is the default, and a matching table row replaces it. With bits 0 and
        // 63 set, a basic data partition gives "Required by the platform" and "No drive letter",
        // while a Linux filesystem gives "bit 63" for the second.
        std::string name = "bit " + std::to_string(bit);
        for (const BitName& b : kCommonBits)
            if (b.bit == bit) name = b.name;
        if (basicData)
            for (const BitName& b : kBasicDataBits)
                if (b.bit == bit) name = b.name;
        names.push_back(name);
    }
    return names;
}
