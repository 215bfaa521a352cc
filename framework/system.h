// The system's services every part of the program shares: the text of a
// system error code, a message box showing one, a window's text, and
// snapshots of the running processes and their modules.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The system's text for an error code (from `messages` first when given,
// e.g. wininet.dll for its own codes), without the trailing line end;
// "Error N." when the system has none.
std::wstring SystemErrorText(DWORD code, HMODULE messages = nullptr);

// A window's whole text (empty for no window).
std::wstring WindowText(HWND window);

struct ProcessEntry {
    DWORD id = 0;
    DWORD threads = 0;
    DWORD flags = 0;
    std::wstring exeFile;  // as the snapshot names it
};

// The processes this user may open with all access, in the snapshot's
// order, leaving out "System" (the tree and the report list only these).
// Answers 0, or the system's error when no snapshot could be taken.
[[nodiscard]] DWORD OpenableProcesses(std::vector<ProcessEntry>& processes);

struct ModuleEntry {
    uintptr_t base = 0;
    uint32_t size = 0;
    std::wstring name;  // file name, as the snapshot names it
    std::wstring path;  // full path
};

// The modules of one process (32- and 64-bit), in the snapshot's order.
// Answers 0, or the system's error when no snapshot could be taken.
[[nodiscard]] DWORD ProcessModules(DWORD processId, std::vector<ModuleEntry>& modules);
