// The content view factory and the placeholder view.
#include "contentview.h"

std::unique_ptr<CContentView> MakeContentView(const CDocEntry& entry) {
    ContentKind kind = ChooseContentKind(entry);
    if (kind == ContentKind::None) return nullptr;
    return std::make_unique<CPlaceholderView>(kind, entry);
}

LRESULT CPlaceholderView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd(), &ps);
        RECT r = ClientRect();
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        std::wstring text = std::wstring(ContentKindName(kind())) + L"\n" + entry_.name + L"\n" + entry_.path;
        r.left += 8;
        r.top += 8;
        DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_LEFT | DT_TOP | DT_NOPREFIX);
        EndPaint(hwnd(), &ps);
        return 0;
    }
    return CContentView::WindowProc(msg, wp, lp);
}
