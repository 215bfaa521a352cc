// A file of pseudo-random bytes in the temporary folder, for the benchmarks
// that read a large file through the page cache.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The file's path, or "" when it cannot be written.
inline std::string MakeRandomFile(const char* name, uint64_t size) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + name;
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (fd < 0) return "";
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
        ok = write(fd, chunk.data(), chunk.size() * 8) == ssize_t(chunk.size() * 8);
    }
    close(fd);
    return ok ? path : "";
}
