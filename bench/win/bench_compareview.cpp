// compare-same and compare-shifted: the compare view of the real application
// under Wine, set up through Tools > Compare... as a user does, from the click
// on "Compare" to the final count, against a plain loop that reads both files
// in the view's block size and does nothing else, in the same process:
// - compare-same: two cached 1 GiB files of random bytes with 3,000 scattered
//   changed runs, at the same offsets; every run must be listed exactly, and
//   the process's peak memory may grow by less than 64 MiB;
// - compare-shifted: the first file against a copy with 1,000 insertions and
//   deletions of 1 to 4,096 bytes at random places (fixed seed), with
//   insertions and deletions; every one must be found at its exact place.
#include "bench_util.h"
#include "compareview.h"
#include "kivapp.h"
#include "mainfrm.h"
#include "resource.h"
#include "win_files.h"

#include <windows.h>

#include <psapi.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kSize = uint64_t(1) << 30;
constexpr size_t kChanges = 3000;
constexpr size_t kShifts = 1000;
constexpr size_t kBlock = CompareOptions{}.blockSize;
constexpr uint64_t kMemoryLimit = uint64_t(64) << 20;

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

uint64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The bytes of the first file at a few places.
bool ReadAt(HANDLE file, uint64_t offset, uint8_t* bytes, DWORD count) {
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(offset);
    DWORD got = 0;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ReadFile(file, bytes, count, &got, nullptr) && got == count;
}

// One edit of the second file, at an offset of the first.
struct Edit {
    uint64_t at = 0;
    CompareKind kind = CompareKind::Changed;
    std::vector<uint8_t> bytes;  // the new bytes (Changed, OnlyInSecond)
    uint64_t length = 0;         // the bytes replaced or deleted
};

// The scattered changed runs: each run's bytes all differ, runs never touch.
std::vector<Edit> PlanChanges(HANDLE first) {
    std::mt19937_64 random(41);
    std::vector<Edit> edits;
    const uint64_t spacing = kSize / kChanges;
    for (size_t i = 0; i < kChanges; ++i) {
        Edit e;
        e.length = 1 + random() % 32;
        e.at = i * spacing + random() % (spacing - 64);
        e.bytes.resize(size_t(e.length));
        if (!ReadAt(first, e.at, e.bytes.data(), DWORD(e.length))) return {};
        for (uint8_t& b : e.bytes) b = uint8_t(b ^ (1 + random() % 255));
        edits.push_back(std::move(e));
    }
    return edits;
}

// Insertions and deletions placed so that each has one exact place: the
// bytes on either side of it do not repeat across its border.
std::vector<Edit> PlanShifts(HANDLE first) {
    std::mt19937_64 random(43);
    std::vector<Edit> edits;
    const uint64_t spacing = kSize / kShifts;
    for (size_t i = 0; i < kShifts; ++i) {
        Edit e;
        e.length = 1 + random() % 4096;
        e.kind = random() % 2 ? CompareKind::OnlyInSecond : CompareKind::OnlyInFirst;
        for (int attempt = 0;; ++attempt) {
            if (attempt == 1000) return {};
            e.at = i * spacing + 8192 + random() % (spacing - 16384);
            uint8_t around[2], after[2];
            if (!ReadAt(first, e.at - 1, around, 2) || !ReadAt(first, e.at + e.length - 1, after, 2)) return {};
            if (e.kind == CompareKind::OnlyInSecond) {
                e.bytes.resize(size_t(e.length));
                for (uint8_t& b : e.bytes) b = uint8_t(random());
                // The first new byte is not the next old one, the last not the one before.
                while (e.bytes.front() == around[1] || (e.length == 1 && e.bytes.front() == around[0]))
                    e.bytes.front() = uint8_t(e.bytes.front() + 1);
                while (e.bytes.back() == around[0] || (e.length == 1 && e.bytes.back() == around[1]))
                    e.bytes.back() = uint8_t(e.bytes.back() + 1);
                break;
            }
            // Deleted: neither the byte after nor the last deleted one repeats across.
            if (around[1] != after[1] && around[0] != after[0]) break;
        }
        edits.push_back(std::move(e));
    }
    return edits;
}

// Writes the first file with the edits applied; true when all was written.
bool WriteEdited(HANDLE first, const std::wstring& path, const std::vector<Edit>& edits) {
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    std::vector<uint8_t> block(1 << 20);
    bool ok = true;
    uint64_t at = 0;
    auto write = [&](const uint8_t* data, size_t count) {
        DWORD written = 0;
        ok = ok && WriteFile(out, data, DWORD(count), &written, nullptr) && written == count;
    };
    // Copies the first file's bytes from `at` up to `to`.
    auto copy = [&](uint64_t to) {
        while (ok && at < to) {
            const DWORD n = DWORD(std::min<uint64_t>(block.size(), to - at));
            ok = ReadAt(first, at, block.data(), n);
            write(block.data(), n);
            at += n;
        }
    };
    for (const Edit& e : edits) {
        copy(e.at);
        if (e.kind != CompareKind::OnlyInFirst) write(e.bytes.data(), e.bytes.size());
        if (e.kind != CompareKind::OnlyInSecond) at += e.length;
    }
    copy(kSize);
    CloseHandle(out);
    return ok;
}

// What the view must list for the edits.
std::vector<CompareDifference> Expected(const std::vector<Edit>& edits) {
    std::vector<CompareDifference> list;
    int64_t shift = 0;
    for (const Edit& e : edits) {
        const uint64_t second = uint64_t(int64_t(e.at) + shift);
        switch (e.kind) {
        case CompareKind::Changed: list.push_back({e.at, e.length, second, e.length, e.kind}); break;
        case CompareKind::OnlyInSecond:
            list.push_back({e.at, 0, second, e.length, e.kind});
            shift += int64_t(e.length);
            break;
        case CompareKind::OnlyInFirst:
            list.push_back({e.at, e.length, second, 0, e.kind});
            shift -= int64_t(e.length);
            break;
        }
    }
    return list;
}

// Seconds of reading both files whole, a block of each in turn, or -1.
double ReadLoopSeconds(const std::wstring& a, const std::wstring& b) {
    HANDLE files[2] = {CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
                       CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)};
    std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(kBlock), std::vector<uint8_t>(kBlock)};
    bool open[2] = {files[0] != INVALID_HANDLE_VALUE, files[1] != INVALID_HANDLE_VALUE};
    const bool ok = open[0] && open[1];
    const double start = NowSeconds();
    while (ok && (open[0] || open[1])) {
        for (int side = 0; side < 2; ++side) {
            DWORD got = 0;
            if (open[side] && (!ReadFile(files[side], buffers[side].data(), DWORD(kBlock), &got, nullptr) || got == 0))
                open[side] = false;
        }
    }
    const double seconds = NowSeconds() - start;
    for (HANDLE file : files)
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return ok ? seconds : -1;
}

struct ViewRun {
    double seconds = -1;
    uint64_t count = 0;
    std::vector<CompareDifference> listed;
    std::wstring status;
    uint64_t memoryGrowth = 0;
};

// Tools > Compare..., the two paths and the mode typed in, "Compare" clicked;
// timed until the view says the pass is done. The tab is closed afterwards.
ViewRun RunView(CMainFrame& frame, const std::wstring& a, const std::wstring& b, bool resync) {
    ViewRun run;
    SendMessageW(frame.hwnd(), WM_COMMAND, ID_TOOLS_COMPARE, 0);
    Pump();
    auto* setup = dynamic_cast<CCompareSetup*>(frame.GetActiveView());
    if (!setup) return run;
    SetWindowTextW(setup->Control(CCompareSetup::kFirstBox), a.c_str());
    SetWindowTextW(setup->Control(CCompareSetup::kSecondBox), b.c_str());
    CheckRadioButton(setup->hwnd(), CCompareSetup::kSameButton, CCompareSetup::kResyncButton,
                     resync ? CCompareSetup::kResyncButton : CCompareSetup::kSameButton);
    PROCESS_MEMORY_COUNTERS before{sizeof before};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    const double start = NowSeconds();
    SendMessageW(setup->hwnd(), WM_COMMAND, MAKEWPARAM(CCompareSetup::kCompareButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(setup->Control(CCompareSetup::kCompareButton)));
    auto* view = dynamic_cast<CCompareView*>(frame.GetActiveView());
    if (!view) return run;
    while (!view->Finished()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
        Pump();
    }
    run.seconds = NowSeconds() - start;
    PROCESS_MEMORY_COUNTERS after{sizeof after};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    // Against what was in use before: an earlier peak can only make it look larger.
    const uint64_t privateGrowth = after.PeakPagefileUsage > before.PagefileUsage ? after.PeakPagefileUsage - before.PagefileUsage : 0;
    const uint64_t setGrowth = after.PeakWorkingSetSize > before.WorkingSetSize ? after.PeakWorkingSetSize - before.WorkingSetSize : 0;
    run.memoryGrowth = std::max(privateGrowth, setGrowth);
    run.count = view->Count();
    run.listed = view->Differences();
    run.status = view->StatusText();
    SendMessageW(frame.hwnd(), WM_COMMAND, ID_FILE_CLOSE, 0);
    SendMessageW(frame.hwnd(), WM_COMMAND, ID_FILE_CLOSE, 0);  // and the set-up
    Pump();
    return run;
}

}  // namespace

int main() {
    // Made once and kept: building 3 GiB of files costs more than the runs.
    const std::wstring a = TempPath(L"kiv-bench-compare-1-a.bin"), b = TempPath(L"kiv-bench-compare-1-b.bin"),
                       c = TempPath(L"kiv-bench-compare-1-c.bin");
    const double making = NowSeconds();
    if (FileSize(a) != kSize && !WriteRandomFile(a, kSize)) {
        std::printf("bench compare-same: could not create the test files\n");
        return 1;
    }
    HANDLE first = CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const std::vector<Edit> changes = first != INVALID_HANDLE_VALUE ? PlanChanges(first) : std::vector<Edit>{};
    const std::vector<Edit> shifts = first != INVALID_HANDLE_VALUE ? PlanShifts(first) : std::vector<Edit>{};
    uint64_t shiftedSize = kSize;
    for (const Edit& e : shifts) shiftedSize = e.kind == CompareKind::OnlyInSecond ? shiftedSize + e.length : shiftedSize - e.length;
    bool made = !changes.empty() && !shifts.empty();
    if (made && FileSize(b) != kSize) made = WriteEdited(first, b, changes);
    if (made && FileSize(c) != shiftedSize) made = WriteEdited(first, c, shifts);
    if (first != INVALID_HANDLE_VALUE) CloseHandle(first);
    if (!made) {
        std::printf("bench compare-same: could not create the test files\n");
        return 1;
    }
    std::printf("bench compare: the three files were ready in %.1f s\n", NowSeconds() - making);
    std::fflush(stdout);

    CKivApp::startupTip = false;
    auto app = std::make_unique<CKivApp>();
    if (!app->InitInstance() || !app->Frame()) {
        std::printf("bench compare-same: the application did not start\n");
        return 1;
    }
    Pump();
    CMainFrame& frame = *app->Frame();
    bool ok = true;
    const double gib = double(kSize) / double(1 << 30);

    ReadLoopSeconds(a, b);  // into the page cache
    ReadLoopSeconds(a, c);
    // Best of five each, taken in turns so that both meet the same machine.
    const std::vector<CompareDifference> expectedSame = Expected(changes);
    double loop = 1e9, view = 1e9;
    uint64_t growth = 0;
    bool found = true;
    for (int round = 0; round < 5 && loop > 0 && view > 0; ++round) {
        const double l = ReadLoopSeconds(a, b);
        const ViewRun run = RunView(frame, a, b, false);
        if (run.count != kChanges || run.listed != expectedSame) {
            std::printf("bench compare-same: %llu differences, the list %s what was changed\n%ls\n",
                        static_cast<unsigned long long>(run.count), run.listed == expectedSame ? "is" : "is not",
                        run.status.c_str());
            found = false;
        }
        loop = l < 0 ? -1 : std::min(loop, l);
        view = run.seconds < 0 ? -1 : std::min(view, run.seconds);
        growth = std::max(growth, run.memoryGrowth);
    }
    if (loop <= 0 || view <= 0) {
        std::printf("bench compare-same: a read or the view failed\n");
        ok = false;
    } else {
        ok &= Report("compare-same", gib / view, gib / loop, "GiB/s", false, 0.8) && found;
        const double mib = double(growth) / double(1 << 20);
        ok &= Report("compare-same-memory", mib, 64, "MiB", true, 1.0);
    }

    const std::vector<CompareDifference> expectedShifted = Expected(shifts);
    loop = 1e9, view = 1e9;
    found = true;
    for (int round = 0; round < 5 && loop > 0 && view > 0; ++round) {
        const double l = ReadLoopSeconds(a, c);
        const ViewRun run = RunView(frame, a, c, true);
        if (run.count != kShifts || run.listed != expectedShifted) {
            size_t wrong = 0;
            while (wrong < std::min(run.listed.size(), expectedShifted.size()) && run.listed[wrong] == expectedShifted[wrong])
                ++wrong;
            std::printf("bench compare-shifted: %llu differences, the first not where it belongs is number %zu\n%ls\n",
                        static_cast<unsigned long long>(run.count), wrong, run.status.c_str());
            found = false;
        }
        loop = l < 0 ? -1 : std::min(loop, l);
        view = run.seconds < 0 ? -1 : std::min(view, run.seconds);
        if (round == 0) std::printf("bench compare-shifted: peak memory grew by %.1f MiB\n", double(run.memoryGrowth) / double(1 << 20));
    }
    if (loop <= 0 || view <= 0) {
        std::printf("bench compare-shifted: a read or the view failed\n");
        ok = false;
    } else {
        ok &= Report("compare-shifted", gib / view, gib / loop, "GiB/s", false, 0.3) && found;
    }
    frame.DestroyWindow();
    app->ExitInstance();
    return ok ? 0 : 1;
}
