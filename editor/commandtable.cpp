// The editors' command table.
#include "commandtable.h"

#include <initializer_list>

namespace {

// Answers two separate questions about a menu command: whether an editor variant takes it, and
// whether the present state enables it. EditorCommandRule searches the static rows by id and gives
// a rule or nothing; RuleAllows then tests that rule against the selection and two flags without
// knowing the id. The first row holding an id decides, so an id listed again further down would
// have no effect there.
struct Row {
    // An initializer_list only refers to its elements. The arrays behind the braces in kRows live
    // as long as kRows does; a Row filled from a temporary list would be left dangling.
    std::initializer_list<uint32_t> ids;
    bool file, drive, memory;
    EnableRule rule;
};

// One row per group of commands that share their variants and their rule.
const Row kRows[] = {
    {{32780, 32800, 32801, 32803, 32916, 32918}, true, true, true, EnableRule::Always},  // find
    {{32790}, true, true, true, EnableRule::Pattern},                                     // find next
    {{32781, 32869, 32886, 32884, 32917, 32919}, true, true, true, EnableRule::Always},  // replace
    {{32779, 32795}, true, true, true, EnableRule::Always},                               // go to offset, select bytes
    {{32789, 32796}, false, true, false, EnableRule::Always},                             // sectors
    {{32888}, false, true, false, EnableRule::Ntfs},                                      // MFT record
    {{32804, 32805, 32807}, true, true, true, EnableRule::Selection},                     // fill, invert
    {{32896, 32897, 32859, 32837, 32838, 32809, 32812, 32813}, true, true, true, EnableRule::Selection},
    {{32898, 32899, 32864, 32839, 32840, 32821, 32822, 32811}, true, true, true, EnableRule::AtLeast2},
    {{32900, 32901, 32865, 32841, 32842, 32823, 32824, 32815}, true, true, true, EnableRule::AtLeast4},
    {{32902, 32903, 32866, 32843, 32844, 32825, 32826, 32816}, true, true, true, EnableRule::AtLeast8},
    {{32835}, true, false, false, EnableRule::Selection},                                 // move to
    {{32836, 32785}, true, true, true, EnableRule::Selection},                            // exchange, save as file
    {{32851, 32887}, true, true, true, EnableRule::Selection},                            // byte sums, SRC-32
    {{32985}, true, true, true, EnableRule::Always},                                      // hashes
    {{32852}, true, true, true, EnableRule::AtLeast2},
    {{32853}, true, true, true, EnableRule::AtLeast4},
    {{32854}, true, true, true, EnableRule::AtLeast8},
    {{32879, 32883, 32878, 32880, 32881, 32882}, true, true, true, EnableRule::Selection},  // copy formats
    {{32922, 32923}, true, true, true, EnableRule::Always},                                // bookmarks
};

// These bounds repeat kFirstBookmarkCommand and kLastBookmarkCommand of bookmarkvalues.h and must
// change with them, or bookmark commands would find no rule.
constexpr uint32_t kFirstBookmark = 52925;
constexpr uint32_t kLastBookmark = 53180;

}  // namespace

std::optional<EnableRule> EditorCommandRule(uint32_t id, EditorVariant variant) {
    // Bookmark ids stand in no row, so they are answered before the search, for every variant and
    // whether or not a bookmark exists behind the id.
    if (id >= kFirstBookmark && id <= kLastBookmark) return EnableRule::Always;
    for (const Row& row : kRows)
        for (uint32_t rowId : row.ids) {
            if (rowId != id) continue;
            const bool takes = variant == EditorVariant::File    ? row.file
                               : variant == EditorVariant::Drive ? row.drive
                                                                 : row.memory;
            // Ends the search at once: 32835 gives Selection for a file but nothing for a drive,
            // which differs from a rule that is merely not met.
            if (!takes) return std::nullopt;
            return row.rule;
        }
    return std::nullopt;
}

bool RuleAllows(EnableRule rule, const HexSelection& selection, bool patternRemembered, bool ntfs) {
    const bool range = selection.mode == 3;
    // The ends may come in either order, and subtracting the larger from the smaller would wrap.
    // Start 10 with end 7 gives 3.
    const uint64_t span = selection.end >= selection.start ? selection.end - selection.start
                                                          : selection.start - selection.end;
    switch (rule) {
    case EnableRule::Always: return true;
    case EnableRule::Pattern: return patternRemembered;
    case EnableRule::Ntfs: return ntfs;
    case EnableRule::Selection: return range;
    // The span is the distance between two inclusive ends, one less than the number of bytes:
    // offsets 4 to 7 are four bytes with a span of 3, so they satisfy AtLeast4.
    case EnableRule::AtLeast2: return range && span >= 1;
    case EnableRule::AtLeast4: return range && span >= 3;
    case EnableRule::AtLeast8: return range && span >= 7;
    }
    // Reached only by a value outside the enumeration, which leaves the command disabled.
    return false;
}
