// The main window: the tree pane and the tab view side by side in a
// splitter, the status bar, the frame's own commands, and the placement,
// tree width and tree visibility kept between runs.
#pragma once

#include "docview.h"
#include "kivview.h"
#include "leftview.h"

#include <string>

class CMainFrame : public CFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;
    CLeftView& LeftView() { return leftView_; }
    CKivView& TabView() { return tabView_; }
    HWND StatusBar() const { return statusBar_; }
    bool TreeVisible() const { return treeVisible_; }
    int TreeColumnWidth() const { return treeVisible_ ? column0_ : 0; }

    void ActivateFrame(int showCommand) override;
    void OnIdleUpdate() override;

protected:
    bool OnCreateClient(CDocument* document) override;
    void RecalcLayout() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void RestoreSettings();
    void SaveSettings() const;
    void ToggleTree();
    void ShowHelp();
    void OpenUrl(const wchar_t* setting) const;
    void OpenTool(const wchar_t* pseudoPath) const;
    int StatusHeight() const;
    bool OnSplitterBar(int x) const;

    static constexpr int kSplitterBar = 4;
    static constexpr int kTreeMinimum = 120;

    CLeftView leftView_;
    CKivView tabView_;
    HWND statusBar_ = nullptr;
    bool statusVisible_ = true;
    bool treeVisible_ = true;
    int treeWidth_ = 0;  // the width the tree comes back with; only the registry sets it
    int column0_ = 100;  // the splitter's first column, as the user drags it
    bool firstActivation_ = true;
    bool dragging_ = false;
};
