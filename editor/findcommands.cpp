// Find, Find Next and the replace run of the editors: the dialogs give the
// patterns and the range, the control searches, the progress window waits
// for it, and the view selects what was found.
#include "editorview.h"

#include "app.h"
#include "commands.h"
#include "finddialogs.h"

#include <algorithm>

namespace {

// The selection's bytes are offered as the pattern when there are fewer than this.
constexpr uint64_t kInitialPatternLimit = 254;

// Only text can ignore case: Match Case is kept from the last text search
// while the other types grey it out, and they always compare exact bytes.
uint32_t RequestFlags(const FindOptions& options) {
    const bool text = options.type == SearchType::Text;
    return SearchFlags(!text || options.matchCase, text && options.unicode);
}

}  // namespace

void CEditorView::MapFindCommands() {
    const std::pair<UINT, SearchType> finds[] = {
        {ID_FIND_TEXT, SearchType::Text},       {ID_FIND_HEX, SearchType::Hex},
        {ID_FIND_INTEGER, SearchType::Integer}, {ID_FIND_FLOAT, SearchType::Float},
        {ID_FIND_DWORD, SearchType::Dword},     {ID_FIND_DOUBLE, SearchType::Double},
    };
    for (const auto& [id, type] : finds) MapTableCommand(id, [this, t = type] { Find(t); });
    const std::pair<UINT, SearchType> replaces[] = {
        {ID_REPLACE_TEXT, SearchType::Text},       {ID_REPLACE_HEX, SearchType::Hex},
        {ID_REPLACE_INTEGER, SearchType::Integer}, {ID_REPLACE_FLOAT, SearchType::Float},
        {ID_REPLACE_DWORD, SearchType::Dword},     {ID_REPLACE_DOUBLE, SearchType::Double},
    };
    for (const auto& [id, type] : replaces) MapTableCommand(id, [this, t = type] { Replace(t); });
    MapTableCommand(ID_FIND_NEXT, [this] { FindNext(); });
}

void CEditorView::PrepareSearch(FindOptions& options, SearchType type) const {
    options.type = type;
    options.size = DataSize();
    options.top = Top();
    options.selection = Selection();
    options.initial.clear();
    options.text.clear();
    options.negative = false;
    const HexSelection& s = options.selection;
    const uint64_t first = std::min(s.start, s.end);
    const uint64_t count = std::max(s.start, s.end) - first + 1;
    if (s.mode != 3 || count >= kInitialPatternLimit) return;
    options.initial.resize(size_t(count));
    HexDataBlock read{count, HexSourceKind::Memory, 0, first, options.initial.data()};
    if (Send(HXM_READ, 0, reinterpret_cast<LPARAM>(&read)) != 0) read.count = 0;
    options.initial.resize(size_t(read.count));
}

bool CEditorView::BuildRequest(const FindOptions& options, HexSearch& request) {
    uint64_t from = 0, to = 0;
    // "Selection" reads the selection again: the one the dialog showed may have changed.
    const HexSelection selection = Selection();
    if (!SearchRangeFor(options.where, DataSize(), selection.start, selection.end, options.from, options.to, from, to))
        return false;
    findPattern_ = options.pattern;
    searchSource_ = path_;
    request = HexSearch{};
    request.sourceName = searchSource_.c_str();
    request.sourceNameLength = uint32_t(searchSource_.size());
    request.from = from;
    request.to = to;
    request.pattern = findPattern_.data();
    request.patternLength = uint32_t(findPattern_.size());
    request.flags = RequestFlags(options);
    return true;
}

SearchOutcome CEditorView::RunSearch(ProgressMode mode, HexSearch* request, HexDataBlock* replacement) {
    CSearchProgress progress(hwnd(), hex(), mode, request, replacement);
    progress.DoModal();
    const SearchOutcome& outcome = progress.outcome();
    if (!outcome.found && outcome.readError) ShowSystemError(outcome.readError);
    return outcome;
}

void CEditorView::SelectRange(uint64_t start, uint64_t count) {
    HexSelection selection{3, 0, start, start + (count ? count - 1 : 0)};
    Send(HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    SetTop(start);
}

void CEditorView::ForgetPattern() {
    findLength_ = 0;
    patternRemembered_ = false;
}

void CEditorView::Find(SearchType type) {
    FindOptions options;  // a new dialog each time, with the defaults
    PrepareSearch(options, type);
    CFindDialog dialog(hwnd(), options);
    if (dialog.DoModal() != IDOK) return;
    findLength_ = options.pattern.size();
    patternRemembered_ = findLength_ >= 1;
    if (findLength_ < 1) return;
    HexSearch request{};
    if (!BuildRequest(options, request)) return;  // a selection of one byte: nothing to search
    const SearchOutcome outcome = RunSearch(ProgressMode::Start, &request);
    if (outcome.found)
        SelectRange(outcome.match, findLength_);
    else if (!outcome.stopped)
        ForgetPattern();
}

void CEditorView::FindNext() {
    if (findLength_ < 1) return;
    const SearchOutcome outcome = RunSearch(ProgressMode::Continue);
    if (outcome.found)
        SelectRange(outcome.match, findLength_);
    else if (!outcome.stopped)
        ForgetPattern();
}

void CEditorView::Replace(SearchType type) {
    using Action = ReplaceOptions::Action;
    if (!replaceOptions_) replaceOptions_ = std::make_unique<ReplaceOptions>();
    ReplaceOptions& options = *replaceOptions_;
    PrepareSearch(options, type);
    options.replaceText.clear();
    options.replaceNegative = false;
    options.matchShown = false;
    // Process memory and devices cannot change their length.
    options.fixedLength = variant_ != EditorVariant::File;
    {
        CReplaceDialog dialog(hwnd(), options);
        if (dialog.DoModal() != IDOK) return;
    }
    HexSearch request{};
    if (!BuildRequest(options, request)) return;
    findLength_ = options.pattern.size();
    patternRemembered_ = findLength_ >= 1;
    SearchOutcome outcome = RunSearch(ProgressMode::Start, &request);

    uint64_t total = 0;        // matches found in this run
    uint64_t seriesFound = 0;  // of them, since the control's search last started
    bool haveLast = false;
    uint64_t last = 0, lastLength = 0;
    bool failed = false;
    while (findLength_ >= 1 && !failed) {
        if (!outcome.found) {
            findLength_ = 0;
            break;
        }
        ++total;
        ++seriesFound;
        const uint64_t match = outcome.match;
        const uint64_t matchLength = findLength_;
        SelectRange(match, matchLength);
        haveLast = true;
        last = match;
        lastLength = matchLength;

        options.matchShown = true;
        options.matchStart = match;
        options.matchEnd = match + matchLength;
        options.size = DataSize();
        options.selection = Selection();
        options.initial.clear();
        {
            CReplaceDialog dialog(hwnd(), options);
            if (dialog.DoModal() != IDOK) break;
        }
        switch (options.action) {
        case Action::Find:
            if (!BuildRequest(options, request)) {
                findLength_ = 0;
                break;
            }
            findLength_ = options.pattern.size();
            seriesFound = 0;
            outcome = RunSearch(ProgressMode::Start, &request);
            break;
        case Action::FindNext:
            outcome = RunSearch(ProgressMode::Continue);
            break;
        case Action::Replace: {
            const std::vector<uint8_t> bytes = options.replacement;
            HexSelection range{3, 0, match, match + matchLength - 1};
            HexDataBlock block{bytes.size(), HexSourceKind::Memory, 0, match, const_cast<uint8_t*>(bytes.data())};
            if (const LRESULT error = Send(HXM_REPLACE, reinterpret_cast<WPARAM>(&range), reinterpret_cast<LPARAM>(&block))) {
                ShowSystemError(DWORD(error));
                failed = true;
                break;
            }
            lastLength = bytes.size();
            // The search goes on behind the replacement, never inside it, to
            // the range's end as moved by the change in length.
            const uint64_t oldTo = request.to;
            const uint64_t end = match + matchLength;
            const uint64_t newTo = oldTo >= end ? oldTo - end + match + bytes.size() : match + bytes.size();
            findPattern_ = options.pattern;
            request.from = match + bytes.size();
            request.to = newTo;
            request.pattern = findPattern_.data();
            request.patternLength = uint32_t(findPattern_.size());
            request.flags = RequestFlags(options);
            findLength_ = findPattern_.size();
            seriesFound = 0;
            outcome = RunSearch(ProgressMode::Start, &request);
            break;
        }
        case Action::ReplaceAll: {
            const std::vector<uint8_t> bytes = options.replacement;
            HexDataBlock block{bytes.size(), HexSourceKind::Memory, 0, 0, const_cast<uint8_t*>(bytes.data())};
            outcome = RunSearch(ProgressMode::ReplaceAll, nullptr, &block);
            if (outcome.replaceResult != 0) {
                ShowSystemError(DWORD(outcome.replaceResult));
                failed = true;
                break;
            }
            if (outcome.counted && outcome.matches >= seriesFound) total += outcome.matches - seriesFound;
            last = outcome.lastReplacement;
            lastLength = bytes.size();
            findLength_ = 0;
            break;
        }
        }
    }
    // The data may have grown or shrunk: the control lays itself out again.
    RECT r;
    GetClientRect(hex(), &r);
    Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
    if (haveLast) SelectRange(last, lastLength);
    ForgetPattern();
    FwMessageBox(hwnd(), L"Found " + std::to_wstring(total) + L" matches!", MB_OK | MB_ICONINFORMATION,
                 L"Tovin Software Kiv");
}
