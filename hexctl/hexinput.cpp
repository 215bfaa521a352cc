// Keys, mouse, wheel and scroll bar: moving the caret, selecting and
// scrolling. A gesture (button or shift held) ends with the selection
// ordered and HXN_SELCHANGED posted to the parent.
#include "hexcontrol.h"

#include <algorithm>

namespace {
bool KeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }
}  // namespace

void CHexControl::SendHover(uint64_t offset) {
    hoverOffset_ = offset;
    const uint64_t top = layout_.TopOffset();
    size_t index = offset >= top ? size_t(std::min<uint64_t>(offset - top, pageBytes_.empty() ? 0 : pageBytes_.size() - 1)) : 0;
    if (pageBytes_.empty()) pageBytes_.assign(8, 0);
    SendMessageW(notify_, HXN_HOVER, reinterpret_cast<WPARAM>(pageBytes_.data() + index),
                 reinterpret_cast<LPARAM>(&hoverOffset_));
}

void CHexControl::ScrollToTop(uint64_t top, bool notify) {
    layout_.topLine = std::min(top, std::max(MaxTopLine(layout_), uint64_t(0)));
    UpdateScrollBar(true);
    PaintPage();
    topOffset_ = layout_.TopOffset();
    if (notify) {
        pageBytesReported_ = uint16_t(layout_.BytesPerPage());
        PostMessageW(notify_, HXN_SCROLLED, reinterpret_cast<WPARAM>(&pageBytesReported_),
                     reinterpret_cast<LPARAM>(&topOffset_));
    }
}

void CHexControl::OnVScroll(int action) {
    if (!HasSource()) return;
    SCROLLINFO info{sizeof info};
    info.fMask = SIF_ALL;
    GetScrollInfo(hwnd_, SB_VERT, &info);
    const uint64_t top = ScrolledTop(layout_, action, uint64_t(std::max(info.nTrackPos, 0)),
                                     uint64_t(std::max(info.nMax, 0)), info.nPage);
    ScrollToTop(top, true);
}

// ---- keys

void CHexControl::MoveLeft() {
    HexSelection& s = selection_;
    const bool hexArea = activeArea_ != 2;
    if (s.start == 0 && !(hexArea && s.mode == 2)) {
        s = {1, 0, 0, 0};
    } else if (hexArea && s.mode == 2) {
        s.end = s.start;
        s.mode = 1;
    } else if (hexArea) {
        s.start -= 1;
        s.mode = 2;
        s.end = s.start;
    } else {
        s.start -= 1;
        s.end = s.start;
    }
}

void CHexControl::MoveRight() {
    HexSelection& s = selection_;
    const uint64_t size = Size();
    const bool hexArea = activeArea_ != 2;
    if (s.start + 1 > size) {
        s.mode = 1;
        s.start = s.end = size;
        return;
    }
    if (hexArea && s.mode == 1) {
        s.start = s.end;
        s.mode = 2;
    } else if (hexArea) {
        s.start = s.end + 1;
        s.mode = 1;
        s.end = s.start;
    } else {
        s.start = s.end + 1;
        s.end = s.start;
    }
    const uint64_t b = uint64_t(layout_.bytesPerLine);
    const uint64_t lastShown = (layout_.topLine + uint64_t(layout_.rows)) * b;
    if (lastShown >= 2 && s.start > lastShown - 2 && layout_.topLine < MaxTopLine(layout_))
        ScrollToTop(layout_.topLine + 1, false);
}

void CHexControl::OnKeyDown(UINT key) {
    // Ctrl combinations belong to the host's accelerators.
    if (!HasSource() || KeyDown(VK_CONTROL)) return;
    if (KeyDown(VK_SHIFT) && key != VK_DELETE && key != VK_BACK) {
        OnShiftKey(key);
        return;
    }
    HexSelection& s = selection_;
    const uint64_t b = uint64_t(layout_.bytesPerLine);
    const uint64_t size = Size();
    const bool hexArea = activeArea_ != 2;
    bool moved = true;
    switch (key) {
    case VK_LEFT:
        MoveLeft();
        break;
    case VK_RIGHT:
        MoveRight();
        break;
    case VK_UP:
        if (hexArea && s.mode == 3) s.mode = 1;
        if (s.start < b) break;
        s.start = s.end = s.start - b;
        if (s.start / b < layout_.topLine) SendMessageW(hwnd_, WM_VSCROLL, SB_LINEUP, 0);
        break;
    case VK_DOWN:
        if (hexArea && s.mode == 3) s.mode = 2;
        s.start = s.end = s.end + b;
        if (s.start > size) {
            s.start = s.end = size;
            s.mode = 1;
        }
        if (s.start / b >= layout_.topLine + uint64_t(layout_.rows)) SendMessageW(hwnd_, WM_VSCROLL, SB_LINEDOWN, 0);
        break;
    case VK_PRIOR:
        SendMessageW(hwnd_, WM_VSCROLL, SB_PAGEUP, 0);
        moved = false;
        break;
    case VK_NEXT:
        SendMessageW(hwnd_, WM_VSCROLL, SB_PAGEDOWN, 0);
        moved = false;
        break;
    case VK_HOME:
        ScrollToTop(0, false);
        moved = false;
        break;
    case VK_END:
        ScrollToTop(MaxTopLine(layout_), false);
        moved = false;
        break;
    case VK_DELETE: {
        moved = false;
        if (size == 0 || s.end + 1 > size) break;
        const uint64_t low = std::min(s.start, s.end), count = (std::max(s.start, s.end) - low) + 1;
        if (Record(HexEditOp::Overwrite, low, count, nullptr) != 0) break;
        s.mode = 2;
        MoveRight();
        PaintPage();
        break;
    }
    case VK_BACK:
        moved = false;
        if (s.end > s.start) break;  // not with a range
        if (s.start < size && Record(HexEditOp::Overwrite, s.start, 1, nullptr) != 0) break;
        s.mode = 1;
        MoveLeft();
        PaintPage();
        break;
    default:
        return;
    }
    if (moved) {
        PaintPage();
        SendHover(s.start);
    }
}

void CHexControl::OnShiftKey(UINT key) {
    HexSelection& s = selection_;
    const uint64_t size = Size();
    if (size == 0) return;
    const uint64_t b = uint64_t(layout_.bytesPerLine);
    const uint64_t page = uint64_t(layout_.rows) * b;
    const uint64_t last = size - 1;
    uint64_t end = std::min(s.end, last);
    switch (key) {
    case VK_LEFT:
        end = end > 0 ? end - 1 : 0;
        break;
    case VK_RIGHT:
        end = std::min(end + 1, last);
        break;
    case VK_UP:
        if (end >= b) end -= b;
        if (end / b < layout_.topLine) SendMessageW(hwnd_, WM_VSCROLL, SB_LINEUP, 0);
        break;
    case VK_DOWN:
        end = std::min(end + b, last);
        if (end / b >= layout_.topLine + uint64_t(layout_.rows)) SendMessageW(hwnd_, WM_VSCROLL, SB_LINEDOWN, 0);
        break;
    case VK_PRIOR:
        end = end > page ? end - page : 0;
        SendMessageW(hwnd_, WM_VSCROLL, SB_PAGEUP, 0);
        break;
    case VK_NEXT:
        end = std::min(end + page, last);
        SendMessageW(hwnd_, WM_VSCROLL, SB_PAGEDOWN, 0);
        break;
    case VK_HOME:
        end = 0;
        ScrollToTop(0, false);
        break;
    case VK_END:
        end = last;
        ScrollToTop(MaxTopLine(layout_), false);
        break;
    default:
        return;
    }
    if (activeArea_ == 0) activeArea_ = 1;
    s.mode = 3;
    s.end = end;
    shiftGesture_ = true;
    PaintPage();
    SendHover(end);
}

void CHexControl::OnKeyUp(UINT key) {
    if (key == VK_SHIFT && shiftGesture_ && HasSource()) {
        shiftGesture_ = false;
        FinishGesture(selection_.end);
    }
}

// ---- mouse

void CHexControl::OnLButtonDown(int x, int y) {
    SetFocus(hwnd_);
    if (!HasSource()) return;
    SetCapture(hwnd_);
    if (Size() == 0) {
        selection_ = {1, 0, 0, 0};
        PaintPage();
        return;
    }
    selection_.mode = 0;
    const HexHit hit = HitTest(layout_, x, y, cellWidth_, cellHeight_, false);
    activeArea_ = hit.area;
    selection_.mode = hit.mode;
    if (hit.offset < Size()) {
        selection_.start = selection_.end = hit.offset;
    } else {
        selection_.mode = 1;
        selection_.start = selection_.end = Size();
    }
    PaintPage();
}

void CHexControl::OnMouseMove(int x, int y, bool leftButton) {
    if (!HasSource()) return;
    if (Size() == 0) {
        selection_ = {1, 0, 0, 0};
        return;
    }
    uint64_t hovered = HitTest(layout_, x, y, cellWidth_, cellHeight_, true).offset;
    SendHover(hovered);
    if (!leftButton || hovered >= Size()) return;
    hovered = std::max(hovered, layout_.TopOffset());
    if (hovered != selection_.start || hovered != selection_.end) selection_.mode = 3;
    if (activeArea_ == 0) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (y < 10 && layout_.topLine > 0)
        SendMessageW(hwnd_, WM_VSCROLL, SB_LINEUP, 0);
    else if (y > client.bottom - 10)
        SendMessageW(hwnd_, WM_VSCROLL, SB_LINEDOWN, 0);
    selection_.end = hovered;
    PaintPage();
}

void CHexControl::OnLButtonUp(int x, int y) {
    if (GetCapture() == hwnd_) ReleaseCapture();
    if (!HasSource()) return;
    FinishGesture(HitTest(layout_, x, y, cellWidth_, cellHeight_, true).offset);
}

void CHexControl::FinishGesture(uint64_t end) {
    const uint64_t size = Size();
    HexSelection& s = selection_;
    if (size == 0) {
        s = {1, 0, 0, 0};
    } else {
        s.end = std::min(end, size);
        if (s.end < s.start) std::swap(s.start, s.end);
        if (!(s.start == size - 1 && s.end == size - 1)) {
            if (s.end >= size) {
                s.end = size;
                s.mode = 1;
            }
            if (s.start >= size) {
                s.start = size;
                s.mode = 1;
            }
        }
    }
    PaintPage();
    PostMessageW(notify_, HXN_SELCHANGED, 0, reinterpret_cast<LPARAM>(&selection_));
}
