// The main window: the tree pane on the left and the tab view on the right.
#pragma once

#include "docview.h"
#include "kivview.h"
#include "leftview.h"

class CMainFrame : public CFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;
    CLeftView& LeftView() { return leftView_; }
    CKivView& TabView() { return tabView_; }
    int TreeWidth() const { return treeWidth_; }

protected:
    bool OnCreateClient(CDocument* document) override;
    void RecalcLayout() override;

private:
    CLeftView leftView_;
    CKivView tabView_;
    int treeWidth_ = 100;
};
