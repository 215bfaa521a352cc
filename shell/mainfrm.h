// The main window: the rebar with the menu bar and seven toolbars, the tree
// pane and the tab view side by side in a splitter, the status bar, the
// frame's own commands, and the placement, tree width, tree visibility and
// bar state kept between runs.
#pragma once

#include "docview.h"
#include "handles.h"
#include "kivview.h"
#include "leftview.h"
#include "menubar.h"

#include <array>
#include <string>
#include <vector>

struct HexSelection;

class CMainFrame : public CFrameWnd {
public:
    // Posted by a file property page's "Go There": wParam the volume's device
    // path (const wchar_t*), lParam the byte range (HexSelection*, end exclusive).
    static constexpr UINT kGoThereMessage = 0x44D;

    CMainFrame();
    ~CMainFrame() override;
    CLeftView& LeftView() { return leftView_; }
    CKivView& TabView() { return tabView_; }
    HWND StatusBar() const { return statusBar_; }
    HWND Rebar() const { return rebar_; }
    CMenuBar& MenuBar() { return menuBar_; }
    // The toolbar of a resource id (128, 212, 176, 174, 172, 173, 207).
    HWND Toolbar(UINT id) const;
    bool BarVisible(UINT id) const;
    // The bars popup (menu 133) at a screen point.
    void ShowBarsMenu(POINT screen);
    bool TreeVisible() const { return treeVisible_; }
    int TreeColumnWidth() const { return treeVisible_ ? column0_ : 0; }

    // The shown editor's bookmarks as the Bookmarks menu's entries and the
    // bookmarks toolbar's buttons; a withdrawal by another owner than the
    // last to show changes nothing.
    void ShowBookmarks(const void* owner, const std::vector<std::wstring>& names);
    void WithdrawBookmarks(const void* owner);

    void ActivateFrame(int showCommand) override;
    void OnIdleUpdate() override;
    void SetMessageText(const std::wstring& text) override;
    // What the status bar's message pane says.
    std::wstring MessageText() const;

    // The toolbars' images, image size and button size for the window's DPI,
    // the bands refitted to them; at creation and after every DPI change.
    void ApplyBarImages(int dpi);

    // The shown toolbars, in rebar order.
    static constexpr std::array<UINT, 7> kToolbarIds{128, 212, 176, 174, 172, 173, 207};

protected:
    bool OnCreateClient(CDocument* document) override;
    void RecalcLayout() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    bool CreateBars();
    bool AddBand(HWND child, UINT id, UINT style);
    // A band follows its toolbar's width after buttons came or went.
    void FitBand(UINT id);
    void ToggleBar(UINT id);
    void UpdateToolbarButtons();
    void LoadBarState();
    void SaveBarState() const;
    bool IsBarWindow(HWND window) const;
    std::wstring CommandText(UINT id) const;
    // The status bar's prompt for a command: its own string, else its menu text.
    std::wstring CommandPrompt(UINT id) const;
    // The bars' notifications; false when not one of them.
    bool OnNotify(NMHDR* header);
    void RestoreSettings();
    void SaveSettings() const;
    void ToggleTree();
    void ShowHelp();
    void OpenUrl(const wchar_t* setting) const;
    void OpenTool(const wchar_t* pseudoPath) const;
    // The compare set-up with the active editor's item first (the tab's "Compare...").
    void CompareCurrentItem() const;
    // A file property page's "Go There": opens the volume in a drive editor
    // with the run's bytes [start, end) selected.
    void GoThere(const wchar_t* device, const HexSelection* range);
    // The message pane and the three key indicators for a client width.
    void SetStatusPanes(int clientWidth) const;
    int StatusHeight() const;
    int RebarHeight() const;
    bool OnSplitterBar(int x) const;
    // The frame moved to a monitor of another scale: the new DPI is kept,
    // every window below is told, and the frame takes the rectangle.
    void OnDpiChanged(int dpi, const RECT& suggested);
    // The menu font changed (a setting, or the DPI): the tabs, the menu bar
    // and its band follow.
    void OnMenuFontChange();
    int Scaled(int length96) const;

    // At 96 DPI.
    static constexpr int kSplitterBar = 4;
    static constexpr int kIndicatorWidth = 60;  // each of CAPS, NUM and SCRL
    static constexpr int kTreeMinimum = 120;

    CMenuBar menuBar_;
    HWND rebar_ = nullptr;
    std::array<HWND, 7> toolbars_{};
    bool layingOut_ = false;
    CLeftView leftView_;
    CKivView tabView_;
    HWND statusBar_ = nullptr;
    CFontHandle statusFont_;  // after a DPI change; the system's before
    CFontHandle treeFont_;    // likewise
    bool statusVisible_ = true;
    bool treeVisible_ = true;
    int treeWidth_ = 0;  // the width the tree comes back with; only the registry sets it
    int column0_ = 100;  // the splitter's first column, as the user drags it
    bool firstActivation_ = true;
    bool dragging_ = false;
    const void* bookmarkOwner_ = nullptr;
};
