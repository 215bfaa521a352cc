// The compare set-up form, the compare view's window, and its worker pass
// over two files.
#include "compareview.h"

#include "clipboard.h"
#include "commands.h"
#include "comparesource.h"
#include "docentry.h"
#include "hashpass.h"
#include "hexctl.h"
#include "system.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// The edit part of the box takes typed text, so an item need not be in the list; Chosen reads
// whatever text stands there.
constexpr DWORD kItemBox = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;

// Decimal, or hexadecimal after "0x"; empty is nothing.
std::optional<uint64_t> ParseOffset(const std::wstring& text, bool& bad) {
    // Two outcomes return no value: an empty text, for which the caller takes a default, and a
    // malformed one. The flag tells them apart, so it is cleared first and set on each failing
    // path.
    bad = false;
    std::wstring t = text;
    while (!t.empty() && t.back() == L' ') t.pop_back();
    while (!t.empty() && t.front() == L' ') t.erase(t.begin());
    if (t.empty()) return std::nullopt;
    // Needs at least one digit after the prefix. A bare "0x" is therefore read as decimal and
    // fails at the "x".
    const bool hex = t.size() > 2 && t[0] == L'0' && (t[1] == L'x' || t[1] == L'X');
    uint64_t value = 0;
    for (size_t i = hex ? 2 : 0; i < t.size(); ++i) {
        const wchar_t c = t[i];
        unsigned digit;
        if (c >= L'0' && c <= L'9') digit = unsigned(c - L'0');
        else if (hex && c >= L'a' && c <= L'f') digit = unsigned(c - L'a' + 10);
        else if (hex && c >= L'A' && c <= L'F') digit = unsigned(c - L'A' + 10);
        else return bad = true, std::nullopt;
        const unsigned base = hex ? 16 : 10;
        // Tested before the multiplication so that the value cannot wrap. In hexadecimal, sixteen
        // F digits give UINT64_MAX; a seventeenth digit is refused because the value is then
        // greater than (UINT64_MAX - digit) / 16.
        if (value > (UINT64_MAX - digit) / base) return bad = true, std::nullopt;
        value = value * base + digit;
    }
    return value;
}

// Each entry carries a function that turns the form's client size into its place, so the layout
// follows a resize. The height of 200 of the two combo boxes includes their dropped list. WS_GROUP
// on the first radio button opens the pair, and on the first edit box closes it; without the
// second one the arrow keys' group would run on into the edits.
constexpr FormControl kSetupControls[] = {
    {0, L"COMBOBOX", L"", kItemBox, CCompareSetup::kFirstBox, [](int cx, int) { return FormBox{150, 20, cx - 260, 200}; }},
    {0, L"BUTTON", L"Browse...", kButton, CCompareSetup::kFirstBrowse, [](int cx, int) { return FormBox{cx - 95, 19, 80, 23}; }},
    {0, L"COMBOBOX", L"", kItemBox, CCompareSetup::kSecondBox, [](int cx, int) { return FormBox{150, 55, cx - 260, 200}; }},
    {0, L"BUTTON", L"Browse...", kButton, CCompareSetup::kSecondBrowse, [](int cx, int) { return FormBox{cx - 95, 54, 80, 23}; }},
    {0, L"BUTTON", L"Same offsets", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, CCompareSetup::kSameButton,
     [](int, int) { return FormBox{150, 90, 200, 20}; }},
    {0, L"BUTTON", L"With insertions and deletions", WS_VISIBLE | BS_AUTORADIOBUTTON, CCompareSetup::kResyncButton,
     [](int, int) { return FormBox{360, 90, 260, 20}; }},
    {WS_EX_CLIENTEDGE, L"EDIT", L"0", kEdit | WS_GROUP, CCompareSetup::kFirstStart, [](int, int) { return FormBox{150, 125, 160, 20}; }},
    {WS_EX_CLIENTEDGE, L"EDIT", L"0", kEdit, CCompareSetup::kSecondStart, [](int, int) { return FormBox{150, 155, 160, 20}; }},
    {WS_EX_CLIENTEDGE, L"EDIT", L"", kEdit, CCompareSetup::kLengthBox, [](int, int) { return FormBox{150, 185, 160, 20}; }},
    {0, L"BUTTON", L"Compare", kButton | BS_DEFPUSHBUTTON, CCompareSetup::kCompareButton,
     [](int cx, int cy) { return FormBox{cx - cx / 10 - 180, cy - 35, 80, 23}; }},
    {0, L"BUTTON", L"Cancel", kButton, IDCANCEL, [](int cx, int cy) { return FormBox{cx - cx / 10 - 80, cy - 35, 80, 23}; }},
};

constexpr FormLabel kSetupLabels[] = {
    {L"First:", [](int, int) { return FormBox{20, 23, 0, 0}; }},
    {L"Second:", [](int, int) { return FormBox{20, 58, 0, 0}; }},
    {L"Mode:", [](int, int) { return FormBox{20, 92, 0, 0}; }},
    {L"Start in the first:", [](int, int) { return FormBox{20, 127, 0, 0}; }},
    {L"Start in the second:", [](int, int) { return FormBox{20, 157, 0, 0}; }},
    {L"Length:", [](int, int) { return FormBox{20, 187, 0, 0}; }},
    {L"Empty for all that follows the starts; 0x before a hexadecimal number.",
     [](int, int) { return FormBox{320, 187, 0, 0}; }},
};

// The view: the status and buttons on top, the progress under them, the two
// panes side by side, the list below.
int PaneHeight(int cy) { return std::max(60, (cy - 58) * 3 / 5); }

// The buttons are placed from the right edge and the status takes what is left of them, at least
// 10 wide. The list has LVS_OWNERDATA: it keeps only a row count and asks for each text through
// OnNotify, so that rows_ stays the one copy of the differences.
constexpr FormControl kViewControls[] = {
    {0, L"STATIC", L"", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, CCompareView::kStatus,
     [](int cx, int) { return FormBox{8, 4, std::max(10, cx - 660), 34}; }},
    {0, L"BUTTON", L"Copy List", kButton, CCompareView::kCopyList, [](int cx, int) { return FormBox{cx - 645, 6, 95, 23}; }},
    {0, L"BUTTON", L"Save Report...", kButton, CCompareView::kSaveReport,
     [](int cx, int) { return FormBox{cx - 542, 6, 110, 23}; }},
    {0, L"BUTTON", L"Open in Editor", kButton, CCompareView::kOpenEditor,
     [](int cx, int) { return FormBox{cx - 424, 6, 105, 23}; }},
    {0, L"BUTTON", L"Previous", kButton, CCompareView::kPrevious, [](int cx, int) { return FormBox{cx - 315, 6, 95, 23}; }},
    {0, L"BUTTON", L"Next", kButton, CCompareView::kNext, [](int cx, int) { return FormBox{cx - 212, 6, 95, 23}; }},
    {0, L"BUTTON", L"Stop", kButton, CCompareView::kStop, [](int cx, int) { return FormBox{cx - 109, 6, 95, 23}; }},
    {0, PROGRESS_CLASSW, nullptr, WS_VISIBLE, CCompareView::kProgress, [](int cx, int) { return FormBox{8, 40, cx - 16, 12}; }},
    {WS_EX_CLIENTEDGE, kHexClassName, L"", WS_VISIBLE | WS_TABSTOP, CCompareView::kFirstPane,
     [](int cx, int cy) { return FormBox{4, 56, cx / 2 - 6, PaneHeight(cy)}; }, false},
    {WS_EX_CLIENTEDGE, kHexClassName, L"", WS_VISIBLE | WS_TABSTOP, CCompareView::kSecondPane,
     [](int cx, int cy) { return FormBox{cx / 2 + 2, 56, cx - cx / 2 - 6, PaneHeight(cy)}; }, false},
    {WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
     WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL, CCompareView::kList,
     [](int cx, int cy) {
         // The list starts under the panes and gets the rest. With a height of 658 the panes take
         // (658 - 58) * 3 / 5 = 360, the list begins at 420 and is 658 - 420 - 4 = 234 high. In a
         // low window both fall back to their minimum heights.
         const int top = 60 + PaneHeight(cy);
         return FormBox{4, top, cx - 8, std::max(20, cy - top - 4)};
     }},
};

std::wstring HexText(uint64_t value) {
    wchar_t text[24];
    swprintf(text, 24, L"%llX", static_cast<unsigned long long>(value));
    return text;
}

std::wstring Thousands(uint64_t value) {
    std::wstring digits = std::to_wstring(value);
    // Works from the right, so that a comma put in does not move the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. The index is signed because it runs below zero for
    // short numbers.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), L",");
    return digits;
}

// Threads of a same-offset pass: past four the reads of both sources, not
// the comparing, set the pace.
unsigned CompareThreads() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return std::clamp<unsigned>(system.dwNumberOfProcessors, 1, 4);
}

// Escape in the set-up's fields is its Cancel, as in a dialog (a dropped
// list takes it first to close itself).
LRESULT CALLBACK SetupField(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR form) {
    if ((msg == WM_KEYDOWN || msg == WM_CHAR) && wp == VK_ESCAPE) {
        HWND parent = GetParent(hwnd);
        const bool dropped = parent != reinterpret_cast<HWND>(form) && SendMessageW(parent, CB_GETDROPPEDSTATE, 0, 0);
        if (!dropped) {
            if (msg == WM_KEYDOWN)
                PostMessageW(reinterpret_cast<HWND>(form), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(reinterpret_cast<HWND>(form), IDCANCEL)));
            return 0;
        }
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, SetupField, 0);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// The panes show, never change: typing and the deleting keys stop here.
LRESULT CALLBACK ReadOnlyPane(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    // The focus is in a pane most of the time, so F6 has to be caught here. It is passed on as a
    // click of the view's Next or, with Shift, Previous button, which brings it to OnButton by the
    // same way as the mouse.
    if (msg == WM_KEYDOWN && wp == VK_F6) {
        const int id = (GetKeyState(VK_SHIFT) & 0x8000) ? CCompareView::kPrevious : CCompareView::kNext;
        HWND view = GetParent(hwnd);
        SendMessageW(view, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(view, id)));
        return 0;
    }
    if (msg == WM_CHAR) return 0;
    if (msg == WM_KEYDOWN && (wp == VK_DELETE || wp == VK_BACK)) return 0;
    // A subclass has to be removed before its window is gone; this is the last message the window
    // gets. The message still goes on to the next procedure.
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ReadOnlyPane, 0);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// Tells the window thread, however the job ends, that it no longer sends.
class CEndSignal {
public:
    explicit CEndSignal(HANDLE ended) : ended_(ended) {}
    ~CEndSignal() { SetEvent(ended_); }
    CEndSignal(const CEndSignal&) = delete;
    CEndSignal& operator=(const CEndSignal&) = delete;

private:
    HANDLE ended_;
};

// Hands the engine's findings to the view: differences in batches, and a
// message at most every 200 ms.
class CJobSink : public CCompareSink {
public:
    // The sink lives on the worker's stack for one pass and holds references to the job and the
    // context, so both must outlive it. The starts are copied; they turn the engine's range
    // offsets into offsets in the item.
    CJobSink(CompareJob& job, const CWorker::Context& context, const uint64_t start[2])
        : job_(job), context_(context), start_{start[0], start[1]} {}
    bool Difference(const CompareDifference& d) override {
        {
            // Runs on the worker's thread while TakeBatch empties the same vector on the window's,
            // hence the lock. The row limit is tested against listed and not against the size of
            // pending, because pending shrinks with each batch taken.
            std::lock_guard<std::mutex> hold(job_.lock);
            if (job_.listed < kCompareListRows) {
                CompareDifference absolute = d;
                absolute.firstOffset += start_[0];
                absolute.secondOffset += start_[1];
                job_.pending.push_back(absolute);
                ++job_.listed;
            }
        }
        // Counted even when the row was not kept, so the status can give the full number and tell
        // that the list is cut.
        job_.count.fetch_add(1, std::memory_order_relaxed);
        Tell();
        return true;
    }
    bool Unsynchronised(uint64_t first, uint64_t second) override {
        std::lock_guard<std::mutex> hold(job_.lock);
        job_.unsynchronised = {start_[0] + first, start_[1] + second};
        return true;
    }
    bool Progress(uint64_t first, uint64_t second) override {
        // These are plain figures for the progress display and order no other data, so relaxed
        // stores are enough. What has to be consistent goes under the lock.
        job_.done[0].store(first, std::memory_order_relaxed);
        job_.done[1].store(second, std::memory_order_relaxed);
        Tell();
        return true;
    }

private:
    void Tell() {
        const ULONGLONG now = GetTickCount64();
        // Each message costs the window thread a repaint of the list and the
        // status, which on two cores slows the worker: a few a second suffice.
        if (now - lastPost_ < 200) return;
        lastPost_ = now;
        context_.Post(WM_COMPARE_BATCH);
    }
    CompareJob& job_;
    const CWorker::Context& context_;
    uint64_t start_[2];
    ULONGLONG lastPost_ = 0;
};

}  // namespace

// ---- the set-up form

CCompareSetup::CCompareSetup(CompareServices services, std::wstring firstItem)
    : CFormView(ContentKind::Compare, kSetupControls, kSetupLabels, kToolFormFont, CDocEntry{std::wstring(kCompareName)}),
      services_(std::move(services)),
      firstItem_(std::move(firstItem)) {}

// Done here and not left to the base: once this destructor has ended, virtual calls made while the
// window goes would no longer reach this class.
CCompareSetup::~CCompareSetup() { DestroyWindow(); }

bool CCompareSetup::OnCreateForm() {
    CheckRadioButton(hwnd(), kSameButton, kResyncButton, kSameButton);
    const DWORD_PTR form = reinterpret_cast<DWORD_PTR>(hwnd());
    for (int id : {kFirstBox, kSecondBox}) {
        COMBOBOXINFO info{sizeof info};
        if (GetComboBoxInfo(Control(id), &info) && info.hwndItem) SetWindowSubclass(info.hwndItem, SetupField, 0, form);
    }
    for (int id : {kFirstBrowse, kSecondBrowse, kSameButton, kResyncButton, kFirstStart, kSecondStart, kLengthBox,
                   kCompareButton, int(IDCANCEL)})
        SetWindowSubclass(Control(id), SetupField, 0, form);
    if (services_.openItems) {
        const std::vector<std::wstring> items = services_.openItems();
        for (int box : {kFirstBox, kSecondBox})
            for (const std::wstring& item : items)
                SendMessageW(Control(box), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        // The two last opened tabs are offered first: the usual pair.
        if (!items.empty()) SetWindowTextW(Control(kFirstBox), items[items.size() >= 2 ? items.size() - 2 : 0].c_str());
        if (items.size() >= 2) SetWindowTextW(Control(kSecondBox), items.back().c_str());
        if (!firstItem_.empty()) {
            // The item chosen comes first, against the last other tab opened.
            SetWindowTextW(Control(kFirstBox), firstItem_.c_str());
            auto other = std::find_if(items.rbegin(), items.rend(), [&](const std::wstring& i) { return i != firstItem_; });
            SetWindowTextW(Control(kSecondBox), other != items.rend() ? other->c_str() : L"");
        }
    } else if (!firstItem_.empty()) {
        SetWindowTextW(Control(kFirstBox), firstItem_.c_str());
    }
    return true;
}

void CCompareSetup::Browse(int box) {
    // The dialog takes the buffer's text as the name to start with, so it must begin with a null.
    // The filter is a list closed by two nulls, the second being the literal's own. On Cancel the
    // box keeps its text.
    std::vector<wchar_t> file(MAX_PATH * 4, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd();
    ofn.lpstrFilter = L"All Files (*.*)\0*.*\0";
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (GetOpenFileNameW(&ofn)) SetWindowTextW(Control(box), file.data());
}

std::optional<CompareItem> CCompareSetup::Chosen(std::wstring& reason) const {
    CompareItem item;
    item.item[0] = Text(kFirstBox);
    item.item[1] = Text(kSecondBox);
    for (const std::wstring& name : item.item) {
        if (name.empty()) return reason = L"Choose the two items to compare.", std::nullopt;
        // The bar separates the fields of the pseudo-path, so an item holding one could not be
        // read back by ParseCompareItem.
        if (name.find(L'|') != std::wstring::npos) return reason = L"\"" + name + L"\" is not an item.", std::nullopt;
    }
    item.resync = IsDlgButtonChecked(hwnd(), kResyncButton) == BST_CHECKED;
    const int boxes[3] = {kFirstStart, kSecondStart, kLengthBox};
    const wchar_t* names[3] = {L"start in the first", L"start in the second", L"length"};
    for (int i = 0; i < 3; ++i) {
        bool bad = false;
        const std::optional<uint64_t> value = ParseOffset(Text(boxes[i]), bad);
        if (bad) return reason = L"The " + std::wstring(names[i]) + L" is not a number.", std::nullopt;
        // An empty start means the beginning of the item, an empty length everything that follows.
        // The order of the three boxes matters here: the first two fill the starts by index, the
        // third the length.
        if (i < 2) item.start[i] = value.value_or(0);
        else item.length = value.value_or(UINT64_MAX);
    }
    return item;
}

void CCompareSetup::OnButton(int id) {
    switch (id) {
    case kFirstBrowse: Browse(kFirstBox); break;
    case kSecondBrowse: Browse(kSecondBox); break;
    case kCompareButton: {
        std::wstring reason;
        const std::optional<CompareItem> item = Chosen(reason);
        if (!item) {
            MessageBoxW(hwnd(), reason.c_str(), L"Compare", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // The form starts no comparison itself. It hands on one text that carries the whole
        // choice, and the view reads it back in its constructor.
        if (services_.open) services_.open(ComparePseudoPath(*item));
        break;
    }
    default: CFormView::OnButton(id);
    }
}

// ---- the view

CCompareView::CCompareView(const CDocEntry& entry, CompareViewColors colors, CompareServices services)
    : CFormView(ContentKind::Compare, kViewControls, {}, kToolFormFont, entry),
      item_(ParseCompareItem(entry.path)),
      colors_(colors),
      services_(std::move(services)),
      passEnded_(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      findEnded_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
    MapCommand(ID_GOTO_OFFSET, [this] { GoToOffset(); });
    MapUpdate(ID_GOTO_OFFSET, [this](CCmdUI& ui) { ui.Enable(item_.has_value()); });
    // The panes move their tops for Home and End without telling the view;
    // as the commands of these keys the other pane follows. Only from a
    // pane: the list keeps the keys for itself.
    MapCommand(ID_EDIT_BEGINNING, [this] { ScrollFocusedPane(false); });
    MapCommand(ID_EDIT_END, [this] { ScrollFocusedPane(true); });
    for (UINT id : {ID_EDIT_BEGINNING, ID_EDIT_END}) {
        MapUpdate(id, [this](CCmdUI& ui) {
            ui.Enable(GetFocus() == Pane(kCompareFirst) || GetFocus() == Pane(kCompareSecond));
        });
    }
}

// Gives the rows taken over so far, which is less than all the differences while the pass runs or
// when the list was cut. Copying and the report share it, so both give the same lines.
std::wstring CCompareView::ListText() const {
    std::wstring text;
    for (const CompareDifference& d : rows_) text += CompareLine(d) + L"\r\n";
    return text;
}

void CCompareView::CopyList() {
    const std::wstring text = ListText();
    // One character more than the text, because CF_UNICODETEXT must end in a null. The clipboard
    // also demands a movable block, which is why it is locked for the copy and unlocked before it
    // is handed on.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* data = block ? GlobalLock(block) : nullptr;
    if (!data) {
        if (block) GlobalFree(block);
        MessageBoxW(hwnd(), SystemErrorText(ERROR_NOT_ENOUGH_MEMORY).c_str(), L"Compare", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    memcpy(data, text.c_str(), bytes);
    GlobalUnlock(block);
    CClipboardSource source;
    // From here on the block is left to the source and no longer freed in this function, also when
    // setting the clipboard fails.
    source.CacheGlobalData(CF_UNICODETEXT, block);
    if (const DWORD error = source.SetClipboard(hwnd()))
        MessageBoxW(hwnd(), SystemErrorText(error).c_str(), L"Compare", MB_OK | MB_ICONEXCLAMATION);
}

DWORD CCompareView::SaveReport(const std::wstring& path) const {
    const std::wstring text = ListText();
    std::string utf8;
    if (!text.empty()) {
        // The first call only measures and the second fills. An empty text has to skip both, since
        // the conversion rejects a length of zero; the report is then an empty file.
        const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
        utf8.resize(size_t(n));
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), n, nullptr, nullptr);
    }
    CHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    DWORD written = 0;
    // GetLastError is evaluated before the file handle's destructor runs, so closing the file
    // cannot replace the code that is returned.
    if (!utf8.empty() && !WriteFile(file.Get(), utf8.data(), DWORD(utf8.size()), &written, nullptr)) return GetLastError();
    return written == utf8.size() ? 0 : ERROR_WRITE_FAULT;
}

void CCompareView::ChooseReport() {
    std::vector<wchar_t> file(MAX_PATH * 4, L'\0');
    wcscpy_s(file.data(), file.size(), L"differences.txt");
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd();
    ofn.lpstrFilter = L"Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrDefExt = L"txt";
    // The overwrite question has to be asked here, because SaveReport opens with CREATE_ALWAYS and
    // empties an existing file without asking.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameW(&ofn)) return;
    if (const DWORD error = SaveReport(file.data()))
        MessageBoxW(hwnd(), (L"Cannot write \"" + std::wstring(file.data()) + L"\".\n" + SystemErrorText(error)).c_str(),
                    L"Compare", MB_OK | MB_ICONEXCLAMATION);
}

// The first item's editor at the difference selected in the list, else the
// one F6 went to; the second's when the first has no bytes there.
void CCompareView::OpenInEditor() {
    if (!item_ || !services_.openAt) return;
    std::optional<CompareDifference> at = shown_;
    const int row = ListView_GetNextItem(List(), -1, LVNI_SELECTED);
    if (row >= 0 && size_t(row) < rows_.size()) at = rows_[size_t(row)];
    if (!at) {
        MessageBoxW(hwnd(), L"Select a difference first.", L"Compare", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (at->kind == CompareKind::OnlyInSecond) services_.openAt(item_->item[1], editorBase_[1] + at->secondOffset);
    else services_.openAt(item_->item[0], editorBase_[0] + at->firstOffset);
}

CCompareView::~CCompareView() {
    // The workers are ended first, while the window and the members are still there. Their
    // callables do not hold the view itself, only the shared jobs and readers.
    OnDestroyForm();
    DestroyWindow();
}

bool CCompareView::OnCreateForm() {
    HWND list = List();
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    const wchar_t* titles[4] = {L"First offset", L"Second offset", L"Length", L"Kind"};
    const int widths[4] = {140, 140, 110, 160};  // at 96 DPI
    for (int i = 0; i < 4; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = i < 3 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = Scaled(widths[i]);
        column.pszText = const_cast<wchar_t*>(titles[i]);
        SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
    }
    SendMessageW(Control(kProgress), PBM_SETRANGE32, 0, 1000);
    for (int side = 0; side < 2; ++side) {
        SetWindowSubclass(Pane(side), ReadOnlyPane, 0, 0);
        if (colors_.panes) SendMessageW(Pane(side), HXM_SETCOLORS, 0, reinterpret_cast<LPARAM>(&*colors_.panes));
    }
    return true;
}

void CCompareView::OnInitialUpdate() {
    // The pass must start only once, however often this is called, and it needs the window because
    // its messages are posted there.
    if (started_ || !hwnd()) return;
    started_ = true;
    StartPass();
}

void CCompareView::StartPass() {
    if (!item_) {
        error_ = L"\"" + entry().path + L"\" does not say what to compare.";
        finished_ = true;
        ShowStatus();
        return;
    }
    auto reader = std::make_unique<CItemCompareReader>();
    HWND edited[2] = {nullptr, nullptr};
    EditedControls(edited);
    int side = 0;
    if (const DWORD error = reader->Open(*item_, edited, side)) {
        error_ = L"Cannot open \"" + item_->item[side] + L"\".\n" + SystemErrorText(error);
        finished_ = true;
        ShowStatus();
        return;
    }
    for (int s = 0; s < 2; ++s) {
        size_[s] = reader->Size(s);
        origin_[s] = reader->Origin(s);
        fromTab_[s] = reader->Kind(s) == CItemCompareReader::SourceKind::Control;
        editorBase_[s] = reader->EditorBase(s);
    }
    job_ = std::make_shared<CompareJob>();
    startTicks_ = GetTickCount64();
    const bool resync = item_->resync;
    const uint64_t start[2] = {origin_[0], origin_[1]};
    std::shared_ptr<CompareJob> job = job_;
    std::shared_ptr<CItemCompareReader> source(std::move(reader));
    // Same offsets: more threads, each reading and comparing blocks of its
    // own through readers of its own; one fewer opened is one thread fewer.
    std::vector<std::shared_ptr<CItemCompareReader>> more;
    if (!resync) {
        const unsigned threads = CompareThreads();
        for (unsigned i = 1; i < threads; ++i) {
            auto extra = std::make_shared<CItemCompareReader>();
            int failed = 0;
            if (extra->Open(*item_, edited, failed) != 0) break;
            more.push_back(std::move(extra));
        }
    }
    ResetEvent(passEnded_.Get());
    const HANDLE ended = passEnded_.Get();
    const bool started = worker_.Start(hwnd(), [job, source, more, resync, start, ended](CWorker::Context& context) {
        CEndSignal signal(ended);
        CJobSink sink(*job, context, start);
        CompareOptions options;
        options.stop = &job->stop;
        CompareResult result;
        bool outOfMemory = false;
        try {
            std::vector<CCompareReader*> readers{source.get()};
            for (const auto& extra : more) readers.push_back(extra.get());
            result = resync ? CompareWithResync(*source, options, 0, 0, sink)
                            : CompareAlignedParallel(readers, options, 0, 0, sink);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
        {
            std::lock_guard<std::mutex> hold(job->lock);
            job->result = result;
            job->outOfMemory = outOfMemory;
        }
        context.Post(WM_COMPARE_DONE);
    });
    if (!started) {
        error_ = L"The comparison could not be started.";
        finished_ = true;
    }
    // The panes are filled while the worker already reads.
    for (int s = 0; s < 2; ++s) {
        std::wstring note;
        if (const DWORD error = source->ShowInPane(Pane(s), s, note))
            note = L"The pane of \"" + item_->item[s] + L"\" cannot show it.\n" + SystemErrorText(error);
        if (!note.empty()) paneNotes_ += (paneNotes_.empty() ? L"" : L"\n") + note;
        // A newly opened pane already shows its first byte.
        uint64_t top = origin_[s];
        if (top != 0) SendMessageW(Pane(s), HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
        SendMessageW(Pane(s), HXM_GETTOP, 0, reinterpret_cast<LPARAM>(&tops_[s]));
        SendMessageW(Pane(s), HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&carets_[s]));
    }
    ColourPages();
    ShowStatus();
}

void CCompareView::StopPass() {
    // Only raises the flags and does not wait. A stopped pass or search still posts its closing
    // message, and OnDone or OnFound then puts the view in order.
    if (job_) job_->stop.store(true);
    if (find_) find_->stop.store(true);
}

void CCompareView::OnDestroyForm() {
    StopPass();
    worker_.Stop();
    findWorker_.Stop();
    // A worker may be waiting for a tab's control to answer a read on this
    // thread: the sent messages are handled until it has let go.
    if (worker_.Joinable()) WaitForPass(passEnded_.Get());
    if (findWorker_.Joinable()) WaitForPass(findEnded_.Get());
    worker_.Join();
    findWorker_.Join();
}

void CCompareView::EditedControls(HWND edited[2]) const {
    for (int side = 0; side < 2; ++side)
        edited[side] = services_.editedControl ? services_.editedControl(item_->item[side]) : nullptr;
}

std::wstring CCompareView::ReadFailure(const CompareResult& result) const {
    const int side = result.failedSide;
    if (fromTab_[side] && result.error == ERROR_INVALID_WINDOW_HANDLE)
        return L"The tab of \"" + item_->item[side] + L"\" was closed: its edited data could not be read on from " +
               HexText(origin_[side] + result.failedOffset) + L".";
    return L"Cannot read \"" + item_->item[side] + L"\" at " + HexText(origin_[side] + result.failedOffset) + L".\n" +
           SystemErrorText(result.error);
}

uint64_t CCompareView::CaretOffset() const {
    const int side = FocusedSide();
    HexSelection selection{};
    SendMessageW(Pane(side), HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    // Still where F6 put it: the difference shown (the pane cannot put its
    // caret on a tail the other side alone has).
    if (shown_ && selection.start == shownStart_[side]) return shown_->firstOffset;
    return side == kCompareFirst ? selection.start : Corresponding(kCompareSecond, selection.start);
}

void CCompareView::GoToDifference(bool next) {
    if (!item_ || !job_ || Searching()) return;
    const uint64_t caret = CaretOffset();
    // In the list first: what it holds needs no reading.
    auto after = std::upper_bound(rows_.begin(), rows_.end(), caret,
                                  [](uint64_t at, const CompareDifference& d) { return at < d.firstOffset; });
    auto before = std::lower_bound(rows_.begin(), rows_.end(), caret,
                                   [](const CompareDifference& d, uint64_t at) { return d.firstOffset < at; });
    // The rows are the first differences in order: the list answers when a
    // row lies beyond the caret or when it holds every difference.
    const bool complete = finished_ && job_->result.status == CompareStatus::Done && error_.empty() &&
                          job_->count.load() == rows_.size();
    if (next && after != rows_.end()) return ShowDifference(*after);
    if (!next && (before != rows_.end() || complete) && before != rows_.begin())
        return ShowDifference(*std::prev(before));
    if (complete || (!next && before != rows_.end())) {
        findStatus_ = next ? L"No difference after the caret." : L"No difference before the caret.";
        return ShowStatus();
    }
    // Beyond the list: read for it.
    auto reader = std::make_shared<CItemCompareReader>();
    HWND edited[2] = {nullptr, nullptr};
    EditedControls(edited);
    int side = 0;
    if (const DWORD error = reader->Open(*item_, edited, side)) {
        findStatus_ = L"Cannot open \"" + item_->item[side] + L"\".\n" + SystemErrorText(error);
        return ShowStatus();
    }
    find_ = std::make_shared<CompareFindJob>();
    // A caret before the range searches all of it.
    const bool beforeRange = caret < origin_[0];
    const uint64_t from = beforeRange ? 0 : caret - origin_[0];
    // With insertions and deletions the search goes on from the end of the
    // last difference listed, where the two sides are known to correspond.
    uint64_t pair[2] = {0, 0};
    if (item_->resync && !rows_.empty()) {
        pair[0] = rows_.back().firstOffset + rows_.back().firstLength - origin_[0];
        pair[1] = rows_.back().secondOffset + rows_.back().secondLength - origin_[1];
    }
    const bool resync = item_->resync;
    std::shared_ptr<CompareFindJob> job = find_;
    ResetEvent(findEnded_.Get());
    const HANDLE ended = findEnded_.Get();
    const bool started = findWorker_.Start(hwnd(), [job, reader, resync, next, from, pair, beforeRange,
                                                    ended](CWorker::Context& context) {
        CEndSignal signal(ended);
        CompareOptions options;
        options.stop = &job->stop;
        try {
            if (!resync) {
                job->found = next ? FindNextSameOffset(*reader, options, beforeRange ? 0 : from + 1)
                                  : FindPreviousSameOffset(*reader, options, from);
            } else {
                // Walks forward difference by difference: the last one before
                // the caret, or the first after it.
                uint64_t first = pair[0], second = pair[1];
                CompareFound last;
                for (;;) {
                    CompareFound found = FindNextWithResync(*reader, options, first, second);
                    if (found.result.status != CompareStatus::Done || !found.difference) {
                        job->found = next ? found : last;
                        if (!next) job->found.result = found.result;
                        break;
                    }
                    const CompareDifference& d = *found.difference;
                    if (next ? d.firstOffset > from || (beforeRange && d.firstOffset == 0) : d.firstOffset >= from) {
                        job->found = next ? found : last;
                        break;
                    }
                    last = found;
                    first = d.firstOffset + d.firstLength;
                    second = d.secondOffset + d.secondLength;
                }
            }
        } catch (const std::bad_alloc&) {
            job->outOfMemory = true;
        }
        context.Post(WM_COMPARE_FOUND);
    });
    if (!started) return;
    findStatus_ = L"Searching...";
    EnableWindow(Control(kStop), TRUE);
    ShowStatus();
}

void CCompareView::OnFound() {
    findWorker_.Join();
    if (!find_) return;
    std::shared_ptr<CompareFindJob> job = std::move(find_);
    if (finished_) EnableWindow(Control(kStop), FALSE);
    findStatus_.clear();
    if (job->outOfMemory) {
        findStatus_ = L"Not enough memory to search.";
    } else if (job->found.result.status == CompareStatus::ReadFailed) {
        findStatus_ = ReadFailure(job->found.result);
    } else if (job->found.result.status == CompareStatus::Stopped) {
        findStatus_ = L"The search was stopped.";
    } else if (!job->found.difference) {
        findStatus_ = L"No further difference.";
    } else {
        CompareDifference d = *job->found.difference;
        d.firstOffset += origin_[0];
        d.secondOffset += origin_[1];
        return ShowDifference(d);
    }
    ShowStatus();
}

void CCompareView::ShowDifference(const CompareDifference& d) {
    findStatus_.clear();
    const uint64_t offsets[2] = {d.firstOffset, d.secondOffset};
    const uint64_t lengths[2] = {d.firstLength, d.secondLength};
    for (int side = 0; side < 2; ++side) {
        HexSelection selection{};
        selection.mode = lengths[side] ? 3 : 1;
        selection.start = offsets[side];
        selection.end = offsets[side] + (lengths[side] ? lengths[side] - 1 : 0);
        SendMessageW(Pane(side), HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&selection));
        // Agreed on: neither pane's notification moves the other.
        SendMessageW(Pane(side), HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&carets_[side]));
        shownStart_[side] = carets_[side].start;
    }
    ShowCaret(kCompareFirst);
    ShowCaret(kCompareSecond);
    // The row too, when the list holds it.
    auto row = std::lower_bound(rows_.begin(), rows_.end(), d.firstOffset,
                                [](const CompareDifference& r, uint64_t at) { return r.firstOffset < at; });
    if (row != rows_.end() && *row == d) {
        const int index = int(row - rows_.begin());
        ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(List(), index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(List(), index, FALSE);
    }
    shown_ = d;
    ColourPages();
    ShowStatus();
}

void CCompareView::TakeBatch() {
    if (!job_) return;
    std::vector<CompareDifference> taken;
    {
        std::lock_guard<std::mutex> hold(job_->lock);
        // Swapping keeps the lock for a moment only, so the worker is not held up while the rows
        // are copied and the list is told. The rows themselves belong to the window's thread and
        // need no lock.
        taken.swap(job_->pending);
    }
    if (!taken.empty()) {
        rows_.insert(rows_.end(), taken.begin(), taken.end());
        // The flags keep the list from repainting everything and from jumping, so the user can
        // read and scroll while it fills.
        ListView_SetItemCountEx(List(), int(rows_.size()), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        // With insertions and deletions the colours come from the rows, so new rows can change the
        // page. With the same offsets they come from the bytes and stay as they are.
        if (item_->resync) ColourPages();
    }
    ShowStatus();
}

void CCompareView::OnDone() {
    // The job has handed over its result (under the lock) and only its thread's
    // end remains: that is joined with the view, not waited for here (a
    // thread's end under Wine costs milliseconds of the pass's figure).
    finished_ = true;
    endTicks_ = GetTickCount64();
    if (job_) {
        std::lock_guard<std::mutex> hold(job_->lock);
        if (job_->outOfMemory) {
            error_ = L"Not enough memory to compare.";
        } else if (job_->result.status == CompareStatus::ReadFailed) {
            error_ = ReadFailure(job_->result);
        }
    }
    TakeBatch();
    EnableWindow(Control(kStop), FALSE);
}

void CCompareView::ShowStatus() {
    std::wstring text;
    if (job_) {
        const uint64_t count = job_->count.load();
        text = Thousands(count) + (count == 1 ? L" difference" : L" differences");
        if (count > rows_.size() && rows_.size() >= kCompareListRows)
            text += L" (the list is cut at " + Thousands(kCompareListRows) + L")";
        const uint64_t total = size_[0] + size_[1];
        const bool stopped = finished_ && job_->result.status == CompareStatus::Stopped;
        // A whole pass has compared everything, whatever its last progress said.
        const bool whole = finished_ && job_->result.status == CompareStatus::Done && error_.empty();
        const uint64_t done = whole ? total : job_->done[0].load() + job_->done[1].load();
        const int permille = finished_ && !stopped && error_.empty() ? 1000 : total ? int(done * 1000 / total) : 1000;
        SendMessageW(Control(kProgress), PBM_SETPOS, WPARAM(permille), 0);
        const ULONGLONG ticks = (finished_ ? endTicks_ : GetTickCount64()) - startTicks_;
        if (ticks > 0) {
            const double rate = double(done) / 2 / (double(ticks) / 1000) / (1024 * 1024);
            wchar_t speed[48];
            swprintf(speed, 48, L", %.1f MB/s", rate);
            text += speed;
        }
        if (finished_) text += stopped ? L", stopped" : error_.empty() ? L", done" : L"";
        std::optional<std::pair<uint64_t, uint64_t>> unsynchronised;
        {
            std::lock_guard<std::mutex> hold(job_->lock);
            unsynchronised = job_->unsynchronised;
        }
        if (unsynchronised)
            text += L"\nNo resynchronisation within the window from " + HexText(unsynchronised->first) + L" | " +
                    HexText(unsynchronised->second) + L": the rest is compared at the same offsets.";
    }
    if (!paneNotes_.empty()) text += (text.empty() ? L"" : L"\n") + paneNotes_;
    if (!error_.empty()) text += (text.empty() ? L"" : L"\n") + error_;
    if (!findStatus_.empty()) text += (text.empty() ? L"" : L"\n") + findStatus_;
    SetWindowTextW(Control(kStatus), text.c_str());
}

LRESULT CCompareView::OnNotify(NMHDR* header) {
    // The list has the focus after a click on a row, so F6 is handled here as well as in the
    // panes.
    if (header->idFrom == UINT_PTR(kList) && header->code == LVN_KEYDOWN &&
        reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_F6) {
        GoToDifference((GetKeyState(VK_SHIFT) & 0x8000) == 0);
        return 0;
    }
    if (header->idFrom == UINT_PTR(kList) && header->code == LVN_ITEMACTIVATE) {
        const int index = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
        if (index >= 0 && size_t(index) < rows_.size()) ShowDifference(rows_[size_t(index)]);
        return 0;
    }
    if (header->idFrom != UINT_PTR(kList) || header->code != LVN_GETDISPINFOW) return 0;
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
    LVITEMW& item = info->item;
    // The list may ask for a row when none is there, so the index is tested before rows_ is
    // touched.
    if (!(item.mask & LVIF_TEXT) || item.iItem < 0 || size_t(item.iItem) >= rows_.size()) return 0;
    const CompareDifference& d = rows_[size_t(item.iItem)];
    std::wstring text;
    switch (item.iSubItem) {
    case 0: text = HexText(d.firstOffset); break;
    case 1: text = HexText(d.secondOffset); break;
    case 2: text = HexText(CompareLength(d)); break;
    default: text = CompareKindText(d.kind); break;
    }
    // Copies at most as many characters as the list's buffer holds and always ends them with a
    // null.
    lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
    return 0;
}

void CCompareView::OnButton(int id) {
    switch (id) {
    case kStop: StopPass(); break;
    case kNext: GoToDifference(true); break;
    case kPrevious: GoToDifference(false); break;
    case kCopyList: CopyList(); break;
    case kSaveReport: ChooseReport(); break;
    case kOpenEditor: OpenInEditor(); break;
    // Buttons not named above are left to the base form.
    default: CFormView::OnButton(id);
    }
}

LRESULT CCompareView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMPARE_BATCH: TakeBatch(); return 0;
    case WM_COMPARE_DONE: OnDone(); return 0;
    case WM_COMPARE_FOUND: OnFound(); return 0;
    case HXN_SCROLLED: OnScrolled(); return 0;
    case HXN_CARET: OnCaret(); return 0;
    case WM_NOTIFY: return OnNotify(reinterpret_cast<NMHDR*>(lp));
    default: return CFormView::WindowProc(msg, wp, lp);
    }
}
