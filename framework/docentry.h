// Pseudo-paths: the one text form that names everything the editor opens,
// parsed into a CDocEntry, completed from the current entry, and compared.
#pragma once

#include "hextext.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The most entries that can be open at once: the capacity of the tab view.
constexpr size_t kMaxOpenEntries = 260;

struct CDocEntry {
    std::wstring name;    // kind selector and tab caption: "FILE: a.bin", "HDD: 1 PART: 2"
    std::wstring path;    // file path, device path ("\\.\C:") or module name
    int32_t number = -1;  // drive index, process id or recent-list position
    int32_t part = -1;    // partition number as shown in the tree
};

// Parses a pseudo-path: a plain path becomes a "FILE: " entry; a string that
// begins with "\\.\" (any case) is the device form NAME\NUMBER\PART\PATH.
CDocEntry ParseEntry(std::wstring_view pseudoPath);

// The pseudo-path that ParseEntry reads back as the entry: the plain path
// of a "FILE:" or "MRU:" entry, the device form otherwise.
std::wstring EntryPseudoPath(const CDocEntry& entry);
// Fills an entry that has no path from the current entry (the tools act on
// the current item). Returns false when there is no current entry or it is
// process memory; the entry is then unchanged.
[[nodiscard]] bool CompleteEntry(CDocEntry& entry, const CDocEntry* current);

// Same path and part, and the same name and number, or one "FILE:" and one
// "MRU:" entry (a file opened both ways is one entry).
bool SameEntry(const CDocEntry& a, const CDocEntry& b);

// The content view an entry gets, chosen by the start of its name.
enum class ContentKind {
    None,
    FileEditor,
    DriveEditor,
    RamEditor,
    FileProp,
    LogicalProp,
    DriveProp,
    PartitionProp,
    Analysis,
    BugReport,
    SplitFile,
    UnifyFile,
    Compare,
};
ContentKind ChooseContentKind(const CDocEntry& entry);
const wchar_t* ContentKindName(ContentKind kind);

// Source kind handed to the analysis view: 4 file, 2 logical drive,
// 8 physical drive, 296 partition.
int AnalysisSourceKind(const CDocEntry& entry);

// Case rules shared with the views (StartsWithNoCase with the control too).
bool StartsWith(std::wstring_view text, std::wstring_view prefix);
std::wstring_view FinalComponent(std::wstring_view path);  // text after the last backslash
