// The recording host window of the hex control tests.
#include "hexhost.h"

#include "test_support.h"

// Turns the messages a hex control gives its host into records that tests compare afterwards.
// HostProc files caret reports in g_carets and the other notifications it handles in g_notes. Both
// lists, the progress answer and the progress hook are globals shared with the tests, so
// HexHostTest::SetUp resets them before a test calls CreateHost.
std::vector<Notification> g_notes;
std::vector<Notification> g_carets;
LRESULT g_progressAnswer = 0;
std::function<void(WPARAM percent)> g_onProgress;

namespace {

constexpr wchar_t kHostClass[] = L"KivTestHost";

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case HXN_SELCHANGED:
        g_notes.push_back({msg, *reinterpret_cast<const HexSelection*>(lp)});
        return 0;
    case HXN_SCROLLED:
        g_notes.push_back({msg, {}, *reinterpret_cast<const uint64_t*>(lp), *reinterpret_cast<const uint16_t*>(wp)});
        return 0;
    case HXN_HOVER:
        g_notes.push_back({msg, {}, *reinterpret_cast<const uint64_t*>(lp), 0, *reinterpret_cast<const uint8_t*>(wp)});
        return 0;
    case HXN_FOUND: {
        Notification n{msg, {}, *reinterpret_cast<const uint64_t*>(lp)};
        // wp may be null; count then stays 0.
        if (wp) n.count = *reinterpret_cast<const uint64_t*>(wp);
        g_notes.push_back(n);
        return 0;
    }
    case HXN_SEARCHDONE: {
        Notification n{msg};
        if (wp) n.count = *reinterpret_cast<const uint64_t*>(wp);
        // Here lp is the error code itself, not a pointer as in HXN_FOUND.
        n.error = uint32_t(lp);
        g_notes.push_back(n);
        return 0;
    }
    case HXN_CARET: {
        Notification n{msg, *reinterpret_cast<const HexSelection*>(lp)};
        n.percent = wp;
        g_carets.push_back(n);
        return 0;
    }
    case HXN_MODIFIED: {
        Notification n{msg};
        n.percent = wp;
        g_notes.push_back(n);
        return 0;
    }
    case HXN_PROGRESS: {
        Notification n{msg};
        n.percent = wp;
        g_notes.push_back(n);
        // The record is already stored and the answer is read after the hook, so a hook can
        // inspect g_notes or set g_progressAnswer for this same report.
        if (g_onProgress) g_onProgress(wp);
        return g_progressAnswer;
    }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void RegisterHostClass() {
    WNDCLASSW wc{};
    // A class name can be registered once per module, and each test builds a new host, so later
    // calls stop here.
    if (GetClassInfoW(GetModuleHandleW(nullptr), kHostClass, &wc)) return;
    wc.lpfnWndProc = &HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kHostClass;
    RegisterClassW(&wc);
}

}  // namespace

CHexHost::CHexHost(int width, int height, bool visible) {
    RegisterHostClass();
    hwnd_ = CreateWindowExW(0, kHostClass, L"host", WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 0, 0, width,
                            height, nullptr, nullptr, nullptr, nullptr);
}

CHexHost::~CHexHost() {
    DestroyWindow(hwnd_);
    PumpMessages();
}

HWND CHexHost::AddControl(int x, int y, int width, int height, int id) const {
    // For a child window the menu argument carries the control id.
    return CreateWindowExW(0, kHexClassName, nullptr, WS_CHILD | WS_VISIBLE, x, y, width, height, hwnd_,
                           reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
}

void HexHostTest::SetUp() {
    g_notes.clear();
    g_carets.clear();
    g_progressAnswer = 0;
    // A hook may capture a finished test's locals by reference, so it must not survive into the
    // next test.
    g_onProgress = nullptr;
}

HWND HexHostTest::CreateHost(int width, int height, bool visible) {
    // On a second call the new window is created before the assignment destroys the old one.
    hostWindow_ = std::make_unique<CHexHost>(width, height, visible);
    host = hostWindow_->hwnd();
    return host;
}
