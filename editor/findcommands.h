// The Find and Replace menus: Find and Find Next by type, and the replace
// run, each search shown in the progress window and its match selected.
#pragma once

#include "editorhost.h"

#include <memory>
#include <string>
#include <vector>

struct FindOptions;
struct ReplaceAnswer;
struct ReplaceOptions;
struct ReplaceOutcome;
struct ReplaceStep;
struct SearchOutcome;
enum class ProgressMode;
enum class SearchType;

class CFindCommands : public CEditorCommands {
public:
    explicit CFindCommands(IEditorHost& host);
    ~CFindCommands() override;
    // Find Next has a pattern to repeat.
    bool PatternRemembered() const { return patternRemembered_; }

private:
    void Find(SearchType type);
    void FindNext();
    void Replace(SearchType type);
    // The dialog's view of the data: size, top, selection and the selected
    // bytes when they are few.
    void PrepareSearch(FindOptions& options, SearchType type) const;
    // The control's request for the dialog's answer; false when there is
    // nothing to search (a "Selection" of one byte).
    bool BuildRequest(const FindOptions& options, HexSearch& request);
    SearchOutcome RunSearch(ProgressMode mode, HexSearch* request = nullptr, HexDataBlock* replacement = nullptr);
    // The replace run's steps carried out: the dialog on the match shown
    // (its answer, with the request of a new search built), one
    // replacement, the rest replaced.
    ReplaceAnswer AskReplace(ReplaceOptions& options, const ReplaceStep& shown, HexSearch& request);
    ReplaceOutcome ReplaceMatch(const ReplaceStep& match, const std::vector<uint8_t>& bytes);
    ReplaceOutcome ReplaceRest(const std::vector<uint8_t>& bytes);
    // Selects count bytes from start and scrolls there.
    void SelectRange(uint64_t start, uint64_t count);
    // A match selected, or the status bar's word that none was found.
    void ShowOutcome(const SearchOutcome& outcome, const wchar_t* none);
    // Find Next found nothing after the caret: asks whether to go on from
    // the range's start and does, once.
    void OfferWrap(const SearchOutcome& outcome);
    void ForgetPattern();

    bool patternRemembered_ = false;
    uint64_t findLength_ = 0;  // the pattern Find Next repeats (0: none)
    std::vector<uint8_t> findPattern_;
    std::wstring searchSource_;
    // The range and flags of the last Find, for a Find Next that wraps.
    uint64_t searchFrom_ = 0, searchTo_ = 0;
    uint32_t searchFlags_ = 0;
    // The Replace dialog's options live between commands: a Replace command
    // opens with the last ones.
    std::unique_ptr<ReplaceOptions> replaceOptions_;
};
