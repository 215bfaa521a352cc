// Process modules by ToolHelp, and copies of process memory page by page.
#include "processmemory.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>
#include <new>

DWORD FindProcessModule(DWORD pid, const std::wstring& lowerCaseName, ModuleImage& module) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid);
    if (snapshot == INVALID_HANDLE_VALUE) return GetLastError();
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD error = ERROR_NOT_FOUND;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry)) {
        std::wstring name = entry.szModule;
        for (wchar_t& c : name) c = wchar_t(towlower(c));
        if (name == lowerCaseName) {
            module.base = reinterpret_cast<uintptr_t>(entry.modBaseAddr);
            module.size = entry.modBaseSize;
            error = 0;
            break;
        }
    }
    CloseHandle(snapshot);
    return error;
}

DWORD ReadProcessRange(DWORD pid, uint64_t base, uint64_t size, std::vector<uint8_t>& bytes) {
    if (size > SIZE_MAX) return ERROR_NOT_ENOUGH_MEMORY;
    HANDLE process = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (!process) return GetLastError();
    DWORD error = 0;
    try {
        bytes.assign(size_t(size), 0);
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    SIZE_T got = 0;
    if (!error && size && !ReadProcessMemory(process, reinterpret_cast<void*>(base), bytes.data(), SIZE_T(size), &got)) {
        // Some page is not readable: take what each page gives, zeros for the rest.
        SYSTEM_INFO system{};
        GetSystemInfo(&system);
        const uint64_t page = system.dwPageSize ? system.dwPageSize : 4096;
        bool any = false;
        for (uint64_t at = 0; at < size;) {
            const uint64_t n = std::min(size - at, page - (base + at) % page);
            SIZE_T piece = 0;
            if (ReadProcessMemory(process, reinterpret_cast<void*>(base + at), bytes.data() + at, SIZE_T(n), &piece))
                any = true;
            else
                error = GetLastError();
            at += n;
        }
        if (any) error = 0;
    }
    CloseHandle(process);
    return error;
}

DWORD ReadModuleImage(DWORD pid, const ModuleImage& module, std::vector<uint8_t>& bytes) {
    return ReadProcessRange(pid, module.base, module.size, bytes);
}
