// Window objects: a C++ object per window, found from its handle, with a
// virtual window procedure; the base of frames, views and dialogs.
#pragma once

#include "cmdtarget.h"

#include <windows.h>

#include <new>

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

// Tells the user that a message could not be handled: a message box with the
// system's text for the code (one at a time per thread, so a failure while
// the box is up does not stack boxes).
void ReportProcedureFailure(DWORD code) noexcept;

// Runs the work of a procedure that the system calls (window, dialog, hook
// procedures): no exception may cross into the system's dispatcher, so one
// that escapes the work ends the message with `failed` instead, and says so:
// running out of memory (the likely one) with the system's text for error 8.
template <typename Work>
LRESULT CallGuarded(Work&& work, LRESULT failed) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        ReportProcedureFailure(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        ReportProcedureFailure(ERROR_INTERNAL_ERROR);
    }
    return failed;
}

// What a window procedure answers for a message whose handling failed:
// creation fails; any other message counts as handled.
constexpr LRESULT FailedMessageResult(UINT msg) {
    return msg == WM_NCCREATE ? FALSE : msg == WM_CREATE ? -1 : 0;
}
