// A HexReader over named in-memory files, with a switch that makes a file
// fail or come up short, as a vanished or truncated file would.
#pragma once

#include "hexdata.h"
#include "sectorread.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

class FakeReader : public HexReader {
public:
    std::map<std::wstring, std::vector<uint8_t>> files;
    std::map<std::wstring, bool> failing;
    int reads = 0;

    int64_t ReadAt(const std::wstring& path, uint8_t* buffer, uint64_t offset, uint32_t count) override {
        ++reads;
        auto it = files.find(path);
        if (it == files.end() || failing[path]) return -1;
        const std::vector<uint8_t>& bytes = it->second;
        if (offset >= bytes.size()) return 0;
        uint64_t n = std::min<uint64_t>(count, bytes.size() - offset);
        memcpy(buffer, bytes.data() + offset, size_t(n));
        return int64_t(n);
    }

    int32_t ReadSectorAligned(const std::wstring& path, uint32_t sectorSize, uint64_t offset, uint8_t* buffer,
                              int32_t count) override {
        return ReadSectorAlignedVia(
            [&](uint8_t* b, uint64_t o, uint32_t c) { return ReadAt(path, b, o, c); }, sectorSize, offset, buffer,
            count);
    }
};
