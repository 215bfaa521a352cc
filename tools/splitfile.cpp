// The split tool's window, its form and its worker.
#include "splitfile.h"

#include "app.h"
#include "toolform.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

namespace {

// Cuts a source file into numbered pieces: the form's fields are checked and packed into a job on
// the interface thread, and a worker thread then reads the source once from front to back and
// writes piece after piece. The worker does not touch the form; it sends log lines and the replace
// question as messages, waits for the answers, and posts a last message when it ends. The view
// keeps the job alive until the worker is joined. This counter spans all views, so one split runs
// at a time; it changes only in Split and OnDone.
std::atomic<int> splitsRunning{0};

// The upper limit of one read: a piece of 1 474 560 bytes is copied as 1 048 576 and then 425 984
// bytes.
constexpr uint64_t kCopyBlock = 1u << 20;

constexpr const wchar_t* kSuccessLine = L"The operation comlete succesful !";
constexpr const wchar_t* kFailureLine = L"The operation do not comlete succesful !";

// The worker waits until each line is shown (or it is told to stop).
void Log(const CWorker::Context& context, std::wstring line) {
    // The answer carries nothing here, it only releases the worker; a line that is not shown
    // because of a stop is dropped.
    static_cast<void>(context.Ask(WM_SPLIT_LOG, std::move(line)));
}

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
        // Only the worker's stop flag is tested here, not the job's running flag: the Cancel
        // button lets the current piece finish, while closing the view ends it within a block.
        if (context.Stopped()) return {ERROR_CANCELLED, false};
        const DWORD want = DWORD(std::min<uint64_t>(left, buffer.size()));
        DWORD got = 0, written = 0;
        if (!ReadFile(source, buffer.data(), want, &got, nullptr)) return {GetLastError(), true};
        if (got != want) return {ERROR_HANDLE_EOF, true};  // the source became shorter
        if (!WriteFile(piece, buffer.data(), got, &written, nullptr)) return {GetLastError(), false};
        // WriteFile can succeed with fewer bytes and then leaves no error code, so one is
        // supplied; an error of 0 would pass the short piece as complete.
        if (written != got) return {ERROR_WRITE_FAULT, false};
        left -= got;
    }
    return {};
}

// Boxes are computed from the client width: at cx = 620 the shared width is 500, so the name box
// spans 20 to 345, the size box 370 to 520 and the unit list 535 to 605.
constexpr FormControl kControls[] = {
    {WS_EX_CLIENTEDGE, L"EDIT", L"", kToolEdit, CSplitFile::kSourceBox, ToolPathBox<30>},
    {0, L"BUTTON", L"Brawse", kToolButton, CSplitFile::kSourceBrowse, ToolBrowseButton<30>},
    {WS_EX_CLIENTEDGE, L"EDIT", L"", kToolEdit, CSplitFile::kFolderBox, ToolPathBox<80>},
    {0, L"BUTTON", L"Brawse", kToolButton, CSplitFile::kFolderBrowse, ToolBrowseButton<80>},
    // The name and the size share the path box's width (w = cx - 120).
    {WS_EX_CLIENTEDGE, L"EDIT", L"", kToolEdit, CSplitFile::kNameBox,
     [](int cx, int) { return FormBox{20, 130, (cx - 120) * 65 / 100, 20}; }},
    {WS_EX_CLIENTEDGE, L"EDIT", L"1.44", kToolEdit, CSplitFile::kSizeBox,
     [](int cx, int) { return FormBox{(cx - 120) * 70 / 100 + 20, 130, (cx - 120) * 30 / 100, 20}; }},
    // The drop-down list's height below it counts.
    {0, L"COMBOBOX", L"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, CSplitFile::kUnitBox,
     [](int cx, int) { return FormBox{cx - 85, 130, 70, 20 + 100}; }},
    {WS_EX_CLIENTEDGE, L"LISTBOX", L"", kToolLog, CSplitFile::kLogBox, ToolLogBox<170, 40>},
    {0, L"BUTTON", L"Split", kToolButton, CSplitFile::kSplitButton, ToolActionButton},
    {0, L"BUTTON", L"Cancel", kToolButton, CSplitFile::kCancelButton, ToolCancelButton},
};

// The size label repeats the size box's x formula (370 at cx = 620); change both together.
constexpr FormLabel kLabels[] = {
    {L"Select a file to split", [](int, int) { return FormBox{20, 15}; }},
    {L"Select the folder for the new files", [](int, int) { return FormBox{20, 65}; }},
    {L"The name of the first file", [](int, int) { return FormBox{20, 115}; }},
    {L"Desired files size", [](int cx, int) { return FormBox{20 + (cx - 120) * 70 / 100, 115}; }},
};

}  // namespace

CSplitFile::CSplitFile() : CFormView(ContentKind::SplitFile, kControls, kLabels, kToolFormFont) {}

bool CSplitFile::AnySplitRunning() { return splitsRunning.load() > 0; }

CSplitFile::~CSplitFile() {
    *alive_ = false;
    // The worker must be gone before the window is, since it sends its lines and questions there,
    // and before the members it uses are destroyed.
    StopWorker();
    DestroyWindow();
}

bool CSplitFile::OnCreateForm() {
    // The order fixes the list indexes that Split maps back to units: 0 bytes, 1 kilobytes, 2
    // megabytes. Index 2 is preselected to go with the size box's initial 1.44.
    for (SplitUnit unit : {SplitUnit::Bytes, SplitUnit::Kilobytes, SplitUnit::Megabytes})
        SendMessageW(Control(kUnitBox), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SplitUnitName(unit)));
    SendMessageW(Control(kUnitBox), CB_SETCURSEL, 2, 0);
    return true;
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
        // A chosen item without a file system path gives an empty folder, which Split refuses.
        if (!SHGetPathFromIDListW(list, folder)) folder[0] = L'\0';
        // The shell hands the item list over to the caller, who must free it.
        CoTaskMemFree(list);
    }
    SetWindowTextW(Control(kFolderBox), folder);
}

void CSplitFile::Split() {
    if (Running() || AnySplitRunning()) {
        FwMessageBox(hwnd(), L"A split is running: wait until it ends or cancel it");
        return;
    }
    const std::wstring sizeText = Text(kSizeBox);
    wchar_t* end = nullptr;
    // The end pointer must reach the end of the text after trailing blanks: "12 " passes, "12abc"
    // does not.
    wcstod(sizeText.c_str(), &end);  // only to tell a number from other text
    while (end && *end == L' ') ++end;
    if (sizeText.empty() || !end || *end != L'\0' || end == sizeText.c_str()) {
        FwMessageBox(hwnd(), L"Please enter a number.");
        return;
    }
    auto job = std::make_unique<Job>();
    job->source = Text(kSourceBox);
    job->folder = Text(kFolderBox);
    job->firstName = Text(kNameBox);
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
    // With 1.44 and index 2 the piece size is 1.44 x 1000 x 1024 = 1 474 560 bytes. Zero is
    // refused below, and the worker relies on that for a buffer that is not empty.
    job->pieceSize = SplitPieceBytes(sizeText, unit == 0   ? SplitUnit::Bytes
                                               : unit == 1 ? SplitUnit::Kilobytes
                                                           : SplitUnit::Megabytes);
    if (job->pieceSize == 0) {
        FwMessageBox(hwnd(), L"The files size must be one byte or more");
        return;
    }
    const std::wstring first = JoinFolder(job->folder, SplitPieceName(job->firstName, 0));
    // A list box does not work out its own scroll width; the first piece's path is measured, with
    // room added for the words logged before it.
    SendMessageW(Control(kLogBox), LB_SETHORIZONTALEXTENT, WPARAM(TextWidth(first) + Scaled(150)), 0);
    job->serial = ++serial_;
    job_ = std::move(job);
    // The worker refers to the job itself, not to a copy, so job_ may be reset only after the join
    // or, as below, when no thread started.
    const Job& started = *job_;
    if (!worker_.Start(hwnd(), [&started](CWorker::Context& context) { Work(context, started); })) {
        job_.reset();
        SendMessageW(Control(kLogBox), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kFailureLine));
        return;
    }
    // Counted only after a successful start. The done message cannot overtake this line, because
    // this same thread handles it later.
    ++splitsRunning;
}

// Runs on the worker thread. Each piece is created, filled from where the last one ended, and
// closed; the first failure or stop ends the loop, and pieces completed before it stay on disk.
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
        // The plan rests on the size read at opening: 3 000 000 bytes in pieces of 1 474 560 give
        // three, the last of 50 880 bytes.
        const uint64_t count = SplitPieceCount(uint64_t(size.QuadPart), job.pieceSize);
        for (uint64_t i = 0; ok && i < count; ++i) {
            if (!job.running.load() || context.Stopped()) {
                ok = false;
                break;
            }
            const std::wstring path = JoinFolder(job.folder, SplitPieceName(job.firstName, i));
            Log(context, L"Creating file " + path);
            // CREATE_NEW tests for an existing file and creates the piece in one step, so nothing
            // is overwritten without the question below.
            CHandle piece(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
            if (!piece && GetLastError() == ERROR_FILE_EXISTS) {
                // An existing file is replaced only when the user says so (once for the split).
                if (!replaceAll) replaceAll = context.Ask(WM_SPLIT_ASK, path).value_or(0) == 1;
                if (replaceAll) piece.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            }
            // Also reached when the user declines the replacement, or a stop ends the question
            // unanswered: no handle was opened, and the split ends as failed.
            if (!piece) {
                Log(context, L"Can not create the file");
                ok = false;
                break;
            }
            const PieceCopy copy = CopyPiece(context, source.Get(), piece.Get(),
                                             SplitPieceSize(uint64_t(size.QuadPart), job.pieceSize, i), buffer);
            // Closed before the deletion below, which would fail while this unshared handle is
            // open.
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
    // The source is released before the end is announced, so it is no longer held when the user
    // reads the last line.
    source.Reset();
    Log(context, ok ? kSuccessLine : kFailureLine);
    // Must stay the last step: OnDone joins on this message, and a question asked after it would
    // wait for a thread that is itself waiting.
    context.Post(WM_SPLIT_DONE, WPARAM(job.serial));
}

// Called on the interface thread. Stop must come before the join in OnDone, because the worker may
// be waiting for an answer that only this thread can give.
void CSplitFile::StopWorker() {
    if (!Running()) return;
    job_->running = false;
    worker_.Stop();  // ends a wait for a line or an answer, and the copy within a block
    OnDone();
}

// Reached from the done message or from StopWorker, whichever comes first; the check lets the
// second pass do nothing, so the counter drops once per split.
void CSplitFile::OnDone() {
    if (!Running()) return;
    worker_.Join();  // it has logged its last line
    job_.reset();
    --splitsRunning;
}

void CSplitFile::OnLogLine(WPARAM question) {
    if (const std::optional<std::wstring> line = worker_.Question(question)) {
        SendMessageW(Control(kLogBox), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line->c_str()));
        // Answered after the line is added, so the lines appear in the order of the work.
        worker_.Answer(question, 0);
    }
}

void CSplitFile::OnAsk(WPARAM question) {
    const std::optional<std::wstring> path = worker_.Question(question);
    if (!path) return;
    const std::wstring text = L"The file " + *path + L" exists.\nReplace it and the other pieces that exist?";
    // The message box handles messages while it is open, so this view can be destroyed before it
    // returns. The local copy of the pointer outlives the view and tells whether members may still
    // be used.
    const std::shared_ptr<bool> alive = alive_;
    const bool yes = FwMessageBox(hwnd(), text, MB_YESNO | MB_ICONQUESTION) == IDYES;
    // A view closed meanwhile has stopped its worker, which asks no more.
    if (*alive) worker_.Answer(question, yes ? 1 : 0);
}

void CSplitFile::OnButton(int id) {
    switch (id) {
    case kSourceBrowse: BrowseSource(); break;
    case kFolderBrowse: BrowseFolder(); break;
    case kSplitButton: Split(); break;
    default: CFormView::OnButton(id); break;
    }
}

// While a split runs this only asks it to end; the view stays open, and a further Cancel after the
// done message closes the tab.
void CSplitFile::OnCancel() {
    if (Running())
        job_->running = false;  // the worker stops before its next piece
    else
        CloseTab();
}

LRESULT CSplitFile::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SPLIT_ASK:
        OnAsk(wp);
        return 0;
    case WM_SPLIT_LOG:
        OnLogLine(wp);
        return 0;
    case WM_SPLIT_DONE:
        // A done message can still be queued when its job has already been ended by StopWorker;
        // the serial keeps it from ending another job, as 1 does not match a current 2.
        if (job_ && job_->serial == unsigned(wp)) OnDone();
        return 0;
    default: break;
    }
    return CFormView::WindowProc(msg, wp, lp);
}
