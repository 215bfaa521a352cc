// Start-up, settings and the document's entry list, driven through the real
// application object, frame and tab view under Wine.
#include "editors.h"
#include "hexctl.h"
#include "htmlhelp.h"
#include "resource.h"
#include "shellfixture.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Drives the application through its command line, menu commands and window messages, and checks
// that entry list, tabs, caption, registry and message boxes agree. A ShellTest case begins with
// the application started without an item; a case that needs another command line or stored
// setting calls Stop, prepares it and calls Start again. The two StartUp cases build their own
// application object instead. Real menus and dialogs hold up the call that opens them, so thread
// timers, which run inside their modal loops, read and answer them. Those callbacks cannot capture
// locals, so what they share with the test is static or global.
TEST_F(ShellTest, StartsWithoutItemWithNoTabAndWritesMachineValues) {
    ASSERT_TRUE(started);
    EXPECT_EQ(Doc().EntryCount(), 0u);
    EXPECT_EQ(Tabs().Count(), 0);
    EXPECT_EQ(Caption(Frame().hwnd()), L"Kiv");
    EXPECT_TRUE(IsWindowVisible(Frame().hwnd()));

    WNDCLASSEXW wc{sizeof wc};
    EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), kHexClassName, &wc));
    // The style is compared as a whole, so a flag added to the class fails here as well as one
    // taken away.
    EXPECT_EQ(wc.style, 0x402Bu);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Tovin\\Kiv", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD version = 0, size = sizeof version;
    EXPECT_EQ(RegQueryValueExW(key, L"Version", nullptr, nullptr, reinterpret_cast<BYTE*>(&version), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(version, 126u);
    wchar_t path[MAX_PATH] = {};
    // The previous query left the DWORD's 4 bytes in size; it has to hold the whole buffer's byte
    // count again before the string is read.
    size = sizeof path;
    EXPECT_EQ(RegQueryValueExW(key, L"InstallPath", nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(std::wstring(path), ProgramDirectory());
}

// The application is stopped before the stale values go in, so the next start finds them in place.
// A start that filled in missing values but kept existing ones would leave 99 and the old path
// behind.
TEST_F(ShellTest, MachineValuesAreRewrittenOverStaleOnesAtEveryStart) {
    Stop();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Tovin\\Kiv", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const DWORD stale = 99;
    const wchar_t stalePath[] = L"C:\\old\\place";
    RegSetValueExW(key, L"Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stale), sizeof stale);
    // The size is in bytes and includes the terminating null, as a REG_SZ value needs.
    RegSetValueExW(key, L"InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(stalePath), sizeof stalePath);
    RegCloseKey(key);
    Start(L"");
    ASSERT_TRUE(started);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Tovin\\Kiv", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD version = 0, size = sizeof version;
    EXPECT_EQ(RegQueryValueExW(key, L"Version", nullptr, nullptr, reinterpret_cast<BYTE*>(&version), &size),
              ERROR_SUCCESS);
    wchar_t path[MAX_PATH] = {};
    size = sizeof path;
    EXPECT_EQ(RegQueryValueExW(key, L"InstallPath", nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(version, 126u);
    EXPECT_EQ(std::wstring(path), ProgramDirectory());
}

// The dialog is replaced by a function that plays three visits: a first choice, a system that
// swaps one handle, and Cancel. What the application offers on each visit shows what it kept from
// the one before.
TEST_F(ShellTest, PrintSetupKeepsTheHandlesItIsGivenBackAndFreesThemAtTheEnd) {
    std::vector<std::pair<HGLOBAL, HGLOBAL>> given;
    HGLOBAL mode = nullptr, names = nullptr, newMode = nullptr;
    app->printSetupDialog = [&](PRINTDLGW& print) {
        // Recorded before the switch changes the structure, so given holds what the application
        // passed in. Its size after the push is also the number of the visit, 1 to 3.
        given.push_back({print.hDevMode, print.hDevNames});
        switch (given.size()) {
        case 1:  // the first choice
            print.hDevMode = mode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
            print.hDevNames = names = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
            return TRUE;
        case 2:  // the system replaced the mode it was given
            // The old mode is freed here, by the dialog's side; the application must take over the
            // new handle and not use or free the old one again.
            GlobalFree(print.hDevMode);
            print.hDevMode = newMode = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
            return TRUE;
        default:  // Cancel
            return FALSE;
        }
    };
    for (int i = 0; i < 3; ++i) Command(ID_FILE_PRINT_SETUP);
    ASSERT_EQ(given.size(), 3u);
    EXPECT_EQ(given[0], std::make_pair(HGLOBAL(nullptr), HGLOBAL(nullptr)));
    EXPECT_EQ(given[1], std::make_pair(mode, names));
    EXPECT_EQ(given[2], std::make_pair(newMode, names));  // offered again next time
    // Cancel on the third visit must leave the kept handles alone.
    EXPECT_EQ(app->PrintDevMode(), newMode);
    Stop();
    // GlobalFlags gives GMEM_INVALID_HANDLE for a handle that has been freed, so both remaining
    // blocks were released while the application ended.
    EXPECT_EQ(GlobalFlags(newMode), UINT(GMEM_INVALID_HANDLE));
    EXPECT_EQ(GlobalFlags(names), UINT(GMEM_INVALID_HANDLE));
}

// The test process lives on after the application has ended, so the class would still be found
// here if nothing had unregistered it.
TEST_F(ShellTest, ExitUnregistersTheHexClass) {
    Stop();
    WNDCLASSEXW wc{sizeof wc};
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), kHexClassName, &wc));
}

TEST_F(ShellTest, CommandLineFileOpensAsFirstTab) {
    Stop();
    std::wstring file = dir.WriteFile(L"some.bin");
    Start(L"\"" + file + L"\"");
    ASSERT_TRUE(started);
    ExpectTabs({L"FILE: some.bin"}, 0);
    EXPECT_EQ(Caption(Frame().hwnd()), L"FILE: some.bin - Kiv");
    EXPECT_EQ(Doc().GetEntryPath(), file);
    // The tab must hold a CFileEditor, and the size is asked of its hex control, so the test sees
    // that the file itself was loaded and not just that a tab carries its name.
    auto* editor = dynamic_cast<CFileEditor*>(Tabs().View(0));
    ASSERT_NE(editor, nullptr);
    uint64_t size = 0;
    SendMessageW(editor->hex(), HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    EXPECT_EQ(size, 4u);  // "data"
}

TEST_F(ShellTest, CommandLineItemThatCannotOpenEndsStartUp) {
    Stop();
    // The recorder has to exist before Start, because the report about the missing file comes
    // during start-up.
    MessageBoxRecorder boxes;
    Start(L"\"" + dir.path() + L"\\missing.bin\"");
    EXPECT_FALSE(started);
    EXPECT_EQ(boxes.texts.size(), 1u);
    // Start-up may end before the frame object exists or leave one without a window; both count as
    // no frame.
    EXPECT_TRUE(!app->MainFrame() || !app->MainFrame()->hwnd());
}

TEST_F(ShellTest, FirstRunPlacementAndTreeWidth) {
    // No placement stored: a usable window, 80 % of the work area, centred.
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    WINDOWPLACEMENT placement{sizeof placement};
    ASSERT_TRUE(GetWindowPlacement(Frame().hwnd(), &placement));
    const RECT& r = placement.rcNormalPosition;
    EXPECT_EQ(r.right - r.left, areaWidth * 4 / 5);
    EXPECT_EQ(r.bottom - r.top, areaHeight * 4 / 5);
    // Placement coordinates are relative to the work area, so its left and top are not added. With
    // a width of 1024 the window gets 1024 * 4 / 5 = 819 and its left edge is expected at 205 / 2
    // = 102; a difference of 1 is allowed for rounding.
    EXPECT_LE(std::abs(r.left - (areaWidth - (r.right - r.left)) / 2), 1);
    EXPECT_LE(std::abs(r.top - (areaHeight - (r.bottom - r.top)) / 2), 1);
    EXPECT_TRUE(Frame().TreeVisible());
    // No tree width stored: the tree shows its item names whole, up to a
    // third of the window, and not much more.
    RECT client{};
    GetClientRect(Frame().hwnd(), &client);
    HWND tree = Frame().LeftView().Tree();
    int namesRight = 0;
    // Walks the items not hidden under a collapsed parent and keeps the rightmost edge of their
    // text; TRUE asks for the rectangle of the text instead of the whole row.
    for (auto item = TreeView_GetRoot(tree); item; item = TreeView_GetNextVisible(tree, item)) {
        RECT text{};
        if (TreeView_GetItemRect(tree, item, &text, TRUE)) namesRight = std::max<int>(namesRight, text.right);
    }
    ASSERT_GT(namesRight, 0);
    const int width = Frame().TreeColumnWidth();
    RECT treeClient{};
    GetClientRect(tree, &treeClient);
    EXPECT_LE(width, client.right / 3);
    // Either the column has reached its limit of a third of the window, or the longest name fits
    // inside the tree's client area.
    EXPECT_TRUE(width == client.right / 3 || namesRight <= treeClient.right) << width << " " << namesRight;
    // Bounds the spare room: with names ending at 90 the column must stay below 120 + 80 = 200,
    // with names ending at 150 below 230.
    EXPECT_LT(width, std::max(namesRight, 120) + 80) << namesRight;
    int parts = int(SendMessageW(Frame().StatusBar(), SB_GETPARTS, 0, 0));
    EXPECT_EQ(parts, 4);  // message, CAPS, NUM, SCRL

    // A stored placement is taken as it stands, however small; values
    // missing beside it take their defaults (30).
    Stop();
    // Cleared after Stop, so that anything stored by the ending application goes too. The x
    // written next is then the one setting the new start finds.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
    CProfile profile(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
    ASSERT_EQ(profile.WriteInt(L"Settings", L"x", 40), ERROR_SUCCESS);
    Start(L"");
    ASSERT_TRUE(GetWindowPlacement(Frame().hwnd(), &placement));
    EXPECT_EQ(placement.rcNormalPosition.left, 40);
    EXPECT_EQ(placement.rcNormalPosition.top, 30);
    // 30 x 30 is asked for; the system widens it to its smallest frame.
    EXPECT_GE(placement.rcNormalPosition.right, 70);
    // A loose limit, wide enough for the smallest frame yet well below the 80 % height that a
    // start without a stored placement would give.
    EXPECT_LT(placement.rcNormalPosition.bottom, 30 + areaHeight / 2);
}

TEST_F(ShellTest, HiddenTreeStaysHiddenAndKeepsItsWidth) {
    MoveWindow(Frame().hwnd(), 10, 20, 700, 500, TRUE);
    Command(ID_VIEW_TREE);
    EXPECT_FALSE(Frame().TreeVisible());
    EXPECT_FALSE(IsWindowVisible(Frame().LeftView().hwnd()));
    // Closing the window makes the frame store its settings, so they can be checked before the
    // application is stopped and started again.
    SendMessageW(Frame().hwnd(), WM_CLOSE, 0, 0);
    PumpMessages();
    CProfile profile(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
    // The fallback 9 is neither of the flag's two states, so a result of 0 shows that the value
    // really was written. For cxCur0 below, getting 9 back shows the opposite.
    EXPECT_EQ(profile.GetInt(L"Settings", L"ViewTree", 9), 0u);
    EXPECT_EQ(profile.GetInt(L"Settings", L"cxCur0", 9), 9u);  // never written while hidden
    EXPECT_EQ(profile.GetInt(L"Settings", L"cx", 0), 700u);
    ASSERT_EQ(profile.WriteInt(L"Settings", L"cxCur0", 150), ERROR_SUCCESS);  // as an earlier run left it

    Stop();
    Start(L"");
    EXPECT_FALSE(Frame().TreeVisible());
    // A hidden tree reports width 0 although 150 is stored; the stored width comes back when the
    // command shows the tree.
    EXPECT_EQ(Frame().TreeColumnWidth(), 0);
    WINDOWPLACEMENT placement{sizeof placement};
    GetWindowPlacement(Frame().hwnd(), &placement);
    EXPECT_EQ(placement.rcNormalPosition.left, 10);
    // The settings hold a width and the placement holds an edge: 10 + 700 = 710.
    EXPECT_EQ(placement.rcNormalPosition.right, 710);
    Command(ID_VIEW_TREE);  // shown again, as wide as it was
    EXPECT_EQ(Frame().TreeColumnWidth(), 150);
    // UpdateMenuItems goes by command id, so a menu made up here is enough to read the check mark
    // without opening the frame's own.
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, ID_VIEW_TREE, L"Tree Window");
    Frame().UpdateMenuItems(menu);
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED);
    DestroyMenu(menu);
}

// Each tool command that opens an entry makes it current, and the next one takes its file from
// there, so a.bin is handed along the whole row. The final count of 5 is the file and four tool
// entries, which shows that the two help commands added none.
TEST_F(ShellTest, ToolCommandsOpenTheirPseudoPaths) {
    ASSERT_TRUE(Open(dir.WriteFile(L"a.bin")));
    Command(ID_TOOLS_PROPERTIES);
    EXPECT_EQ(Doc().GetEntryName(), L"PROPERTIES:a.bin");
    Command(ID_TOOLS_ANALYSIS);  // completes from the current entry: the properties page's file
    EXPECT_EQ(Doc().GetEntryName(), L"ANALYSIS:a.bin");
    Command(ID_TOOLS_SPLIT);
    EXPECT_EQ(Doc().GetEntryName(), L"SPLITTER:a.bin");
    Command(ID_HELP_BUG_REPORT);
    EXPECT_EQ(Doc().GetEntryName(), L"PELK:a.bin");
    Command(ID_HELP_TOPICS);  // no help viewer here: nothing happens, nothing breaks
    Command(ID_HELP_FORUM);   // no address configured
    EXPECT_EQ(Doc().EntryCount(), 5u);
}

TEST_F(ShellTest, HelpTopicsCallsTheViewersWideEntryWithTheFullPath) {
    // One recorded call; the file is kept as a string of its own, so it can be compared after the
    // command has returned.
    struct Call {
        HtmlHelpEntry entry;
        HWND owner;
        std::wstring file;
        UINT command;
        DWORD_PTR data;
    };
    std::vector<Call> calls;
    SetHtmlHelpHook([&](HtmlHelpEntry entry, HWND owner, const std::wstring& file, UINT command, DWORD_PTR data) {
        calls.push_back({entry, owner, file, command, data});
    });
    Command(ID_HELP_TOPICS);
    // The hook is taken out before the first ASSERT: a failed one returns at once, and the hook
    // refers to the local list of calls.
    SetHtmlHelpHook(nullptr);
    // GetModuleHandleW finds loaded modules but loads none, so a handle here means that the
    // command itself loaded the viewer.
    HMODULE viewer = GetModuleHandleW(L"hhctrl.ocx");
    ASSERT_NE(viewer, nullptr) << "the viewer did not load";
    ASSERT_EQ(calls.size(), 1u);
    // The paths are UTF-16: the ANSI entry (ordinal 14) would never find the file.
    EXPECT_EQ(reinterpret_cast<void*>(calls[0].entry), reinterpret_cast<void*>(GetProcAddress(viewer, "HtmlHelpW")));
    EXPECT_NE(reinterpret_cast<void*>(calls[0].entry),
              reinterpret_cast<void*>(GetProcAddress(viewer, MAKEINTRESOURCEA(14))));
    EXPECT_EQ(calls[0].file, ProgramDirectory() + L"\\kiv.chm");
    EXPECT_EQ(calls[0].owner, Frame().hwnd());
    EXPECT_EQ(calls[0].command, 0u);  // display topic
    EXPECT_EQ(calls[0].data, 0u);
}

// The platform query is made to answer with the Windows 9x platform, and terminate records its
// code without ending the process. InitInstance therefore goes on after terminate returns and has
// to give up by itself.
TEST(StartUp, RefusesNonNtPlatform) {
    MessageBoxRecorder boxes;
    CKivApp app;
    // Starts at 99 so that the expected 0 can come only from the terminate call.
    UINT exitCode = 99;
    bool ended = false;
    app.queryPlatform = [] { return DWORD(VER_PLATFORM_WIN32_WINDOWS); };
    app.terminate = [&](UINT code) { exitCode = code; ended = true; };
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(ended);
    EXPECT_EQ(exitCode, 0u);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"Tovin Software Kiv is not designed for this operating system!");
    EXPECT_EQ(app.MainFrame(), nullptr);  // nothing after the check ran
    WNDCLASSEXW wc{sizeof wc};
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), kHexClassName, &wc));
}

TEST(StartUp, ColoursComeFromSettingsOrSystemDefaults) {
    // Values left by other cases would count as settings here, so the key is removed first, and
    // again at the end so that these colours do not reach later cases.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
    CKivApp app;
    app.SetRegistryKey(L"Tovin");
    ASSERT_EQ(app.Profile().WriteInt(L"settings", L"clr_txt", 0x123456), ERROR_SUCCESS);
    ASSERT_EQ(app.Profile().WriteInt(L"settings", L"clr_lbk", 0x000001), ERROR_SUCCESS);
    app.LoadColors();
    ColorTable defaults = DefaultColorTable(CurrentSystemColors());
    EXPECT_EQ(app.Colors()[7], 0x123456u);
    EXPECT_EQ(app.Colors()[0], 0x000001u);
    // Entries 8 and 16 follow the system's highlight colour, one darkened and one lightened, as no
    // setting was stored for them.
    EXPECT_EQ(app.Colors()[8], HexDarkenColor(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(app.Colors()[16], HexLightenColor(GetSysColor(COLOR_HIGHLIGHT)));
    // The remaining listed entries must match the default table, which shows that two stored
    // colours do not disturb their neighbours.
    for (int i : {1, 2, 3, 4, 5, 6, 9, 12, 17, 18}) EXPECT_EQ(app.Colors()[i], defaults[i]) << i;
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
}

TEST_F(ShellTest, OpenAddsTabsAndReopenOnlySelects) {
    std::wstring a = dir.WriteFile(L"a.bin"), b = dir.WriteFile(L"b.bin");
    ASSERT_TRUE(Open(a));
    ASSERT_TRUE(Open(b));
    ExpectTabs({L"FILE: a.bin", L"FILE: b.bin"}, 1);
    EXPECT_EQ(Caption(Frame().hwnd()), L"FILE: b.bin - Kiv");

    // False means that no entry was added, not that something went wrong: the existing entry
    // becomes current and its tab is selected.
    EXPECT_FALSE(Open(a));  // equal entry: re-selected, nothing added
    ExpectTabs({L"FILE: a.bin", L"FILE: b.bin"}, 0);

    // The same file through the recent list is the same entry; the caption
    // shows the name it was opened by.
    EXPECT_FALSE(Open(L"\\\\.\\MRU: b.bin\\2\\-1\\" + b));
    EXPECT_EQ(Doc().CurrentIndex(), 1);
    EXPECT_EQ(Tabs().Selected(), 1);
    EXPECT_EQ(Doc().GetTitle(), L"MRU: b.bin");
    EXPECT_EQ(Doc().EntryCount(), 2u);
}

// Three ways to fail are tried with one good entry open. The empty path is refused silently, while
// the missing file and the unknown kind report once each; after all three the tab, the caption and
// the current path are still those of a.bin.
TEST_F(ShellTest, FailedOpensChangeNothing) {
    MessageBoxRecorder boxes;
    std::wstring a = dir.WriteFile(L"a.bin");
    ASSERT_TRUE(Open(a));
    EXPECT_FALSE(Open(L""));
    EXPECT_FALSE(Open(dir.path() + L"\\missing.bin"));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(L"missing.bin"), std::wstring::npos);
    EXPECT_FALSE(Open(L"\\\\.\\NOSUCHKIND\\1\\2\\C:\\x"));  // no view can show it
    EXPECT_EQ(boxes.texts.size(), 2u);
    ExpectTabs({L"FILE: a.bin"}, 0);
    EXPECT_EQ(Caption(Frame().hwnd()), L"FILE: a.bin - Kiv");
    EXPECT_EQ(Doc().GetEntryPath(), a);
}

// An item that stops after its kind takes the rest from the current entry. The same request thus
// gives a file page after a file and a partition page after a partition, and fails when nothing is
// open.
TEST_F(ShellTest, ToolEntriesCompleteFromCurrent) {
    EXPECT_FALSE(Open(L"\\\\.\\PROPERTIES:"));  // nothing open
    EXPECT_EQ(Doc().EntryCount(), 0u);

    std::wstring a = dir.WriteFile(L"a.bin");
    ASSERT_TRUE(Open(a));
    ASSERT_TRUE(Open(L"\\\\.\\PROPERTIES:"));
    ExpectTabs({L"FILE: a.bin", L"PROPERTIES:a.bin"}, 1);
    EXPECT_EQ(dynamic_cast<CContentView*>(Tabs().View(1))->kind(), ContentKind::FileProp);
    EXPECT_EQ(Doc().GetEntryPath(), a);

    ASSERT_TRUE(Open(L"\\\\.\\HDD: 1 PART: 2\\0\\2\\\\\\.\\PhysicalDrive0"));
    ASSERT_TRUE(Open(L"\\\\.\\PROPERTIES:"));
    EXPECT_EQ(Doc().GetEntryName(), L"PROPERTIES: HDD: 1 PART: 2");
    // Index 3 is the fourth entry: the file, its properties, the partition, its properties.
    EXPECT_EQ(dynamic_cast<CContentView*>(Tabs().View(3))->kind(), ContentKind::PartitionProp);

    ASSERT_TRUE(Open(L"\\\\.\\PID: 12/a.exe\\12\\-1\\a.exe"));
    EXPECT_FALSE(Open(L"\\\\.\\ANALYSIS:"));  // nothing acts on process memory
    // The process entry was added as the fifth; the refused analysis added nothing.
    EXPECT_EQ(Doc().EntryCount(), 5u);
}

TEST_F(ShellTest, CloseMiddleShowsFollowingAndCloseLastShowsPrevious) {
    std::wstring a = dir.WriteFile(L"a.bin"), b = dir.WriteFile(L"b.bin"), c = dir.WriteFile(L"c.bin");
    ASSERT_TRUE(Open(a));
    ASSERT_TRUE(Open(b));
    ASSERT_TRUE(Open(c));
    // Picking the middle tab as a user would.
    NMHDR header{Tabs().hwnd(), 0, UINT(TCN_SELCHANGING)};
    SendMessageW(Frame().TabView().hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    SendMessageW(Tabs().hwnd(), TCM_SETCURFOCUS, 1, 0);
    header.code = UINT(TCN_SELCHANGE);
    SendMessageW(Frame().TabView().hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    PumpMessages();
    ExpectTabs({L"FILE: a.bin", L"FILE: b.bin", L"FILE: c.bin"}, 1);

    Command(ID_FILE_CLOSE);
    // The index stays 1 because c.bin moves down from 2 into the gap. Closing it next leaves
    // nothing behind it, so the selection falls back to index 0.
    ExpectTabs({L"FILE: a.bin", L"FILE: c.bin"}, 1);
    EXPECT_EQ(Caption(Frame().hwnd()), L"FILE: c.bin - Kiv");

    Command(ID_FILE_CLOSE);  // the last one: the previous becomes current
    ExpectTabs({L"FILE: a.bin"}, 0);

    Command(ID_FILE_CLOSE);
    ExpectTabs({}, -1);
    EXPECT_EQ(Doc().Current(), nullptr);
}

TEST_F(ShellTest, RightClickOnAnUnselectedTabSelectsItBeforeTheMenu) {
    ASSERT_TRUE(Open(dir.WriteFile(L"a.bin")));
    ASSERT_TRUE(Open(dir.WriteFile(L"b.bin")));
    ASSERT_TRUE(Open(dir.WriteFile(L"c.bin")));
    MoveWindow(Frame().hwnd(), 0, 0, 800, 600, TRUE);
    PumpMessages();
    RECT tab{};
    SendMessageW(Tabs().hwnd(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    // The middle of tab 0 while tab 2 is selected. The notification sent below carries no
    // position, so the real pointer has to stand on the tab, in screen coordinates.
    POINT at{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    ClientToScreen(Tabs().hwnd(), &at);
    POINT before{};
    GetCursorPos(&before);
    SetCursorPos(at.x, at.y);
    // The display is shared with later test programs: put the pointer back.
    struct RestorePointer {
        POINT p;
        // As a destructor it also runs when a failed ASSERT leaves the test early.
        ~RestorePointer() { SetCursorPos(p.x, p.y); }
    } restore{before};
    PumpMessages();
    POINT now{};
    GetCursorPos(&now);
    ASSERT_EQ(now.x, at.x) << "the pointer did not move";
    static int menusShown = 0;
    // A static keeps its value between runs in one process, so the count is reset for a repeated
    // test.
    menusShown = 0;
    // The menu is modal: a timer closes it once it is up.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        // #32768 is the system's window class for menus. A tick that comes before the menu is up
        // finds none and leaves the work to the next one.
        if (FindWindowW(L"#32768", nullptr)) {
            ++menusShown;
            EndMenu();
        }
    });
    NMHDR header{Tabs().hwnd(), 0, UINT(NM_RCLICK)};
    // Returns once the menu has closed, since the handler runs it modally; the timer must
    // therefore be set before this line and can be removed right after it.
    SendMessageW(Frame().TabView().hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    KillTimer(nullptr, timer);
    PumpMessages();
    EXPECT_EQ(menusShown, 1);
    // Index 0 shows that the right click moved the selection away from the last tab, although the
    // menu was dismissed without a choice.
    ExpectTabs({L"FILE: a.bin", L"FILE: b.bin", L"FILE: c.bin"}, 0);
}

TEST_F(ShellTest, TabMenuHasNoExitAndItsCloseClosesTheClickedEntry) {
    ASSERT_TRUE(Open(dir.WriteFile(L"a.bin")));
    ASSERT_TRUE(Open(dir.WriteFile(L"b.bin")));
    ASSERT_TRUE(Open(dir.WriteFile(L"c.bin")));
    MoveWindow(Frame().hwnd(), 0, 0, 800, 600, TRUE);
    PumpMessages();
    RECT tab{};
    // Tab 1 this time, again with the last tab selected, so closing the wrong entry would show in
    // the list that is left.
    SendMessageW(Tabs().hwnd(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
    POINT at{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    ClientToScreen(Tabs().hwnd(), &at);
    POINT before{};
    GetCursorPos(&before);
    SetCursorPos(at.x, at.y);
    struct RestorePointer {
        POINT p;
        ~RestorePointer() { SetCursorPos(p.x, p.y); }
    } restore{before};
    PumpMessages();
    static std::vector<std::wstring> items;
    static bool chosen;
    items.clear();
    chosen = false;
    // Up from no selection reaches the last item ("C&lose All"), once more "&Close".
    UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND popup = FindWindowW(L"#32768", nullptr);
        // The menu can stay open for more ticks after the keys are posted; chosen keeps them from
        // listing the items twice or sending the keys again.
        if (!popup || !IsWindowVisible(popup) || chosen) return;
        auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, 0x01E1 /* MN_GETHMENU */, 0, 0));
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t text[64] = {};
            MENUITEMINFOW info{sizeof info};
            info.fMask = MIIM_FTYPE | MIIM_ID;
            GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
            GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
            // Separators have no text to compare, so they are noted as "-" to keep their place in
            // the order.
            items.push_back((info.fType & MFT_SEPARATOR) ? L"-" : text);
        }
        chosen = true;
        // Posted, not sent: the menu's own loop takes the keys in order after this callback has
        // returned.
        PostMessageW(popup, WM_KEYDOWN, VK_UP, 0);
        PostMessageW(popup, WM_KEYDOWN, VK_UP, 0);
        PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
    });
    NMHDR header{Tabs().hwnd(), 0, UINT(NM_RCLICK)};
    SendMessageW(Frame().TabView().hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    KillTimer(nullptr, timer);
    PumpMessages();
    EXPECT_EQ(items, (std::vector<std::wstring>{L"&New\tCtrl+N", L"&Open...\tCtrl+O", L"&Save\tCtrl+S", L"Save &As...",
                                                L"Co&mpare...", L"-", L"&Close", L"C&lose All"}));
    // The right-clicked tab became current; Close closed it, and the program goes on.
    ExpectTabs({L"FILE: a.bin", L"FILE: c.bin"}, 1);
    EXPECT_TRUE(IsWindow(Frame().hwnd()));
}

// The same command closes the entry in other cases, so here the unchanged count comes from the
// tree being the active view.
TEST_F(ShellTest, CloseDoesNothingWhileTreeIsActive) {
    std::wstring a = dir.WriteFile(L"a.bin");
    ASSERT_TRUE(Open(a));
    Frame().SetActiveView(&Frame().LeftView());
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(Doc().EntryCount(), 1u);
}

// The title outlives the list: with no entry left it is still that of b.bin, the last one that was
// current.
TEST_F(ShellTest, CloseAllRemovesEverythingAndKeepsTitle) {
    std::wstring a = dir.WriteFile(L"a.bin"), b = dir.WriteFile(L"b.bin");
    ASSERT_TRUE(Open(a));
    ASSERT_TRUE(Open(b));
    Command(ID_FILE_CLOSE_ALL);
    ExpectTabs({}, -1);
    EXPECT_EQ(Doc().GetTitle(), L"FILE: b.bin");
    ASSERT_TRUE(Open(a));  // and the list works on afterwards
    ExpectTabs({L"FILE: a.bin"}, 0);
}

// Position 0 is Close and position 1 is Close All. Both are grey while the list is empty and both
// become available with the first entry.
TEST_F(ShellTest, CommandStatesFollowTheList) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, ID_FILE_CLOSE, L"&Close");
    AppendMenuW(menu, MF_STRING, ID_FILE_CLOSE_ALL, L"C&lose All");
    Frame().UpdateMenuItems(menu);
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED);
    ASSERT_TRUE(Open(dir.WriteFile(L"a.bin")));
    Frame().UpdateMenuItems(menu);
    EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED);
    DestroyMenu(menu);
}

// Distinct process numbers make distinct entries, so 1 to 260 fill indexes 0 to 259 and the next
// new one is refused with a box that names the limit. An equal entry is looked for before the
// limit counts: process 7 is still found at index 6 in the full list, without another box.
TEST_F(ShellTest, MoreThan260EntriesAreRefused) {
    MessageBoxRecorder boxes;
    for (int pid = 1; pid <= 260; ++pid)
        ASSERT_TRUE(app->OpenItem(L"\\\\.\\PID: " + std::to_wstring(pid) + L"/a.exe\\" + std::to_wstring(pid) +
                                  L"\\-1\\a.exe"));
    PumpMessages();
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(Open(L"\\\\.\\PID: 999/a.exe\\999\\-1\\a.exe"));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(L"260"), std::wstring::npos);
    EXPECT_EQ(Doc().EntryCount(), 260u);
    EXPECT_EQ(Tabs().Count(), 260);
    EXPECT_EQ(Doc().CurrentIndex(), 259);
    EXPECT_FALSE(Open(L"\\\\.\\PID: 7/a.exe\\7\\-1\\a.exe"));  // re-selecting still works
    EXPECT_EQ(Doc().CurrentIndex(), 6);
    EXPECT_EQ(boxes.texts.size(), 1u);
}

// chooseNewFile stands in for the dialog, so no overwrite question is asked here and a returned
// path counts as agreed. The 12 bytes already in the file must be gone afterwards. An empty
// optional is Cancel and adds no entry.
TEST_F(ShellTest, FileNewCreatesAndOpens) {
    std::wstring chosen = dir.path() + L"\\new.bin";
    dir.WriteFile(L"new.bin", "old contents");  // the user agreed to replace it
    Doc().chooseNewFile = [&](HWND) { return std::optional<std::wstring>(chosen); };
    Command(ID_FILE_NEW);
    ExpectTabs({L"FILE: new.bin"}, 0);
    WIN32_FILE_ATTRIBUTE_DATA info{};
    ASSERT_TRUE(GetFileAttributesExW(chosen.c_str(), GetFileExInfoStandard, &info));
    EXPECT_EQ(info.nFileSizeLow, 0u);

    Doc().chooseNewFile = [](HWND) { return std::optional<std::wstring>(); };  // Cancel
    Command(ID_FILE_NEW);
    EXPECT_EQ(Doc().EntryCount(), 1u);
}

// The folder does not exist, so creating the file fails and is reported first. The command still
// goes on to open the path, which gives the second box, and the list stays empty.
TEST_F(ShellTest, FileNewThatCannotCreateReportsThenFailsToOpen) {
    MessageBoxRecorder boxes;
    Doc().chooseNewFile = [&](HWND) { return std::optional<std::wstring>(dir.path() + L"\\no\\such\\x.bin"); };
    Command(ID_FILE_NEW);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], L"Unknown error was detected");
    EXPECT_EQ(boxes.types[0], UINT(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_NE(boxes.texts[1].find(L"x.bin"), std::wstring::npos);  // the open's own report
    EXPECT_EQ(Doc().EntryCount(), 0u);
    EXPECT_STREQ(NewFileErrorText(ENOSPC), L"Not enought free space");
}

TEST_F(ShellTest, FileNewAfterACommandLineItemAsksAndTheListKeepsWorking) {
    Stop();
    const std::wstring a = dir.WriteFile(L"a.bin");
    Start(L"\"" + a + L"\"");
    ASSERT_TRUE(started);
    const std::wstring chosen = dir.path() + L"\\new.bin";
    // Counts how often a name was asked for; a command that created the file without asking would
    // leave it at 0.
    int asked = 0;
    Doc().chooseNewFile = [&](HWND) {
        ++asked;
        return std::optional<std::wstring>(chosen);
    };
    Command(ID_FILE_NEW);  // the first one after start-up is the user's too
    EXPECT_EQ(asked, 1);
    ExpectTabs({L"FILE: a.bin", L"FILE: new.bin"}, 1);
    EXPECT_NE(GetFileAttributesW(chosen.c_str()), INVALID_FILE_ATTRIBUTES);
    Command(ID_FILE_CLOSE);
    ExpectTabs({L"FILE: a.bin"}, 0);
    Command(ID_FILE_CLOSE);
    ExpectTabs({}, -1);
    EXPECT_TRUE(IsWindow(Frame().hwnd()));  // closing entries never ends the program
}

// Drives the real "Create New File" dialog from a thread timer (it runs inside
// the dialog's modal loop): types the name, presses Save, answers the
// overwrite prompt and, after a No, cancels the dialog.
struct NewFileDialogDriver {
    std::wstring name;
    int answer = IDNO;
    // The text of the overwrite prompts in the order they came; an empty list means that no
    // question was asked.
    std::vector<std::wstring> prompts;
    // The timer keeps firing while the dialog is open, so these flags let the name be entered once
    // and Cancel be pressed once.
    bool typed = false, cancelled = false;
    UINT_PTR timer = 0;

    // A timer callback gets no pointer of its own, so Tick finds its driver here. One driver at a
    // time may therefore exist.
    static NewFileDialogDriver* active;
    // Has to be built before the command is sent, because Command does not return until the dialog
    // has closed.
    explicit NewFileDialogDriver(std::wstring file, int reply) : name(std::move(file)), answer(reply) {
        active = this;
        timer = SetTimer(nullptr, 0, 50, &Tick);
    }
    ~NewFileDialogDriver() {
        KillTimer(nullptr, timer);
        active = nullptr;
    }

    // Does at most one step per tick: answer a prompt if there is one, else type the name and
    // press Save, else cancel after a No. Whatever is not ready yet is left for a later tick.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (!active) return;
        // The dialog and its prompt share the caption; the prompt is owned by the dialog.
        HWND dialog = nullptr, prompt = nullptr;
        for (HWND w = FindWindowW(L"#32770", L"Create New File"); w;
             w = FindWindowExW(nullptr, w, L"#32770", L"Create New File")) {
            // The prompt's owner has the dialog's caption, while the dialog's own owner does not,
            // which tells the two apart. The loop goes through all matching windows because their
            // order is not fixed.
            HWND owner = GetWindow(w, GW_OWNER);
            wchar_t ownerCaption[64] = {};
            if (owner) GetWindowTextW(owner, ownerCaption, 64);
            if (owner && std::wstring(ownerCaption) == L"Create New File") prompt = w;
            else dialog = w;
        }
        if (prompt) {
            wchar_t text[512] = {};
            GetDlgItemTextW(prompt, 0xFFFF, text, 512);
            active->prompts.push_back(text);
            PostMessageW(prompt, WM_COMMAND, MAKEWPARAM(active->answer, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(prompt, active->answer)));
            return;
        }
        if (!dialog || !IsWindowVisible(dialog)) return;
        if (!active->typed) {
            // The name box: an edit (edt1) or a combo box (cmb13), as the system builds it.
            for (int id : {0x480, 0x47C})
                if (GetDlgItem(dialog, id)) SetDlgItemTextW(dialog, id, active->name.c_str());
            active->typed = true;
            // Posted so that this callback returns first. Sent directly, Save would run inside the
            // timer call, together with any prompt it opens.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        } else if (active->answer == IDNO && !active->prompts.empty() && !active->cancelled) {
            active->cancelled = true;  // back in the dialog after No
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        }
    }
};
NewFileDialogDriver* NewFileDialogDriver::active = nullptr;

TEST_F(ShellTest, FileNewAsksBeforeReplacingAnExistingFile) {
    const std::wstring existing = dir.WriteFile(L"keep.bin", "precious contents");
    // A missing file gives -1, so it cannot pass for an emptied one, which gives 0.
    auto size = [](const std::wstring& path) {
        WIN32_FILE_ATTRIBUTE_DATA info{};
        return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info) ? int(info.nFileSizeLow) : -1;
    };
    {
        NewFileDialogDriver driver(existing, IDNO);  // declined: the command ends, nothing changes
        Command(ID_FILE_NEW);
        ASSERT_EQ(driver.prompts.size(), 1u);
        EXPECT_NE(driver.prompts[0].find(L"replace"), std::wstring::npos) << Narrow(driver.prompts[0]);
        EXPECT_TRUE(driver.cancelled);
    }
    // "precious contents" is 17 bytes long, so the declined file is untouched.
    EXPECT_EQ(size(existing), 17);
    EXPECT_EQ(Doc().EntryCount(), 0u);
    {
        // The block around each driver ends its timer and clears active before the next driver
        // sets them.
        NewFileDialogDriver driver(existing, IDYES);  // agreed: emptied and opened
        Command(ID_FILE_NEW);
        EXPECT_EQ(driver.prompts.size(), 1u);
    }
    EXPECT_EQ(size(existing), 0);
    ExpectTabs({L"FILE: keep.bin"}, 0);
    {
        const std::wstring fresh = dir.path() + L"\\fresh.bin";
        NewFileDialogDriver driver(fresh, IDNO);  // a new name: no question
        Command(ID_FILE_NEW);
        EXPECT_TRUE(driver.prompts.empty());
        EXPECT_EQ(size(fresh), 0);
    }
    ExpectTabs({L"FILE: keep.bin", L"FILE: fresh.bin"}, 1);
}

// Filled in by the timer callback while the box is open and read after the command has returned.
std::wstring g_aboutVersion, g_aboutTitle;
bool g_aboutIcon = false;

TEST_F(ShellTest, AboutBoxShowsVersionAndBuild) {
    // The box is modal: a timer reads it and presses OK.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND box = FindWindowW(L"#32770", L"Tovin Software Kiv");
        if (!box) return;
        // Stops its own timer as soon as the box is found, so the box is read and closed once. The
        // second KillTimer, after the command, covers a box that was never found.
        KillTimer(nullptr, id);
        wchar_t text[128] = {};
        GetDlgItemTextW(box, IDC_ABOUT_VERSION, text, 128);
        g_aboutVersion = text;
        GetDlgItemTextW(box, IDC_ABOUT_TITLE, text, 128);
        g_aboutTitle = text;
        g_aboutIcon = SendMessageW(box, WM_GETICON, ICON_BIG, 0) != 0;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    Command(ID_APP_ABOUT);
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_aboutTitle, L"Tovin Software Kiv");
    // rfind with position 0 matches at the very start or not at all, so the version must lead the
    // text while the build after it may be anything.
    EXPECT_EQ(g_aboutVersion.rfind(L"version 1.26   build: ", 0), 0u) << Narrow(g_aboutVersion);
    EXPECT_TRUE(g_aboutIcon);
}

TEST_F(ShellTest, ExitClosesTheFrameAndEndsTheLoop) {
    ASSERT_TRUE(Open(dir.WriteFile(L"a.bin")));
    // The handle is kept because it is needed after the frame's window has been destroyed.
    HWND frame = Frame().hwnd();
    SendMessageW(frame, WM_CLOSE, 0, 0);  // the close box is Exit
    MSG msg;
    bool quit = false;
    // At most 50 rounds with a short pause each, so a loop that never gets WM_QUIT fails the test
    // and does not hang it.
    for (int i = 0; i < 50 && !quit; ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The inner loop goes on after WM_QUIT, so messages still waiting behind it are
            // handled before the checks.
            if (msg.message == WM_QUIT) quit = true;
            DispatchMessageW(&msg);
        }
        Sleep(1);
    }
    EXPECT_TRUE(quit);
    EXPECT_FALSE(IsWindow(frame));
    // Exit also empties the list, though the entry was never closed by a command; the document can
    // still be asked after the window is gone.
    EXPECT_EQ(Doc().EntryCount(), 0u);
}

}  // namespace
