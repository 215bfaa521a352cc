// The tree pane on the left of the main window (its items come with the
// device tree).
#pragma once

#include "docview.h"

class CLeftView : public CView {
public:
    [[nodiscard]] bool CreateTreeView(HWND parent, const RECT& rect, CDocument* document);
    HWND Tree() const { return tree_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    HWND tree_ = nullptr;
};
