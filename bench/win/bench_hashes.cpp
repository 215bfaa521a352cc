// hash-window: SHA-256 of a cached 1 GiB file through the real Hashes window
// over a real hex control under Wine, from Start to the result shown, against
// the same CNG calls over the same file read in a plain ReadFile loop in the
// same process.
// hash-all: all seven algorithms ticked at once through the window, against
// the sum of the times of each alone through the window (one pass, not seven).
#include "app.h"
#include "bench_util.h"
#include "hashesdialog.h"
#include "hashids.h"
#include "hexctl.h"
#include "win_files.h"

#include <windows.h>

#include <bcrypt.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kWindowSize = uint64_t(1) << 30;
constexpr uint64_t kAllSize = uint64_t(256) << 20;

// The SHA-256 of the file by CNG over a plain ReadFile loop, in seconds, or -1.
double CngReadLoopSeconds(const std::wstring& path, uint64_t size, std::string& digestHex) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return -1;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    std::vector<uint8_t> block(kHashBlock);
    const double start = NowSeconds();
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0;
    DWORD got = 0;
    uint64_t total = 0;
    while (ok && ReadFile(file, block.data(), DWORD(block.size()), &got, nullptr) && got > 0) {
        ok = BCryptHashData(hash, block.data(), got, 0) == 0;
        total += got;
    }
    uint8_t digest[32];
    ok = ok && BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
    const double seconds = NowSeconds() - start;
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    CloseHandle(file);
    digestHex = DigestText(std::vector<uint8_t>(digest, digest + 32), false);
    return ok && total == size ? seconds : -1;
}

// The window over the control, driven from a thread timer inside its modal
// loop: ticks `set`, clicks Start and waits for the pass's end.
struct WindowRun {
    HashSet set = 0;
    double seconds = -1;
    std::vector<std::wstring> values;
};
WindowRun* g_run = nullptr;

void CALLBACK DriveWindow(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowW(L"#32770", L"Hashes");
    if (!dialog || !g_run || !IsWindowVisible(dialog)) return;
    KillTimer(nullptr, timer);
    for (HashAlgorithm a : kAllHashes)
        CheckDlgButton(dialog, IDC_HASH_TICK + int(a), (g_run->set & HashBit(a)) ? BST_CHECKED : BST_UNCHECKED);
    const double start = NowSeconds();
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_HASH_START, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDC_HASH_START)));
    MSG msg;
    while (IsWindowEnabled(GetDlgItem(dialog, IDC_HASH_STOP))) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    UpdateWindow(dialog);
    g_run->seconds = NowSeconds() - start;
    for (HashAlgorithm a : kAllHashes) {
        wchar_t text[160] = {};
        GetDlgItemTextW(dialog, IDC_HASH_VALUE + int(a), text, 160);
        g_run->values.push_back(text);
    }
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

WindowRun RunWindow(HWND parent, HWND hex, uint64_t size, HashSet set) {
    WindowRun run;
    run.set = set;
    g_run = &run;
    SetTimer(nullptr, 0, 10, &DriveWindow);
    CHashesDlg dialog(parent, hex, false, 0, size);
    dialog.DoModal();
    g_run = nullptr;
    return run;
}

bool OpenControl(HWND hex, const std::wstring& path) {
    return SendMessageW(hex, HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(path.c_str())) == 0;
}

}  // namespace

int main() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    CFwApp app(L"KivBench");  // the window reads its choice from the profile
    if (HexRegisterClass(1) != 0) return 1;
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND hex = CreateWindowExW(0, kHexClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 880, 560, parent, nullptr,
                               nullptr, nullptr);
    if (!parent || !hex) return 1;
    int status = 0;

    const std::wstring path = TempPath(L"kiv-bench-hashes.bin");
    if (!WriteRandomFile(path, kWindowSize) || !OpenControl(hex, path)) {
        std::printf("bench hash-window: could not create the test file\n");
        return 1;
    }
    std::string expected;
    CngReadLoopSeconds(path, kWindowSize, expected);  // into the page cache
    // Best of three each, taken in turns so that both meet the same machine.
    double baseline = 1e9, ours = 1e9;
    bool same = true;
    for (int round = 0; round < 3 && baseline > 0 && ours > 0; ++round) {
        std::string digest;
        const double loop = CngReadLoopSeconds(path, kWindowSize, digest);
        const WindowRun run = RunWindow(parent, hex, kWindowSize, HashBit(HashAlgorithm::Sha256));
        same = same && digest == expected && run.values.size() == kHashAlgorithms &&
               run.values[size_t(HashAlgorithm::Sha256)] == std::wstring(expected.begin(), expected.end());
        baseline = loop < 0 ? -1 : std::min(baseline, loop);
        ours = run.seconds < 0 ? -1 : std::min(ours, run.seconds);
    }
    if (baseline <= 0 || ours <= 0 || !same) {
        std::printf("bench hash-window: a read failed or the digests differ\n");
        status = 1;
    } else {
        const double gib = double(kWindowSize) / double(1 << 30);
        if (!Report("hash-window", gib / ours, gib / baseline, "GiB/s", false, 0.9)) status = 1;
    }

    // hash-all over the first part of the same (cached) file.
    SendMessageW(hex, HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(L""));
    const std::wstring part = TempPath(L"kiv-bench-hashes-all.bin");
    if (!WriteRandomFile(part, kAllSize) || !OpenControl(hex, part)) {
        std::printf("bench hash-all: could not create the test file\n");
        status = 1;
    } else {
        RunWindow(parent, hex, kAllSize, HashBit(HashAlgorithm::Crc32));  // into the page cache
        double single = 0;
        std::vector<std::wstring> alone(kHashAlgorithms);
        for (HashAlgorithm a : kAllHashes) {
            const WindowRun run = RunWindow(parent, hex, kAllSize, HashBit(a));
            single = run.seconds < 0 || single < 0 ? -1 : single + run.seconds;
            if (run.values.size() == kHashAlgorithms) alone[size_t(a)] = run.values[size_t(a)];
        }
        const WindowRun all = RunWindow(parent, hex, kAllSize, kAllHashBits);
        if (single <= 0 || all.seconds <= 0 || all.values != alone) {
            std::printf("bench hash-all: a pass failed or the digests differ\n");
            status = 1;
        } else if (!Report("hash-all", all.seconds, single, "s", true, 0.8)) {
            status = 1;
        }
    }
    DestroyWindow(parent);
    DeleteFileW(path.c_str());
    DeleteFileW(part.c_str());
    return status;
}
