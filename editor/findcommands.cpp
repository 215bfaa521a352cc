// Find, Find Next and the replace run of the editors: the dialogs give the
// patterns and the range, the control searches, the progress window waits
// for it, and the match found is selected. The replace run's course is the
// state machine's; here its steps are carried out.
#include "findcommands.h"

#include "app.h"
#include "commands.h"
#include "finddialogs.h"
#include "replacerun.h"

#include <algorithm>

namespace {

// The selection's bytes are offered as the pattern when there are fewer than this.
constexpr uint64_t kInitialPatternLimit = 254;

// Shown when a search from the start of its range fails; the other text is for a search continued
// from an earlier match.
constexpr const wchar_t* kNoMatch = L"No match from the start of the range to its end";
constexpr const wchar_t* kNoFurtherMatch = L"No further match after the caret";

// Only text can ignore case: Match Case is kept from the last text search
// while the other types grey it out, and they always compare exact bytes.
uint32_t RequestFlags(const FindOptions& options) {
    const bool text = options.type == SearchType::Text;
    // A hex search with Match Case off still asks for exact comparison, and a leftover Unicode
    // choice is dropped for it.
    return SearchFlags(!text || options.matchCase, text && options.unicode);
}

// A search that was stopped or hit a read error also counts as NotFound for the replace run.
ReplaceOutcome SearchResult(const SearchOutcome& outcome) {
    return outcome.found ? ReplaceOutcome{ReplaceOutcome::Found, outcome.match}
                         : ReplaceOutcome{ReplaceOutcome::NotFound};
}

}  // namespace

CFindCommands::CFindCommands(IEditorHost& host) : CEditorCommands(host) {
    const std::pair<UINT, SearchType> finds[] = {
        {ID_FIND_TEXT, SearchType::Text},       {ID_FIND_HEX, SearchType::Hex},
        {ID_FIND_INTEGER, SearchType::Integer}, {ID_FIND_FLOAT, SearchType::Float},
        {ID_FIND_DWORD, SearchType::Dword},     {ID_FIND_DOUBLE, SearchType::Double},
    };
    // The init capture copies the type into the handler, which outlives this table; C++17 does not
    // let a lambda capture a structured binding directly.
    for (const auto& [id, type] : finds) MapTableCommand(id, [this, t = type] { Find(t); });
    const std::pair<UINT, SearchType> replaces[] = {
        {ID_REPLACE_TEXT, SearchType::Text},       {ID_REPLACE_HEX, SearchType::Hex},
        {ID_REPLACE_INTEGER, SearchType::Integer}, {ID_REPLACE_FLOAT, SearchType::Float},
        {ID_REPLACE_DWORD, SearchType::Dword},     {ID_REPLACE_DOUBLE, SearchType::Double},
    };
    for (const auto& [id, type] : replaces) MapTableCommand(id, [this, t = type] { Replace(t); });
    MapTableCommand(ID_FIND_NEXT, [this] { FindNext(); });
}

CFindCommands::~CFindCommands() = default;

// Resets what belongs to a single search and leaves the other choices alone, so the replace
// options kept between runs retain them. A selected range shorter than 254 bytes is also read as
// the first pattern offered.
void CFindCommands::PrepareSearch(FindOptions& options, SearchType type) const {
    options.type = type;
    options.size = host_.DataSize();
    options.top = host_.Top();
    options.selection = host_.Selection();
    options.initial.clear();
    options.text.clear();
    options.negative = false;
    const HexSelection& s = options.selection;
    const uint64_t first = std::min(s.start, s.end);
    // Both ends are part of the selection, so equal ends count as one byte.
    const uint64_t count = std::max(s.start, s.end) - first + 1;
    if (s.mode != 3 || count >= kInitialPatternLimit) return;
    options.initial.resize(size_t(count));
    HexDataBlock read{count, HexSourceKind::Memory, 0, first, options.initial.data()};
    // A failed read offers no pattern. Otherwise the count is taken back from the block, so the
    // buffer is cut to what the control reported.
    if (host_.Send(HXM_READ, 0, reinterpret_cast<LPARAM>(&read)) != 0) read.count = 0;
    options.initial.resize(size_t(read.count));
}

// Works out the range and fills the request, keeping pattern, source name, range and flags in
// members. The request holds bare pointers into findPattern_ and searchSource_, so it is valid
// only until one of them changes. When no range results, it returns false before touching the
// members or the request.
bool CFindCommands::BuildRequest(const FindOptions& options, HexSearch& request) {
    uint64_t from = 0, to = 0;
    // "Selection" reads the selection again: the one the dialog showed may have changed.
    const HexSelection selection = host_.Selection();
    if (!SearchRangeFor(options.where, host_.DataSize(), selection.start, selection.end, options.from, options.to,
                        from, to))
        return false;
    findPattern_ = options.pattern;
    searchSource_ = host_.SourcePath();
    request = HexSearch{};
    request.sourceName = searchSource_.c_str();
    request.sourceNameLength = uint32_t(searchSource_.size());
    request.from = from;
    request.to = to;
    request.pattern = findPattern_.data();
    request.patternLength = uint32_t(findPattern_.size());
    request.flags = RequestFlags(options);
    searchFrom_ = from;
    searchTo_ = to;
    searchFlags_ = request.flags;
    return true;
}

// Runs one search behind the modal progress window and returns when that closes. Continue and
// ReplaceAll are started without a request, so they depend on the search the control ran before. A
// read error is reported here, but only if no match was found.
SearchOutcome CFindCommands::RunSearch(ProgressMode mode, HexSearch* request, HexDataBlock* replacement) {
    CSearchProgress progress(host_.Owner(), host_.Hex(), mode, request, replacement);
    progress.DoModal();
    const SearchOutcome& outcome = progress.outcome();
    if (!outcome.found && outcome.readError) host_.ShowSystemError(outcome.readError);
    // The result is returned by value, as the progress object it refers to ends with this method.
    return outcome;
}

void CFindCommands::SelectRange(uint64_t start, uint64_t count) {
    // Turns a start and a count into inclusive ends: 100 with 4 selects 100 to 103. A count of 0
    // gives the start alone.
    host_.SelectAndShow(start, start + (count ? count - 1 : 0));
}

// Switches Find Next off both ways: the zero length makes FindNext return at once, and the flag is
// what the view passes to its enabling rules. The pattern bytes themselves stay.
void CFindCommands::ForgetPattern() {
    findLength_ = 0;
    patternRemembered_ = false;
}

void CFindCommands::Find(SearchType type) {
    FindOptions options;  // a new dialog each time, with the defaults
    PrepareSearch(options, type);
    CFindDialog dialog(host_.Owner(), options);
    // Cancel returns before anything is stored, so the pattern of the previous search still works
    // with Find Next.
    if (dialog.DoModal() != IDOK) return;
    findLength_ = options.pattern.size();
    patternRemembered_ = findLength_ >= 1;
    if (findLength_ < 1) return;
    HexSearch request{};
    if (!BuildRequest(options, request)) return;  // a selection of one byte: nothing to search
    ShowOutcome(RunSearch(ProgressMode::Start, &request), kNoMatch);
}

void CFindCommands::FindNext() {
    if (findLength_ < 1) return;
    const SearchOutcome outcome = RunSearch(ProgressMode::Continue);
    // Only a search that ran to its end without a match leads to the wrap question; one the user
    // stopped does not.
    if (outcome.found || outcome.stopped)
        ShowOutcome(outcome, kNoFurtherMatch);
    else
        OfferWrap(outcome);
}

// Handles three results. A match is selected, a completed search without one sets the status text
// and forgets the pattern, and a stopped search changes nothing, so Find Next can be used again.
void CFindCommands::ShowOutcome(const SearchOutcome& outcome, const wchar_t* none) {
    if (outcome.found) {
        SelectRange(outcome.match, findLength_);
        host_.SetStatusText(L"Ready");  // no word of an earlier search stays
    } else if (!outcome.stopped) {
        host_.SetStatusText(none);
        ForgetPattern();
    }
}

void CFindCommands::OfferWrap(const SearchOutcome& outcome) {
    host_.SetStatusText(kNoFurtherMatch);
    // A search with unreadable stretches was already reported; the data may
    // also have shrunk below the range since the Find.
    const uint64_t size = host_.DataSize();
    // The question comes last in the condition, so it appears only when there is something left to
    // search. With a range of 1000 to 5000 and data now 3000 long, the wrap covers 1000 to 3000;
    // with 800 bytes left, nothing is asked.
    const bool wrap = !outcome.readError && searchFrom_ < std::min(searchTo_, size) &&
                      FwMessageBox(host_.Owner(),
                                   std::wstring(kNoFurtherMatch) + L".\nGo on from the start of the range?",
                                   MB_YESNO | MB_ICONQUESTION, L"Tovin Software Kiv") == IDYES;
    if (!wrap) {
        ForgetPattern();
        return;
    }
    // The dialog's options are gone by now, so the request is rebuilt from the members
    // BuildRequest filled. Only the end is limited to the present size; searchTo_ keeps its old
    // value for a later wrap.
    HexSearch request{};
    request.sourceName = searchSource_.c_str();
    request.sourceNameLength = uint32_t(searchSource_.size());
    request.from = searchFrom_;
    request.to = std::min(searchTo_, size);
    request.pattern = findPattern_.data();
    request.patternLength = uint32_t(findPattern_.size());
    request.flags = searchFlags_;
    ShowOutcome(RunSearch(ProgressMode::Start, &request), kNoMatch);
}

// Lets the replace run decide each step and carries it out here, from the first dialog to the
// final count. The options object lives on between calls, so the next dialog opens with the
// earlier choices, apart from the fields reset below.
void CFindCommands::Replace(SearchType type) {
    if (!replaceOptions_) replaceOptions_ = std::make_unique<ReplaceOptions>();
    ReplaceOptions& options = *replaceOptions_;
    PrepareSearch(options, type);
    options.replaceText.clear();
    options.replaceNegative = false;
    options.matchShown = false;
    // Process memory and devices cannot change their length.
    options.fixedLength = host_.Variant() != EditorVariant::File;
    {
        CReplaceDialog dialog(host_.Owner(), options);
        // The inner block ends the dialog's life before the run starts, as later steps open
        // dialogs of their own on the same options.
        if (dialog.DoModal() != IDOK) return;
    }
    HexSearch request{};
    if (!BuildRequest(options, request)) return;
    findLength_ = options.pattern.size();
    patternRemembered_ = findLength_ >= 1;

    // Every step taken in the loop reports back through Outcome or Answer before the next step is
    // fetched. A new action must do so too, or the run would not learn what happened.
    CReplaceRun run(request.from, request.to, options.pattern.size());
    for (ReplaceStep step = run.step(); step.action != ReplaceAction::Finish; step = run.step()) {
        switch (step.action) {
        case ReplaceAction::Search:
            // Each new search takes the dialog's latest pattern and choices.
            findPattern_ = options.pattern;
            // The range comes from the step, not from the dialog, because the run narrows or moves
            // it as it goes on. The pattern pointer is set again since assigning findPattern_ may
            // have moved its bytes.
            request.from = step.from;
            request.to = step.to;
            request.pattern = findPattern_.data();
            request.patternLength = uint32_t(findPattern_.size());
            request.flags = RequestFlags(options);
            run.Outcome(SearchResult(RunSearch(ProgressMode::Start, &request)));
            break;
        case ReplaceAction::SearchOn:
            run.Outcome(SearchResult(RunSearch(ProgressMode::Continue)));
            break;
        case ReplaceAction::Ask:
            // The match is selected before the dialog opens, so the user sees what the question is
            // about.
            SelectRange(step.match, step.length);
            run.Answer(AskReplace(options, step, request));
            break;
        case ReplaceAction::Replace:
            run.Outcome(ReplaceMatch(step, options.replacement));
            break;
        case ReplaceAction::ReplaceRest:
            run.Outcome(ReplaceRest(options.replacement));
            break;
        case ReplaceAction::Finish:
            break;
        }
    }
    // The data may have grown or shrunk: the control lays itself out again.
    RECT r;
    GetClientRect(host_.Hex(), &r);
    host_.Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
    // The finishing step may name a last range to show; it is selected after the new layout so
    // that the control scrolls with its final size.
    if (run.step().select) SelectRange(run.step().match, run.step().length);
    // Find Next is not available after a replace run, whatever its result.
    ForgetPattern();
    FwMessageBox(host_.Owner(), L"Found " + std::to_wstring(run.total()) + L" matches!",
                 MB_OK | MB_ICONINFORMATION, L"Tovin Software Kiv");
}

// Opens the dialog for the match shown and turns the button chosen into an answer for the run. New
// patterns and replacements come back through options, while the answer carries only lengths and,
// for Find, the range.
ReplaceAnswer CFindCommands::AskReplace(ReplaceOptions& options, const ReplaceStep& shown, HexSearch& request) {
    using Action = ReplaceOptions::Action;
    options.matchShown = true;
    options.matchStart = shown.match;
    // This end lies one past the match, unlike the inclusive ends of a selection: a match at 100
    // of length 4 gives 104.
    options.matchEnd = shown.match + shown.length;
    options.size = host_.DataSize();
    options.selection = host_.Selection();
    // Empties the suggested pattern, which would otherwise still hold the bytes selected when the
    // run began.
    options.initial.clear();
    {
        CReplaceDialog dialog(host_.Owner(), options);
        if (dialog.DoModal() != IDOK) return ReplaceAnswer{ReplaceAnswer::Cancel};
    }
    switch (options.action) {
    case Action::Find:
        // If the new choices give no range to search, the whole run is cancelled.
        if (!BuildRequest(options, request)) return ReplaceAnswer{ReplaceAnswer::Cancel};
        return ReplaceAnswer{ReplaceAnswer::Find, request.from, request.to, options.pattern.size()};
    case Action::FindNext:
        return ReplaceAnswer{ReplaceAnswer::FindNext};
    case Action::Replace:
        return ReplaceAnswer{ReplaceAnswer::Replace, 0, 0, options.pattern.size(), options.replacement.size()};
    case Action::ReplaceAll:
        return ReplaceAnswer{ReplaceAnswer::ReplaceAll, 0, 0, 0, options.replacement.size()};
    }
    return ReplaceAnswer{ReplaceAnswer::Cancel};
}

// Replaces one match in the control, where the new bytes may be more or fewer than the old. The
// range's end is inclusive, so a match at 0x40 of length 3 covers 0x40 to 0x42, and the length
// must be at least 1.
ReplaceOutcome CFindCommands::ReplaceMatch(const ReplaceStep& match, const std::vector<uint8_t>& bytes) {
    HexSelection range{3, 0, match.match, match.match + match.length - 1};
    // The cast is needed because the block's data pointer is not const.
    HexDataBlock block{bytes.size(), HexSourceKind::Memory, 0, match.match, const_cast<uint8_t*>(bytes.data())};
    if (const LRESULT error =
            host_.Send(HXM_REPLACE, reinterpret_cast<WPARAM>(&range), reinterpret_cast<LPARAM>(&block))) {
        host_.ShowSystemError(DWORD(error));
        return ReplaceOutcome{ReplaceOutcome::Failed};
    }
    return ReplaceOutcome{ReplaceOutcome::Replaced};
}

// Hands over only the replacement bytes; the pattern and the place to go on from are those of the
// control's running search, so one must have come before. A nonzero result is shown as a system
// error and fails the step, otherwise the last replacement and the counts go back to the run.
ReplaceOutcome CFindCommands::ReplaceRest(const std::vector<uint8_t>& bytes) {
    HexDataBlock block{bytes.size(), HexSourceKind::Memory, 0, 0, const_cast<uint8_t*>(bytes.data())};
    const SearchOutcome outcome = RunSearch(ProgressMode::ReplaceAll, nullptr, &block);
    if (outcome.replaceResult != 0) {
        host_.ShowSystemError(DWORD(outcome.replaceResult));
        return ReplaceOutcome{ReplaceOutcome::Failed};
    }
    return ReplaceOutcome{ReplaceOutcome::ReplacedRest, outcome.lastReplacement, outcome.counted, outcome.matches};
}
