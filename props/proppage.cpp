// The shared property page: layout, fonts, buttons, painting; and the
// factory the shell calls for "PROPERTIES:" entries.
#include "proppage.h"

#include "dpi.h"
#include "formview.h"

#include <cstdlib>

// Picks the page class for an entry and supplies what the pages share: fonts, two buttons, layout
// and painting. WindowProc offers each message to the page's OnPageMessage first, then handles
// creation, sizing, DPI changes, painting and button clicks, and passes what is left to
// CContentView. The first OnInitialUpdate runs the page's Query, which fills the title, lines and
// picture id; until it has finished, OnPaint fills the background and nothing more. After that
// DrawHeader paints the common part and DrawMore the page's own.
std::unique_ptr<CContentView> MakePropertyView(const CDocEntry& entry, OpenPseudoPath open) {
    switch (ChooseContentKind(entry)) {
    case ContentKind::DriveProp: return std::make_unique<CDriveProp>(entry, std::move(open));
    case ContentKind::PartitionProp: return std::make_unique<CPartitionProp>(entry, std::move(open));
    case ContentKind::LogicalProp: return std::make_unique<CLogicalProp>(entry, std::move(open));
    case ContentKind::FileProp: return std::make_unique<CFileProp>(entry, std::move(open));
    default: return nullptr;
    }
}

void DrawFrame3d(HDC dc, int x0, int y0, int x1, int y1, COLORREF topLeft, COLORREF bottomRight) {
    auto fill = [dc](int x, int y, int cx, int cy, COLORREF colour) {
        // ETO_OPAQUE with no text fills the rectangle in the background colour, so no brush is
        // needed. The device context keeps the last colour set.
        SetBkColor(dc, colour);
        const RECT line{x, y, x + cx, y + cy};
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
    };
    const int cx = x1 - x0, cy = y1 - y0;
    // The top and left lines stop one pixel short, which leaves the top right and bottom left
    // corners to the second colour. x1 and y1 are exclusive: a frame from y 42 to 44 is one row of
    // each colour, an etched rule.
    fill(x0, y0, cx - 1, 1, topLeft);
    fill(x0, y0, 1, cy - 1, topLeft);
    fill(x1 - 1, y0, 1, cy, bottomRight);
    fill(x0, y1 - 1, cx, 1, bottomRight);
}

CPropPage::CPropPage(ContentKind kind, const CDocEntry& entry, OpenPseudoPath open)
    : CContentView(kind, entry), open_(std::move(open)) {}

CPropPage::~CPropPage() {
    // The window has to go while the fonts and bitmaps still exist. The derived part is already
    // destroyed here, so a message arriving now gets the base versions of the virtual methods.
    DestroyWindow();
}

void CPropPage::OnInitialUpdate() {
    // The queries run once; later opens of the entry show the same page.
    if (!initialised_) {
        // Query may put up a message box, and a paint during it must not show half-filled members,
        // so the flag is set afterwards. The window may have been painted empty by then, hence the
        // invalidation.
        Query();
        initialised_ = true;
        InvalidateRect(hwnd(), nullptr, TRUE);
    }
    CContentView::OnInitialUpdate();
}

void CPropPage::DrawPicture(HDC dc, int id, int x, int y) {
    if (!id) return;
    // The nearest drawn scale; halfway between two takes the larger.
    const int wanted = ScaleToDpi(100, Dpi());
    // At 120 DPI wanted is 125, as far from 100 as from 150, and the <= takes 150. At 168 DPI it
    // is 175, and 200 wins over 150 in the same way.
    int percent = 100;
    for (int larger : {150, 200})
        if (std::abs(larger - wanted) <= std::abs(percent - wanted)) percent = larger;
    // The lookup adds an empty handle for a new pair. If loading fails it stays empty, and the
    // next paint tries again.
    CBitmapHandle& bitmap = pictures_[{id, percent}];
    if (!bitmap) {
        const std::wstring name = L"PAGE" + std::to_wstring(id) + L"_" + std::to_wstring(percent);
        // The 100 % bitmap is found by its number, the larger ones by name, such as PAGE149_150.
        bitmap.Reset(LoadBitmapW(GetModuleHandleW(nullptr), percent == 100 ? MAKEINTRESOURCEW(id) : name.c_str()));
    }
    if (!bitmap) return;
    BITMAP info{};
    GetObjectW(bitmap.Get(), sizeof info, &info);
    CMemoryDC memory(CreateCompatibleDC(dc));
    // Locals end in reverse order, so the selection ends before its device context.
    CSelectObject selected(memory.Get(), bitmap.Get());
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory.Get(), 0, 0, SRCCOPY);
}

void CPropPage::DrawText(HDC dc, int x, int y, const std::string& text) const {
    TextOutA(dc, x, y, text.data(), int(text.size()));
}

void CPropPage::DrawHeader(HDC dc, int w, int h) {
    const PagePoint picture = PicturePosition(w, h);
    DrawPicture(dc, pictureId_, picture.x, picture.y);
    SelectObject(dc, titleFont_.Get());
    SetBkMode(dc, TRANSPARENT);
    const PagePoint title = TitlePosition(w, h);
    DrawText(dc, title.x, title.y, title_);
    const PageBand band = TitleBand(w, h, Dpi());
    DrawFrame3d(dc, band.x0, band.y0, band.x1, band.y1, 0xA82020, 0xFFC3C3);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, detailFont_.Get());
    for (size_t k = 0; k < lines_.size(); ++k) {
        const PagePoint at = DetailLinePosition(w, h, int(k), Dpi());
        DrawText(dc, at.x, at.y, lines_[k]);
    }
}

void CPropPage::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    const RECT r = ClientRect();
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    // The drawing code selects the page's fonts and never puts the old ones back. Restoring the
    // context frees them, so that MakeFonts can replace them later.
    const int saved = SaveDC(dc);
    // A page paints nothing of its own before its first update; a logical
    // drive without a picture (network, RAM disk) leaves it empty.
    if (initialised_ && (pictureId_ || kind() != ContentKind::LogicalProp)) {
        DrawHeader(dc, r.right, r.bottom);
        DrawMore(dc, r.right, r.bottom);
    }
    RestoreDC(dc, saved);
    EndPaint(hwnd(), &ps);
}

void CPropPage::Close() { CloseViewTab(*this); }

int CPropPage::Dpi() const { return WindowDpi(hwnd()); }

int CPropPage::Px(int length96) const { return ScaleToDpi(length96, Dpi()); }

void CPropPage::MakeFonts() {
    detailFont_ = CreateScaledFont(14, FW_NORMAL, L"Verdana", Dpi());
    titleFont_ = CreateScaledFont(14, FW_BOLD, L"Verdana", Dpi());
}

LRESULT CPropPage::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    bool handled = false;
    const LRESULT result = OnPageMessage(msg, wp, lp, handled);
    if (handled) return result;
    switch (msg) {
    case WM_CREATE: {
        MakeFonts();
        const std::pair<int, const wchar_t*> buttons[] = {{kEditButton, L"Edit"}, {kCancelButton, L"Cancel"}};
        for (const auto& [id, caption] : buttons) {
            HWND button = CreateWindowExW(0, L"BUTTON", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                          0, 0, 0, 0, hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                          GetModuleHandleW(nullptr), nullptr);
            if (!button) return -1;
            SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(detailFont_.Get()), FALSE);
        }
        // Runs last, so a page's own controls can count on the fonts and buttons.
        if (!OnCreatePage()) return -1;
        break;
    }
    case WM_SIZE: {
        const int cx = LOWORD(lp), cy = HIWORD(lp);
        const PagePoint edit = EditButtonPosition(cx, cy, Dpi()), cancel = CancelButtonPosition(cx, cy, Dpi());
        MoveWindow(Button(kEditButton), edit.x, edit.y, Px(80), Px(25), TRUE);
        MoveWindow(Button(kCancelButton), cancel.x, cancel.y, Px(80), Px(25), TRUE);
        OnSizePage(cx, cy);
        InvalidateRect(hwnd(), nullptr, TRUE);  // every position follows the size
        break;
    }
    case WM_DPICHANGED_AFTERPARENT: {
        // New fonts replace the handles that the buttons still use, so the buttons must be given
        // the new one straight away.
        MakeFonts();
        for (int id : {kEditButton, kCancelButton})
            SendMessageW(Button(id), WM_SETFONT, reinterpret_cast<WPARAM>(detailFont_.Get()), FALSE);
        const RECT r = ClientRect();
        // The size in pixels may not have changed, so the layout is run again by hand; the message
        // also reaches OnSizePage.
        SendMessageW(hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // the paint fills the background
    case WM_PAINT: OnPaint(); return 0;
    case WM_COMMAND:
        if (LOWORD(wp) == kEditButton && HIWORD(wp) == BN_CLICKED) {
            // Calling an empty std::function would throw.
            if (open_) open_(EditPath());
            return 0;
        }
        if (LOWORD(wp) == kCancelButton && HIWORD(wp) == BN_CLICKED) {
            Close();
            // Returns at once, without touching the page after Close.
            return 0;
        }
        break;
    default: break;
    }
    return CContentView::WindowProc(msg, wp, lp);
}
