// The bug report view's layout arithmetic, send checks and progress range.
#include "bugreportform.h"

#include <gtest/gtest.h>

namespace {

TEST(BugReportForm, LayoutFollowsTheClientSize) {
    // A height of 610 makes the percentages uneven, so the truncation shows: 610 * 18 / 100 is
    // 109.8 and gives 109. Widths are 800 less a margin of 10 on each side.
    const BugReportLayout l = LayOutBugReport(800, 610);
    EXPECT_EQ(l.email, (FormRect{10, 40, 780, 30}));     // 610 * 5 / 100 = 30
    EXPECT_EQ(l.message, (FormRect{10, 86, 780, 109}));  // 30 + 56; 610 * 18 / 100 = 109
    EXPECT_EQ(l.report, (FormRect{10, 199, 780, 231}));  // 140 + 59; 610 * 38 / 100 = 231
    EXPECT_EQ(l.log, (FormRect{10, 434, 780, 73}));      // 372 + 62; 610 * 12 / 100 = 73
    EXPECT_EQ(l.progress, (FormRect{10, 588, 460, 14}));
    // The buttons are placed from the right edge: 800 - 10 - 70 = 720, then 80 further left for
    // each next one. The progress bar ends at 470, 10 before the leftmost button.
    EXPECT_EQ(l.cancel, (FormRect{720, 585, 70, 21}));
    EXPECT_EQ(l.send, (FormRect{640, 585, 70, 21}));
    EXPECT_EQ(l.rebuild, (FormRect{560, 585, 70, 21}));
    EXPECT_EQ(l.clean, (FormRect{480, 585, 70, 21}));
    EXPECT_EQ(l.promptTop, 71);
    EXPECT_EQ(l.noticeRight, 780);
    EXPECT_EQ(l.noticeBottom, 35);
}

TEST(BugReportForm, SendChecksLengthsAtTheirEdges) {
    struct Case {
        size_t email, message;
        SendCheck check;
    };
    // Both texts need at least 8 characters, and the message may have up to 1024. The email is
    // checked first, so two empty texts report the email.
    const Case cases[] = {
        {7, 100, SendCheck::EmailTooShort},   {8, 100, SendCheck::Ok},
        {0, 0, SendCheck::EmailTooShort},     {8, 7, SendCheck::MessageTooShort},
        {8, 8, SendCheck::Ok},                {8, 1024, SendCheck::Ok},
        {8, 1025, SendCheck::MessageTooLong},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckSendTexts(c.email, c.message), c.check) << c.email << " " << c.message;
    EXPECT_STREQ(SendCheckText(SendCheck::EmailTooShort), L"Please enter a valid email.");
    EXPECT_STREQ(SendCheckText(SendCheck::MessageTooShort), L"What abvout the message?");
    EXPECT_STREQ(SendCheckText(SendCheck::MessageTooLong), L"The message should be up to 1024 characters");
    // Ok has no text, so a caller must test for null before showing it.
    EXPECT_EQ(SendCheckText(SendCheck::Ok), nullptr);
}

TEST(BugReportForm, ProgressRangeCountsPiecesOfAllThreeTexts) {
    EXPECT_EQ(UploadProgressRange(0, 0, 0), 4);
    // The range is 4 plus the total length divided by 1300, truncated. A total of 1299 stays at 4,
    // 1300 gives 5, and 101040 gives 77 + 4 = 81.
    EXPECT_EQ(UploadProgressRange(10, 20, 1269), 4);
    EXPECT_EQ(UploadProgressRange(10, 20, 1270), 5);
    EXPECT_EQ(UploadProgressRange(16, 1024, 100000), 81);
}

}  // namespace
