// open-scaling: opening a source and formatting its first and last page
// must cost about the same for 100 GiB as for 1 MiB, and hold no more than
// the page in memory.
#include "bench_util.h"
#include "hexdata.h"
#include "hexlayout.h"
#include "posix_source.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

// Returns the path, or "" on failure. Without sparse, whole 64 KiB chunks are written, so the size
// must be a multiple of that: 1 MiB takes 16. A short write counts as a failure.
std::string MakeFile(const char* name, uint64_t size, bool sparse) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/kiv-bench-" + name;
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (fd < 0) return "";
    bool ok = true;
    if (sparse) {
        // Sets the length without writing data, so 100 GiB takes almost no disk space where the
        // file system supports holes. Reads there give zeros.
        ok = ftruncate(fd, off_t(size)) == 0;
    } else {
        std::string chunk(1 << 16, '\0');
        for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 131 + 7);
        for (uint64_t done = 0; ok && done < size; done += chunk.size())
            ok = write(fd, chunk.data(), chunk.size()) == ssize_t(chunk.size());
    }
    close(fd);
    return ok ? path : "";
}

// Opens the file as the control does (its size from the file system), lays
// out a 1280 x 1024 window and formats the first and the last page.
size_t OpenAndFormat(const std::string& path) {
    // Returns the sum of FormatPage's results, or 0 when the file cannot be opened.
    auto source = CPosixFileSource::Open(path);
    if (!source) return 0;
    CHexData data;
    data.Open(std::move(source));
    HexLayout layout;
    layout.topLine = 0;
    RecomputeLayout(layout, data.size(), data.size(), 1280, 1024, 8, 16);
    std::vector<uint8_t> page(size_t(layout.BytesPerPage()));
    std::string text;
    size_t formatted = 0;
    for (uint64_t top : {uint64_t(0), layout.lineCount > uint64_t(layout.rows) ? layout.lineCount - uint64_t(layout.rows) : 0}) {
        layout.topLine = top;
        const HexReadResult got = data.Read(layout.TopOffset(), page.data(), page.size());
        formatted += size_t(FormatPage(layout, 0, data.size(), page.data(), got.bytes, 0, text));
    }
    return formatted;
}

// The median of 15 rounds, each the mean of 200 opens, so a few disturbed rounds do not move the
// figure. Returns -1 if a whole round formatted nothing.
double Cost(const std::string& path) {
    std::vector<double> rounds;
    for (int round = 0; round < 15; ++round) {
        double start = NowSeconds();
        size_t lines = 0;
        for (int i = 0; i < 200; ++i) lines += OpenAndFormat(path);
        rounds.push_back((NowSeconds() - start) / 200);
        if (lines == 0) return -1;
    }
    return Median(rounds);
}

}  // namespace

int main() {
    const std::string big = MakeFile("100g.bin", uint64_t(100) << 30, true);
    const std::string small = MakeFile("1m.bin", uint64_t(1) << 20, false);
    if (big.empty() || small.empty()) {
        std::printf("bench open-scaling: could not create the test files\n");
        return 1;
    }
    const double smallCost = Cost(small);
    const double bigCost = Cost(big);
    unlink(big.c_str());
    unlink(small.c_str());
    if (smallCost <= 0 || bigCost <= 0) {
        std::printf("bench open-scaling: reading the test files failed\n");
        return 1;
    }
    bool ok = Report("open-scaling", bigCost * 1e6, smallCost * 1e6, "us", true, 2.0);
    struct rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so 15,360 becomes 15 MiB. It is the peak of the whole process,
    // both files included.
    const double peakMiB = double(usage.ru_maxrss) / 1024.0;
    // The baseline is a fixed 20 MiB rather than a measurement, so a limit of 1.0 makes it the
    // ceiling: 15 MiB gives 0.75 and passes.
    ok &= Report("open-scaling-peak-memory", peakMiB, 20.0, "MiB", true, 1.0);
    return ok ? 0 : 1;
}
