// Find, Find Next, Replace and Replace All through the real dialogs and the
// progress window in the editors.
#include "commands.h"
#include "dialogscript.h"
#include "editorfixture.h"
#include "findids.h"
#include "fwids.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Action = std::function<void(HWND dialog)>;

// A step that types the data (and the replacement) and presses a button.
Action Answer(std::wstring data, int button = IDOK, std::wstring replacement = L"") {
    // Captured by copy because the step runs later, from inside the dialog, when the arguments of
    // this call may be gone.
    return [=](HWND dialog) {
        DialogScript::SetText(dialog, IDC_FIND_DATA, data);
        // An empty replacement is not typed, so the field keeps what it holds. This lets one
        // helper serve Find and Replace, but it cannot clear the replacement field.
        if (!replacement.empty()) DialogScript::SetText(dialog, IDC_REPLACE_DATA, replacement);
        // The click comes last, once the typed texts are in place for the dialog to read.
        DialogScript::Click(dialog, button);
    };
}

// Leaves the fields alone, for steps where the data was typed earlier or where there is just a
// button to press, such as Cancel in the progress window.
Action Press(int button) {
    return [=](HWND dialog) { DialogScript::Click(dialog, button); };
}

}  // namespace

class FindTest : public EditorTest {};

TEST_F(FindTest, FindSelectsEachMatchAndFindNextEndsDisabled) {
    std::string bytes(3000, 'x');
    // Each mark overwrites three bytes with three, so the size stays 3000, which is the BB8 the
    // dialog must show as the end of the range.
    for (size_t at : {100u, 1500u, 2990u}) bytes.replace(at, 3, "KIV");
    CFileEditor* editor = OpenFile(L"find.bin", bytes);
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    bool shownRight = false;
    {
        // The step runs inside the modal call made by Command below, so it notes its findings in a
        // flag that is checked once the dialog has closed.
        DialogScript script({[&](HWND dialog) {
            // A hex search opens on the whole file, the number fields in hex.
            shownRight = DialogScript::Text(dialog, IDC_RANGE_FROM) == L"0" &&
                         DialogScript::Text(dialog, IDC_RANGE_TO) == L"BB8" &&
                         !IsWindowEnabled(GetDlgItem(dialog, IDC_MATCH_CASE)) &&
                         !IsWindowVisible(GetDlgItem(dialog, IDC_FIND_SIGN)) &&
                         !IsWindowEnabled(GetDlgItem(dialog, IDC_RANGE_FROM));
            Answer(L"4b4956")(dialog);
        }});
        Command(ID_FIND_HEX);
        // One step was given and one must have run. Without this check a dialog that never opened
        // would leave the later checks without a basis.
        ASSERT_EQ(script.done(), 1u);
        EXPECT_EQ(script.captions[0], L"Find Hex Data");
    }
    EXPECT_TRUE(shownRight);
    HexSelection s = SelectionOf(hex);
    EXPECT_EQ(s.mode, 3u);
    EXPECT_EQ(s.start, 100u);
    // The end of a selection is inclusive: three bytes from 100 end at 102.
    EXPECT_EQ(s.end, 102u);
    ASSERT_TRUE(Enabled(ID_FIND_NEXT));
    Command(ID_FIND_NEXT);
    EXPECT_EQ(SelectionOf(hex).start, 1500u);
    Command(ID_FIND_NEXT);
    EXPECT_EQ(SelectionOf(hex).start, 2990u);
    {
        MessageBoxRecorder boxes(IDNO);  // not back to the start
        Command(ID_FIND_NEXT);  // no further match: the selection stays, Find Next ends
        EXPECT_EQ(boxes.texts.size(), 1u);
    }
    EXPECT_EQ(SelectionOf(hex).start, 2990u);
    EXPECT_FALSE(Enabled(ID_FIND_NEXT));
}

TEST_F(FindTest, NoMatchIsSaidAndFindNextWrapsOnceOnYes) {
    std::string bytes(3000, 'x');
    for (size_t at : {100u, 1500u}) bytes.replace(at, 3, "KIV");
    CFileEditor* editor = OpenFile(L"wrap.bin", bytes);
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    const std::wstring noFurther = L"No further match after the caret";
    const std::wstring noMatch = L"No match from the start of the range to its end";
    // A failed ASSERT in here returns from the lambda alone and the test goes on. The script lives
    // for one Find, so the Find Next calls between run without one.
    auto find = [&](const std::wstring& hexText) {
        DialogScript script({Answer(hexText)});
        Command(ID_FIND_HEX);
        ASSERT_EQ(script.done(), 1u);
    };

    find(L"4b4956");
    Command(ID_FIND_NEXT);
    ASSERT_EQ(SelectionOf(hex).start, 1500u);
    {
        MessageBoxRecorder boxes(IDYES);
        Command(ID_FIND_NEXT);  // at the end: back to the first match, once
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], noFurther + L".\nGo on from the start of the range?");
        // The mask drops the icon and default button bits, so just the set of buttons is compared.
        EXPECT_EQ(boxes.types[0] & MB_TYPEMASK, UINT(MB_YESNO));
    }
    EXPECT_EQ(SelectionOf(hex).start, 100u);
    // A wrap that finds a match must not leave the "no further match" text in the status bar.
    EXPECT_EQ(Frame().MessageText(), L"Ready");
    Command(ID_FIND_NEXT);  // the search goes on as before the wrap
    EXPECT_EQ(SelectionOf(hex).start, 1500u);
    {
        MessageBoxRecorder boxes(IDNO);
        Command(ID_FIND_NEXT);
        EXPECT_EQ(boxes.texts.size(), 1u);
    }
    EXPECT_EQ(SelectionOf(hex).start, 1500u);
    // After the answer No the text of the question stays in the status bar, without the sentence
    // that asks to go on.
    EXPECT_EQ(Frame().MessageText(), noFurther);
    EXPECT_FALSE(Enabled(ID_FIND_NEXT));

    // The only match left is edited away: the wrapped search finds nothing either.
    find(L"4b4956");
    // The selection stood at 1500 before this Find. One Find Next reaching 1500 again shows that
    // Find started over from the beginning and stopped at 100 first.
    Command(ID_FIND_NEXT);
    ASSERT_EQ(SelectionOf(hex).start, 1500u);
    // Writing a dot over the K of both marks turns KIV into .IV, so the pattern is gone from the
    // data while the search still stands at 1500.
    for (uint64_t at : {100u, 1500u}) {
        uint8_t dot = '.';
        HexDataBlock block{1, HexSourceKind::Memory, 0, at, &dot};
        // The block points at a local byte, so the message has to be sent, not posted: the control
        // is done with it before the loop body ends. A result of 0 means the write was accepted.
        ASSERT_EQ(SendMessageW(hex, HXM_WRITE, 0, reinterpret_cast<LPARAM>(&block)), 0);
    }
    {
        MessageBoxRecorder boxes(IDYES);
        Command(ID_FIND_NEXT);
        EXPECT_EQ(boxes.texts.size(), 1u);  // asked once, not again after the wrap
    }
    // The wrapped search covered the range from its start, so the text is the one for the whole
    // range, not the one for the part after the caret.
    EXPECT_EQ(Frame().MessageText(), noMatch);
    EXPECT_FALSE(Enabled(ID_FIND_NEXT));

    // A Find that finds nothing says so and asks nothing.
    MessageBoxRecorder boxes(IDYES);
    // The recorder would answer Yes to a question, so an empty list proves that none was asked.
    // The outcome is told in the status bar alone.
    find(L"4b4956");
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(Frame().MessageText(), noMatch);
    EXPECT_FALSE(Enabled(ID_FIND_NEXT));
}

TEST_F(FindTest, FindPatternsFromTheDialogsEncodings) {
    // Unicode text, case ignored; Integer -1 in big endian; Float 1.5 little endian.
    std::string bytes(64, '.');
    // In UTF-16 little endian "aB" is 61 00 42 00. The length of 4 must be given, since a string
    // built from the bare literal would end at the first zero byte.
    bytes.replace(8, 4, std::string("a\0B\0", 4));
    // A 32-bit -1 is four FF bytes in either byte order. With no zero byte inside, the plain
    // literal is enough here.
    bytes.replace(20, 4, "\xFF\xFF\xFF\xFF");
    // 1.5 as a 32-bit float is 3FC00000: sign 0, exponent 127, top fraction bit set. Stored with
    // the low byte first it becomes 00 00 C0 3F.
    bytes.replace(40, 4, std::string("\x00\x00\xC0\x3F", 4));
    CFileEditor* editor = OpenFile(L"kinds.bin", bytes);
    ASSERT_NE(editor, nullptr);
    struct Case {
        UINT command;
        // Fills in the dialog but leaves it open. The loop below presses OK, in the same way for
        // each case.
        std::function<void(HWND)> fill;
        uint64_t expected;
    } cases[] = {
        {ID_FIND_TEXT,
         [](HWND d) {
             // Both letters differ in case from the "aB" in the data, so a match at 8 is possible
             // only when case is ignored.
             DialogScript::SetText(d, IDC_FIND_DATA, L"Ab");
             DialogScript::Choose(d, IDC_UNICODE);
             SendDlgItemMessageW(d, IDC_MATCH_CASE, BM_SETCHECK, BST_UNCHECKED, 0);
         },
         8},
        {ID_FIND_INTEGER,
         [](HWND d) {
             DialogScript::SetText(d, IDC_FIND_DATA, L"1");
             // The number is typed without a sign. The sign is a button of its own, and the click
             // turns the 1 into -1.
             DialogScript::Click(d, IDC_FIND_SIGN);
             DialogScript::Choose(d, IDC_BIG_ENDIAN);
             // The other half of the pair is cleared by hand, so that exactly one byte order is
             // set when the dialog reads the buttons.
             SendDlgItemMessageW(d, IDC_LITTLE_ENDIAN, BM_SETCHECK, BST_UNCHECKED, 0);
         },
         20},
        {ID_FIND_FLOAT, [](HWND d) { DialogScript::SetText(d, IDC_FIND_DATA, L"1.5"); }, 40},
    };
    for (const Case& c : cases) {
        // The match of the previous case is still selected, and selected bytes can fill the
        // dialog, as the next test shows. Each case therefore starts from the same place.
        SetSelection(editor->hex(), 0, 0);
        DialogScript script({[&](HWND d) {
            c.fill(d);
            DialogScript::Click(d, IDOK);
        }});
        Command(c.command);
        ASSERT_EQ(script.done(), 1u);
        // The command number in the output tells which case failed.
        EXPECT_EQ(SelectionOf(editor->hex()).start, c.expected) << c.command;
    }
}

TEST_F(FindTest, SelectedBytesFillTheFindDialogAndBadInputKeepsItOpen) {
    std::string bytes(32, '\0');
    // FE FF FF FF read with the low byte first is FFFFFFFE, which is -2. The dialog must split it
    // into the digit 2 and the sign button showing a minus.
    bytes.replace(4, 4, "\xFE\xFF\xFF\xFF");
    CFileEditor* editor = OpenFile(L"selected.bin", bytes);
    ASSERT_NE(editor, nullptr);
    // Offsets 4 to 7, both included, are the four bytes of one 32-bit integer.
    SetSelection(editor->hex(), 4, 7);
    std::wstring shown, sign;
    bool stayed = false;
    MessageBoxRecorder boxes;
    {
        DialogScript script({[&](HWND d) {
            shown = DialogScript::Text(d, IDC_FIND_DATA);
            sign = DialogScript::Text(d, IDC_FIND_SIGN);
            // "10" to "10" in hex is no range.
            DialogScript::Choose(d, IDC_WHERE_RANGE);
            SendDlgItemMessageW(d, IDC_WHERE_WHOLE, BM_SETCHECK, BST_UNCHECKED, 0);
            // Hex 10 is 16, well inside the 32 bytes. The input is refused because the range is
            // empty, not because it lies beyond the end.
            DialogScript::SetText(d, IDC_RANGE_FROM, L"10");
            DialogScript::SetText(d, IDC_RANGE_TO, L"10");
            DialogScript::Click(d, IDOK);
            // The error box has been answered by the recorder by now, so the click has returned
            // and the dialog must still be there with its input.
            stayed = IsWindow(d) && IsWindowVisible(d);
            // The refused OK leaves the dialog open, so it has to be cancelled here. Otherwise the
            // modal Command below would not return.
            DialogScript::Click(d, IDCANCEL);
        }});
        Command(ID_FIND_INTEGER);
        ASSERT_EQ(script.done(), 1u);
    }
    EXPECT_EQ(shown, L"2");
    EXPECT_EQ(sign, L"-");
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"The offset is not valid");
    // The dialog was cancelled before a search began, so there is nothing for Find Next to go on
    // with.
    EXPECT_FALSE(Enabled(ID_FIND_NEXT));
}

TEST_F(FindTest, StopKeepsFindNextAndNoMatchDisablesIt) {
    // A large sparse file keeps the search running long enough to be stopped.
    file = dir.WriteFile(L"large.bin", "start");
    {
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        LARGE_INTEGER size{};
        size.QuadPart = 1ll << 30;
        // Moving the pointer to 1 GiB and setting the end there lengthens the file without writing
        // data. Behind "start" it reads as zeros.
        SetFilePointerEx(h, size, nullptr, FILE_BEGIN);
        SetEndOfFile(h);
        // The file was opened with no sharing, so this handle must be closed before the editor can
        // open it.
        CloseHandle(h);
    }
    // OpenFile takes the contents as a string, which would mean a gigabyte in memory. The prepared
    // file is opened by its path instead.
    Open(file);
    auto* editor = Active<CFileEditor>();
    ASSERT_NE(editor, nullptr);
    {
        // The text does not occur, so the search cannot end early on a match. The second step
        // waits for the progress window and cancels there.
        DialogScript script({Answer(L"ABSENT"), DialogScript::OnProgress(Press(IDCANCEL))});
        Command(ID_FIND_TEXT);
        EXPECT_EQ(script.done(), 2u);
    }
    EXPECT_TRUE(Enabled(ID_FIND_NEXT));  // stopped, not finished
    {
        DialogScript script({Answer(L"start", IDOK)});
        // "start" is at 0: found at once, then Find Next runs to the end.
        Command(ID_FIND_TEXT);
    }
    EXPECT_EQ(SelectionOf(editor->hex()).start, 0u);
    // The search reaches the end of the file and asks whether to go on from the start. The
    // recorder says No, which ends the search.
    MessageBoxRecorder boxes(IDNO);
    Command(ID_FIND_NEXT);
    EXPECT_FALSE(Enabled(ID_FIND_NEXT));
}

TEST_F(FindTest, FindNextAfterStopGoesOnWhereItStopped) {
    // 1 GiB, sparse: a match at 0 and one near the end.
    const uint64_t last = (1ull << 30) - 100;
    file = dir.WriteFile(L"stopped.bin", "start");
    {
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        LARGE_INTEGER at{};
        // 2^30 - 100 is 1073741724. The five bytes written there end 95 bytes before the end of
        // the file.
        at.QuadPart = LONGLONG(last);
        SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
        DWORD written = 0;
        WriteFile(h, "start", 5, &written, nullptr);
        at.QuadPart = 1ll << 30;
        // The write left the pointer just behind the mark, and SetEndOfFile cuts or extends at the
        // pointer. Without this move the file would end right after the match.
        SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
        SetEndOfFile(h);
        CloseHandle(h);
    }
    Open(file);
    auto* editor = Active<CFileEditor>();
    ASSERT_NE(editor, nullptr);
    {
        DialogScript script({Answer(L"start")});
        Command(ID_FIND_TEXT);
        ASSERT_EQ(script.done(), 1u);
    }
    ASSERT_EQ(SelectionOf(editor->hex()).start, 0u);
    {
        // Find Next opens no dialog, so the one step is for the progress window.
        DialogScript script({DialogScript::OnProgress(Press(IDCANCEL))});
        Command(ID_FIND_NEXT);
        ASSERT_EQ(script.done(), 1u);
    }
    EXPECT_EQ(SelectionOf(editor->hex()).start, 0u);  // stopped before the far match
    ASSERT_TRUE(Enabled(ID_FIND_NEXT));
    // Nobody presses Cancel this time, so the search runs on until it meets the mark near the end.
    Command(ID_FIND_NEXT);
    EXPECT_EQ(SelectionOf(editor->hex()).start, last);
    // This was the last match, but Find Next is not disabled by that. It takes a search that comes
    // up empty to end it.
    EXPECT_TRUE(Enabled(ID_FIND_NEXT));
}

TEST_F(FindTest, ReplaceAllInAFileWithALongerTextIsOneUndo) {
    const std::string bytes = "abc..abc..xabcx..ABC";
    CFileEditor* editor = OpenFile(L"replace.bin", bytes);
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    MessageBoxRecorder boxes;
    {
        bool buttonsOff = false, buttonsOn = false;
        // The first step sees the dialog before a search: there is no match yet, so the replace
        // buttons must be off. OK then looks for the first match.
        DialogScript script({[&](HWND d) {
                                 buttonsOff = !IsWindowEnabled(GetDlgItem(d, IDC_REPLACE_ALL)) &&
                                              !IsWindowEnabled(GetDlgItem(d, IDC_REPLACE_ONE)) &&
                                              !IsWindowEnabled(GetDlgItem(d, IDC_REPLACE_FIND_NEXT));
                                 Answer(L"abc", IDOK, L"WXYZ1")(d);
                             },
                             [&](HWND d) {
                                 // With a match shown the buttons are on and the range fields give
                                 // the match itself. Here the end is exclusive: "abc" at 0 reads
                                 // as 0 to 3.
                                 buttonsOn = IsWindowEnabled(GetDlgItem(d, IDC_REPLACE_ALL)) &&
                                             DialogScript::Text(d, IDC_RANGE_FROM) == L"0" &&
                                             DialogScript::Text(d, IDC_RANGE_TO) == L"3";
                                 Press(IDC_REPLACE_ALL)(d);
                             }});
        Command(ID_REPLACE_TEXT);
        ASSERT_EQ(script.done(), 2u);
        EXPECT_EQ(script.captions[0], L"Find and Replace Text");
        EXPECT_TRUE(buttonsOff);
        EXPECT_TRUE(buttonsOn);
    }
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"Found 3 matches!");
    EXPECT_EQ(boxes.captions[0], L"Tovin Software Kiv");
    // The matches at 0, 5 and 11 are replaced. ABC at the end stays, because case counts unless
    // its box is cleared.
    EXPECT_EQ(Contents(hex), "WXYZ1..WXYZ1..xWXYZ1x..ABC");
    HexSelection s = SelectionOf(hex);  // the last replacement
    // The third match lay at 11. Two earlier replacements, each two bytes longer than the
    // original, move it to 15, and its five bytes end at 19.
    EXPECT_EQ(s.start, 15u);
    EXPECT_EQ(s.end, 19u);
    // A single Undo must take back the three replacements together.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Contents(hex), bytes);
    Command(ID_EDIT_REDO);
    Command(ID_FILE_SAVE);
    EXPECT_EQ(ReadAll(file), "WXYZ1..WXYZ1..xWXYZ1x..ABC");
}

TEST_F(FindTest, ReplaceOneByOneGoesOnBehindEachReplacement) {
    CFileEditor* editor = OpenFile(L"grow.bin", "aXa");
    ASSERT_NE(editor, nullptr);
    MessageBoxRecorder boxes;
    {
        // "a" becomes "aa" twice; the search never finds the a it just put in.
        DialogScript script({Answer(L"a", IDOK, L"aa"), Press(IDC_REPLACE_ONE), Press(IDC_REPLACE_ONE)});
        // Trace: the a at 0 becomes "aa" and the search goes on at 2, past both new letters. It
        // finds the old a, now at 3, and the data ends as "aaXaa".
        Command(ID_REPLACE_TEXT);
        EXPECT_EQ(script.done(), 3u);
    }
    EXPECT_EQ(Contents(editor->hex()), "aaXaa");
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The closing box counts the matches met on the way, here the two that were replaced.
    EXPECT_EQ(boxes.texts[0], L"Found 2 matches!");
    // Replacements made one at a time are separate undo steps, unlike those of Replace All, so two
    // Undos are needed.
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Contents(editor->hex()), "aXa");
}

TEST_F(FindTest, ReplaceOfTheOtherTypesComparesExactBytes) {
    CFileEditor* editor = OpenFile(L"case.bin", "Aa");
    ASSERT_NE(editor, nullptr);
    {
        // A text replace run ignoring case, left at its first match.
        MessageBoxRecorder boxes;
        DialogScript script({[](HWND d) {
                                 // Clears the case option for a text search first, to show that
                                 // the choice does not carry over into the hex search below.
                                 SendDlgItemMessageW(d, IDC_MATCH_CASE, BM_SETCHECK, BST_UNCHECKED, 0);
                                 Answer(L"a", IDOK, L"b")(d);
                             },
                             Press(IDCANCEL)});
        Command(ID_REPLACE_TEXT);
        ASSERT_EQ(script.done(), 2u);
        EXPECT_EQ(SelectionOf(editor->hex()).start, 0u);  // "A": case ignored
    }
    MessageBoxRecorder boxes;
    {
        bool greyedOut = false;
        DialogScript script({[&](HWND d) {
                                 greyedOut = !IsWindowEnabled(GetDlgItem(d, IDC_MATCH_CASE));
                                 // Hex 41 is "A". Were case still ignored, the "a" (61) would
                                 // match too and both bytes would become zero.
                                 Answer(L"41", IDOK, L"00")(d);
                             },
                             Press(IDC_REPLACE_ALL)});
        Command(ID_REPLACE_HEX);
        ASSERT_EQ(script.done(), 2u);
        EXPECT_TRUE(greyedOut);
    }
    // The length is given because the expected data starts with a zero byte. The escape ends
    // before the a, which is no octal digit.
    EXPECT_EQ(Contents(editor->hex()), std::string("\0a", 2));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"Found 1 matches!");
}

TEST_F(FindTest, ReplaceAllOfAHundredThousandMatchesInALargeFile) {
    std::string bytes(64u << 20, '\0');
    // 67108864 / 100000 gives 671 whole bytes between marks. The last mark starts at 99999 * 671 =
    // 67099329 and still fits.
    const size_t step = bytes.size() / 100000;
    for (size_t i = 0; i < 100000; ++i) bytes.replace(i * step, 4, "KIV!");
    CFileEditor* editor = OpenFile(L"many.bin", bytes);
    ASSERT_NE(editor, nullptr);
    MessageBoxRecorder boxes;
    {
        DialogScript script({Answer(L"KIV!", IDOK, L"kiv"), Press(IDC_REPLACE_ALL)});
        Command(ID_REPLACE_TEXT);
        ASSERT_EQ(script.done(), 2u);
    }
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"Found 100000 matches!");
    // Four bytes become three at each match, so the data shrinks by exactly 100000 bytes.
    EXPECT_EQ(SizeOf(editor->hex()), bytes.size() - 100000);
    const std::string after = Contents(editor->hex());
    EXPECT_EQ(after.substr(0, 3), "kiv");
    // The second match started at 671. The first replacement moved it to 670, so four bytes from
    // 669 give one zero and then "kiv".
    EXPECT_EQ(after.substr(step - 2, 4), std::string("\0kiv", 4));  // each replacement one byte shorter
    EXPECT_EQ(after.find("KIV!"), std::string::npos);
    // All the replacements form one undo step, however many there are.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(SizeOf(editor->hex()), bytes.size());
}

class DriveFindTest : public DriveEditorTest {};

TEST_F(DriveFindTest, ReplaceAllOnADriveKeepsTheLengthAndSavesOnlyChangedSectors) {
    // Two marks in the partition, in sectors 2050 and 3000.
    {
        HANDLE h = CreateFileW(drive.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        for (uint64_t sector : {2050u, 3000u}) {
            LARGE_INTEGER at{};
            // 512 bytes a sector: the marks land at 2050 * 512 + 10 = 1049610 and 3000 * 512 + 10
            // = 1536010.
            at.QuadPart = LONGLONG(sector * 512 + 10);
            SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
            DWORD written = 0;
            WriteFile(h, "\xCA\xFE\xBA\xBE", 4, &written, nullptr);
        }
        CloseHandle(h);
    }
    // Read after the marks are written and before the editor opens the drive, so later differences
    // come from the save alone.
    const std::string before = ReadAll(drive);
    Open(L"\\\\.\\HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0");
    auto* editor = Active<CDriveEditor>();
    ASSERT_NE(editor, nullptr);
    {
        MessageBoxRecorder boxes;
        bool stayed = false;
        DialogScript script({[&](HWND d) {
            // Four bytes against one. Bytes on a drive cannot move up or down, so the dialog must
            // refuse the pair before it searches.
            Answer(L"CAFEBABE", IDOK, L"00")(d);
            stayed = IsWindow(d) && IsWindowVisible(d);
            DialogScript::Click(d, IDCANCEL);
        }});
        Command(ID_REPLACE_HEX);
        ASSERT_EQ(script.done(), 1u);
        EXPECT_TRUE(stayed);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], L"The lenght of the two strings must be equal");
    }
    {
        MessageBoxRecorder boxes;
        DialogScript script({Answer(L"CAFEBABE", IDOK, L"0BADF00D"), Press(IDC_REPLACE_ALL)});
        Command(ID_REPLACE_HEX);
        ASSERT_EQ(script.done(), 2u);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], L"Found 2 matches!");
    }
    MessageBoxRecorder yes(IDYES);
    Command(ID_FILE_SAVE);
    // The whole image is compared, with the eight bytes of the two marks as the sole allowed
    // change.
    std::string expected = before;
    for (uint64_t sector : {2050u, 3000u}) expected.replace(size_t(sector * 512 + 10), 4, "\x0B\xAD\xF0\x0D");
    // Compared inside EXPECT_TRUE so that a failure does not print two whole drive images.
    EXPECT_TRUE(ReadAll(drive) == expected);
}

TEST_F(DriveFindTest, ReplaceWritesOnlyTheBytesOfTheMatchShown) {
    {
        HANDLE h = CreateFileW(drive.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        LARGE_INTEGER at{};
        at.QuadPart = 2050 * 512 + 10;  // in the partition
        SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
        DWORD written = 0;
        // Four known bytes are written but just the first two are searched for. 55 66 stand behind
        // the match to show whether a replacement runs over its end.
        WriteFile(h, "\xAA\xBB\x55\x66", 4, &written, nullptr);
        CloseHandle(h);
    }
    Open(L"\\\\.\\HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0");
    auto* editor = Active<CDriveEditor>();
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    MessageBoxRecorder boxes;
    bool stayed = false;
    uint64_t match = 0;
    std::string held;
    {
        DialogScript script({Answer(L"AABB", IDOK, L"CCDD"), [&](HWND d) {
                                 // The offset is taken from the selection, because the editor
                                 // counts from its own start and not from the start of the image.
                                 match = SelectionOf(hex).start;
                                 // Texts of equal length, but longer than the match shown.
                                 Answer(L"AABBEEFF", IDC_REPLACE_ONE, L"11223344")(d);
                                 stayed = IsWindow(d) && IsWindowVisible(d);
                                 // Read while the dialog is still open, right after the refused
                                 // press and before the valid one, to show that nothing was
                                 // written.
                                 held = Contents(hex).substr(size_t(match), 4);
                                 Answer(L"AABB", IDC_REPLACE_ONE, L"1122")(d);
                             }});
        Command(ID_REPLACE_HEX);
        // The second step makes both attempts, the refused one and the valid one, so two steps
        // cover three button presses.
        ASSERT_EQ(script.done(), 2u);
    }
    EXPECT_TRUE(stayed);
    EXPECT_EQ(held, "\xAA\xBB\x55\x66");
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], L"The lenght of the two strings must be equal");
    EXPECT_EQ(boxes.texts[1], L"Found 1 matches!");
    // Two bytes changed, and the two behind them are as they were.
    EXPECT_EQ(Contents(hex).substr(size_t(match), 4), "\x11\x22\x55\x66");
}
