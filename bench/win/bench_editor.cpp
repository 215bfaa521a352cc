// checksum-window and save-large: the editor's Checksum commands and its Save,
// measured through the real application under Wine (the main window, a file
// editor, the command sent to the frame as the menu sends it), each against
// a baseline in the same process:
// - SRC-32 of a cached 1 GiB file, from the command to the making of its
//   result dialog, against the SRC-32 engine over the same file read in a plain
//   ReadFile loop; the byte sum likewise over the largest selection the sums
//   take (16,777,215 bytes);
// - saving the file after one byte inserted at its start (a full rewrite
//   through a new file, flushed) against CopyFileW of the same file with the
//   copy flushed likewise, and a one-byte overwrite saved in place against a
//   ceiling of 50 ms.
#include "bench_util.h"
#include "checksum.h"
#include "commands.h"
#include "editors.h"
#include "fwids.h"
#include "hexctl.h"
#include "kivapp.h"
#include "mainfrm.h"
#include "operationres.h"
#include "win_files.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kSize = uint64_t(1) << 30;
constexpr uint64_t kLargestSum = 0xFFFFFF;
constexpr DWORD kBlock = 1 << 20;

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Seconds of the SRC-32 engine over the first `count` bytes read in a plain loop, or -1.
double EngineSeconds(const std::wstring& path, uint64_t count, uint32_t& crc) {
    std::vector<uint8_t> block(kBlock);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    const double start = NowSeconds();
    CSrc32 sum;
    uint64_t total = 0;
    DWORD got = 0;
    while (total < count &&
           ReadFile(file, block.data(), DWORD(std::min<uint64_t>(kBlock, count - total)), &got, nullptr) && got > 0) {
        sum.Update(block.data(), got);
        total += got;
    }
    const double seconds = NowSeconds() - start;
    CloseHandle(file);
    crc = sum.Value();
    return total == count ? seconds : -1;
}

// The result dialog: when it was made, and the result it showed.
struct ResultWatch {
    double shownAt = 0;
    std::wstring result;
};
ResultWatch* g_watch = nullptr;

bool IsDialog(HWND window) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return lstrcmpW(name, L"#32770") == 0;
}

// The time is taken when the dialog is created (the result is known then);
// its text is read and the dialog cancelled once it is shown.
LRESULT CALLBACK CbtHook(int code, WPARAM wp, LPARAM lp) {
    HWND window = reinterpret_cast<HWND>(wp);
    if (code == HCBT_CREATEWND && g_watch && g_watch->shownAt == 0 && IsDialog(window)) g_watch->shownAt = NowSeconds();
    if (code == HCBT_ACTIVATE && g_watch && g_watch->result.empty() && IsDialog(window)) {
        wchar_t text[32] = {};
        GetDlgItemTextW(window, IDC_CHECKSUM_RESULT, text, 32);
        g_watch->result = text;
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Seconds from the command to its result dialog, or -1 when no dialog showing
// `expected` came.
double CommandSeconds(CMainFrame& frame, HWND hex, UINT command, uint64_t count, const std::wstring& expected) {
    HexSelection selection{3, 0, 0, count - 1};
    SendMessageW(hex, HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    Pump();
    ResultWatch watch;
    g_watch = &watch;
    HHOOK hook = SetWindowsHookExW(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
    const double start = NowSeconds();
    SendMessageW(frame.hwnd(), WM_COMMAND, command, 0);
    UnhookWindowsHookEx(hook);
    g_watch = nullptr;
    Pump();
    if (watch.shownAt == 0 || watch.result != expected) {
        std::printf("bench checksum-window: the dialog showed \"%ls\", not \"%ls\"\n", watch.result.c_str(),
                    expected.c_str());
        return -1;
    }
    return watch.shownAt - start;
}

std::wstring Hex(uint64_t value) {
    wchar_t text[24];
    swprintf(text, 24, L"%llX", static_cast<unsigned long long>(value));
    return text;
}

// The byte sum of the file's first `count` bytes, as the command shows it.
std::wstring ByteSum(const std::wstring& path, uint64_t count) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD got = 0;
    if (file == INVALID_HANDLE_VALUE || !ReadFile(file, bytes.data(), DWORD(count), &got, nullptr)) got = 0;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return got == count ? Hex(ChecksumSum(bytes.data(), bytes.size(), 1)) : L"?";
}

// Seconds of the Save command after an edit made by `edit`, or -1 when the
// data is still modified afterwards.
template <typename Edit>
double SaveSeconds(CMainFrame& frame, HWND hex, Edit edit) {
    edit();
    Pump();
    const double start = NowSeconds();
    SendMessageW(frame.hwnd(), WM_COMMAND, ID_FILE_SAVE, 0);
    const double seconds = NowSeconds() - start;
    Pump();
    return SendMessageW(hex, HXM_ISMODIFIED, 0, 0) ? -1 : seconds;
}

// CopyFileW of the file; with `flush`, the copy then flushed to the disk, as
// a save flushes the new file before it replaces the old one.
double CopySeconds(const std::wstring& from, const std::wstring& to, bool flush) {
    const double start = NowSeconds();
    bool ok = CopyFileW(from.c_str(), to.c_str(), FALSE);
    if (ok && flush) {
        HANDLE copy = CreateFileW(to.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        ok = copy != INVALID_HANDLE_VALUE && FlushFileBuffers(copy);
        if (copy != INVALID_HANDLE_VALUE) CloseHandle(copy);
    }
    const double seconds = NowSeconds() - start;
    DeleteFileW(to.c_str());
    return ok ? seconds : -1;
}

}  // namespace

int main() {
    const std::wstring path = TempPath(L"kiv-bench-editor.bin"), copy = TempPath(L"kiv-bench-editor-copy.bin");
    if (!WriteRandomFile(path, kSize)) {
        std::printf("bench checksum-window: could not create the test file\n");
        return 1;
    }
    uint32_t crc = 0, smallCrc = 0;
    EngineSeconds(path, kSize, crc);  // into the page cache
    CKivApp::startupTip = false;
    auto app = std::make_unique<CKivApp>();
    if (!app->InitInstance() || !app->OpenItem(path)) {
        std::printf("bench checksum-window: the application did not open the file\n");
        return 1;
    }
    Pump();
    CMainFrame& frame = *app->Frame();
    auto* editor = dynamic_cast<CFileEditor*>(frame.GetActiveView());
    if (!editor) return 1;
    const HWND hex = editor->hex();
    bool ok = true;

    // Best of five each, taken in turns so that both meet the same machine.
    double engine = 1e9, command = 1e9, smallEngine = 1e9, sum = 1e9;
    const std::wstring expected = Hex(crc), expectedSum = ByteSum(path, kLargestSum);
    for (int round = 0; round < 5 && engine > 0 && command > 0 && smallEngine > 0 && sum > 0; ++round) {
        const double e = EngineSeconds(path, kSize, crc);
        const double c = CommandSeconds(frame, hex, ID_CHECKSUM_SRC32, kSize, expected);
        const double se = EngineSeconds(path, kLargestSum, smallCrc);
        const double s = CommandSeconds(frame, hex, ID_CHECKSUM_BYTES, kLargestSum, expectedSum);
        engine = e < 0 ? -1 : std::min(engine, e);
        command = c < 0 ? -1 : std::min(command, c);
        smallEngine = se < 0 ? -1 : std::min(smallEngine, se);
        sum = s < 0 ? -1 : std::min(sum, s);
    }
    if (engine <= 0 || command <= 0 || smallEngine <= 0 || sum <= 0) {
        std::printf("bench checksum-window: a read or a command failed\n");
        ok = false;
    } else {
        const double gib = double(kSize) / double(1 << 30), mib = double(kLargestSum) / double(1 << 20);
        ok &= Report("checksum-window", gib / command, gib / engine, "GiB/s", false, 0.8);
        ok &= Report("checksum-window-sum", mib / sum, mib / smallEngine, "MiB/s", false, 0.8);
    }

    // Three saves each, in turns; every save grows the file by the inserted byte.
    double copying = 1e9, flushedCopying = 1e9, saving = 1e9, inPlace = 1e9;
    for (int round = 0; round < 3 && copying > 0 && flushedCopying > 0 && saving > 0 && inPlace > 0; ++round) {
        const double c = CopySeconds(path, copy, false);
        const double f = CopySeconds(path, copy, true);
        const double s = SaveSeconds(frame, hex, [&] {
            const uint8_t byte = uint8_t(round);
            HexDataBlock block{1, HexSourceKind::Memory, 0, 0, const_cast<uint8_t*>(&byte)};
            SendMessageW(hex, HXM_INSERT, 1, reinterpret_cast<LPARAM>(&block));
        });
        const double p = SaveSeconds(frame, hex, [&] {
            const uint8_t byte = uint8_t(0xA5 + round);
            HexDataBlock block{1, HexSourceKind::Memory, 0, uint64_t(12345 + round), const_cast<uint8_t*>(&byte)};
            SendMessageW(hex, HXM_WRITE, 0, reinterpret_cast<LPARAM>(&block));
        });
        copying = c < 0 ? -1 : std::min(copying, c);
        flushedCopying = f < 0 ? -1 : std::min(flushedCopying, f);
        saving = s < 0 ? -1 : std::min(saving, s);
        inPlace = p < 0 ? -1 : std::min(inPlace, p);
    }
    frame.DestroyWindow();
    app->ExitInstance();
    app.reset();
    DeleteFileW(path.c_str());
    if (copying <= 0 || flushedCopying <= 0 || saving <= 0 || inPlace <= 0) {
        std::printf("bench save-large: a copy or a save failed\n");
        return 1;
    }
    const double gib = double(kSize) / double(1 << 30);
    // A save is only done when its bytes are on the disk (it flushes before
    // the replace, so a crash never leaves a short file in the original's
    // place); the copy it is judged against goes as far. CopyFileW alone
    // stops at the cache: shown for comparison.
    std::printf("  (save-large against CopyFileW alone, not flushed: %.4g vs %.4g GiB/s = %.2fx)\n", gib / saving,
                gib / copying, copying / saving);
    ok &= Report("save-large", gib / saving, gib / flushedCopying, "GiB/s", false, 0.7);
    ok &= Report("save-inplace", inPlace * 1e3, 50, "ms", true, 1.0);
    return ok ? 0 : 1;
}
