// Display scale: every layout length is written at 96 DPI and scaled by the
// DPI of the window it is used in. Header-only, so the control below the
// framework uses the same rule.
#pragma once

#include "dpiscale.h"
#include "handles.h"

#include <windows.h>

// Sent by the frame to every window below it after its DPI changed (the
// system sends it too under per-monitor awareness; handlers are idempotent).
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif

namespace dpi_detail {
inline const wchar_t* const kProperty = L"Kiv.Dpi";

// GetDpiForWindow exists from Windows 10 1607; older systems have one DPI.
inline UINT SystemWindowDpi(HWND window) {
    using Getter = UINT(WINAPI*)(HWND);
    static const Getter get = [] {
        HMODULE user = GetModuleHandleW(L"user32.dll");
        return user ? reinterpret_cast<Getter>(reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")))
                    : Getter{};
    }();
    if (get && window) {
        if (const UINT dpi = get(window)) return dpi;
    }
    CWindowDC screen(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    return dpi > 0 ? UINT(dpi) : UINT(kBaseDpi);
}
}  // namespace dpi_detail

// The DPI of the system for new windows (the primary monitor's).
inline int SystemDpi() { return int(dpi_detail::SystemWindowDpi(nullptr)); }

// The DPI a window is shown at: the one its top-level window was last given
// by WM_DPICHANGED (RecordWindowDpi), else the system's answer for it.
inline int WindowDpi(HWND window) {
    HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    if (root) {
        if (const auto stored = reinterpret_cast<INT_PTR>(GetPropW(root, dpi_detail::kProperty)); stored > 0)
            return int(stored);
    }
    return int(dpi_detail::SystemWindowDpi(window));
}

// Keeps the DPI a top-level window was moved to (from WM_DPICHANGED).
inline void RecordWindowDpi(HWND topLevel, int dpi) {
    SetPropW(topLevel, dpi_detail::kProperty, reinterpret_cast<HANDLE>(INT_PTR(dpi)));
}
// Before the window is destroyed: properties must not outlive it.
inline void ForgetWindowDpi(HWND topLevel) { RemovePropW(topLevel, dpi_detail::kProperty); }

// Scaling for one window: scale(16) is 16 pixels at 96 DPI in that window.
class CDpiScale {
public:
    explicit CDpiScale(int dpi = kBaseDpi) : dpi_(dpi > 0 ? dpi : kBaseDpi) {}
    explicit CDpiScale(HWND window) : dpi_(WindowDpi(window)) {}
    int Dpi() const { return dpi_; }
    int operator()(int length96) const { return ScaleToDpi(length96, dpi_); }
    int Unscale(int length) const { return UnscaleFromDpi(length, dpi_); }
    RECT operator()(RECT rect96) const {
        return RECT{(*this)(rect96.left), (*this)(rect96.top), (*this)(rect96.right), (*this)(rect96.bottom)};
    }

private:
    int dpi_;
};

// A font whose height (in pixels, negative for the character height as
// CreateFont takes it) is given at 96 DPI, made for `dpi`.
inline CFontHandle CreateScaledFont(int height96, int weight, const wchar_t* face, int dpi, bool italic = false,
                                    DWORD charset = DEFAULT_CHARSET) {
    return CFontHandle(CreateFontW(ScaleToDpi(height96, dpi), 0, 0, 0, weight, DWORD(italic), FALSE, FALSE, charset,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, face));
}

// The dialog font (the stock DEFAULT_GUI_FONT, which the system makes for its
// own DPI) made for `dpi`.
inline CFontHandle CreateGuiFont(int dpi) {
    LOGFONTW font{};
    if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font)) return CFontHandle{};
    font.lfHeight = MulDiv(font.lfHeight, dpi, SystemDpi());
    font.lfWidth = 0;
    return CFontHandle(CreateFontIndirectW(&font));
}

// A copy of a window's font (the system font when it has none) made for
// another DPI, for controls that keep the font they were given.
inline CFontHandle RescaledFont(HWND window, int fromDpi, int toDpi) {
    LOGFONTW font{};
    auto current = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (!GetObjectW(current ? static_cast<HGDIOBJ>(current) : GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font))
        return CFontHandle{};
    font.lfHeight = MulDiv(font.lfHeight, toDpi, fromDpi);
    font.lfWidth = 0;
    return CFontHandle(CreateFontIndirectW(&font));
}
