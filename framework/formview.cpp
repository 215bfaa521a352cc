// The form-view base: building, placing and painting a form from its tables.
#include "formview.h"

#include "dpi.h"
#include "fwids.h"

#include <algorithm>

#include <cwchar>

// Turns static tables of controls and labels into a working form. WM_CREATE makes the font and
// then one child window per table row, and WM_SIZE asks each row's rule for its box and moves the
// child there. WM_PAINT fills the background and draws the labels, which are not windows, so their
// rules run again on each paint. controls_ runs parallel to table_: index i in one is row i of the
// other.
CFormView::CFormView(ContentKind kind, std::span<const FormControl> controls, std::span<const FormLabel> labels,
                     FormFont font, CDocEntry entry)
    : CContentView(kind, std::move(entry)), table_(controls), labels_(labels), fontSpec_(font) {}

namespace {

// A table's box (written for 96 DPI) in the client area's pixels: the rule
// sees the client's size at 96 DPI and each edge is scaled on its own. An
// edge the rule kept inside the client area stays inside it (rounding may
// push it a pixel past); one it put beyond (a combo box's list) stays as
// the rule put it.
FormBox ScaledBox(FormRule place, const CDpiScale& scale, int cx, int cy) {
    const int cx96 = scale.Unscale(cx), cy96 = scale.Unscale(cy);
    const FormBox b = place(cx96, cy96);
    const int left = scale(b.x), top = scale(b.y);
    int right = scale(b.x + b.cx), bottom = scale(b.y + b.cy);
    if (b.x + b.cx <= cx96) right = std::min(right, std::max(cx, left));
    if (b.y + b.cy <= cy96) bottom = std::min(bottom, std::max(cy, top));
    return FormBox{left, top, right - left, bottom - top};
}

}  // namespace

void CFormView::MakeFont() {
    font_ = CreateScaledFont(fontSpec_.height, fontSpec_.weight, fontSpec_.face, WindowDpi(hwnd()));
}

bool CFormView::OnCreate() {
    MakeFont();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const FormControl& c : table_) {
        HWND control = CreateWindowExW(c.exStyle, c.cls, c.text, WS_CHILD | c.style, 0, 0, 0, 0, hwnd(),
                                       reinterpret_cast<HMENU>(INT_PTR(c.id)), instance, nullptr);
        if (!control) return false;
        if (c.takesFont && font_) SendMessageW(control, WM_SETFONT, WPARAM(font_.Get()), FALSE);
        controls_.push_back(control);
    }
    return OnCreateForm();
}

void CFormView::OnSize(int cx, int cy) {
    const CDpiScale scale(hwnd());
    for (size_t i = 0; i < table_.size() && i < controls_.size(); ++i) {
        const FormBox b = ScaledBox(table_[i].place, scale, cx, cy);
        MoveWindow(controls_[i], b.x, b.y, b.cx, b.cy, TRUE);
    }
    OnLayout(cx, cy);
    InvalidateRect(hwnd(), nullptr, TRUE);  // the labels follow the width
}

void CFormView::OnPaint(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    PaintLabels(dc, client);
}

void CFormView::PaintLabels(HDC dc, const RECT& client) const {
    CSelectObject font(dc, font_ ? static_cast<HGDIOBJ>(font_.Get()) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const CDpiScale scale(hwnd());
    for (const FormLabel& label : labels_) {
        const FormBox b = ScaledBox(label.place, scale, client.right, client.bottom);
        if (label.wrap) {
            RECT box{b.x, b.y, b.x + b.cx, b.y + b.cy};
            DrawTextW(dc, label.text, -1, &box, DT_WORDBREAK | DT_NOPREFIX);
        } else {
            TextOutW(dc, b.x, b.y, label.text, int(wcslen(label.text)));
        }
    }
}

// The reported length may exceed the real one, so the text is cut at its first null: for "abc", n
// is 3, the buffer holds 4 and the result 3. A missing control gives an empty string.
std::wstring CFormView::Text(int id) const {
    HWND control = Control(id);
    const int n = GetWindowTextLengthW(control);
    std::wstring text(size_t(n) + 1, L'\0');
    GetWindowTextW(control, text.data(), n + 1);
    text.resize(wcslen(text.c_str()));
    return text;
}

int CFormView::Scaled(int length96) const { return ScaleToDpi(length96, Dpi()); }

int CFormView::Dpi() const { return WindowDpi(hwnd()); }

int CFormView::TextWidth(const std::wstring& text) const {
    CWindowDC dc(hwnd());
    CSelectObject font(dc.Get(), font_ ? static_cast<HGDIOBJ>(font_.Get()) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), int(text.size()), &size);
    return size.cx;
}

void CFormView::OnDpiChanged() {
    MakeFont();
    for (size_t i = 0; i < table_.size() && i < controls_.size(); ++i)
        if (table_[i].takesFont && font_) SendMessageW(controls_[i], WM_SETFONT, WPARAM(font_.Get()), FALSE);
    OnDpiChangedForm();
    const RECT r = ClientRect();
    OnSize(r.right, r.bottom);
}

void CFormView::OnButton(int id) {
    if (id == IDCANCEL) OnCancel();
}

void CloseViewTab(CView& view) {
    if (CFrameWnd* frame = view.GetParentFrame()) {
        frame->SetActiveView(&view);
        // Posted, not sent, so a button handler that calls this returns before the close command
        // runs.
        PostMessageW(frame->hwnd(), WM_COMMAND, ID_FILE_CLOSE, 0);
    }
}

LRESULT CFormView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        if (!OnCreate()) return -1;
        break;
    case WM_SIZE:
        OnSize(LOWORD(lp), HIWORD(lp));
        break;
    case WM_ERASEBKGND:
        if (!ErasesBackground()) return 1;  // the painting covers everything
        break;
    case WM_PAINT: {
        CPaintDC dc(hwnd());
        OnPaint(dc.Get(), ClientRect());
        return 0;
    }
    case WM_COMMAND:
        if (lp != 0 && HIWORD(wp) == BN_CLICKED) {
            OnButton(LOWORD(wp));
            return 0;
        }
        break;
    case WM_DPICHANGED_AFTERPARENT:
        OnDpiChanged();
        return 0;
    case WM_DESTROY:
        OnDestroyForm();
        break;
    default:
        break;
    }
    return CContentView::WindowProc(msg, wp, lp);
}
