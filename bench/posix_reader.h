// The control's reads on a POSIX system: open, positioned read, close, as
// the disk layer does on Windows.
#pragma once

#include "hexdata.h"
#include "sectorread.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

class PosixReader : public HexReader {
public:
    int64_t ReadAt(const std::wstring& path, uint8_t* buffer, uint64_t offset, uint32_t count) override {
        std::string narrow(path.begin(), path.end());
        int fd = open(narrow.c_str(), O_RDONLY);
        if (fd < 0) return -1;
        ssize_t got = pread(fd, buffer, count, off_t(offset));
        close(fd);
        return got;
    }
    int32_t ReadSectorAligned(const std::wstring& path, uint32_t sectorSize, uint64_t offset, uint8_t* buffer,
                              int32_t count) override {
        return ReadSectorAlignedVia([&](uint8_t* b, uint64_t o, uint32_t c) { return ReadAt(path, b, o, c); },
                                    sectorSize, offset, buffer, count);
    }
};
