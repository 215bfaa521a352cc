// The hex control's navigation rules: one table of cases per key (with and
// without Shift), then the mouse gestures, the shift release, the wheel and
// the scroll bar. The page of every case has 4 offset digits, 16 bytes per
// line and 4 rows of 8 x 16 pixel cells.
#include "hexnav.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Offsets and pixel positions in the tables below are worked out by hand from these sizes, so
// changing either one invalidates the expected values, above all those of the mouse cases.
constexpr int kCellWidth = 8, kCellHeight = 16;
constexpr int kClientHeight = 4 * kCellHeight + 8;  // 4 whole rows and a part

// The second member of the selection is fixed at 0 and Show does not print it, so these tests
// would not notice a change to it. Start and end are given in the order the user made them: {3,
// 20, 10} is a range drawn backwards.
HexSelection Sel(uint32_t mode, uint64_t start, uint64_t end) { return {mode, 0, start, end}; }

HexNavState State(uint64_t size, uint64_t top, int area, HexSelection selection) {
    HexNavState st;
    st.open = true;
    st.size = size;
    // The width of 4 + 3 + 64 = 71 columns gives (71 - 4 - 3) / 4 = 16 bytes per line, and 72 / 16
    // leaves 4 whole rows. The 4 offset digits hold for sizes up to 0xFFFF, so a larger case would
    // shift the columns.
    RecomputeLayout(st.layout, size, size, kCellWidth * (4 + 3 + 4 * 16), kClientHeight, kCellWidth, kCellHeight);
    // Set after the layout is computed, because RecomputeLayout can itself move the top line to
    // keep the visible end of the data in view.
    st.layout.topLine = top;
    st.activeArea = area;
    st.selection = selection;
    st.cellWidth = kCellWidth;
    st.cellHeight = kCellHeight;
    st.clientHeight = kClientHeight;
    return st;
}

// The actions in the order the window carries them out, as one line.
std::string Describe(const HexNavActions& a) {
    // The words come out in a fixed order whatever the case, so an expected string must list them
    // as they are tested here. No action at all gives an empty string, which is how the tables
    // express that a key was ignored.
    std::string out;
    auto add = [&](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
    // The count decides whether there is anything to zero, so an offset left behind with a count
    // of 0 stays out of the text. "zero 10+11" means 11 bytes from offset 10, that is 10 to 20
    // inclusive.
    if (a.zeroCount) add("zero " + std::to_string(a.zeroOffset) + "+" + std::to_string(a.zeroCount));
    // The scroll box update and the scroll notification are separate: Home gives "box paint"
    // without "scrolled", while PageUp gives all three.
    if (a.scrolled) add("box");
    if (a.repaint) add("paint");
    // One notification prints as "scrolled" and several print with their number, so the wheel's
    // three line steps read "scrolled*3" and a lost or extra notification fails the comparison.
    if (a.scrollNotes == 1) add("scrolled");
    if (a.scrollNotes > 1) add("scrolled*" + std::to_string(a.scrollNotes));
    if (a.hover) add("hover " + std::to_string(a.hoverOffset));
    if (a.selectionChanged) add("selchanged");
    return out;
}

// Selections are compared as text so that a failed expectation prints mode, start and end in
// readable form.
std::string Show(const HexSelection& s) {
    char text[80];
    // The casts make the arguments match %llu on platforms where uint64_t is unsigned long. The
    // longest result, a 10-digit mode and two 20-digit offsets with the punctuation, takes 56
    // characters and a terminator, so 80 is enough.
    std::snprintf(text, sizeof text, "{%u, %llu, %llu}", unsigned(s.mode), static_cast<unsigned long long>(s.start),
                  static_cast<unsigned long long>(s.end));
    return text;
}

// One key press: the state before it, then the selection, top line and Describe text expected
// after it. In the hex area mode 1 is a caret on a byte's first digit and mode 2 on its second;
// mode 3 marks a range or a caret in the character area. A caret has start equal to end.
struct KeyCase {
    const char* what;
    bool shift;
    uint64_t size, top;
    int area;
    HexSelection before;
    HexSelection after;
    uint64_t topAfter;
    const char* actions;
};

// N is deduced from the array, so a new row in a table runs without a count to update. The active
// area and the gesture flag are not compared here; the gesture has its own test.
template <size_t N>
void RunKeyCases(HexNavKey key, const KeyCase (&cases)[N]) {
    for (const KeyCase& c : cases) {
        // Each case gets its own state, so the rows are independent and can be reordered.
        HexNavState st = State(c.size, c.top, c.area, c.before);
        const HexNavActions a = HexNavKeyDown(st, key, c.shift, false);
        EXPECT_EQ(Show(st.selection), Show(c.after)) << c.what;
        EXPECT_EQ(st.layout.topLine, c.topAfter) << c.what;
        EXPECT_EQ(Describe(a), c.actions) << c.what;
    }
}

// 100 bytes: lines 0 to 6, the last page starts at line 3 and ends with the
// append position at offset 100. 1000 bytes: lines 0 to 62, the last page at 59.

TEST(HexNav, Left) {
    const KeyCase cases[] = {
        {"first digit to the previous byte's second", false, 100, 0, 1, Sel(1, 5, 5), Sel(2, 4, 4), 0, "paint hover 4"},
        {"second digit to the first", false, 100, 0, 1, Sel(2, 5, 5), Sel(1, 5, 5), 0, "paint hover 5"},
        {"at offset 0", false, 100, 0, 1, Sel(1, 0, 0), Sel(1, 0, 0), 0, "paint hover 0"},
        {"at offset 0 in the character area", false, 100, 0, 2, Sel(3, 0, 0), Sel(1, 0, 0), 0, "paint hover 0"},
        {"character area", false, 100, 0, 2, Sel(3, 9, 9), Sel(3, 8, 8), 0, "paint hover 8"},
        {"a range works from its start", false, 100, 0, 1, Sel(3, 10, 20), Sel(2, 9, 9), 0, "paint hover 9"},
        {"off the top of the page: one line up", false, 100, 2, 1, Sel(1, 32, 32), Sel(2, 31, 31), 1,
         "box paint scrolled hover 31"},
        {"Shift: the end back one", true, 100, 0, 1, Sel(1, 10, 10), Sel(3, 10, 9), 0, "paint hover 9"},
        {"Shift at offset 0", true, 100, 0, 1, Sel(1, 0, 0), Sel(3, 0, 0), 0, "paint hover 0"},
        {"Shift from the append position: the last byte", true, 100, 3, 1, Sel(1, 100, 100), Sel(3, 100, 99), 3,
         "paint hover 99"},
        {"Shift off the top of the page: the end stays on it", true, 100, 2, 1, Sel(1, 32, 32), Sel(3, 32, 31), 1,
         "box paint scrolled hover 31"},
        {"Shift in the offset column starts in the hex area", true, 100, 0, 0, Sel(0, 16, 16), Sel(3, 16, 15), 0,
         "paint hover 15"},
    };
    RunKeyCases(HexNavKey::Left, cases);
}

TEST(HexNav, Right) {
    // Plain Right leaves a mode 3 range from behind its inclusive end, so 10 to 20 gives 21. The
    // plain caret may reach the append position, 100, while a shifted end stops at the last byte,
    // 99. Plain Right also scrolls one byte early: from top 0 the page holds 0 to 63, and arriving
    // at 63 already moves it, without a scroll notification. The shifted step to 64 does send one.
    const KeyCase cases[] = {
        {"first digit to the second", false, 100, 0, 1, Sel(1, 5, 5), Sel(2, 5, 5), 0, "paint hover 5"},
        {"second digit to the next byte", false, 100, 0, 1, Sel(2, 5, 5), Sel(1, 6, 6), 0, "paint hover 6"},
        {"character area", false, 100, 0, 2, Sel(3, 9, 9), Sel(3, 10, 10), 0, "paint hover 10"},
        {"a range in the hex area: behind its end", false, 100, 0, 1, Sel(3, 10, 20), Sel(1, 21, 21), 0,
         "paint hover 21"},
        {"mode 1 with a range: the end's second digit", false, 100, 0, 1, Sel(1, 10, 20), Sel(2, 20, 20), 0,
         "paint hover 20"},
        {"last byte's second digit to the append position", false, 100, 3, 1, Sel(2, 99, 99), Sel(1, 100, 100), 3,
         "paint hover 100"},
        {"character area onto the append position", false, 100, 3, 2, Sel(3, 99, 99), Sel(1, 100, 100), 3,
         "paint hover 100"},
        {"at the append position: nothing painted or reported", false, 100, 3, 1, Sel(1, 100, 100),
         Sel(1, 100, 100), 3, ""},
        {"behind the page's last byte but one: one line down", false, 100, 0, 1, Sel(2, 62, 62), Sel(1, 63, 63), 1,
         "box paint hover 63"},
        {"the last page does not scroll", false, 64, 0, 1, Sel(2, 62, 62), Sel(1, 63, 63), 0, "paint hover 63"},
        {"Shift: the end on one", true, 100, 0, 1, Sel(1, 10, 10), Sel(3, 10, 11), 0, "paint hover 11"},
        {"Shift at the last byte: a caret stays in mode 1", true, 100, 3, 1, Sel(1, 99, 99), Sel(1, 99, 99), 3,
         "paint hover 99"},
        {"Shift at the last byte: a range stays a range", true, 100, 3, 1, Sel(3, 90, 99), Sel(3, 90, 99), 3,
         "paint hover 99"},
        {"Shift from the append position: the last byte", true, 100, 3, 1, Sel(1, 100, 100), Sel(3, 100, 99), 3,
         "paint hover 99"},
        {"Shift off the bottom of the page: the end stays on it", true, 100, 0, 1, Sel(1, 63, 63), Sel(3, 63, 64),
         1, "box paint scrolled hover 64"},
    };
    RunKeyCases(HexNavKey::Right, cases);
}

TEST(HexNav, Up) {
    const KeyCase cases[] = {
        {"one line up", false, 100, 0, 1, Sel(1, 20, 20), Sel(1, 4, 4), 0, "paint hover 4"},
        {"on the first line the caret stays", false, 100, 0, 1, Sel(2, 5, 5), Sel(2, 5, 5), 0, "paint hover 5"},
        {"a range in the hex area: mode 1 from its start", false, 100, 0, 1, Sel(3, 20, 30), Sel(1, 4, 4), 0,
         "paint hover 4"},
        {"a range on the first line: only the mode", false, 100, 0, 1, Sel(3, 5, 30), Sel(1, 5, 30), 0,
         "paint hover 5"},
        {"character area keeps its mode", false, 100, 0, 2, Sel(3, 20, 20), Sel(3, 4, 4), 0, "paint hover 4"},
        {"above the page: one line up", false, 100, 2, 1, Sel(1, 33, 33), Sel(1, 17, 17), 1,
         "box paint scrolled hover 17"},
        {"Shift: the end one line up", true, 100, 0, 1, Sel(1, 40, 40), Sel(3, 40, 24), 0, "paint hover 24"},
        {"Shift on the first line: the end stays", true, 100, 0, 1, Sel(1, 5, 5), Sel(3, 5, 5), 0, "paint hover 5"},
        {"Shift above the page: one line up", true, 100, 2, 1, Sel(1, 33, 33), Sel(3, 33, 17), 1,
         "box paint scrolled hover 17"},
        {"Shift from the append position", true, 100, 3, 1, Sel(1, 100, 100), Sel(3, 100, 84), 3, "paint hover 84"},
    };
    RunKeyCases(HexNavKey::Up, cases);
}

TEST(HexNav, Down) {
    const KeyCase cases[] = {
        {"one line down", false, 100, 0, 1, Sel(1, 5, 5), Sel(1, 21, 21), 0, "paint hover 21"},
        {"a range in the hex area: mode 2 below its end", false, 100, 0, 1, Sel(3, 5, 10), Sel(2, 26, 26), 0,
         "paint hover 26"},
        {"past the size: the append position", false, 100, 3, 1, Sel(2, 90, 90), Sel(1, 100, 100), 3,
         "paint hover 100"},
        {"onto the last visible row: no scroll", false, 100, 0, 1, Sel(1, 34, 34), Sel(1, 50, 50), 0,
         "paint hover 50"},
        {"below the page: one line down", false, 100, 0, 1, Sel(1, 50, 50), Sel(1, 66, 66), 1,
         "box paint scrolled hover 66"},
        {"Shift: the end one line down", true, 100, 0, 1, Sel(1, 5, 5), Sel(3, 5, 21), 0, "paint hover 21"},
        {"Shift onto the row above the last: no scroll", true, 100, 0, 1, Sel(1, 18, 18), Sel(3, 18, 34), 0,
         "paint hover 34"},
        {"Shift onto the last visible row: one line down", true, 100, 0, 1, Sel(1, 34, 34), Sel(3, 34, 50), 1,
         "box paint scrolled hover 50"},
        {"Shift at most to the last byte", true, 100, 3, 1, Sel(1, 90, 90), Sel(3, 90, 99), 3,
         "box paint scrolled hover 99"},
    };
    RunKeyCases(HexNavKey::Down, cases);
}

TEST(HexNav, PageUp) {
    const KeyCase cases[] = {
        {"one page up, the caret stays", false, 1000, 10, 1, Sel(1, 200, 200), Sel(1, 200, 200), 7,
         "box paint scrolled"},
        {"near the start: to the start", false, 1000, 4, 1, Sel(1, 200, 200), Sel(1, 200, 200), 0,
         "box paint scrolled"},
        {"Shift: the end one page up", true, 1000, 10, 1, Sel(1, 200, 200), Sel(3, 200, 136), 7,
         "box paint scrolled hover 136"},
        {"Shift: the end not below 0", true, 1000, 0, 1, Sel(1, 40, 40), Sel(3, 40, 0), 0,
         "box paint scrolled hover 0"},
        {"Shift from the top row: the end stays on the page", true, 1000, 10, 1, Sel(1, 160, 160),
         Sel(3, 160, 96), 6, "box paint scrolled hover 96"},
    };
    RunKeyCases(HexNavKey::PageUp, cases);
}

TEST(HexNav, PageDown) {
    const KeyCase cases[] = {
        {"one page down, the caret stays", false, 1000, 10, 1, Sel(1, 200, 200), Sel(1, 200, 200), 13,
         "box paint scrolled"},
        {"not past the last page", false, 1000, 58, 1, Sel(1, 200, 200), Sel(1, 200, 200), 59, "box paint scrolled"},
        {"Shift: the end one page down", true, 1000, 10, 1, Sel(1, 170, 170), Sel(3, 170, 234), 13,
         "box paint scrolled hover 234"},
        {"Shift: the end at most the last byte", true, 1000, 59, 1, Sel(1, 990, 990), Sel(3, 990, 999), 59,
         "box paint scrolled hover 999"},
        {"Shift from the bottom row: the end stays on the page", true, 1000, 10, 1, Sel(1, 208, 208),
         Sel(3, 208, 272), 14, "box paint scrolled hover 272"},
    };
    RunKeyCases(HexNavKey::PageDown, cases);
}

TEST(HexNav, Home) {
    // Without Shift this is a pure view movement that leaves the caret at 500, off the page. The
    // scroll box is updated but no scroll notification is sent, unlike PageUp.
    const KeyCase cases[] = {
        {"to the top, the caret stays", false, 1000, 20, 1, Sel(1, 500, 500), Sel(1, 500, 500), 0, "box paint"},
        {"Shift: the end at 0", true, 1000, 20, 1, Sel(1, 500, 500), Sel(3, 500, 0), 0, "box paint hover 0"},
    };
    RunKeyCases(HexNavKey::Home, cases);
}

TEST(HexNav, End) {
    const KeyCase cases[] = {
        {"the last line at the bottom, the caret stays", false, 1000, 0, 1, Sel(1, 5, 5), Sel(1, 5, 5), 59,
         "box paint"},
        {"the last line on the page already: the view stays", false, 1000, 60, 1, Sel(1, 5, 5), Sel(1, 5, 5), 60,
         "box paint"},
        {"Shift: the end at the last byte", true, 1000, 0, 1, Sel(1, 5, 5), Sel(3, 5, 999), 59,
         "box paint hover 999"},
    };
    RunKeyCases(HexNavKey::End, cases);
}

TEST(HexNav, Delete) {
    // Delete overwrites with zeros and the caret moves on, so the size is the same for the next
    // key. Both ends of a range count, and the lower one gives the offset whichever way it was
    // drawn: 20 to 10 zeros 10 + 11 bytes. The caret then follows the early scroll of plain Right,
    // which is why landing on 63 moves the page. No hover is reported.
    const KeyCase cases[] = {
        {"the byte at the caret, the caret behind it", false, 100, 0, 1, Sel(1, 5, 5), Sel(1, 6, 6), 0,
         "zero 5+1 paint"},
        {"the last byte: the caret at the append position", false, 100, 3, 1, Sel(2, 99, 99), Sel(1, 100, 100), 3,
         "zero 99+1 paint"},
        {"at the append position: nothing", false, 100, 3, 1, Sel(1, 100, 100), Sel(1, 100, 100), 3, ""},
        {"a range as a whole", false, 100, 0, 1, Sel(3, 10, 20), Sel(1, 21, 21), 0, "zero 10+11 paint"},
        {"a range made backwards: the caret behind it", false, 100, 0, 1, Sel(3, 20, 10), Sel(1, 21, 21), 0,
         "zero 10+11 paint"},
        {"character area: mode 2, then a byte right", false, 100, 0, 2, Sel(3, 9, 9), Sel(2, 10, 10), 0,
         "zero 9+1 paint"},
        {"the caret leaving the page: one line down", false, 100, 0, 1, Sel(1, 62, 62), Sel(1, 63, 63), 1,
         "zero 62+1 box paint"},
        {"with Shift the same", true, 100, 0, 1, Sel(1, 5, 5), Sel(1, 6, 6), 0, "zero 5+1 paint"},
        {"no data", false, 0, 0, 1, Sel(1, 0, 0), Sel(1, 0, 0), 0, ""},
    };
    RunKeyCases(HexNavKey::Delete, cases);
}

TEST(HexNav, Backspace) {
    // The byte zeroed is the one under the caret, not the one before it, and the caret then moves
    // back. At offset 0 the byte is still zeroed though the caret cannot move, and at 100 there is
    // no byte to zero, so the move is all that happens. A range is left untouched, unlike with
    // Delete.
    const KeyCase cases[] = {
        {"the byte at the caret, then one digit left", false, 100, 0, 1, Sel(1, 5, 5), Sel(2, 4, 4), 0,
         "zero 5+1 paint"},
        {"from a second digit also to the previous byte", false, 100, 0, 1, Sel(2, 5, 5), Sel(2, 4, 4), 0,
         "zero 5+1 paint"},
        {"not with a range", false, 100, 0, 1, Sel(3, 5, 8), Sel(3, 5, 8), 0, ""},
        {"at offset 0", false, 100, 0, 1, Sel(1, 0, 0), Sel(1, 0, 0), 0, "zero 0+1 paint"},
        {"at the append position only the move", false, 100, 3, 1, Sel(1, 100, 100), Sel(2, 99, 99), 3, "paint"},
        {"character area", false, 100, 0, 2, Sel(3, 9, 9), Sel(1, 8, 8), 0, "zero 9+1 paint"},
        {"with Shift the same", true, 100, 0, 1, Sel(1, 5, 5), Sel(2, 4, 4), 0, "zero 5+1 paint"},
    };
    RunKeyCases(HexNavKey::Backspace, cases);
}

// Both guards are tried with each key, shifted and plain, from a state where most keys would
// otherwise visibly change something.
TEST(HexNav, KeysDoNothingWithCtrlOrWithoutASource) {
    const HexNavKey keys[] = {HexNavKey::Left,   HexNavKey::Right,    HexNavKey::Up,   HexNavKey::Down,
                              HexNavKey::PageUp, HexNavKey::PageDown, HexNavKey::Home, HexNavKey::End,
                              HexNavKey::Delete, HexNavKey::Backspace};
    for (const HexNavKey key : keys) {
        for (const bool shift : {false, true}) {
            HexNavState st = State(1000, 10, 1, Sel(1, 200, 200));
            EXPECT_EQ(Describe(HexNavKeyDown(st, key, shift, true)), "") << int(key);
            // The same state is reused after the Ctrl press, so the checks below cover both calls:
            // a change made by either one would still show in the selection, the top line or the
            // gesture flag.
            st.open = false;
            EXPECT_EQ(Describe(HexNavKeyDown(st, key, shift, false)), "") << int(key);
            EXPECT_EQ(Show(st.selection), Show(Sel(1, 200, 200)));
            EXPECT_EQ(st.layout.topLine, 10u);
            EXPECT_FALSE(st.shiftGesture);
        }
    }
}

// While Shift is held the selection may run backwards, and no selection change is reported. The
// release puts it in order and sends that report once.
TEST(HexNav, ShiftKeysMakeAGestureThatTheShiftReleaseEnds) {
    struct Case {
        const char* what;
        uint64_t size;
        HexSelection during;
        HexSelection after;
    };
    // A range anchored at the append position has no byte there to include, so {3, 100, 99}
    // becomes {1, 99, 100} with the size as its end. With no data, stale offsets such as 0 to 5
    // collapse to a caret at 0.
    const Case cases[] = {
        {"a backward selection is ordered", 100, Sel(3, 10, 7), Sel(3, 7, 10)},
        {"a caret at the last byte stays", 100, Sel(1, 99, 99), Sel(1, 99, 99)},
        {"a range to the append position ends there in mode 1", 100, Sel(3, 100, 99), Sel(1, 99, 100)},
        {"no data", 0, Sel(3, 0, 5), Sel(1, 0, 0)},
    };
    for (const Case& c : cases) {
        HexNavState st = State(c.size, 0, 1, c.during);
        // The flag is set by hand so that a selection can be tried directly, without finding the
        // keys that lead to it. HexNavShiftUp does nothing while the flag is off, as the second
        // release below shows.
        st.shiftGesture = true;
        EXPECT_EQ(Describe(HexNavShiftUp(st)), "paint selchanged") << c.what;
        EXPECT_EQ(Show(st.selection), Show(c.after)) << c.what;
        EXPECT_FALSE(st.shiftGesture) << c.what;
        EXPECT_EQ(Describe(HexNavShiftUp(st)), "") << c.what << ": a second release";
    }

    // A shifted step starts the gesture; Delete and Backspace with Shift do not.
    HexNavState st = State(100, 0, 1, Sel(1, 10, 10));
    // The three key presses share one state, so their order matters: Delete must be tried while
    // the flag is still off, and the plain Left after the shifted one has set it.
    HexNavKeyDown(st, HexNavKey::Delete, true, false);
    EXPECT_FALSE(st.shiftGesture);
    HexNavKeyDown(st, HexNavKey::Left, true, false);
    EXPECT_TRUE(st.shiftGesture);
    HexNavKeyDown(st, HexNavKey::Left, false, false);  // a plain step inside it
    EXPECT_TRUE(st.shiftGesture);
}

// A point inside the cell of a column and row.
int X(int column) { return column * kCellWidth + 1; }
// The extra pixel keeps the point off the cell's border. Rows count from the top of the view, so
// the data line is this row plus the top line.
int Y(int row) { return row * kCellHeight + 1; }
// Columns of byte i of a line (4 offset digits, 16 bytes per line).
int HexColumn(int i) { return 6 + 3 * i; }
// Byte 0 is at column 55 and byte 9 at 64. These helpers use the fixed page of the tests and not
// the layout of the state, so they are valid just for 4 offset digits and 16 bytes per line.
int CharColumn(int i) { return 4 + 3 * 16 + 3 + i; }

// Like KeyCase, but with a point in client pixels and with the active area checked afterwards,
// since a button press can change it. The press and release tests do not pass the button member
// on.
struct MouseCase {
    const char* what;
    uint64_t size, top;
    int area;
    HexSelection before;
    int x, y;
    bool button;  // the left button held (mouse moves)
    HexSelection after;
    int areaAfter;
    uint64_t topAfter;
    const char* actions;
};

// The gesture is a callable that receives the state by reference, changes it and returns the
// actions, so press, move and release share these checks.
template <size_t N, typename Gesture>
void RunMouseCases(const MouseCase (&cases)[N], Gesture gesture) {
    for (const MouseCase& c : cases) {
        HexNavState st = State(c.size, c.top, c.area, c.before);
        const HexNavActions a = gesture(st, c);
        EXPECT_EQ(Show(st.selection), Show(c.after)) << c.what;
        EXPECT_EQ(st.activeArea, c.areaAfter) << c.what;
        EXPECT_EQ(st.layout.topLine, c.topAfter) << c.what;
        EXPECT_EQ(Describe(a), c.actions) << c.what;
    }
}

TEST(HexNav, ButtonDown) {
    const MouseCase cases[] = {
        {"a first digit", 100, 0, 2, Sel(3, 50, 60), X(HexColumn(5)), Y(0), true, Sel(1, 5, 5), 1, 0, "paint"},
        {"a second digit", 100, 0, 0, Sel(1, 50, 50), X(HexColumn(5) + 1), Y(0), true, Sel(2, 5, 5), 1, 0, "paint"},
        {"the space after a pair", 100, 0, 0, Sel(1, 50, 50), X(HexColumn(5) + 2), Y(0), true, Sel(0, 5, 5), 1, 0,
         "paint"},
        {"a character", 100, 0, 1, Sel(1, 50, 50), X(CharColumn(9)), Y(0), true, Sel(3, 9, 9), 2, 0, "paint"},
        {"the offset column: the line's start", 100, 0, 1, Sel(1, 50, 50), X(1), Y(2), true, Sel(0, 32, 32), 0, 0,
         "paint"},
        {"a row on a scrolled page", 100, 2, 1, Sel(1, 5, 5), X(HexColumn(5)), Y(1), true, Sel(1, 53, 53), 1, 2,
         "paint"},
        {"behind the data: the append position", 100, 3, 1, Sel(1, 5, 5), X(CharColumn(10)), Y(3), true,
         Sel(1, 100, 100), 2, 3, "paint"},
        {"no data", 0, 0, 1, Sel(3, 0, 5), X(HexColumn(5)), Y(0), true, Sel(1, 0, 0), 1, 0, "paint"},
    };
    RunMouseCases(cases, [](HexNavState& st, const MouseCase& c) { return HexNavButtonDown(st, c.x, c.y); });
}

TEST(HexNav, MouseMove) {
    // A drag near an edge uses the offset under the pointer before the page scrolls. At y = 5 with
    // top 2 that is 32 + 5 = 37, and the top then goes to 1; scrolling first would have given 21.
    // The hover offset is not limited to the data, hence 106 for 100 bytes. A drag that began in
    // the offset column turns into a range but keeps its end, so nothing is painted.
    const MouseCase cases[] = {
        {"without the button only the hover", 100, 0, 1, Sel(1, 5, 5), X(HexColumn(6)), Y(0), false, Sel(1, 5, 5),
         1, 0, "hover 6"},
        {"a drag moves the end", 100, 0, 1, Sel(1, 5, 5), X(HexColumn(9)), Y(1), true, Sel(3, 5, 25), 1, 0,
         "paint hover 25"},
        {"a drag left of the hex area takes its first column", 100, 0, 2, Sel(3, 40, 40), X(1), Y(1), true,
         Sel(3, 40, 16), 2, 0, "paint hover 16"},
        {"a drag from the offset column: a range, the end stays", 100, 0, 0, Sel(0, 32, 32), X(HexColumn(8)), Y(2),
         true, Sel(3, 32, 32), 0, 0, "hover 40"},
        {"a drag behind the data: only the hover", 100, 3, 1, Sel(1, 50, 50), X(CharColumn(10)), Y(3), true,
         Sel(1, 50, 50), 1, 3, "hover 106"},
        {"near the bottom edge: one line down", 100, 0, 1, Sel(1, 5, 5), X(HexColumn(5)), kClientHeight - 9, true,
         Sel(3, 5, 53), 1, 1, "box paint scrolled hover 53"},
        {"near the top edge: one line up", 100, 2, 1, Sel(1, 40, 40), X(HexColumn(5)), 5, true, Sel(3, 40, 37), 1,
         1, "box paint scrolled hover 37"},
        {"near the top edge of the first page: no scroll", 100, 0, 1, Sel(1, 40, 40), X(HexColumn(5)), 5, true,
         Sel(3, 40, 5), 1, 0, "paint hover 5"},
        {"no data: the caret at 0 is painted", 0, 0, 1, Sel(3, 0, 5), X(HexColumn(5)), Y(0), false, Sel(1, 0, 0), 1,
         0, "paint"},
    };
    RunMouseCases(cases,
                  [](HexNavState& st, const MouseCase& c) { return HexNavMouseMove(st, c.x, c.y, c.button); });
}

TEST(HexNav, ButtonUp) {
    // The release point sets the final end before the selection is ordered: 60 to 30 released at
    // 16 + 4 = 20 becomes 20 to 60. Behind the data the end is the size itself in mode 1, so {1,
    // 50, 100} covers up to the last byte. This is where the mouse reports the selection change.
    const MouseCase cases[] = {
        {"a backward drag is ordered", 100, 0, 1, Sel(3, 60, 30), X(HexColumn(4)), Y(1), false, Sel(3, 20, 60), 1, 0,
         "paint selchanged"},
        {"behind the data: the end at the size in mode 1", 100, 3, 1, Sel(3, 50, 99), X(CharColumn(10)), Y(3), false,
         Sel(1, 50, 100), 1, 3, "paint selchanged"},
        {"the last byte alone stays selected", 100, 3, 2, Sel(3, 99, 99), X(CharColumn(3)), Y(3), false,
         Sel(3, 99, 99), 2, 3, "paint selchanged"},
        {"a click behind the data", 100, 3, 1, Sel(1, 100, 100), X(CharColumn(10)), Y(3), false, Sel(1, 100, 100), 1,
         3, "paint selchanged"},
        {"no data", 0, 0, 1, Sel(3, 0, 5), X(HexColumn(5)), Y(0), false, Sel(1, 0, 0), 1, 0, "paint selchanged"},
    };
    RunMouseCases(cases, [](HexNavState& st, const MouseCase& c) { return HexNavButtonUp(st, c.x, c.y); });
}

TEST(HexNav, MouseGesturesNeedASource) {
    // One closed state goes through all the calls, so the final comparison shows that none of them
    // touched the selection.
    HexNavState st = State(100, 0, 1, Sel(1, 5, 5));
    st.open = false;
    EXPECT_EQ(Describe(HexNavButtonDown(st, X(HexColumn(9)), Y(1))), "");
    EXPECT_EQ(Describe(HexNavMouseMove(st, X(HexColumn(9)), Y(1), true)), "");
    EXPECT_EQ(Describe(HexNavButtonUp(st, X(HexColumn(9)), Y(1))), "");
    EXPECT_EQ(Describe(HexNavWheel(st, 120)), "");
    EXPECT_EQ(Describe(HexNavScroll(st, int(HexScroll::LineDown), 0, 0, 0)), "");
    EXPECT_EQ(Show(st.selection), Show(Sel(1, 5, 5)));
}

TEST(HexNav, WheelAndScrollBar) {
    // A wheel value of 0 in a row selects the scroll bar path instead. Neither path may move the
    // caret, which is why the selection is checked against its starting value.
    struct Case {
        const char* what;
        uint64_t top;
        int wheel;   // 0: the scroll bar action instead
        int action;
        uint64_t topAfter;
        const char* actions;
    };
    const Case cases[] = {
        {"wheel up: three lines, one notification each", 10, 120, 0, 7, "box paint scrolled*3"},
        {"wheel down", 10, -120, 0, 13, "box paint scrolled*3"},
        {"wheel up near the start", 1, 1, 0, 0, "box paint scrolled*3"},
        {"line down", 10, 0, int(HexScroll::LineDown), 11, "box paint scrolled"},
        {"page up", 10, 0, int(HexScroll::PageUp), 7, "box paint scrolled"},
        {"thumb at the end: the last page", 10, 0, int(HexScroll::ThumbTrack), 59, "box paint scrolled"},
        {"another action: no move, still reported", 10, 0, 8, 10, "box paint scrolled"},
    };
    for (const Case& c : cases) {
        HexNavState st = State(1000, c.top, 1, Sel(1, 5, 5));
        const HexNavActions a = c.wheel ? HexNavWheel(st, c.wheel) : HexNavScroll(st, c.action, 62, 62, 4);
        EXPECT_EQ(st.layout.topLine, c.topAfter) << c.what;
        EXPECT_EQ(Describe(a), c.actions) << c.what;
        EXPECT_EQ(Show(st.selection), Show(Sel(1, 5, 5))) << c.what;
    }
}

TEST(HexNav, TypingMovesTheCaretAsRightDoes) {
    // Typing's step keeps the view on the caret but leaves painting to the typing.
    HexNavState st = State(100, 0, 1, Sel(2, 62, 62));
    // The paint comes from the scroll that landing on 63 causes. No hover is reported, where the
    // Right key gives "box paint hover 63" for the same step.
    EXPECT_EQ(Describe(HexNavCaretRight(st)), "box paint");
    EXPECT_EQ(Show(st.selection), Show(Sel(1, 63, 63)));
    EXPECT_EQ(st.layout.topLine, 1u);
    st = State(100, 3, 1, Sel(2, 100, 100));
    // At the append position the caret has nowhere to go, yet its mode still returns from 2 to 1.
    // That change yields no action.
    EXPECT_EQ(Describe(HexNavCaretRight(st)), "");
    EXPECT_EQ(Show(st.selection), Show(Sel(1, 100, 100)));
}

}  // namespace
