// The editor views' texts and numbers that need no window: the information
// panel's numbers in the four radixes, where a source keeps its position
// record, and the change prompts.
#pragma once

#include "hexdefs.h"

#include <cstdint>
#include <string>

enum class PanelRadix { Binary = 0, Octal = 1, Decimal = 2, Hex = 3 };

// A number as the panel writes it, upper case. Signed values show a minus
// sign in decimal only; in the other radixes their bits are shown as they
// are (the two's complement of a negative value).
std::wstring PanelSigned(int64_t value, PanelRadix radix);
std::wstring PanelUnsigned(uint64_t value, PanelRadix radix);

// |end - start| + 1 of a selection, the ends compared as signed numbers.
int64_t SelectionLength(const HexSelection& selection);

// The registry section ("file list", "lgdrive list", "phdrive list") and the
// index under which a source's position record and bookmarks are kept.
struct SourceKey {
    std::wstring section;
    int32_t index = 0;
};
// A file editor's key: the recent-list position (0 for files opened by path).
SourceKey FileSourceKey(int32_t sourceIndex);
// A drive editor's key: a whole logical drive ("\\.\C:", negative index) keys
// by its letter minus 'A'; physical drives and their partitions by the
// number after "\\.\PhysicalDrive".
SourceKey DriveSourceKey(const std::wstring& path, int32_t sourceIndex);
// "sr%d.bs" and the like.
std::wstring PositionValueName(int32_t index, const wchar_t* suffix);

// The change prompts of the three editors.
std::wstring FileChangePrompt(const std::wstring& path);
std::wstring DriveChangePrompt(const std::wstring& path, int32_t sourceIndex);
std::wstring MemoryChangePrompt(uint32_t processId);

// "\\.\PhysicalDrive..." (12 characters after the prefix compared, case ignored).
bool IsPhysicalDrivePath(const std::wstring& path);
