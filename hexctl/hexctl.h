// The hex edit control "drux_hex": class registration, the records and the
// message numbers (hexdefs.h), and the process-wide clipboard record.
#pragma once

#include "hexdefs.h"

#include <windows.h>

// Registers "drux_hex" once per process for platform code 1, 2 or 4 (any
// other code registers nothing and returns 0) and creates the shared
// clipboard. Returns 0 on success, else the system error code.
DWORD HexRegisterClass(DWORD platform);
// Unregisters the class and frees the shared clipboard.
void HexUnregisterClass();
LRESULT CALLBACK HexWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

constexpr wchar_t kHexClassName[] = L"drux_hex";

// A data block with the path of the source that holds its bytes: the shared
// clipboard and replacement blocks.
struct HexPathBlock {
    HexDataBlock block;
    wchar_t path[kHexPathChars];
};
static_assert(offsetof(HexPathBlock, path) == sizeof(HexDataBlock));

// The clipboard shared by every control of the process (copy in one, paste
// in another); nullptr while the class is not registered.
HexPathBlock* HexSharedClipboard();

// The search request of HXM_FIND (the control reads from, to, the pattern
// and the mode; the report window is the one named by wParam).
struct HexSearch {
    const wchar_t* sourceName;
    uint32_t sourceNameLength;
    uint64_t from;
    uint64_t to;  // exclusive
    const uint8_t* pattern;
    uint32_t patternLength;
    uint32_t flags;  // 1 match case, 2 ignore case, plus 4 for UTF-16 text
    HWND reportWindow;
};
static_assert(offsetof(HexSearch, from) == 2 * sizeof(void*) && offsetof(HexSearch, to) == offsetof(HexSearch, from) + 8);
