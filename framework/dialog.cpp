// Modal dialogs and data exchange.
#include "dialog.h"

#include "app.h"
#include "wnd.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <vector>

// Runs a resource dialog modally and moves values between its controls and the variables bound in
// DoDataExchange. StaticProc ties the window to its CDialog and forwards messages to DialogProc;
// opening fills the controls, OK reads them back. One DoDataExchange serves both directions. After
// the first failed field the remaining DDX calls return at once, so one message appears and OK
// leaves the dialog open.
HWND CDataExchange::Control(int id) const { return GetDlgItem(dialog_->hwnd(), id); }

void CDataExchange::Fail(int id, const std::wstring& message) {
    FwMessageBox(dialog_->hwnd(), message);
    if (HWND control = Control(id)) {
        SetFocus(control);
        // Selects the whole text, so typing replaces the rejected value.
        SendMessageW(control, EM_SETSEL, 0, -1);
    }
    failed_ = true;
}

void DDX_Text(CDataExchange& dx, int id, std::wstring& value) {
    if (dx.failed()) return;
    HWND control = dx.Control(id);
    if (dx.saving())
        value = WindowText(control);
    else
        SetWindowTextW(control, value.c_str());
}

void DDX_Text(CDataExchange& dx, int id, int& value) {
    if (dx.failed()) return;
    HWND control = dx.Control(id);
    if (!dx.saving()) {
        SetWindowTextW(control, std::to_wstring(value).c_str());
        return;
    }
    std::wstring text = WindowText(control);
    wchar_t* end = nullptr;
    errno = 0;
    // wcstol leaves end at the first character it cannot use: "12 " passes once the blanks are
    // skipped, "12x" fails at the x. On failure the variable keeps its old value.
    long parsed = wcstol(text.c_str(), &end, 10);
    while (end && (*end == L' ' || *end == L'\t')) ++end;
    if (text.empty() || errno == ERANGE || !end || *end || parsed < INT_MIN || parsed > INT_MAX) {
        dx.Fail(id, L"Please enter an integer.");
        return;
    }
    value = int(parsed);
}

void DDX_Check(CDataExchange& dx, int id, int& value) {
    if (dx.failed()) return;
    HWND control = dx.Control(id);
    if (dx.saving())
        value = int(SendMessageW(control, BM_GETCHECK, 0, 0));
    else
        SendMessageW(control, BM_SETCHECK, WPARAM(value), 0);
}

INT_PTR CDialog::DoModal() {
    // The object travels as the init parameter and reaches StaticProc with WM_INITDIALOG.
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId_), parent_,
                           &StaticProc, reinterpret_cast<LPARAM>(this));
}

bool CDialog::UpdateData(bool save) {
    CDataExchange dx(this, save);
    DoDataExchange(dx);
    return !dx.failed();
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::OnOK() {
    if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

INT_PTR CDialog::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND: {
        UINT id = LOWORD(wp);
        // Derived classes see the command first and can take over even IDOK and IDCANCEL.
        if (OnCommand(id, HIWORD(wp), reinterpret_cast<HWND>(lp))) return TRUE;
        if (id == IDOK) {
            OnOK();
            return TRUE;
        }
        if (id == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
        break;
    }
    }
    return FALSE;
}

INT_PTR CALLBACK CDialog::StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lp);
        SetWindowLongPtrW(hwnd, DWLP_USER, lp);
        self->hwnd_ = hwnd;
    }
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no object is attached yet.
    if (!self) return FALSE;
    // Nothing crosses into the system's dispatcher. A dialog that could not
    // be set up closes instead of showing half made.
    bool handled = false;
    const INT_PTR result = CallGuarded(
        [&] {
            const INT_PTR answer = self->DialogProc(msg, wp, lp);
            handled = true;
            return LRESULT(answer);
        },
        FALSE);
    // handled is still false if an exception left DialogProc; DoModal then returns -1.
    if (!handled && msg == WM_INITDIALOG) ::EndDialog(hwnd, -1);
    // WM_NCDESTROY is the window's last message; afterwards hwnd() must not name a dead window.
    if (msg == WM_NCDESTROY) self->hwnd_ = nullptr;
    return result;
}
