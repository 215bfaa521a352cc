// The recording host window of the hex control tests.
#include "hexhost.h"

std::vector<Notification> g_notes;
LRESULT g_progressAnswer = 0;

namespace {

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
        if (wp) n.count = *reinterpret_cast<const uint64_t*>(wp);
        g_notes.push_back(n);
        return 0;
    }
    case HXN_SEARCHDONE: {
        Notification n{msg};
        if (wp) n.count = *reinterpret_cast<const uint64_t*>(wp);
        g_notes.push_back(n);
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
        return g_progressAnswer;
    }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterHostClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KivTestHost";
    RegisterClassW(&wc);
}
