// search-exact, search-nocase-ansi and search-nocase-utf16: the control's
// search through the piece table over 1 GiB of random bytes in the page
// cache, against GNU grep over the same file (whole process) and, for
// UTF-16, against our own ANSI search.
#include "bench_util.h"
#include "hexsearch.h"
#include "posix_source.h"
#include "random_file.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

constexpr uint64_t kSize = uint64_t(1) << 30;

// Seconds of the best of three runs of a whole grep process.
double GrepSeconds(const std::string& path, const std::string& pattern, bool ignoreCase) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        double start = NowSeconds();
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            setenv("LC_ALL", "C", 1);
            if (ignoreCase)
                execlp("grep", "grep", "-F", "-a", "-i", "-c", pattern.c_str(), path.c_str(), nullptr);
            else
                execlp("grep", "grep", "-F", "-a", "-c", pattern.c_str(), path.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;  // 1 is "no match"
        best = std::min(best, NowSeconds() - start);
    }
    return best;
}

// Seconds of the best of three whole-range searches that find nothing.
double OurSeconds(const std::string& path, const std::string& pattern, uint32_t mode) {
    CHexData data;
    auto source = CPosixFileSource::Open(path);
    if (!source) return -1;
    data.Open(std::move(source));
    CPatternScanner scanner(reinterpret_cast<const uint8_t*>(pattern.data()), pattern.size(), mode,
                            HexFoldTables::Default());
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        uint64_t position = 0;
        double start = NowSeconds();
        if (SearchStep(data, scanner, 0, kSize, position, [](uint64_t) { return false; })) return -1;
        best = std::min(best, NowSeconds() - start);
    }
    return best;
}

}  // namespace

int main() {
    const std::string path = MakeRandomFile("kiv-bench-random.bin", kSize);
    if (path.empty()) {
        std::printf("bench search: could not create the test file\n");
        return 1;
    }
    const double gib = double(kSize) / double(1 << 30);
    const std::string pattern = "kiv-SEARCH-14b";  // 14 bytes, absent from the random data
    bool ok = true;

    const double grepExact = GrepSeconds(path, pattern, false);
    const double ourExact = OurSeconds(path, pattern, 1);
    const double grepNocase = GrepSeconds(path, pattern, true);
    const double ourNocase = OurSeconds(path, pattern, 2);
    std::string wide;
    for (char c : pattern) wide += {c, '\0'};
    const double ourWide = OurSeconds(path, wide, 6);
    unlink(path.c_str());
    if (grepExact < 0 || ourExact < 0 || grepNocase < 0 || ourNocase < 0 || ourWide < 0) {
        std::printf("bench search: a search failed or found the absent pattern\n");
        return 1;
    }
    ok &= Report("search-exact", gib / ourExact, gib / grepExact, "GiB/s", false, 1.0);
    ok &= Report("search-nocase-ansi", gib / ourNocase, gib / grepNocase, "GiB/s", false, 1.0);
    ok &= Report("search-nocase-utf16", gib / ourWide, gib / ourNocase, "GiB/s", false, 0.5);
    return ok ? 0 : 1;
}
