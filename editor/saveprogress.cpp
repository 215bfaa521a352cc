// The save progress window. The save runs on the UI thread and lets messages
// run between blocks, so the window paints and its Stop button works.
#include "saveprogress.h"

#include "dpi.h"

#include <commctrl.h>

namespace {

constexpr wchar_t kClassName[] = L"KivSaveProgress";
constexpr ULONGLONG kMoment = 500;  // milliseconds before the window appears
constexpr ULONGLONG kReportInterval = 50;  // milliseconds between reports once it shows
constexpr int kBarRange = 1000;

bool g_showAtOnce = false;
std::function<void(HWND)> g_shownHook;

}  // namespace

void SetSaveProgressForTests(bool showAtOnce, std::function<void(HWND window)> shown) {
    g_showAtOnce = showAtOnce;
    g_shownHook = std::move(shown);
}

CSaveProgress::CSaveProgress(HWND owner, std::wstring text, uint64_t total)
    : owner_(owner), text_(std::move(text)), total_(total), started_(GetTickCount64()) {
    // Nothing the program offers may run while the data is being written: an
    // edit would leave the target half old, half new, and a close would
    // destroy the control the save still reads.
    modal_.emplace(owner_);
}

CSaveProgress::~CSaveProgress() {
    modal_.reset();  // the owner first, so that it gets the activation back
    if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK CSaveProgress::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<CSaveProgress*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wp) == IDCANCEL && self) self->stopped_ = true;
        return 0;
    case WM_CLOSE:
        if (self) self->stopped_ = true;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void CSaveProgress::Show() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);  // fails harmlessly when already registered

    const CDpiScale s(owner_);
    RECT area{0, 0, s(360), s(110)};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRect(&area, style, FALSE);
    const int width = area.right - area.left, height = area.bottom - area.top;
    RECT over{};
    if (!owner_ || !GetWindowRect(owner_, &over)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    const int x = over.left + (over.right - over.left - width) / 2, y = over.top + (over.bottom - over.top - height) / 2;
    window_ = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, L"Saving", style, x, y, width, height, owner_, nullptr,
                              wc.hInstance, nullptr);
    if (!window_) return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    font_ = CreateGuiFont(s.Dpi());
    HWND label = CreateWindowExW(0, L"STATIC", text_.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_PATHELLIPSIS, s(12),
                                 s(10), s(336), s(18), window_, nullptr, wc.hInstance, nullptr);
    bar_ = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, s(12), s(36), s(336), s(18), window_,
                           nullptr, wc.hInstance, nullptr);
    HWND stop = CreateWindowExW(0, L"BUTTON", L"Stop", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, s(268),
                                s(70), s(80), s(26), window_, reinterpret_cast<HMENU>(IDCANCEL), wc.hInstance, nullptr);
    const auto font = reinterpret_cast<WPARAM>(font_ ? static_cast<HGDIOBJ>(font_.Get()) : GetStockObject(DEFAULT_GUI_FONT));
    for (HWND child : {label, stop}) SendMessageW(child, WM_SETFONT, font, FALSE);
    SendMessageW(bar_, PBM_SETRANGE32, 0, kBarRange);
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    if (g_shownHook) g_shownHook(window_);
}

bool CSaveProgress::Step(uint64_t done) {
    const ULONGLONG now = GetTickCount64();
    // A few reports a second, shown or not: a repaint of the bar or a look
    // at the message queue per block costs a large save more than its writes.
    if (lastReport_ && now - lastReport_ < kReportInterval && !(g_showAtOnce && !window_)) return !stopped_;
    lastReport_ = now;
    if (!window_ && (g_showAtOnce || now - started_ >= kMoment)) Show();
    if (bar_ && total_) SendMessageW(bar_, PBM_SETPOS, WPARAM(double(done) / double(total_) * kBarRange), 0);
    MSG msg;
    while (!stopped_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Quitting stops the save; the loop that owns the quit gets it back.
            PostQuitMessage(int(msg.wParam));
            stopped_ = true;
            break;
        }
        if (!CModalWork::MayDispatch(msg, window_)) continue;
        if (window_ && IsDialogMessageW(window_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return !stopped_;
}
