// Go To Offset, Select Data, Go To Sector, Select Sectors, the MFT jump, Move
// To and Exchange in the running application, through their real dialogs
// operated from a timer while the modal loops run: what is selected and
// shown, the refusals and their messages, the number fields' typing, "What's
// this?", and one Undo taking a move or an exchange back.
#include "commands.h"
#include "dialogscript.h"
#include "editordialog.h"
#include "editorfixture.h"
#include "fwids.h"
#include "gotoids.h"
#include "png.h"
#include "saving.h"
#include "volumefixtures.h"

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

using Step = DialogScript::Step;

// Leaves a picture of the dialog with the tests' artifacts.
void Picture(HWND dialog, const wchar_t* name) {
    // Paints what is pending, so the picture shows the dialog's current state.
    UpdateWindow(dialog);
    EXPECT_TRUE(SaveWindowPng(dialog, ArtifactPath(name), true));
}

// A global, because the beep hook is a plain function pointer and has nowhere to carry a counter.
// SetUp sets it to zero for each test.
int g_beeps = 0;
void CountBeep() { ++g_beeps; }

}  // namespace

class GotoTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        g_beeps = 0;
        // While the hook is set, a refused key is counted. It is removed again in TearDown, as it
        // is not part of the application and would outlive it.
        SetNumberFieldBeepForTests(&CountBeep);
    }
    void TearDown() override {
        SetNumberFieldBeepForTests(nullptr);
        EditorTest::TearDown();
    }

    // Gives null when the active view is not a file editor, so each caller checks the handle
    // before sending messages to it.
    HWND OpenHex(const std::string& bytes) {
        CFileEditor* editor = OpenFile(L"data.bin", bytes);
        return editor ? editor->hex() : nullptr;
    }

    // Runs a command whose dialog the steps operate; every step must find its window.
    void RunCommand(UINT id, std::vector<Step> steps) {
        {
            // The script has to exist before the command starts, because Command does not return
            // until the modal dialog has closed and the steps run meanwhile. The inner block ends
            // the script before the remaining messages are pumped.
            DialogScript script(std::move(steps));
            Command(id);
            // A step whose window never appeared leaves the count short. Without this check its
            // expectations inside the callback would be skipped unnoticed.
            EXPECT_EQ(script.done(), script.size()) << "command " << id;
        }
        PumpMessages();
    }

    // Mode 3 is a range and both ends belong to it: a single byte has start equal to end, and 0 to
    // 3 are four bytes.
    static void ExpectRange(HWND hex, uint64_t start, uint64_t end) {
        const HexSelection selection = SelectionOf(hex);
        EXPECT_EQ(selection.mode, 3u);
        EXPECT_EQ(selection.start, start);
        EXPECT_EQ(selection.end, end);
    }
};

// The value is read as hex and multiplied by the unit. 10 words are 16 x 2 = 0x20 from the
// beginning, 1 byte from the end of 0x10000 is 0xFFFF, 2 qwords down are 0x10 after the first
// visible byte, and 4 dwords up are 0x10 before it.
TEST_F(GotoTest, GoToOffsetSelectsTheByteOfEachOriginAndUnit) {
    HWND hex = OpenHex(Pattern(0x10000));
    ASSERT_NE(hex, nullptr);
    // Each case starts with the same first visible offset, the start of a line.
    uint64_t top = 0x400;
    SendMessageW(hex, HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
    // Read back because the control may move the requested offset to the start of a line. The
    // expected values of Down and Up are built on what it really shows.
    top = TopOf(hex);
    struct Case {
        const wchar_t* value;
        int origin, unit;
        uint64_t selected;
    } cases[] = {
        {L"10", IDC_ORIGIN_BEGINNING, IDC_UNIT_WORDS, 0x20},
        {L"1", IDC_ORIGIN_END, IDC_UNIT_BYTES, 0xFFFF},
        {L"2", IDC_ORIGIN_DOWN, IDC_UNIT_QWORDS, top + 0x10},
        {L"4", IDC_ORIGIN_UP, IDC_UNIT_DWORDS, top - 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.value));
        uint64_t at = top;
        // The previous case may have scrolled the view, and Down and Up count from the first
        // visible byte.
        SendMessageW(hex, HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&at));
        ASSERT_EQ(TopOf(hex), top);
        bool opened = false;
        RunCommand(ID_GOTO_OFFSET, {{L"Go To Offset", [&](HWND d) {
                                         // The dialog opens with Hex, "Beginning of file", "Bytes", an empty field.
                                         opened = DialogScript::Checked(d, IDC_SYSTEM_HEX) &&
                                                  DialogScript::Checked(d, IDC_ORIGIN_BEGINNING) &&
                                                  DialogScript::Checked(d, IDC_UNIT_BYTES) &&
                                                  DialogScript::Text(d, IDC_GOTO_VALUE).empty() &&
                                                  SendMessageW(d, WM_GETICON, ICON_BIG, 0) != 0;
                                         if (c.unit == IDC_UNIT_WORDS) Picture(d, L"goto-offset.png");
                                         DialogScript::SetText(d, IDC_GOTO_VALUE, c.value);
                                         DialogScript::MouseClick(d, c.origin);
                                         DialogScript::MouseClick(d, c.unit);
                                         DialogScript::MouseClick(d, IDOK);
                                     }}});
        EXPECT_TRUE(opened);
        ExpectRange(hex, c.selected, c.selected);
        // The chosen byte must not lie above the first visible line.
        EXPECT_LE(TopOf(hex), c.selected);
    }
}

// The data has 0x100 bytes. An empty field, 0 and 101 are refused and the dialog stays open after
// each, so one step can try all four values. 100, equal to the size, is accepted.
TEST_F(GotoTest, GoToOffsetRefusesZeroAndPlacesOutsideTheData) {
    HWND hex = OpenHex(Pattern(0x100));
    ASSERT_NE(hex, nullptr);
    SetSelection(hex, 5, 6);
    MessageBoxRecorder boxes;
    std::wstring afterZero, afterFar;
    RunCommand(ID_GOTO_OFFSET, {{L"Go To Offset", [&](HWND d) {
                                     DialogScript::MouseClick(d, IDOK);  // empty
                                     DialogScript::SetText(d, IDC_GOTO_VALUE, L"0");
                                     DialogScript::MouseClick(d, IDOK);
                                     afterZero = DialogScript::Text(d, IDC_GOTO_VALUE);
                                     DialogScript::SetText(d, IDC_GOTO_VALUE, L"101");
                                     DialogScript::MouseClick(d, IDOK);
                                     afterFar = DialogScript::Text(d, IDC_GOTO_VALUE);
                                     DialogScript::SetText(d, IDC_GOTO_VALUE, L"100");  // the size itself is accepted
                                     DialogScript::MouseClick(d, IDOK);
                                 }}});
    // One message for each refusal, in order. The exact texts matter: an empty or zero value and a
    // place past the data give different messages, which tells the two checks apart.
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[0], L"The offset is not valid");
    EXPECT_EQ(boxes.texts[1], L"The offset is not valid");
    EXPECT_EQ(boxes.texts[2], L"The ofset is not valid");
    EXPECT_EQ(afterZero, L"");     // emptied
    EXPECT_EQ(afterFar, L"101");  // kept
    // The selection at the size lands on the last byte.
    ExpectRange(hex, 0xFF, 0xFF);
}

// A dialog's end activates the frame again: the keyboard is back in the
// window that had it (the hex view, or the tree), whether the dialog was
// answered or cancelled, so the next arrow key moves the caret.
TEST_F(GotoTest, AfterTheDialogTheKeyboardIsWhereItWas) {
    HWND hex = OpenHex(Pattern(0x100));
    ASSERT_NE(hex, nullptr);
    HWND tree = nullptr;
    // Visits the frame's descendants until the first tree view. The callback captures nothing, as
    // the API needs a plain function, so the result goes out through the LPARAM, and FALSE ends
    // the search.
    EnumChildWindows(
        Frame().hwnd(),
        [](HWND child, LPARAM found) {
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            if (lstrcmpW(name, WC_TREEVIEWW) != 0) return TRUE;
            *reinterpret_cast<HWND*>(found) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&tree));
    ASSERT_NE(tree, nullptr);
    // Four combinations: the hex view or the tree had the focus, and the dialog was answered or
    // cancelled. With OK the caret moves in the hex view, yet the tree must keep the keyboard if
    // it had it.
    for (HWND had : {hex, tree}) {
        for (bool answer : {true, false}) {
            SCOPED_TRACE(answer ? "OK" : "Cancel");
            SetFocus(had);
            // Without this the final check could compare with a focus that was never set.
            ASSERT_EQ(GetFocus(), had);
            RunCommand(ID_GOTO_OFFSET, {{L"Go To Offset", [&](HWND d) {
                                             DialogScript::SetText(d, IDC_GOTO_VALUE, L"10");
                                             DialogScript::MouseClick(d, answer ? IDOK : IDCANCEL);
                                         }}});
            EXPECT_EQ(GetFocus(), had);
        }
    }
}

// The dialog proposes From as the first visible offset and To as the size, 300. To is exclusive: 0
// to 10 selects the bytes 0 to 0xF. An empty range and one past the end are refused, and the
// dialog stays open.
TEST_F(GotoTest, SelectDataSelectsFromUpToTheByteBeforeTo) {
    HWND hex = OpenHex(Pattern(0x300));
    ASSERT_NE(hex, nullptr);
    uint64_t top = 0x100;
    SendMessageW(hex, HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
    top = TopOf(hex);
    MessageBoxRecorder boxes;
    std::wstring from, to, fromAfterRefusal;
    bool opened = false;
    RunCommand(ID_SELECT_BYTES, {{L"Select Data", [&](HWND d) {
                                      from = DialogScript::Text(d, IDC_SELECT_FROM);
                                      to = DialogScript::Text(d, IDC_SELECT_TO);
                                      opened = DialogScript::Checked(d, IDC_SYSTEM_HEX) &&
                                               DialogScript::Checked(d, IDC_UNIT_BYTES);
                                      Picture(d, L"select-data.png");
                                      DialogScript::SetText(d, IDC_SELECT_FROM, L"10");
                                      DialogScript::SetText(d, IDC_SELECT_TO, L"10");  // an empty range
                                      DialogScript::MouseClick(d, IDOK);
                                      fromAfterRefusal = DialogScript::Text(d, IDC_SELECT_FROM);
                                      // From is filled in again because the refusal emptied it.
                                      DialogScript::SetText(d, IDC_SELECT_FROM, L"20");
                                      DialogScript::SetText(d, IDC_SELECT_TO, L"301");  // past the end
                                      DialogScript::MouseClick(d, IDOK);
                                      DialogScript::SetText(d, IDC_SELECT_FROM, L"0");
                                      DialogScript::SetText(d, IDC_SELECT_TO, L"10");
                                      DialogScript::MouseClick(d, IDOK);
                                  }}});
    EXPECT_TRUE(opened);
    wchar_t expectedFrom[32];
    // The fields show hex in upper case without a prefix, so the expected text is made the same
    // way.
    swprintf(expectedFrom, 32, L"%llX", static_cast<unsigned long long>(top));
    EXPECT_EQ(from, expectedFrom);
    EXPECT_EQ(to, L"300");
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], L"The ofset is not valid");
    EXPECT_EQ(boxes.texts[1], L"The ofset is not valid");
    EXPECT_EQ(fromAfterRefusal, L"");
    ExpectRange(hex, 0, 0xF);
    // The view was scrolled to about 0x100 before, so a top of 0 shows that the new selection was
    // brought into view.
    EXPECT_EQ(TopOf(hex), 0u);

    // Decimal Dwords: 4 to 8 dwords are bytes 16 to 31.
    RunCommand(ID_SELECT_BYTES, {{L"Select Data", [&](HWND d) {
                                      // The number system is chosen before the values are typed,
                                      // since switching it converts what a field already holds.
                                      DialogScript::MouseClick(d, IDC_SYSTEM_DECIMAL);
                                      DialogScript::MouseClick(d, IDC_UNIT_DWORDS);
                                      DialogScript::SetText(d, IDC_SELECT_FROM, L"4");
                                      DialogScript::SetText(d, IDC_SELECT_TO, L"8");
                                      DialogScript::MouseClick(d, IDOK);
                                  }}});
    ExpectRange(hex, 16, 31);
}

// Follows one field through typing and two switches. 1a becomes 1A, which is 26 in decimal; 5
// typed after it gives 265; back in hex that is 109, as 265 = 256 + 9.
TEST_F(GotoTest, NumberFieldsTypeHexUpperCaseOrDecimalDigitsAndFollowTheSystem) {
    HWND hex = OpenHex(Pattern(0x100));
    ASSERT_NE(hex, nullptr);
    std::wstring typed, afterBad, decimal, decimalTyped, backToHex;
    int beepsOnBad = 0, beepsOnGood = 0;
    RunCommand(ID_GOTO_OFFSET, {{L"Go To Offset", [&](HWND d) {
                                     DialogScript::Type(d, IDC_GOTO_VALUE, L"1a");
                                     typed = DialogScript::Text(d, IDC_GOTO_VALUE);
                                     beepsOnGood = g_beeps;
                                     DialogScript::Type(d, IDC_GOTO_VALUE, L"g");
                                     afterBad = DialogScript::Text(d, IDC_GOTO_VALUE);
                                     // Beeps are counted as a difference, so the one for g is
                                     // separate from the accepted keys before it.
                                     beepsOnBad = g_beeps - beepsOnGood;
                                     DialogScript::MouseClick(d, IDC_SYSTEM_DECIMAL);  // 1A is 26
                                     decimal = DialogScript::Text(d, IDC_GOTO_VALUE);
                                     DialogScript::Type(d, IDC_GOTO_VALUE, L"x5");  // the edit takes digits only
                                     decimalTyped = DialogScript::Text(d, IDC_GOTO_VALUE);
                                     DialogScript::MouseClick(d, IDC_SYSTEM_HEX);
                                     backToHex = DialogScript::Text(d, IDC_GOTO_VALUE);
                                     DialogScript::MouseClick(d, IDCANCEL);
                                 }}});
    EXPECT_EQ(typed, L"1A");
    EXPECT_EQ(beepsOnGood, 0);
    EXPECT_EQ(afterBad, L"1A");
    EXPECT_EQ(beepsOnBad, 1);
    EXPECT_EQ(decimal, L"26");
    EXPECT_EQ(decimalTyped, L"265");
    EXPECT_EQ(backToHex, L"109");
    // Mode 0 is no selection, the state the editor opened with.
    EXPECT_EQ(SelectionOf(hex).mode, 0u);  // Cancel changes nothing
}

// Runs three windows one after another: the dialog, the context menu over it and the help popup.
// Each step ends by causing the next window to open, and the last one closes the dialog so that
// the command can return.
TEST_F(GotoTest, WhatsThisShowsTheRightClickedControlsHelp) {
    HWND hex = OpenHex(Pattern(0x100));
    ASSERT_NE(hex, nullptr);
    struct Case {
        int control;
        std::wstring text;
    } cases[] = {
        {IDC_ORIGIN_END, L"This option means that the offset entered is from the end of the file (drive)."},
        {IDC_UNIT_QWORDS, L"The valuee entered is in qwords."},
        {IDC_SYSTEM_DECIMAL, L"Choose this to use decimal values to type the offset."},
        {IDC_GOTO_VALUE, kNoHelpTopic},  // a control without a help text
    };
    for (const Case& c : cases) {
        std::wstring shown;
        HWND dialog = nullptr;
        RunCommand(ID_GOTO_OFFSET,
                   {{L"Go To Offset",
                     [&](HWND d) {
                         // Kept for the last step, which is given the help popup but has to close
                         // the dialog.
                         dialog = d;
                         RECT r;
                         GetWindowRect(GetDlgItem(d, c.control), &r);
                         // Posted, because the context menu runs its own modal loop: a sent
                         // message would hold this step until the menu closed, and the next step
                         // could not operate it. The position is in screen coordinates, two pixels
                         // inside the control.
                         PostMessageW(d, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(d, c.control)),
                                      MAKELPARAM(r.left + 2, r.top + 2));
                     }},
                    {DialogScript::PopupMenu(),
                     [](HWND menu) {
                         PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
                         PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
                     }},
                    {DialogScript::Window(kHelpPopupClass),
                     [&](HWND popup) {
                         // The help text is the popup's window text, so it can be read without
                         // looking at the drawing.
                         wchar_t text[512] = {};
                         GetWindowTextW(popup, text, 512);
                         shown = text;
                         // The popup goes first and the dialog is cancelled after it, so no help
                         // window is left over for the next case.
                         DestroyWindow(popup);
                         PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                     }}});
        EXPECT_EQ(shown, c.text) << c.control;
    }
}

// ---- the drive editor on an image drive

class GotoDriveTest : public GotoTest {
protected:
    // Presents an image file as physical drive 0 and opens it in the drive editor. The disk
    // configuration has to be in place before Open, which finds the drive through it.
    void SetUp() override {
        GotoTest::SetUp();
        // 8 cylinders of 16 tracks of 63 sectors.
        std::string image;
        // The partition table is written into the empty string first; resize then extends it with
        // zeros to the full drive size and keeps the table.
        WriteMbrTable(image, 0, {{0x07, 2048, 4096}});
        image.resize(kDriveBytes, '\0');
        drive = dir.WriteFile(L"drive.img", image);
        SetDiskConfig(DiskConfig{{{drive, 512}}, true});
        Open(L"\\\\.\\HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0");
        editor = dynamic_cast<CDriveEditor*>(Active());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(GetDriveGeometry(L"\\\\.\\PhysicalDrive0", geometry));
        // The offsets expected by the tests are calculated with this geometry, so a different one
        // stops the test here instead of giving confusing numbers later.
        ASSERT_EQ(geometry.SectorsPerTrack, 63u);
        ASSERT_EQ(geometry.TracksPerCylinder, 16u);
    }
    void TearDown() override {
        // Taken away before the base class ends the application, so that the next test does not
        // find this drive.
        SetDiskConfig({});
        GotoTest::TearDown();
    }
    // 8 x 16 x 63 = 8064 sectors, which is 4,128,768 bytes and a whole number of cylinders.
    static constexpr uint64_t kDriveBytes = 8 * 16 * 63 * 512;
    std::wstring drive;
    CDriveEditor* editor = nullptr;
    DriveInfo geometry{};
};

// Sectors count from 0 in both forms here. Cylinder 0, track 1, sector 3 is logical sector 63 + 3
// = 66, shown as 42 in hex. Going to a sector selects its first byte.
TEST_F(GotoDriveTest, GoToSectorTakesLogicalOrPhysicalAddresses) {
    HWND hex = editor->hex();
    const uint64_t track = uint64_t(geometry.SectorsPerTrack) * 512;
    // The extra 100 bytes put the view inside the sector, not at its start, so the dialog has to
    // round down. The two assertions below check that the line the control chose is still in that
    // sector.
    uint64_t top = track + 3 * 512 + 100;  // cylinder 0, track 1, sector 3
    SendMessageW(hex, HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
    top = TopOf(hex);
    ASSERT_GE(top, track + 3 * 512);
    ASSERT_LT(top, track + 4 * 512);
    std::wstring shown[4];
    // Each flag starts with the value opposite to the expected one, so a dialog step that did not
    // run cannot pass.
    bool physicalFirst = false, logicalDisabled = false, physicalAfterLogical = true;
    MessageBoxRecorder boxes;
    RunCommand(ID_GOTO_SECTOR, {{L"Go To Sector", [&](HWND d) {
                                     // A physical drive offers the physical address, chosen.
                                     physicalFirst = DialogScript::Checked(d, IDC_ADDRESS_PHYSICAL);
                                     Picture(d, L"goto-sector.png");
                                     logicalDisabled = !DialogScript::Enabled(d, IDC_SECTOR_LOGICAL) &&
                                                       !DialogScript::Enabled(d, IDC_LABEL_LOGICAL) &&
                                                       DialogScript::Enabled(d, IDC_SECTOR_TRACK);
                                     int i = 0;
                                     for (int id : {IDC_SECTOR_LOGICAL, IDC_SECTOR_CYLINDER, IDC_SECTOR_TRACK,
                                                    IDC_SECTOR_SECTOR})
                                         shown[i++] = DialogScript::Text(d, id);
                                     DialogScript::MouseClick(d, IDC_ADDRESS_LOGICAL);
                                     physicalAfterLogical = DialogScript::Enabled(d, IDC_SECTOR_CYLINDER) ||
                                                            DialogScript::Enabled(d, IDC_LABEL_TRACK) ||
                                                            !DialogScript::Enabled(d, IDC_SECTOR_LOGICAL);
                                     // FFFFFF is far above the 8064 sectors. The refusal leaves
                                     // the dialog open, and sector 2 is accepted next.
                                     DialogScript::SetText(d, IDC_SECTOR_LOGICAL, L"FFFFFF");  // beyond the drive
                                     DialogScript::MouseClick(d, IDOK);
                                     DialogScript::SetText(d, IDC_SECTOR_LOGICAL, L"2");
                                     DialogScript::MouseClick(d, IDOK);
                                 }}});
    EXPECT_TRUE(physicalFirst);
    EXPECT_TRUE(logicalDisabled);
    EXPECT_FALSE(physicalAfterLogical);
    wchar_t logical[32];
    swprintf(logical, 32, L"%llX", static_cast<unsigned long long>(top / 512));
    EXPECT_EQ(shown[0], logical);
    EXPECT_EQ(shown[1], L"0");
    EXPECT_EQ(shown[2], L"1");
    EXPECT_EQ(shown[3], L"3");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"The offset is not valid");
    ExpectRange(hex, 1024, 1024);

    RunCommand(ID_GOTO_SECTOR, {{L"Go To Sector", [&](HWND d) {
                                     DialogScript::MouseClick(d, IDC_SYSTEM_DECIMAL);
                                     DialogScript::SetText(d, IDC_SECTOR_CYLINDER, L"0");
                                     DialogScript::SetText(d, IDC_SECTOR_TRACK, L"2");
                                     DialogScript::SetText(d, IDC_SECTOR_SECTOR, L"1");
                                     DialogScript::MouseClick(d, IDOK);
                                 }}});
    // Track 2, sector 1 is logical sector 2 x 63 + 1 = 127, which starts at byte 65,024.
    ExpectRange(hex, 2 * track + 512, 2 * track + 512);
    RunCommand(ID_GOTO_SECTOR, {{L"Go To Sector", [&](HWND d) {
                                     DialogScript::SetText(d, IDC_SECTOR_CYLINDER, L"1");
                                     DialogScript::SetText(d, IDC_SECTOR_TRACK, L"0");
                                     DialogScript::SetText(d, IDC_SECTOR_SECTOR, L"0");
                                     DialogScript::MouseClick(d, IDOK);
                                 }}});
    // A cylinder is 16 tracks of 63 sectors, 1008 sectors or 516,096 bytes.
    const uint64_t cylinder = uint64_t(geometry.TracksPerCylinder) * track;
    ExpectRange(hex, cylinder, cylinder);
}

// The fields open with the sectors that hold the ends of the selection: byte 1546 is in sector 3
// and byte 2567 in sector 5. When selecting, To is exclusive: sectors 1 to A are the bytes 512 to
// 5119.
TEST_F(GotoDriveTest, SelectSectorsShowsTheSelectionAndSelectsUpToTo) {
    HWND hex = editor->hex();
    SetSelection(hex, 3 * 512 + 10, 5 * 512 + 7);
    std::wstring from, to;
    bool opened = false;
    MessageBoxRecorder boxes;
    RunCommand(ID_SELECT_SECTORS, {{L"Select Sectors", [&](HWND d) {
                                        from = DialogScript::Text(d, IDC_FROM_LOGICAL);
                                        to = DialogScript::Text(d, IDC_TO_LOGICAL);
                                        opened = DialogScript::Checked(d, IDC_SYSTEM_HEX) &&
                                                 DialogScript::Checked(d, IDC_ADDRESS_PHYSICAL) &&
                                                 SendMessageW(d, WM_GETICON, ICON_BIG, 0) != 0;
                                        Picture(d, L"select-sectors.png");
                                        DialogScript::MouseClick(d, IDC_ADDRESS_LOGICAL);
                                        DialogScript::SetText(d, IDC_FROM_LOGICAL, L"4");
                                        DialogScript::SetText(d, IDC_TO_LOGICAL, L"4");  // empty
                                        DialogScript::MouseClick(d, IDOK);
                                        DialogScript::SetText(d, IDC_TO_LOGICAL, L"100000");  // beyond
                                        DialogScript::MouseClick(d, IDOK);
                                        DialogScript::SetText(d, IDC_FROM_LOGICAL, L"1");
                                        DialogScript::SetText(d, IDC_TO_LOGICAL, L"A");
                                        DialogScript::MouseClick(d, IDOK);
                                    }}});
    EXPECT_TRUE(opened);
    EXPECT_EQ(from, L"3");
    EXPECT_EQ(to, L"5");  // the sector of the last selected byte
    // The empty range 4 to 4 gives the first message, the sector beyond the drive the second.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], L"The ofset is not valid");
    EXPECT_EQ(boxes.texts[1], L"The offset is not valid");
    ExpectRange(hex, 512, 10 * 512 - 1);
}

TEST_F(GotoDriveTest, DriveCommandsAreTheDriveEditorsOwn) {
    EXPECT_TRUE(Enabled(ID_GOTO_SECTOR));
    EXPECT_TRUE(Enabled(ID_SELECT_SECTORS));
    EXPECT_FALSE(Enabled(ID_GOTO_MFT_RECORD));  // not an NTFS volume
    SetSelection(editor->hex(), 0, 3);
    EXPECT_FALSE(Enabled(ID_SELECTION_MOVE_TO));  // sizes do not change on drives
    EXPECT_TRUE(Enabled(ID_SELECTION_EXCHANGE));
    // Opening a file makes its editor the active one, and the commands are routed there. The
    // sector commands then have nobody to take them.
    Open(dir.WriteFile(L"file.bin", Pattern(16)));
    EXPECT_FALSE(Enabled(ID_GOTO_SECTOR));
    EXPECT_FALSE(Enabled(ID_SELECT_SECTORS));
    EXPECT_FALSE(Enabled(ID_GOTO_MFT_RECORD));
}

TEST_F(GotoTest, MftRecordScrollsToTheMasterFileTableOfAnNtfsVolume) {
    DiskConfig config;
    // Gives two volume images drive letters in one list: K is NTFS and L is FAT16. The FAT16
    // volume is opened first, to see that the command stays disabled for a volume that has no such
    // table.
    config.volumes = ParseVolumeImageList(L"K=" + VolumeFixture("ntfs.img") + L";L=" + VolumeFixture("fat16.img"));
    SetDiskConfig(config);
    const NtfsInfo info = ReadNtfsInfo();
    ASSERT_GT(info.mftLcn, 0);
    Open(L"\\\\.\\DISK: L:\\-1\\-1\\\\\\.\\L:");
    EXPECT_FALSE(Enabled(ID_GOTO_MFT_RECORD));
    Open(L"\\\\.\\DISK: K:\\-1\\-1\\\\\\.\\K:");
    auto* editor = dynamic_cast<CDriveEditor*>(Active());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->ntfs());
    // Set before the jump to show that the command scrolls without touching the selection.
    SetSelection(editor->hex(), 5, 9);
    ASSERT_TRUE(Enabled(ID_GOTO_MFT_RECORD));
    Command(ID_GOTO_MFT_RECORD);
    // The top line holds the table's first byte.
    const uint64_t mft = uint64_t(info.mftLcn * info.clusterSize);
    const uint64_t top = TopOf(editor->hex());
    EXPECT_LE(top, mft);
    // The view starts at a line boundary, which can lie before the table's first byte. The
    // distance has to be shorter than 64 bytes, so that the byte is near the top.
    EXPECT_LT(mft - top, 64u);
    ExpectRange(editor->hex(), 5, 9);  // the selection stays

    // A fixed logical drive is addressed by logical sectors only.
    bool logicalOnly = false;
    RunCommand(ID_GOTO_SECTOR, {{L"Go To Sector", [&](HWND d) {
                                     logicalOnly = DialogScript::Checked(d, IDC_ADDRESS_LOGICAL) &&
                                                   !DialogScript::Enabled(d, IDC_ADDRESS_PHYSICAL) &&
                                                   !DialogScript::Enabled(d, IDC_SECTOR_CYLINDER) &&
                                                   !DialogScript::Enabled(d, IDC_LABEL_CYLINDER) &&
                                                   DialogScript::Enabled(d, IDC_SECTOR_LOGICAL);
                                     DialogScript::SetText(d, IDC_SECTOR_LOGICAL, L"3");
                                     DialogScript::MouseClick(d, IDOK);
                                 }}});
    EXPECT_TRUE(logicalOnly);
    ExpectRange(editor->hex(), 3 * 512, 3 * 512);
    // This test uses the plain fixture, whose TearDown does not reset the disk configuration.
    SetDiskConfig({});
}

// ---- Move To and Exchange

TEST_F(GotoTest, MoveToMovesTheBlockAsOneEditThatOneUndoTakesBack) {
    const std::string original = "0123456789";
    HWND hex = OpenHex(original);
    ASSERT_NE(hex, nullptr);
    EXPECT_FALSE(Enabled(ID_SELECTION_MOVE_TO));  // only with a range
    struct Case {
        uint64_t start, end;
        const wchar_t* target;
        const char* result;
        uint64_t selStart, selEnd;
    } cases[] = {
        {0, 3, L"A", "4567890123", 6, 9},  // to the end
        {6, 8, L"1", "0678123459", 1, 3},  // backwards
        {2, 5, L"4", "0123456789", 2, 5},  // inside the block: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        SetSelection(hex, c.start, c.end);
        ASSERT_TRUE(Enabled(ID_SELECTION_MOVE_TO));
        std::wstring caption;
        RunCommand(ID_SELECTION_MOVE_TO, {{L"Move Data", [&](HWND d) {
                                               caption = DialogScript::Text(d, IDC_MOVE_TEXT);
                                               DialogScript::SetText(d, IDC_MOVE_OFFSET, c.target);
                                               DialogScript::MouseClick(d, IDOK);
                                           }}});
        EXPECT_EQ(caption, L"The selected block of data will be moved to offset below in the same file.");
        EXPECT_EQ(Contents(hex), c.result);
        ExpectRange(hex, c.selStart, c.selEnd);
        // A move into the block itself changes nothing and so leaves nothing to take back. An undo
        // there would not belong to the move.
        if (std::string(c.result) != original) {
            SendMessageW(hex, HXM_UNDO, 0, 0);
            EXPECT_EQ(Contents(hex), original);  // one step takes it all back
        }
    }
    // Beyond the size: refused, the dialog stays for another offset.
    SetSelection(hex, 0, 1);
    MessageBoxRecorder boxes;
    RunCommand(ID_SELECTION_MOVE_TO, {{L"Move Data", [&](HWND d) {
                                           DialogScript::SetText(d, IDC_MOVE_OFFSET, L"B");
                                           DialogScript::MouseClick(d, IDOK);
                                           // The click on Cancel is needed because the refusal of
                                           // B, 11 in a file of 10 bytes, leaves the dialog open.
                                           DialogScript::MouseClick(d, IDCANCEL);
                                       }}});
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"The offset is not valid");
    EXPECT_EQ(Contents(hex), original);
}

// The length comes from the selection and only the other offset is typed. 01 exchanged with the
// two bytes at 8 gives 8923456701, and the selection stays at its old place, now over the bytes
// that came in.
TEST_F(GotoTest, ExchangeSwapsTheBlockWithTheBytesAtTheOffset) {
    const std::string original = "0123456789";
    HWND hex = OpenHex(original);
    ASSERT_NE(hex, nullptr);
    SetSelection(hex, 0, 1);
    std::wstring caption, text;
    RunCommand(ID_SELECTION_EXCHANGE, {{L"Exchange Binary Data", [&](HWND d) {
                                            text = DialogScript::Text(d, IDC_MOVE_TEXT);
                                            Picture(d, L"exchange.png");
                                            DialogScript::MouseClick(d, IDC_SYSTEM_DECIMAL);
                                            DialogScript::SetText(d, IDC_MOVE_OFFSET, L"8");
                                            DialogScript::MouseClick(d, IDOK);
                                        }}});
    EXPECT_EQ(text, L"The selected range of data will be exchanged with the data starting with the offset below.");
    EXPECT_EQ(Contents(hex), "8923456701");
    ExpectRange(hex, 0, 1);
    SendMessageW(hex, HXM_UNDO, 0, 0);
    EXPECT_EQ(Contents(hex), original);

    // Overlapping ranges and a range past the end are refused.
    SetSelection(hex, 2, 5);
    MessageBoxRecorder boxes;
    RunCommand(ID_SELECTION_EXCHANGE, {{L"Exchange Binary Data", [&](HWND d) {
                                            DialogScript::SetText(d, IDC_MOVE_OFFSET, L"4");
                                            DialogScript::MouseClick(d, IDOK);
                                            DialogScript::SetText(d, IDC_MOVE_OFFSET, L"7");
                                            DialogScript::MouseClick(d, IDOK);
                                            DialogScript::SetText(d, IDC_MOVE_OFFSET, L"6");
                                            DialogScript::MouseClick(d, IDOK);
                                        }}});
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], L"The offset is not valid");
    EXPECT_EQ(boxes.texts[1], L"The offset is not valid");
    EXPECT_EQ(Contents(hex), "0167892345");
    ExpectRange(hex, 2, 5);
}

// Two marks are written at 600 and 1500 and then exchanged; 1500 is 5DC in hex. The rest of the
// drive is zeros, so each mark can be recognised at its new place.
TEST_F(GotoDriveTest, ExchangeOnADriveKeepsItsSize) {
    HWND hex = editor->hex();
    const std::string first = "ABCD", second = "wxyz";
    for (auto [offset, bytes] : {std::pair{uint64_t(600), first}, std::pair{uint64_t(1500), second}}) {
        HexDataBlock block{4, HexSourceKind::Memory, 0, offset, const_cast<char*>(bytes.data())};
        // The control answers 0 when the write succeeded. The block carries a pointer that is not
        // const, hence the cast.
        ASSERT_EQ(SendMessageW(hex, HXM_WRITE, 0, reinterpret_cast<LPARAM>(&block)), 0);
    }
    SetSelection(hex, 600, 603);
    RunCommand(ID_SELECTION_EXCHANGE, {{L"Exchange Binary Data", [&](HWND d) {
                                            DialogScript::SetText(d, IDC_MOVE_OFFSET, L"5DC");
                                            DialogScript::MouseClick(d, IDOK);
                                        }}});
    const std::string bytes = Contents(hex);
    // Checked before the substrings are taken. An exchange replaces bytes in place and must not
    // insert or remove any, because a drive cannot change its size.
    ASSERT_EQ(bytes.size(), kDriveBytes);
    EXPECT_EQ(bytes.substr(600, 4), second);
    EXPECT_EQ(bytes.substr(1500, 4), first);
    SendMessageW(hex, HXM_UNDO, 0, 0);
    EXPECT_EQ(Contents(hex).substr(600, 4), first);
    // The first undo took back the exchange. These two take back the two writes that prepared it,
    // so the editor holds no changes when the application is stopped.
    SendMessageW(hex, HXM_UNDO, 0, 0);
    SendMessageW(hex, HXM_UNDO, 0, 0);  // the program may end without asking
}

// The exchange edits the two blocks only: the save writes their two sectors
// and nothing between them (a third sector written would fail the save).
TEST_F(GotoDriveTest, ExchangeSavesOnlyTheSectorsOfTheTwoBlocks) {
    HWND hex = editor->hex();
    // Byte 1,536,008, which is 177008 in hex, the value typed into the dialog below. It lies 8
    // bytes into sector 3000, far from the first block in sector 1.
    const uint64_t distant = 3000 * 512 + 8;
    const std::string first = "ABCD", second = "wxyz";
    for (auto [offset, bytes] : {std::pair{uint64_t(600), first}, std::pair{distant, second}}) {
        HexDataBlock block{4, HexSourceKind::Memory, 0, offset, const_cast<char*>(bytes.data())};
        ASSERT_EQ(SendMessageW(hex, HXM_WRITE, 0, reinterpret_cast<LPARAM>(&block)), 0);
    }
    // Read from the image file before anything is saved. The two writes above are still edits in
    // the control, so this is the untouched drive to compare with.
    const std::string image = ReadAll(drive);
    SetSelection(hex, 600, 603);
    RunCommand(ID_SELECTION_EXCHANGE, {{L"Exchange Binary Data", [&](HWND d) {
                                            DialogScript::SetText(d, IDC_MOVE_OFFSET, L"177008");
                                            DialogScript::MouseClick(d, IDOK);
                                        }}});
    ASSERT_EQ(Contents(hex).substr(600, 4), second);

    // Allows two sectors of 512 bytes to be written and makes a further write fail. An edit that
    // covered the whole stretch between the blocks would therefore show up as an error.
    SetSaveWriteFaultForTests(2 * 512, ERROR_WRITE_FAULT);
    {
        // Answers Yes to the question asked before writing to the drive, and records any further
        // message.
        MessageBoxRecorder boxes(IDYES);
        Command(ID_FILE_SAVE);
        // Stops here when nothing was asked, because the next line reads the last recorded text.
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_EQ(boxes.texts.size(), 1u) << Narrow(boxes.texts.back());  // the confirmation only
    }
    // The fault is a setting outside the editor, so it is cleared before anything else can be
    // saved.
    SetSaveWriteFaultForTests(0, 0);
    const std::string saved = ReadAll(drive);
    ASSERT_EQ(saved.size(), image.size());
    std::vector<size_t> changedSectors;
    // Compares sector by sector, so the result names exactly which sectors differ: 600 / 512 is
    // sector 1, and the distant block is in sector 3000.
    for (size_t sector = 0; sector < image.size() / 512; ++sector)
        if (saved.compare(sector * 512, 512, image, sector * 512, 512) != 0) changedSectors.push_back(sector);
    EXPECT_EQ(changedSectors, (std::vector<size_t>{1, 3000}));
    EXPECT_EQ(saved.substr(600, 4), second);
    EXPECT_EQ(saved.substr(size_t(distant), 4), first);
    // After the save nothing is modified, so the application can be stopped without a question
    // about changes.
    EXPECT_EQ(SendMessageW(hex, HXM_ISMODIFIED, 0, 0), 0);
}
