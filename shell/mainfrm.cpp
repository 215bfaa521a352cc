// Main frame layout.
#include "mainfrm.h"

#include <algorithm>

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
    DestroyWindow();  // the views' windows go with the frame, before the view objects
}

bool CMainFrame::OnCreateClient(CDocument* document) {
    RECT r = ClientRect();
    RECT left{0, 0, treeWidth_, r.bottom};
    RECT right{treeWidth_, 0, r.right, r.bottom};
    if (!leftView_.CreateTreeView(hwnd(), left, document)) return false;
    if (!tabView_.CreateTabView(hwnd(), right, document)) return false;
    SetActiveView(&leftView_, false);
    return true;
}

void CMainFrame::RecalcLayout() {
    if (!leftView_.hwnd() || !tabView_.hwnd()) return;
    RECT r = ClientRect();
    const int split = std::min<int>(treeWidth_, r.right);
    MoveWindow(leftView_.hwnd(), 0, 0, split, r.bottom, TRUE);
    MoveWindow(tabView_.hwnd(), split, 0, r.right - split, r.bottom, TRUE);
}
