// The GPT disk images the fixture script makes (tests/fixtures/make_gpt_images.sh),
// and fdisk's account of their partitions.
#pragma once

#include "volumefixtures.h"

#include <windows.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// One partition as fdisk lists it; GUIDs in registry form.
struct GptListed {
    uint64_t first = 0, last = 0;
    std::string type, unique, name;
};

inline std::vector<GptListed> ReadGptList(uint32_t sectorSize) {
    std::istringstream in(VolumeFixtureText("gpt" + std::to_string(sectorSize) + ".list"));
    std::vector<GptListed> listed;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Disk identifier:", 0) == 0) continue;
        std::istringstream fields(line);
        GptListed l;
        fields >> l.first >> l.last >> l.type >> l.unique >> std::ws;
        std::getline(fields, l.name);
        l.name.erase(l.name.find_last_not_of(' ') + 1);
        l.type = "{" + l.type + "}";
        l.unique = "{" + l.unique + "}";
        listed.push_back(l);
    }
    return listed;
}

// A copy of gpt<sectorSize>.img in the folder, for tests that write to it or damage it.
inline std::wstring CopyGptImage(const std::wstring& folder, uint32_t sectorSize, const wchar_t* name = L"gpt.img") {
    const std::wstring target = folder + L"\\" + name;
    if (!CopyFileW(VolumeFixture("gpt" + std::to_string(sectorSize) + ".img").c_str(), target.c_str(), FALSE))
        return L"";
    return target;
}

// Overwrites count bytes of the file at offset with zeros; true when written.
inline bool ZeroBytes(const std::wstring& path, uint64_t offset, uint32_t count) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const std::string zeros(count, '\0');
    OVERLAPPED at{};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD written = 0;
    const bool ok = WriteFile(file, zeros.data(), count, &written, &at) && written == count;
    CloseHandle(file);
    return ok;
}

// Both headers of a GPT image zeroed: a disk whose table cannot be read.
inline bool DamageBothGptHeaders(const std::wstring& path, uint32_t sectorSize, uint64_t diskSize = 4u << 20) {
    return ZeroBytes(path, sectorSize, sectorSize) && ZeroBytes(path, diskSize - sectorSize, sectorSize);
}
