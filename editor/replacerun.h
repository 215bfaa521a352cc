// The replace run as a state machine: from what each search or replacement
// came to and the user's answer at each match shown, the next step of the run
// and the count of matches it reports at its end.
#pragma once

#include <cstdint>

enum class ReplaceAction {
    Search,       // start the control's search over [from, to] with the dialog's pattern
    SearchOn,     // go on with the control's search behind its last match
    Ask,          // select the match [match, match + length) and open the dialog on it
    Replace,      // replace the match with the dialog's replacement
    ReplaceRest,  // replace the match and every further one
    Finish,       // lay the control out, select [match, match + length) if select, report total
};

struct ReplaceStep {
    ReplaceAction action = ReplaceAction::Search;
    uint64_t from = 0, to = 0;       // Search
    uint64_t match = 0, length = 0;  // Ask, Replace, ReplaceRest, Finish
    bool select = false;             // Finish: a match or replacement was shown
};

// What a Search, SearchOn, Replace or ReplaceRest step came to.
struct ReplaceOutcome {
    enum Kind { Found, NotFound, Replaced, ReplacedRest, Failed } kind = NotFound;
    uint64_t at = 0;        // Found: the match; ReplacedRest: the last replacement
    bool counted = false;   // ReplacedRest: the control counted its search's matches
    uint64_t matches = 0;   // ReplacedRest: that count, the matches shown since it started included
};

// The user's answer to an Ask step.
struct ReplaceAnswer {
    enum Kind { Find, FindNext, Replace, ReplaceAll, Cancel } kind = Cancel;
    uint64_t from = 0, to = 0;        // Find: the range to search
    uint64_t patternLength = 0;       // Find, Replace: the pattern searched next
    uint64_t replacementLength = 0;   // Replace, ReplaceAll
};

class CReplaceRun {
public:
    // The run's first step: a search for patternLength bytes over [from, to].
    CReplaceRun(uint64_t from, uint64_t to, uint64_t patternLength);

    const ReplaceStep& step() const { return step_; }
    // Matches found in the run, those replaced by a ReplaceRest step included.
    uint64_t total() const { return total_; }

    // Each answers the next step. An event that does not fit the current step
    // (an answer while searching) is a caller's bug and changes nothing.
    const ReplaceStep& Outcome(const ReplaceOutcome& outcome);
    const ReplaceStep& Answer(const ReplaceAnswer& answer);

private:
    void Search(uint64_t from, uint64_t to);
    void Finish();

    ReplaceStep step_;
    uint64_t to_ = 0;             // the end of the range last searched
    uint64_t patternLength_ = 0;  // of the search in progress
    uint64_t nextPattern_ = 0;    // of the search after a Replace
    uint64_t replacement_ = 0;    // length of the replacement being written
    uint64_t total_ = 0;
    uint64_t series_ = 0;         // matches since the control's search last started
    bool haveLast_ = false;
    uint64_t last_ = 0, lastLength_ = 0;
};
