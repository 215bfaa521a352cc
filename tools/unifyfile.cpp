// The unify tool's window and its copy. The target is never written half:
// the joined file is written as a new file next to it and takes the target's
// name at the end, as a save does.
#include "unifyfile.h"

#include "app.h"
#include "filereplace.h"
#include "fwids.h"

#include <commdlg.h>

#include <cwchar>
#include <vector>

namespace {

constexpr const wchar_t* kSuccessLine = L"The operation complete successful";
constexpr const wchar_t* kFailureLine = L"The operation don not complete successful";

HWND MakeControl(HWND parent, DWORD exStyle, const wchar_t* cls, const wchar_t* text, DWORD style, int id, HFONT font) {
    HWND control = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
    if (control && font) SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
    return control;
}

std::wstring ControlText(HWND control) {
    const int n = GetWindowTextLengthW(control);
    std::wstring text(size_t(n) + 1, L'\0');
    GetWindowTextW(control, text.data(), n + 1);
    text.resize(wcslen(text.c_str()));
    return text;
}

void Place(HWND control, int x, int y, int cx, int cy) { MoveWindow(control, x, y, cx, cy, TRUE); }

bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    void Close() {
        if (ok()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

}  // namespace

CUnifyFile::~CUnifyFile() {
    DestroyWindow();
    if (font_) DeleteObject(font_);
}

bool CUnifyFile::OnCreate() {
    font_ = CreateFontW(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Verdana");
    const DWORD edit = WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
    return MakeControl(hwnd(), WS_EX_CLIENTEDGE, L"EDIT", L"", edit, kTargetBox, font_) &&
           MakeControl(hwnd(), 0, L"BUTTON", L"Brawse", button, kTargetBrowse, font_) &&
           MakeControl(hwnd(), WS_EX_CLIENTEDGE, L"EDIT", L"", edit, kSourceBox, font_) &&
           MakeControl(hwnd(), 0, L"BUTTON", L"Brawse", button, kSourceBrowse, font_) &&
           MakeControl(hwnd(), WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT,
                       kLogBox, font_) &&
           MakeControl(hwnd(), 0, L"BUTTON", L"Do It", button, kDoItButton, font_) &&
           MakeControl(hwnd(), 0, L"BUTTON", L"Cancel", button, kCancelButton, font_);
}

void CUnifyFile::OnSize(int cx, int cy) {
    const int w = cx - 120;
    Place(Control(kTargetBox), 20, 30, w, 20);
    Place(Control(kTargetBrowse), cx - 85, 30, 70, 23);
    Place(Control(kSourceBox), 20, 80, w, 20);
    Place(Control(kSourceBrowse), cx - 85, 80, 70, 23);
    Place(Control(kLogBox), 20, 120, cx - 35, cy - 165);
    Place(Control(kDoItButton), cx - cx / 10 - 180, cy - 35, 80, 23);
    Place(Control(kCancelButton), cx - cx / 10 - 80, cy - 35, 80, 23);
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void CUnifyFile::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    const RECT r = ClientRect();
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const std::pair<POINT, const wchar_t*> labels[] = {{{20, 15}, L"The name and path to the new file"},
                                                       {{20, 65}, L"File to be added to the new file"}};
    for (const auto& [at, text] : labels) TextOutW(dc, at.x, at.y, text, int(wcslen(text)));
    SelectObject(dc, old);
    EndPaint(hwnd(), &ps);
}

void CUnifyFile::Browse(int box, bool mustExist) {
    wchar_t file[256] = {}, title[256] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd();
    ofn.lpstrFile = file;
    ofn.nMaxFile = 256;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 256;
    ofn.lpstrTitle = L"Select file";
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | (mustExist ? OFN_FILEMUSTEXIST : 0);
    if (GetOpenFileNameW(&ofn)) SetWindowTextW(Control(box), file);
}

void CUnifyFile::Log(const std::wstring& line) {
    SendMessageW(Control(kLogBox), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void CUnifyFile::Append() {
    const std::wstring target = ControlText(Control(kTargetBox));
    const std::wstring source = ControlText(Control(kSourceBox));
    HDC dc = GetDC(hwnd());
    HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, target.c_str(), int(target.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd(), dc);
    SendMessageW(Control(kLogBox), LB_SETHORIZONTALEXTENT, WPARAM(size.cx + 250), 0);

    Log(L"Opening destanation file - " + target);
    // Each failure logs what went wrong and the system's reason before the failure line.
    const auto fail = [this](const std::wstring& what, DWORD error) {
        Log(what);
        Log(SystemErrorText(error));
        Log(kFailureLine);
    };
    // The joined file is written next to the target and takes its place at the end.
    wchar_t temp[MAX_PATH + 1] = {};
    if (target.empty()) {
        fail(L"Can not create the new file", ERROR_INVALID_NAME);
        return;
    }
    if (!GetTempFileNameW(FolderOfPath(target).c_str(), L"kiv", 0, temp)) {
        fail(L"Can not create the new file", GetLastError());
        return;
    }
    DWORD error = 0;
    {
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        Handle existing(CreateFileW(target.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
        const DWORD openError = existing.ok() ? 0 : GetLastError();
        const bool targetExists = existing.ok() || GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (targetExists && !existing.ok()) error = openError;
        if (targetExists && !error && !CopyFileW(target.c_str(), temp, FALSE)) error = GetLastError();
        // The copy took the target's attributes; a read-only copy could be neither written nor deleted.
        if (targetExists && !error) SetFileAttributesW(temp, FILE_ATTRIBUTE_NORMAL);
        if (error) {
            DeleteFileW(temp);
            fail(L"Can not read the new file", error);
            return;
        }
        Handle joined(CreateFileW(temp, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        LARGE_INTEGER zero{};
        if (!joined.ok() || !SetFilePointerEx(joined.get(), zero, nullptr, FILE_END)) {
            error = GetLastError();
            joined.Close();
            DeleteFileW(temp);
            fail(L"Can not write the new file", error);
            return;
        }
        Log(L"Opening source file - " + source);
        Handle from(CreateFileW(source.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                nullptr));
        if (!from.ok()) {
            error = GetLastError();
            joined.Close();
            DeleteFileW(temp);
            fail(L"Can not open the file to be added", error);
            return;
        }
        if (existing.ok() && SameFile(existing.get(), from.get())) {
            Log(L"The file to be added is the new file itself");
            Log(kFailureLine);
            joined.Close();
            DeleteFileW(temp);
            return;
        }
        existing.Close();
        Log(L"Writing file ........... ");
        std::vector<uint8_t> buffer(1024);
        for (;;) {
            DWORD got = 0, written = 0;
            if (!ReadFile(from.get(), buffer.data(), DWORD(buffer.size()), &got, nullptr)) {
                error = GetLastError();
                Log(L"Can not read the file to be added");
                break;
            }
            if (got == 0) break;
            const BOOL wrote = WriteFile(joined.get(), buffer.data(), got, &written, nullptr);
            if (!wrote || written != got) {
                error = wrote ? ERROR_WRITE_FAULT : GetLastError();
                Log(L"Can not write the new file");
                break;
            }
        }
        if (!error && !FlushFileBuffers(joined.get())) {
            error = GetLastError();
            Log(L"Can not write the new file");
        }
    }
    if (error) {
        DeleteFileW(temp);
        Log(SystemErrorText(error));
        Log(kFailureLine);
        return;
    }
    // A rename over a name that another tab holds open fails: the old target is moved aside first.
    error = ReplaceFileMovingAside(temp, target);
    if (error) {
        DeleteFileW(temp);
        fail(L"Can not replace " + target, error);
        return;
    }
    Log(kSuccessLine);
}

void CUnifyFile::OnCommand(int id) {
    switch (id) {
    case kTargetBrowse: Browse(kTargetBox, false); break;
    case kSourceBrowse: Browse(kSourceBox, true); break;
    case kDoItButton: Append(); break;
    case kCancelButton:
        if (CFrameWnd* frame = GetParentFrame()) {
            frame->SetActiveView(this);  // the close acts on the active view
            PostMessageW(frame->hwnd(), WM_COMMAND, ID_FILE_CLOSE, 0);
        }
        break;
    default: break;
    }
}

LRESULT CUnifyFile::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        if (!OnCreate()) return -1;
        break;
    case WM_SIZE:
        OnSize(LOWORD(lp), HIWORD(lp));
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_COMMAND:
        if (lp != 0 && HIWORD(wp) == BN_CLICKED) {
            OnCommand(LOWORD(wp));
            return 0;
        }
        break;
    default: break;
    }
    return CContentView::WindowProc(msg, wp, lp);
}
