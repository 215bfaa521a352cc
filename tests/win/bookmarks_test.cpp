// Bookmarks in the running application: the two dialogs answered from a
// timer, the Bookmarks menu and toolbar following the shown editor, the
// registry values stored on hide and read on show, the jumps, the limit of
// 255, and the memory editor's table that lives only with its view.
#include "bookmarkids.h"
#include "bookmarkvalues.h"
#include "childprocess.h"
#include "commands.h"
#include "dialogscript.h"
#include "editorfixture.h"
#include "fwids.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// The names of the bookmark entries of the Bookmarks menu, checking their ids.
std::vector<std::wstring> MenuEntries(CMainFrame& frame) {
    // The result keeps menu order, so the entry at index n belongs to command ID_BOOKMARK_FIRST +
    // n. An empty result means that the popup holds just its two fixed items, or that the popup
    // was not found, which also fails the test.
    std::vector<std::wstring> names;
    HMENU menu = frame.MenuBar().Menu();
    HMENU popup = nullptr;
    // The popup is recognised by its first command, not by its place in the menu bar, so moving or
    // adding other menus does not disturb the search. The search ends at the first match.
    for (int i = 0; i < GetMenuItemCount(menu) && !popup; ++i)
        if (HMENU sub = GetSubMenu(menu, i); sub && GetMenuItemID(sub, 0) == ID_BOOKMARK_ADD) popup = sub;
    // gtest's ASSERT macros need a function that returns void, so this is an EXPECT followed by a
    // return of its own. Without that return the calls below would run on a null menu.
    EXPECT_NE(popup, nullptr);
    if (!popup) return names;
    EXPECT_EQ(GetMenuItemID(popup, 1), UINT(ID_BOOKMARK_EDIT));
    // Positions 0 and 1 are the add and edit commands, so the entry at position i must carry
    // ID_BOOKMARK_FIRST + i - 2; position 4, for example, is the third bookmark with
    // ID_BOOKMARK_FIRST + 2. The ids must be gapless, and a separator among the entries would fail
    // the check.
    for (int i = 2; i < GetMenuItemCount(popup); ++i) {
        EXPECT_EQ(GetMenuItemID(popup, i), UINT(ID_BOOKMARK_FIRST + i - 2));
        wchar_t text[300] = {};
        // The text comes back as stored in the menu, with a doubled ampersand still doubled, so
        // expected names must be written in that escaped form.
        GetMenuStringW(popup, UINT(i), text, 300, MF_BYPOSITION);
        names.push_back(text);
    }
    return names;
}

// The commands of the bookmark buttons (those after the first four).
std::vector<int> ToolbarEntries(CMainFrame& frame) {
    HWND bar = frame.Toolbar(207);
    std::vector<int> ids;
    const int count = int(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
    EXPECT_GE(count, 4);
    // When the bar has no more than the four fixed buttons the loop does not run and the result is
    // empty, which the tests take as "no bookmarks shown".
    for (int i = 4; i < count; ++i) {
        TBBUTTON button{};
        SendMessageW(bar, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&button));
        ids.push_back(button.idCommand);
    }
    return ids;
}

// A registry value as read back. The flag is kept apart from the bytes because a value of zero
// length and a value that does not exist mean different things here: an editor hidden with no
// bookmarks leaves the first, one never hidden leaves the second.
struct StoredValue {
    bool present = false;
    DWORD type = 0;
    std::vector<uint8_t> bytes;
};

StoredValue ReadStored(const std::wstring& section, const std::wstring& name) {
    StoredValue value;
    HKEY key = nullptr;
    const std::wstring path = L"Software\\Tovin\\Kiv\\" + section;
    // A section that does not exist yet is a normal answer, not a failure: the caller gets a value
    // with present still false.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
    DWORD size = 0;
    // The first query passes no buffer and so yields the type and the size; the second fills a
    // buffer of that size. For an empty value the second is skipped, as there is nothing to fetch,
    // and present is already set.
    if (RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        value.present = true;
        value.bytes.resize(size);
        if (size) RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.bytes.data(), &size);
    }
    RegCloseKey(key);
    return value;
}

// Creates the section if needed, so a test can prepare bookmarks before the application has stored
// any. The ASSERT is the reason for the void result, and its failure leaves this helper only, not
// the calling test.
void WriteStored(const std::wstring& section, const std::wstring& name, DWORD type, const std::vector<uint8_t>& bytes) {
    HKEY key = nullptr;
    const std::wstring path = L"Software\\Tovin\\Kiv\\" + section;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // An empty vector may give a null data pointer, so an empty value is written from the address
    // of a real byte with a length of 0.
    const BYTE none = 0;
    RegSetValueExW(key, name.c_str(), 0, type, bytes.empty() ? &none : bytes.data(), DWORD(bytes.size()));
    RegCloseKey(key);
}

// Rebuilds a table from the pair of values that belong to one key: index 0 reads bk0.nm for the
// names and bk0.of for the offsets. Both types are checked too, so a missing section fails here,
// its type being 0.
CBookmarkTable StoredTable(const std::wstring& section, int index) {
    const StoredValue names = ReadStored(section, L"bk" + std::to_wstring(index) + L".nm");
    const StoredValue offsets = ReadStored(section, L"bk" + std::to_wstring(index) + L".of");
    EXPECT_EQ(names.type, DWORD(REG_MULTI_SZ));
    EXPECT_EQ(offsets.type, DWORD(REG_BINARY));
    return DecodeBookmarks(names.bytes.data(), names.bytes.size(), offsets.bytes.data(), offsets.bytes.size());
}

}  // namespace

// Adds to the editor fixture the two steps these tests repeat: showing a second file, which hides
// the current editor and so makes it store its table, and answering the Add Bookmark dialog.
class BookmarksTest : public EditorTest {
protected:
    // A second file under another recent-list place, so another key (5).
    CFileEditor* OpenOther() {
        other = dir.WriteFile(L"other.bin", Pattern(100));
        // The 5 in the item's path is the number that returns in the value names bk5.nm and
        // bk5.of, while the files opened with OpenFile use bk0. The two tables therefore cannot
        // overwrite each other.
        Open(L"\\\\.\\MRU: other.bin\\5\\-1\\" + other);
        return Active<CFileEditor>();
    }

    // Add Bookmark answered with a name (none: the offered one); returns the
    // offset and name the dialog offered.
    std::pair<std::wstring, std::wstring> Add(const std::wstring& name = L"") {
        std::pair<std::wstring, std::wstring> offered;
        // The script has to exist before the command is sent, because it answers the dialog while
        // the command is still running. The offered texts are read before the name is replaced and
        // before OK closes the dialog, since the fields are gone afterwards.
        DialogScript script({{L"Bookmark Name", [&](HWND dialog) {
            offered = {DialogScript::Text(dialog, IDC_BOOKMARK_OFFSET), DialogScript::Text(dialog, IDC_BOOKMARK_NAME)};
            if (!name.empty()) DialogScript::SetText(dialog, IDC_BOOKMARK_NAME, name);
            DialogScript::Click(dialog, IDOK);
        }}});
        Command(ID_BOOKMARK_ADD);
        EXPECT_EQ(script.done(), 1u);
        return offered;
    }

    std::wstring other;
};

TEST_F(BookmarksTest, AddedBookmarksAreStoredOnHideAndBackWhenShownAgain) {
    CFileEditor* editor = OpenFile(L"marked.bin", Pattern(64 * 1024));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(MenuEntries(Frame()).empty());
    SetSelection(editor->hex(), 0x1A, 0x1A);
    const auto first = Add(L"header & more");
    EXPECT_EQ(first.first, L"0x1a");
    EXPECT_EQ(first.second, L"Bookmark No.1");
    SetSelection(editor->hex(), 0x2000, 0x2010);
    // The offered number follows the bookmarks already there, not their names: the first one was
    // renamed, yet the second offer is still No.2.
    EXPECT_EQ(Add().second, L"Bookmark No.2");
    // A cancelled dialog adds nothing.
    {
        DialogScript cancel({{L"Bookmark Name", [](HWND dialog) { DialogScript::Click(dialog, IDCANCEL); }}});
        Command(ID_BOOKMARK_ADD);
        EXPECT_EQ(cancel.done(), 1u);
    }
    ASSERT_EQ(editor->bookmarks().Count(), 2u);
    // In a menu a single ampersand marks the access key, so the entry doubles it to show one. The
    // table and the registry keep the name with a single ampersand.
    EXPECT_EQ(MenuEntries(Frame()), (std::vector<std::wstring>{L"header && more", L"Bookmark No.2"}));
    EXPECT_EQ(ToolbarEntries(Frame()), (std::vector<int>{ID_BOOKMARK_FIRST, ID_BOOKMARK_FIRST + 1}));

    // Another file under its own key: the first editor's table is stored, the
    // menu and the toolbar now show the other's (none).
    ASSERT_NE(OpenOther(), nullptr);
    const CBookmarkTable stored = StoredTable(L"file list", 0);
    ASSERT_EQ(stored.Count(), 2u);
    EXPECT_EQ(stored[0].offset, 0x1Au);
    EXPECT_EQ(stored[0].name, L"header & more");
    EXPECT_EQ(stored[1].offset, 0x2000u);
    EXPECT_EQ(stored[1].name, L"Bookmark No.2");
    EXPECT_TRUE(MenuEntries(Frame()).empty());
    EXPECT_TRUE(ToolbarEntries(Frame()).empty());
    EXPECT_FALSE(ReadStored(L"file list", L"bk5.nm").present);  // not stored before it is hidden

    // Back to the first: its bookmarks come back from the registry.
    Open(file);
    // The same view object is shown again rather than a new one, so the pointer taken at the start
    // stays valid until the entry is closed.
    ASSERT_EQ(Active(), editor);
    ASSERT_EQ(editor->bookmarks().Count(), 2u);
    EXPECT_EQ(editor->bookmarks()[1].offset, 0x2000u);
    EXPECT_EQ(MenuEntries(Frame()).size(), 2u);
    EXPECT_EQ(ToolbarEntries(Frame()).size(), 2u);
    // The second editor has now been hidden without bookmarks, which writes a value of zero length
    // instead of leaving it out.
    const StoredValue others = ReadStored(L"file list", L"bk5.of");
    EXPECT_TRUE(others.present);
    EXPECT_TRUE(others.bytes.empty());

    // Closing stores them too; opening the file again reads them.
    Command(ID_FILE_CLOSE);
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(Doc().EntryCount(), 0u);
    EXPECT_TRUE(MenuEntries(Frame()).empty());
    // The earlier view went with its entry, so the pointer must be taken anew before it is used.
    editor = OpenFile(L"marked.bin", Pattern(64 * 1024));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->bookmarks().Count(), 2u);
}

TEST_F(BookmarksTest, ABookmarkCommandSelectsItsByteQuietlyAndScrollsToIt) {
    CFileEditor* editor = OpenFile(L"jump.bin", Pattern(256 * 1024));
    ASSERT_NE(editor, nullptr);
    SetSelection(editor->hex(), 0x30000, 0x30000);
    Add();
    // Moves the selection off the bookmark first; otherwise the checks below would pass even if
    // the command did nothing.
    SetSelection(editor->hex(), 0x10, 0x20);
    Command(ID_BOOKMARK_FIRST);
    HexSelection selection = SelectionOf(editor->hex());
    EXPECT_EQ(selection.mode, 3u);
    EXPECT_EQ(selection.start, 0x30000u);
    EXPECT_EQ(selection.end, 0x30000u);
    // The byte counts as visible when it lies in the half-open range from the top offset to the
    // top plus one page.
    uint64_t top = TopOf(editor->hex());
    uint16_t page = 0;
    SendMessageW(editor->hex(), HXM_GETPAGEBYTES, 0, reinterpret_cast<LPARAM>(&page));
    EXPECT_LE(top, 0x30000u);
    EXPECT_GT(top + page, 0x30000u);
    // Quiet for the control, but the panel shows the selection as it is now.
    EXPECT_EQ(editor->panel()->Text(CInfoPanel::SelStart), PanelUnsigned(0x30000, PanelRadix::Hex));
    // A command past the table does nothing.
    Command(ID_BOOKMARK_FIRST + 1);
    selection = SelectionOf(editor->hex());
    EXPECT_EQ(selection.start, 0x30000u);
}

TEST_F(BookmarksTest, EditBookmarksRenamesDeletesAndDeleteAllStoresTwoEmptyValues) {
    CFileEditor* editor = OpenFile(L"edited.bin", Pattern(4096));
    ASSERT_NE(editor, nullptr);
    // Three bookmarks are the fewest that let rows 0 and 2 be deleted together while one between
    // them remains.
    for (uint64_t offset : {0x1Au, 0x100u, 0x200u}) {
        SetSelection(editor->hex(), offset, offset);
        Add();
    }
    // The list, the messages of the buttons, a rename in place and a delete.
    std::vector<std::wstring> shown;
    {
        MessageBoxRecorder boxes;
        DialogScript edit({{L"Edit Bookmarks", [&](HWND dialog) {
            HWND list = GetDlgItem(dialog, IDC_BOOKMARK_LIST);
            for (int row = 0; row < int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); ++row) {
                wchar_t text[64] = {};
                LVITEMW item{};
                item.iSubItem = 1;
                item.pszText = text;
                item.cchTextMax = 64;
                SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
                shown.push_back(text);
            }
            // Nothing is selected yet, so these two clicks give the first two of the recorded
            // messages, one for each button.
            DialogScript::Click(dialog, IDC_BOOKMARK_RENAME);
            DialogScript::Click(dialog, IDC_BOOKMARK_DELETE);
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED;
            state.state = LVIS_SELECTED;
            // Setting the state of a row leaves the other rows as they are, so after both calls
            // two rows are selected. Renaming then gives the third message, and deleting removes
            // both.
            SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
            SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
            DialogScript::Click(dialog, IDC_BOOKMARK_RENAME);
            DialogScript::Click(dialog, IDC_BOOKMARK_DELETE);  // rows 0 and 2 go
            // The row that was at index 1, offset 0x100, has moved up to index 0 and is the only
            // one left to rename.
            SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
            DialogScript::Click(dialog, IDC_BOOKMARK_RENAME);
            // The list has an edit control only while a label is being edited, so a null handle
            // means the rename did not begin. The Return key ends the edit and keeps the text;
            // this has to come before OK.
            if (HWND field = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETEDITCONTROL, 0, 0))) {
                SetWindowTextW(field, L"renamed");
                SendMessageW(field, WM_KEYDOWN, VK_RETURN, 0);
            }
            DialogScript::Click(dialog, IDOK);
        }}});
        Command(ID_BOOKMARK_EDIT);
        EXPECT_EQ(edit.done(), 1u);
        EXPECT_EQ(boxes.texts, (std::vector<std::wstring>{L"Please select a bookmark.", L"Please select a bookmark(s).",
                                                         L"Can not rename more than one item"}));
    }
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"0x1A", L"0x100", L"0x200"}));
    ASSERT_EQ(editor->bookmarks().Count(), 1u);
    EXPECT_EQ(editor->bookmarks()[0].offset, 0x100u);
    EXPECT_EQ(editor->bookmarks()[0].name, L"renamed");
    EXPECT_EQ(MenuEntries(Frame()), std::vector<std::wstring>{L"renamed"});

    // OK without a change ends as Cancel: the table stays.
    {
        DialogScript unchanged({{L"Edit Bookmarks", [](HWND dialog) { DialogScript::Click(dialog, IDOK); }}});
        Command(ID_BOOKMARK_EDIT);
        EXPECT_EQ(unchanged.done(), 1u);
    }
    EXPECT_EQ(editor->bookmarks().Count(), 1u);

    {
        DialogScript all({{L"Edit Bookmarks", [](HWND dialog) {
            DialogScript::Click(dialog, IDC_BOOKMARK_DELETE_ALL);
            DialogScript::Click(dialog, IDOK);
        }}});
        Command(ID_BOOKMARK_EDIT);
        EXPECT_EQ(all.done(), 1u);
    }
    EXPECT_EQ(editor->bookmarks().Count(), 0u);
    EXPECT_TRUE(MenuEntries(Frame()).empty());
    EXPECT_TRUE(ToolbarEntries(Frame()).empty());
    ASSERT_NE(OpenOther(), nullptr);  // hides the editor
    for (const wchar_t* name : {L"bk0.nm", L"bk0.of"}) {
        const StoredValue value = ReadStored(L"file list", name);
        EXPECT_TRUE(value.present) << Narrow(name);
        EXPECT_TRUE(value.bytes.empty()) << Narrow(name);
        // The comparison goes through a wstring so that it compares the text; two plain pointers
        // would compare addresses.
        EXPECT_EQ(value.type, DWORD(name == std::wstring(L"bk0.nm") ? REG_MULTI_SZ : REG_BINARY));
    }
}

TEST_F(BookmarksTest, TheTwoHundredFiftySixthBookmarkIsRefused) {
    CBookmarkTable full;
    // Offsets are 16 apart, so the last one is 254 * 16 = 4064, inside the file of 8192 bytes
    // opened below.
    for (int i = 0; i < 255; ++i) ASSERT_EQ(full.Add(uint64_t(i) * 16, L"m" + std::to_wstring(i)), BookmarkStatus::Ok);
    // The values must be in place before the file is opened, because the editor reads them when it
    // is shown.
    WriteStored(L"file list", L"bk0.nm", REG_MULTI_SZ, EncodeBookmarkNames(full));
    WriteStored(L"file list", L"bk0.of", REG_BINARY, EncodeBookmarkOffsets(full));
    CFileEditor* editor = OpenFile(L"full.bin", Pattern(8192));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->bookmarks().Count(), 255u);
    const auto entries = MenuEntries(Frame());
    ASSERT_EQ(entries.size(), 255u);
    EXPECT_EQ(entries[254], L"m254");
    const auto buttons = ToolbarEntries(Frame());
    ASSERT_EQ(buttons.size(), 255u);
    EXPECT_EQ(buttons.back(), ID_BOOKMARK_FIRST + 254);

    MessageBoxRecorder boxes;
    // This script is not expected to run. It is there so that a dialog opened by mistake would be
    // cancelled instead of waiting for an answer, and its count of 0 shows that none came.
    DialogScript never({{L"Bookmark Name", [](HWND dialog) { DialogScript::Click(dialog, IDCANCEL); }}});
    Command(ID_BOOKMARK_ADD);
    EXPECT_EQ(never.done(), 0u);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"The supported boookmarks count is up to 255");
    EXPECT_EQ(editor->bookmarks().Count(), 255u);
    Command(ID_BOOKMARK_FIRST + 254);
    HexSelection selection = SelectionOf(editor->hex());
    EXPECT_EQ(selection.start, 254u * 16);
}

TEST_F(BookmarksTest, TheMemoryEditorsBookmarksLiveOnlyWithItsView) {
    ChildProcess child;
    ASSERT_TRUE(child.started);
    CFileEditor* editor = OpenFile(L"beside.bin", Pattern(4096));
    ASSERT_NE(editor, nullptr);
    // The file gets a bookmark first, so that a menu left over from it would be noticed when the
    // memory editor is shown.
    Add(L"in the file");
    const std::wstring pid = std::to_wstring(child.info.dwProcessId);
    Open(L"\\\\.\\PID: " + pid + L"/kiv_save_child.exe\\" + pid + L"\\-1\\kiv_save_child.exe");
    auto* memory = dynamic_cast<CRamEditor*>(Active());
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(MenuEntries(Frame()).empty());  // not the file editor's
    SetSelection(memory->hex(), 0x40, 0x40);
    const auto offered = Add(L"in memory");
    EXPECT_EQ(offered.first, L"0x40");
    EXPECT_EQ(MenuEntries(Frame()), std::vector<std::wstring>{L"in memory"});

    Open(file);  // the memory editor hidden: nothing stored for it
    EXPECT_EQ(MenuEntries(Frame()), std::vector<std::wstring>{L"in the file"});
    Open(L"\\\\.\\PID: " + pid + L"/kiv_save_child.exe\\" + pid + L"\\-1\\kiv_save_child.exe");
    // Getting the same view back is what keeps its bookmarks: they are held by the view alone, so
    // a new one would start empty.
    ASSERT_EQ(Active(), memory);
    EXPECT_EQ(MenuEntries(Frame()), std::vector<std::wstring>{L"in memory"});
    Command(ID_BOOKMARK_FIRST);
    HexSelection selection = SelectionOf(memory->hex());
    EXPECT_EQ(selection.start, 0x40u);
    // Only the file's values were written.
    const CBookmarkTable stored = StoredTable(L"file list", 0);
    ASSERT_EQ(stored.Count(), 1u);
    EXPECT_EQ(stored[0].name, L"in the file");
}

TEST_F(BookmarksTest, AFileNamedOnTheCommandLineShowsItsStoredBookmarks) {
    file = dir.WriteFile(L"started.bin", Pattern(4096));
    // The values are written between the stop and the new start, so the table can only reach the
    // editor by being read during the start-up.
    Stop();
    CBookmarkTable table;
    ASSERT_EQ(table.Add(0x1A, L"from the registry"), BookmarkStatus::Ok);
    WriteStored(L"file list", L"bk0.nm", REG_MULTI_SZ, EncodeBookmarkNames(table));
    WriteStored(L"file list", L"bk0.of", REG_BINARY, EncodeBookmarkOffsets(table));
    Start(file);
    ASSERT_TRUE(started);
    PumpMessages();
    CEditorView* editor = Active();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->bookmarks().Count(), 1u);
    EXPECT_EQ(MenuEntries(Frame()), std::vector<std::wstring>{L"from the registry"});
    EXPECT_EQ(ToolbarEntries(Frame()), std::vector<int>{ID_BOOKMARK_FIRST});
}
