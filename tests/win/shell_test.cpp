// Start-up, settings and the document's entry list, driven through the real
// application object, frame and tab view under Wine.
#include "apprunner.h"
#include "contentview.h"
#include "disk.h"
#include "hexctl.h"
#include "kivapp.h"
#include "kivdoc.h"
#include "mainfrm.h"
#include "resource.h"
#include "test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace {

std::wstring Caption(HWND hwnd) {
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    return text;
}

std::wstring TabText(HWND tabs, int index) {
    wchar_t text[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(tabs, TCM_GETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
        Start(L"");
    }

    void TearDown() override {
        Stop();
    }

    void Start(const std::wstring& commandLine) { started = StartApp(app, commandLine); }
    void Stop() { StopApp(app); }

    CKivDoc& Doc() { return *app->Document(); }
    CMainFrame& Frame() { return *app->Frame(); }
    CEntryTabs& Tabs() { return Frame().TabView().Tabs(); }

    bool Open(const std::wstring& item) {
        bool ok = app->OpenItem(item);
        PumpMessages();
        return ok;
    }

    void Command(UINT id) {
        SendMessageW(Frame().hwnd(), WM_COMMAND, id, 0);
        PumpMessages();
    }

    // The entry names, the tab captions and the views' entries stay parallel.
    void ExpectTabs(std::initializer_list<const wchar_t*> names, int current) {
        ASSERT_EQ(Doc().EntryCount(), names.size());
        ASSERT_EQ(Tabs().Count(), int(names.size()));
        int i = 0;
        for (const wchar_t* name : names) {
            EXPECT_EQ(Doc().Entry(size_t(i)).name, name);
            EXPECT_EQ(TabText(Tabs().hwnd(), i), name);
            auto* view = dynamic_cast<CPlaceholderView*>(Tabs().View(i));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->entry().name, name);
            EXPECT_EQ(IsWindowVisible(view->hwnd()) != 0, i == current) << "view " << i;
            ++i;
        }
        EXPECT_EQ(Doc().CurrentIndex(), current);
        EXPECT_EQ(Tabs().Selected(), current);
        if (current >= 0) {
            EXPECT_EQ(Frame().GetActiveView(), Tabs().View(current));
            EXPECT_EQ(Doc().GetTitle(), Doc().Entry(size_t(current)).name);
        }
    }

    std::unique_ptr<CKivApp> app;
    bool started = false;
    TempDir dir;
};

TEST_F(ShellTest, StartsWithoutItemWithNoTabAndWritesMachineValues) {
    ASSERT_TRUE(started);
    EXPECT_EQ(Doc().EntryCount(), 0u);
    EXPECT_EQ(Tabs().Count(), 0);
    EXPECT_EQ(Caption(Frame().hwnd()), L"Kiv");
    EXPECT_TRUE(IsWindowVisible(Frame().hwnd()));

    WNDCLASSEXW wc{sizeof wc};
    EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), kHexClassName, &wc));
    EXPECT_EQ(wc.style, 0x402Bu);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Tovin\\Kiv", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD version = 0, size = sizeof version;
    EXPECT_EQ(RegQueryValueExW(key, L"Version", nullptr, nullptr, reinterpret_cast<BYTE*>(&version), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(version, 126u);
    wchar_t path[MAX_PATH] = {};
    size = sizeof path;
    EXPECT_EQ(RegQueryValueExW(key, L"InstallPath", nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(std::wstring(path), ProgramDirectory());
}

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
    // Until the editor views land, the file's bytes show in a hex control.
    HWND hex = static_cast<CPlaceholderView*>(Tabs().View(0))->hex();
    ASSERT_NE(hex, nullptr);
    uint64_t size = 0;
    SendMessageW(hex, HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    EXPECT_EQ(size, 4u);  // "data"
    // It only shows: nothing typed there could be saved yet.
    SendMessageW(hex, WM_CHAR, 'A', 0);
    SendMessageW(hex, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(SendMessageW(hex, HXM_ISMODIFIED, 0, 0), 0);
}

TEST_F(ShellTest, CommandLineItemThatCannotOpenEndsStartUp) {
    Stop();
    MessageBoxRecorder boxes;
    Start(L"\"" + dir.path() + L"\\missing.bin\"");
    EXPECT_FALSE(started);
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(!app->MainFrame() || !app->MainFrame()->hwnd());
}

TEST_F(ShellTest, FirstRunPlacementAndTreeWidth) {
    WINDOWPLACEMENT placement{sizeof placement};
    ASSERT_TRUE(GetWindowPlacement(Frame().hwnd(), &placement));
    EXPECT_EQ(placement.rcNormalPosition.left, 30);
    EXPECT_EQ(placement.rcNormalPosition.top, 30);
    // 30 x 30 is asked for; the system widens it to its smallest frame.
    EXPECT_GE(placement.rcNormalPosition.right, 60);
    EXPECT_GE(placement.rcNormalPosition.bottom, 60);
    EXPECT_TRUE(Frame().TreeVisible());
    EXPECT_EQ(Frame().TreeColumnWidth(), 100);
    int parts = int(SendMessageW(Frame().StatusBar(), SB_GETPARTS, 0, 0));
    EXPECT_EQ(parts, 4);  // message, CAPS, NUM, SCRL
}

TEST_F(ShellTest, HiddenTreeStaysHiddenAndKeepsItsWidth) {
    MoveWindow(Frame().hwnd(), 10, 20, 700, 500, TRUE);
    Command(ID_VIEW_TREE);
    EXPECT_FALSE(Frame().TreeVisible());
    EXPECT_FALSE(IsWindowVisible(Frame().LeftView().hwnd()));
    SendMessageW(Frame().hwnd(), WM_CLOSE, 0, 0);
    PumpMessages();
    CProfile profile(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
    EXPECT_EQ(profile.GetInt(L"Settings", L"ViewTree", 9), 0u);
    EXPECT_EQ(profile.GetInt(L"Settings", L"cxCur0", 9), 9u);  // never written while hidden
    EXPECT_EQ(profile.GetInt(L"Settings", L"cx", 0), 700u);
    ASSERT_EQ(profile.WriteInt(L"Settings", L"cxCur0", 150), ERROR_SUCCESS);  // as an earlier run left it

    Stop();
    Start(L"");
    EXPECT_FALSE(Frame().TreeVisible());
    EXPECT_EQ(Frame().TreeColumnWidth(), 0);
    WINDOWPLACEMENT placement{sizeof placement};
    GetWindowPlacement(Frame().hwnd(), &placement);
    EXPECT_EQ(placement.rcNormalPosition.left, 10);
    EXPECT_EQ(placement.rcNormalPosition.right, 710);
    Command(ID_VIEW_TREE);  // shown again, as wide as it was
    EXPECT_EQ(Frame().TreeColumnWidth(), 150);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, ID_VIEW_TREE, L"Tree Window");
    Frame().UpdateMenuItems(menu);
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED);
    DestroyMenu(menu);
}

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

TEST(StartUp, RefusesNonNtPlatform) {
    MessageBoxRecorder boxes;
    CKivApp app;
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
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
    CKivApp app;
    app.SetRegistryKey(L"Tovin");
    ASSERT_EQ(app.Profile().WriteInt(L"settings", L"clr_txt", 0x123456), ERROR_SUCCESS);
    ASSERT_EQ(app.Profile().WriteInt(L"settings", L"clr_lbk", 0x000001), ERROR_SUCCESS);
    app.LoadColors();
    ColorTable defaults = DefaultColorTable(CurrentSystemColors());
    EXPECT_EQ(app.Colors()[7], 0x123456u);
    EXPECT_EQ(app.Colors()[0], 0x000001u);
    EXPECT_EQ(app.Colors()[8], DarkenColor(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(app.Colors()[16], LightenColor(GetSysColor(COLOR_HIGHLIGHT)));
    for (int i : {1, 2, 3, 4, 5, 6, 9, 12, 17, 18}) EXPECT_EQ(app.Colors()[i], defaults[i]) << i;
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
}

TEST_F(ShellTest, OpenAddsTabsAndReopenOnlySelects) {
    std::wstring a = dir.WriteFile(L"a.bin"), b = dir.WriteFile(L"b.bin");
    ASSERT_TRUE(Open(a));
    ASSERT_TRUE(Open(b));
    ExpectTabs({L"FILE: a.bin", L"FILE: b.bin"}, 1);
    EXPECT_EQ(Caption(Frame().hwnd()), L"FILE: b.bin - Kiv");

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
    EXPECT_EQ(dynamic_cast<CContentView*>(Tabs().View(3))->kind(), ContentKind::PartitionProp);

    ASSERT_TRUE(Open(L"\\\\.\\PID: 12/a.exe\\12\\-1\\a.exe"));
    EXPECT_FALSE(Open(L"\\\\.\\ANALYSIS:"));  // nothing acts on process memory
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
    POINT at{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    ClientToScreen(Tabs().hwnd(), &at);
    POINT before{};
    GetCursorPos(&before);
    SetCursorPos(at.x, at.y);
    // The display is shared with later test programs: put the pointer back.
    struct RestorePointer {
        POINT p;
        ~RestorePointer() { SetCursorPos(p.x, p.y); }
    } restore{before};
    PumpMessages();
    POINT now{};
    GetCursorPos(&now);
    ASSERT_EQ(now.x, at.x) << "the pointer did not move";
    static int menusShown = 0;
    menusShown = 0;
    // The menu is modal: a timer closes it once it is up.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        if (FindWindowW(L"#32768", nullptr)) {
            ++menusShown;
            EndMenu();
        }
    });
    NMHDR header{Tabs().hwnd(), 0, UINT(NM_RCLICK)};
    SendMessageW(Frame().TabView().hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    KillTimer(nullptr, timer);
    PumpMessages();
    EXPECT_EQ(menusShown, 1);
    ExpectTabs({L"FILE: a.bin", L"FILE: b.bin", L"FILE: c.bin"}, 0);
}

TEST_F(ShellTest, CloseDoesNothingWhileTreeIsActive) {
    std::wstring a = dir.WriteFile(L"a.bin");
    ASSERT_TRUE(Open(a));
    Frame().SetActiveView(&Frame().LeftView());
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(Doc().EntryCount(), 1u);
}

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

TEST_F(ShellTest, FileNewCreatesAndOpens) {
    std::wstring chosen = dir.path() + L"\\new.bin";
    dir.WriteFile(L"new.bin", "old contents");  // an existing file is truncated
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

std::wstring g_aboutVersion, g_aboutTitle;
bool g_aboutIcon = false;

TEST_F(ShellTest, AboutBoxShowsVersionAndBuild) {
    // The box is modal: a timer reads it and presses OK.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND box = FindWindowW(L"#32770", L"Tovin Software Kiv");
        if (!box) return;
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
    EXPECT_EQ(g_aboutVersion.rfind(L"version 1.26   build: ", 0), 0u) << Narrow(g_aboutVersion);
    EXPECT_TRUE(g_aboutIcon);
}

TEST_F(ShellTest, ExitClosesTheFrameAndEndsTheLoop) {
    ASSERT_TRUE(Open(dir.WriteFile(L"a.bin")));
    HWND frame = Frame().hwnd();
    SendMessageW(frame, WM_CLOSE, 0, 0);  // the close box is Exit
    MSG msg;
    bool quit = false;
    for (int i = 0; i < 50 && !quit; ++i) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) quit = true;
            DispatchMessageW(&msg);
        }
        Sleep(1);
    }
    EXPECT_TRUE(quit);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(Doc().EntryCount(), 0u);
}

// ---- the device tree

std::wstring ItemText(HWND tree, HTREEITEM item) {
    wchar_t text[256] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 256;
    TreeView_GetItem(tree, &tv);
    return text;
}

std::vector<std::wstring> Children(HWND tree, HTREEITEM parent) {
    std::vector<std::wstring> texts;
    for (HTREEITEM it = TreeView_GetChild(tree, parent); it; it = TreeView_GetNextSibling(tree, it))
        texts.push_back(ItemText(tree, it));
    return texts;
}

HTREEITEM Child(HWND tree, HTREEITEM parent, const std::wstring& prefix) {
    for (HTREEITEM it = TreeView_GetChild(tree, parent); it; it = TreeView_GetNextSibling(tree, it))
        if (ItemText(tree, it).rfind(prefix, 0) == 0) return it;
    return nullptr;
}

// An image with partition-table slots {type, first sector, sectors}, and one logical in an extended partition.
std::string Image(std::vector<std::array<uint32_t, 3>> slots, bool logical) {
    std::string image(2 * 1024 * 1024, '\0');
    auto put = [&](size_t sector, size_t slot, uint32_t type, uint32_t lba, uint32_t count) {
        char* e = &image[sector * 512 + 446 + 16 * slot];
        e[4] = char(type);
        memcpy(e + 8, &lba, 4);
        memcpy(e + 12, &count, 4);
        image[sector * 512 + 510] = char(0x55);
        image[sector * 512 + 511] = char(0xAA);
    };
    for (size_t i = 0; i < slots.size(); ++i) put(0, i, slots[i][0], slots[i][1], slots[i][2]);
    if (logical) put(1024, 0, 0x83, 32, 500);
    return image;
}

class TreeTest : public ShellTest {
protected:
    void SetUp() override {}  // each test starts the program after laying out its drives
    void StartWithDrives(const std::string& image) {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
        std::wstring path = dir.WriteFile(L"drive.img", image);
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES", path.c_str());
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES_IN_PLACE", L"1");
        Start(L"");
    }
    void TearDown() override {
        ShellTest::TearDown();
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES", nullptr);
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES_IN_PLACE", nullptr);
        SetDiskConfig({});  // the application handed the disk layer the images
    }
    HWND Tree() { return Frame().LeftView().Tree(); }
    HTREEITEM Category(int i) { return Frame().LeftView().Category(i); }
};

TEST_F(TreeTest, PartitionsShowTheSystemsNumbers) {
    StartWithDrives(Image({{0x07, 64, 512}, {0x0F, 1024, 2048}}, true));
    const std::vector<std::wstring> categories = Children(Tree(), TreeView_GetParent(Tree(), Category(0)));
    EXPECT_EQ(categories, (std::vector<std::wstring>{L"Recent Files", L"Logical Drives", L"Physical Devices",
                                                     L"Availible Processes"}));
    HTREEITEM drive = Child(Tree(), Category(2), L"Hard Drive 1");
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(Children(Tree(), drive), (std::vector<std::wstring>{L"Partition 1 NTFS", L"Partition 5 Linux Extended2"}));
    EXPECT_EQ(Child(Tree(), Category(2), L"Hard Drive 2"), nullptr);  // probing stops at the first gap
    for (const std::wstring& text : Children(Tree(), Category(1))) EXPECT_EQ(text[1], L':') << Narrow(text);
}

TEST_F(TreeTest, SelectingAPartitionOpensIt) {
    StartWithDrives(Image({{0x07, 64, 512}, {0x0B, 1024, 512}}, false));
    HTREEITEM partition = Child(Tree(), Child(Tree(), Category(2), L"Hard Drive 1"), L"Partition 2 ");
    ASSERT_NE(partition, nullptr);
    TreeView_SelectItem(Tree(), partition);
    PumpMessages();
    ASSERT_NE(Doc().Current(), nullptr);
    EXPECT_EQ(Doc().GetEntryName(), L"HDD: 1 PART: 2");
    EXPECT_EQ(Doc().GetEntryPath(), L"\\\\.\\PhysicalDrive0");
    EXPECT_EQ(Doc().GetEntryNumber(), 0);
    EXPECT_EQ(Doc().GetEntryPart(), 2);

    Frame().LeftView().RunOnItem(partition, ID_TREE_PROPERTIES);
    PumpMessages();
    EXPECT_EQ(Doc().GetEntryName(), L"PROPERTIES: HDD:1 PART:2");
}

TEST_F(TreeTest, AModuleOpensItsProcessMemory) {
    StartWithDrives(Image({{0x07, 64, 512}}, false));
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring name = wcsrchr(exe, L'\\') + 1;
    CharLowerBuffW(name.data(), DWORD(name.size()));
    HTREEITEM process = Child(Tree(), Category(3), name);
    ASSERT_NE(process, nullptr) << Narrow(name);
    TreeView_SelectItem(Tree(), process);
    PumpMessages();
    EXPECT_EQ(Doc().EntryCount(), 0u);  // a process item itself opens nothing
    HTREEITEM module = TreeView_GetChild(Tree(), process);
    ASSERT_NE(module, nullptr);
    TreeView_SelectItem(Tree(), module);
    PumpMessages();
    EXPECT_EQ(Doc().GetEntryName().rfind(L"PID: " + std::to_wstring(GetCurrentProcessId()) + L"/", 0), 0u);
}

TEST_F(TreeTest, RecentFilesIgnoreCaseAndRenumberAfterDeleteAndExit) {
    StartWithDrives(Image({{0x07, 64, 512}}, false));
    std::wstring a = dir.WriteFile(L"a.bin"), b = dir.WriteFile(L"b.bin"), c = dir.WriteFile(L"c.bin");
    ASSERT_TRUE(Open(a));
    std::wstring upper = a;
    CharUpperBuffW(upper.data(), DWORD(upper.size()));
    Open(upper);
    ASSERT_TRUE(Open(b));
    ASSERT_TRUE(Open(c));
    EXPECT_EQ(Children(Tree(), Category(0)), (std::vector<std::wstring>{L"a.bin", L"b.bin", L"c.bin"}));

    Frame().LeftView().RunOnItem(Child(Tree(), Category(0), L"a.bin"), ID_TREE_DELETE);
    EXPECT_EQ(Children(Tree(), Category(0)), (std::vector<std::wstring>{L"b.bin", L"c.bin"}));
    // Opening from the list uses the item's position in it.
    TreeView_SelectItem(Tree(), Child(Tree(), Category(0), L"c.bin"));
    PumpMessages();
    EXPECT_EQ(Doc().GetEntryPath(), c);
    SendMessageW(Frame().hwnd(), WM_CLOSE, 0, 0);
    PumpMessages();
    CProfile profile(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
    EXPECT_EQ(profile.GetString(L"file list", L"file1"), b);
    EXPECT_EQ(profile.GetString(L"file list", L"file2"), c);
    EXPECT_EQ(profile.GetString(L"file list", L"file3", L"none"), L"none");
}

}  // namespace
