// Tip lines of the tips file: skipped lines, line ends, length, wrap-around.
#include "tips.h"

#include <gtest/gtest.h>

namespace {

// Position is where reading starts, and next is the position to pass in for the tip after this
// one.
struct TipCase {
    const char* what;
    std::string contents;
    uint64_t position;
    std::string tip;
    uint64_t next;
};

}  // namespace

TEST(Tips, NextTipFromPosition) {
    const std::string file = "; comment\n indented\n\tTabbed\n\nfirst\r\nsecond\n;\nlast";
    // Both offsets are line starts, just behind the line feed that ends the tip before. Searching
    // for ";\nlast" finds the lone semicolon line and not the comment at the top.
    const uint64_t afterFirst = file.find("second"), afterSecond = file.find(";\nlast");
    // The CR of a line end belongs neither to the tip nor to a line of its own: in "\r\n
    // \r\ntip\r\n" the lines take 2, 3 and 5 bytes, so next is 10. At or past the end, reading
    // wraps to the start.
    const TipCase cases[] = {
        {"skips comments, blanks, tabs and empty lines", file, 0, "first", afterFirst},
        {"continues after the previous tip", file, afterFirst, "second", afterSecond},
        {"a last line without line end is a tip", file, afterSecond, "last", file.size()},
        {"after the last tip, the first again", file, file.size(), "first", afterFirst},
        {"a position past the end reads from the start", file, file.size() + 100, "first", afterFirst},
        {"inside a line, its rest is a line", file, file.find("irst"), "irst", afterFirst},
        {"a CR LF empty line is skipped", "\r\n \r\ntip\r\n", 0, "tip", 10},
        {"a lone line feed is no tip", "\n\nx", 0, "x", 3},
    };
    for (const TipCase& c : cases) {
        auto tip = NextTip(c.contents, c.position);
        // The result is dereferenced below, so a missing tip must end the test here.
        ASSERT_TRUE(tip) << c.what;
        EXPECT_EQ(tip->text, c.tip) << c.what;
        EXPECT_EQ(tip->next, c.next) << c.what;
    }
}

TEST(Tips, LongLinesAreCutAt999Characters) {
    // One line is exactly at the limit and must stay whole; the other is three characters over it.
    const std::string exact(kMaxTipLength, 'a'), longer = std::string(kMaxTipLength, 'b') + "cut";
    const std::string file = exact + "\n" + longer + "\nnext\n";
    auto first = NextTip(file, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, exact);
    auto second = NextTip(file, first->next);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text, std::string(kMaxTipLength, 'b'));
    auto third = NextTip(file, second->next);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->text, "next");  // the cut part is not a tip of its own
}

TEST(Tips, ContentsWithoutTipGiveNone) {
    // The wrap-around must stop after one pass, or contents without a tip would be searched
    // forever. Position 1 also starts inside a line: the rest of "; only" begins with a space and
    // is still no tip.
    for (const char* contents : {"", "\n", "; only\n  comments\n\t\n", "\r\n\r\n"}) {
        for (uint64_t position : {uint64_t(0), uint64_t(1), uint64_t(1000)})
            EXPECT_FALSE(NextTip(contents, position)) << '"' << contents << "\" at " << position;
    }
}

TEST(Tips, WhichLinesAreTips) {
    EXPECT_TRUE(IsTipLine("x"));
    EXPECT_TRUE(IsTipLine("Tip; with a semicolon"));
    // The first character alone decides, so text behind a space, tab, line feed or semicolon does
    // not help.
    for (const char* line : {"", " x", "\tx", "\nx", ";x"}) EXPECT_FALSE(IsTipLine(line)) << line;
}
