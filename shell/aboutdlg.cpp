// About box.
#include "aboutdlg.h"

#include "resource.h"

#ifndef KIV_VERSION_TEXT
// Used when the build defines no version. A replacement must also be a narrow string literal,
// because VersionLine widens it.
#define KIV_VERSION_TEXT "0.0"
#endif
#ifndef KIV_BUILD_NUMBER
#define KIV_BUILD_NUMBER 0
#endif
// Two steps are needed because ## stops its operand from being expanded. The outer macro expands
// KIV_VERSION_TEXT first, so the inner one makes L"0.0" and not the name LKIV_VERSION_TEXT.
#define KIV_WIDEN2(x) L##x
#define KIV_WIDEN(x) KIV_WIDEN2(x)

namespace {

// The multimedia library is optional: without it the box is silent. It stays
// loaded, since the sound plays on after the box is closed.
void PlayAboutSound() {
    using PlaySoundFn = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
    static HMODULE winmm = LoadLibraryW(L"winmm.dll");
    if (!winmm) return;
    auto play = reinterpret_cast<PlaySoundFn>(reinterpret_cast<void*>(GetProcAddress(winmm, "PlaySoundW")));
    if (!play) return;
    wchar_t windows[MAX_PATH] = {};
    UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    // For a buffer that is too small the function returns the required size, so a large n means
    // that no path was stored.
    if (n == 0 || n >= MAX_PATH) return;
    std::wstring wav = std::wstring(windows) + L"\\media\\tada.wav";
    // The call returns while the sound plays, so the dialog is not held up, and a missing file
    // stays silent instead of playing the default sound.
    constexpr DWORD kAsyncFile = 0x0001 /*SND_ASYNC*/ | 0x0002 /*SND_NODEFAULT*/ | 0x00020000 /*SND_FILENAME*/;
    play(wav.c_str(), nullptr, kAsyncFile);
}

}  // namespace

CAboutDlg::CAboutDlg(HWND parent) : CDialog(IDD_ABOUTBOX, parent) {}

std::wstring CAboutDlg::VersionLine() {
    return L"version " KIV_WIDEN(KIV_VERSION_TEXT) L"   build: " + std::to_wstring(KIV_BUILD_NUMBER);
}

bool CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // LoadIconW returns a shared icon, so it is not destroyed when the box closes.
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SetDlgItemTextW(hwnd(), IDC_ABOUT_VERSION, VersionLine().c_str());
    PlayAboutSound();
    return true;
}
