// analysis-view: the analysis view's count of a cached 1 GiB file, from the
// start of the count to the final chart, through the real view under Wine,
// against a plain ReadFile loop over the same file in the view's block size
// in the same process.
#include "analysisview.h"
#include "bench_util.h"
#include "win_files.h"

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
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
    const double gib = double(kSize) / double(1 << 30);
    return Report("analysis-view", gib / ours, gib / baseline, "GiB/s", false, 0.7) ? 0 : 1;
}
