// src32: SRC-32 over 1 GiB of random bytes read from a file in the page
// cache, against GNU cksum (a CRC of the same structure) over the same file,
// whole process.
#include "bench_util.h"
#include "checksum.h"
#include "random_file.h"

#include <sys/wait.h>

namespace {

constexpr uint64_t kSize = uint64_t(1) << 30;

double CksumSeconds(const std::string& path) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double start = NowSeconds();
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execlp("cksum", "cksum", path.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
        best = std::min(best, NowSeconds() - start);
    }
    return best;
}

// Reads as an editor reads a selection from its source: in blocks.
double OurSeconds(const std::string& path, uint32_t& crc) {
    std::vector<uint8_t> block(1 << 20);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double start = NowSeconds();
        int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) return -1;
        CSrc32 sum;
        for (;;) {
            const ssize_t got = read(fd, block.data(), block.size());
            if (got < 0) {
                close(fd);
                return -1;
            }
            if (got == 0) break;
            sum.Update(block.data(), size_t(got));
        }
        close(fd);
        crc = sum.Value();
        best = std::min(best, NowSeconds() - start);
    }
    return best;
}

}  // namespace

int main() {
    const std::string path = MakeRandomFile("kiv-bench-checksum.bin", kSize);
    if (path.empty()) {
        std::printf("bench src32: could not create the test file\n");
        return 1;
    }
    uint32_t crc = 0;
    const double theirs = CksumSeconds(path);
    const double ours = OurSeconds(path, crc);
    unlink(path.c_str());
    if (theirs < 0 || ours < 0) {
        std::printf("bench src32: a run failed\n");
        return 1;
    }
    const double gib = double(kSize) / double(1 << 30);
    return Report("src32", gib / ours, gib / theirs, "GiB/s", false, 0.5) ? 0 : 1;
}
