// The steps of the replace run and its count of matches.
#include "replacerun.h"

#include <cassert>

CReplaceRun::CReplaceRun(uint64_t from, uint64_t to, uint64_t patternLength) : patternLength_(patternLength) {
    Search(from, to);
}

void CReplaceRun::Search(uint64_t from, uint64_t to) {
    // The end is kept outside the step because Ask overwrites the step's range, and a later
    // Replace still needs it.
    to_ = to;
    step_ = ReplaceStep{ReplaceAction::Search, from, to};
}

void CReplaceRun::Finish() {
    step_ = ReplaceStep{ReplaceAction::Finish};
    step_.select = haveLast_;
    step_.match = last_;
    step_.length = lastLength_;
}

const ReplaceStep& CReplaceRun::Outcome(const ReplaceOutcome& outcome) {
    switch (step_.action) {
    case ReplaceAction::Search:
    case ReplaceAction::SearchOn:
        // An empty pattern ends the run whatever the search answered.
        if (outcome.kind != ReplaceOutcome::Found || patternLength_ < 1) {
            Finish();
            break;
        }
        ++total_;
        // total_ runs through the whole run, while series_ starts again with each new search, so
        // that a final ReplaceRest can tell which matches are already counted.
        ++series_;
        haveLast_ = true;
        last_ = outcome.at;
        lastLength_ = patternLength_;
        step_ = ReplaceStep{ReplaceAction::Ask, 0, 0, outcome.at, patternLength_};
        break;
    case ReplaceAction::Replace: {
        if (outcome.kind != ReplaceOutcome::Replaced) {
            Finish();
            break;
        }
        // last_ stays where the match began, which is now the start of the replacement; only the
        // length changes.
        lastLength_ = replacement_;
        // The search goes on behind the replacement, never inside it, to the
        // range's end as moved by the change in length.
        const uint64_t match = step_.match;
        const uint64_t end = match + step_.length;
        const uint64_t after = match + replacement_;
        patternLength_ = nextPattern_;
        series_ = 0;
        // With a match at 100 of length 3, a replacement of 5 and an end of 200, the search goes
        // on over [105, 202]. If the match reached past the old end, the range is empty instead of
        // wrapping below zero.
        Search(after, to_ >= end ? to_ - end + after : after);
        break;
    }
    case ReplaceAction::ReplaceRest:
        if (outcome.kind == ReplaceOutcome::ReplacedRest) {
            // The control's count includes the matches already shown: with total_ 4, series_ 2 and
            // 7 counted, 5 are added and the total is 9.
            if (outcome.counted && outcome.matches >= series_) total_ += outcome.matches - series_;
            last_ = outcome.at;
            lastLength_ = replacement_;
        }
        Finish();
        break;
    default:
        assert(!"an outcome while no step is under way");
        break;
    }
    return step_;
}

const ReplaceStep& CReplaceRun::Answer(const ReplaceAnswer& answer) {
    if (step_.action != ReplaceAction::Ask) {
        assert(!"an answer while no match is shown");
        return step_;
    }
    switch (answer.kind) {
    case ReplaceAnswer::Find:
        patternLength_ = answer.patternLength;
        // A new search starts the control's count afresh, so the series must too; FindNext
        // continues the old search and keeps it.
        series_ = 0;
        Search(answer.from, answer.to);
        break;
    case ReplaceAnswer::FindNext:
        step_.action = ReplaceAction::SearchOn;
        break;
    case ReplaceAnswer::Replace:
        nextPattern_ = answer.patternLength;
        replacement_ = answer.replacementLength;
        // Only the action changes: Outcome later reads the match and length that Ask left in the
        // step.
        step_.action = ReplaceAction::Replace;
        break;
    case ReplaceAnswer::ReplaceAll:
        replacement_ = answer.replacementLength;
        step_.action = ReplaceAction::ReplaceRest;
        break;
    case ReplaceAnswer::Cancel:
        Finish();
        break;
    }
    return step_;
}
