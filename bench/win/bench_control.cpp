// search-control and paint-huge: the hex control's own search and repaint,
// measured through the real "drux_hex" window under Wine, each against a
// baseline in the same process: a plain ReadFile loop over the same cached
// file in blocks of the search's size, and a repaint of a small file.
#include "bench_util.h"
#include "hexctl.h"
#include "win_files.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr uint64_t kSearchSize = uint64_t(1) << 30;
constexpr DWORD kBlock = 1000 * 512;  // the search reads 1000 sectors at a time

// Seconds of a plain read loop over the whole file, or -1.
double ReadLoopSeconds(const std::wstring& path) {
    std::vector<uint8_t> block(kBlock);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    const double start = NowSeconds();
    DWORD got = 0;
    uint64_t total = 0;
    while (ReadFile(file, block.data(), kBlock, &got, nullptr) && got > 0) total += got;
    const double seconds = NowSeconds() - start;
    CloseHandle(file);
    return total == kSearchSize ? seconds : -1;
}

LRESULT CALLBACK ReportProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == HXN_FOUND) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 1);
    if (msg == HXN_PROGRESS) return 0;  // never cancel
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Seconds of a whole-file search for an absent pattern, or -1.
double ControlSearchSeconds(HWND hex, HWND report) {
    const std::string pattern = "kiv-SEARCH-14b";
    HexSearch request{};
    request.from = 0;
    request.to = kSearchSize;
    request.pattern = reinterpret_cast<const uint8_t*>(pattern.data());
    request.patternLength = uint32_t(pattern.size());
    request.flags = 1;
    request.reportWindow = report;
    const double start = NowSeconds();
    SendMessageW(hex, HXM_FIND, reinterpret_cast<WPARAM>(report), reinterpret_cast<LPARAM>(&request));
    const double seconds = NowSeconds() - start;
    return GetWindowLongPtrW(report, GWLP_USERDATA) ? -1 : seconds;  // the pattern is absent
}

// Median seconds of a full repaint of the page at the top offset.
double RepaintSeconds(HWND hex, const std::wstring& path, bool lastPage) {
    if (SendMessageW(hex, HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(path.c_str())) != 0) return -1;
    uint64_t size = 0;
    SendMessageW(hex, HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    uint64_t top = lastPage ? size : 0;
    SendMessageW(hex, HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
    std::vector<double> rounds;
    for (int round = 0; round < 15; ++round) {
        const double start = NowSeconds();
        for (int i = 0; i < 20; ++i) RedrawWindow(hex, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        GdiFlush();
        rounds.push_back((NowSeconds() - start) / 20);
    }
    return Median(rounds);
}

}  // namespace

int main() {
    if (HexRegisterClass(2) != 0) return 1;
    WNDCLASSW reportClass{};
    reportClass.lpfnWndProc = ReportProc;
    reportClass.lpszClassName = L"KivBenchReport";
    RegisterClassW(&reportClass);
    HWND report = CreateWindowW(L"KivBenchReport", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    HWND hex = CreateWindowExW(0, kHexClassName, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr,
                               nullptr, nullptr);
    if (!report || !hex) return 1;
    bool ok = true;

    const std::wstring random = TempPath(L"kiv-bench-control.bin");
    if (!WriteRandomFile(random, kSearchSize)) {
        std::printf("bench search-control: could not create the test file\n");
        return 1;
    }
    ReadLoopSeconds(random);  // into the page cache
    const double gib = double(kSearchSize) / double(1 << 30);
    // Best of five each, taken in turns so that both meet the same machine.
    double baseline = 1e9, ours = 1e9;
    const bool opened = SendMessageW(hex, HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(random.c_str())) == 0;
    for (int round = 0; round < 5 && opened && baseline > 0 && ours > 0; ++round) {
        const double read = ReadLoopSeconds(random);
        const double search = ControlSearchSeconds(hex, report);
        baseline = read < 0 ? -1 : std::min(baseline, read);
        ours = search < 0 ? -1 : std::min(ours, search);
    }
    if (!opened) ours = -1;
    SendMessageW(hex, HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(L"\\\\.\\Heap"));  // lets go of the file
    DeleteFileW(random.c_str());
    if (baseline <= 0 || ours <= 0) {
        std::printf("bench search-control: a read or the search failed\n");
        ok = false;
    } else {
        ok &= Report("search-control", gib / ours, gib / baseline, "GiB/s", false, 0.8);
    }

    const std::wstring huge = TempPath(L"kiv-bench-100g.bin"), small = TempPath(L"kiv-bench-1m.bin");
    if (!MakeSparseFile(huge, uint64_t(100) << 30) || !WriteRandomFile(small, uint64_t(1) << 20)) {
        std::printf("bench paint-huge: could not create the test files\n");
        return 1;
    }
    const double smallCost = RepaintSeconds(hex, small, false);
    const double hugeCost = RepaintSeconds(hex, huge, true);
    DestroyWindow(hex);
    DeleteFileW(huge.c_str());
    DeleteFileW(small.c_str());
    if (smallCost <= 0 || hugeCost <= 0) {
        std::printf("bench paint-huge: opening a test file failed\n");
        return 1;
    }
    ok &= Report("paint-huge", hugeCost * 1e6, smallCost * 1e6, "us", true, 2.0);
    HexUnregisterClass();
    return ok ? 0 : 1;
}
