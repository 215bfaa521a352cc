// Which editor takes which command of the menus and when it is enabled: the
// command table shared by the file, drive and memory editors.
#pragma once

#include "hexdefs.h"

#include <cstdint>
#include <optional>

enum class EditorVariant { File, Drive, Memory };

enum class EnableRule {
    Always,
    Pattern,     // a find pattern is remembered
    Selection,   // a range is selected
    AtLeast2,    // the selection spans at least 2 bytes
    AtLeast4,
    AtLeast8,
    Ntfs,        // the drive is an NTFS volume
};

// The rule of a command in a variant, or nothing when that editor does not
// take the command (it then stays disabled).
std::optional<EnableRule> EditorCommandRule(uint32_t id, EditorVariant variant);

// Whether a rule allows the command with this selection (mode 3 is a range).
bool RuleAllows(EnableRule rule, const HexSelection& selection, bool patternRemembered, bool ntfs);
