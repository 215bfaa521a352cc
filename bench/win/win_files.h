// Files for the Windows benchmarks: a path in the temporary folder, and a
// file of pseudo-random bytes to read through the page cache, a sparse file
// of any size.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

inline std::wstring TempPath(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

inline bool WriteRandomFile(const std::wstring& path, uint64_t size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<uint64_t> chunk(1 << 17);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    bool ok = true;
    for (uint64_t done = 0; ok && done < size; done += chunk.size() * 8) {
        for (uint64_t& v : chunk) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            v = x;
        }
        DWORD written = 0;
        ok = WriteFile(file, chunk.data(), DWORD(chunk.size() * 8), &written, nullptr) && written == chunk.size() * 8;
    }
    CloseHandle(file);
    return ok;
}

inline bool MakeSparseFile(const std::wstring& path, uint64_t size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(size);
    const bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}
