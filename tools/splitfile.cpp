// The split tool's window, its form and its worker.
#include "splitfile.h"

#include "app.h"
#include "fwids.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<int> splitsRunning{0};

constexpr uint64_t kCopyBlock = 1u << 20;

constexpr const wchar_t* kSuccessLine = L"The operation comlete succesful !";
constexpr const wchar_t* kFailureLine = L"The operation do not comlete succesful !";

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

// The worker waits until each line is shown (or it is told to stop).
void Log(const CWorker::Context& context, std::wstring line) {
    static_cast<void>(context.Ask(WM_SPLIT_LOG, std::move(line)));
}

void Place(HWND control, int x, int y, int cx, int cy) { MoveWindow(control, x, y, cx, cy, TRUE); }

// How the copy of one piece ended: error 0, or the reason the piece is short.
struct PieceCopy {
    DWORD error = 0;
    bool reading = false;  // the error came from the source
};

// Copies `count` bytes of the source to the piece in blocks, stopping within
// a block once the worker is told to stop (ERROR_CANCELLED).
PieceCopy CopyPiece(const CWorker::Context& context, HANDLE source, HANDLE piece, uint64_t count,
                    std::vector<uint8_t>& buffer) {
    for (uint64_t left = count; left > 0;) {
        if (context.Stopped()) return {ERROR_CANCELLED, false};
        const DWORD want = DWORD(std::min<uint64_t>(left, buffer.size()));
        DWORD got = 0, written = 0;
        if (!ReadFile(source, buffer.data(), want, &got, nullptr)) return {GetLastError(), true};
        if (got != want) return {ERROR_HANDLE_EOF, true};  // the source became shorter
        if (!WriteFile(piece, buffer.data(), got, &written, nullptr)) return {GetLastError(), false};
        if (written != got) return {ERROR_WRITE_FAULT, false};
        left -= got;
    }
    return {};
}

}  // namespace

bool CSplitFile::AnySplitRunning() { return splitsRunning.load() > 0; }

CSplitFile::~CSplitFile() {
    StopWorker();
    DestroyWindow();
    if (font_) DeleteObject(font_);
}

bool CSplitFile::OnCreate() {
    font_ = CreateFontW(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Verdana");
    const DWORD edit = WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
    bool ok = MakeControl(hwnd(), WS_EX_CLIENTEDGE, L"EDIT", L"", edit, kSourceBox, font_) &&
              MakeControl(hwnd(), 0, L"BUTTON", L"Brawse", button, kSourceBrowse, font_) &&
              MakeControl(hwnd(), WS_EX_CLIENTEDGE, L"EDIT", L"", edit, kFolderBox, font_) &&
              MakeControl(hwnd(), 0, L"BUTTON", L"Brawse", button, kFolderBrowse, font_) &&
              MakeControl(hwnd(), WS_EX_CLIENTEDGE, L"EDIT", L"", edit, kNameBox, font_) &&
              MakeControl(hwnd(), WS_EX_CLIENTEDGE, L"EDIT", L"1.44", edit, kSizeBox, font_) &&
              MakeControl(hwnd(), 0, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kUnitBox, font_) &&
              MakeControl(hwnd(), WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT,
                          kLogBox, font_) &&
              MakeControl(hwnd(), 0, L"BUTTON", L"Split", button, kSplitButton, font_) &&
              MakeControl(hwnd(), 0, L"BUTTON", L"Cancel", button, kCancelButton, font_);
    if (!ok) return false;
    for (SplitUnit unit : {SplitUnit::Bytes, SplitUnit::Kilobytes, SplitUnit::Megabytes})
        SendMessageW(Control(kUnitBox), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SplitUnitName(unit)));
    SendMessageW(Control(kUnitBox), CB_SETCURSEL, 2, 0);
    return true;
}

void CSplitFile::OnSize(int cx, int cy) {
    const int w = cx - 120;
    Place(Control(kSourceBox), 20, 30, w, 20);
    Place(Control(kSourceBrowse), cx - 85, 30, 70, 23);
    Place(Control(kFolderBox), 20, 80, w, 20);
    Place(Control(kFolderBrowse), cx - 85, 80, 70, 23);
    Place(Control(kNameBox), 20, 130, w * 65 / 100, 20);
    Place(Control(kSizeBox), w * 70 / 100 + 20, 130, w * 30 / 100, 20);
    Place(Control(kUnitBox), cx - 85, 130, 70, 20 + 100);  // the drop-down list's height below it
    Place(Control(kLogBox), 20, 170, cx - 35, cy - 210);
    Place(Control(kSplitButton), cx - cx / 10 - 180, cy - 35, 80, 23);
    Place(Control(kCancelButton), cx - cx / 10 - 80, cy - 35, 80, 23);
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void CSplitFile::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    const RECT r = ClientRect();
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const int w = r.right - 120;
    const std::pair<POINT, const wchar_t*> labels[] = {{{20, 15}, L"Select a file to split"},
                                                       {{20, 65}, L"Select the folder for the new files"},
                                                       {{20, 115}, L"The name of the first file"},
                                                       {{20 + w * 70 / 100, 115}, L"Desired files size"}};
    for (const auto& [at, text] : labels) TextOutW(dc, at.x, at.y, text, int(wcslen(text)));
    SelectObject(dc, old);
    EndPaint(hwnd(), &ps);
}

void CSplitFile::BrowseSource() {
    wchar_t file[256] = {}, title[256] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd();
    ofn.lpstrFile = file;
    ofn.nMaxFile = 256;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 256;
    ofn.lpstrTitle = L"Select file to split";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&ofn)) return;
    SetWindowTextW(Control(kSourceBox), file);
    SetWindowTextW(Control(kNameBox), title);
}

void CSplitFile::BrowseFolder() {
    BROWSEINFOW info{};
    info.hwndOwner = hwnd();
    info.lpszTitle = L"Select the folder in whitch will be writen the new files";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_VALIDATE;
    wchar_t folder[MAX_PATH] = {};
    if (PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info)) {
        if (!SHGetPathFromIDListW(list, folder)) folder[0] = L'\0';
        CoTaskMemFree(list);
    }
    SetWindowTextW(Control(kFolderBox), folder);
}

void CSplitFile::Split() {
    if (Running() || AnySplitRunning()) {
        FwMessageBox(hwnd(), L"A split is running: wait until it ends or cancel it");
        return;
    }
    const std::wstring sizeText = ControlText(Control(kSizeBox));
    wchar_t* end = nullptr;
    wcstod(sizeText.c_str(), &end);  // only to tell a number from other text
    while (end && *end == L' ') ++end;
    if (sizeText.empty() || !end || *end != L'\0' || end == sizeText.c_str()) {
        FwMessageBox(hwnd(), L"Please enter a number.");
        return;
    }
    auto job = std::make_unique<Job>();
    job->source = ControlText(Control(kSourceBox));
    job->folder = ControlText(Control(kFolderBox));
    job->firstName = ControlText(Control(kNameBox));
    if (job->source.empty()) {
        FwMessageBox(hwnd(), L"You have forgot to select the file to split");
        return;
    }
    if (job->folder.empty()) {
        FwMessageBox(hwnd(), L"The folder is not valid");
        return;
    }
    if (job->firstName.empty()) {
        FwMessageBox(hwnd(), L"The filename is not valid");
        return;
    }
    const LRESULT unit = SendMessageW(Control(kUnitBox), CB_GETCURSEL, 0, 0);
    job->pieceSize = SplitPieceBytes(sizeText, unit == 0   ? SplitUnit::Bytes
                                               : unit == 1 ? SplitUnit::Kilobytes
                                                           : SplitUnit::Megabytes);
    if (job->pieceSize == 0) {
        FwMessageBox(hwnd(), L"The files size must be one byte or more");
        return;
    }
    const std::wstring first = JoinFolder(job->folder, SplitPieceName(job->firstName, 0));
    HDC dc = GetDC(hwnd());
    HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, first.c_str(), int(first.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd(), dc);
    SendMessageW(Control(kLogBox), LB_SETHORIZONTALEXTENT, WPARAM(size.cx + 150), 0);
    job->serial = ++serial_;
    job_ = std::move(job);
    const Job& started = *job_;
    if (!worker_.Start(hwnd(), [&started](CWorker::Context& context) { Work(context, started); })) {
        job_.reset();
        SendMessageW(Control(kLogBox), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kFailureLine));
        return;
    }
    ++splitsRunning;
}

void CSplitFile::Work(CWorker::Context& context, const Job& job) {
    bool ok = false;
    CHandle source(CreateFileW(job.source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size{};
    std::vector<uint8_t> buffer;
    if (!source || !GetFileSizeEx(source.Get(), &size)) {
        Log(context, L"Can not open the file to split");
    } else {
        try {
            // Large blocks: a copy in small reads takes long, and a close waits for one block.
            buffer.resize(size_t(std::min<uint64_t>(job.pieceSize, kCopyBlock)));
            ok = true;
        } catch (const std::bad_alloc&) {
            Log(context, SystemErrorText(ERROR_NOT_ENOUGH_MEMORY));
        }
    }
    if (ok) {
        bool replaceAll = false;
        const uint64_t count = SplitPieceCount(uint64_t(size.QuadPart), job.pieceSize);
        for (uint64_t i = 0; ok && i < count; ++i) {
            if (!job.running.load() || context.Stopped()) {
                ok = false;
                break;
            }
            const std::wstring path = JoinFolder(job.folder, SplitPieceName(job.firstName, i));
            Log(context, L"Creating file " + path);
            CHandle piece(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
            if (!piece && GetLastError() == ERROR_FILE_EXISTS) {
                // An existing file is replaced only when the user says so (once for the split).
                if (!replaceAll) replaceAll = context.Ask(WM_SPLIT_ASK, path).value_or(0) == 1;
                if (replaceAll) piece.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            }
            if (!piece) {
                Log(context, L"Can not create the file");
                ok = false;
                break;
            }
            const PieceCopy copy = CopyPiece(context, source.Get(), piece.Get(),
                                             SplitPieceSize(uint64_t(size.QuadPart), job.pieceSize, i), buffer);
            piece.Reset();
            if (copy.error) {
                ok = false;
                if (copy.error != ERROR_CANCELLED) {
                    Log(context, copy.reading ? L"Can not read the file to split" : L"Can not write the file");
                    Log(context, SystemErrorText(copy.error));
                }
                // A short piece under its normal name would make a later unify give a short file.
                if (!DeleteFileW(path.c_str())) Log(context, L"The file " + path + L" is incomplete");
            }
        }
    }
    source.Reset();
    Log(context, ok ? kSuccessLine : kFailureLine);
    context.Post(WM_SPLIT_DONE, WPARAM(job.serial));
}

void CSplitFile::StopWorker() {
    if (!Running()) return;
    job_->running = false;
    worker_.Stop();  // ends a wait for a line or an answer, and the copy within a block
    OnDone();
}

void CSplitFile::OnDone() {
    if (!Running()) return;
    worker_.Join();  // it has logged its last line
    job_.reset();
    --splitsRunning;
}

void CSplitFile::OnLogLine(WPARAM question) {
    if (const std::optional<std::wstring> line = worker_.Question(question)) {
        SendMessageW(Control(kLogBox), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line->c_str()));
        worker_.Answer(question, 0);
    }
}

void CSplitFile::OnAsk(WPARAM question) {
    const std::optional<std::wstring> path = worker_.Question(question);
    if (!path) return;
    const std::wstring text = L"The file " + *path + L" exists.\nReplace it and the other pieces that exist?";
    worker_.Answer(question, FwMessageBox(hwnd(), text, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0);
}

void CSplitFile::OnCommand(int id) {
    switch (id) {
    case kSourceBrowse: BrowseSource(); break;
    case kFolderBrowse: BrowseFolder(); break;
    case kSplitButton: Split(); break;
    case kCancelButton:
        if (Running()) {
            job_->running = false;  // the worker stops before its next piece
        } else if (CFrameWnd* frame = GetParentFrame()) {
            frame->SetActiveView(this);  // the close acts on the active view
            PostMessageW(frame->hwnd(), WM_COMMAND, ID_FILE_CLOSE, 0);
        }
        break;
    default: break;
    }
}

LRESULT CSplitFile::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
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
    case WM_SPLIT_ASK:
        OnAsk(wp);
        return 0;
    case WM_SPLIT_LOG:
        OnLogLine(wp);
        return 0;
    case WM_SPLIT_DONE:
        if (job_ && job_->serial == unsigned(wp)) OnDone();
        return 0;
    case WM_DESTROY:
        StopWorker();
        break;
    default: break;
    }
    return CContentView::WindowProc(msg, wp, lp);
}
