// A file source on a POSIX system, held open for its life through one
// descriptor and read with positioned reads, as the control's file source is
// on Windows.
#pragma once

#include "hexsource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

class CPosixFileSource : public CHexSource {
public:
    CPosixFileSource(const std::string& path, int fd, uint64_t size)
        : CHexSource(HexSourceKind::File, std::wstring(path.begin(), path.end()), size, 512), fd_(fd) {}
    ~CPosixFileSource() override { close(fd_); }

    HexReadResult Read(uint64_t offset, uint8_t* buffer, uint64_t count) const override {
        HexReadResult result;
        while (result.bytes < count) {
            const ssize_t got = pread(fd_, buffer + result.bytes, size_t(count - result.bytes), off_t(offset + result.bytes));
            if (got < 0) return {result.bytes, uint32_t(errno)};
            if (got == 0) break;
            result.bytes += uint64_t(got);
        }
        return result;
    }

    // Opens the file as the control does (its size from the file system); nullptr when it cannot.
    static std::shared_ptr<CPosixFileSource> Open(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) return nullptr;
        struct stat st{};
        if (fstat(fd, &st) != 0) {
            close(fd);
            return nullptr;
        }
        return std::make_shared<CPosixFileSource>(path, fd, uint64_t(st.st_size));
    }

private:
    int fd_;
};
