// The Find and Replace dialogs and the search progress window.
#include "finddialogs.h"

#include "app.h"
#include "findids.h"

#include <algorithm>

#include <commctrl.h>

namespace {

// Private message that CSearchProgress posts to itself once from OnInitDialog and answers in
// DialogProc by calling Begin. The WM_APP range keeps it clear of the system's messages.
constexpr UINT kBeginSearch = WM_APP + 1;

// Control id paired with the string resource of its help text. CFindDialog's constructor hands the
// table over, and CReplaceDialog is built through that constructor, so both dialogs use it.
const std::vector<std::pair<int, UINT>> kHelpTexts = {
    {IDC_MATCH_CASE, IDS_HELP_MATCH_CASE},       {IDC_UNICODE, IDS_HELP_UNICODE},
    {IDC_WHERE_WHOLE, IDS_HELP_WHOLE_FILE},      {IDC_WHERE_SELECTION, IDS_HELP_SELECTION},
    {IDC_WHERE_RANGE, IDS_HELP_SPECIFIED_RANGE}, {IDC_SYSTEM_DECIMAL, IDS_HELP_RANGE_DECIMAL},
    {IDC_SYSTEM_HEX, IDS_HELP_RANGE_HEX},        {IDC_LITTLE_ENDIAN, IDS_HELP_LITTLE_ENDIAN},
    {IDC_BIG_ENDIAN, IDS_HELP_BIG_ENDIAN},       {IDC_WHERE_DOWN, IDS_HELP_DOWN_FROM_SELECTION},
    {IDC_WHERE_UP, IDS_HELP_UP_FROM_SELECTION},
};

const wchar_t* FindCaption(SearchType type) {
    switch (type) {
    case SearchType::Text: return L"Find Text Data";
    case SearchType::Hex: return L"Find Hex Data";
    case SearchType::Integer: return L"Find Integer Value";
    case SearchType::Float: return L"Find Floating Point Value";
    case SearchType::Dword: return L"Find Dword Value";
    case SearchType::Double: return L"Find Double-Precision Value";
    }
    // Reached only by a value that is none of the enumerators; the caption is then blank.
    return L"";
}

const wchar_t* ReplaceCaption(SearchType type) {
    switch (type) {
    case SearchType::Text: return L"Find and Replace Text";
    case SearchType::Hex: return L"Find and Replace Hex Value";
    case SearchType::Integer: return L"Find and Replace Integer";
    case SearchType::Float: return L"Find and Replace Floating Point Value";
    case SearchType::Dword: return L"Find and Replace Dword Value";
    case SearchType::Double: return L"Find and Replace Double-Precision  Value";
    }
    return L"";
}

// What the framework says of a number field that does not parse.
const wchar_t* NotANumberText(SearchType type) {
    switch (type) {
    case SearchType::Integer: return L"Please enter an integer.";
    case SearchType::Dword: return L"Please enter a positive integer.";
    default: return L"Please enter a number.";
    }
}

std::wstring WideText(HWND dialog, int id) {
    return WindowText(GetDlgItem(dialog, id));
}

// Text typed in the edits is searched as the ANSI code page's bytes.
std::string AnsiBytes(const std::wstring& text) {
    // WideCharToMultiByte fails on a length of 0, so empty text is answered here. Otherwise the
    // first call measures and the second fills. The length is passed explicitly, so no terminator
    // is counted: "abc" gives n = 3. A failed measurement gives 0 and so an empty result.
    // Characters the code page lacks become its default character.
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(std::max(n, 0)), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

// The way back from AnsiBytes, used to show selected bytes in a text search's edit. It measures
// and fills in the same two steps and also leaves early on empty input.
std::wstring FromAnsi(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(size_t(std::max(n, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), text.data(), n);
    return text;
}

// Reads the style and writes it back with one bit changed, so that the edit's other style bits
// survive.
void SetStyleBit(HWND item, LONG_PTR bit, bool on) {
    LONG_PTR style = GetWindowLongPtrW(item, GWL_STYLE);
    SetWindowLongPtrW(item, GWL_STYLE, on ? style | bit : style & ~bit);
}

}  // namespace

// ---- Find

CFindDialog::CFindDialog(HWND parent, FindOptions& options, UINT templateId)
    : CEditorDialog(templateId, parent), options_(options) {
    SetNumberFields({IDC_RANGE_FROM, IDC_RANGE_TO}, 255);
    SetHelpTexts(kHelpTexts);
}

// Prepares one data edit and its sign button for the search type. ES_NUMBER lets only digits be
// typed, so an integer's minus cannot stand in the edit: it lives in the button and in a bool
// passed separately to the encoding. Dword takes digits but shows no sign; Float and Double show
// the sign but need an edit that also accepts a decimal point.
void CFindDialog::SetUpDataEdit(int editId, int signId, bool negative) {
    const SearchType type = options_.type;
    HWND edit = GetDlgItem(hwnd(), editId);
    const bool digitsOnly = type == SearchType::Integer || type == SearchType::Dword;
    SetStyleBit(edit, ES_NUMBER, digitsOnly);
    const bool signed_ = type == SearchType::Integer || type == SearchType::Float || type == SearchType::Double;
    ShowWindow(GetDlgItem(hwnd(), signId), signed_ ? SW_SHOW : SW_HIDE);
    SetDlgItemTextW(hwnd(), signId, negative ? L"-" : L"+");
}

bool CFindDialog::OnInitDialog() {
    CEditorDialog::OnInitDialog();
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_FIND));
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    const SearchType type = options_.type;
    // A text search keeps the title from the dialog template. CReplaceDialog sets its own caption
    // afterwards for every type.
    if (type != SearchType::Text) SetWindowTextW(hwnd(), FindCaption(type));

    // The data edit: the selected bytes when there are some, else what was typed last.
    std::wstring shown = options_.text;
    negative_ = options_.negative;
    if (!options_.initial.empty()) {
        // The selected bytes are turned into the type's written form, with the sign apart. For
        // Text the result is still ANSI bytes and goes through the code page; for the other types
        // each character is simply widened.
        const PatternDisplay display = DisplayPattern(type, options_.initial.data(), options_.initial.size());
        shown = type == SearchType::Text ? FromAnsi(display.text) : std::wstring(display.text.begin(), display.text.end());
        negative_ = display.negative;
    }
    SetUpDataEdit(IDC_FIND_DATA, IDC_FIND_SIGN, negative_);
    // Setting the text raises EN_CHANGE before the call returns, which leads to OnDataChanged. The
    // flag makes that return at once, so the typing filter neither alters nor beeps at text the
    // program put there.
    filtering_ = true;
    SetDlgItemTextW(hwnd(), IDC_FIND_DATA, shown.c_str());
    filtering_ = false;

    const bool text = type == SearchType::Text;
    EnableItem(IDC_MATCH_CASE, text);
    EnableItem(IDC_UNICODE, text);
    // Byte order matters only for the numeric types; case and Unicode only for Text. A Hex search
    // has all four disabled.
    const bool numbers = !text && type != SearchType::Hex;
    EnableItem(IDC_LITTLE_ENDIAN, numbers);
    EnableItem(IDC_BIG_ENDIAN, numbers);
    SetChecked(IDC_MATCH_CASE, options_.matchCase);
    SetChecked(IDC_UNICODE, options_.unicode);
    CheckRadioButton(hwnd(), IDC_LITTLE_ENDIAN, IDC_BIG_ENDIAN, options_.bigEndian ? IDC_BIG_ENDIAN : IDC_LITTLE_ENDIAN);

    SetSystem(options_.system, false);
    // These two values last only when the choice is SpecifiedRange, for which ShowWhere leaves the
    // fields alone. For the other choices it overwrites them.
    WriteNumber(IDC_RANGE_FROM, 0);
    WriteNumber(IDC_RANGE_TO, options_.size);
    // A SearchWhere value is also the id of its radio button. OnCommand and TakeChoices cast the
    // other way, so the enumerators and the control ids have to stay equal.
    CheckRadioButton(hwnd(), IDC_WHERE_SELECTION, IDC_WHERE_DOWN, int(options_.where));
    ShowWhere(options_.where);
    return true;
}

// Fills the range fields for the chosen button. ReadRange takes the range from these fields
// whatever the choice, so they must be right even while disabled. The selection may run backwards,
// hence min and max: start 31 and end 16 give first 16 and last 31. Selection then shows 16 to 32,
// as To lies one past the last byte, Down shows 31 to the size, and Up shows 0 to 16.
void CFindDialog::ShowWhere(SearchWhere where) {
    const uint64_t first = std::min(options_.selection.start, options_.selection.end);
    const uint64_t last = std::max(options_.selection.start, options_.selection.end);
    switch (where) {
    case SearchWhere::WholeFile:
        WriteNumber(IDC_RANGE_FROM, 0);
        WriteNumber(IDC_RANGE_TO, options_.size);
        break;
    case SearchWhere::Selection:
        WriteNumber(IDC_RANGE_FROM, first);
        WriteNumber(IDC_RANGE_TO, last + 1);
        break;
    case SearchWhere::DownFromSelection:
        WriteNumber(IDC_RANGE_FROM, last);
        WriteNumber(IDC_RANGE_TO, options_.size);
        break;
    case SearchWhere::UpFromSelection:
        WriteNumber(IDC_RANGE_FROM, 0);
        WriteNumber(IDC_RANGE_TO, first);
        break;
    case SearchWhere::SpecifiedRange:
        break;
    }
    const bool typed = where == SearchWhere::SpecifiedRange;
    for (int id : {IDC_RANGE_FROM, IDC_RANGE_TO, IDC_RANGE_FROM_LABEL, IDC_RANGE_TO_LABEL, IDC_SYSTEM_HEX,
                   IDC_SYSTEM_DECIMAL})
        EnableItem(id, typed);
}

// The bool is taken by reference so that the find and the replace field can each keep their own
// sign.
void CFindDialog::ToggleSign(int buttonId, bool& negative) {
    negative = !negative;
    SetDlgItemTextW(hwnd(), buttonId, negative ? L"-" : L"+");
}

void CFindDialog::OnDataChanged(int editId) {
    if (filtering_) return;
    HWND edit = GetDlgItem(hwnd(), editId);
    const size_t limit = DataEditLimit(options_.type);
    std::wstring text = WideText(hwnd(), editId);
    DWORD caret = 0;
    // The caret is read before any text is replaced, because SetWindowTextW would move it to the
    // start.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    std::wstring fixed = text;
    size_t newCaret = caret;
    bool beep = false;
    if (options_.type == SearchType::Hex) {
        std::string narrow;
        // One narrow character for each wide one keeps the caret's index valid. Anything outside
        // ASCII becomes '?' rather than being cut to a byte that might pass for a digit.
        for (wchar_t c : text) narrow.push_back(c < 128 ? char(c) : '?');
        const HexTyping typed = FilterHexTyping(narrow, caret, limit);
        fixed.assign(typed.text.begin(), typed.text.end());
        newCaret = typed.caret;
        beep = typed.beep && !typed.text.empty();
    } else if (text.size() > limit) {
        // The text is cut at its end, not where the typing happened: with a limit of 10, an
        // eleventh character typed in the middle stays and the last one goes. The caret is held
        // within the shortened text.
        fixed.resize(limit);
        newCaret = std::min<size_t>(caret, limit);
        beep = true;
    }
    // Writing only on a real change leaves the caret and undo state alone during ordinary typing.
    // The flag stops the EN_CHANGE of this write from entering the filter again.
    if (fixed != text) {
        filtering_ = true;
        SetWindowTextW(edit, fixed.c_str());
        SendMessageW(edit, EM_SETSEL, newCaret, newCaret);
        filtering_ = false;
    }
    if (beep) MessageBeep(MB_OK);
}

bool CFindDialog::OnCommand(UINT id, UINT code, HWND control) {
    if (CEditorDialog::OnCommand(id, code, control)) return true;
    if (code == EN_CHANGE && id == IDC_FIND_DATA) {
        OnDataChanged(IDC_FIND_DATA);
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_FIND_SIGN:
        ToggleSign(IDC_FIND_SIGN, negative_);
        return true;
    case IDC_WHERE_WHOLE:
    case IDC_WHERE_SELECTION:
    case IDC_WHERE_RANGE:
    case IDC_WHERE_DOWN:
    case IDC_WHERE_UP:
        ShowWhere(SearchWhere(id));
        return true;
    }
    return false;
}

// Both fields are checked together before either is stored, so a refused range leaves the options
// as they were.
bool CFindDialog::ReadRange(bool replaceDialog) {
    const FieldNumber from = ReadNumber(IDC_RANGE_FROM);
    const FieldNumber to = ReadNumber(IDC_RANGE_TO);
    if (!SearchRangeValid(from, to, options_.size, replaceDialog)) {
        FwMessageBox(hwnd(), L"The offset is not valid");
        return false;
    }
    options_.from = from.magnitude;
    options_.to = to.magnitude;
    return true;
}

bool CFindDialog::EncodeField(int editId, bool negative, std::vector<uint8_t>& pattern) {
    const std::wstring text = WideText(hwnd(), editId);
    const SearchType type = options_.type;
    // Only Text and Hex are tested for emptiness here. An empty number is reported by
    // EncodePattern as NoData, which leads to the same message.
    if ((type == SearchType::Text || type == SearchType::Hex) && text.empty()) {
        FwMessageBox(hwnd(), L"You have forgot to enter the data");
        return false;
    }
    if (type == SearchType::Text) {
        pattern = Checked(IDC_UNICODE) ? UnicodeTextPattern(text) : AnsiTextPattern(AnsiBytes(text));
        return true;
    }
    std::string narrow;
    for (wchar_t c : text) narrow.push_back(c < 128 ? char(c) : '?');
    const PatternStatus status = EncodePattern(type, narrow, negative, Checked(IDC_BIG_ENDIAN), pattern);
    if (status == PatternStatus::NoData) {
        FwMessageBox(hwnd(), L"You have forgot to enter the data");
        return false;
    }
    if (status == PatternStatus::NotANumber) {
        FwMessageBox(hwnd(), NotANumberText(type));
        // Only text that is not a number is cleared, under the flag so that the filter does not
        // run, and the focus returns to the edit for another try.
        filtering_ = true;
        SetDlgItemTextW(hwnd(), editId, L"");
        filtering_ = false;
        SetFocus(GetDlgItem(hwnd(), editId));
        return false;
    }
    return true;
}

// Copies the controls into the options for the next opening. It runs only after the fields were
// accepted, so cancelled or refused input does not replace the remembered choices. The data is
// kept as typed, not as encoded bytes.
void CFindDialog::TakeChoices() {
    for (int id : {IDC_WHERE_WHOLE, IDC_WHERE_SELECTION, IDC_WHERE_RANGE, IDC_WHERE_DOWN, IDC_WHERE_UP})
        if (Checked(id)) options_.where = SearchWhere(id);
    options_.system = system();
    options_.matchCase = Checked(IDC_MATCH_CASE);
    options_.unicode = Checked(IDC_UNICODE);
    options_.bigEndian = Checked(IDC_BIG_ENDIAN);
    options_.text = WideText(hwnd(), IDC_FIND_DATA);
    options_.negative = negative_;
}

// The range is checked first, then the data. The pattern is built in a local and moved over only
// on success; when the data is refused, the new from and to are already stored but the old pattern
// remains.
void CFindDialog::OnOK() {
    if (!ReadRange(false)) return;
    std::vector<uint8_t> pattern;
    if (!EncodeField(IDC_FIND_DATA, negative_, pattern)) return;
    options_.pattern = std::move(pattern);
    TakeChoices();
    EndDialog(IDOK);
}

// ---- Replace

CReplaceDialog::CReplaceDialog(HWND parent, ReplaceOptions& options)
    : CFindDialog(parent, options, IDD_REPLACE), replace_(options) {}

bool CReplaceDialog::OnInitDialog() {
    CFindDialog::OnInitDialog();
    SetWindowTextW(hwnd(), ReplaceCaption(replace_.type));
    replaceNegative_ = replace_.replaceNegative;
    SetUpDataEdit(IDC_REPLACE_DATA, IDC_REPLACE_SIGN, replaceNegative_);
    filtering_ = true;
    SetDlgItemTextW(hwnd(), IDC_REPLACE_DATA, replace_.replaceText.c_str());
    filtering_ = false;
    // These three act on a match already selected. Until there is one, only the plain Find is
    // available.
    for (int id : {IDC_REPLACE_FIND_NEXT, IDC_REPLACE_ONE, IDC_REPLACE_ALL}) EnableItem(id, replace_.matchShown);
    // The match's range replaces what ShowWhere wrote. matchEnd is one past the last byte: four
    // bytes at 100 show as 100 to 104.
    if (replace_.matchShown) {
        WriteNumber(IDC_RANGE_FROM, replace_.matchStart);
        WriteNumber(IDC_RANGE_TO, replace_.matchEnd);
    }
    return true;
}

// Checks and encodes both fields for all four actions. Patterns and choices are stored only after
// every check has passed; false means a message was shown and the dialog should stay open.
bool CReplaceDialog::Encode() {
    if (!ReadRange(true)) return false;
    std::vector<uint8_t> find, replacement;
    // Both texts are required before either is encoded.
    const SearchType type = replace_.type;
    if ((type == SearchType::Text || type == SearchType::Hex) &&
        (WideText(hwnd(), IDC_FIND_DATA).empty() || WideText(hwnd(), IDC_REPLACE_DATA).empty())) {
        FwMessageBox(hwnd(), L"You have forgot to enter the data");
        return false;
    }
    if (!EncodeField(IDC_FIND_DATA, negative_, find) || !EncodeField(IDC_REPLACE_DATA, replaceNegative_, replacement))
        return false;
    // A null result means the lengths are acceptable; otherwise it is the message to show, widened
    // character by character.
    if (const char* refused = ReplaceLengthMessage(find.size(), replacement.size(), replace_.fixedLength)) {
        FwMessageBox(hwnd(), std::wstring(refused, refused + strlen(refused)));
        return false;
    }
    replace_.pattern = std::move(find);
    replace_.replacement = std::move(replacement);
    TakeChoices();
    replace_.replaceText = WideText(hwnd(), IDC_REPLACE_DATA);
    replace_.replaceNegative = replaceNegative_;
    return true;
}

void CReplaceDialog::OnOK() {
    if (!Encode()) return;
    // The options outlive the dialog, so the action has to be set here or the last one would still
    // stand.
    replace_.action = ReplaceOptions::Action::Find;
    EndDialog(IDOK);
}

bool CReplaceDialog::OnCommand(UINT id, UINT code, HWND control) {
    if (code == EN_CHANGE && id == IDC_REPLACE_DATA) {
        OnDataChanged(IDC_REPLACE_DATA);
        return true;
    }
    if (code == BN_CLICKED) {
        using Action = ReplaceOptions::Action;
        Action action = Action::Find;
        switch (id) {
        case IDC_REPLACE_SIGN:
            ToggleSign(IDC_REPLACE_SIGN, replaceNegative_);
            return true;
        case IDC_REPLACE_FIND_NEXT: action = Action::FindNext; break;
        case IDC_REPLACE_ONE: action = Action::Replace; break;
        case IDC_REPLACE_ALL: action = Action::ReplaceAll; break;
        default: return CFindDialog::OnCommand(id, code, control);
        }
        if (!Encode()) return true;
        // A fixed-length source takes exactly the bytes of the match shown,
        // which the find data may no longer describe.
        const size_t shown = size_t(replace_.matchEnd - replace_.matchStart);
        // If the match shown is 4 bytes and both fields were since edited to 2, Encode compared 2
        // with 2; this compares 4 with 2.
        if (action == Action::Replace && replace_.matchShown) {
            if (const char* refused = ReplaceLengthMessage(shown, replace_.replacement.size(), replace_.fixedLength)) {
                FwMessageBox(hwnd(), std::wstring(refused, refused + strlen(refused)));
                return true;
            }
        }
        replace_.action = action;
        EndDialog(IDOK);
        return true;
    }
    return CFindDialog::OnCommand(id, code, control);
}

// ---- progress

CSearchProgress::CSearchProgress(HWND parent, HWND hex, ProgressMode mode, HexSearch* request,
                                 HexDataBlock* replacement)
    : CDialog(IDD_SEARCH_PROGRESS, parent), hex_(hex), mode_(mode), request_(request), replacement_(replacement) {}

bool CSearchProgress::OnInitDialog() {
    SendDlgItemMessageW(hwnd(), IDC_SEARCH_PROGRESS_BAR, PBM_SETRANGE32, 0, 100);
    outcome_ = {};
    // The search starts once the window runs its loop, so that it is shown.
    PostMessageW(hwnd(), kBeginSearch, 0, 0);
    return true;
}

void CSearchProgress::Begin() {
    // Set before the search is handed over, because the first progress report may arrive inside
    // SendMessageW and would be answered with a cancel otherwise.
    running_ = true;
    switch (mode_) {
    case ProgressMode::Start:
        request_->reportWindow = hwnd();
        PostMessageW(hex_, HXM_FIND, reinterpret_cast<WPARAM>(hwnd()), reinterpret_cast<LPARAM>(request_));
        break;
    case ProgressMode::Continue:
        PostMessageW(hex_, HXM_FINDNEXT, reinterpret_cast<WPARAM>(hwnd()), 0);
        break;
    case ProgressMode::ReplaceAll:
        // Sent, for its result; the end of the search still arrives as a report.
        outcome_.replaceResult =
            SendMessageW(hex_, HXM_REPLACEALL, reinterpret_cast<WPARAM>(hwnd()), reinterpret_cast<LPARAM>(replacement_));
        // Read after the call, so that it is the offset the control left in the block.
        outcome_.lastReplacement = replacement_->offset;
        break;
    }
}

LRESULT CSearchProgress::OnProgress(WPARAM percent) {
    SendDlgItemMessageW(hwnd(), IDC_SEARCH_PROGRESS_BAR, PBM_SETPOS, percent, 0);
    if (!running_) return 1;  // cancels; the control then reports the end
    // One pending message per report keeps the window alive and Stop working.
    MSG msg;
    // The filter is null, so messages for the thread's other windows are handled too. A WM_QUIT
    // taken here is posted again, or the outer message loop would never see it. Since running_ is
    // tested before this, a Stop handled here takes effect at the next report.
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam));
        } else if (!IsDialogMessageW(hwnd(), &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}

void CSearchProgress::OnCancel() {
    outcome_.stopped = true;
    // With no search running, no report would come to close the window, so it closes at once.
    if (!running_ || ended_) {
        Finish(IDCANCEL);
        return;
    }
    running_ = false;  // the window closes at the control's next report
}

// Several reports may try to close the window; ended_ lets the first one decide the result, and
// EndDialog runs once.
void CSearchProgress::Finish(INT_PTR result) {
    running_ = false;
    if (ended_) return;
    ended_ = true;
    EndDialog(result);
}

INT_PTR CSearchProgress::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case kBeginSearch:
        Begin();
        return TRUE;
    case HXN_PROGRESS:
        // A dialog procedure's own return value says only whether the message was handled. The
        // answer to the control, 0 to go on or 1 to cancel, has to travel through DWLP_MSGRESULT.
        SetWindowLongPtrW(hwnd(), DWLP_MSGRESULT, OnProgress(wp));
        return TRUE;
    case HXN_FOUND:
        // lp points to the match's offset, or is null when there is none. The separate flag is
        // needed because 0 is a valid offset. Values are copied now and no pointer is kept.
        outcome_.found = lp != 0;
        if (lp) outcome_.match = *reinterpret_cast<const uint64_t*>(lp);
        if (wp) {
            outcome_.matches = *reinterpret_cast<const uint64_t*>(wp);
            outcome_.counted = true;
        }
        Finish(IDOK);
        return TRUE;
    case HXN_SEARCHDONE:
        // A null wp leaves counted false, which tells "no count given" from a count of 0.
        if (wp) {
            outcome_.matches = *reinterpret_cast<const uint64_t*>(wp);
            outcome_.counted = true;
        }
        outcome_.readError = uint32_t(lp);
        Finish(IDCANCEL);
        return TRUE;
    }
    return CDialog::DialogProc(msg, wp, lp);
}
