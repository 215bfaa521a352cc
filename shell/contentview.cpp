// The content view factory and the placeholder view.
#include "contentview.h"

#include "analysisview.h"
#include "bugreport.h"
#include "hexctl.h"
#include "kivapp.h"
#include "proppage.h"
#include "splitfile.h"
#include "unifyfile.h"

#include <commctrl.h>

#include <algorithm>

std::unique_ptr<CContentView> MakeContentView(const CDocEntry& entry) {
    ContentKind kind = ChooseContentKind(entry);
    if (kind == ContentKind::None) return nullptr;
    if (kind == ContentKind::BugReport) return std::make_unique<CBugReport>();
    auto open = [](const std::wstring& pseudoPath) {
        if (auto* app = dynamic_cast<CKivApp*>(CFwApp::Get())) app->OpenItem(pseudoPath);
    };
    if (auto page = MakePropertyView(entry, open)) return page;
    if (kind == ContentKind::Analysis)
        return std::make_unique<CAnalysisView>(entry.path, AnalysisSourceKind(entry), entry.part);
    if (kind == ContentKind::SplitFile) return std::make_unique<CSplitFile>();
    if (kind == ContentKind::UnifyFile) return std::make_unique<CUnifyFile>();
    return std::make_unique<CPlaceholderView>(kind, entry);
}

namespace {

// Until the editor views can save, the preview takes no typing: nothing the
// user writes there could be kept.
LRESULT CALLBACK ReadOnlyHex(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_CHAR) return 0;
    if (msg == WM_KEYDOWN && (wp == VK_DELETE || wp == VK_BACK)) return 0;
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

void CPlaceholderView::OnInitialUpdate() {
    // Until the editor views exist, files and drives are shown read-only in a
    // hex control, opened once at the first update.
    if (opened_ || (kind() != ContentKind::FileEditor && kind() != ContentKind::DriveEditor)) return;
    opened_ = true;
    RECT r = ClientRect();
    hex_ = CreateWindowExW(0, kHexClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, hwnd(),
                           reinterpret_cast<HMENU>(101), GetModuleHandleW(nullptr), nullptr);
    if (!hex_) return;
    SetWindowSubclass(hex_, &ReadOnlyHex, 1, 0);
    if (auto* app = dynamic_cast<CKivApp*>(CFwApp::Get())) {
        HexColors colors{};
        std::copy(app->Colors().begin(), app->Colors().end(), colors.colors);
        SendMessageW(hex_, HXM_SETCOLORS, 0, reinterpret_cast<LPARAM>(&colors));
    }
    if (SendMessageW(hex_, HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(entry().path.c_str())) != 0) {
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
        std::wstring text = std::wstring(ContentKindName(kind())) + L"\n" + entry().name + L"\n" + entry().path;
        r.left += 8;
        r.top += 8;
        DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_LEFT | DT_TOP | DT_NOPREFIX);
        EndPaint(hwnd(), &ps);
        return 0;
    }
    return CContentView::WindowProc(msg, wp, lp);
}
