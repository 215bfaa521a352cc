// HXM_FIND and HXM_FINDNEXT: one search step at a time, reporting to the
// window the host names. Progress and matches are sent (a nonzero answer to
// progress cancels); the end of a search is posted.
#include "hexcontrol.h"

namespace {

// Case folding of this system's ANSI code page and of UTF-16, made once.
const HexFoldTables& SystemFolds() {
    static const HexFoldTables tables = [] {
        HexFoldTables t;
        char bytes[256];
        for (int i = 0; i < 256; ++i) bytes[i] = char(i);
        CharUpperBuffA(bytes + 1, 255);  // 0 stays 0
        for (int i = 0; i < 256; ++i) t.ansi[i] = uint8_t(bytes[i]);
        t.wide.resize(65536);
        for (uint32_t c = 0; c < 65536; ++c) t.wide[c] = uint16_t(c);
        CharUpperBuffW(reinterpret_cast<wchar_t*>(t.wide.data() + 1), 65535);
        return t;
    }();
    return tables;
}

}  // namespace

LRESULT CHexControl::OnFind(HWND report, const HexSearch* request) {
    search_.reset();
    if (!request) {
        PostMessageW(report, HXN_SEARCHDONE, 0, 0);
        return ERROR_INVALID_PARAMETER;
    }
    auto state = std::make_unique<SearchState>();
    state->from = request->from;
    state->to = request->to;
    state->position = request->from;
    if (request->pattern && request->patternLength)
        state->pattern.assign(request->pattern, request->pattern + request->patternLength);
    state->scanner = std::make_unique<CPatternScanner>(state->pattern.data(), state->pattern.size(), request->flags,
                                                       SystemFolds());
    state->report = report;
    search_ = std::move(state);
    searchMatches_ = 0;
    RunSearchStep(false);
    return 0;
}

LRESULT CHexControl::OnFindNext(HWND report) {
    if (!search_) {
        PostMessageW(report, HXN_SEARCHDONE, reinterpret_cast<WPARAM>(&searchMatches_), 0);
        return 0;
    }
    search_->report = report;
    RunSearchStep(true);
    return 0;
}

void CHexControl::RunSearchStep(bool next) {
    SearchState& s = *search_;
    const HWND report = s.report;
    const WPARAM countParam = next ? reinterpret_cast<WPARAM>(&searchMatches_) : 0;
    std::optional<uint64_t> match;
    bool cancelled = false;
    if (!s.pattern.empty()) {
        match = SearchStep(
            data_, *s.scanner, s.from, s.to, s.position,
            [&](uint64_t percent) { return SendMessageW(report, HXN_PROGRESS, WPARAM(percent), 0) != 0; },
            &s.readError, &cancelled);
    }
    s.matched = match.has_value();
    if (match) {
        ++searchMatches_;
        foundOffset_ = *match;
        SendMessageW(report, HXN_FOUND, countParam, reinterpret_cast<LPARAM>(&foundOffset_));
        return;
    }
    // A search that passed over unreadable bytes says so: "not found" may not be the whole truth.
    PostMessageW(report, HXN_SEARCHDONE, countParam, LPARAM(s.readError));
    // A stopped search keeps its place: the next HXM_FINDNEXT goes on from there.
    if (next && !cancelled) search_.reset();
}

LRESULT CHexControl::OnReplaceAll(HWND report, HexDataBlock* block) {
    if (!search_ || !block || !block->data || block->count == 0) {
        PostMessageW(report, HXN_SEARCHDONE, reinterpret_cast<WPARAM>(&searchMatches_), 0);
        return ERROR_INVALID_PARAMETER;
    }
    SearchState& s = *search_;
    s.report = report;
    const uint64_t length = s.pattern.size();
    std::vector<uint64_t> matches;
    LRESULT result = 0;
    try {
        if (s.matched) matches.push_back(foundOffset_);
        std::vector<uint64_t> rest = SearchRest(
            data_, *s.scanner, s.from, s.to, s.position,
            [&](uint64_t percent) { return SendMessageW(report, HXN_PROGRESS, WPARAM(percent), 0) != 0; },
            &s.readError);
        matches.insert(matches.end(), rest.begin(), rest.end());
    } catch (const std::bad_alloc&) {
        result = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (result == 0 && !matches.empty()) {
        const int error = data_.ReplaceEach(matches, length, static_cast<const uint8_t*>(block->data), block->count);
        if (error == 0) {
            searchMatches_ += matches.size() - (s.matched ? 1 : 0);
            // Every replacement before the last moved it by the change in length.
            const uint64_t shift = (matches.size() - 1) * (block->count - length);
            block->offset = matches.back() + shift;
            Relayout();  // the size may have changed: scroll range and page
        } else {
            result = error == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER;
        }
    }
    PostMessageW(report, HXN_SEARCHDONE, reinterpret_cast<WPARAM>(&searchMatches_), LPARAM(s.readError));
    search_.reset();
    return result;
}
