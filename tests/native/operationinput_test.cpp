// The value and fill dialogs' typing filters.
#include "operationinput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OperationInput, ValueFilter) {
    struct Case {
        const char* typed;
        size_t caret;
        const char* text;
        size_t newCaret;
        bool beep;
    } cases[] = {
        {"ff", 2, "FF", 2, false},
        {"-1", 2, "-1", 2, false},          // the sign in front is typed too
        {"1-", 2, "1", 1, true},            // but nowhere else
        {"--1", 2, "-1", 1, true},
        {"1G2", 2, "12", 1, true},          // a non-hex character goes, the caret with it
        {"A x B", 5, "AB", 2, true},        // pasted text loses every other character
        {"", 0, "", 0, true},               // an empty field beeps
        {"0123456789ABCDEF0", 17, "0123456789ABCDEF", 16, true},
        {"-123456789ABCDEF0", 3, "-123456789ABCDEF", 3, true},
    };
    for (const Case& c : cases) {
        const FilteredText out = FilterValueText(c.typed, c.caret);
        EXPECT_EQ(out.text, c.text) << c.typed;
        EXPECT_EQ(out.caret, c.newCaret) << c.typed;
        EXPECT_EQ(out.beep, c.beep) << c.typed;
    }
}

TEST(OperationInput, FillFilter) {
    struct Case {
        const char* typed;
        size_t caret;
        const char* text;
        size_t newCaret;
        bool beep;
    } cases[] = {
        {"abc", 3, "ABC", 3, false},
        {"", 0, "", 0, false},  // empty is refused on OK, not while typing
        {"-1", 2, "1", 1, true},
        {"0g1 2", 1, "012", 1, true},
    };
    for (const Case& c : cases) {
        const FilteredText out = FilterFillText(c.typed, c.caret);
        EXPECT_EQ(out.text, c.text) << c.typed;
        EXPECT_EQ(out.caret, c.newCaret) << c.typed;
        EXPECT_EQ(out.beep, c.beep) << c.typed;
    }
}

}  // namespace
