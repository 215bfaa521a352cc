// analysis-view: the analysis view's count of a cached 1 GiB file, from the
// start of the count to the final chart, through the real view under Wine,
// against two baselines in the same process: CountBytes on every core at once
// over a 256 MiB buffer already in memory (the count is the limit of the
// work), and a plain ReadFile loop over the same file in the view's block
// size. The target is whichever of 0.8x the first and 0.7x the second asks
// less.
#include "analysisview.h"
#include "bench_util.h"
#include "histogram.h"
#include "win_files.h"

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kSize = uint64_t(1) << 30;

// Seconds of a plain read loop over the whole file in the view's block size, or -1.
double ReadLoopSeconds(const std::wstring& path) {
    std::vector<uint8_t> block(kAnalysisFileBlock);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    const double start = NowSeconds();
    DWORD got = 0;
    uint64_t total = 0;
    while (ReadFile(file, block.data(), kAnalysisFileBlock, &got, nullptr) && got > 0) total += got;
    const double seconds = NowSeconds() - start;
    CloseHandle(file);
    return total == kSize ? seconds : -1;
}

// Seconds of CountBytes over a 256 MiB buffer of random bytes, a share on
// each of the machine's processors at once (best of five).
double AllCoresCountSeconds(uint64_t& bytes) {
    constexpr size_t kBuffer = size_t(256) << 20;
    std::vector<uint64_t> buffer(kBuffer / 8);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (uint64_t& v : buffer) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        v = x;
    }
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    const size_t cores = std::max<size_t>(info.dwNumberOfProcessors, 1);
    const size_t share = kBuffer / cores / 64 * 64;
    const auto* data = reinterpret_cast<const uint8_t*>(buffer.data());
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const double start = NowSeconds();
        std::vector<std::thread> threads;
        for (size_t i = 0; i < cores; ++i)
            threads.emplace_back([=] {
                uint64_t counters[256] = {};
                CountBytes(data + i * share, share, counters);
                if (counters[0] == UINT64_MAX) std::printf("?");  // keeps the count
            });
        for (std::thread& t : threads) t.join();
        best = std::min(best, NowSeconds() - start);
    }
    bytes = uint64_t(share) * cores;
    return best;
}

// Seconds from the view's first update to its final chart on screen, or -1.
double ViewSeconds(HWND parent, const std::wstring& path) {
    auto view = std::make_unique<CAnalysisView>(path, kAnalysisFile, -1);
    const RECT r{0, 0, 1000, 700};
    if (!view->CreateView(parent, r, 1, nullptr)) return -1;
    UpdateWindow(view->hwnd());
    const double start = NowSeconds();
    view->OnInitialUpdate();
    MSG msg;
    while (!view->Done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    UpdateWindow(view->hwnd());
    GdiFlush();
    const double seconds = NowSeconds() - start;
    uint64_t counted = 0;
    for (int i = 0; i < 256; ++i) counted += view->Counter(i);
    return counted == kSize ? seconds : -1;
}

}  // namespace

int main() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!parent) return 1;
    const std::wstring path = TempPath(L"kiv-bench-analysis.bin");
    if (!WriteRandomFile(path, kSize)) {
        std::printf("bench analysis-view: could not create the test file\n");
        return 1;
    }
    ReadLoopSeconds(path);  // into the page cache
    // Best of five each, taken in turns so that both meet the same machine.
    double baseline = 1e9, ours = 1e9;
    for (int round = 0; round < 5 && baseline > 0 && ours > 0; ++round) {
        const double read = ReadLoopSeconds(path);
        const double view = ViewSeconds(parent, path);
        baseline = read < 0 ? -1 : std::min(baseline, read);
        ours = view < 0 ? -1 : std::min(ours, view);
    }
    DestroyWindow(parent);
    DeleteFileW(path.c_str());
    if (baseline <= 0 || ours <= 0) {
        std::printf("bench analysis-view: a read or the count failed\n");
        return 1;
    }
    uint64_t countBytes = 0;
    const double countSeconds = AllCoresCountSeconds(countBytes);
    const double gib = double(kSize) / double(1 << 30);
    const double countRate = double(countBytes) / double(1 << 30) / countSeconds, readRate = gib / baseline;
    // The other comparison, for the record; the figure is judged on the one that asks less.
    if (0.8 * countRate <= 0.7 * readRate) {
        std::printf("  (analysis-view against the read loop: %.4g vs %.4g GiB/s = %.2fx)\n", gib / ours, readRate,
                    gib / ours / readRate);
        return Report("analysis-view", gib / ours, countRate, "GiB/s", false, 0.8) ? 0 : 1;
    }
    std::printf("  (analysis-view against CountBytes on every core: %.4g vs %.4g GiB/s = %.2fx)\n", gib / ours,
                countRate, gib / ours / countRate);
    return Report("analysis-view", gib / ours, readRate, "GiB/s", false, 0.7) ? 0 : 1;
}
