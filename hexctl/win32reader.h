// The control's reads of file and device runs, through the disk layer.
#pragma once

#include "disk.h"
#include "hexdata.h"

class CWin32HexReader : public HexReader {
public:
    int64_t ReadAt(const std::wstring& path, uint8_t* buffer, uint64_t offset, uint32_t count) override {
        return ::ReadAt(path.c_str(), buffer, offset, count);
    }
    int32_t ReadSectorAligned(const std::wstring& path, uint32_t sectorSize, uint64_t offset, uint8_t* buffer,
                              int32_t count) override {
        return ::ReadSectorAligned(path.c_str(), sectorSize, offset, buffer, count);
    }
};
