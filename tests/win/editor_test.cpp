// The editor views in the running application: the control and the panel,
// the panel's values in the four radixes, the position record, the change
// prompts, and the enabling of the small commands.
#include "childprocess.h"
#include "disk.h"
#include "editors.h"
#include "fwids.h"
#include "commands.h"
#include "mbrimage.h"
#include "saveprogress.h"
#include "saving.h"
#include "dialogscript.h"
#include "resource.h"
#include "editorfixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives the running application as a user would: a test opens a file, drive or process in an
// editor tab, sends commands, keys or control messages, and then compares the panel, the tabs, the
// stored profile and the bytes on disk or in the process. The fixtures hold the shared state;
// OpenFile also sets file to the path it opened, so a test with two files must keep the first path
// itself. Boxes and dialogs are modal, so their recorder or script has to exist before the command
// that brings them up. Tests that end with unsaved edits undo them, so that the program can close
// without a prompt.
RECT ChildRect(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // Turns screen coordinates into those of the parent's client area, treating the RECT as two
    // points. A child that overhangs its parent therefore gets negative values.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Answers the next Save As dialog with a file name: the name field is the
// combo box cmb13, or the edit edt1 of older dialogs.
class SaveAsAnswer {
public:
    // The path is captured by value because the script runs later, when the dialog opens. The
    // object must be alive by then, so it is made before the Save As command is sent.
    explicit SaveAsAnswer(std::wstring path)
        : script_({[path](HWND dialog) {
              // SetDlgItemTextW returns zero when the dialog has no such control, which is what
              // leads on to the second id.
              if (!SetDlgItemTextW(dialog, 0x47C, path.c_str())) SetDlgItemTextW(dialog, 0x480, path.c_str());
              // Posted, not sent, so the dialog closes after this callback has returned.
              PostMessageW(dialog, WM_COMMAND, IDOK, 0);
          }}) {}

private:
    DialogScript script_;
};

// Overwrites bytes in the control as one edit; nothing reaches the file, drive or process until a
// save. A failed assertion here ends only this helper, and the calling test goes on.
void Write(HWND hex, uint64_t offset, const std::string& bytes) {
    HexDataBlock block{bytes.size(), HexSourceKind::Memory, 0, offset, const_cast<char*>(bytes.data())};
    ASSERT_EQ(SendMessageW(hex, HXM_WRITE, 0, reinterpret_cast<LPARAM>(&block)), 0);
}

// Where the child process's writable marker lies in its module's image, or UINT64_MAX.
uint64_t WritableMarker(HWND hex) {
    // Searches the bytes the control shows, so the result is an offset into the module and not an
    // address. Callers add moduleBase to reach the process itself.
    const std::string image = Contents(hex);
    const size_t at = image.find("KIV-WRITABLE-DATA");
    return at == std::string::npos ? UINT64_MAX : uint64_t(at);
}

// Bytes of another process's memory as it holds them now (fewer when they cannot be read).
std::string ProcessBytes(DWORD pid, uint64_t address, size_t count) {
    std::string bytes(count, '\0');
    SIZE_T got = 0;
    if (HANDLE process = OpenProcess(PROCESS_VM_READ, FALSE, pid)) {
        // A failed call may have read a part; that part is dropped too, so the result is then
        // empty. It is also empty when the process cannot be opened.
        if (!ReadProcessMemory(process, reinterpret_cast<void*>(address), bytes.data(), count, &got)) got = 0;
        CloseHandle(process);
    }
    bytes.resize(got);
    return bytes;
}

uint64_t StoredValue(const std::wstring& section, const std::wstring& name) {
    auto bytes = CFwApp::Get()->Profile().GetBinary(section, name);
    // Stays the answer when the value is missing or is not exactly 8 bytes, so a test comparing
    // with a real offset fails instead of reading a short value.
    uint64_t value = UINT64_MAX;
    if (bytes && bytes->size() == 8) memcpy(&value, bytes->data(), 8);
    return value;
}

}  // namespace

TEST_F(EditorTest, FileEditorLaysOutTheControlAndThePanel) {
    CFileEditor* editor = OpenFile(L"layout.bin", Pattern(300));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(GetDlgCtrlID(editor->hex()), 101);
    // The editor gets a fixed size of 800 by 400, and the figures below follow from it.
    SetWindowPos(editor->hwnd(), nullptr, 0, 0, 800, 400, SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();
    const RECT hex = ChildRect(editor->hex());
    // The control overhangs the editor by two pixels at the left and top. With a height of 352 it
    // ends at 350, which leaves 50 pixels for the panel.
    EXPECT_EQ(hex.left, -2);
    EXPECT_EQ(hex.top, -2);
    EXPECT_EQ(hex.right - hex.left, 803);
    EXPECT_EQ(hex.bottom - hex.top, 352);
    // q = 200: "hex" is the fourth radio, checked from the start.
    HWND hexRadio = GetDlgItem(editor->hwnd(), 124);
    ASSERT_NE(hexRadio, nullptr);
    EXPECT_EQ(SendMessageW(hexRadio, BM_GETCHECK, 0, 0), BST_CHECKED);
    const RECT radio = ChildRect(hexRadio);
    // q is a quarter of the width, 800 / 4. The fourth radio starts in the last quarter, at 3 *
    // 200 + 64 = 664.
    EXPECT_EQ(radio.left, 3 * 200 + 64);
    EXPECT_EQ(radio.top, 400 - 20);
    const RECT selStart = ChildRect(editor->panel()->Window(CInfoPanel::SelStart));
    EXPECT_EQ(selStart.left, 200 + 58);
    EXPECT_EQ(selStart.top, 400 - 40);
    EXPECT_EQ(selStart.right - selStart.left, 200 - 61);
    // A file has no sectors, so the field shows a fixed text where a drive shows a number.
    EXPECT_EQ(editor->panel()->Text(CInfoPanel::PageSector), L"n\\a");
}

TEST_F(EditorTest, PanelShowsSelectionHoverAndPageInEachRadix) {
    CFileEditor* editor = OpenFile(L"panel.bin", Pattern(4096));
    ASSERT_NE(editor, nullptr);
    const CInfoPanel& panel = *editor->panel();
    // The panel keeps the direction of the selection, but the length counts both ends: 0x10 - 0x4
    // + 1 = 0xD.
    SetSelection(editor->hex(), 0x10, 0x4);  // backwards
    EXPECT_EQ(panel.Text(CInfoPanel::SelStart), L"10");
    EXPECT_EQ(panel.Text(CInfoPanel::SelEnd), L"4");
    EXPECT_EQ(panel.Text(CInfoPanel::SelLength), L"D");
    SendMessageW(editor->hex(), WM_VSCROLL, SB_PAGEDOWN, 0);
    PumpMessages();
    uint64_t top = TopOf(editor->hex());
    uint16_t pageBytes = 0;
    SendMessageW(editor->hex(), HXM_GETPAGEBYTES, 0, reinterpret_cast<LPARAM>(&pageBytes));
    // At the top of the file the page offset would be 0 whether or not the panel had followed the
    // scroll.
    ASSERT_GT(top, 0u);
    EXPECT_EQ(panel.Text(CInfoPanel::PageOffset), PanelSigned(int64_t(top), PanelRadix::Hex));
    EXPECT_EQ(panel.Text(CInfoPanel::PageLength), PanelUnsigned(pageBytes, PanelRadix::Hex));
    // The hovered word and dword are read low byte first.
    const uint8_t bytes[8] = {0x34, 0x12, 0x78, 0x56};
    uint64_t offset = 0x25;
    // Sends the editor the notification the control would send, with the bytes under the pointer
    // and their offset, so no pointer has to be moved.
    SendMessageW(editor->hwnd(), HXN_HOVER, reinterpret_cast<WPARAM>(bytes), reinterpret_cast<LPARAM>(&offset));
    EXPECT_EQ(panel.Text(CInfoPanel::MouseOffset), L"25");
    EXPECT_EQ(panel.Text(CInfoPanel::MouseWord), L"1234");
    EXPECT_EQ(panel.Text(CInfoPanel::MouseDword), L"56781234");
    // The radix buttons write every value again.
    SendMessageW(GetDlgItem(editor->hwnd(), 121), BM_CLICK, 0, 0);
    // Binary: 0x10 is 10000 and the hover offset 0x25 is 100101. The panel has to keep its last
    // values to do this, for no new notification arrives with the click.
    EXPECT_EQ(panel.Text(CInfoPanel::SelStart), L"10000");
    EXPECT_EQ(panel.Text(CInfoPanel::MouseOffset), L"100101");
    SendMessageW(GetDlgItem(editor->hwnd(), 123), BM_CLICK, 0, 0);
    EXPECT_EQ(panel.Text(CInfoPanel::SelLength), L"13");
    EXPECT_EQ(panel.Text(CInfoPanel::MouseDword), std::to_wstring(0x56781234));
    SendMessageW(GetDlgItem(editor->hwnd(), 122), BM_CLICK, 0, 0);
    EXPECT_EQ(panel.Text(CInfoPanel::PageOffset), PanelSigned(int64_t(top), PanelRadix::Octal));
}

TEST_F(EditorTest, ThePanelFollowsTypingFontChangesAndUndo) {
    CFileEditor* editor = OpenFile(L"follow.bin", Pattern(8192));
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    const CInfoPanel& panel = *editor->panel();
    // The pointer over byte 1 of the first line, found by moving along it.
    bool over = false;
    // Moves along the first line in steps of two pixels until the panel names offset 1, so the
    // test does not depend on the width of the font or the offset column.
    for (int x = 0; x < 600 && !over; x += 2) {
        SendMessageW(hex, WM_MOUSEMOVE, 0, MAKELPARAM(x, 3));
        over = panel.Text(CInfoPanel::MouseOffset) == L"1";
    }
    ASSERT_TRUE(over);
    // Bytes 1 and 2 of the pattern are 0x08 and 0x0F, read low byte first.
    EXPECT_EQ(panel.Text(CInfoPanel::MouseWord), PanelUnsigned(0x0F08, PanelRadix::Hex));
    HexSelection caret{1, 0, 1, 1};
    SendMessageW(hex, HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    SendMessageW(hex, WM_CHAR, 'A', 0);
    SendMessageW(hex, WM_CHAR, 'B', 0);
    PumpMessages();
    const std::string now = Contents(hex);
    // If typing had left both bytes alone, the old word would still be right and the next check
    // would prove nothing.
    ASSERT_NE(now.substr(1, 2), Pattern(8192).substr(1, 2));
    // Built from what the control now holds. The casts to uint8_t keep a byte above 0x7F from
    // being extended with its sign.
    const uint16_t word = uint16_t(uint8_t(now[1]) | uint8_t(now[2]) << 8);
    EXPECT_EQ(panel.Text(CInfoPanel::MouseWord), PanelUnsigned(word, PanelRadix::Hex));

    // Scrolled down first: at offset 0 a larger font would leave the top line where it is, and the
    // panel would have nothing to follow.
    SendMessageW(hex, WM_VSCROLL, SB_PAGEDOWN, 0);
    SendMessageW(hex, WM_VSCROLL, SB_PAGEDOWN, 0);
    PumpMessages();
    Command(ID_FONT_INCREASE);
    Command(ID_FONT_INCREASE);
    EXPECT_EQ(panel.Text(CInfoPanel::PageOffset), PanelSigned(int64_t(TopOf(hex)), PanelRadix::Hex));

    Write(hex, 100, "UNDO");
    // Moves the selection away from the edit, so that the undo has to bring it back to offset 100
    // and the panel has to show that.
    SetSelection(hex, 0x10, 0x20);
    Command(ID_EDIT_UNDO);
    const HexSelection shown = SelectionOf(hex);
    EXPECT_EQ(shown.start, 100u);
    EXPECT_EQ(panel.Text(CInfoPanel::SelStart), PanelUnsigned(shown.start, PanelRadix::Hex));
    EXPECT_EQ(panel.Text(CInfoPanel::SelEnd), PanelUnsigned(shown.end, PanelRadix::Hex));
}

TEST_F(EditorTest, AClickInTheHexViewMakesTheEditorTheActiveView) {
    CFileEditor* editor = OpenFile(L"click.bin", Pattern(64));
    ASSERT_NE(editor, nullptr);
    // Makes another view active first; a freshly opened editor would pass the check without any
    // click.
    Frame().SetActiveView(&Frame().LeftView(), false);
    // The control's default handling hands the click to its parents: the
    // editor, the tabs and the tab view, a view too.
    SendMessageW(editor->hex(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Frame().hwnd()),
                 MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(Frame().GetActiveView(), editor);
    EXPECT_TRUE(Enabled(ID_FILE_SAVE_AS));  // its commands reach it
}

TEST_F(EditorTest, RadixBeforeAnyNotificationShowsZeros) {
    CInfoPanel panel;
    HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(panel.Create(host));
    // The radix change makes the panel write all its values although none has arrived yet.
    panel.SetRadix(PanelRadix::Binary);
    // The length is the exception to the zeros: start and end are both 0, and as the end counts,
    // that is one byte.
    for (auto value : {CInfoPanel::PageOffset, CInfoPanel::SelLength, CInfoPanel::MouseDword})
        EXPECT_EQ(panel.Text(value), value == CInfoPanel::SelLength ? L"1" : L"0");
    DestroyWindow(host);
}

TEST_F(EditorTest, PositionIsStoredOnCloseAndRestoredOnOpen) {
    CFileEditor* editor = OpenFile(L"place.bin", Pattern(64 * 1024));
    ASSERT_NE(editor, nullptr);
    SetSelection(editor->hex(), 0x1234, 0x1240);
    uint64_t top = 0x1000;
    SendMessageW(editor->hex(), HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
    // Read back because the control may move the requested offset to the start of a line; the
    // value it settled on is the one to be stored.
    top = TopOf(editor->hex());
    uint16_t pageBytes = 0;
    SendMessageW(editor->hex(), HXM_GETPAGEBYTES, 0, reinterpret_cast<LPARAM>(&pageBytes));
    MessageBoxRecorder boxes;
    Command(ID_FILE_CLOSE);
    EXPECT_TRUE(boxes.texts.empty());  // nothing changed, nothing asked
    // In these keys bs holds the selection's mode, os and oe its two ends and fvo the top offset.
    EXPECT_EQ(StoredValue(L"file list", L"sr0.bs"), 3u);
    EXPECT_EQ(StoredValue(L"file list", L"sr0.os"), 0x1234u);
    EXPECT_EQ(StoredValue(L"file list", L"sr0.oe"), 0x1240u);
    EXPECT_EQ(StoredValue(L"file list", L"sr0.fvo"), top);

    Open(file);
    // Closing ended the first editor, so the pointer must be fetched again and the old one not
    // used.
    editor = Active<CFileEditor>();
    ASSERT_NE(editor, nullptr);
    HexSelection selection = SelectionOf(editor->hex());
    EXPECT_EQ(selection.mode, 3u);
    EXPECT_EQ(selection.start, 0x1234u);
    EXPECT_EQ(selection.end, 0x1240u);
    uint64_t restored = TopOf(editor->hex());
    EXPECT_EQ(restored, top) << "page bytes " << pageBytes;
}

TEST_F(EditorTest, ChangedFileAsksOnCloseAndNoKeepsTheFile) {
    const std::string original = Pattern(100);
    CFileEditor* editor = OpenFile(L"asked.bin", original);
    ASSERT_NE(editor, nullptr);
    uint8_t typed[2] = {0xAA, 0xBB};
    HexDataBlock block{2, HexSourceKind::Memory, 0, 10, typed};
    ASSERT_EQ(SendMessageW(editor->hex(), HXM_WRITE, 0, reinterpret_cast<LPARAM>(&block)), 0);
    EXPECT_TRUE(Enabled(ID_FILE_SAVE));
    // Answers No in place of the user. Without a recorder the prompt would wait for a click that
    // never comes.
    MessageBoxRecorder boxes(IDNO);
    Command(ID_FILE_CLOSE);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"The file " + file + L" was changed. Would you like to save it?");
    EXPECT_EQ(Doc().EntryCount(), 0u);
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Larger than the 100 bytes of the file, so that a file that had grown would be noticed too.
    char read[128] = {};
    DWORD got = 0;
    ReadFile(h, read, sizeof read, &got, nullptr);
    CloseHandle(h);
    EXPECT_EQ(std::string(read, got), original);
}

TEST_F(EditorTest, SmallCommandsFollowTheSelectionAndTheFont) {
    CFileEditor* editor = OpenFile(L"commands.bin", Pattern(64));
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_FALSE(Enabled(ID_FILE_SAVE));
    EXPECT_TRUE(Enabled(ID_FILE_SAVE_AS));
    // Offsets 2 to 5 include both ends, so the cut takes four bytes: 64 become 60.
    SetSelection(hex, 2, 5);
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    EXPECT_TRUE(Enabled(ID_EDIT_CLEAR));
    Command(ID_EDIT_CUT);
    EXPECT_EQ(SizeOf(hex), 60u);
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(SizeOf(hex), 64u);
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
    Command(ID_EDIT_SELECT_ALL);
    HexSelection all = SelectionOf(hex);
    EXPECT_EQ(all.mode, 3u);
    EXPECT_EQ(all.start, 0u);
    EXPECT_EQ(all.end, 63u);

    // The font height runs from 13 to 19, and at either limit the command that would pass it is
    // disabled.
    SendMessageW(hex, HXM_SETFONTHEIGHT, 0, 19);
    EXPECT_FALSE(Enabled(ID_FONT_INCREASE));
    EXPECT_TRUE(Enabled(ID_FONT_DECREASE));
    SendMessageW(hex, HXM_SETFONTHEIGHT, 0, 13);
    EXPECT_TRUE(Enabled(ID_FONT_INCREASE));
    EXPECT_FALSE(Enabled(ID_FONT_DECREASE));
    Command(ID_FONT_INCREASE);
    EXPECT_EQ(SendMessageW(hex, HXM_GETFONTHEIGHT, 0, 0), 14);
    Command(ID_FONT_BOLD);
    EXPECT_EQ(SendMessageW(hex, HXM_GETFONTWEIGHT, 0, 0), 700);
    Command(ID_FONT_IBM);
    // The character set in use has its own command disabled, and the other one stays open.
    EXPECT_FALSE(Enabled(ID_FONT_IBM));
    EXPECT_TRUE(Enabled(ID_FONT_ANSI));
    // Find Next has nothing to repeat before a search.
    EXPECT_TRUE(Enabled(ID_FIND_TEXT));
    EXPECT_FALSE(Enabled(ID_FIND_NEXT));
}


TEST_F(DriveEditorTest, PartitionIsMarkedScrolledToAndKeyedByItsDrive) {
    // The name shown counts drives from 1 and the device counts from 0, so HDD 1 is
    // PhysicalDrive0. The 2 after PART is the partition's number.
    Open(L"\\\\.\\HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0");
    auto* editor = Active<CDriveEditor>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->partitionRange().mode, 3u);
    EXPECT_EQ(editor->partitionRange().start, 2048u * 512);
    // The end is the partition's last byte. It begins at sector 2048 and has 4096 sectors, so the
    // end is 6144 * 512 - 1 = 3145727.
    EXPECT_EQ(editor->partitionRange().end, (2048u + 4096) * 512 - 1);
    EXPECT_EQ(editor->bytesPerSector(), 512u);
    uint64_t top = TopOf(editor->hex());
    EXPECT_LE(top, 2048u * 512);  // the line that holds the partition's first byte
    // Allows for lines of up to 64 bytes: the top is the start of a line and may lie before the
    // partition.
    EXPECT_GT(top + 64, 2048u * 512);
    PumpMessages();
    EXPECT_EQ(editor->panel()->Text(CInfoPanel::PageSector), PanelSigned(int64_t(top / 512), PanelRadix::Hex));
    // Drive commands: no size changes; the sector commands are its own.
    SetSelection(editor->hex(), top, top + 3);
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    // With the same selection Copy is enabled, so it is the drive's fixed length that turns off
    // Cut and Clear.
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_FALSE(Enabled(ID_EDIT_CLEAR));

    uint8_t typed = 0x5A;
    HexDataBlock block{1, HexSourceKind::Memory, 0, top, &typed};
    ASSERT_EQ(SendMessageW(editor->hex(), HXM_WRITE, 0, reinterpret_cast<LPARAM>(&block)), 0);
    MessageBoxRecorder boxes(IDNO);
    Command(ID_FILE_CLOSE);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"The Partition 2 in Drive 1 was changed. Would you like to save it?");
    // Drives are kept in a section of their own, apart from the file list.
    EXPECT_EQ(StoredValue(L"phdrive list", L"sr0.fvo"), top);
    EXPECT_EQ(StoredValue(L"phdrive list", L"sr0.bs"), 3u);
}

TEST_F(DriveEditorTest, APartitionOpensWithItsFirstByteOnTheTopLineAtAnyWidth) {
    const uint64_t start = 2048u * 512;
    const std::wstring partition = L"\\\\.\\HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0";
    SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES", drive.c_str());  // for the program started again
    SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES_IN_PLACE", L"1");
    int notDividing = 0;
    // Named on the command line (the editor's first update runs before the
    // window has its size) and opened in a running program, at widths whose
    // lines do not divide the partition's start.
    for (const bool commandLine : {true, false}) {
        for (int width : {1000, 1130, 910}) {
            if (commandLine) {
                // The width goes into the profile while the program is stopped, so that the next
                // start creates the window from it.
                Stop();
                const CProfile profile(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
                for (const auto& [name, value] : {std::pair{L"x", 0}, {L"y", 0}, {L"cx", width}, {L"cy", 700}})
                    ASSERT_EQ(profile.WriteInt(L"Settings", name, uint32_t(value)), 0);
                (void)profile.DeleteSection(L"phdrive list");
                // Quoted because the name contains spaces and has to arrive as one argument.
                Start(L"\"" + partition + L"\"");
                ASSERT_TRUE(started);
                PumpMessages();
            } else {
                SetWindowPos(Frame().hwnd(), nullptr, 0, 0, width, 700, SWP_NOZORDER | SWP_NOACTIVATE);
                PumpMessages();
                Open(partition);
            }
            auto* editor = Active<CDriveEditor>();
            ASSERT_NE(editor, nullptr);
            uint16_t perLine = 0;
            SendMessageW(editor->hex(), HXM_GETLINEBYTES, 0, reinterpret_cast<LPARAM>(&perLine));
            ASSERT_GT(perLine, 0);
            // The start is 1048576. Lines of 16 bytes divide it, but lines of 24 leave a remainder
            // of 16, so the partition's first byte then falls inside the top line.
            if (start % perLine) ++notDividing;
            const uint64_t top = TopOf(editor->hex());
            // Together the two checks say that the top line contains the start: top <= start < top
            // + perLine.
            EXPECT_LE(top, start) << "width " << width << ", " << perLine << " bytes a line";
            EXPECT_GT(top + perLine, start) << "width " << width << ", " << perLine << " bytes a line";
            MessageBoxRecorder boxes;
            // Closing stores the top line of this width. When the program keeps running, the next
            // width therefore opens with an older place on record and must still show the
            // partition's start.
            Command(ID_FILE_CLOSE);
        }
    }
    EXPECT_GE(notDividing, 2);  // widths whose lines do not divide the start were tried
}

TEST_F(DriveEditorTest, WholeDriveRestoresItsPlaceAndNamesTheDrive) {
    const std::wstring path = L"\\\\.\\HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0";
    Open(path);
    auto* editor = Active<CDriveEditor>();
    ASSERT_NE(editor, nullptr);
    // Mode 0 means no range is marked: the -1 in the path names the whole drive and no partition.
    EXPECT_EQ(editor->partitionRange().mode, 0u);
    uint64_t top = 0x8000;
    SendMessageW(editor->hex(), HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
    top = TopOf(editor->hex());
    EXPECT_EQ(editor->DeviceName(), L"Drive 1");
    Command(ID_FILE_CLOSE);
    Open(path);
    editor = Active<CDriveEditor>();
    ASSERT_NE(editor, nullptr);
    uint64_t restored = TopOf(editor->hex());
    EXPECT_EQ(restored, top);
}

// ---- saving through the editors

TEST_F(EditorTest, SaveWritesInsertsDeletesAndOverwritesAndKeepsTheView) {
    // Receives the same edits in the same order as the control. The order matters, since each
    // offset refers to the contents after the edits before it.
    std::string expected = Pattern(5000);
    CFileEditor* editor = OpenFile(L"saved.bin", expected);
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    Write(hex, 100, "OVER");
    expected.replace(100, 4, "OVER");
    std::string inserted = "INSERTED";
    HexDataBlock insert{inserted.size(), HexSourceKind::Memory, 0, 2000, inserted.data()};
    ASSERT_EQ(SendMessageW(hex, HXM_INSERT, 1, reinterpret_cast<LPARAM>(&insert)), 0);
    expected.insert(2000, inserted);
    SetSelection(hex, 3000, 3099);
    ASSERT_EQ(SendMessageW(hex, HXM_DELETE, 1, 0), 0);
    // 3000 to 3099 are offsets after the insertion at 2000. The file ends up with 5000 + 8 - 100 =
    // 4908 bytes.
    expected.erase(3000, 100);
    SetSelection(hex, 40, 50);
    uint64_t top = TopOf(hex);
    ASSERT_TRUE(Enabled(ID_FILE_SAVE));

    MessageBoxRecorder boxes;
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(boxes.texts.empty()) << Narrow(boxes.texts.empty() ? L"" : boxes.texts[0]);
    // Compared inside EXPECT_TRUE so that a failure does not print thousands of bytes.
    EXPECT_TRUE(ReadAll(file) == expected);
    EXPECT_FALSE(Enabled(ID_FILE_SAVE));  // unmodified now
    HexSelection selection = SelectionOf(hex);
    EXPECT_EQ(selection.start, 40u);
    EXPECT_EQ(selection.end, 50u);
    uint64_t after = TopOf(hex);
    EXPECT_EQ(after, top);
    // The prompt's Yes saves too, and a saved file closes without asking.
    Command(ID_FILE_CLOSE);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(EditorTest, ASaveThatFailsOnCloseKeepsTheTabAndTheFile) {
    const std::string original = Pattern(256 * 1024);
    CFileEditor* editor = OpenFile(L"kept.bin", original);
    ASSERT_NE(editor, nullptr);
    std::string inserted = "X";
    HexDataBlock insert{1, HexSourceKind::Memory, 0, 0, inserted.data()};
    // A byte inserted at the front moves everything behind it, so the save has to write the whole
    // file anew and cannot just patch it.
    ASSERT_EQ(SendMessageW(editor->hex(), HXM_INSERT, 1, reinterpret_cast<LPARAM>(&insert)), 0);
    // Makes writing fail with a full disk half way through, at 131072 bytes, when part of the new
    // contents is already out.
    SetSaveWriteFaultForTests(original.size() / 2, ERROR_DISK_FULL);
    {
        MessageBoxRecorder boxes(IDYES);
        Command(ID_FILE_CLOSE);
        ASSERT_GE(boxes.texts.size(), 2u);  // the prompt, then the failure
        EXPECT_EQ(boxes.texts[0], FileChangePrompt(file));
    }
    // The fault stays set until it is cleared, and would otherwise hit the saves of later tests.
    SetSaveWriteFaultForTests(0, 0);
    EXPECT_EQ(Doc().EntryCount(), 1u);  // nothing was lost: the tab stays
    EXPECT_TRUE(ReadAll(file) == original);
    EXPECT_NE(SendMessageW(editor->hex(), HXM_ISMODIFIED, 0, 0), 0);
    // The directory held one file before the save, so a second one could only be a leftover of it.
    EXPECT_EQ(FilesIn(dir.path()).size(), 1u);  // no temporary file left behind
    SendMessageW(editor->hex(), HXM_UNDO, 0, 0);  // the program may end without asking
}

TEST_F(EditorTest, NothingReachesTheViewsWhileASaveRuns) {
    // Large enough that the save is still under way when the progress callback runs.
    const std::string original = Pattern(6 * 1024 * 1024);
    CFileEditor* editor = OpenFile(L"busy.bin", original);
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    std::string inserted = "X";
    HexDataBlock insert{1, HexSourceKind::Memory, 0, 0, inserted.data()};
    ASSERT_EQ(SendMessageW(hex, HXM_INSERT, 1, reinterpret_cast<LPARAM>(&insert)), 0);
    // While the first blocks are written: an edit command, typing, File >
    // Close and the close box, as a user (or another program) could send them.
    bool frameDisabled = false;
    SetSaveProgressForTests(true, [&](HWND) {
        HWND frame = Frame().hwnd();
        frameDisabled = !IsWindowEnabled(frame);
        // Posted, so these messages wait in the queue and arrive whenever messages are next
        // fetched, during the save or after it.
        PostMessageW(frame, WM_COMMAND, ID_EDIT_UNDO, 0);
        PostMessageW(hex, WM_CHAR, 'a', 0);
        PostMessageW(frame, WM_COMMAND, ID_FILE_CLOSE, 0);
        PostMessageW(frame, WM_CLOSE, 0, 0);
    });
    // If the posted close did get through, No would drop the tab, and the entry count below would
    // show it.
    MessageBoxRecorder boxes(IDNO);
    Command(ID_FILE_SAVE);
    // Taken out before the locals it captured by reference go away.
    SetSaveProgressForTests(false, nullptr);
    // Delivers whatever is still queued. The close command and the undo must have been thrown away
    // by now, not just put off, or the tab or the inserted X would be lost here.
    PumpMessages();
    EXPECT_TRUE(frameDisabled);
    EXPECT_TRUE(boxes.texts.empty()) << Narrow(boxes.texts.empty() ? L"" : boxes.texts[0]);
    EXPECT_TRUE(ReadAll(file) == "X" + original);
    ASSERT_EQ(Doc().EntryCount(), 1u);  // the tab and its control are still there
    EXPECT_TRUE(IsWindowEnabled(Frame().hwnd()));
    EXPECT_EQ(SendMessageW(hex, HXM_ISMODIFIED, 0, 0), 0);
    EXPECT_TRUE(Contents(hex) == "X" + original);
}

TEST_F(EditorTest, SaveAsMovesTheTabCaptionAndRecentListToTheNewFile) {
    const std::string original = Pattern(1000);
    CFileEditor* editor = OpenFile(L"first.bin", original);
    ASSERT_NE(editor, nullptr);
    Write(editor->hex(), 10, "NEW");
    const std::wstring target = dir.path() + L"\\second.bin";
    {
        SaveAsAnswer answer(target);
        MessageBoxRecorder boxes;
        Command(ID_FILE_SAVE_AS);
    }
    std::string expected = original;
    expected.replace(10, 3, "NEW");
    EXPECT_TRUE(ReadAll(target) == expected);
    // Save As leaves the first file as it was: the edit goes only to the new one.
    EXPECT_TRUE(ReadAll(file) == original);
    EXPECT_EQ(editor->sourcePath(), target);
    ExpectTabs({L"FILE: second.bin"}, 0);
    EXPECT_EQ(Caption(Frame().hwnd()), L"FILE: second.bin - Kiv");
    const auto& recent = Frame().LeftView().Recent().Paths();
    EXPECT_NE(std::find(recent.begin(), recent.end(), target), recent.end());
    EXPECT_EQ(SendMessageW(editor->hex(), HXM_ISMODIFIED, 0, 0), 0);
}

TEST_F(EditorTest, ASecondTabOnTheSameFileKeepsItsViewWhenTheFirstSaves) {
    const std::string original = Pattern(4096);
    CFileEditor* first = OpenFile(L"shared.bin", original);
    ASSERT_NE(first, nullptr);
    // The same file under a different path text gets an editor of its own, while the exact path
    // given again below goes back to the first one.
    Open(dir.path() + L"\\.\\shared.bin");  // another spelling: a second entry
    auto* second = Active<CFileEditor>();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    Open(file);
    ASSERT_EQ(Active<CFileEditor>(), first);
    std::string inserted = "ABC";
    HexDataBlock insert{3, HexSourceKind::Memory, 0, 0, inserted.data()};
    ASSERT_EQ(SendMessageW(first->hex(), HXM_INSERT, 1, reinterpret_cast<LPARAM>(&insert)), 0);
    MessageBoxRecorder boxes;
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(ReadAll(file) == "ABC" + original);
    std::string shown(original.size(), '\0');
    // Reads through the second control after the first has saved. The file now has 4099 bytes, but
    // this view must still deliver the 4096 it opened with.
    HexDataBlock read{shown.size(), HexSourceKind::Memory, 0, 0, shown.data()};
    ASSERT_EQ(SendMessageW(second->hex(), HXM_READ, 0, reinterpret_cast<LPARAM>(&read)), 0);
    EXPECT_EQ(read.count, original.size());
    EXPECT_TRUE(shown == original);
}

TEST_F(EditorTest, MemoryEditorWritesIntoTheChildProcess) {
    ChildProcess child;
    ASSERT_TRUE(child.started);
    const std::wstring pid = std::to_wstring(child.info.dwProcessId);
    Open(L"\\\\.\\PID: " + pid + L"/kiv_save_child.exe\\" + pid + L"\\-1\\kiv_save_child.exe");
    auto* editor = Active<CRamEditor>();
    ASSERT_NE(editor, nullptr);
    // A memory editor has no information panel, so code shared by the editors has to expect null
    // here.
    EXPECT_EQ(editor->panel(), nullptr);
    ASSERT_GT(editor->moduleSize(), 0u);
    const uint64_t offset = WritableMarker(editor->hex());
    ASSERT_NE(offset, UINT64_MAX);
    // Has the same length as the start of the marker it replaces and differs only in case, so the
    // change can be told from the old bytes.
    Write(editor->hex(), offset, "kiv-w");
    {
        MessageBoxRecorder boxes;
        Command(ID_FILE_SAVE);
        EXPECT_TRUE(boxes.texts.empty()) << Narrow(boxes.texts.empty() ? L"" : boxes.texts[0]);
    }
    // Asks the process itself at the module's base plus the offset; the control would show the
    // edit even without a save.
    EXPECT_EQ(ProcessBytes(child.info.dwProcessId, editor->moduleBase() + offset, 5), "kiv-w");
    EXPECT_EQ(SendMessageW(editor->hex(), HXM_ISMODIFIED, 0, 0), 0);

    // A new edit after the save, for without one the close would not ask.
    Write(editor->hex(), offset, "Z");
    MessageBoxRecorder boxes(IDNO);
    Command(ID_FILE_CLOSE);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], MemoryChangePrompt(child.info.dwProcessId));
}

TEST_F(EditorTest, AMemorySaveThatFailsKeepsEveryEdit) {
    ChildProcess child;
    ASSERT_TRUE(child.started);
    const std::wstring pid = std::to_wstring(child.info.dwProcessId);
    Open(L"\\\\.\\PID: " + pid + L"/kiv_save_child.exe\\" + pid + L"\\-1\\kiv_save_child.exe");
    auto* editor = Active<CRamEditor>();
    ASSERT_NE(editor, nullptr);
    const uint64_t offset = WritableMarker(editor->hex());
    ASSERT_NE(offset, UINT64_MAX);
    Write(editor->hex(), offset, "kiv-w");
    // A limit of 0 makes the very first write fail, so nothing gets into the process.
    SetSaveWriteFaultForTests(0, ERROR_ACCESS_DENIED);
    {
        MessageBoxRecorder boxes;
        Command(ID_FILE_SAVE);
        ASSERT_EQ(boxes.texts.size(), 1u);
        // rfind with position 0 looks only at the start, so this checks the beginning of the
        // message and leaves the rest of it open.
        EXPECT_EQ(boxes.texts[0].rfind(L"Some changes could not be written to the memory of process ID " + pid, 0), 0u)
            << Narrow(boxes.texts[0]);
    }
    SetSaveWriteFaultForTests(0, 0);
    EXPECT_NE(SendMessageW(editor->hex(), HXM_ISMODIFIED, 0, 0), 0);
    const auto shown = Contents(editor->hex());
    // The edit is still shown after the failure and still counts as unsaved, which is what lets
    // the second save write it.
    EXPECT_EQ(shown.substr(size_t(offset), 5), "kiv-w");
    // Saving again writes them.
    MessageBoxRecorder boxes;
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(ProcessBytes(child.info.dwProcessId, editor->moduleBase() + offset, 5), "kiv-w");
    EXPECT_EQ(SendMessageW(editor->hex(), HXM_ISMODIFIED, 0, 0), 0);
}

TEST_F(EditorTest, AProcessThatCannotBeReadShowsAnEmptyEditorAndSaysWhy) {
    MessageBoxRecorder boxes;
    // An id taken to belong to no running process. The tab opens all the same, and the reason is
    // kept in the editor.
    Open(L"\\\\.\\PID: 999999/gone.exe\\999999\\-1\\gone.exe");
    auto* editor = Active<CRamEditor>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(boxes.texts.empty());  // the view says it, no box stops the user
    EXPECT_EQ(editor->unreadable().rfind(L"The memory of gone.exe could not be read: ", 0), 0u)
        << Narrow(editor->unreadable());
    // Starts at 1 so that the 0 must come from the control.
    uint64_t size = 1;
    SendMessageW(editor->hex(), HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    EXPECT_EQ(size, 0u);
    SendMessageW(editor->hex(), WM_CHAR, 'A', 0);  // takes no typing: nothing could be written back
    EXPECT_EQ(SendMessageW(editor->hex(), HXM_ISMODIFIED, 0, 0), 0);
}

TEST_F(DriveEditorTest, SavingAPartitionWritesOnlyItsChangedSectorAfterAskingByName) {
    const std::string before = ReadAll(drive);
    Open(L"\\\\.\\HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0");
    auto* editor = Active<CDriveEditor>();
    ASSERT_NE(editor, nullptr);
    // 700 is 512 + 188, so the change lies wholly within one sector and does not begin on its
    // border.
    const uint64_t offset = 2048u * 512 + 700;  // inside the partition's second sector
    Write(editor->hex(), offset, "SAVED");
    {
        MessageBoxRecorder no(IDNO);  // the confirmation's No writes nothing
        Command(ID_FILE_SAVE);
        ASSERT_EQ(no.texts.size(), 1u);
        EXPECT_NE(no.texts[0].find(L"Partition 2 in Drive 1"), std::wstring::npos) << Narrow(no.texts[0]);
    }
    EXPECT_TRUE(ReadAll(drive) == before);
    MessageBoxRecorder yes(IDYES);
    Command(ID_FILE_SAVE);
    std::string expected = before;
    expected.replace(size_t(offset), 5, "SAVED");
    const std::string after = ReadAll(drive);
    ASSERT_EQ(after.size(), before.size());
    // Compares the whole image, so a stray write to another sector would show as well.
    EXPECT_TRUE(after == expected);
    EXPECT_EQ(SendMessageW(editor->hex(), HXM_ISMODIFIED, 0, 0), 0);
    EXPECT_EQ(editor->partitionRange().mode, 3u);  // still marked after the reopen
}

TEST_F(EditorTest, SaveAsFileWritesTheSelectedBytesToANewFile) {
    const std::string original = Pattern(3000);
    CFileEditor* editor = OpenFile(L"whole.bin", original);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(Enabled(ID_SELECTION_SAVE_AS_FILE));  // only with a range
    // Given from the end to the start, the range still covers 1000 to 1999 with both ends, 1000
    // bytes in rising order.
    SetSelection(editor->hex(), 1999, 1000);            // backwards
    ASSERT_TRUE(Enabled(ID_SELECTION_SAVE_AS_FILE));
    const std::wstring target = dir.path() + L"\\part.bin";
    {
        SaveAsAnswer answer(target);
        MessageBoxRecorder boxes;
        Command(ID_SELECTION_SAVE_AS_FILE);
        EXPECT_TRUE(boxes.texts.empty());
    }
    EXPECT_TRUE(ReadAll(target) == original.substr(1000, 1000));
    EXPECT_TRUE(ReadAll(file) == original);
    EXPECT_EQ(editor->sourcePath(), file);  // the editor stays on its file
}

TEST_F(EditorTest, CopyFormatsPutTheSelectionOnTheClipboardAsText) {
    // The length is given because the data contains zero bytes, at which a plain literal would
    // end.
    CFileEditor* editor = OpenFile(L"formats.bin", std::string("\x01\xAB\x00\x7F\xFF\x41\x00\x42", 8));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(Enabled(ID_COPY_CPP));
    struct Case {
        UINT command;
        uint64_t start, end;
        const char* text;
    } cases[] = {
        {ID_COPY_CPP, 0, 1, "unsigned char data[2] = { 0x01, 0xAB };"},
        {ID_COPY_VALUES, 2, 4, "000 127 255 "},
        {ID_COPY_TEXT, 5, 7, "A"},
    };
    // Each range includes its end. The values are three digits and a space, the last one too. The
    // text of 41 00 42 is just A, since it stops at the zero byte.
    for (const Case& c : cases) {
        SetSelection(editor->hex(), c.start, c.end);
        ASSERT_TRUE(Enabled(c.command));
        Command(c.command);
        EXPECT_EQ(ClipboardText(), c.text) << c.command;
    }
    // The renderings of the display: whole lines as the control lays them out,
    // the places outside the selection blank.
    uint16_t b = 0;
    SendMessageW(editor->hex(), HXM_GETLINEBYTES, 0, reinterpret_cast<LPARAM>(&b));
    // Fatal because b - 8u is unsigned: with fewer than 8 bytes a line it would wrap to a huge
    // number of spaces.
    ASSERT_GE(b, 8);
    // A place left blank takes three characters in the hex area and one in the text area. With 16
    // bytes a line that is 24 and 8 to the right of the data.
    const std::string pad(3 * (b - 8u), ' '), charPad(b - 8u, ' ');
    // Offsets 0 to 4 are not selected: 5 * 3 = 15 spaces, and 5 in the text area. Here the zero
    // byte becomes a dot and does not end the text.
    const std::string hex = std::string(15, ' ') + "41 00 42 " + pad, chars = "     A.B" + charPad;
    const struct {
        UINT command;
        std::string text;
    } dumps[] = {
        {ID_COPY_DISPLAY, "0000  " + hex + " " + chars + "\n"},
        {ID_COPY_MIDDLE_AREA, "0000  " + hex + " \n"},
        {ID_COPY_RIGHT_AREA, "0000   " + chars + "\n"},
    };
    SetSelection(editor->hex(), 7, 5);  // backwards
    for (const auto& c : dumps) {
        ASSERT_TRUE(Enabled(c.command));
        Command(c.command);
        EXPECT_EQ(ClipboardText(), c.text) << c.command;
    }
}

TEST_F(EditorTest, AnExitStoppedByAFailedSaveAsksTheOtherEditorsAgainLater) {
    CFileEditor* first = OpenFile(L"discarded.bin", Pattern(100));
    ASSERT_NE(first, nullptr);
    // Kept because the next OpenFile puts another path into file.
    const std::wstring firstFile = file;
    Write(first->hex(), 0, "A");
    CFileEditor* second = OpenFile(L"failing.bin", Pattern(100));
    ASSERT_NE(second, nullptr);
    Write(second->hex(), 0, "B");
    SetSaveWriteFaultForTests(0, ERROR_ACCESS_DENIED);
    {
        // No for the first, Yes for the second, whose save fails: the program stays.
        MessageBoxRecorder boxes(IDYES);
        // Used up in order: No to the first prompt, Yes to the second, and OK to the message about
        // the failed save.
        boxes.answers = {IDNO, IDYES, IDOK};
        Doc().Exit();
        PumpMessages();
    }
    SetSaveWriteFaultForTests(0, 0);
    // The No belonged to an exit that did not happen, so neither tab may have gone.
    ASSERT_EQ(Doc().EntryCount(), 2u);
    MessageBoxRecorder again(IDNO);
    // Goes back to the first tab, so that the close command acts on it.
    Open(firstFile);
    Command(ID_FILE_CLOSE);
    ASSERT_EQ(again.texts.size(), 1u);  // the first editor asks again: its changes are still there
    EXPECT_EQ(again.texts[0], FileChangePrompt(firstFile));
    SendMessageW(second->hex(), HXM_UNDO, 0, 0);
}

TEST_F(EditorTest, EscapeInTheChangePromptCancelsCloseCloseAllAndExit) {
    const std::string original = Pattern(100);
    CFileEditor* editor = OpenFile(L"cancelled.bin", original);
    ASSERT_NE(editor, nullptr);
    Write(editor->hex(), 5, "Z");
    std::string edited = original;
    edited[5] = 'Z';
    // The three commands reach the prompt by different ways, and each must leave tab, contents and
    // file as they were. The edit is therefore made once and survives all three rounds.
    for (UINT command : {UINT(ID_FILE_CLOSE), UINT(ID_FILE_CLOSE_ALL), UINT(ID_APP_EXIT)}) {
        // Works on the real box, where the recorder only supplies an answer, so the Escape key
        // itself is tested.
        BoxCloser escape(true);
        Command(command);
        ASSERT_FALSE(escape.texts.empty()) << command;
        EXPECT_EQ(escape.texts[0], FileChangePrompt(file)) << command;
        ASSERT_EQ(Doc().EntryCount(), 1u) << command;
        EXPECT_TRUE(IsWindow(Frame().hwnd())) << command;
        EXPECT_EQ(Active<CFileEditor>(), editor) << command;
        EXPECT_TRUE(Contents(editor->hex()) == edited) << command;
        EXPECT_TRUE(ReadAll(file) == original) << command;
    }
    // Cancelled, the prompt comes again on the next close.
    MessageBoxRecorder no(IDNO);
    Command(ID_FILE_CLOSE);
    ASSERT_EQ(no.texts.size(), 1u);
    // Escape closes a message box only if it has a Cancel button, so the buttons are checked too.
    EXPECT_EQ(no.types[0] & MB_TYPEMASK, UINT(MB_YESNOCANCEL));
    EXPECT_EQ(Doc().EntryCount(), 0u);
}

TEST_F(DriveEditorTest, CancelInTheDriveAndMemoryPromptsKeepsTheTabAndTheBytes) {
    ChildProcess child;
    ASSERT_TRUE(child.started);
    const std::wstring pid = std::to_wstring(child.info.dwProcessId);
    Open(L"\\\\.\\HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0");
    // Hides the fixture's member of the same name, the path of the image. The read of the image
    // below has to say this->drive.
    auto* drive = Active<CDriveEditor>();
    ASSERT_NE(drive, nullptr);
    Write(drive->hex(), 2048u * 512, "D");
    Open(L"\\\\.\\PID: " + pid + L"/kiv_save_child.exe\\" + pid + L"\\-1\\kiv_save_child.exe");
    auto* memory = Active<CRamEditor>();
    ASSERT_NE(memory, nullptr);
    const uint64_t marker = WritableMarker(memory->hex());
    ASSERT_NE(marker, UINT64_MAX);
    Write(memory->hex(), marker, "M");
    for (UINT command : {UINT(ID_FILE_CLOSE), UINT(ID_FILE_CLOSE_ALL), UINT(ID_APP_EXIT)}) {
        MessageBoxRecorder cancel(IDCANCEL);
        Command(command);
        // Two tabs have changes, yet there is one prompt: Close All and Exit must stop at the
        // Cancel and not go on to the other tab.
        ASSERT_EQ(cancel.texts.size(), 1u) << command;  // the first Cancel ends the round
        EXPECT_EQ(cancel.types[0] & MB_TYPEMASK, UINT(MB_YESNOCANCEL)) << command;
        ASSERT_EQ(Doc().EntryCount(), 2u) << command;
        EXPECT_EQ(Contents(drive->hex())[2048u * 512], 'D') << command;
        EXPECT_EQ(Contents(memory->hex())[marker], 'M') << command;
        // The image was zero at this offset, so the D may be in the control but not yet on the
        // drive.
        EXPECT_EQ(ReadAll(this->drive)[2048u * 512], '\0') << command;
    }
    SendMessageW(drive->hex(), HXM_UNDO, 0, 0);  // the program may end without asking
    SendMessageW(memory->hex(), HXM_UNDO, 0, 0);
}

TEST_F(EditorTest, ATypedByteMarksTheTabAndCaptionUntilSaved) {
    CFileEditor* first = OpenFile(L"other.bin", Pattern(64));
    ASSERT_NE(first, nullptr);
    CFileEditor* editor = OpenFile(L"marked.bin", Pattern(64));
    ASSERT_NE(editor, nullptr);
    auto caption = [&] {
        wchar_t text[256] = {};
        GetWindowTextW(Frame().hwnd(), text, 256);
        return std::wstring(text);
    };
    // The first file opened is entry 0 and stays unchanged, which lets the test see that only the
    // edited tab is marked.
    const std::wstring name = Doc().Entry(1).name, otherName = Doc().Entry(0).name;
    EXPECT_EQ(TabText(Tabs().hwnd(), 1), name);
    const std::wstring clean = caption();
    EXPECT_EQ(clean.find(L'*'), std::wstring::npos) << Narrow(clean);

    HexSelection caret{1, 0, 3, 3};
    SendMessageW(editor->hex(), HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    SendMessageW(editor->hex(), WM_CHAR, 'a', 0);
    PumpMessages();
    EXPECT_EQ(TabText(Tabs().hwnd(), 1), name + L"*");
    EXPECT_EQ(TabText(Tabs().hwnd(), 0), otherName);
    // The star follows the name directly and stands before the program's name.
    EXPECT_EQ(caption().rfind(name + L"* - ", 0), 0u) << Narrow(caption());
    // The caption follows the tab shown; the mark stays on its tab.
    Doc().SelectEntry(0);
    PumpMessages();
    EXPECT_EQ(caption().find(L'*'), std::wstring::npos) << Narrow(caption());
    Doc().SelectEntry(1);
    PumpMessages();
    EXPECT_EQ(caption().rfind(name + L"* - ", 0), 0u) << Narrow(caption());

    MessageBoxRecorder boxes;
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(boxes.texts.empty()) << Narrow(boxes.texts.empty() ? L"" : boxes.texts[0]);
    EXPECT_EQ(TabText(Tabs().hwnd(), 1), name);
    // Comparing with the caption taken before the edit shows that the star is gone and that
    // nothing else in it changed.
    EXPECT_EQ(caption(), clean);
}

TEST_F(EditorTest, StandardShortcutsOpenTheirCommandsAndTheMenusShowThem) {
    CFileEditor* editor = OpenFile(L"keys.bin", Pattern(64));
    ASSERT_NE(editor, nullptr);
    // A hand-made key message does not say whether Ctrl is down. Accelerators look that up in the
    // thread's keyboard state, so the state has to be set before the key is translated.
    auto withControl = [](bool down) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        // The high bit of a key's entry means that it is held down.
        keys[VK_CONTROL] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    };
    const struct {
        WPARAM key;
        const wchar_t* caption;
    } cases[] = {
        {'N', L"Create New File"}, {'O', L"Open"},          {'F', L"Find Text Data"},
        {'H', L"Find and Replace Text"}, {'R', L"Find and Replace Text"}, {'G', L"Go To Offset"},
    };
    for (const auto& c : cases) {
        // New for each key, so a dialog that fails to open leaves it empty and cannot pass with
        // the caption of the one before.
        std::wstring caption;
        DialogScript script({[&](HWND dialog) {
            wchar_t text[128] = {};
            GetWindowTextW(dialog, text, 128);
            caption = text;
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }});
        withControl(true);
        MSG msg{editor->hex(), WM_KEYDOWN, c.key, 0};
        const bool taken = Frame().TranslateAccelerators(msg);
        // Released as soon as the key is translated, so that nothing pumped afterwards is taken
        // for a Ctrl key.
        withControl(false);
        PumpMessages();
        EXPECT_TRUE(taken) << char(c.key);
        EXPECT_EQ(caption, c.caption) << char(c.key);
    }
    {
        // Help Topics: Wine's viewer shows no window; the key is taken and nothing complains.
        MessageBoxRecorder boxes;
        MSG msg{editor->hex(), WM_KEYDOWN, VK_F1, 0};
        EXPECT_TRUE(Frame().TranslateAccelerators(msg));
        PumpMessages();
        EXPECT_TRUE(boxes.texts.empty());
    }
    // Loaded from the resource and attached to no window, so it has to be destroyed here.
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    ASSERT_NE(menu, nullptr);
    const std::pair<UINT, const wchar_t*> texts[] = {
        {ID_FILE_NEW, L"&New\tCtrl+N"},
        {ID_FILE_OPEN, L"&Open...\tCtrl+O"},
        {ID_FIND_TEXT, L"Find &Text\tCtrl+F"},
        {ID_REPLACE_TEXT, L"Replace &Text\tCtrl+R, Ctrl+H"},
        {ID_GOTO_OFFSET, L"Go To &Offset\tCtrl+G"},
        {ID_HELP_TOPICS, L"&Help Topics\tF1"},
    };
    for (const auto& [id, expected] : texts) {
        wchar_t text[128] = {};
        // By command id the search goes into the submenus too, so the positions of the items do
        // not matter.
        GetMenuStringW(menu, id, text, 128, MF_BYCOMMAND);
        EXPECT_EQ(std::wstring(text), expected) << id;
    }
    DestroyMenu(menu);
    // No key leads to two commands: the new ones took no key that had one.
    HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    // Called without a buffer, the function returns the number of entries, and the second call
    // fills them in.
    std::vector<ACCEL> entries(size_t(CopyAcceleratorTableW(table, nullptr, 0)));
    CopyAcceleratorTableW(table, entries.data(), int(entries.size()));
    // Compares each pair once. Key and fVirt must both match to clash, because fVirt carries the
    // modifiers: Ctrl+F and a plain F may both exist.
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            EXPECT_FALSE(entries[i].key == entries[j].key && entries[i].fVirt == entries[j].fVirt)
                << entries[i].cmd << " and " << entries[j].cmd;
}

TEST_F(EditorTest, SixteenBytesPerRowAtEveryWidthForEveryEditorAndAfterARestart) {
    CFileEditor* first = OpenFile(L"rows1.bin", Pattern(4096));
    ASSERT_NE(first, nullptr);
    auto lineBytes = [](HWND hex) {
        uint16_t perLine = 0;
        SendMessageW(hex, HXM_GETLINEBYTES, 0, reinterpret_cast<LPARAM>(&perLine));
        return int(perLine);
    };
    // The check mark is set only when the frame updates a menu, so a menu of one item is made and
    // put through that update.
    auto checked = [&](UINT id) {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, id, L"item");
        Frame().UpdateMenuItems(menu);
        const bool on = (GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED) != 0;
        DestroyMenu(menu);
        return on;
    };
    EXPECT_TRUE(checked(ID_VIEW_ROW_FIT));
    Command(ID_VIEW_ROW_16);
    EXPECT_TRUE(checked(ID_VIEW_ROW_16));
    EXPECT_FALSE(checked(ID_VIEW_ROW_FIT));
    CFileEditor* second = OpenFile(L"rows2.bin", Pattern(4096));  // opened after the choice
    ASSERT_NE(second, nullptr);
    // The choice has to hold for a tab that is not shown as well, so both controls are asked at
    // each width.
    for (int width : {500, 900, 1400}) {
        MoveWindow(Frame().hwnd(), 0, 0, width, 600, TRUE);
        PumpMessages();
        EXPECT_EQ(lineBytes(first->hex()), 16) << width;
        EXPECT_EQ(lineBytes(second->hex()), 16) << width;
    }
    Command(ID_VIEW_COLUMN_HEADER);
    EXPECT_TRUE(checked(ID_VIEW_COLUMN_HEADER));
    CProfile profile(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
    // 99 is the answer for a missing value and matches neither setting, so a value that was never
    // stored fails the test.
    EXPECT_EQ(profile.GetInt(L"Settings", L"BytesPerRow", 99), 16u);
    EXPECT_EQ(profile.GetInt(L"Settings", L"ColumnHeader", 99), 1u);

    // Ends the running program, so the pointers first and second must not be used from here on.
    Stop();
    Start(L"");
    ASSERT_TRUE(started);
    CFileEditor* again = OpenFile(L"rows3.bin", Pattern(4096));
    ASSERT_NE(again, nullptr);
    MoveWindow(Frame().hwnd(), 0, 0, 1400, 600, TRUE);
    PumpMessages();
    EXPECT_EQ(lineBytes(again->hex()), 16);
    // The message answers with the state before the call, so a 1 shows that the stored setting had
    // already turned the header on.
    EXPECT_EQ(SendMessageW(again->hex(), HXM_SETHEADER, 0, 1), 1);  // the header was on already
    Command(ID_VIEW_ROW_FIT);
    // At a width of 1400 more than 16 bytes fit on a line, so a larger number proves that the
    // fixed row was given up.
    EXPECT_GT(lineBytes(again->hex()), 16);  // fitted to the wide window again
    // A stored 0 means that the row is fitted to the window.
    EXPECT_EQ(profile.GetInt(L"Settings", L"BytesPerRow", 99), 0u);
}
