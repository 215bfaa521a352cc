// Registration of the hex control's window class.
#include "hexctl.h"

DWORD HexRegisterClass(DWORD platform) {
    if (platform != 1 && platform != 2 && platform != 4) return 0;
    WNDCLASSEXW wc{sizeof wc};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_GLOBALCLASS;
    wc.lpfnWndProc = &HexWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kHexClassName;
    if (RegisterClassExW(&wc)) return 0;
    DWORD error = GetLastError();
    return error == ERROR_CLASS_ALREADY_EXISTS ? 0 : error;
}

void HexUnregisterClass() {
    UnregisterClassW(kHexClassName, GetModuleHandleW(nullptr));
}

LRESULT CALLBACK HexWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return DefWindowProcW(hwnd, msg, wp, lp);
}
