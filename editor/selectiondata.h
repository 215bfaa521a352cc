// The selection's bytes as the editor's commands read them from the hex
// control, and the fixed texts they show.
#pragma once

#include "hexctl.h"

#include <cstdint>
#include <memory>

// The selected range, low offset first, and its length in bytes; false when
// no range is selected (mode 3).
bool SelectedRange(HWND hex, uint64_t& start, uint64_t& count);
// Reads count bytes at offset in one request; 0, or the system's code of a
// read that failed or came short.
[[nodiscard]] DWORD ReadHexData(HWND hex, uint64_t offset, void* data, uint64_t count);
// A buffer of count bytes, uninitialised; null when it cannot be had.
std::unique_ptr<uint8_t[]> AllocateBytes(uint64_t count);
// One of the program's fixed (ASCII) texts in a message box.
void ShowEditorMessage(HWND owner, const char* text);
