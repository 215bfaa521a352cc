// The Hashes window: its controls, the pass it starts and stops, and what it
// shows of the results.
#include "hashesdialog.h"

#include "app.h"
#include "clipboard.h"
#include "hashids.h"
#include "system.h"

#include <commctrl.h>

#include <cstdio>

namespace {

// Runs a hashing pass on a worker thread and shows its progress, digests and comparison in a
// dialog. Start() gathers the ticked algorithms into a request and launches the job, which posts
// progress messages and finally a done message back to the window. OnDone() joins the worker and
// takes over the results, while StopPass() ends a pass early and leaves none. The window thread
// has to keep answering sent messages while it waits, because the worker reads the data through a
// control on that thread. The ticks and the upper-case choice are kept in the profile.
constexpr wchar_t kSection[] = L"Hashes";
constexpr wchar_t kAlgorithms[] = L"Algorithms";
constexpr wchar_t kUpperCase[] = L"UpperCase";
// OnProgress scales whole percents by kBarRange / 100, so this must stay a multiple of 100; 42 %
// becomes position 420.
constexpr int kBarRange = 1000;

// Widens character by character without a code page, so it is meant for ASCII, such as hex digits
// and the texts built in hashes.cpp.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Narrow(const std::wstring& text) {
    std::string out;
    // A '?' is no hex digit, so foreign characters can't be dropped silently and let the rest of
    // the pasted text match.
    for (wchar_t c : text) out += c < 0x80 ? char(c) : '?';
    return out;
}

// The enumerator's value is the row, the bit in a HashSet and the offset from each column's first
// control id; all three must keep the same order.
int Row(HashAlgorithm algorithm) { return int(algorithm); }

// Sets the event, then tells the window, however the pass ended (also by an
// exception, which the worker catches after this).
class CPassEnd {
public:
    CPassEnd(HANDLE ended, HWND window, UINT message, WPARAM tag)
        : ended_(ended), window_(window), message_(message), tag_(tag) {}
    // The event comes first so that OnDone's wait finds it already set. Posting doesn't wait for
    // the window thread, which may itself be waiting for this event in StopPass.
    ~CPassEnd() {
        SetEvent(ended_);
        PostMessageW(window_, message_, tag_, 0);
    }
    CPassEnd(const CPassEnd&) = delete;
    CPassEnd& operator=(const CPassEnd&) = delete;

private:
    HANDLE ended_;
    HWND window_;
    UINT message_;
    // The address of the pass's state, used only to tell one pass from another and never
    // dereferenced.
    WPARAM tag_;
};

}  // namespace

// The event is manual-reset and starts unset: once a pass has ended it stays set until Start()
// resets it.
CHashesDlg::CHashesDlg(HWND parent, HWND hex, bool selection, uint64_t start, uint64_t count)
    : CDialog(IDD_HASHES, parent), hex_(hex), selection_(selection), start_(start), count_(count),
      passEnded_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CHashesDlg::~CHashesDlg() { StopPass(); }

bool CHashesDlg::OnInitDialog() {
    const CProfile& profile = CFwApp::Get()->Profile();
    const HashSet ticked = HashSetFromProfile(profile.GetInt(kSection, kAlgorithms, kDefaultHashes));
    // upper_ must be read before ShowResults(), which formats digests with it. With no results
    // yet, that call blanks the rows and disables the copy buttons.
    upper_ = profile.GetInt(kSection, kUpperCase, 0) != 0;
    for (HashAlgorithm algorithm : kAllHashes)
        CheckDlgButton(hwnd(), IDC_HASH_TICK + Row(algorithm), (ticked & HashBit(algorithm)) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hwnd(), IDC_HASH_UPPER, upper_ ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextW(hwnd(), IDC_HASH_SCOPE, Wide(HashScopeText(selection_, start_, count_)).c_str());
    SendDlgItemMessageW(hwnd(), IDC_HASH_PROGRESS, PBM_SETRANGE32, 0, kBarRange);
    EnableControls();
    ShowResults();
    return true;
}

bool CHashesDlg::OnCommand(UINT id, UINT code, HWND) {
    // Handled before the click filter below, since the edit field reports typing as EN_CHANGE.
    if (id == IDC_HASH_COMPARE) {
        if (code == EN_CHANGE) ShowCompare();
        return code == EN_CHANGE;
    }
    // Also turns away the EN_CHANGE that the digest fields send when ShowResults fills them.
    if (code != BN_CLICKED) return false;
    if (id >= IDC_HASH_TICK && id < IDC_HASH_TICK + kHashAlgorithms) {
        Remember();
        return true;
    }
    if (id >= IDC_HASH_COPY && id < IDC_HASH_COPY + kHashAlgorithms) {
        const int row = int(id - IDC_HASH_COPY);
        // results_ holds only the algorithms of the last pass, so its index isn't the row: id 1342
        // is row 2, MD5, which may be the first result. A row without a result copies nothing.
        for (const HashResult& result : results_)
            if (Row(result.algorithm) == row) CopyText(Wide(DigestText(result.digest, upper_)));
        return true;
    }
    switch (id) {
    case IDC_HASH_UPPER:
        // Digests are kept as bytes, so a change of case only needs them formatted again, not
        // another pass.
        upper_ = IsDlgButtonChecked(hwnd(), IDC_HASH_UPPER) == BST_CHECKED;
        ShowResults();
        Remember();
        return true;
    case IDC_HASH_COPY_ALL:
        if (!results_.empty()) CopyText(Wide(HashCopyAllText(results_, upper_, start_, count_)));
        return true;
    case IDC_HASH_START:
        Start();
        return true;
    case IDC_HASH_STOP:
        if (Running()) {
            // StopPass() has joined the worker when it returns, so EnableControls() below sees an
            // idle window.
            StopPass();
            SetDlgItemTextW(hwnd(), IDC_HASH_STATUS, L"Stopped: no result.");
            EnableControls();
        }
        return true;
    }
    return false;
}

void CHashesDlg::OnCancel() {
    StopPass();
    CDialog::OnCancel();
}

INT_PTR CHashesDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case kProgressMessage:
        // Progress messages carry no tag. A late one from a stopped pass merely redraws the
        // figures of the current one, as OnProgress reads state_ and not the message.
        OnProgress();
        return TRUE;
    case kDoneMessage:
        // A pass that was stopped has been joined already; its late message
        // is no news.
        if (Running() && state_ && wp == WPARAM(state_.get())) OnDone();
        return TRUE;
    case WM_DESTROY:
        // Also when the window goes with its owner.
        StopPass();
        // Leaves the switch instead of returning, so that CDialog also handles WM_DESTROY.
        break;
    }
    return CDialog::DialogProc(msg, wp, lp);
}

HashSet CHashesDlg::Ticked() const {
    HashSet ticked = 0;
    for (HashAlgorithm algorithm : kAllHashes)
        if (IsDlgButtonChecked(hwnd(), IDC_HASH_TICK + Row(algorithm)) == BST_CHECKED) ticked |= HashBit(algorithm);
    return ticked;
}

void CHashesDlg::Remember() const {
    const CProfile& profile = CFwApp::Get()->Profile();
    LONG status = profile.WriteInt(kSection, kAlgorithms, Ticked());
    // The second write is skipped after a failure, so the user sees one error at most.
    if (status == ERROR_SUCCESS) status = profile.WriteInt(kSection, kUpperCase, upper_ ? 1 : 0);
    if (status != ERROR_SUCCESS) ShowSystemError(hwnd(), DWORD(status));
}

void CHashesDlg::Start() {
    if (Running()) return;
    HashPassRequest request;
    request.hex = hex_;
    request.start = start_;
    request.count = count_;
    request.providers = &providers_;
    const HashSet ticked = Ticked();
    // Going through kAllHashes puts the request in window order, and RunHashPass returns its
    // results in that order, which "Copy All" then follows.
    for (HashAlgorithm algorithm : kAllHashes)
        if (ticked & HashBit(algorithm)) request.algorithms.push_back(algorithm);
    if (request.algorithms.empty()) {
        FwMessageBox(hwnd(), L"Tick at least one algorithm.");
        return;
    }
    request.lanes = HashLaneCount(request.algorithms.size());
    // Old digests go before the new pass starts, so a stopped or failed pass can't leave them on
    // show as its own.
    results_.clear();
    ShowResults();
    // A new state for each pass gives the done message its tag, and keeps a finished pass's error
    // or results out of this one.
    state_ = std::make_shared<HashPassState>();
    // Must come before the worker starts. The event may still be set from the last pass, which
    // would end a later wait too early, while a reset after the start could wipe out this pass's
    // own signal.
    ResetEvent(passEnded_.Get());
    startedAt_ = GetTickCount64();
    SendDlgItemMessageW(hwnd(), IDC_HASH_PROGRESS, PBM_SETPOS, 0, 0);
    SetDlgItemTextW(hwnd(), IDC_HASH_STATUS, Wide(HashProgressText(HashProgressAt(0, count_, 0))).c_str());
    const HWND window = hwnd();
    const HANDLE ended = passEnded_.Get();
    const WPARAM tag = WPARAM(state_.get());
    std::shared_ptr<HashPassState> state = state_;
    // The job holds copies of the handles, the request and the shared state, so it reads no dialog
    // members that the window thread may change. request.providers still points into the dialog,
    // which therefore has to outlive the job.
    const bool started = worker_.Start(window, [=](CWorker::Context& context) {
        // Declared first so that it is destroyed after RunHashPass has returned or thrown.
        CPassEnd end(ended, window, kDoneMessage, tag);
        RunHashPass(context, window, request, *state, kProgressMessage);
    });
    if (!started) {
        ShowSystemError(hwnd(), ERROR_NOT_ENOUGH_MEMORY);
        SetDlgItemTextW(hwnd(), IDC_HASH_STATUS, L"");
        return;
    }
    EnableControls();
    // Start was just disabled, and Stop can take the focus only after EnableControls() has enabled
    // it.
    SetFocus(GetDlgItem(hwnd(), IDC_HASH_STOP));
}

// Does nothing when no pass is running, so OnCancel, WM_DESTROY and the destructor can each call
// it in turn.
void CHashesDlg::StopPass() {
    if (!Running()) return;
    worker_.Stop();
    // The worker may be inside a SendMessageW to the control, which this thread has to answer.
    // WaitForPass handles such messages until the event is set; a wait that didn't would leave
    // both threads waiting for each other.
    WaitForPass(passEnded_.Get());
    worker_.Join();
}

void CHashesDlg::OnProgress() {
    if (!Running() || !state_) return;
    const uint64_t done = state_->done.load();
    const HashProgress progress = HashProgressAt(done, count_, double(GetTickCount64() - startedAt_) / 1000.0);
    SendDlgItemMessageW(hwnd(), IDC_HASH_PROGRESS, PBM_SETPOS, WPARAM(progress.percent * (kBarRange / 100)), 0);
    SetDlgItemTextW(hwnd(), IDC_HASH_STATUS, Wide(HashProgressText(progress)).c_str());
}

void CHashesDlg::OnDone() {
    WaitForPass(passEnded_.Get());
    worker_.Join();
    // Read only after the join, when the worker no longer writes to it.
    const HashPassState& state = *state_;
    const double seconds = double(GetTickCount64() - startedAt_) / 1000.0;
    std::wstring status;
    // An exception in the job leaves the state half filled, so it is tested before the state's own
    // fields. Only the complete branch takes results; the others leave results_ empty, as Start()
    // made it.
    if (worker_.Failed()) {
        ShowSystemError(hwnd(), ERROR_NOT_ENOUGH_MEMORY);
    } else if (state.readError) {
        FwMessageBox(hwnd(), SystemErrorText(state.readError), MB_OK | MB_ICONERROR);
        status = L"The data could not be read: no result.";
    } else if (state.cngStatus) {
        // cngStatus is an NTSTATUS, whose message texts are in ntdll.dll and not in the system's
        // table.
        FwMessageBox(hwnd(), SystemErrorText(DWORD(state.cngStatus), GetModuleHandleW(L"ntdll.dll")),
                     MB_OK | MB_ICONERROR);
    } else if (state.complete) {
        results_ = state.results;
        char text[64];
        std::snprintf(text, sizeof text, "Done in %.1f s.", seconds);
        status = Wide(text);
        // Progress is posted at most every 100 ms, so the last position shown may fall short of
        // the end.
        SendDlgItemMessageW(hwnd(), IDC_HASH_PROGRESS, PBM_SETPOS, kBarRange, 0);
    }
    SetDlgItemTextW(hwnd(), IDC_HASH_STATUS, status.c_str());
    EnableControls();
    ShowResults();
}

void CHashesDlg::EnableControls() {
    const bool running = Running();
    for (HashAlgorithm algorithm : kAllHashes) EnableWindow(GetDlgItem(hwnd(), IDC_HASH_TICK + Row(algorithm)), !running);
    EnableWindow(GetDlgItem(hwnd(), IDC_HASH_START), !running);
    EnableWindow(GetDlgItem(hwnd(), IDC_HASH_STOP), running);
    // Takes the focus only when no window of this thread has it, so a field the user is typing in
    // keeps it.
    if (!running && GetFocus() == nullptr) SetFocus(GetDlgItem(hwnd(), IDC_HASH_START));
}

void CHashesDlg::ShowResults() {
    for (HashAlgorithm algorithm : kAllHashes) {
        std::wstring text;
        for (const HashResult& result : results_)
            if (result.algorithm == algorithm) text = Wide(DigestText(result.digest, upper_));
        SetDlgItemTextW(hwnd(), IDC_HASH_VALUE + Row(algorithm), text.c_str());
        EnableWindow(GetDlgItem(hwnd(), IDC_HASH_COPY + Row(algorithm)), !text.empty());
    }
    EnableWindow(GetDlgItem(hwnd(), IDC_HASH_COPY_ALL), !results_.empty());
    // The comparison depends on results_, so it is renewed whenever they are shown again.
    ShowCompare();
}

void CHashesDlg::ShowCompare() {
    const int length = GetWindowTextLengthW(GetDlgItem(hwnd(), IDC_HASH_COMPARE));
    // One extra character for the terminator that GetDlgItemTextW writes; the resize then cuts the
    // string to the count it returns, which leaves the terminator out.
    std::wstring pasted(size_t(length) + 1, L'\0');
    pasted.resize(size_t(GetDlgItemTextW(hwnd(), IDC_HASH_COMPARE, pasted.data(), length + 1)));
    const std::string wanted = Narrow(pasted);
    const std::optional<size_t> match = MatchingResult(results_, wanted);
    for (HashAlgorithm algorithm : kAllHashes) {
        // match is an index into results_, not a row, so the row is found through the algorithm.
        const bool marked = match && results_[*match].algorithm == algorithm;
        SetDlgItemTextW(hwnd(), IDC_HASH_MARK + Row(algorithm), marked ? L"Match" : L"");
    }
    std::wstring text;
    // The order matters: a blank field gets no message even without results, and "None of the
    // digests" is said only when there were some to compare.
    if (NormalizedDigest(wanted).empty())
        text = L"";
    else if (match)
        text = L"The digest matches " + Wide(HashName(results_[*match].algorithm)) + L".";
    else if (results_.empty())
        text = L"No digest has been computed yet.";
    else
        text = L"None of the digests matches it.";
    SetDlgItemTextW(hwnd(), IDC_HASH_COMPARE_RESULT, text.c_str());
}

void CHashesDlg::CopyText(const std::wstring& text) {
    // A length of -1 includes the terminator in the count, which CF_TEXT needs to mark the end of
    // the text. The first call only measures, and a result of 0 is reported like a failed
    // allocation.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The clipboard requires memory allocated as moveable, so it has to be locked to be written
    // and unlocked before it is handed over.
    HGLOBAL block = bytes > 0 ? GlobalAlloc(GMEM_MOVEABLE, SIZE_T(bytes)) : nullptr;
    if (!block) {
        ShowSystemError(hwnd(), ERROR_NOT_ENOUGH_MEMORY);
        return;
    }
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, static_cast<char*>(GlobalLock(block)), bytes, nullptr, nullptr);
    GlobalUnlock(block);
    CClipboardSource source;
    source.CacheGlobalData(CF_TEXT, block);
    if (const DWORD error = source.SetClipboard(hwnd())) ShowSystemError(hwnd(), error);
}
