// The main window's bars under Wine: the rebar with the menu bar and the
// toolbars, the bar state kept between runs, the menu bar's keyboard and
// mouse behaviour, the owner-drawn popups and the bars popup.
#include "apprunner.h"
#include "commands.h"
#include "dpi.h"
#include "mainfrm.h"
#include "odmenu.h"
#include "png.h"
#include "resource.h"
#include "test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// The message goes to the popup's own window, not to the frame. Its answer is the menu handle
// itself, so a test can compare it directly with the frame's submenus.
constexpr UINT kMenuGetHmenu = 0x01E1;  // MN_GETHMENU: the menu a popup window shows

// What a timer saw of the popup menus that opened during one modal call.
struct PopupWatch {
    std::function<void(HMENU)> look;  // called with each popup's menu, once
    int seen = 0;
    HMENU last = nullptr;
};
// Points at the watch in WatchPopups' stack frame while its action runs and is null at other
// times. The timer callback has no parameter for it, hence the global. Only one watch can be
// active: a nested call would replace it and then leave it null.
PopupWatch* g_watch = nullptr;

// Runs from the modal loop of the menu, which dispatches timer messages while the caller is still
// blocked in it. It counts ticks, not popups: a popup still open 60 ms later is counted and passed
// to look again, so a callback that leaves a popup open has to keep its own state.
void CALLBACK WatchTick(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_watch) return;
    HWND popup = FindWindowW(L"#32768", nullptr);
    // A menu window can exist without being shown yet. Such a tick is skipped and not counted, so
    // look gets popups that can be measured and pictured.
    if (!popup || !IsWindowVisible(popup)) return;
    auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, kMenuGetHmenu, 0, 0));
    ++g_watch->seen;
    g_watch->last = menu;
    if (g_watch->look) g_watch->look(menu);
}

// Runs an action that opens popups; each popup is shown to `look`, which may
// close it (EndMenu) or go on.
int WatchPopups(const std::function<void()>& action, const std::function<void(HMENU)>& look) {
    PopupWatch watch{look};
    g_watch = &watch;
    // The timer belongs to the thread and no window, so whichever message loop runs inside the
    // action delivers its ticks. The action usually does not return until its popup closes, so the
    // timer has to be set before it.
    const UINT_PTR timer = SetTimer(nullptr, 0, 60, WatchTick);
    action();
    KillTimer(nullptr, timer);
    // Cleared before the messages are pumped. KillTimer leaves a WM_TIMER that is already queued,
    // and such a late tick must find null here instead of a watch that is about to go out of
    // scope.
    g_watch = nullptr;
    PumpMessages();
    return watch.seen;
}

// The index is a position and must exist in the menu: for a missing item GetMenuState returns all
// bits set, which would read as highlighted.
bool ItemHighlighted(HMENU menu, int index) {
    return (GetMenuState(menu, UINT(index), MF_BYPOSITION) & MF_HILITE) != 0;
}

// Works in two steps because the text message takes a command ID, not a position: the button at
// the index gives the ID, the ID gives the text. No buffer length is passed, so a caption must fit
// in 63 characters and the terminator.
std::wstring ButtonText(HWND bar, int index) {
    TBBUTTON button{};
    SendMessageW(bar, TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&button));
    wchar_t text[64] = {};
    SendMessageW(bar, TB_GETBUTTONTEXTW, WPARAM(button.idCommand), reinterpret_cast<LPARAM>(text));
    return text;
}

// Runs a new application for each test, starting from an empty registry key. Tests drive it by
// messages sent to its windows and read the result back from the controls, the menus or the
// registry. References got through the accessors are valid only until the application is stopped.
class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        // Deleted before the start because the program reads its saved bar and window state then.
        // Without this a bar hidden by one test would be hidden in the next.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
        Start();
    }
    void TearDown() override { StopApp(app); }

    void Start() {
        ASSERT_TRUE(StartApp(app, L""));
        // A fixed size makes the layout independent of the program's default size. It also
        // replaces a maximized or restored placement, so a test about the placement must not start
        // through here.
        MoveWindow(Frame().hwnd(), 0, 0, 1000, 700, TRUE);
        PumpMessages();
    }
    void Restart() {
        StopApp(app);
        Start();
    }

    CMainFrame& Frame() { return *app->Frame(); }
    CMenuBar& Bar() { return Frame().MenuBar(); }
    // The submenu handle is the identity that the popup tests compare with the menu reported by
    // the open popup window.
    HMENU Popup(int index) { return GetSubMenu(Bar().Menu(), index); }

    // Alt pressed and released while the tab view has the focus, as the
    // keyboard delivers it.
    void PressAlt() {
        // The focus starts outside the menu bar, so a test can see that keyboard mode takes it.
        // The keys go to the window GetFocus names, which need not be the one passed to SetFocus.
        SetFocus(Frame().TabView().hwnd());
        HWND focus = GetFocus();
        ASSERT_NE(focus, nullptr);
        SendMessageW(focus, WM_SYSKEYDOWN, VK_MENU, 0x20380001);
        SendMessageW(focus, WM_SYSKEYUP, VK_MENU, LPARAM(0xC0380001));
        PumpMessages();
    }

    std::unique_ptr<CKivApp> app;
};

// Band 0 is the menu bar and bands 1 to 7 are the toolbars, which makes eight. The toolbar at
// index i of kToolbarIds is therefore looked up as band i + 1, and the table of button counts must
// keep the same order and length as kToolbarIds.
TEST_F(FrameTest, RebarHoldsTheMenuBarAndTheToolbarsWithTheNavigationBarHidden) {
    HWND rebar = Frame().Rebar();
    ASSERT_NE(rebar, nullptr);
    ASSERT_EQ(SendMessageW(rebar, RB_GETBANDCOUNT, 0, 0), 8);
    REBARBANDINFOW band{};
    // The structure size and the mask are inputs: the control rejects a wrong size and fills in
    // only the fields named by the mask.
    band.cbSize = sizeof band;
    band.fMask = RBBIM_CHILD | RBBIM_ID | RBBIM_STYLE;
    ASSERT_TRUE(SendMessageW(rebar, RB_GETBANDINFOW, 0, reinterpret_cast<LPARAM>(&band)));
    EXPECT_EQ(band.hwndChild, Bar().hwnd());
    EXPECT_TRUE(band.fStyle & RBBS_BREAK);

    // The positions in this list are the popup indices used by the other tests: Copy is 3, Find is
    // 8, Tools is 12 and Help is 14. A new menu in the middle shifts those as well.
    const wchar_t* captions[] = {L"&File",       L"&View",   L"&Edit",      L"&Copy",      L"&Select",
                                 L"Se&lection",  L"Checksu&m", L"&Operations", L"Fin&d",    L"&Replace",
                                 L"&GoTo",       L"&Bookmarks", L"&Tools",    L"Fon&t",      L"&Help"};
    ASSERT_EQ(Bar().ButtonCount(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(ButtonText(Bar().hwnd(), i), captions[i]);
    EXPECT_EQ(GetMenu(Frame().hwnd()), nullptr);  // no system menu bar

    const int buttons[] = {29, 6, 14, 11, 8, 37, 4};  // with separators, as in the resources
    for (size_t i = 0; i < CMainFrame::kToolbarIds.size(); ++i) {
        const UINT id = CMainFrame::kToolbarIds[i];
        HWND bar = Frame().Toolbar(id);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), buttons[i]) << id;
        band.fMask = RBBIM_CHILD | RBBIM_ID;
        ASSERT_TRUE(SendMessageW(rebar, RB_GETBANDINFOW, i + 1, reinterpret_cast<LPARAM>(&band)));
        EXPECT_EQ(band.wID, id);  // in this order
        EXPECT_EQ(band.hwndChild, bar);
        EXPECT_EQ(Frame().BarVisible(id), id != IDR_NAVIGATION) << id;
        RECT r{};
        GetWindowRect(bar, &r);
        // The width is checked for shown bars only, since a hidden bar need not have been laid
        // out.
        if (id != IDR_NAVIGATION) {
            EXPECT_GT(r.right - r.left, 50) << id;
        }
    }
    // Buttons are the image size plus 8 by plus 7.
    const LRESULT size = SendMessageW(Frame().Toolbar(IDR_MAINFRAME), TB_GETBUTTONSIZE, 0, 0);
    // The width is in the low word and the height in the high word. With 16-pixel images that is
    // 16 + 8 = 24 by 16 + 7 = 23.
    EXPECT_EQ(LOWORD(size), 24);
    EXPECT_EQ(HIWORD(size), 23);

    // The views start below the bars.
    RECT rebarRect{}, treeRect{};
    GetWindowRect(rebar, &rebarRect);
    GetWindowRect(Frame().LeftView().hwnd(), &treeRect);
    EXPECT_GE(treeRect.top, rebarRect.bottom);

    // While idle, buttons follow their commands: New has a taker, Undo none yet.
    Frame().OnIdleUpdate();
    HWND standard = Frame().Toolbar(IDR_MAINFRAME);
    EXPECT_TRUE(SendMessageW(standard, TB_ISBUTTONENABLED, ID_FILE_NEW, 0));
    EXPECT_FALSE(SendMessageW(standard, TB_ISBUTTONENABLED, ID_EDIT_UNDO, 0));
    // Tooltips name the command as its menu item does.
    NMTTDISPINFOW tip{};
    // The notification is built by hand as a tooltip would send it, with the command ID as the
    // sender's ID. The answer is read from szText, so the handler has to copy its text there.
    tip.hdr.code = UINT(TTN_GETDISPINFOW);
    tip.hdr.idFrom = ID_FILE_OPEN;
    SendMessageW(Frame().hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    EXPECT_STREQ(tip.szText, L"Open...");

    // Everything, children and frame included, is invalidated and painted before the call returns,
    // so the picture does not show half-drawn bars.
    RedrawWindow(Frame().hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages();
    EXPECT_TRUE(SaveWindowPng(Frame().hwnd(), ArtifactPath(L"mainframe.png"), true));
}

// Each view command toggles its bar. Fonts is toggled twice and ends visible, Operations once and
// ends hidden, so the second run has to restore two different states and cannot pass on defaults
// alone.
TEST_F(FrameTest, BarStateIsKeptButTheNavigationBarNeverShows) {
    SendMessageW(Frame().hwnd(), WM_COMMAND, ID_VIEW_FONTS, 0);
    PumpMessages();
    EXPECT_FALSE(Frame().BarVisible(IDR_FONTS_BAR));
    SendMessageW(Frame().hwnd(), WM_COMMAND, ID_VIEW_FONTS, 0);
    SendMessageW(Frame().hwnd(), WM_COMMAND, ID_VIEW_OPERATIONS, 0);
    PumpMessages();
    EXPECT_TRUE(Frame().BarVisible(IDR_FONTS_BAR));
    EXPECT_FALSE(Frame().BarVisible(IDR_OPERATIONS_BAR));
    // The state is read from the registry after the application has ended, and changed there
    // before the next start reads it.
    StopApp(app);

    // A saved state that says the navigation bar is visible changes nothing.
    CProfile profile(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
    // The fallback 9 is neither 0 nor 1, so a value that was not written at all fails the check.
    EXPECT_EQ(profile.GetInt(L"Kiv-Bar173", L"Visible", 9), 0u);
    ASSERT_EQ(profile.WriteInt(L"Kiv-Bar212", L"Visible", 1), ERROR_SUCCESS);
    Start();
    EXPECT_FALSE(Frame().BarVisible(IDR_OPERATIONS_BAR));
    EXPECT_TRUE(Frame().BarVisible(IDR_FONTS_BAR));
    EXPECT_FALSE(Frame().BarVisible(IDR_NAVIGATION));
    Frame().ActivateFrame(SW_SHOW);  // later activations hide it too
    EXPECT_FALSE(Frame().BarVisible(IDR_NAVIGATION));
}

TEST_F(FrameTest, QuittingMaximizedStartsMaximized) {
    ShowWindow(Frame().hwnd(), SW_MAXIMIZE);
    PumpMessages();
    ASSERT_TRUE(IsZoomed(Frame().hwnd()));
    StopApp(app);
    // Started without the fixture's Start, whose MoveWindow would disturb the maximized window
    // under test.
    ASSERT_TRUE(StartApp(app, L""));
    CProfile profile(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
    EXPECT_EQ(profile.GetInt(L"Settings", L"showCmd", 0), UINT(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(IsZoomed(Frame().hwnd()));
}

// Three steps to the right lead from button 0 to button 3, Copy. The Down key is sent, not posted,
// so the call returns only after the popup has closed, and all checks of the open popup happen
// inside the callback.
TEST_F(FrameTest, AltThenRightThreeTimesThenDownOpensCopyWithItsFirstItem) {
    PressAlt();
    ASSERT_TRUE(Bar().KeyboardMode());
    EXPECT_EQ(GetFocus(), Bar().hwnd());
    EXPECT_EQ(Bar().HotButton(), 0);
    for (int i = 0; i < 3; ++i) SendMessageW(Bar().hwnd(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(Bar().HotButton(), 3);
    UpdateWindow(Bar().hwnd());
    SaveWindowPng(Bar().hwnd(), ArtifactPath(L"menubar-keyboard.png"));
    HMENU shown = nullptr;
    bool firstHighlighted = false;
    const int seen = WatchPopups([&] { SendMessageW(Bar().hwnd(), WM_KEYDOWN, VK_DOWN, 0); },
                                 [&](HMENU menu) {
                                     shown = menu;
                                     // The highlight exists only while the popup is open, so it is
                                     // recorded before EndMenu and compared later.
                                     firstHighlighted = ItemHighlighted(menu, 0);
                                     HWND popup = FindWindowW(L"#32768", nullptr);
                                     UpdateWindow(popup);
                                     SaveWindowPng(popup, ArtifactPath(L"menu-copy.png"), true);
                                     EndMenu();
                                 });
    // EndMenu in the first tick closes the popup, so exactly one tick sees it.
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(shown, Popup(3));
    EXPECT_TRUE(firstHighlighted);
    // Every item of an opened popup is drawn by the program.
    MENUITEMINFOW info{sizeof info};
    info.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(Popup(3), 0, TRUE, &info));
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
}

// Two captions have T as their letter: Tools at index 12 and Font at index 13. The key has to open
// the first at once instead of only moving between the two.
TEST_F(FrameTest, AltThenTOpensToolsNotFont) {
    PressAlt();
    ASSERT_TRUE(Bar().KeyboardMode());
    HMENU shown = nullptr;
    WatchPopups([&] { SendMessageW(Bar().hwnd(), WM_CHAR, L't', 0); },
                [&](HMENU menu) {
                    shown = menu;
                    EndMenu();
                });
    EXPECT_EQ(shown, Popup(12));
    // Alt with a letter, as a menu character, opens it too.
    shown = nullptr;
    // This is the system command that Windows makes of Alt with a letter. It goes to the frame,
    // while the plain character above went to the bar itself.
    WatchPopups([&] { SendMessageW(Frame().hwnd(), WM_SYSCOMMAND, SC_KEYMENU, L'd'); },
                [&](HMENU menu) {
                    shown = menu;
                    HWND popup = FindWindowW(L"#32768", nullptr);
                    UpdateWindow(popup);
                    SaveWindowPng(popup, ArtifactPath(L"menu-find.png"), true);
                    EndMenu();
                });
    EXPECT_EQ(shown, Popup(8));  // "Fin&d"
}

// With 15 buttons, Left from 0 gives 14 and Right from 14 gives 0. The number of menus recorded so
// far selects the next key, so the callback walks through the sequence one tick at a time.
TEST_F(FrameTest, ArrowsSwitchPopupsWithWrapAndEscapeKeepsKeyboardMode) {
    PressAlt();
    std::vector<HMENU> shown;
    WatchPopups([&] { SendMessageW(Bar().hwnd(), WM_KEYDOWN, VK_RETURN, 0); },
                [&](HMENU menu) {
                    // The keys below are posted because this callback runs inside the menu's modal
                    // loop, which must get control back to handle them.
                    shown.push_back(menu);
                    HWND popup = FindWindowW(L"#32768", nullptr);
                    // Left from File wraps to Help; Right from Help wraps back to File.
                    if (shown.size() == 1) PostMessageW(popup, WM_KEYDOWN, VK_LEFT, 0);
                    else if (shown.size() == 2) PostMessageW(popup, WM_KEYDOWN, VK_RIGHT, 0);
                    else PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
                });
    // More than three entries are allowed: a popup still closing at the next tick is recorded
    // again and gets another Escape.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], Popup(0));
    EXPECT_EQ(shown[1], Popup(14));
    EXPECT_EQ(shown[2], Popup(0));
    EXPECT_TRUE(Bar().KeyboardMode());
    EXPECT_EQ(Bar().HotButton(), 0);
    // Alt again leaves keyboard mode and gives the focus back.
    SendMessageW(Frame().hwnd(), WM_SYSCOMMAND, SC_KEYMENU, 0);
    EXPECT_FALSE(Bar().KeyboardMode());
    EXPECT_NE(GetFocus(), Bar().hwnd());
}

TEST_F(FrameTest, MovingOverAnotherButtonSwitchesPopupsWithoutAClick) {
    POINT before{};
    GetCursorPos(&before);
    // The destructor puts the pointer back on every way out, including an early return from a
    // failed ASSERT.
    struct RestorePointer {
        POINT p;
        ~RestorePointer() { SetCursorPos(p.x, p.y); }
    } restore{before};
    // Gives the middle of a button in screen coordinates, which both pointer functions below work
    // in.
    auto center = [&](int index) {
        RECT r{};
        SendMessageW(Bar().hwnd(), TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(Bar().hwnd(), &p);
        return p;
    };
    // Absolute mouse input spans 0 to 65535 over the primary screen, so pixels are scaled by the
    // last pixel index. On a screen 1024 wide, x = 1023 gives 65535 and x = 0 gives 0. The product
    // fits in 32 bits for coordinates up to 32768.
    auto moveTo = [](POINT p) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = LONG(p.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
        input.mi.dy = LONG(p.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &input, sizeof input);
    };
    SetCursorPos(center(0).x, center(0).y);
    std::vector<HMENU> shown;
    WatchPopups([&] { SendMessageW(Bar().hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0); },
                [&](HMENU menu) {
                    // A popup seen in several ticks is recorded once. While only File is recorded,
                    // each tick repeats the move to the second button; the first tick with another
                    // menu ends the tracking.
                    if (shown.empty() || shown.back() != menu) shown.push_back(menu);
                    if (shown.size() == 1) moveTo(center(1));
                    else EndMenu();
                });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], Popup(0));
    EXPECT_EQ(shown[1], Popup(1));
    EXPECT_FALSE(Bar().KeyboardMode());
}

// The command toggles the tree, so it must be visible at first for its disappearance to prove that
// the item ran. Enter takes the highlighted first item of the View popup.
TEST_F(FrameTest, ChosenItemRunsItsCommand) {
    // View > Tree Window, chosen from the keyboard.
    ASSERT_TRUE(Frame().TreeVisible());
    auto status = [&] {
        wchar_t text[128] = {};
        SendMessageW(Frame().StatusBar(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
        return std::wstring(text);
    };
    std::wstring shown;
    WatchPopups([&] { Bar().TrackPopup(1, true); },
                [&](HMENU) {
                    shown = status();  // the highlighted item's name
                    HWND popup = FindWindowW(L"#32768", nullptr);
                    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
                });
    PumpMessages();
    EXPECT_FALSE(Frame().TreeVisible());
    EXPECT_EQ(shown, L"Tree Window");
    // The prompt of the item must not stay behind once the menu has closed.
    EXPECT_EQ(status(), L"Ready");
}

// No popup is opened: WM_MENUSELECT is sent as the system does while an item is highlighted, with
// the ID in the low word and the flags in the high word.
TEST_F(FrameTest, TheStatusBarShowsACommandsOwnPromptElseItsMenuText) {
    auto shownFor = [&](UINT id) {
        SendMessageW(Frame().hwnd(), WM_MENUSELECT, MAKEWPARAM(id, MF_STRING), 0);
        wchar_t text[128] = {};
        SendMessageW(Frame().StatusBar(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
        return std::wstring(text);
    };
    EXPECT_EQ(shownFor(ID_HELP_BUG_REPORT), L"Easy create and send a bug report.");
    EXPECT_EQ(shownFor(ID_VIEW_TREE), L"Tree Window");
}

TEST_F(FrameTest, RightClickOnAToolbarShowsTheBarsPopupWithCheckMarks) {
    // Search is hidden first, so the popup must show at least one item without a check mark next
    // to the checked ones.
    SendMessageW(Frame().hwnd(), WM_COMMAND, ID_VIEW_SEARCH, 0);
    PumpMessages();
    UINT standard = 0, search = 0, tree = 0;
    bool ownerDrawn = false;
    const int seen = WatchPopups(
        [&] {
            HWND bar = Frame().Toolbar(IDR_MAINFRAME);
            SendMessageW(bar, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
        },
        [&](HMENU menu) {
            // The states are copied while the popup is open and compared after it has closed.
            standard = GetMenuState(menu, ID_VIEW_STANDARD, MF_BYCOMMAND);
            search = GetMenuState(menu, ID_VIEW_SEARCH, MF_BYCOMMAND);
            tree = GetMenuState(menu, ID_VIEW_TREE, MF_BYCOMMAND);
            MENUITEMINFOW info{sizeof info};
            info.fMask = MIIM_FTYPE;
            ownerDrawn = GetMenuItemInfoW(menu, 0, TRUE, &info) && (info.fType & MFT_OWNERDRAW);
            HWND popup = FindWindowW(L"#32768", nullptr);
            UpdateWindow(popup);
            SaveWindowPng(popup, ArtifactPath(L"menu-bars.png"), true);
            EndMenu();
        });
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(standard & MF_CHECKED);
    EXPECT_FALSE(search & MF_CHECKED);
    EXPECT_TRUE(tree & MF_CHECKED);
    EXPECT_TRUE(ownerDrawn);
}

TEST_F(FrameTest, APopupShowsTheImagesDrawnForItsWindowsDpi) {
    // The frame moved to a 200 % monitor: its popups take the 32-pixel pictures.
    RecordWindowDpi(Frame().hwnd(), 192);
    RECT item{};
    bool measured = false;
    WatchPopups([&] { Frame().ShowBarsMenu(POINT{200, 200}); },
                [&](HMENU menu) {
                    // A popup item has a screen rectangle only while its menu is displayed, so it
                    // is measured in the callback.
                    measured = GetMenuItemRect(nullptr, menu, 0, &item) != 0;
                    HWND popup = FindWindowW(L"#32768", nullptr);
                    UpdateWindow(popup);
                    SaveWindowPng(popup, ArtifactPath(L"menu-bars-192.png"), true);
                    EndMenu();
                });
    // Undone before the first assertion, so that a failure does not leave the pretended resolution
    // recorded.
    ForgetWindowDpi(Frame().hwnd());
    ASSERT_TRUE(measured);
    EXPECT_GE(item.bottom - item.top, 32);
}

// Changes a setting of the whole session. The results are collected first, then the saved metrics
// are put back, and only then are they checked, so a failed check cannot leave the large font
// behind.
TEST_F(FrameTest, MenuFontChangeResizesTheBar) {
    NONCLIENTMETRICSW saved{};
    saved.cbSize = sizeof saved;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof saved, &saved, 0));
    RECT before{};
    GetWindowRect(Bar().hwnd(), &before);
    NONCLIENTMETRICSW bigger = saved;
    // The sign of lfHeight is kept because it has a meaning: negative is the character height,
    // positive the cell height.
    bigger.lfMenuFont.lfHeight = saved.lfMenuFont.lfHeight < 0 ? -30 : 30;
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof bigger, &bigger, 0));
    // The last argument 0 of SystemParametersInfo means that no window is told of the change, so
    // the frame gets the message by hand.
    SendMessageW(Frame().hwnd(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
    PumpMessages();
    RECT after{};
    GetWindowRect(Bar().hwnd(), &after);
    // The tabs use the same font, taken again at once (the old one is gone).
    LOGFONTW tabFont{};
    const auto font = reinterpret_cast<HFONT>(SendMessageW(Frame().TabView().Tabs().hwnd(), WM_GETFONT, 0, 0));
    // For a deleted font GetObject returns 0 instead of the structure's size, which shows whether
    // the tabs still hold a live handle.
    const bool tabFontValid = GetObjectW(font, sizeof tabFont, &tabFont) == sizeof tabFont;
    // Taken before the metrics are restored, as the comparison is with the font in use while the
    // large one is set.
    const HFONT menuFont = MenuFont();
    SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof saved, &saved, 0);
    SendMessageW(Frame().hwnd(), WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
    PumpMessages();
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top + 8);
    EXPECT_EQ(font, menuFont);
    ASSERT_TRUE(tabFontValid);
    EXPECT_EQ(tabFont.lfHeight, bigger.lfMenuFont.lfHeight);
}

// The selection handler throws from within the menu's message handling. An exception must not pass
// through the system's stack frames, so it has to be caught on the program's side, and tracking
// has to carry on to a normal result.
TEST_F(FrameTest, AFailingMenuHandlerNeverReachesTheSystem) {
    MessageBoxRecorder boxes;
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 100, L"&One");
    AppendMenuW(menu, MF_STRING, 101, L"&Two");
    COwnerDrawMenu drawn({});
    MenuTrackOptions options;
    int failures = 0;
    options.onSelect = [&](WPARAM, LPARAM) {
        ++failures;
        throw std::bad_alloc();
    };
    // 99 is the ID of neither item, so an unchanged value cannot look like a choice.
    UINT command = 99;
    bool sent = false;
    WatchPopups([&] { command = TrackOwnerDrawnMenu(drawn, menu, Frame().hwnd(), POINT{100, 100}, options); },
                [&](HMENU) {
                    // The popup can still be open at the next tick. The keys are posted once,
                    // because a second Down would move on to item 101.
                    if (sent) return;
                    sent = true;
                    HWND popup = FindWindowW(L"#32768", nullptr);
                    PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
                    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
                });
    DestroyMenu(menu);
    EXPECT_GT(failures, 0);
    EXPECT_EQ(command, 100u);  // the menu went on and gave its choice
    // The failure was told, not passed over in silence.
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts[0], SystemErrorText(ERROR_NOT_ENOUGH_MEMORY));
}

}  // namespace

namespace {

// Pairs each toolbar resource with the context menu commands that take their pictures from it. A
// command added to one of these menus needs its entry here as well; a failure prints the toolbar
// and the command.
TEST_F(FrameTest, EveryContextMenuCommandHasItsIcon) {
    const std::pair<MenuImageSource, std::vector<UINT>> menus[] = {
        {{IDR_TREE_BAR, RGB(0, 128, 128)},
         {ID_TREE_OPEN_FILE, ID_TREE_DELETE, ID_TREE_OPEN_DRIVE, ID_TREE_OPEN_DEVICE, ID_TREE_OPEN_PROCESS,
          ID_TREE_EXPAND, ID_TREE_COLLAPSE, ID_TREE_PROPERTIES, ID_TREE_ANALYSIS}},
        {{IDR_BARS, RGB(192, 192, 192)},
         {ID_VIEW_STATUS_BAR, ID_VIEW_TREE, ID_VIEW_FONTS, ID_VIEW_SEARCH, ID_VIEW_STANDARD, ID_VIEW_SELECTION,
          ID_VIEW_OPERATIONS, ID_VIEW_BOOKMARKS}},
        {{IDR_CHECKSUMS_BAR, RGB(192, 192, 192)},
         {ID_CHECKSUM_BYTES, ID_CHECKSUM_WORDS, ID_CHECKSUM_DWORDS, ID_CHECKSUM_QWORDS, ID_CHECKSUM_SRC32,
          ID_CHECKSUM_HASHES}},
    };
    for (const auto& [source, commands] : menus) {
        COwnerDrawMenu drawn({source});
        for (UINT command : commands) EXPECT_TRUE(drawn.HasImage(command)) << source.toolbarId << " " << command;
    }
}

TEST_F(FrameTest, TreeContextMenuIsOwnerDrawnAndRunsItsCommand) {
    HWND tree = Frame().LeftView().Tree();
    HTREEITEM logical = Frame().LeftView().Category(1);
    // The menu offers Collapse only for an expanded node, so this state is required before the
    // click.
    ASSERT_TRUE(TreeView_GetItemState(tree, logical, TVIS_EXPANDED) & TVIS_EXPANDED);
    RECT item{};
    ASSERT_TRUE(TreeView_GetItemRect(tree, logical, &item, TRUE));
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(tree, &at);
    POINT before{};
    GetCursorPos(&before);
    // The notification carries no position. The pointer is therefore put on the item's text, for a
    // handler that asks where the mouse is.
    SetCursorPos(at.x, at.y);
    std::wstring first;
    bool ownerDrawn = false;
    WatchPopups(
        [&] {
            NMHDR header{tree, 0, UINT(NM_RCLICK)};
            SendMessageW(Frame().LeftView().hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
        },
        [&](HMENU menu) {
            wchar_t text[64] = {};
            GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
            first = text;
            MENUITEMINFOW info{sizeof info};
            info.fMask = MIIM_FTYPE;
            ownerDrawn = GetMenuItemInfoW(menu, 0, TRUE, &info) && (info.fType & MFT_OWNERDRAW);
            HWND popup = FindWindowW(L"#32768", nullptr);
            // Down highlights the first item, Collapse, and Enter runs it. The collapsed node at
            // the end proves that the command arrived.
            PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
            PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
        });
    SetCursorPos(before.x, before.y);
    EXPECT_EQ(first, L"&Collapse");  // the category is expanded: only Collapse is offered
    EXPECT_TRUE(ownerDrawn);
    EXPECT_FALSE(TreeView_GetItemState(tree, logical, TVIS_EXPANDED) & TVIS_EXPANDED);
}

}  // namespace
