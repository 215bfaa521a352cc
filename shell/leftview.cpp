// The tree pane.
#include "leftview.h"

#include <commctrl.h>

bool CLeftView::CreateTreeView(HWND parent, const RECT& rect, CDocument* document) {
    if (!CreateView(parent, rect, 0, document, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN)) return false;
    tree_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                                TVS_SHOWSELALWAYS,
                            0, 0, rect.right - rect.left, rect.bottom - rect.top, hwnd(), nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    return tree_ != nullptr;
}

LRESULT CLeftView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE && tree_) {
        LRESULT result = CView::WindowProc(msg, wp, lp);
        MoveWindow(tree_, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return result;
    }
    return CView::WindowProc(msg, wp, lp);
}
