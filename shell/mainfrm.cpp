// Main frame: rebar, toolbars, layout with a draggable splitter bar, status
// bar, frame commands, and placement and bar state saved at destruction and
// restored at the first activation.
#include "mainfrm.h"

#include "app.h"
#include "barimages.h"
#include "bookmarkentries.h"
#include "commands.h"
#include "compareitem.h"
#include "contentview.h"
#include "dpi.h"
#include "editorview.h"
#include "hexctl.h"
#include "hexviewsettings.h"
#include "htmlhelp.h"
#include "kivapp.h"
#include "resource.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

namespace {

constexpr wchar_t kSettings[] = L"Settings";
// The values of the window's normal rectangle in section "Settings".
constexpr const wchar_t* kPlacementValues[] = {L"x", L"y", L"cx", L"cy"};

// 80 % of the work area, centred, in the work area's coordinates (those of a
// window placement's normal rectangle).
RECT FirstStartRect() {
    // These values stand if the system query fails, so the frame still gets a usable size.
    RECT area{0, 0, 800, 600};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // A work area of 1920 by 1040 gives 1536 by 832, placed at 192, 104. The area's own left and
    // top are left out because placement coordinates already start there.
    const int width = (area.right - area.left) * 4 / 5, height = (area.bottom - area.top) * 4 / 5;
    const int x = (area.right - area.left - width) / 2, y = (area.bottom - area.top - height) / 2;
    return RECT{x, y, x + width, y + height};
}

// The width the tree's expanded items need to show their names whole: the
// right end of the widest text, the vertical scroll bar and the borders.
int TreeNamesWidth(HWND tree) {
    // Walks from the root through the items that are shown, so names inside collapsed branches do
    // not count.
    int right = 0;
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
         item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, LPARAM(item)))) {
        // TVM_GETITEMRECT expects the item handle in the first bytes of the rectangle it is about
        // to fill. TRUE asks for the text's rectangle instead of the whole row; an item without
        // one adds nothing to the width.
        RECT r{};
        *reinterpret_cast<HTREEITEM*>(&r) = item;
        if (SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) right = std::max<int>(right, r.right);
    }
    return right + GetSystemMetrics(SM_CXVSCROLL) + 4 * GetSystemMetrics(SM_CXEDGE);
}

constexpr COLORREF kToolbarBackground = RGB(192, 192, 192);
// Bands are looked up by id, so this one must differ from each toolbar id, which serve as the ids
// of the other bands.
constexpr UINT kMenuBarBand = 1;

// The bar state of each toolbar lives in its own section under the
// application's profile name.
std::wstring BarSection(UINT id) {
    return L"Kiv-Bar" + std::to_wstring(id);
}

// Toolbars and the rebar hand their right clicks to the frame, in screen
// coordinates, as a context-menu message.
LRESULT CALLBACK BarClickProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR frame) {
    // The click is swallowed and passed on as WM_CONTEXTMENU with the bar as its window, by which
    // the frame's IsBarWindow test recognises it. The short casts keep coordinates signed, as they
    // can be negative.
    if (msg == WM_RBUTTONDOWN) {
        POINT p{short(LOWORD(lp)), short(HIWORD(lp))};
        ClientToScreen(hwnd, &p);
        SendMessageW(reinterpret_cast<HWND>(frame), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                     MAKELPARAM(p.x, p.y));
        return 0;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// Applies an idle update to one toolbar button.
class CToolCmdUI : public CCmdUI {
public:
    CToolCmdUI(HWND toolbar, UINT id) : CCmdUI(id), toolbar_(toolbar) {}
    void Apply() const {
        // The toolbar answers -1 for a command it has no button for.
        const LRESULT state = SendMessageW(toolbar_, TB_GETSTATE, id(), 0);
        if (state < 0) return;
        // Only the enabled and checked bits are replaced. Other state bits, such as hidden or
        // pressed, pass through unchanged.
        BYTE wanted = BYTE(state) & BYTE(~(TBSTATE_ENABLED | TBSTATE_CHECKED));
        if (enabled()) wanted |= TBSTATE_ENABLED;
        if (checked()) wanted |= TBSTATE_CHECKED;
        // This runs at each idle update, so an unchanged state is not sent again; that spares
        // needless repainting.
        if (wanted != BYTE(state)) SendMessageW(toolbar_, TB_SETSTATE, id(), MAKELONG(wanted, 0));
    }

private:
    HWND toolbar_;
};

}  // namespace

CMainFrame::CMainFrame() {
    MapCommand(ID_VIEW_TREE, [this] { ToggleTree(); });
    MapUpdate(ID_VIEW_TREE, [this](CCmdUI& ui) { ui.SetCheck(treeVisible_ ? 1 : 0); });
    MapCommand(ID_VIEW_STATUS_BAR, [this] {
        statusVisible_ = !statusVisible_;
        ::ShowWindow(statusBar_, statusVisible_ ? SW_SHOW : SW_HIDE);
        RecalcLayout();
    });
    MapUpdate(ID_VIEW_STATUS_BAR, [this](CCmdUI& ui) { ui.SetCheck(statusVisible_ ? 1 : 0); });
    const std::pair<UINT, UINT> toggles[] = {{ID_VIEW_STANDARD, IDR_MAINFRAME},       {ID_VIEW_FONTS, IDR_FONTS_BAR},
                                             {ID_VIEW_SEARCH, IDR_SEARCH_BAR},        {ID_VIEW_SELECTION, IDR_SELECTION_BAR},
                                             {ID_VIEW_OPERATIONS, IDR_OPERATIONS_BAR}, {ID_VIEW_BOOKMARKS, IDR_BOOKMARKS_BAR}};
    for (const auto& [command, bar] : toggles) {
        MapCommand(command, [this, bar = bar] { ToggleBar(bar); });
        MapUpdate(command, [this, bar = bar](CCmdUI& ui) { ui.SetCheck(BarVisible(bar) ? 1 : 0); });
    }
    for (auto& command : HexViewSettingCommands([this] { return hwnd(); })) {
        MapCommand(command.id, std::move(command.run));
        MapUpdate(command.id, std::move(command.update));
    }
    MapCommand(ID_TOOLS_CALCULATOR, [] {
        // By its full path in the system folder, never through a search path.
        wchar_t system[MAX_PATH] = {};
        const UINT n = GetSystemDirectoryW(system, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return;
        const std::wstring calc = std::wstring(system) + L"\\calc.exe";
        ShellExecuteW(nullptr, L"open", calc.c_str(), nullptr, system, SW_SHOWNORMAL);
    });
    MapCommand(ID_HELP_BUG_REPORT, [this] { OpenTool(L"\\\\.\\PELK:"); });
    MapCommand(ID_TOOLS_SPLIT, [this] { OpenTool(L"\\\\.\\SPLITTER:"); });
    MapCommand(ID_TOOLS_UNIFY, [this] { OpenTool(L"\\\\.\\UNIFY:"); });
    // The set-up's entry has a path of its own: it is never completed from the current tab.
    MapCommand(ID_TOOLS_COMPARE, [this] { OpenTool(CompareSetupPath().c_str()); });
    MapCommand(ID_FILE_COMPARE, [this] { CompareCurrentItem(); });
    MapCommand(ID_TOOLS_PROPERTIES, [this] { OpenTool(L"\\\\.\\PROPERTIES:"); });
    MapCommand(ID_TOOLS_ANALYSIS, [this] { OpenTool(L"\\\\.\\ANALYSIS:"); });
    MapCommand(ID_HELP_TOPICS, [this] { ShowHelp(); });
    MapCommand(ID_HELP_FORUM, [this] { OpenUrl(L"ForumUrl"); });
    MapCommand(ID_HELP_WEB, [this] { OpenUrl(L"WebUrl"); });
}

// Doing this here, not in a base destructor, also lets WM_DESTROY reach this class's WindowProc,
// which saves the settings and the bar state.
CMainFrame::~CMainFrame() {
    DestroyWindow();  // the views' windows go with the frame, before the view objects
}

// toolbars_ runs parallel to kToolbarIds. The result is null for an unknown id and for a bar that
// has not been created yet.
HWND CMainFrame::Toolbar(UINT id) const {
    for (size_t i = 0; i < kToolbarIds.size(); ++i)
        if (kToolbarIds[i] == id) return toolbars_[i];
    return nullptr;
}

// The null test comes first because bars not yet created are null too and would match a null
// window.
bool CMainFrame::IsBarWindow(HWND window) const {
    if (!window) return false;
    if (window == rebar_ || window == menuBar_.hwnd()) return true;
    for (HWND bar : toolbars_)
        if (bar == window) return true;
    return false;
}

// The band's style is the only record of whether a bar shows; there is no separate flag. Unlike
// IsWindowVisible, it gives the right answer while the frame itself is hidden. An unknown id
// counts as not visible.
bool CMainFrame::BarVisible(UINT id) const {
    const int index = int(SendMessageW(rebar_, RB_IDTOINDEX, id, 0));
    if (index < 0) return false;
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_STYLE;
    if (!SendMessageW(rebar_, RB_GETBANDINFOW, WPARAM(index), reinterpret_cast<LPARAM>(&band))) return false;
    return !(band.fStyle & RBBS_HIDDEN);
}

// Appends a band sized to its child's buttons. The child must answer TB_GETMAXSIZE and already
// hold its buttons, since the minimum, current and ideal widths are all taken from that one size.
bool CMainFrame::AddBand(HWND child, UINT id, UINT style) {
    SIZE size{};
    SendMessageW(child, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID | RBBIM_IDEALSIZE;
    band.fStyle = style;
    band.hwndChild = child;
    // A band never narrows below its buttons: bands that do not fit wrap to a new row.
    band.cxMinChild = UINT(size.cx);
    band.cyMinChild = UINT(size.cy);
    band.cx = UINT(size.cx);
    band.cxIdeal = UINT(size.cx);
    band.wID = id;
    return SendMessageW(rebar_, RB_INSERTBANDW, WPARAM(-1), reinterpret_cast<LPARAM>(&band)) != 0;
}

bool CMainFrame::CreateBars() {
    HINSTANCE module = GetModuleHandleW(nullptr);
    // The menu bar takes the place of the window menu.
    if (HMENU menu = GetMenu(hwnd())) {
        SetMenu(hwnd(), nullptr);
        DestroyMenu(menu);
    }
    if (HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 16, 16, LR_SHARED)))
        SendMessageW(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    rebar_ = CreateWindowExW(WS_EX_TOOLWINDOW, REBARCLASSNAMEW, L"",
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_BANDBORDERS |
                                 RBS_VARHEIGHT | CCS_NODIVIDER | CCS_TOP,
                             0, 0, 0, 0, hwnd(), nullptr, module, nullptr);
    if (!rebar_) return false;
    REBARINFO info{sizeof info};
    SendMessageW(rebar_, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info));
    SetWindowSubclass(rebar_, BarClickProc, 0, reinterpret_cast<DWORD_PTR>(hwnd()));

    for (size_t i = 0; i < kToolbarIds.size(); ++i) {
        const UINT id = kToolbarIds[i];
        ToolbarResource resource;
        if (!LoadToolbarResource(id, resource) || !GetToolbarImages(id, kToolbarBackground, WindowDpi(hwnd())))
            return false;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_TRANSPARENT | CCS_NODIVIDER |
                      CCS_NORESIZE | CCS_NOPARENTALIGN;
        if (id == IDR_MAINFRAME) style |= TBSTYLE_TOOLTIPS;
        if (id == IDR_BOOKMARKS_BAR) style |= TBSTYLE_LIST;  // bookmark buttons show their names
        HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", style, 0, 0, 0, 0, rebar_,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), module, nullptr);
        if (!bar) return false;
        toolbars_[i] = bar;
        SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        if (id == IDR_BOOKMARKS_BAR) SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
        SendMessageW(bar, TB_SETPARENT, reinterpret_cast<WPARAM>(hwnd()), 0);
        std::vector<TBBUTTON> buttons;
        int image = 0;
        for (UINT command : resource.items) {
            TBBUTTON button{};
            if (command == 0) {
                button.fsStyle = BTNS_SEP;
            } else {
                button.iBitmap = image++;
                button.idCommand = int(command);
                button.fsState = TBSTATE_ENABLED;
                button.fsStyle = BTNS_BUTTON;
            }
            buttons.push_back(button);
        }
        if (!SendMessageW(bar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())))
            return false;
        SetWindowSubclass(bar, BarClickProc, 0, reinterpret_cast<DWORD_PTR>(hwnd()));
    }
    ApplyBarImages(WindowDpi(hwnd()));
    if (!menuBar_.CreateBar(rebar_, hwnd(), IDR_MAINFRAME)) return false;
    if (!AddBand(menuBar_.hwnd(), kMenuBarBand, RBBS_BREAK | RBBS_GRIPPERALWAYS)) return false;
    for (size_t i = 0; i < kToolbarIds.size(); ++i)
        if (!AddBand(toolbars_[i], kToolbarIds[i], RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP)) return false;
    return true;
}

void CMainFrame::ApplyBarImages(int dpi) {
    for (size_t i = 0; i < kToolbarIds.size(); ++i) {
        HWND bar = toolbars_[i];
        const ToolbarImages* images = GetToolbarImages(kToolbarIds[i], kToolbarBackground, dpi);
        if (!bar || !images) continue;
        SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images->normal));
        SendMessageW(bar, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(images->hot));
        SendMessageW(bar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(images->disabled));
        SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELONG(images->width, images->height));
        SendMessageW(bar, TB_SETBUTTONSIZE, 0,
                     MAKELONG(images->width + ScaleToDpi(8, dpi), images->height + ScaleToDpi(7, dpi)));
        SendMessageW(bar, TB_AUTOSIZE, 0, 0);
        FitBand(kToolbarIds[i]);  // no band yet while the bars are made
    }
}

// Measures a toolbar again after its buttons have changed. The mask holds sizes only, so a hidden
// band stays hidden.
void CMainFrame::FitBand(UINT id) {
    const int index = int(SendMessageW(rebar_, RB_IDTOINDEX, id, 0));
    if (index < 0) return;
    SIZE size{};
    SendMessageW(Toolbar(id), TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE;
    band.cxMinChild = UINT(size.cx);
    band.cyMinChild = UINT(size.cy);
    band.cx = UINT(size.cx);
    band.cxIdeal = UINT(size.cx);
    SendMessageW(rebar_, RB_SETBANDINFOW, WPARAM(index), reinterpret_cast<LPARAM>(&band));
}

// Puts one owner's bookmark names into the menu and the toolbar, replacing what was there. The
// toolbar then has another width, so its band must be fitted again. The owner pointer is only
// compared, never followed.
void CMainFrame::ShowBookmarks(const void* owner, const std::vector<std::wstring>& names) {
    bookmarkOwner_ = owner;
    SetBookmarkEntries(FindBookmarksPopup(menuBar_.Menu()), Toolbar(IDR_BOOKMARKS_BAR), names);
    FitBand(IDR_BOOKMARKS_BAR);
}

// Only the current owner can clear the entries. If A shows its bookmarks, then B does, and A
// withdraws afterwards, B's names stay.
void CMainFrame::WithdrawBookmarks(const void* owner) {
    if (owner != bookmarkOwner_) return;
    ShowBookmarks(nullptr, {});
}

int CMainFrame::RebarHeight() const {
    if (!rebar_) return 0;
    RECT r{};
    GetWindowRect(rebar_, &r);
    return r.bottom - r.top;
}

// Hiding or showing a band can remove or add a whole rebar row, so the views below have to be
// placed again.
void CMainFrame::ToggleBar(UINT id) {
    const int index = int(SendMessageW(rebar_, RB_IDTOINDEX, id, 0));
    if (index < 0) return;
    SendMessageW(rebar_, RB_SHOWBAND, WPARAM(index), BarVisible(id) ? FALSE : TRUE);
    RecalcLayout();
}

// A bar without a stored value is shown. The application object must exist, since its profile is
// read without a test.
void CMainFrame::LoadBarState() {
    const CProfile& p = CFwApp::Get()->Profile();
    for (UINT id : kToolbarIds) {
        const bool visible = p.GetInt(BarSection(id), L"Visible", 1) != 0;
        const int index = int(SendMessageW(rebar_, RB_IDTOINDEX, id, 0));
        if (index >= 0) SendMessageW(rebar_, RB_SHOWBAND, WPARAM(index), visible ? TRUE : FALSE);
    }
}

// Runs on WM_DESTROY, which a window receives before its children are destroyed, so the rebar can
// still report its bands.
void CMainFrame::SaveBarState() const {
    CFwApp* app = CFwApp::Get();
    // A frame that never came up (its creation failed) has no state to keep.
    if (!app || app->Profile().BaseKey().empty() || !rebar_ || firstActivation_) return;
    for (UINT id : kToolbarIds) (void)app->Profile().WriteInt(BarSection(id), L"Visible", BarVisible(id) ? 1 : 0);
}

// Shows the list of bars at a screen position. The choice is sent to the frame as an ordinary menu
// command, so it takes the same route as the View menu.
void CMainFrame::ShowBarsMenu(POINT screen) {
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_BARS));
    if (!menu) return;
    COwnerDrawMenu drawn({{IDR_BARS, kToolbarBackground}});
    MenuTrackOptions options;
    options.notify = hwnd();  // the update handlers set the check marks
    // The submenu belongs to the loaded menu, which therefore lives until tracking has returned.
    const UINT command = TrackOwnerDrawnMenu(drawn, GetSubMenu(menu, 0), hwnd(), screen, options);
    DestroyMenu(menu);
    if (command) SendMessageW(hwnd(), WM_COMMAND, command, 0);
}

// Derives a plain name from the menu item: "&Open\tCtrl+O" becomes "Open". An id that the menu
// does not contain gives an empty string.
std::wstring CMainFrame::CommandText(UINT id) const {
    wchar_t text[256] = {};
    if (!menuBar_.Menu() || !GetMenuStringW(menuBar_.Menu(), id, text, 256, MF_BYCOMMAND)) return L"";
    std::wstring result;
    for (const wchar_t* c = text; *c && *c != L'\t'; ++c)
        if (*c != L'&') result += *c;
    return result;
}

std::wstring CMainFrame::CommandPrompt(UINT id) const {
    const wchar_t* own = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself. That text
    // is read-only and need not end in a null, so the string is built from the returned length.
    const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&own), 0);
    if (length > 0 && own) return std::wstring(own, size_t(length));
    // A command without a text of its own is described by its menu caption.
    return CommandText(id);
}

// Asks the command route about each button on the visible bars. Hidden bars are skipped and catch
// up at the first idle update after they are shown.
void CMainFrame::UpdateToolbarButtons() {
    for (HWND bar : toolbars_) {
        if (!bar || !IsWindowVisible(bar)) continue;
        const int count = int(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            TBBUTTON button{};
            if (!SendMessageW(bar, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&button)) ||
                (button.fsStyle & BTNS_SEP))
                continue;
            CToolCmdUI ui(bar, UINT(button.idCommand));
            // Passing an update object asks for the command's state instead of running it. Without
            // any handler the button is greyed.
            if (!RouteCommand(UINT(button.idCommand), &ui)) ui.Enable(false);  // nobody takes it yet
            ui.Apply();
        }
    }
}

// Returns true when the notification has been dealt with; WindowProc then answers 0 and the base
// class does not see it.
bool CMainFrame::OnNotify(NMHDR* header) {
    // The rebar changes its height when bands wrap or are dragged to another row. This can also
    // arrive from within RecalcLayout, whose layingOut_ flag stops the nested pass.
    if (header->hwndFrom == rebar_ && header->code == UINT(RBN_HEIGHTCHANGE)) {
        RecalcLayout();
        return true;
    }
    if (header->code == UINT(TBN_GETINFOTIPW)) {
        auto* tip = reinterpret_cast<NMTBGETINFOTIPW*>(header);
        const std::wstring text = CommandText(UINT(tip->iItem));
        // The copy is cut to the control's buffer and always ends in a null.
        if (tip->pszText && tip->cchTextMax > 0) lstrcpynW(tip->pszText, text.c_str(), tip->cchTextMax);
        return true;
    }
    if (header->code == UINT(TTN_GETDISPINFOW)) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        // 80 is the size of szText; longer captions are cut.
        lstrcpynW(info->szText, CommandText(UINT(header->idFrom)).c_str(), 80);
        return true;
    }
    if (header->code == UINT(TBN_HOTITEMCHANGE) && header->hwndFrom == Toolbar(IDR_MAINFRAME) && statusBar_) {
        // Fly-by prompts: the status bar names the button under the pointer.
        auto* change = reinterpret_cast<NMTBHOTITEM*>(header);
        // When the pointer leaves the toolbar there is no new button, so idNew is not used and the
        // text returns to "Ready".
        const std::wstring text = (change->dwFlags & HICF_LEAVING) ? L"Ready" : CommandPrompt(UINT(change->idNew));
        SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.empty() ? L"Ready" : text.c_str()));
        return true;
    }
    return false;
}

void CMainFrame::OnMenuFontChange() {
    tabView_.OnMenuFontChange();
    menuBar_.OnSettingChange();
    const SIZE size = menuBar_.IdealSize();
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE;
    band.cxMinChild = band.cx = band.cxIdeal = UINT(size.cx);
    band.cyMinChild = UINT(size.cy);
    SendMessageW(rebar_, RB_SETBANDINFOW, WPARAM(SendMessageW(rebar_, RB_IDTOINDEX, kMenuBarBand, 0)),
                 reinterpret_cast<LPARAM>(&band));
    RecalcLayout();
}

int CMainFrame::Scaled(int length96) const { return ScaleToDpi(length96, WindowDpi(hwnd())); }

void CMainFrame::OnDpiChanged(int dpi, const RECT& suggested) {
    const int before = WindowDpi(hwnd());
    // Kept on the window, so every child asks its DPI of it (Wine and older
    // systems answer the system's DPI whatever the monitor).
    RecordWindowDpi(hwnd(), dpi);
    column0_ = MulDiv(column0_, dpi, before);
    treeWidth_ = MulDiv(treeWidth_, dpi, before);
    // The status bar and the tree keep the font they were made with.
    if (statusBar_) {
        CFontHandle font = RescaledFont(statusBar_, before, dpi);
        if (font) SendMessageW(statusBar_, WM_SETFONT, WPARAM(font.Get()), FALSE);
        statusFont_ = std::move(font);  // the one replaced is no longer in use
    }
    if (HWND tree = leftView_.Tree()) {
        CFontHandle font = RescaledFont(tree, before, dpi);
        if (font) SendMessageW(tree, WM_SETFONT, WPARAM(font.Get()), TRUE);
        treeFont_ = std::move(font);
    }
    SetMenuDpi(dpi);
    ApplyBarImages(dpi);
    leftView_.ApplyDpi(dpi);
    std::vector<HWND> below;
    EnumChildWindows(
        hwnd(),
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&below));
    for (HWND child : below)
        if (IsWindow(child)) SendMessageW(child, WM_DPICHANGED_AFTERPARENT, 0, 0);
    OnMenuFontChange();
    SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RecalcLayout();
    RedrawWindow(hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

// Creates bars, tree, tabs and status bar in turn and fails with the first that fails. The 100 by
// 100 rectangles are placeholders until RecalcLayout, which does nothing while either view's
// window is missing, so height changes during CreateBars are harmless.
bool CMainFrame::OnCreateClient(CDocument* document) {
    if (!CreateBars()) return false;
    RECT r = ClientRect();
    if (!leftView_.CreateTreeView(hwnd(), RECT{0, 0, 100, 100}, document)) return false;
    if (!tabView_.CreateTabView(hwnd(), RECT{0, 0, 100, 100}, document)) return false;
    statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"Ready", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                 hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!statusBar_) return false;
    SetStatusPanes(r.right);
    SetActiveView(&leftView_, false);
    return true;
}

void CMainFrame::SetStatusPanes(int clientWidth) const {
    // The message pane takes what the CAPS, NUM and SCRL indicators leave.
    const CDpiScale s(hwnd());
    const int indicator = s(kIndicatorWidth), least = s(50);
    const int widths[4] = {std::max<int>(clientWidth - 3 * indicator, least),
                           std::max<int>(clientWidth - 2 * indicator, least + indicator),
                           std::max<int>(clientWidth - indicator, least + 2 * indicator), -1};
    SendMessageW(statusBar_, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(widths));
}

// A hidden status bar takes no room in the layout, although its window keeps its size.
int CMainFrame::StatusHeight() const {
    if (!statusBar_ || !statusVisible_) return 0;
    RECT r{};
    GetWindowRect(statusBar_, &r);
    return r.bottom - r.top;
}

void CMainFrame::RecalcLayout() {
    if (!leftView_.hwnd() || !tabView_.hwnd()) return;
    RECT r = ClientRect();
    if (statusBar_) {
        SendMessageW(statusBar_, WM_SIZE, 0, 0);
        SetStatusPanes(r.right);
    }
    if (layingOut_) return;
    layingOut_ = true;
    if (rebar_) SendMessageW(rebar_, WM_SIZE, 0, 0);  // the rebar spans the top and sets its own height
    layingOut_ = false;
    const int top = RebarHeight();
    const int height = std::max<int>(r.bottom - StatusHeight() - top, 0);
    const int left = treeVisible_ ? std::min<int>(column0_, r.right) : 0;
    const int bar = treeVisible_ ? Scaled(kSplitterBar) : 0;
    MoveWindow(leftView_.hwnd(), 0, top, left, height, TRUE);
    ::ShowWindow(leftView_.hwnd(), treeVisible_ ? SW_SHOWNA : SW_HIDE);
    MoveWindow(tabView_.hwnd(), left + bar, top, std::max<int>(r.right - left - bar, 0), height, TRUE);
}

void CMainFrame::SetMessageText(const std::wstring& text) {
    if (statusBar_) SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring CMainFrame::MessageText() const {
    if (!statusBar_) return {};
    // The low word holds the length, the high word the drawing style. The terminating null that
    // the control writes falls on the string's own terminator.
    std::wstring text(LOWORD(SendMessageW(statusBar_, SB_GETTEXTLENGTHW, 0, 0)), L'\0');
    SendMessageW(statusBar_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    return text;
}

void CMainFrame::OnIdleUpdate() {
    UpdateToolbarButtons();
    if (!statusBar_) return;
    const wchar_t* texts[3] = {L"CAPS", L"NUM", L"SCRL"};
    const int keys[3] = {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL};
    // The low bit of GetKeyState is the toggle state, not whether the key is held down. Pane 0 is
    // the message, so the three keys use panes 1 to 3.
    for (int i = 0; i < 3; ++i)
        SendMessageW(statusBar_, SB_SETTEXTW, WPARAM(i + 1),
                     reinterpret_cast<LPARAM>((GetKeyState(keys[i]) & 1) ? texts[i] : L""));
}

// ---- placement

void CMainFrame::ActivateFrame(int showCommand) {
    // The navigation bar is never shown, whatever the saved state says.
    if (rebar_) {
        const int index = int(SendMessageW(rebar_, RB_IDTOINDEX, IDR_NAVIGATION, 0));
        if (index >= 0) SendMessageW(rebar_, RB_SHOWBAND, WPARAM(index), FALSE);
    }
    if (!firstActivation_) {
        ShowWindow(showCommand);
        return;
    }
    // From here on SaveBarState may write; until now the bars did not yet reflect the stored
    // state.
    firstActivation_ = false;
    RestoreSettings();
}

void CMainFrame::RestoreSettings() {
    const CProfile& p = CFwApp::Get()->Profile();
    auto value = [&](const wchar_t* name, int def) { return int(p.GetInt(kSettings, name, uint32_t(def))); };
    treeVisible_ = value(L"ViewTree", 1) != 0;
    // The profile keeps the width at 96 DPI.
    treeWidth_ = Scaled(value(L"cxCur0", 100));
    column0_ = treeVisible_ ? treeWidth_ : 0;
    LoadBarState();
    if (const int index = int(SendMessageW(rebar_, RB_IDTOINDEX, IDR_NAVIGATION, 0)); index >= 0)
        SendMessageW(rebar_, RB_SHOWBAND, WPARAM(index), FALSE);
    WINDOWPLACEMENT placement{sizeof placement};
    const bool stored = std::any_of(std::begin(kPlacementValues), std::end(kPlacementValues),
                                    [&](const wchar_t* name) { return p.HasValue(kSettings, name); });
    if (stored) {
        const int x = value(L"x", 30), y = value(L"y", 30);
        placement.rcNormalPosition = RECT{x, y, x + value(L"cx", 30), y + value(L"cy", 30)};
    } else {
        // The first start: 30 by 30 pixels would show a bare title bar.
        placement.rcNormalPosition = FirstStartRect();
    }
    placement.flags = UINT(value(L"flags", 0));
    placement.ptMinPosition = POINT{value(L"pt_min_x", 0), value(L"pt_min_y", 0)};
    placement.ptMaxPosition = POINT{value(L"pt_max_x", 0), value(L"pt_max_y", 0)};
    placement.showCmd = UINT(value(L"showCmd", SW_SHOWNORMAL));
    SetWindowPlacement(hwnd(), &placement);
    if (!p.HasValue(kSettings, L"cxCur0")) {
        RECT client{};
        GetClientRect(hwnd(), &client);
        treeWidth_ = FirstTreeWidth(TreeNamesWidth(leftView_.Tree()), client.right, Scaled(kTreeMinimum));
        column0_ = treeVisible_ ? treeWidth_ : 0;
    }
    RecalcLayout();
}

void CMainFrame::SaveSettings() const {
    CFwApp* app = CFwApp::Get();
    if (!app || app->Profile().BaseKey().empty()) return;
    const CProfile& p = app->Profile();
    WINDOWPLACEMENT placement{sizeof placement};
    if (!GetWindowPlacement(hwnd(), &placement)) return;
    const RECT& n = placement.rcNormalPosition;
    const std::pair<const wchar_t*, int> values[] = {
        {L"x", n.left},
        {L"y", n.top},
        {L"cx", n.right - n.left},
        {L"cy", n.bottom - n.top},
        {L"flags", int(placement.flags)},
        {L"pt_min_x", placement.ptMinPosition.x},
        {L"pt_min_y", placement.ptMinPosition.y},
        {L"pt_max_x", placement.ptMaxPosition.x},
        {L"pt_max_y", placement.ptMaxPosition.y},
        {L"showCmd", int(placement.showCmd)},
        {L"ViewTree", treeVisible_ ? 1 : 0},
    };
    for (const auto& [name, v] : values)
        if (p.WriteInt(kSettings, name, uint32_t(v)) != ERROR_SUCCESS) return;
    // The width is kept only while the tree shows: a hidden tree comes back as wide as it was.
    if (treeVisible_) (void)p.WriteInt(kSettings, L"cxCur0", uint32_t(UnscaleFromDpi(column0_, WindowDpi(hwnd()))));
}

// Hiding sets the splitter position to 0 but leaves treeWidth_ alone, which is where the width
// comes from when the tree is shown again.
void CMainFrame::ToggleTree() {
    treeVisible_ = !treeVisible_;
    column0_ = treeVisible_ ? treeWidth_ : 0;
    RecalcLayout();
}

// ---- commands

void CMainFrame::OpenTool(const wchar_t* pseudoPath) const {
    // Pseudo-paths are understood by CKivApp only; with another application class the command does
    // nothing.
    if (auto* app = dynamic_cast<CKivApp*>(CFwApp::Get())) app->OpenItem(pseudoPath);
}

void CMainFrame::CompareCurrentItem() const {
    // An editor's item: the tab's menu offers it for no other view.
    auto* view = dynamic_cast<CEditorView*>(GetActiveView());
    if (view) OpenTool(CompareSetupPath(EntryPseudoPath(view->entry())).c_str());
}

// Opens the device in an editor tab and selects the requested bytes there. An empty or reversed
// range is refused at once, since a selection ends on its last byte and needs at least one.
void CMainFrame::GoThere(const wchar_t* device, const HexSelection* range) {
    if (!device || !range || range->end <= range->start) return;
    // The request lives in the page that posted it: copy it before opening
    // anything.
    const std::wstring path = device;
    const HexSelection bytes = *range;
    if (path.size() <= 4) return;
    OpenTool((L"\\\\.\\DISK: " + path.substr(4) + L"\\-1\\-1\\" + path).c_str());
    // The range arrives with its end exclusive; the control's selection ends
    // on its last byte.
    auto* view = dynamic_cast<CEditorView*>(GetActiveView());
    // Opening may have failed or left another tab in front. The selection is sent only if the
    // active view is an editor that shows this very device.
    if (!view || !view->hex() || view->entry().path != path) return;
    // A request for 512 up to 1024 becomes a selection from 512 to 1023.
    HexSelection selection{3, 0, bytes.start, bytes.end - 1};
    SendMessageW(view->hex(), HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    uint64_t top = bytes.start;
    // Moves the view to the start of the range. Both messages are sent, not posted, so pointers to
    // local variables stay valid while they are handled.
    SendMessageW(view->hex(), HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
}

void CMainFrame::ShowHelp() {
    ShowHtmlHelp(hwnd(), ProgramDirectory() + L"\\kiv.chm", 0 /* display topic */, 0);
}

void CMainFrame::OpenUrl(const wchar_t* setting) const {
    // The addresses are settings: nothing opens until one is configured.
    const std::wstring url = CFwApp::Get()->Profile().GetString(L"settings", setting);
    // Only addresses that begin with one of these two prefixes, in lower case, are handed to the
    // system. An unset address or a file path opens nothing.
    if (url.rfind(L"http://", 0) == 0 || url.rfind(L"https://", 0) == 0)
        ShellExecuteW(hwnd(), L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool CMainFrame::OnSplitterBar(int x) const {
    return treeVisible_ && x >= column0_ && x < column0_ + Scaled(kSplitterBar);
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT) {
            POINT pt{};
            GetCursorPos(&pt);
            ScreenToClient(hwnd(), &pt);
            if (OnSplitterBar(pt.x)) {
                SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                return TRUE;
            }
        }
        break;
    case WM_LBUTTONDOWN:
        if (OnSplitterBar(GET_X_LPARAM(lp))) {
            dragging_ = true;
            SetCapture(hwnd());
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (dragging_) {
            const RECT r = ClientRect();
            column0_ = std::clamp<int>(GET_X_LPARAM(lp), 0, std::max<int>(r.right - Scaled(kSplitterBar), 0));
            RecalcLayout();
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (dragging_) {
            dragging_ = false;
            ReleaseCapture();
            // Dragged narrower than the minimum, the pane closes to nothing.
            if (column0_ < Scaled(kTreeMinimum)) column0_ = 0;
            RecalcLayout();
            return 0;
        }
        break;
    case WM_COMMAND:
        // Toolbar buttons report their commands with the toolbar as the control.
        if (lp && IsBarWindow(reinterpret_cast<HWND>(lp))) {
            RouteCommand(LOWORD(wp), nullptr);
            return 0;
        }
        break;
    case WM_NOTIFY:
        if (OnNotify(reinterpret_cast<NMHDR*>(lp))) return 0;
        break;
    case WM_SYSCOMMAND:
        if ((wp & 0xFFF0) == SC_KEYMENU && menuBar_.hwnd()) {
            if (lp == 0) {  // Alt or F10
                menuBar_.OnKeyMenu();
                return 0;
            }
            // Alt with a letter: the menu character opens its popup.
            if (lp != L' ' && menuBar_.OpenByMnemonic(wchar_t(lp))) return 0;
        }
        break;
    case WM_SETTINGCHANGE: {
        const LRESULT result = CFrameWnd::WindowProc(msg, wp, lp);
        if (menuBar_.hwnd()) {
            RefreshMenuFont();
            OnMenuFontChange();
        }
        return result;
    }
    case WM_DPICHANGED:
        OnDpiChanged(LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return 0;
    case WM_MENUSELECT:
        // The status bar names the highlighted command and says "Ready" when the menu closes.
        if (statusBar_) {
            const bool closed = HIWORD(wp) == 0xFFFF && lp == 0;
            if (closed || !(HIWORD(wp) & (MF_POPUP | MF_SEPARATOR))) {
                const std::wstring text = closed ? L"" : CommandPrompt(LOWORD(wp));
                SendMessageW(statusBar_, SB_SETTEXTW, 0,
                             reinterpret_cast<LPARAM>(text.empty() ? L"Ready" : text.c_str()));
            }
        }
        return 0;
    case WM_CONTEXTMENU:
        if (IsBarWindow(reinterpret_cast<HWND>(wp))) {
            ShowBarsMenu(POINT{short(LOWORD(lp)), short(HIWORD(lp))});
            return 0;
        }
        break;
    case WM_RBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ClientToScreen(hwnd(), &p);
        ShowBarsMenu(p);
        return 0;
    }
    case WM_DESTROY:
        SaveSettings();
        SaveBarState();
        ForgetWindowDpi(hwnd());
        break;
    case kGoThereMessage:
        GoThere(reinterpret_cast<const wchar_t*>(wp), reinterpret_cast<const HexSelection*>(lp));
        return 0;
    }
    return CFrameWnd::WindowProc(msg, wp, lp);
}
