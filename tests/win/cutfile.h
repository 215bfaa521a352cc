// Cutting a file short from another program, as a user's other tool would
// behind our back while a pass reads the file.
#pragma once

#include "handles.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

// Cuts the file to `size` bytes by a program of the host system, while this
// process holds it open. False when that cannot be done here.
inline bool TruncateFromAnotherProgram(const std::wstring& path, uint64_t size) {
    // Wine's own export names the host system's path of a file.
    using UnixName = char* (*)(const wchar_t*);
    const auto unixName =
        reinterpret_cast<UnixName>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    if (!name) return false;
    std::wstring unixPath(name, name + strlen(name));
    HeapFree(GetProcessHeap(), 0, name);
    std::wstring command = L"/usr/bin/truncate -s " + std::to_wstring(size) + L" \"" + unixPath + L"\"";
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Wine starts a host program without a process handle to wait on: the
    // cut shows in the file's size.
    const CHandle processHandle(process.hProcess), thread(process.hThread);
    for (int i = 0; i < 500; ++i) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
            (uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow) == size)
            return true;
        Sleep(10);
    }
    return false;
}
