// The data inspector's panel beside an editor's hex control: a report list of
// the bytes at the caret read as every row of InspectorRows(), a little- and
// a big-endian column, an edit box over a value for typing a new one, the
// local time of the time rows in a tooltip, and a grip on its left edge that
// changes its width.
#pragma once

#include "inspect.h"
#include "wnd.h"

#include "handles.h"

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CInspectorPanel : public CWnd {
public:
    enum Column { NameColumn, LittleColumn, BigColumn };
    static constexpr int kGrip = 5;  // pixels (at 96 DPI) of the left edge that resize

    // hex is the control whose caret the panel follows; owner gets the
    // message boxes.
    CInspectorPanel(HWND hex, HWND owner);
    ~CInspectorPanel() override;

    [[nodiscard]] bool Create(HWND parent);

    // Called while the grip is dragged (the wanted width) and when it is let go.
    std::function<void(int width)> resizing;
    std::function<void(int width)> resized;

    // Reads at most 16 bytes at the caret (the selection's start) and shows
    // every row of them. Cheap when called again for the same place.
    void Update();
    // One Update posted to the panel until it runs: a run of carets moved
    // before it gives one read. Within kUpdateInterval of the last update it
    // waits for the interval's end, so a held arrow key costs the panel a
    // few updates a second instead of one per line.
    static constexpr unsigned kUpdateInterval = 50;  // milliseconds
    void RequestUpdate();
    bool UpdatePending() const { return updatePending_; }

    // The text shown in a cell (empty past the rows or for the big-endian
    // column of an unordered row).
    std::wstring CellText(int row, Column column) const;
    int RowCount() const { return int(texts_.size()); }
    uint64_t Offset() const { return offset_; }
    // The tooltip of a time row's value: its local time ("" for other rows
    // and values that show no time).
    std::wstring LocalTimeTip(int row, Column column) const;

    // Opens the cell's value for typing (false for the name column or an
    // unordered row's big-endian column).
    bool BeginEdit(int row, Column column);
    HWND EditBox() const { return edit_; }
    bool Editing() const { return editRow_ >= 0; }
    // Enter: writes the typed value's bytes at the caret as one edit; a
    // refused text is said in a message box and the box stays open. True
    // when written.
    bool CommitEdit();
    void CancelEdit();

    // The focused row's value in the current column, as shown, and every row
    // as "name<TAB>little-endian<TAB>big-endian" lines, on the clipboard.
    std::wstring ValueText() const;
    std::wstring AllText() const;
    void CopyValue() const;
    void CopyAll() const;
    // Ctrl+C, Ctrl+V... while the edit box is open go to it.
    void ForwardToEdit(UINT message) const;

    // The row and column that F2, Copy and the context menu act on.
    int CurrentRow() const;
    Column CurrentColumn() const { return column_; }
    void SetCurrent(int row, Column column);

    bool HasFocus() const;
    HWND List() const { return list_; }
    // The fonts and columns for the window's DPI after it changed.
    void ApplyDpi();

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    class CEditBox;
    class CList;

    LRESULT OnNotify(const NMHDR* header);
    void OnContextMenu(POINT screen);
    void Layout();
    void ReadCharset();
    void SetCell(int row, Column column, const std::wstring& text);
    bool ShowsValue(int row, Column column) const;
    void PutOnClipboard(const std::wstring& text) const;
    // The tooltip follows the cell under the pointer.
    void OnListMouseMove(POINT client);
    std::wstring TipForPointer() const;

    HWND hex_;
    HWND owner_;
    HWND list_ = nullptr;
    HWND edit_ = nullptr;
    HWND tip_ = nullptr;
    CFontHandle font_;  // the dialog font at the window's DPI
    std::unique_ptr<CEditBox> editBox_;
    std::unique_ptr<CList> listWnd_;

    InspectorBytes bytes_{};
    uint64_t offset_ = 0;
    bool read_ = false;  // bytes_ and offset_ hold a read
    int charset_ = -1;
    CharsetTable charsetTable_{};
    std::vector<std::array<std::wstring, 3>> texts_;
    Column column_ = LittleColumn;
    int editRow_ = -1;
    Column editColumn_ = LittleColumn;
    bool inBox_ = false;  // a message box of the edit is up
    int tipRow_ = -1;
    int tipColumn_ = -1;
    bool updatePending_ = false;
    uint64_t lastUpdate_ = 0;  // GetTickCount64 of the last update
    bool dragging_ = false;
    int grabX_ = 0;  // where in the grip the drag began
};
