// The control's window behaviour: keys, mouse, selection gestures, scroll
// positions and layout, driven by messages from a host window that records
// the notifications, as an editor view would.
#include "hexctl.h"
#include "hexhost.h"
#include "png.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Fixture that opens one control in a fresh host window and turns byte offsets into client points.
// The expected layout of a line is 4 offset digits, a gap of 2 columns, 3 columns per byte for the
// hex pairs, a gap and 1 column per byte for the characters. The helpers repeat that arithmetic,
// so a layout change in the control has to be made here too.
class HexWindowTest : public HexHostTest {
protected:
    void SetUp() override {
        HexHostTest::SetUp();
        CreateHost(900, 600);
        hex = AddControl(0, 0, 800, 500);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // hex without checking it.
        ASSERT_NE(hex, nullptr);
        // The cell the control measures: the same font, the letter "A".
        HDC dc = GetDC(hex);
        // Height 16, weight 400 and the default character set are also the values the control
        // reports as its initial ones in SetFontMessagesAnswerThePreviousValue. If its default
        // font changes, this call has to follow or the computed points drift off their bytes.
        HFONT font = CreateFontW(16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Courier New");
        HGDIOBJ old = SelectObject(dc, font);
        SIZE a{};
        GetTextExtentPoint32W(dc, L"A", 1, &a);
        // The old font goes back into the DC first, because GDI does not delete a font that is
        // still selected.
        SelectObject(dc, old);
        DeleteObject(font);
        ReleaseDC(hex, dc);
        cw = a.cx;
        ch = a.cy;
    }
    // Releases the modifiers even when a failed ASSERT left a test halfway. A Shift or Ctrl still
    // held would change what the next test's keys do.
    void TearDown() override {
        PhysicalKey(VK_SHIFT, false);
        PhysicalKey(VK_CONTROL, false);
        HexHostTest::TearDown();
    }

    // Takes a pointer so that struct addresses pass without a cast; plain numbers are cast to a
    // pointer by the caller. SendMessageW returns after the control has handled the message, so
    // the address of a local is fine.
    LRESULT Send(UINT msg, WPARAM wp = 0, const void* lp = nullptr) {
        return SendMessageW(hex, msg, wp, reinterpret_cast<LPARAM>(lp));
    }
    // Fills the file with i * 7 + 1, cut to a byte: neighbours differ and the pattern repeats
    // after 256 bytes. The first zero byte is at offset 73 (7 * 73 + 1 = 512), so the tests that
    // look for zeroed bytes near the start cannot meet one by chance.
    void OpenFile(size_t size) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + 1);
        path = dir.WriteFile(L"w.bin", bytes);
        // An ASSERT in a helper leaves the helper, not the test that called it; the failure is
        // still recorded.
        ASSERT_EQ(Send(HXM_OPENPATH, 0, path.c_str()), 0);
        PumpMessages();
        // Drops what the open itself reported, so that Count starts from zero in the test.
        g_notes.clear();
    }
    HexSelection Sel() {
        HexSelection s{};
        Send(HXM_GETSEL, 0, &s);
        return s;
    }
    // The offset of the first byte on the page, not a line number; dividing it by the bytes per
    // line gives the line.
    uint64_t Top() {
        uint64_t top = 0;
        Send(HXM_GETTOP, 0, &top);
        return top;
    }
    RECT Client() {
        RECT r{};
        GetClientRect(hex, &r);
        return r;
    }
    // What is left after the digits and the gap is shared out at 4 columns per byte, 3 for hex and
    // 1 for the character. With 80 columns that is (80 - 7) / 4 = 18. It is derived from the width
    // alone, so it does not hold while HXM_SETLINEBYTES has fixed the count.
    int BytesPerLine() { return (Client().right / cw - 4 - 3) / 4; }  // the test files have 4 offset digits
    // Whole rows only, a cut-off one at the bottom is dropped. The column header is not taken off,
    // so with it shown the page is one row shorter than this.
    int Rows() { return Client().bottom / ch; }
    // Sends the message without touching the keyboard state. A test that needs Shift or Ctrl held
    // has to call PhysicalKey around it.
    void Key(UINT key) {
        Send(WM_KEYDOWN, key);
        PumpMessages();
    }
    // The point of a byte's first hex digit (column 1 hits its second digit).
    LPARAM HexPoint(uint64_t offset, int digit = 0) {
        const uint64_t b = uint64_t(BytesPerLine());
        const uint64_t line = offset / b - Top() / b;
        return MAKELPARAM((4 + 2 + 3 * int(offset % b) + digit) * cw + 1, int(line) * ch + 1);
    }
    LPARAM CharPoint(uint64_t offset) {
        // The characters begin behind the digits, the hex pairs and 3 columns of gaps. With 18
        // bytes per line that is column 4 + 54 + 3 = 61, so offset 9 is at column 70.
        const int b = BytesPerLine();
        const uint64_t line = offset / uint64_t(b) - Top() / uint64_t(b);
        return MAKELPARAM((4 + 3 * b + 3 + int(offset % uint64_t(b))) * cw + 1, int(line) * ch + 1);
    }
    // Press and release at one point, without a move between them, leave a caret and not a range.
    // The pump lets the notifications reach g_notes before the caller counts them.
    void Click(LPARAM point) {
        SendMessageW(hex, WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(hex, WM_LBUTTONUP, 0, point);
        PumpMessages();
    }
    // Mode 1 is a caret on a byte's first hex digit and mode 2 on its second. Mode 3 is a range
    // with both ends included, and also the caret in the character area, where start equals end.
    void ExpectSel(uint32_t mode, uint64_t start, uint64_t end) {
        HexSelection s = Sel();
        EXPECT_EQ(s.mode, mode);
        EXPECT_EQ(s.start, start);
        EXPECT_EQ(s.end, end);
    }
    // Counts since g_notes was last cleared, whatever other notifications lie between.
    int Count(UINT message) {
        int n = 0;
        for (const Notification& note : g_notes) n += note.message == message;
        return n;
    }

    HWND hex = nullptr;
    // Start values that SetUp replaces with the measured cell; the points and pixel positions in
    // the tests are multiples of these two.
    int cw = 8, ch = 16;
    TempDir dir;
    std::wstring path;
};

// Right goes from the first digit of byte 5 to its second and then to the first digit of byte 6,
// and Left goes back the same way. Down and Up move by a whole line and keep the digit.
TEST_F(HexWindowTest, ArrowKeysInTheHexAreaWalkBothNibbles) {
    OpenFile(100);
    Click(HexPoint(5));
    ExpectSel(1, 5, 5);
    Key(VK_RIGHT);
    ExpectSel(2, 5, 5);
    Key(VK_RIGHT);
    ExpectSel(1, 6, 6);
    Key(VK_LEFT);
    ExpectSel(2, 5, 5);
    Key(VK_LEFT);
    ExpectSel(1, 5, 5);
    Key(VK_DOWN);
    ExpectSel(1, 5 + uint64_t(BytesPerLine()), 5 + uint64_t(BytesPerLine()));
    Key(VK_UP);
    ExpectSel(1, 5, 5);
    // Six keys were pressed. The click may report a byte as well, so this is a lower bound.
    EXPECT_GE(Count(HXN_HOVER), 6);  // every caret move reports the byte
    EXPECT_EQ(g_notes.back().offset, 5u);
    EXPECT_EQ(g_notes.back().hoveredByte, uint8_t(5 * 7 + 1));
    EXPECT_EQ(Count(HXN_SELCHANGED), 1);  // only the click's button-up
}

TEST_F(HexWindowTest, ArrowKeysInTheCharacterArea) {
    OpenFile(100);
    // In this area one arrow key is one whole byte, since there are no digits to step through: 9,
    // 10, 9, 8.
    Click(CharPoint(9));
    ExpectSel(3, 9, 9);
    Key(VK_RIGHT);
    ExpectSel(3, 10, 10);
    Key(VK_LEFT);
    Key(VK_LEFT);
    ExpectSel(3, 8, 8);
}

TEST_F(HexWindowTest, RightOntoTheAppendPositionAndLeftAtZero) {
    OpenFile(100);
    // Starts on the second digit of the last byte, so that a single Right leaves the data. Offset
    // 100 equals the size and is a valid caret position, where bytes can be appended.
    Click(HexPoint(99, 1));
    ExpectSel(2, 99, 99);
    Key(VK_RIGHT);
    ExpectSel(1, 100, 100);
    g_notes.clear();
    Key(VK_RIGHT);
    ExpectSel(1, 100, 100);
    EXPECT_EQ(Count(HXN_HOVER), 0);  // the caret did not move: nothing to report
    Click(HexPoint(0));
    // Already on the first digit of byte 0, so Left has nowhere to go and must not wrap below
    // zero.
    Key(VK_LEFT);
    ExpectSel(1, 0, 0);
}

// A drag keeps the pressed byte as start and the byte under the pointer as end, so start can be
// greater than end until the button is released. Code that reads HXM_GETSEL during a drag has to
// cope with that order.
TEST_F(HexWindowTest, DragBackwardsIsOrderedOnRelease) {
    OpenFile(300);
    SendMessageW(hex, WM_LBUTTONDOWN, MK_LBUTTON, HexPoint(100));
    SendMessageW(hex, WM_MOUSEMOVE, MK_LBUTTON, HexPoint(70));
    SendMessageW(hex, WM_MOUSEMOVE, MK_LBUTTON, HexPoint(40));
    ExpectSel(3, 100, 40);  // while the button is held the end follows the pointer
    SendMessageW(hex, WM_LBUTTONUP, 0, HexPoint(40));
    PumpMessages();
    ExpectSel(3, 40, 100);
    // One notification for the whole gesture, none for the moves, and it carries the ordered
    // range.
    ASSERT_EQ(Count(HXN_SELCHANGED), 1);
    EXPECT_EQ(g_notes.back().message, UINT(HXN_SELCHANGED));
    EXPECT_EQ(g_notes.back().selection.start, 40u);
    EXPECT_EQ(g_notes.back().selection.end, 100u);
}

TEST_F(HexWindowTest, ShiftSelectionsAreOrderedWhenShiftIsReleased) {
    OpenFile(300);
    Click(HexPoint(10));
    g_notes.clear();
    PhysicalKey(VK_SHIFT, true);
    // Checks that the injected key reached the system. Otherwise the test would fail further down
    // and look like a selection error.
    ASSERT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000) << "the key state did not change";
    Key(VK_LEFT);
    Key(VK_LEFT);
    Key(VK_LEFT);
    // With Shift held, Left goes by whole bytes and not by digits: three presses take the end from
    // 10 to 7.
    ExpectSel(3, 10, 7);
    EXPECT_EQ(Count(HXN_SELCHANGED), 0);
    // The key is really up before WM_KEYUP is sent, the order a real keyboard gives. The control
    // orders and reports the range on that message.
    PhysicalKey(VK_SHIFT, false);
    Send(WM_KEYUP, VK_SHIFT);
    PumpMessages();
    ExpectSel(3, 7, 10);
    ASSERT_EQ(Count(HXN_SELCHANGED), 1);

    PhysicalKey(VK_SHIFT, true);
    // The range is 7 to 10 by now, and Shift+End extends it from its start. The end is the last
    // byte, 300 - 1, not the append position.
    Key(VK_END);
    PhysicalKey(VK_SHIFT, false);
    Send(WM_KEYUP, VK_SHIFT);
    PumpMessages();
    ExpectSel(3, 7, 299);
}

TEST_F(HexWindowTest, KeysThatScrollMoveTheScrollBoxAndNotify) {
    OpenFile(20000);
    const uint64_t b = uint64_t(BytesPerLine());
    const int rows = Rows();
    // The second half puts its anchor on row rows - 2, which has to be below the first row.
    ASSERT_GE(rows, 3);
    Click(HexPoint(5));
    g_notes.clear();
    // From row 0 it takes rows - 1 presses to reach the last row; a plain Down does not scroll
    // before the caret would leave the page.
    for (int i = 1; i < rows; ++i) Key(VK_DOWN);  // onto the last visible row
    EXPECT_EQ(Top(), 0u);
    Key(VK_DOWN);  // below the page
    EXPECT_EQ(Top(), b);
    // The scroll box counts lines here while HXM_GETTOP counts bytes, so one line is 1 in the
    // first and b in the second.
    EXPECT_EQ(GetScrollPos(hex, SB_VERT), 1);
    ASSERT_EQ(Count(HXN_SCROLLED), 1);
    // Caret moves leave hover notifications around the scroll one, so it is searched for and not
    // taken from the back.
    for (const Notification& note : g_notes) {
        if (note.message != HXN_SCROLLED) continue;
        EXPECT_EQ(note.offset, b);
        EXPECT_EQ(note.pageBytes, uint64_t(rows) * b);
    }
    Key(VK_HOME);  // sets the top without a scroll bar action
    EXPECT_EQ(Top(), 0u);
    EXPECT_EQ(GetScrollPos(hex, SB_VERT), 0);
    EXPECT_EQ(Count(HXN_SCROLLED), 1);

    // Shift+Down onto the last visible row scrolls at once; the release reports the range.
    const uint64_t anchor = 5 + uint64_t(rows - 2) * b;
    // With 31 rows the anchor is on row 29 and Shift+Down goes to row 30, the last visible one.
    // Unlike a plain Down this scrolls already.
    Click(HexPoint(anchor));
    g_notes.clear();
    PhysicalKey(VK_SHIFT, true);
    Key(VK_DOWN);
    EXPECT_EQ(Top(), b);
    EXPECT_EQ(GetScrollPos(hex, SB_VERT), 1);
    PhysicalKey(VK_SHIFT, false);
    Send(WM_KEYUP, VK_SHIFT);
    PumpMessages();
    ExpectSel(3, anchor, anchor + b);
    EXPECT_EQ(Count(HXN_SCROLLED), 1);
    ASSERT_EQ(Count(HXN_SELCHANGED), 1);
    EXPECT_EQ(g_notes.back().selection.end, anchor + b);
}

TEST_F(HexWindowTest, CtrlArrowsBelongToTheHost) {
    OpenFile(100);
    Click(HexPoint(5));
    // Held for real, because Key sends no modifier with its message. The caret staying at 5 shows
    // that the control left the key alone.
    PhysicalKey(VK_CONTROL, true);
    Key(VK_RIGHT);
    PhysicalKey(VK_CONTROL, false);
    ExpectSel(1, 5, 5);
}

TEST_F(HexWindowTest, DeleteAndBackspaceZeroBytes) {
    OpenFile(10);
    auto byteAt = [&](uint64_t offset) {
        // Filled with a value other than zero, so a read that delivers nothing cannot pass for a
        // zeroed byte.
        uint8_t b = 0xEE;
        HexDataBlock block{1, HexSourceKind::Memory, 0, offset, &b};
        Send(HXM_READ, 0, &block);
        return b;
    };
    Click(HexPoint(9));
    // Delete overwrites with zero and keeps the size, then steps forward by a byte. From the last
    // byte, 9, that is the append position 10.
    Key(VK_DELETE);  // the last byte: zeroed, caret behind it
    EXPECT_EQ(byteAt(9), 0);
    ExpectSel(1, 10, 10);
    Key(VK_DELETE);  // at the size: nothing
    // Two Deletes, but one Undo empties the history: the second found no byte under the caret and
    // recorded nothing.
    EXPECT_EQ(Send(HXM_CANUNDO), 1);
    Send(HXM_UNDO);
    EXPECT_EQ(Send(HXM_CANUNDO), 0);  // only one edit was recorded

    Click(HexPoint(4));
    // Backspace zeroes the byte under the caret, 4, and not the one before it, and then moves as
    // Left would.
    Key(VK_BACK);
    EXPECT_EQ(byteAt(4), 0);
    ExpectSel(2, 3, 3);  // Left from the first digit: the previous byte's second digit

    // Bytes 1 to 3, both included. Byte 2 holds 15 in the test pattern, so it shows whether
    // Backspace touched the range.
    HexSelection range{3, 0, 1, 3};
    Send(HXM_SETSEL, 1, &range);
    Key(VK_BACK);  // not with a range
    EXPECT_NE(byteAt(2), 0);
    Key(VK_DELETE);  // a range is zeroed as a whole
    EXPECT_EQ(byteAt(1), 0);
    EXPECT_EQ(byteAt(3), 0);
    EXPECT_NE(byteAt(5), 0);
}

TEST_F(HexWindowTest, SetSelIsClampedAndQuietOnRequest) {
    OpenFile(50);
    // Both ends are past the last byte, 49, and both are pulled back to it. The call still answers
    // success.
    HexSelection beyond{3, 0, 70, 90};
    EXPECT_EQ(Send(HXM_SETSEL, 1, &beyond), 0);
    ExpectSel(3, 49, 49);
    // Pumped first, so that a notification still in the queue would be counted. A WPARAM of 1
    // suppresses HXN_SELCHANGED, 0 lets it through.
    PumpMessages();
    EXPECT_EQ(Count(HXN_SELCHANGED), 0);
    HexSelection some{3, 0, 2, 4};
    EXPECT_EQ(Send(HXM_SETSEL, 0, &some), 0);
    PumpMessages();
    EXPECT_EQ(Count(HXN_SELCHANGED), 1);
    EXPECT_EQ(Send(HXM_SETSEL, 0, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(HexWindowTest, SetTopAcceptsTheEndAndNoFurther) {
    OpenFile(100000);
    uint64_t end = 100000;
    // The size itself is accepted as a top although no byte is there; one more is refused.
    EXPECT_EQ(Send(HXM_SETTOP, 0, &end), 0);
    const uint64_t b = uint64_t(BytesPerLine());
    uint16_t page = 0;
    Send(HXM_GETPAGEBYTES, 0, &page);
    // Rounded up, since a partly filled last line counts. With 18 bytes per line and 31 rows there
    // are 5556 lines, so the furthest top is (5556 - 31) * 18 = 99450.
    const uint64_t lines = (100000 + b - 1) / b;
    EXPECT_EQ(Top(), (lines - page / b) * b);  // limited so that the last page is full
    uint64_t past = 100001;
    EXPECT_EQ(Send(HXM_SETTOP, 0, &past), ERROR_INVALID_PARAMETER);
    uint64_t middle = 5000;
    EXPECT_EQ(Send(HXM_SETTOP, 0, &middle), 0);
    EXPECT_EQ(Top(), 5000 / b * b);
    EXPECT_EQ(Send(HXM_SETTOP, 0, nullptr), ERROR_INVALID_PARAMETER);

    // Memory images skip the check: their offsets carry the base address.
    std::vector<uint8_t> image(64, 1);
    // 64 bytes at base 0x10000 end at 65600, so 100001 lies outside the image and is still
    // accepted below.
    HexDataBlock ram{image.size(), HexSourceKind::Ram, 0, 0x10000, image.data()};
    ASSERT_EQ(Send(HXM_OPENMEMORY, 0, &ram), 0);
    EXPECT_EQ(Send(HXM_SETTOP, 0, &past), 0);
}

TEST_F(HexWindowTest, PageBytesFollowTheSizeAndResizeKeepsTheEndInView) {
    OpenFile(20000);
    const int b = BytesPerLine();
    uint16_t page = 0;
    EXPECT_EQ(Send(HXM_GETPAGEBYTES, 0, &page), 0);
    EXPECT_EQ(page, Rows() * b);

    Key(VK_END);
    const uint64_t lastLine = (20000 - 1) / uint64_t(b);
    EXPECT_EQ(Top() / uint64_t(b), lastLine + 1 - uint64_t(Rows()));
    // The width stays, so b is still right after the move and only the number of rows changes.
    MoveWindow(hex, 0, 0, 800, 200, TRUE);
    PumpMessages();
    Send(HXM_GETPAGEBYTES, 0, &page);
    const int rows = Rows();
    EXPECT_EQ(page, rows * b);
    const uint64_t top = Top() / uint64_t(b);
    EXPECT_LE(top, lastLine);
    // Together with the check before it this says top <= lastLine < top + rows. A control that
    // kept its old top would fail it, because the shorter page would end before the last line.
    EXPECT_GT(top + uint64_t(rows), lastLine);  // the last byte is still on the page
}

TEST_F(HexWindowTest, LineBytesSizeTheDumpTextExactly) {
    OpenFile(1000);
    uint16_t b = 0, digits = 0;
    // The bytes per line come back through LPARAM, which is required, and the number of offset
    // digits through WPARAM.
    EXPECT_EQ(Send(HXM_GETLINEBYTES, reinterpret_cast<WPARAM>(&digits), &b), 0);
    EXPECT_EQ(b, BytesPerLine());
    EXPECT_EQ(digits, 4);
    EXPECT_EQ(Send(HXM_GETLINEBYTES, 0, nullptr), ERROR_INVALID_PARAMETER);
    uint16_t alone = 0;
    EXPECT_EQ(Send(HXM_GETLINEBYTES, 0, &alone), 0);  // the digits are optional
    EXPECT_EQ(alone, b);

    // A narrower window lays out fewer bytes per line; the formula holds, with
    // a range that starts before the end of one line and runs into the line
    // after the next.
    for (int width : {800, 420}) {
        MoveWindow(hex, 0, 0, width, 500, TRUE);
        PumpMessages();
        Send(HXM_GETLINEBYTES, reinterpret_cast<WPARAM>(&digits), &b);
        ASSERT_EQ(b, BytesPerLine()) << width;
        // A line is the digits, 3 columns of gaps, 4 per byte and its line end; one terminator
        // closes the text. With 4 digits and 18 bytes per line: 3 * (4 + 3 + 72 + 1) + 1 = 241. A
        // caller can size its buffer this way before HXM_FORMATSEL.
        const uint64_t lines = 3, size = lines * (uint64_t(digits) + 3 + 4 * uint64_t(b) + 1) + 1;
        for (WPARAM flags : {0, 2, 4}) {
            // The filler and the spare room let a missing terminator or a text that is too long
            // show up as a wrong length.
            std::string text(size + 16, '#');
            HexDataBlock block{uint64_t(b) + 2, HexSourceKind::Memory, 0, uint64_t(b) - 1, text.data()};
            ASSERT_EQ(Send(HXM_FORMATSEL, flags, &block), 0);
            // The whole display fills it exactly; one column alone needs less.
            if (flags == 0)
                EXPECT_EQ(strlen(text.c_str()) + 1, size) << width;
            else
                EXPECT_LT(strlen(text.c_str()) + 1, size) << width << " flags " << flags;
        }
    }
}

TEST_F(HexWindowTest, ScrollBarPageUpAndNotification) {
    OpenFile(64000);
    const uint64_t b = uint64_t(BytesPerLine());
    const int rows = Rows();
    uint64_t at = 50 * b;
    // Setting the top by message is not reported, so the count of 1 below belongs to the page-up
    // alone.
    Send(HXM_SETTOP, 0, &at);
    Send(WM_VSCROLL, SB_PAGEUP);
    PumpMessages();
    // A page up goes back rows - 1 lines, keeping one in view, and a target less than half a page
    // from the start becomes the start. With 31 rows: 50 - 30 = 20, not below 15, so 20. With 36
    // rows: 50 - 35 = 15, below 18, so 0.
    EXPECT_EQ(Top() / b, 50u - uint64_t(rows - 1) < uint64_t(rows) / 2 ? 0u : 50u - uint64_t(rows - 1));
    ASSERT_EQ(Count(HXN_SCROLLED), 1);
    EXPECT_EQ(g_notes.back().offset, Top());
    EXPECT_EQ(g_notes.back().pageBytes, rows * b);
    SendMessageW(hex, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    PumpMessages();
    EXPECT_EQ(Count(HXN_SCROLLED), 4);  // three lines, one notification each
}

TEST_F(HexWindowTest, SetFontMessagesAnswerThePreviousValue) {
    OpenFile(1000);
    uint16_t before = 0, after = 0;
    Send(HXM_GETPAGEBYTES, 0, &before);
    // The answer is the default height, the one SetUp measured with. From here on cw and ch no
    // longer fit the control, so the rest asks by message and uses no points.
    EXPECT_EQ(Send(HXM_SETFONTHEIGHT, 0, reinterpret_cast<const void*>(32)), 16);
    EXPECT_EQ(Send(HXM_GETFONTHEIGHT), 32);
    Send(HXM_GETPAGEBYTES, 0, &after);
    EXPECT_LT(after, before);  // a bigger font: fewer rows and bytes per line
    EXPECT_EQ(Send(HXM_SETFONTWEIGHT, 0, reinterpret_cast<const void*>(700)), 400);
    EXPECT_EQ(Send(HXM_GETFONTWEIGHT), 700);
    EXPECT_EQ(Send(HXM_SETITALIC, 0, reinterpret_cast<const void*>(1)), 0);
    // The second call answers what the first one set, which shows that the value was stored.
    EXPECT_EQ(Send(HXM_SETITALIC, 0, reinterpret_cast<const void*>(1)), 1);
    EXPECT_EQ(Send(HXM_SETCHARSET, 0, reinterpret_cast<const void*>(255)), DEFAULT_CHARSET);
    EXPECT_EQ(Send(HXM_GETCHARSET), 255);
    EXPECT_EQ(Send(HXM_SETCHAREXTRA, 0, reinterpret_cast<const void*>(3)), 0);
    EXPECT_EQ(Send(HXM_GETCHAREXTRA), 3);
}

TEST_F(HexWindowTest, SetColorsAndTheInsertModeCaret) {
    OpenFile(1000);
    HexColors colors{};
    // Everything starts grey, so a part painted from the wrong entry cannot match the four colours
    // set next. COLORREF holds blue, green, red from the high byte down: 0x0000FF is red and
    // 0xFF0000 is blue.
    for (uint32_t& c : colors.colors) c = 0x808080;
    colors.colors[kClrLeftBk] = 0x0000FF;
    colors.colors[kClrBk] = 0x00FF00;
    colors.colors[kClrSelBk] = 0xFF0000;
    colors.colors[kClrInsertCaret] = 0x3A8276;
    ASSERT_EQ(Send(HXM_SETCOLORS, 0, &colors), 0);
    // Paints before it returns; GetPixel would otherwise read what was on the screen before.
    RedrawWindow(hex, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC dc = GetDC(hex);
    const int bottom = Client().bottom - 1;
    EXPECT_EQ(GetPixel(dc, 1, bottom), COLORREF(0x0000FF));
    EXPECT_EQ(GetPixel(dc, (4 + 3) * cw, bottom), COLORREF(0x00FF00));

    Click(HexPoint(0));
    // The low bit of GetKeyState is the toggle and the high bit says whether the key is down. One
    // press and release flips the toggle, so it is done only when insert is off.
    const bool insertOn = (GetKeyState(VK_INSERT) & 1) != 0;
    if (!insertOn) {
        PhysicalKey(VK_INSERT, true);
        PhysicalKey(VK_INSERT, false);
    }
    ASSERT_TRUE(GetKeyState(VK_INSERT) & 1) << "the insert toggle did not change";
    // Sent by hand to step the blink without waiting for the timer. The pixel read is in the
    // bottom row of byte 0's first digit, where the insert caret is drawn.
    Send(WM_TIMER, 0);  // the caret's on phase
    EXPECT_EQ(GetPixel(dc, (4 + 2) * cw + 1, ch - 1), COLORREF(0x3A8276));
    Send(WM_TIMER, 0);  // off: the byte's own background
    EXPECT_EQ(GetPixel(dc, (4 + 2) * cw + 1, ch - 1), COLORREF(0x00FF00));
    PhysicalKey(VK_INSERT, true);
    PhysicalKey(VK_INSERT, false);
    Send(WM_TIMER, 0);  // overwrite mode: the selection colour
    EXPECT_EQ(GetPixel(dc, (4 + 2) * cw + 1, ch - 1), COLORREF(0xFF0000));
    ReleaseDC(hex, dc);
}

TEST_F(HexWindowTest, SetMarksAndSetSelScreenshot) {
    OpenFile(4096);
    HexSelection mark{3, 0, 40, 60};
    ASSERT_EQ(Send(HXM_SETMARKS, 1, &mark), 0);
    HexSelection sel{3, 0, 100, 130};
    Send(HXM_SETSEL, 0, &sel);
    RedrawWindow(hex, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpMessages();
    ASSERT_TRUE(SaveWindowPng(hex, ArtifactPath(L"hexctl.png")));
    // The offset column and the hex area have their own backgrounds.
    HDC dc = GetDC(hex);
    // No colours were set in this test, so this is the control's default for the offset column.
    EXPECT_EQ(GetPixel(dc, 1, Client().bottom - 2), COLORREF(0xF7F7F7));
    ReleaseDC(hex, dc);
    EXPECT_EQ(Send(HXM_SETMARKS, 0, &mark), ERROR_INVALID_PARAMETER);
}

TEST_F(HexWindowTest, ChangedBytesTakeTheirOwnTextColourUntilUndoneAndTheHostHearsIt) {
    OpenFile(1000);
    HexColors colors{};
    // White everywhere but the text, so that a pure red pixel can only come from the changed
    // colour.
    for (uint32_t& c : colors.colors) c = 0xFFFFFF;
    colors.colors[kClrText] = colors.colors[kClrRightText] = colors.colors[kClrLeftText] = 0x000000;
    ASSERT_EQ(Send(HXM_SETCOLORS, 0, &colors), 0);
    // The answer is the previous colour: a new control has none for changed bytes.
    EXPECT_EQ(Send(HXM_SETCHANGEDCOLOR, 0, reinterpret_cast<const void*>(LPARAM(0x0000FF))), LRESULT(kHexNoColor));
    // Pixels of the changed colour in one byte's hex pair and character.
    auto reds = [&](uint64_t offset) {
        RedrawWindow(hex, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        // Row 0 alone is scanned, so the offset has to be on the first line with the top at 0.
        const int b = BytesPerLine();
        const int hexColumn = 4 + 2 + 3 * int(offset), charColumn = 4 + 3 * b + 3 + int(offset);
        HDC dc = GetDC(hex);
        int n = 0;
        for (int y = 0; y < ch; ++y) {
            // One count carries both results: a red pixel in the pair adds 1, one in the character
            // adds 1000. A pair has fewer than 1000 pixels at this cell size, so the remainder is
            // the pair and the quotient the character: 12025 means 25 and 12.
            for (int x = hexColumn * cw; x < (hexColumn + 2) * cw; ++x) n += GetPixel(dc, x, y) == 0x0000FF;
            for (int x = charColumn * cw; x < (charColumn + 1) * cw; ++x) n += GetPixel(dc, x, y) == 0x0000FF ? 1000 : 0;
        }
        ReleaseDC(hex, dc);
        return n;
    };
    EXPECT_EQ(reds(1), 0);
    uint8_t typed = 'W';
    HexDataBlock block{1, HexSourceKind::Memory, 0, 1, &typed};
    ASSERT_EQ(Send(HXM_WRITE, 0, &block), 0);
    const HexSelection away{3, 0, 500, 500};  // the write selected the byte: the selection would draw over it
    Send(HXM_SETSEL, 1, &away);
    PumpMessages();
    ASSERT_EQ(Count(HXN_MODIFIED), 1);
    // For HXN_MODIFIED the percent field carries the state, 1 for modified and 0 for unmodified.
    EXPECT_EQ(g_notes.back().percent, 1u);
    const int changed = reds(1);
    EXPECT_GT(changed % 1000, 0) << "hex pair";
    EXPECT_GT(changed / 1000, 0) << "character";
    EXPECT_EQ(reds(0), 0);
    EXPECT_EQ(reds(2), 0);
    ASSERT_EQ(Send(HXM_WRITE, 0, &block), 0);  // still modified: nothing more to hear
    Send(HXM_SETSEL, 1, &away);
    PumpMessages();
    EXPECT_EQ(Count(HXN_MODIFIED), 1);

    EXPECT_EQ(Send(HXM_SETCHANGEDCOLOR, 0, reinterpret_cast<const void*>(LPARAM(kHexNoColor))), 0x0000FF);
    EXPECT_EQ(reds(1), 0);
    Send(HXM_SETCHANGEDCOLOR, 0, reinterpret_cast<const void*>(LPARAM(0x0000FF)));
    // Both writes were recorded although the second stored the same value, so it takes two undos
    // to get back to the file. The host hears of it once, on reaching the unmodified state.
    Send(HXM_UNDO);
    Send(HXM_UNDO);
    Send(HXM_SETSEL, 1, &away);
    PumpMessages();
    ASSERT_EQ(Count(HXN_MODIFIED), 2);
    EXPECT_EQ(g_notes.back().percent, 0u);
    // The red is set again by now, so the byte is plain because it no longer counts as changed.
    EXPECT_EQ(reds(1), 0);
}

TEST_F(HexWindowTest, DifferingRangesTakeTheirColourUnderTheSelectionAndChangedBytes) {
    OpenFile(1000);
    HexColors colors{};
    for (uint32_t& c : colors.colors) c = 0xFFFFFF;
    colors.colors[kClrText] = colors.colors[kClrRightText] = colors.colors[kClrLeftText] = 0x000000;
    ASSERT_EQ(Send(HXM_SETCOLORS, 0, &colors), 0);
    Send(HXM_SETCHANGEDCOLOR, 0, reinterpret_cast<const void*>(LPARAM(0x0000FF)));
    constexpr COLORREF kPurple = 0xC000C0;
    // Pixels of a colour in one byte's hex pair (the character area is drawn
    // by the same range painter).
    auto pixels = [&](uint64_t offset, COLORREF colour) {
        // Repaints first and then scans row 0, so it serves offsets on the first line.
        RedrawWindow(hex, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const int hexColumn = 4 + 2 + 3 * int(offset);
        HDC dc = GetDC(hex);
        int n = 0;
        for (int y = 0; y < ch; ++y)
            for (int x = hexColumn * cw; x < (hexColumn + 2) * cw; ++x) n += GetPixel(dc, x, y) == colour;
        ReleaseDC(hex, dc);
        return n;
    };
    // A caret far from the bytes under test keeps the selection colours off them.
    const HexSelection away{1, 0, 500, 500};
    Send(HXM_SETSEL, 1, &away);
    // Ends are included: bytes 1 and 2, and byte 5 alone. The neighbours 0, 3, 4 and 6 are checked
    // to stay plain.
    const HexSelection ranges[] = {{3, 0, 1, 2}, {3, 0, 5, 5}};
    HexDifferences differences{kPurple, 2, ranges};
    ASSERT_EQ(Send(HXM_SETDIFFERENCES, 0, &differences), 0);
    for (uint64_t offset : {1, 2, 5}) EXPECT_GT(pixels(offset, kPurple), 0) << offset;
    for (uint64_t offset : {0, 3, 4, 6}) EXPECT_EQ(pixels(offset, kPurple), 0) << offset;
    // A changed byte shows as changed; the selection draws over both.
    uint8_t typed = 'W';
    // Byte 2 is inside the first range, so after the write two colours compete for it and the
    // changed one has to win.
    HexDataBlock block{1, HexSourceKind::Memory, 0, 2, &typed};
    ASSERT_EQ(Send(HXM_WRITE, 0, &block), 0);
    Send(HXM_SETSEL, 1, &away);
    EXPECT_EQ(pixels(2, kPurple), 0);
    EXPECT_GT(pixels(2, 0x0000FF), 0);
    const HexSelection onFive{3, 0, 5, 5};
    Send(HXM_SETSEL, 1, &onFive);
    EXPECT_EQ(pixels(5, kPurple), 0);
    // Cleared by a count of 0; refused without ranges.
    Send(HXM_SETSEL, 1, &away);
    // The pointer stays set; the count alone clears the ranges. The reverse, a count with a null
    // pointer, is refused.
    differences.count = 0;
    ASSERT_EQ(Send(HXM_SETDIFFERENCES, 0, &differences), 0);
    EXPECT_EQ(pixels(1, kPurple), 0);
    const HexDifferences none{kPurple, 3, nullptr};
    EXPECT_EQ(Send(HXM_SETDIFFERENCES, 0, &none), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Send(HXM_SETDIFFERENCES, 0, nullptr), ERROR_INVALID_PARAMETER);
}

// The client area's pixels as the screen shows them.
std::vector<uint32_t> ClientPixels(HWND hwnd);

TEST_F(HexWindowTest, AFixedCountOfBytesPerLineHoldsAtEveryWidthAndScrollsSideways) {
    OpenFile(10000);
    EXPECT_EQ(Send(HXM_SETLINEBYTES, 0, reinterpret_cast<const void*>(LPARAM(257))), ERROR_INVALID_PARAMETER);
    ASSERT_EQ(Send(HXM_SETLINEBYTES, 0, reinterpret_cast<const void*>(LPARAM(16))), 0);
    PumpMessages();
    ASSERT_EQ(Count(HXN_SCROLLED), 1);  // the host hears of the page's new length
    EXPECT_EQ(g_notes.back().pageBytes, 16 * Rows());
    // 72 columns for 16 bytes, one more than the 71 that digits, gaps, pairs and characters fill.
    // The horizontal bar appears when the client area is narrower than this.
    const int lineWidth = (4 + 4 * 16 + 4) * cw;
    // Half the width needs the bar and the other two do not. In all three the count stays 16,
    // where a fitted layout would change it.
    for (int width : {lineWidth / 2, lineWidth + 40, lineWidth * 2}) {
        MoveWindow(hex, 0, 0, width, 400, TRUE);
        PumpMessages();
        uint16_t perLine = 0, perPage = 0;
        Send(HXM_GETLINEBYTES, 0, &perLine);
        Send(HXM_GETPAGEBYTES, 0, &perPage);
        EXPECT_EQ(perLine, 16) << width;
        EXPECT_EQ(perPage, 16 * (Client().bottom / ch)) << width;
        const bool bar = (GetWindowLongW(hex, GWL_STYLE) & WS_HSCROLL) != 0;
        EXPECT_EQ(bar, Client().right < lineWidth) << width;
    }
    // Narrow: three columns scrolled off to the left; a click still finds its byte.
    MoveWindow(hex, 0, 0, lineWidth / 2, 400, TRUE);
    PumpMessages();
    for (int i = 0; i < 3; ++i) Send(WM_HSCROLL, SB_LINERIGHT);
    // The horizontal position is in pixels and one line step is one column.
    EXPECT_EQ(GetScrollPos(hex, SB_HORZ), 3 * cw);
    // Byte 5 of a line is at column 4 + 2 + 15 = 21 and shows at column 18 after scrolling by 3.
    // The point is on the second row, so the byte is 16 + 5.
    Click(MAKELPARAM((4 + 2 + 3 * 5) * cw + 1 - 3 * cw, ch + 1));
    ExpectSel(1, 16 + 5, 16 + 5);
    Send(WM_HSCROLL, SB_LEFT);
    EXPECT_EQ(GetScrollPos(hex, SB_HORZ), 0);
    // The arrow keys take the view sideways with the caret.
    Click(MAKELPARAM((4 + 2) * cw + 1, 1));
    // Two presses per byte, so 30 take the caret from offset 0 to the first digit of offset 15.
    for (int i = 0; i < 30; ++i) Key(VK_RIGHT);
    ExpectSel(1, 15, 15);
    const int shown = GetScrollPos(hex, SB_HORZ);
    EXPECT_GT(shown, 0);
    // Both digits of byte 15 lie between the left and the right edge of the view.
    EXPECT_GE((4 + 2 + 3 * 15) * cw, shown);
    EXPECT_LE((4 + 2 + 3 * 15 + 2) * cw, shown + Client().right);
    // Fit again: the lines follow the width, the bar goes.
    ASSERT_EQ(Send(HXM_SETLINEBYTES, 0, nullptr), 0);
    // BytesPerLine is right again now that the count is derived from the width.
    EXPECT_EQ(BytesPerLine(), [&] {
        uint16_t perLine = 0;
        Send(HXM_GETLINEBYTES, 0, &perLine);
        return int(perLine);
    }());
    EXPECT_EQ(GetWindowLongW(hex, GWL_STYLE) & WS_HSCROLL, 0);
}

TEST_F(HexWindowTest, TheColumnHeaderShowsEachColumnsOffsetAndScrollsWithThePage) {
    // Line 0 holds 00..0F: its hex pairs read as the header's; line 1 holds
    // "0123456789ABCDEF": its characters read as the header's.
    std::string bytes(4096, '\0');
    for (int i = 0; i < 16; ++i) bytes[size_t(i)] = char(i);
    const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) bytes[size_t(16 + i)] = digits[i];
    path = dir.WriteFile(L"h.bin", bytes);
    ASSERT_EQ(Send(HXM_OPENPATH, 0, path.c_str()), 0);
    HexColors colors{};
    for (int i = 0; i < kHexColorCount; ++i) colors.colors[i] = i % 2 ? 0x000000 : 0xFFFFFF;  // text black on white
    ASSERT_EQ(Send(HXM_SETCOLORS, 0, &colors), 0);
    ASSERT_EQ(Send(HXM_SETLINEBYTES, 0, reinterpret_cast<const void*>(LPARAM(16))), 0);
    uint16_t before = 0, after = 0;
    Send(HXM_GETPAGEBYTES, 0, &before);
    PumpMessages();
    g_notes.clear();
    // The answer is the previous state, so the second call finds the header on. It changes
    // nothing, and a single HXN_SCROLLED comes from the pair.
    EXPECT_EQ(Send(HXM_SETHEADER, 0, reinterpret_cast<const void*>(LPARAM(1))), 0);
    EXPECT_EQ(Send(HXM_SETHEADER, 0, reinterpret_cast<const void*>(LPARAM(1))), 1);
    PumpMessages();
    Send(HXM_GETPAGEBYTES, 0, &after);
    ASSERT_EQ(Count(HXN_SCROLLED), 1);
    EXPECT_EQ(g_notes.back().pageBytes, after);
    EXPECT_EQ(after, before - 16);  // a row less for the page
    EXPECT_EQ(Top(), 0u);
    auto sameStrip = [&](int column, int columns, int row) {
        // Compares the header with the row that many cells below it and answers -1 at the first
        // different pixel, else the number of black ones. Above zero thus means the same text,
        // while two blank strips give 0.
        RedrawWindow(hex, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const std::vector<uint32_t> pixels = ClientPixels(hex);
        const int stride = Client().right;
        int inked = 0;
        for (int y = 0; y < ch; ++y) {
            // Stops at the client's right edge; further on the index would run into the next pixel
            // row.
            for (int x = column * cw; x < (column + columns) * cw && x < stride; ++x) {
                const uint32_t header = pixels[size_t(y * stride + x)];
                if (header != pixels[size_t((y + row * ch) * stride + x)]) return -1;
                inked += (header & 0xFFFFFF) == 0;
            }
        }
        return inked;
    };
    EXPECT_GT(sameStrip(4 + 2, 3 * 16, 1), 0);       // "00 01 ... 0F" over line 0's pairs
    EXPECT_GT(sameStrip(4 + 3 * 16 + 3, 16, 2), 0);  // "0123456789ABCDEF" over line 1's characters
    EXPECT_EQ(sameStrip(0, 4, 1), -1);               // the offset column is blank above "0000"
    // Scrolled sideways, the header moves with the page.
    MoveWindow(hex, 0, 0, 40 * cw, 400, TRUE);
    PumpMessages();
    // Five columns put the 4 offset digits out of view. With any of them showing, the strip would
    // differ, as the check before has just found.
    for (int i = 0; i < 5; ++i) Send(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_GT(sameStrip(0, 40, 1), 0);
    // A click on the page's first row finds line 0 below the header.
    Send(WM_HSCROLL, SB_LEFT);
    Click(MAKELPARAM((4 + 2 + 3 * 2) * cw + 1, ch + 1));
    ExpectSel(1, 2, 2);
}

std::vector<uint32_t> ClientPixels(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    HDC screen = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so a pixel is at y * width + x from the upper
    // left. At 32 bits a pixel the rows have no padding.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), r.right, -r.bottom, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    // GDI may still be holding the copy in its batch; the bits are complete only after the flush.
    GdiFlush();
    // Copied out here because deleting the bitmap frees the bits.
    std::vector<uint32_t> pixels(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + r.right * r.bottom);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd, screen);
    return pixels;
}

TEST_F(HexWindowTest, AFailedOpenPathLooksLikeAControlThatNeverHadASource) {
    OpenFile(100000);
    // Scrolled into the middle, so that a top, a scroll range or text left over from the old file
    // would show after the failed open.
    uint64_t top = 50000;
    Send(HXM_SETTOP, 0, &top);
    EXPECT_NE(Send(HXM_OPENPATH, 0, (dir.path() + L"\\no\\such\\file.bin").c_str()), 0);
    PumpMessages();
    const std::vector<uint32_t> failed = ClientPixels(hex);
    SCROLLINFO failedBar{sizeof failedBar, SIF_ALL};
    GetScrollInfo(hex, SB_VERT, &failedBar);
    EXPECT_EQ(Top(), 0u);

    // The new control gets the same place and size, so its pixels and scroll bar can be compared
    // one to one.
    DestroyWindow(hex);
    hex = AddControl(0, 0, 800, 500);
    PumpMessages();
    SCROLLINFO freshBar{sizeof freshBar, SIF_ALL};
    GetScrollInfo(hex, SB_VERT, &freshBar);
    EXPECT_EQ(failedBar.nMax, freshBar.nMax);
    EXPECT_EQ(failedBar.nPos, freshBar.nPos);
    EXPECT_EQ(failedBar.nPage, freshBar.nPage);
    // Compared inside EXPECT_TRUE, which keeps a failure from printing thousands of pixels.
    EXPECT_TRUE(ClientPixels(hex) == failed);
}

}  // namespace
