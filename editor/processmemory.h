// Modules of another process and copies of its memory, for the memory editor
// and its saving.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct ModuleImage {
    uint64_t base = 0;
    uint64_t size = 0;
};

// The module of process `pid` whose name, in lower case, is lowerCaseName
// (a ToolHelp module snapshot). 0, ERROR_NOT_FOUND when no module matches,
// or the system's code of a failed snapshot.
DWORD FindProcessModule(DWORD pid, const std::wstring& lowerCaseName, ModuleImage& module);
// A copy of the module's image; pages that cannot be read are zeros. 0, or
// the system's code when the process cannot be opened or nothing of it read.
DWORD ReadModuleImage(DWORD pid, const ModuleImage& module, std::vector<uint8_t>& bytes);
// The same for any range of the process's memory.
DWORD ReadProcessRange(DWORD pid, uint64_t base, uint64_t size, std::vector<uint8_t>& bytes);
