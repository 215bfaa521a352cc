// The data inspector's panel in the running application: following the
// caret (click, arrow keys, Go To), typing a value (one Undo, refusals,
// Escape, an image drive saved), the end of the data, copying, and the shown
// state and width kept across a restart.
#include "commands.h"
#include "dialogscript.h"
#include "editorfixture.h"
#include "fwids.h"
#include "gotoids.h"
#include "inspect.h"
#include "inspectorpanel.h"
#include "png.h"
#include "resource.h"

#include <string>
#include <vector>

namespace {

// The panel lists the types in the order of InspectorRows, so an index there is the row the
// panel's methods take. A type that is not listed gives -1.
int RowOf(InspectorType type) {
    const auto rows = InspectorRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].type == type) return int(i);
    return -1;
}

// An empty result can mean that the clipboard could not be opened, that it holds no Unicode text,
// or an empty text.
std::wstring UnicodeClipboard() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The text is copied while the memory is locked. The handle stays the clipboard's and is
        // not freed here.
        if (const wchar_t* chars = static_cast<const wchar_t*>(GlobalLock(data))) text = chars;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

}  // namespace

// Works on one file editor at a time: OpenWithPanel sets hex, and Caret and Settle act on it and
// on the active view's panel.
class InspectorTest : public EditorTest {
protected:
    // Opens the bytes in a file editor with the panel shown.
    CInspectorPanel* OpenWithPanel(const std::string& bytes) {
        CFileEditor* editor = OpenFile(L"inspect.bin", bytes);
        if (!editor) return nullptr;
        hex = editor->hex();
        // The command toggles the panel, and whether a new editor shows it comes from the saved
        // settings. Sent without the check, it would hide a panel that is already there.
        if (!editor->inspector()) Command(ID_VIEW_DATA_INSPECTOR);
        PumpMessages();
        return editor->inspector();
    }
    void Caret(uint64_t offset) {
        // Mode 1 is a caret on the first digit. The WPARAM of 1 sets it without a selection
        // notification, and the panel has to follow all the same.
        HexSelection caret{1, 0, offset, offset};
        SendMessageW(hex, HXM_SETSEL, 1, reinterpret_cast<LPARAM>(&caret));
        Settle();
    }
    // Pumps until the panel's update has run (a move soon after another
    // waits for the panel's interval).
    void Settle() {
        PumpMessages();
        CEditorView* view = Active();
        // At most 200 rounds of 5 ms, so a panel that does not finish cannot hang the run. It
        // returns without a failure then; the checks that follow find the old values.
        for (int i = 0; i < 200 && view && view->inspector() && view->inspector()->UpdatePending(); ++i) {
            Sleep(5);
            PumpMessages();
        }
    }
    // Types a value into a cell's box and ends it with a key.
    static void Type(CInspectorPanel& panel, InspectorType type, CInspectorPanel::Column column,
                     const wchar_t* text, WPARAM key = VK_RETURN) {
        // An ASSERT here leaves Type and not the test. A column that cannot be edited makes
        // BeginEdit answer false and stops at this line.
        ASSERT_TRUE(panel.BeginEdit(RowOf(type), column));
        ASSERT_TRUE(IsWindowVisible(panel.EditBox()));
        SetWindowTextW(panel.EditBox(), text);
        // The key goes straight to the box, so it needs no focus. Return takes the value and
        // Escape drops it.
        SendMessageW(panel.EditBox(), WM_KEYDOWN, key, 0);
        PumpMessages();
    }
    static std::wstring Cell(const CInspectorPanel& panel, InspectorType type,
                             CInspectorPanel::Column column = CInspectorPanel::LittleColumn) {
        return panel.CellText(RowOf(type), column);
    }

    HWND hex = nullptr;
};

TEST_F(InspectorTest, TheRowsFollowTheCaretAfterAClickArrowKeysAndGoTo) {
    std::string bytes = Pattern(0x2000);
    CInspectorPanel* panel = OpenWithPanel(bytes);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->RowCount(), int(InspectorRows().size()));
    // The panel sits at the right of the hex control, beside it.
    RECT hexRect{}, panelRect{};
    GetWindowRect(hex, &hexRect);
    GetWindowRect(panel->hwnd(), &panelRect);
    // The panel may share one pixel column with the control. The next check makes sure that it is
    // beside the control and not below it.
    EXPECT_GE(panelRect.left, hexRect.right - 1);
    EXPECT_LT(panelRect.top, hexRect.bottom);

    auto expectAt = [&](uint64_t offset) {
        // Works out the values from bytes, held by reference, so an edit made to bytes later
        // changes what is expected. It reads four bytes, so the offset has to be at least that far
        // from the end.
        Settle();
        EXPECT_FALSE(panel->UpdatePending());
        EXPECT_EQ(panel->Offset(), offset);
        const auto byte = uint8_t(bytes[size_t(offset)]);
        EXPECT_EQ(Cell(*panel, InspectorType::UInt8), std::to_wstring(byte));
        const uint32_t little = uint32_t(uint8_t(bytes[offset])) | uint32_t(uint8_t(bytes[offset + 1])) << 8 |
                                uint32_t(uint8_t(bytes[offset + 2])) << 16 | uint32_t(uint8_t(bytes[offset + 3])) << 24;
        const uint32_t big = uint32_t(uint8_t(bytes[offset])) << 24 | uint32_t(uint8_t(bytes[offset + 1])) << 16 |
                             uint32_t(uint8_t(bytes[offset + 2])) << 8 | uint32_t(uint8_t(bytes[offset + 3]));
        EXPECT_EQ(Cell(*panel, InspectorType::UInt32), std::to_wstring(little));
        EXPECT_EQ(Cell(*panel, InspectorType::UInt32, CInspectorPanel::BigColumn), std::to_wstring(big));
    };
    expectAt(0);

    // A click on the third line.
    const LPARAM point = MAKELPARAM(150, 40);
    SendMessageW(hex, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(hex, WM_LBUTTONUP, 0, point);
    PumpMessages();
    // Which byte the point hits depends on the layout, so it is asked for and not computed. Being
    // greater than 16 shows that the click moved the caret well off the start.
    const uint64_t clicked = SelectionOf(hex).start;
    ASSERT_GT(clicked, 16u);
    expectAt(clicked);

    // Arrow keys: two lines down, one byte right (two digits).
    for (UINT key : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT}) SendMessageW(hex, WM_KEYDOWN, key, 0);
    PumpMessages();
    uint16_t perLine = 0;
    SendMessageW(hex, HXM_GETLINEBYTES, 0, reinterpret_cast<LPARAM>(&perLine));
    // Two presses of Right are one byte whichever digit the click hit.
    ASSERT_EQ(SelectionOf(hex).start, clicked + 2u * perLine + 1);
    expectAt(clicked + 2u * perLine + 1);

    // Go To Offset 0x1234.
    {
        // The script has to exist before the command, because the dialog is worked through while
        // Command runs. The count afterwards shows that its step was carried out.
        DialogScript script({{L"Go To Offset", [](HWND d) {
                                  DialogScript::MouseClick(d, IDC_SYSTEM_HEX);
                                  DialogScript::SetText(d, IDC_GOTO_VALUE, L"1234");
                                  DialogScript::MouseClick(d, IDC_ORIGIN_BEGINNING);
                                  DialogScript::MouseClick(d, IDC_UNIT_BYTES);
                                  DialogScript::MouseClick(d, IDOK);
                              }}});
        Command(ID_GOTO_OFFSET);
        EXPECT_EQ(script.done(), script.size());
    }
    PumpMessages();
    ASSERT_EQ(SelectionOf(hex).start, 0x1234u);
    expectAt(0x1234);

    // An edit under the caret that does not move it (the Selection menu's
    // fill) shows the new bytes too.
    SetSelection(hex, 0x1234, 0x1237);
    Command(ID_SELECTION_FILL_ZERO);
    PumpMessages();
    // The same four bytes, 0x1234 to 0x1237, are cleared in the test's copy. The caret did not
    // move, so the new values show that the panel also updates on edits.
    bytes.replace(0x1234, 4, 4, '\0');
    expectAt(0x1234);

    UpdateWindow(Frame().hwnd());
    EXPECT_TRUE(SaveWindowPng(Frame().hwnd(), ArtifactPath(L"inspector.png"), true));
}

TEST_F(InspectorTest, ABigEndianDoubleTypedIsWrittenAtTheCaretAndUndoneInOneStep) {
    CInspectorPanel* panel = OpenWithPanel(std::string(32, '\0'));
    ASSERT_NE(panel, nullptr);
    Caret(8);
    Type(*panel, InspectorType::Double, CInspectorPanel::BigColumn, L"1.5");
    EXPECT_FALSE(panel->Editing());
    std::string expected(32, '\0');
    // 1.5 is 0x3FF8000000000000 as a double, so big-endian it starts with 3F F8 and the other six
    // bytes are zero.
    expected[8] = '\x3F';
    expected[9] = '\xF8';
    EXPECT_TRUE(Contents(hex) == expected);
    EXPECT_EQ(Cell(*panel, InspectorType::Double, CInspectorPanel::BigColumn), L"1.5");
    EXPECT_EQ(SelectionOf(hex).start, 8u);  // the caret stays where it was

    Command(ID_EDIT_UNDO);
    Settle();
    EXPECT_TRUE(Contents(hex) == std::string(32, '\0'));
    // The eight bytes were one edit: a single Undo leaves nothing to undo and the file unmodified.
    EXPECT_EQ(SendMessageW(hex, HXM_CANUNDO, 0, 0), 0);
    EXPECT_EQ(SendMessageW(hex, HXM_ISMODIFIED, 0, 0), 0);
    EXPECT_EQ(Cell(*panel, InspectorType::Double, CInspectorPanel::BigColumn), L"0");

    // A text that does not parse: its error in a box, the box stays open, nothing written.
    {
        MessageBoxRecorder boxes;
        // 300 does not fit in a byte. Return is refused with a message, and the box stays open so
        // that the text can be corrected.
        Type(*panel, InspectorType::UInt8, CInspectorPanel::LittleColumn, L"300");
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_FALSE(boxes.texts[0].empty());
        EXPECT_TRUE(panel->Editing());
        EXPECT_TRUE(Contents(hex) == std::string(32, '\0'));
        // Escape leaves without writing.
        SendMessageW(panel->EditBox(), WM_KEYDOWN, VK_ESCAPE, 0);
        PumpMessages();
        EXPECT_FALSE(panel->Editing());
        EXPECT_EQ(boxes.texts.size(), 1u);
    }
    // 4660 is a valid value, so it is the Escape alone that keeps it from being written.
    Type(*panel, InspectorType::UInt16, CInspectorPanel::LittleColumn, L"4660", VK_ESCAPE);
    EXPECT_FALSE(panel->Editing());
    EXPECT_TRUE(Contents(hex) == std::string(32, '\0'));
    EXPECT_EQ(SendMessageW(hex, HXM_CANUNDO, 0, 0), 0);
    // A time's tooltip gives it in local time; other rows have none.
    Caret(0);
    const std::wstring tip = panel->LocalTimeTip(RowOf(InspectorType::TimeT32), CInspectorPanel::LittleColumn);
    // Tests for a prefix. Four zero bytes are the start of 1970 in UTC, which west of Greenwich is
    // still 1969, so the check stops after the 19.
    EXPECT_EQ(tip.rfind(L"Local time: 19", 0), 0u) << Narrow(tip);  // 1970-01-01 00:00 UTC, in any zone
    EXPECT_EQ(panel->LocalTimeTip(RowOf(InspectorType::UInt32), CInspectorPanel::LittleColumn), L"");
    // The name column and an unordered row's big-endian column open nothing.
    EXPECT_FALSE(panel->BeginEdit(RowOf(InspectorType::UInt8), CInspectorPanel::BigColumn));
}

TEST_F(InspectorTest, AtTheEndOfTheDataShortRowsAreEmptyAndAValueThatWouldPassItIsRefused) {
    CInspectorPanel* panel = OpenWithPanel("ABCDEFGHIJ");
    ASSERT_NE(panel, nullptr);
    // A value is shown when the caret plus its size does not pass the 10 bytes: 6 + 4 = 10 is
    // shown, 7 + 4 = 11 is not. A GUID takes 16 bytes and does not fit even at 0.
    struct Case {
        uint64_t caret;
        InspectorType type;
        bool shown;
    } cases[] = {
        {6, InspectorType::UInt32, true},   {7, InspectorType::UInt32, false}, {8, InspectorType::UInt16, true},
        {9, InspectorType::UInt16, false},  {9, InspectorType::UInt8, true},   {2, InspectorType::Double, true},
        {3, InspectorType::Double, false},  {0, InspectorType::Guid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        SCOPED_TRACE(int(c.type));
        Caret(c.caret);
        EXPECT_EQ(panel->Offset(), c.caret);
        EXPECT_EQ(!Cell(*panel, c.type).empty(), c.shown);
        // Types without a byte order have no big-endian value to check.
        if (InspectorRowOf(c.type).ordered)
            EXPECT_EQ(!Cell(*panel, c.type, CInspectorPanel::BigColumn).empty(), c.shown);
    }
    Caret(8);
    MessageBoxRecorder boxes;
    // Two bytes are left from offset 8 and the value needs four. It is refused as a whole; the
    // data is neither extended nor partly written.
    Type(*panel, InspectorType::UInt32, CInspectorPanel::LittleColumn, L"1");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(L"end of the data"), std::wstring::npos);
    // The refused value leaves its box open, so it is closed before the next one is typed.
    SendMessageW(panel->EditBox(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(Contents(hex) == "ABCDEFGHIJ");
    // The last byte itself is written.
    Caret(9);
    // 7A is the letter z and replaces the J.
    Type(*panel, InspectorType::Hex8, CInspectorPanel::LittleColumn, L"7A");
    EXPECT_TRUE(Contents(hex) == "ABCDEFGHIz");
}

TEST_F(InspectorTest, CopyTakesAValueAsShownAndCopyAllEveryRow) {
    CInspectorPanel* panel = OpenWithPanel("\x01\x02\x03\x04\x05\x06\x07\x08");
    ASSERT_NE(panel, nullptr);
    const int row = RowOf(InspectorType::UInt16);
    panel->SetCurrent(row, CInspectorPanel::BigColumn);
    // Edit > Copy goes by the focus: in the panel's list it takes the current cell, in the hex
    // control the selected bytes.
    SetFocus(panel->List());
    ASSERT_TRUE(Enabled(ID_EDIT_COPY));  // no range selected: only the panel's Copy enables it
    Command(ID_EDIT_COPY);
    // The bytes 01 02 are 0x0102 = 258 big-endian and 0x0201 = 513 little-endian.
    EXPECT_EQ(UnicodeClipboard(), L"258");
    panel->SetCurrent(row, CInspectorPanel::LittleColumn);
    panel->CopyValue();
    EXPECT_EQ(UnicodeClipboard(), L"513");
    panel->CopyAll();
    const std::wstring all = UnicodeClipboard();
    // A copied row is the name, the little-endian and the big-endian value, with tabs between and
    // a CR LF at the end.
    EXPECT_NE(all.find(std::wstring(InspectorRows()[size_t(row)].name) + L"\t513\t258\r\n"), std::wstring::npos);
    size_t lines = 0;
    for (wchar_t ch : all) lines += ch == L'\n';
    // As many line ends as rows, so there is no heading line.
    EXPECT_EQ(lines, InspectorRows().size());
    // With the focus back in the hex control Copy is the control's again.
    SetFocus(hex);
    // There is a caret but no range, so the control has nothing to copy.
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
}

TEST_F(InspectorTest, ShownStateAndWidthAreKeptAcrossARestart) {
    CInspectorPanel* panel = OpenWithPanel(Pattern(256));
    ASSERT_NE(panel, nullptr);
    CProfile profile(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
    // The default of 99 tells a missing entry from a stored 0 or 1.
    EXPECT_EQ(profile.GetInt(L"Settings", L"DataInspector", 99), 1u);
    // The same frame size is set before and after the restart, so the two panel widths can be
    // compared.
    MoveWindow(Frame().hwnd(), 0, 0, 1200, 700, TRUE);
    PumpMessages();
    RECT before{};
    GetWindowRect(panel->hwnd(), &before);
    // The grip dragged 60 pixels to the left.
    SendMessageW(panel->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 100));
    // From x = 2 to x = -58 is 60 pixels. The pointer is left of the panel, so the coordinate is
    // negative and is narrowed to 16 bits to fit the low word.
    SendMessageW(panel->hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(uint16_t(int16_t(-58)), 100));
    SendMessageW(panel->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 100));
    PumpMessages();
    RECT after{};
    GetWindowRect(panel->hwnd(), &after);
    const int width = after.right - after.left;
    EXPECT_EQ(width, before.right - before.left + 60);
    // The panel grows to the left and its right edge stays where it is.
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(profile.GetInt(L"Settings", L"DataInspectorWidth", 0), uint32_t(width));

    // The first panel is gone after this; the rest uses the one of the newly opened editor.
    Stop();
    Start(L"");
    ASSERT_TRUE(started);
    MoveWindow(Frame().hwnd(), 0, 0, 1200, 700, TRUE);
    CFileEditor* again = OpenFile(L"again.bin", Pattern(256));
    ASSERT_NE(again, nullptr);
    PumpMessages();
    // No command was sent since the start, so the panel is here because of the stored setting.
    ASSERT_NE(again->inspector(), nullptr);
    RECT shown{};
    GetWindowRect(again->inspector()->hwnd(), &shown);
    EXPECT_EQ(shown.right - shown.left, width);
    EXPECT_EQ(again->inspector()->CellText(RowOf(InspectorType::UInt8), CInspectorPanel::LittleColumn), L"1");

    // Hidden again: every editor follows, and so does the next start.
    Command(ID_VIEW_DATA_INSPECTOR);
    PumpMessages();
    EXPECT_EQ(again->inspector(), nullptr);
    EXPECT_EQ(profile.GetInt(L"Settings", L"DataInspector", 99), 0u);
    RECT hexRect{}, view{};
    GetWindowRect(again->hex(), &hexRect);
    GetWindowRect(again->hwnd(), &view);
    EXPECT_GE(hexRect.right, view.right);  // the control has the whole width back
}

TEST_F(DriveEditorTest, AValueTypedInTheInspectorIsSavedIntoTheDrivesSector) {
    // The whole drive image, kept to show later that nothing outside the four bytes was changed.
    const std::string before = ReadAll(drive);
    Open(L"\\\\.\\HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0");
    auto* editor = Active<CDriveEditor>();
    ASSERT_NE(editor, nullptr);
    Command(ID_VIEW_DATA_INSPECTOR);
    PumpMessages();
    CInspectorPanel* panel = editor->inspector();
    ASSERT_NE(panel, nullptr);
    // Byte 10 of sector 5, which is offset 2570. It is not at a sector boundary, so the save has
    // to keep the bytes around it.
    const uint64_t offset = 5 * 512 + 10;
    HexSelection caret{1, 0, offset, offset};
    SendMessageW(editor->hex(), HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    PumpMessages();
    // The same bounded wait as InspectorTest's Settle, which this fixture does not have.
    for (int i = 0; i < 200 && panel->UpdatePending(); ++i) {
        Sleep(5);
        PumpMessages();
    }
    ASSERT_EQ(panel->Offset(), offset);
    ASSERT_TRUE(panel->BeginEdit(RowOf(InspectorType::UInt32), CInspectorPanel::LittleColumn));
    SetWindowTextW(panel->EditBox(), L"305419896");  // 0x12345678
    SendMessageW(panel->EditBox(), WM_KEYDOWN, VK_RETURN, 0);
    PumpMessages();
    EXPECT_EQ(SizeOf(editor->hex()), before.size());  // overwritten, not inserted
    // Answers Yes to the message boxes and has to be in place before the save command runs.
    MessageBoxRecorder yes(IDYES);
    Command(ID_FILE_SAVE);
    std::string expected = before;
    // 0x12345678 from the little-endian column, lowest byte first.
    expected.replace(size_t(offset), 4, "\x78\x56\x34\x12");
    const std::string after = ReadAll(drive);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == expected);
    // A save that succeeded leaves the editor unmodified.
    EXPECT_EQ(SendMessageW(editor->hex(), HXM_ISMODIFIED, 0, 0), 0);
}
