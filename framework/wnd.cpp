// Window objects bound to their handles through a window property, so the
// window's user data stays free for the window's own class.
#include "wnd.h"

#include "app.h"

namespace {
// Ties C++ objects to window handles and routes each window's messages to its object's virtual
// WindowProc. A window of the framework's own class is bound by StaticProc at its first message,
// through t_creating; other windows are bound by Attach, which also replaces their procedure.
// Default passes a message on to the replaced procedure or to DefWindowProcW. WM_NCDESTROY undoes
// the binding and then calls PostNcDestroy.
constexpr wchar_t kObjectProp[] = L"KivFwObject";
// The object whose window of the framework's class is being created: bound at
// the window's first message, so it sees WM_NCCREATE and WM_CREATE too.
thread_local CWnd* t_creating = nullptr;
}

const wchar_t* FwWindowClass() {
    // The static initializer runs once, so the class is registered on the first call only.
    static const wchar_t* name = [] {
        WNDCLASSEXW wc{sizeof wc};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CWnd::StaticProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"KivFwWnd";
        RegisterClassExW(&wc);
        return L"KivFwWnd";
    }();
    return name;
}

CWnd::~CWnd() {
    // Derived parts are already gone here, so messages sent during this destruction reach CWnd's
    // own WindowProc and PostNcDestroy, not the overrides.
    DestroyWindow();
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    return hwnd ? static_cast<CWnd*>(GetPropW(hwnd, kObjectProp)) : nullptr;
}

void CWnd::Attach(HWND hwnd, bool subclass) {
    hwnd_ = hwnd;
    // The property is set before the procedure is switched; otherwise StaticProc could get a
    // message, find no object and bypass the control's own procedure.
    SetPropW(hwnd, kObjectProp, this);
    if (subclass)
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StaticProc)));
}

bool CWnd::Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                  const RECT& r, HWND parent, UINT id) {
    if (hwnd_) return false;
    const bool ownClass = className == nullptr;
    if (ownClass) className = FwWindowClass();
    // The same parameter of CreateWindowExW is a control id for a child window and a menu handle
    // for others.
    HMENU menuOrId = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    if (ownClass) t_creating = this;
    HWND hwnd = CreateWindowExW(exStyle, className, title ? title : L"", style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, parent, menuOrId,
                                GetModuleHandleW(nullptr), nullptr);
    // Cleared here as well, in case creation failed before any message arrived; a later window
    // would otherwise be bound to this object.
    t_creating = nullptr;
    if (!hwnd) return false;
    if (!ownClass) Attach(hwnd, true);
    return hwnd_ == hwnd;
}

bool CWnd::Subclass(HWND hwnd) {
    // Refuses a window that already has an object, since binding it again would overwrite the
    // property that leads to the first one.
    if (!hwnd || hwnd_ || FromHandle(hwnd)) return false;
    Attach(hwnd, true);
    return true;
}

void CWnd::DestroyWindow() {
    if (hwnd_) ::DestroyWindow(hwnd_);
}

RECT CWnd::ClientRect() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return r;
}

LRESULT CWnd::Default(UINT msg, WPARAM wp, LPARAM lp) {
    return CallWindowProcW(previous_ ? previous_ : DefWindowProcW, hwnd_, msg, wp, lp);
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    return Default(msg, wp, lp);
}

void ReportProcedureFailure(DWORD code) noexcept {
    thread_local bool reporting = false;
    // The message box runs a message loop of its own, so another procedure can fail while it is
    // open; that nested failure returns here.
    if (reporting) return;
    reporting = true;
    try {
        FwMessageBox(nullptr, SystemErrorText(code), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    } catch (...) {
        // Not even the message could be made: the message ends as it would have.
    }
    reporting = false;
}

LRESULT CALLBACK CWnd::StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CWnd* self = FromHandle(hwnd);
    if (!self && t_creating) {
        self = t_creating;
        // Cleared before the message is handled, so windows created during WM_CREATE are not bound
        // to this object.
        t_creating = nullptr;
        self->Attach(hwnd, false);
    }
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg != WM_NCDESTROY)
        return CallGuarded([&] { return self->WindowProc(msg, wp, lp); }, FailedMessageResult(msg));
    // The last message goes to the default procedure while hwnd_ and the property are still valid.
    // Overrides of WindowProc do not see it.
    LRESULT result = self->Default(msg, wp, lp);
    RemovePropW(hwnd, kObjectProp);
    self->hwnd_ = nullptr;
    CallGuarded(
        [&] {
            // May delete the object, so self is not touched afterwards and the result is kept in a
            // local.
            self->PostNcDestroy();
            return LRESULT(0);
        },
        0);
    return result;
}
