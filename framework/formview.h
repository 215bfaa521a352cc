// The form-view base: a content view whose child controls come from a table
// (class, text, style, id, where it goes), with its own font, the layout of
// the table on every size, painted labels, and "Cancel" closing its tab.
#pragma once

#include "contentview.h"
#include "handles.h"

#include <span>
#include <string>
#include <vector>

// Where a control or a label goes in a client area of cx by cy pixels, all
// at 96 DPI: the form scales the client's size down and the box up.
struct FormBox {
    int x = 0, y = 0, cx = 0, cy = 0;
};
using FormRule = FormBox (*)(int cx, int cy);

struct FormControl {
    DWORD exStyle;
    const wchar_t* cls;
    const wchar_t* text;
    DWORD style;  // WS_CHILD is added
    int id;
    FormRule place;
    bool takesFont = true;  // gets the form's font
};

// A text painted on the form: at (x, y) on one line, or wrapped to its box.
struct FormLabel {
    const wchar_t* text;
    FormRule place;
    bool wrap = false;
};

struct FormFont {
    int height;
    int weight;
    const wchar_t* face;
};

// Closes the tab that shows `view` (the close acts on the active view, so
// the view is made active first). For any content view, form or not.
void CloseViewTab(CView& view);

// Verdana 14, the tools' font.
constexpr FormFont kToolFormFont{14, FW_NORMAL, L"Verdana"};

class CFormView : public CContentView {
public:
    HWND Control(int id) const { return GetDlgItem(hwnd(), id); }
    // The control of the table's row `row` (for rows without an id).
    HWND ControlAt(size_t row) const { return row < controls_.size() ? controls_[row] : nullptr; }
    // The text of control `id`.
    std::wstring Text(int id) const;

protected:
    // The tables must outlive the view (static tables).
    CFormView(ContentKind kind, std::span<const FormControl> controls, std::span<const FormLabel> labels,
              FormFont font, CDocEntry entry = {});

    // After the table's controls are made; false fails the creation.
    virtual bool OnCreateForm() { return true; }
    // After the table's controls are placed for a new size.
    virtual void OnLayout(int cx, int cy) {}
    // The whole client area; the default fills it with the face colour and
    // paints the labels.
    virtual void OnPaint(HDC dc, const RECT& client);
    // A button of the form was clicked; the default takes "Cancel".
    virtual void OnButton(int id);
    // "Cancel": the default closes the tab.
    virtual void OnCancel() { CloseTab(); }
    // The window's DPI changed: the form's font is made anew and given to the
    // table's controls, then this, then the layout; make what else depends on
    // the DPI here.
    virtual void OnDpiChangedForm() {}
    // The window is going: stop what works for it.
    virtual void OnDestroyForm() {}
    // Whether the background is erased (by the window class) before painting.
    virtual bool ErasesBackground() const { return false; }

    void CloseTab() { CloseViewTab(*this); }
    void PaintLabels(HDC dc, const RECT& client) const;
    HFONT Font() const { return font_.Get(); }
    // A length written at 96 DPI, in this window's pixels.
    int Scaled(int length96) const;
    int Dpi() const;
    // The pixel width of text in the form's font.
    int TextWidth(const std::wstring& text) const;

    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    bool OnCreate();
    void OnSize(int cx, int cy);
    void MakeFont();
    void OnDpiChanged();

    std::span<const FormControl> table_;
    std::span<const FormLabel> labels_;
    FormFont fontSpec_;
    CFontHandle font_;
    std::vector<HWND> controls_;
};
