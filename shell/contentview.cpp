// The content view factory and the placeholder view.
#include "contentview.h"

#include "hexctl.h"
#include "kivapp.h"

#include <algorithm>

std::unique_ptr<CContentView> MakeContentView(const CDocEntry& entry) {
    ContentKind kind = ChooseContentKind(entry);
    if (kind == ContentKind::None) return nullptr;
    return std::make_unique<CPlaceholderView>(kind, entry);
}

void CPlaceholderView::OnInitialUpdate() {
    // Until the editor views exist, files and drives are shown read-only in a
    // hex control, opened once at the first update.
    if (opened_ || (kind() != ContentKind::FileEditor && kind() != ContentKind::DriveEditor)) return;
    opened_ = true;
    RECT r = ClientRect();
    hex_ = CreateWindowExW(0, kHexClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, hwnd(),
                           reinterpret_cast<HMENU>(101), GetModuleHandleW(nullptr), nullptr);
    if (!hex_) return;
    if (auto* app = dynamic_cast<CKivApp*>(CFwApp::Get())) {
        HexColors colors{};
        std::copy(app->Colors().begin(), app->Colors().end(), colors.colors);
        SendMessageW(hex_, HXM_SETCOLORS, 0, reinterpret_cast<LPARAM>(&colors));
    }
    if (SendMessageW(hex_, HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(entry_.path.c_str())) != 0) {
        ::DestroyWindow(hex_);  // the text below says what could not be shown
        hex_ = nullptr;
    }
}

LRESULT CPlaceholderView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE && hex_) {
        MoveWindow(hex_, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return CContentView::WindowProc(msg, wp, lp);
    }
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
