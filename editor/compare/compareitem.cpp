// The compare view's pseudo-path and list texts.
#include "compareitem.h"

#include <cwchar>
#include <vector>

namespace {

// A path without a slash comes back whole; one that ends in a slash gives an empty name.
std::wstring LastComponent(const std::wstring& pseudoPath) {
    const size_t slash = pseudoPath.find_last_of(L"\\/");
    return slash == std::wstring::npos ? pseudoPath : pseudoPath.substr(slash + 1);
}

std::optional<uint64_t> ParseNumber(std::wstring_view text) {
    // UINT64_MAX has 20 digits, so longer text is refused, even when it only has leading zeros.
    if (text.empty() || text.size() > 20) return std::nullopt;
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        const uint64_t digit = uint64_t(c - L'0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently: after
        // 1844674407370955161 a final 5 still fits, a final 6 is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::wstring Hex(uint64_t value) {
    // A 64-bit value takes at most 16 hexadecimal digits, so the terminator fits too.
    wchar_t text[24];
    swprintf(text, 24, L"%llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::wstring CompareSetupPath(const std::wstring& firstItem) {
    // "?" holds the place of an absent first item; CompareSetupFirstItem turns it back into an
    // empty string.
    return L"\\\\.\\" + std::wstring(kCompareName) + L"\\-1\\-1\\" + (firstItem.empty() ? L"?" : firstItem);
}

std::wstring CompareSetupFirstItem(std::wstring_view entryPath) {
    return entryPath == L"?" ? std::wstring() : std::wstring(entryPath);
}

std::wstring CompareTabName(const CompareItem& item) {
    return std::wstring(kCompareName) + L" " + LastComponent(item.item[0]) + L" | " + LastComponent(item.item[1]);
}

std::wstring ComparePseudoPath(const CompareItem& item) {
    std::wstring path = L"\\\\.\\" + CompareTabName(item) + L"\\0\\0\\";
    path += item.resync ? L"R|" : L"S|";
    path += std::to_wstring(item.start[0]) + L"|" + std::to_wstring(item.start[1]) + L"|";
    // The field stays empty for a compare to the end, and its bars are still written, so the field
    // count does not change.
    if (item.length != UINT64_MAX) path += std::to_wstring(item.length);
    path += L"|" + item.item[0] + L"|" + item.item[1];
    return path;
}

// Expects only the part from the mode letter on: with the "\\.\" prefix still there, the first
// field would be neither S nor R.
std::optional<CompareItem> ParseCompareItem(std::wstring_view path) {
    std::vector<std::wstring_view> fields;
    // Empty fields are kept: "S|0|16||a|b" gives six, the fourth empty, which leaves length at its
    // UINT64_MAX default.
    for (size_t at = 0;;) {
        const size_t bar = path.find(L'|', at);
        fields.push_back(path.substr(at, bar == std::wstring_view::npos ? std::wstring_view::npos : bar - at));
        if (bar == std::wstring_view::npos) break;
        at = bar + 1;
    }
    if (fields.size() != 6 || (fields[0] != L"S" && fields[0] != L"R")) return std::nullopt;
    CompareItem item;
    item.resync = fields[0] == L"R";
    for (int side = 0; side < 2; ++side) {
        const auto start = ParseNumber(fields[size_t(1 + side)]);
        if (!start) return std::nullopt;
        item.start[side] = *start;
        if (fields[size_t(4 + side)].empty()) return std::nullopt;
        item.item[side] = std::wstring(fields[size_t(4 + side)]);
    }
    if (!fields[3].empty()) {
        const auto length = ParseNumber(fields[3]);
        if (!length) return std::nullopt;
        item.length = *length;
    }
    return item;
}

const wchar_t* CompareKindText(CompareKind kind) {
    switch (kind) {
    case CompareKind::Changed: return L"changed";
    case CompareKind::OnlyInFirst: return L"only in the first";
    case CompareKind::OnlyInSecond: return L"only in the second";
    }
    return L"";
}

uint64_t CompareLength(const CompareDifference& d) {
    // An insertion's extent lies in the second item; the other kinds are measured in the first.
    return d.kind == CompareKind::OnlyInSecond ? d.secondLength : d.firstLength;
}

// The length is hexadecimal too: a change of 26 bytes at 16 and 32 reads "10 20 1A changed".
std::wstring CompareLine(const CompareDifference& d) {
    return Hex(d.firstOffset) + L" " + Hex(d.secondOffset) + L" " + Hex(CompareLength(d)) + L" " +
           CompareKindText(d.kind);
}
