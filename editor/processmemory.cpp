// Process modules by ToolHelp, and copies of process memory page by page.
#include "processmemory.h"

#include "handles.h"
#include "system.h"

#include <algorithm>
#include <cwctype>
#include <new>

DWORD FindProcessModule(DWORD pid, const std::wstring& lowerCaseName, ModuleImage& module) {
    std::vector<ModuleEntry> modules;
    if (const DWORD error = ProcessModules(pid, modules)) return error;
    for (const ModuleEntry& entry : modules) {
        std::wstring name = entry.name;
        for (wchar_t& c : name) c = wchar_t(towlower(c));
        // Only the module's name was lowered, so a capital letter in lowerCaseName would never
        // match. The first match wins, and module is left untouched when there is none.
        if (name == lowerCaseName) {
            module.base = entry.base;
            module.size = entry.size;
            return 0;
        }
    }
    return ERROR_NOT_FOUND;
}

DWORD ReadProcessRange(DWORD pid, uint64_t base, uint64_t size, std::vector<uint8_t>& bytes) {
    // This can only be true where size_t is narrower than 64 bits; there the casts below would cut
    // the size short.
    if (size > SIZE_MAX) return ERROR_NOT_ENOUGH_MEMORY;
    CHandle process(OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, pid));
    if (!process) return GetLastError();
    DWORD error = 0;
    try {
        bytes.assign(size_t(size), 0);
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    SIZE_T got = 0;
    if (!error && size && !ReadProcessMemory(process.Get(), reinterpret_cast<void*>(base), bytes.data(), SIZE_T(size), &got)) {
        // Some page is not readable: take what each page gives, zeros for the rest.
        SYSTEM_INFO system{};
        GetSystemInfo(&system);
        const uint64_t page = system.dwPageSize ? system.dwPageSize : 4096;
        bool any = false;
        for (uint64_t at = 0; at < size;) {
            // The first piece runs to the next page boundary and later ones cover a page at most,
            // so an unreadable page costs only its own bytes. With base 0x1234, size 0x2000 and
            // 4096-byte pages, the pieces are 0xDCC, 0x1000 and 0x234.
            const uint64_t n = std::min(size - at, page - (base + at) % page);
            SIZE_T piece = 0;
            if (ReadProcessMemory(process.Get(), reinterpret_cast<void*>(base + at), bytes.data() + at, SIZE_T(n), &piece))
                any = true;
            else
                error = GetLastError();
            at += n;
        }
        // One readable piece makes the copy a success; otherwise the code of the last failed piece
        // is returned.
        if (any) error = 0;
    }
    return error;
}

DWORD ReadModuleImage(DWORD pid, const ModuleImage& module, std::vector<uint8_t>& bytes) {
    return ReadProcessRange(pid, module.base, module.size, bytes);
}
