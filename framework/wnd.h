// Window objects: a C++ object per window, found from its handle, with a
// virtual window procedure; the base of frames, views and dialogs.
#pragma once

#include "cmdtarget.h"

#include <windows.h>

// Sent to every view of the frame after each successful open.
constexpr UINT WM_FW_INITIALUPDATE = 0x0364;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    ~CWnd() override;

    HWND hwnd() const { return hwnd_; }
    static CWnd* FromHandle(HWND hwnd);

    // Creates a window of the framework's own class (className == nullptr)
    // or of a registered class, bound to this object.
    [[nodiscard]] bool Create(DWORD exStyle, const wchar_t* className, const wchar_t* title,
                              DWORD style, const RECT& rect, HWND parent, UINT id);
    // Binds an existing window (a common control) to this object.
    [[nodiscard]] bool Subclass(HWND hwnd);
    void DestroyWindow();

    void ShowWindow(int cmd) const { ::ShowWindow(hwnd_, cmd); }
    bool IsVisible() const { return hwnd_ && IsWindowVisible(hwnd_); }
    RECT ClientRect() const;

protected:
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Default(UINT msg, WPARAM wp, LPARAM lp);
    // Called after the window is gone; objects that own themselves delete here.
    virtual void PostNcDestroy() {}

public:
    static LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

private:
    void Attach(HWND hwnd, bool subclass);

    HWND hwnd_ = nullptr;
    WNDPROC previous_ = nullptr;  // the control's own procedure when subclassed
};

// The framework's window class name, registered on first use.
const wchar_t* FwWindowClass();

// Runs the work of a procedure that the system calls (window, dialog, hook
// procedures): no exception may cross into the system's dispatcher, so one
// that escapes the work (running out of memory is the likely one) ends the
// message with `failed` instead.
template <typename Work>
LRESULT CallGuarded(Work&& work, LRESULT failed) noexcept {
    try {
        return work();
    } catch (...) {
        return failed;
    }
}

// What a window procedure answers for a message whose handling failed:
// creation fails; any other message counts as handled.
constexpr LRESULT FailedMessageResult(UINT msg) {
    return msg == WM_NCCREATE ? FALSE : msg == WM_CREATE ? -1 : 0;
}
