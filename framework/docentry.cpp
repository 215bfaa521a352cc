// Pseudo-path grammar, completion of path-less entries, equality, and the
// choice of content view by the entry's name.
#include "docentry.h"

#include <climits>
#include <cwctype>

namespace {

// Turns the text that names an item into a CDocEntry and derives the view kind and the analysis
// source from it. ParseEntry splits the text, CompleteEntry lends a tool's entry the current item,
// SameEntry recognises one item under two names, and the choosers go by name prefix, device path
// and part. A negative part means no partition, which separates a whole drive from one of its
// partitions.
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// C atoi: leading white space, optional sign, digits; 0 without digits.
// Out-of-range values saturate instead of overflowing.
int32_t AtoiLike(std::wstring_view s) {
    size_t i = 0;
    while (i < s.size() && std::iswspace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    int64_t value = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        value = value * 10 + (s[i] - L'0');
        // Stopping only past 2147483648 keeps the next step far inside 64 bits, yet lets
        // "-2147483648" through exactly. "99999999999" stops at 9999999999 and becomes INT_MAX.
        if (value > int64_t(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int32_t(value);
}

}  // namespace

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
    // substr clamps its length, so a text shorter than the prefix simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

std::wstring_view FinalComponent(std::wstring_view path) {
    size_t slash = path.rfind(L'\\');
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

// "\\.\MRU: a.bin\3\-1\C:\dir\a.bin" gives name "MRU: a.bin", number 3, part -1 and path
// "C:\dir\a.bin". Without the prefix the whole text is the path, and number and part stay -1.
CDocEntry ParseEntry(std::wstring_view text) {
    CDocEntry entry;
    if (!StartsWithNoCase(text, kDevicePrefix)) {
        entry.path = std::wstring(text);
        entry.name = L"FILE: " + std::wstring(FinalComponent(text));
        return entry;
    }
    std::wstring_view rest = text.substr(kDevicePrefix.size());
    size_t sep = rest.find(L'\\');
    entry.name = std::wstring(rest.substr(0, sep));
    // Up to three fields follow, each after a backslash and optional blanks.
    for (int field = 0; field < 3 && sep != std::wstring_view::npos; ++field) {
        rest = rest.substr(sep + 1);
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        // A field with nothing after its backslash keeps the default -1, while an empty one
        // followed by another backslash reads as 0.
        if (rest.empty()) break;
        if (field == 2) {
            entry.path = std::wstring(rest);  // backslashes and all
            break;
        }
        sep = rest.find(L'\\');
        int32_t value = AtoiLike(rest.substr(0, sep));
        (field == 0 ? entry.number : entry.part) = value;
    }
    return entry;
}

std::wstring EntryPseudoPath(const CDocEntry& entry) {
    if (StartsWith(entry.name, L"FILE:") || StartsWith(entry.name, L"MRU:")) return entry.path;
    return std::wstring(kDevicePrefix) + entry.name + L"\\" + std::to_wstring(entry.number) + L"\\" +
           std::to_wstring(entry.part) + L"\\" + entry.path;
}

bool CompleteEntry(CDocEntry& entry, const CDocEntry* current) {
    // Both refusals come before the first write, so the entry is untouched on false. Past them,
    // path, number and part are overwritten whatever they held.
    if (!current || StartsWith(current->name, L"PID:")) return false;
    entry.path = current->path;
    entry.number = current->number;
    entry.part = current->part;
    if (StartsWith(entry.path, L"\\\\.\\Physical")) {
        // Drive numbers count from 0, captions from 1: number 0 and part 2 turn "ANALYSIS:" into
        // "ANALYSIS: HDD: 1 PART: 2".
        entry.name += L" HDD: " + std::to_wstring(entry.number + 1);
        if (entry.part >= 0) entry.name += L" PART: " + std::to_wstring(entry.part);
    } else {
        entry.name += FinalComponent(entry.path);
    }
    return true;
}

bool SameEntry(const CDocEntry& a, const CDocEntry& b) {
    if (a.path != b.path || a.part != b.part) return false;
    if (a.name == b.name && a.number == b.number) return true;
    auto fileOrRecent = [](const CDocEntry& x, const CDocEntry& y) {
        // Names and numbers differ by nature here: for an "MRU:" entry the number is a position in
        // the recent list.
        return StartsWith(x.name, L"FILE:") && StartsWith(y.name, L"MRU:");
    };
    return fileOrRecent(a, b) || fileOrRecent(b, a);
}

ContentKind ChooseContentKind(const CDocEntry& e) {
    const std::wstring& n = e.name;
    if (StartsWith(n, L"MRU:") || StartsWith(n, L"FILE:")) return ContentKind::FileEditor;
    if (StartsWith(n, L"HDD:") || StartsWith(n, L"DISK:")) return ContentKind::DriveEditor;
    if (StartsWith(n, L"PID:")) return ContentKind::RamEditor;
    if (StartsWith(n, L"ANALYSIS:")) return ContentKind::Analysis;
    if (StartsWith(n, L"PELK:")) return ContentKind::BugReport;
    if (StartsWith(n, L"SPLITTER:")) return ContentKind::SplitFile;
    if (StartsWith(n, L"UNIFY:")) return ContentKind::UnifyFile;
    if (StartsWith(n, L"COMPARE:")) return ContentKind::Compare;
    if (StartsWith(n, L"PROPERTIES:")) {
        // "\\.\C:" gives LogicalProp; "\\.\PhysicalDrive0" gives DriveProp with part -1 and
        // PartitionProp with part 2. An empty path is no device path and gives FileProp.
        if (!StartsWithNoCase(e.path, kDevicePrefix)) return ContentKind::FileProp;
        std::wstring_view device = std::wstring_view(e.path).substr(kDevicePrefix.size());
        if (!StartsWithNoCase(device, L"PhysicalDrive")) return ContentKind::LogicalProp;
        return e.part >= 0 ? ContentKind::PartitionProp : ContentKind::DriveProp;
    }
    return ContentKind::None;
}

const wchar_t* ContentKindName(ContentKind kind) {
    switch (kind) {
    case ContentKind::FileEditor: return L"CFileEditor";
    case ContentKind::DriveEditor: return L"CDriveEditor";
    case ContentKind::RamEditor: return L"CRamEditor";
    case ContentKind::FileProp: return L"CFileProp";
    case ContentKind::LogicalProp: return L"CLogicalProp";
    case ContentKind::DriveProp: return L"CDriveProp";
    case ContentKind::PartitionProp: return L"CPartitionProp";
    case ContentKind::Analysis: return L"CAnalysisView";
    case ContentKind::BugReport: return L"CBugReport";
    case ContentKind::SplitFile: return L"CSplitFile";
    case ContentKind::UnifyFile: return L"CUnifyFile";
    case ContentKind::Compare: return L"CCompareView";
    case ContentKind::None: break;
    }
    return L"";
}

// Makes the same device tests as the "PROPERTIES:" branch of ChooseContentKind, so the two must
// change together. The entry's name plays no part.
int AnalysisSourceKind(const CDocEntry& e) {
    if (!StartsWithNoCase(e.path, kDevicePrefix)) return 4;
    std::wstring_view device = std::wstring_view(e.path).substr(kDevicePrefix.size());
    if (!StartsWithNoCase(device, L"PhysicalDrive")) return 2;
    return e.part < 0 ? 8 : 0x128;
}
