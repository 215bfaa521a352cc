// The replace run's steps: each case starts a run, feeds it the outcomes and
// answers of one session at the dialog, and checks every step and the count.
#include "replacerun.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace {

using Event = std::variant<ReplaceOutcome, ReplaceAnswer>;

// Outcomes.
Event Found(uint64_t at) { return ReplaceOutcome{ReplaceOutcome::Found, at}; }
Event NotFound() { return ReplaceOutcome{ReplaceOutcome::NotFound}; }
Event Replaced() { return ReplaceOutcome{ReplaceOutcome::Replaced}; }
// The count runs from the start of the current search, so it includes matches already shown there,
// and it carries meaning only when counted is true. The run selects the match at last when it
// finishes.
Event RestReplaced(uint64_t last, bool counted, uint64_t matches) {
    return ReplaceOutcome{ReplaceOutcome::ReplacedRest, last, counted, matches};
}
Event Failed() { return ReplaceOutcome{ReplaceOutcome::Failed}; }
// Answers.
Event Find(uint64_t from, uint64_t to, uint64_t pattern) {
    return ReplaceAnswer{ReplaceAnswer::Find, from, to, pattern};
}
Event Next() { return ReplaceAnswer{ReplaceAnswer::FindNext}; }
// Pattern and replacement are lengths, not contents. The two zeros fill the range fields, which
// only a Find answer uses: after a replace the run works out the next range itself.
Event Yes(uint64_t pattern, uint64_t replacement) {
    return ReplaceAnswer{ReplaceAnswer::Replace, 0, 0, pattern, replacement};
}
// No pattern length goes along, so the Rest step must take the length of the match on show: All(3)
// at a match of length 2 leads to Rest(8, 2).
Event All(uint64_t replacement) { return ReplaceAnswer{ReplaceAnswer::ReplaceAll, 0, 0, 0, replacement}; }
Event Cancel() { return ReplaceAnswer{ReplaceAnswer::Cancel}; }

// Expected steps.
ReplaceStep Search(uint64_t from, uint64_t to) { return {ReplaceAction::Search, from, to}; }
ReplaceStep SearchOn() { return {ReplaceAction::SearchOn}; }
ReplaceStep Ask(uint64_t match, uint64_t length) { return {ReplaceAction::Ask, 0, 0, match, length}; }
ReplaceStep Replace(uint64_t match, uint64_t length) { return {ReplaceAction::Replace, 0, 0, match, length}; }
ReplaceStep Rest(uint64_t match, uint64_t length) { return {ReplaceAction::ReplaceRest, 0, 0, match, length}; }
ReplaceStep Finish() { return {ReplaceAction::Finish}; }
// Ends the run with a match selected. The length is the pattern's while the match still stands and
// the replacement's once it was replaced: at 10, a cancel gives (10, 3), and replacing 3 by 5
// gives (10, 5).
ReplaceStep Finish(uint64_t match, uint64_t length) { return {ReplaceAction::Finish, 0, 0, match, length, true}; }

// The fields a step's action uses.
void ExpectStep(const ReplaceStep& got, const ReplaceStep& want, size_t index) {
    SCOPED_TRACE(testing::Message() << "after event " << index);
    // An ASSERT leaves only this helper, not the calling test. That is enough to keep the fields
    // of two different actions from being compared.
    ASSERT_EQ(int(got.action), int(want.action));
    // Fields the action does not use are left unchecked, so the run may keep old values in them.
    switch (want.action) {
    case ReplaceAction::Search:
        EXPECT_EQ(got.from, want.from);
        EXPECT_EQ(got.to, want.to);
        break;
    case ReplaceAction::SearchOn: break;
    case ReplaceAction::Finish:
        EXPECT_EQ(got.select, want.select);
        // Without a selection, match and length mean nothing. With one, they are checked the same
        // way as for Ask, Replace and ReplaceRest.
        if (!want.select) break;
        [[fallthrough]];
    default:
        EXPECT_EQ(got.match, want.match);
        EXPECT_EQ(got.length, want.length);
    }
}

// The first three numbers start the run, each event is paired with the step it must lead to, and
// total is the count after the last event.
struct Case {
    const char* name;
    uint64_t from, to, pattern;
    std::vector<std::pair<Event, ReplaceStep>> events;
    uint64_t total;
};

// The total counts matches shown, replaced or not, across the searches of one run. A counted
// replace all lifts the current search's share to the reported number if that is larger. One match
// from an earlier search and a report of 4 give 1 + 4 = 5, while two matches shown and a report of
// 1 stay at 2.
TEST(ReplaceRun, StepsAndCounts) {
    // After a replace the search starts behind the new data and its end moves by the difference in
    // length. Replacing 3 by 5 at 10 in a range up to 99 gives 10 + 5 = 15 and 99 + 2 = 101;
    // replacing 4 by 1 at 40 up to 50 gives 41 and 47. The end never drops below the start: 4 by 2
    // at 10 up to 11 would end at 9, so it becomes 12.
    const Case cases[] = {
        {"nothing found", 0, 99, 3, {{NotFound(), Finish()}}, 0},
        {"cancelled at the first match", 0, 99, 3, {{Found(10), Ask(10, 3)}, {Cancel(), Finish(10, 3)}}, 1},
        {"find next until the end",
         0, 99, 3,
         {{Found(10), Ask(10, 3)}, {Next(), SearchOn()}, {Found(20), Ask(20, 3)}, {Next(), SearchOn()},
          {NotFound(), Finish(20, 3)}},
         2},
        {"replace one: the search goes on behind it, the range's end moved by the growth",
         0, 99, 3,
         {{Found(10), Ask(10, 3)}, {Yes(3, 5), Replace(10, 3)}, {Replaced(), Search(15, 101)},
          {NotFound(), Finish(10, 5)}},
         1},
        {"replace one that shrinks the data",
         5, 50, 4,
         {{Found(40), Ask(40, 4)}, {Yes(4, 1), Replace(40, 4)}, {Replaced(), Search(41, 47)},
          {Found(44), Ask(44, 4)}, {Cancel(), Finish(44, 4)}},
         2},
        {"a match reaching past the range's end: the search ends behind the replacement",
         0, 11, 4,
         {{Found(10), Ask(10, 4)}, {Yes(4, 2), Replace(10, 4)}, {Replaced(), Search(12, 12)},
          {NotFound(), Finish(10, 2)}},
         1},
        {"replace with a new pattern length from the dialog",
         0, 99, 3,
         {{Found(0), Ask(0, 3)}, {Yes(6, 3), Replace(0, 3)}, {Replaced(), Search(3, 99)}, {Found(30), Ask(30, 6)},
          {Next(), SearchOn()}, {NotFound(), Finish(30, 6)}},
         2},
        {"replace all adds the control's further matches",
         0, 99, 2,
         {{Found(4), Ask(4, 2)}, {Next(), SearchOn()}, {Found(8), Ask(8, 2)}, {All(3), Rest(8, 2)},
          {RestReplaced(60, true, 5), Finish(60, 3)}},
         5},
        {"replace all after a replace counts from the search it started",
         0, 99, 2,
         {{Found(4), Ask(4, 2)}, {Yes(2, 2), Replace(4, 2)}, {Replaced(), Search(6, 99)}, {Found(9), Ask(9, 2)},
          {All(2), Rest(9, 2)}, {RestReplaced(70, true, 4), Finish(70, 2)}},
         5},
        {"replace all without a count keeps the matches shown",
         0, 99, 2,
         {{Found(4), Ask(4, 2)}, {All(1), Rest(4, 2)}, {RestReplaced(4, false, 0), Finish(4, 1)}},
         1},
        {"a count below the matches shown adds nothing",
         0, 99, 2,
         {{Found(4), Ask(4, 2)}, {Next(), SearchOn()}, {Found(6), Ask(6, 2)}, {All(1), Rest(6, 2)},
          {RestReplaced(6, true, 1), Finish(6, 1)}},
         2},
        {"a failed replace ends the run on the match",
         0, 99, 3,
         {{Found(10), Ask(10, 3)}, {Yes(3, 3), Replace(10, 3)}, {Failed(), Finish(10, 3)}},
         1},
        {"a failed replace all ends the run on the match",
         0, 99, 3,
         {{Found(10), Ask(10, 3)}, {All(3), Rest(10, 3)}, {Failed(), Finish(10, 3)}},
         1},
        {"find starts a new search over the dialog's range",
         0, 99, 3,
         {{Found(10), Ask(10, 3)}, {Find(50, 80, 2), Search(50, 80)}, {Found(60), Ask(60, 2)},
          {Yes(2, 2), Replace(60, 2)}, {Replaced(), Search(62, 80)}, {NotFound(), Finish(60, 2)}},
         2},
        {"find with nothing to search ends the run",
         0, 99, 3,
         {{Found(10), Ask(10, 3)}, {Find(0, 0, 0), Search(0, 0)}, {Found(5), Finish(10, 3)}},
         1},
        {"an empty pattern ends the run whatever the search found", 0, 99, 0, {{Found(5), Finish()}}, 0},
        {"a stopped search ends the run where it was",
         0, 99, 1,
         {{Found(1), Ask(1, 1)}, {Next(), SearchOn()}, {NotFound(), Finish(1, 1)}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first search is ready as soon as the run is constructed, before it has been fed
        // anything.
        CReplaceRun run(c.from, c.to, c.pattern);
        ExpectStep(run.step(), Search(c.from, c.to), 0);
        for (size_t i = 0; i < c.events.size(); ++i) {
            const auto& [event, want] = c.events[i];
            // The variant's type picks the entry point: outcomes report what a search or replace
            // did, answers what the user chose at the dialog.
            const ReplaceStep& got = std::holds_alternative<ReplaceOutcome>(event)
                                         ? run.Outcome(std::get<ReplaceOutcome>(event))
                                         : run.Answer(std::get<ReplaceAnswer>(event));
            ExpectStep(got, want, i + 1);
            // The step stays readable after the event that produced it, and reading it must not
            // move the run on.
            ExpectStep(run.step(), want, i + 1);
        }
        EXPECT_EQ(run.total(), c.total);
    }
}

}  // namespace
