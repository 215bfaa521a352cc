// The window procedure: finds the control object in the window's user data
// (creating it on the first message) and hands it the message. Nothing
// throws past it: running out of memory answers 8.
#include "hexcontrol.h"

#include <new>

LRESULT CALLBACK HexWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* control = reinterpret_cast<CHexControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!control) {
        if (msg == WM_NCDESTROY) return DefWindowProcW(hwnd, msg, wp, lp);
        control = new (std::nothrow) CHexControl(hwnd, HexSharedClipboard());
        if (!control) return msg == WM_NCCREATE ? FALSE : DefWindowProcW(hwnd, msg, wp, lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    }
    if (msg == WM_NCDESTROY) {
        // Freed at the very last message, so nothing after WM_DESTROY makes a new one.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete control;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    try {
        const LRESULT result = control->Dispatch(msg, wp, lp);
        control->NotifyModified();
        control->NotifyCaret();
        return result;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}
