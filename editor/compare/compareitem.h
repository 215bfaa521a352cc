// What a compare view compares: the two items, the mode and the range, kept
// in the view's entry (its pseudo-path) so that the tab names and reopens
// it; and the texts of its list. Portable.
#pragma once

#include "compare.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct CompareItem {
    std::wstring item[2];       // each a pseudo-path (a plain path for a file)
    bool resync = false;        // with insertions and deletions
    uint64_t start[2] = {0, 0};
    uint64_t length = UINT64_MAX;  // of each side from its start; UINT64_MAX to the end
};

// The entry's name prefix of a compare view; the set-up form's entry is
// named by the prefix alone.
constexpr std::wstring_view kCompareName = L"COMPARE:";

// The set-up form's entry: with a first item (from a tree's or a tab's
// "Compare..."), or none (Tools > Compare...).
std::wstring CompareSetupPath(const std::wstring& firstItem = {});
// The first item a set-up entry's path carries; empty for none.
std::wstring CompareSetupFirstItem(std::wstring_view entryPath);

// "\\.\COMPARE: a.bin | b.bin\0\0\MODE|START1|START2|LENGTH|ITEM1|ITEM2".
// The items' pseudo-paths never hold "|" (no file name may).
std::wstring ComparePseudoPath(const CompareItem& item);
// The tab caption: "COMPARE: a.bin | b.bin" (each item's last component).
std::wstring CompareTabName(const CompareItem& item);
// Reads an entry's path back; nothing for a path this module did not make.
std::optional<CompareItem> ParseCompareItem(std::wstring_view entryPath);

// The list's texts: a kind's name, and one line per difference for the
// copied list and the report ("first-offset second-offset length kind", the
// offsets in hexadecimal).
const wchar_t* CompareKindText(CompareKind kind);
uint64_t CompareLength(const CompareDifference& difference);
std::wstring CompareLine(const CompareDifference& difference);
