// Main frame: layout with a draggable splitter bar, status bar, frame
// commands, and placement saved at destruction and restored at the first
// activation.
#include "mainfrm.h"

#include "app.h"
#include "kivapp.h"
#include "resource.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

namespace {

constexpr wchar_t kSettings[] = L"Settings";

// HTML Help, loaded on first use; a failure is remembered and not retried.
using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
HtmlHelpFn LoadHtmlHelp() {
    static bool tried = false;
    static HtmlHelpFn function = nullptr;
    if (tried) return function;
    tried = true;
    wchar_t path[261] = {};
    LONG size = sizeof path - sizeof(wchar_t);
    HMODULE module = nullptr;
    if (RegQueryValueW(HKEY_CLASSES_ROOT, L"CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32", path,
                       &size) == ERROR_SUCCESS &&
        path[0])
        module = LoadLibraryW(path);
    if (!module) module = LoadLibraryW(L"hhctrl.ocx");
    if (module) function = reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(14))));
    return function;
}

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
    MapCommand(ID_TOOLS_PROPERTIES, [this] { OpenTool(L"\\\\.\\PROPERTIES:"); });
    MapCommand(ID_TOOLS_ANALYSIS, [this] { OpenTool(L"\\\\.\\ANALYSIS:"); });
    MapCommand(ID_HELP_TOPICS, [this] { ShowHelp(); });
    MapCommand(ID_HELP_FORUM, [this] { OpenUrl(L"ForumUrl"); });
    MapCommand(ID_HELP_WEB, [this] { OpenUrl(L"WebUrl"); });
}

CMainFrame::~CMainFrame() {
    DestroyWindow();  // the views' windows go with the frame, before the view objects
}

bool CMainFrame::OnCreateClient(CDocument* document) {
    RECT r = ClientRect();
    if (!leftView_.CreateTreeView(hwnd(), RECT{0, 0, 100, 100}, document)) return false;
    if (!tabView_.CreateTabView(hwnd(), RECT{0, 0, 100, 100}, document)) return false;
    statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"Ready", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                 hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!statusBar_) return false;
    // The message pane, then the CAPS, NUM and SCRL indicators.
    const int widths[4] = {std::max<int>(r.right - 150, 100), std::max<int>(r.right - 100, 150),
                           std::max<int>(r.right - 50, 200), -1};
    SendMessageW(statusBar_, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(widths));
    SetActiveView(&leftView_, false);
    return true;
}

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
        const int widths[4] = {std::max<int>(r.right - 180, 50), std::max<int>(r.right - 120, 80),
                               std::max<int>(r.right - 60, 110), -1};
        SendMessageW(statusBar_, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(widths));
    }
    const int height = std::max<int>(r.bottom - StatusHeight(), 0);
    const int left = treeVisible_ ? std::min<int>(column0_, r.right) : 0;
    const int bar = treeVisible_ ? kSplitterBar : 0;
    MoveWindow(leftView_.hwnd(), 0, 0, left, height, TRUE);
    ::ShowWindow(leftView_.hwnd(), treeVisible_ ? SW_SHOWNA : SW_HIDE);
    MoveWindow(tabView_.hwnd(), left + bar, 0, std::max<int>(r.right - left - bar, 0), height, TRUE);
}

void CMainFrame::OnIdleUpdate() {
    if (!statusBar_) return;
    const wchar_t* texts[3] = {L"CAPS", L"NUM", L"SCRL"};
    const int keys[3] = {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL};
    for (int i = 0; i < 3; ++i)
        SendMessageW(statusBar_, SB_SETTEXTW, WPARAM(i + 1),
                     reinterpret_cast<LPARAM>((GetKeyState(keys[i]) & 1) ? texts[i] : L""));
}

// ---- placement

void CMainFrame::ActivateFrame(int showCommand) {
    if (!firstActivation_) {
        ShowWindow(showCommand);
        return;
    }
    firstActivation_ = false;
    RestoreSettings();
}

void CMainFrame::RestoreSettings() {
    const CProfile& p = CFwApp::Get()->Profile();
    auto value = [&](const wchar_t* name, int def) { return int(p.GetInt(kSettings, name, uint32_t(def))); };
    treeVisible_ = value(L"ViewTree", 1) != 0;
    treeWidth_ = value(L"cxCur0", 100);
    column0_ = treeVisible_ ? treeWidth_ : 0;
    WINDOWPLACEMENT placement{sizeof placement};
    const int x = value(L"x", 30), y = value(L"y", 30);
    placement.rcNormalPosition = RECT{x, y, x + value(L"cx", 30), y + value(L"cy", 30)};
    placement.flags = UINT(value(L"flags", 0));
    placement.ptMinPosition = POINT{value(L"pt_min_x", 0), value(L"pt_min_y", 0)};
    placement.ptMaxPosition = POINT{value(L"pt_max_x", 0), value(L"pt_max_y", 0)};
    placement.showCmd = UINT(value(L"showCmd", SW_SHOWNORMAL));
    SetWindowPlacement(hwnd(), &placement);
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
    if (treeVisible_) (void)p.WriteInt(kSettings, L"cxCur0", uint32_t(column0_));
}

void CMainFrame::ToggleTree() {
    treeVisible_ = !treeVisible_;
    column0_ = treeVisible_ ? treeWidth_ : 0;
    RecalcLayout();
}

// ---- commands

void CMainFrame::OpenTool(const wchar_t* pseudoPath) const {
    if (auto* app = dynamic_cast<CKivApp*>(CFwApp::Get())) app->OpenItem(pseudoPath);
}

void CMainFrame::ShowHelp() {
    HtmlHelpFn help = LoadHtmlHelp();
    if (!help) return;
    const std::wstring file = ProgramDirectory() + L"\\kiv.chm";
    help(hwnd(), file.c_str(), 0 /* display topic */, 0);
}

void CMainFrame::OpenUrl(const wchar_t* setting) const {
    // The addresses are settings: nothing opens until one is configured.
    const std::wstring url = CFwApp::Get()->Profile().GetString(L"settings", setting);
    if (url.rfind(L"http://", 0) == 0 || url.rfind(L"https://", 0) == 0)
        ShellExecuteW(hwnd(), L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool CMainFrame::OnSplitterBar(int x) const {
    return treeVisible_ && x >= column0_ && x < column0_ + kSplitterBar;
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
            column0_ = std::clamp<int>(GET_X_LPARAM(lp), 0, std::max<int>(r.right - kSplitterBar, 0));
            RecalcLayout();
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (dragging_) {
            dragging_ = false;
            ReleaseCapture();
            // Dragged narrower than the minimum, the pane closes to nothing.
            if (column0_ < kTreeMinimum) column0_ = 0;
            RecalcLayout();
            return 0;
        }
        break;
    case WM_DESTROY:
        SaveSettings();
        break;
    }
    return CFrameWnd::WindowProc(msg, wp, lp);
}
