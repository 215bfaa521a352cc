// Caret, selection and scrolling rules of the hex control.
#include "hexnav.h"

#include <algorithm>
#include <utility>

namespace {

uint64_t BytesPerLine(const HexNavState& st) { return uint64_t(std::max(st.layout.bytesPerLine, 1)); }
uint64_t Rows(const HexNavState& st) { return uint64_t(std::max(st.layout.rows, 0)); }
uint64_t LineOf(const HexNavState& st, uint64_t offset) { return offset / BytesPerLine(st); }
bool HexArea(const HexNavState& st) { return st.activeArea != 2; }

void Hover(HexNavActions& a, uint64_t offset) {
    a.hover = true;
    a.hoverOffset = offset;
}

// One step of the scroll bar, as the control's WM_VSCROLL runs it.
void ScrollStep(HexNavState& st, HexNavActions& a, HexScroll action, uint64_t trackPos = 0,
                uint64_t trackMax = 0, uint64_t trackPage = 0) {
    st.layout.topLine = ScrolledTop(st.layout, int(action), trackPos, trackMax, trackPage);
    a.scrolled = a.repaint = true;
    ++a.scrollNotes;
}

// A top line set directly (Home, End, the caret following Right): no notification.
void SetTop(HexNavState& st, HexNavActions& a, uint64_t top) {
    st.layout.topLine = top;
    a.scrolled = a.repaint = true;
}

// The last line at the bottom, unless it is on the page already.
uint64_t EndTop(const HexNavState& st) {
    const HexLayout& l = st.layout;
    const uint64_t lastLine = l.lineCount ? l.lineCount - 1 : 0;
    const bool visible = lastLine >= l.topLine && lastLine < l.topLine + Rows(st);
    return visible ? l.topLine : MaxTopLine(l);
}

// Brings the line of an offset onto the page when a step left it off: the
// byte a notification points at must be on the page.
void KeepOnPage(HexNavState& st, HexNavActions& a, uint64_t offset) {
    const uint64_t rows = Rows(st);
    if (rows == 0) return;
    const uint64_t line = LineOf(st, offset);
    const uint64_t top = st.layout.topLine;
    if (line >= top && line < top + rows) return;
    st.layout.topLine = line < top ? line : line - rows + 1;
    a.scrolled = a.repaint = true;
    if (a.scrollNotes == 0) a.scrollNotes = 1;
}

void CaretLeft(HexNavState& st, HexNavActions& a) {
    HexSelection& s = st.selection;
    if (s.start == 0) {
        s = {1, 0, 0, 0};
    } else if (HexArea(st) && s.mode == 2) {
        s.end = s.start;  // the first digit of the same byte
        s.mode = 1;
    } else {
        s.start -= 1;
        if (HexArea(st)) s.mode = 2;  // the last digit of the previous byte
        s.end = s.start;
    }
    // Leaving the page at its top-left corner: the view follows, as for Up.
    if (LineOf(st, s.start) < st.layout.topLine) ScrollStep(st, a, HexScroll::LineUp);
}

// The selection ends of a finished gesture: ordered, and at most the size.
void FinishGesture(HexNavState& st, HexNavActions& a, uint64_t end) {
    HexSelection& s = st.selection;
    const uint64_t size = st.size;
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
    a.repaint = true;
    a.selectionChanged = true;
}

HexNavActions ShiftKey(HexNavState& st, HexNavKey key) {
    HexNavActions a;
    HexSelection& s = st.selection;
    const uint64_t size = st.size;
    if (size == 0) return a;
    const uint64_t b = BytesPerLine(st);
    const uint64_t page = Rows(st) * b;
    const uint64_t last = size - 1;
    // From the append position one step left is the last byte.
    uint64_t end = std::min(s.end, size);
    uint32_t mode = 3;
    switch (key) {
    case HexNavKey::Left:
        end = end > 0 ? end - 1 : 0;
        break;
    case HexNavKey::Right:
        if (end + 1 > last) {
            end = last;
            mode = 1;  // the end cannot pass the data
        } else {
            end += 1;
        }
        break;
    case HexNavKey::Up:
        if (end >= b) end -= b;
        if (LineOf(st, end) < st.layout.topLine) ScrollStep(st, a, HexScroll::LineUp);
        break;
    case HexNavKey::Down:
        end = std::min(end + b, last);
        if (LineOf(st, end) + 1 >= st.layout.topLine + Rows(st)) ScrollStep(st, a, HexScroll::LineDown);
        break;
    case HexNavKey::PageUp:
        end = end > page ? end - page : 0;
        ScrollStep(st, a, HexScroll::PageUp);
        break;
    case HexNavKey::PageDown:
        end = std::min(end + page, last);
        ScrollStep(st, a, HexScroll::PageDown);
        break;
    case HexNavKey::Home:
        end = 0;
        SetTop(st, a, 0);
        break;
    case HexNavKey::End:
        end = last;
        SetTop(st, a, EndTop(st));
        break;
    default:
        return a;
    }
    KeepOnPage(st, a, end);
    // The step then runs as a drag to the new end.
    if (st.activeArea == 0) st.activeArea = 1;
    s.mode = mode;
    if (end != s.start || end != s.end) s.mode = 3;
    s.end = end;
    st.shiftGesture = true;
    a.repaint = true;
    Hover(a, end);
    return a;
}

}  // namespace

HexNavActions HexNavCaretRight(HexNavState& st) {
    HexNavActions a;
    HexSelection& s = st.selection;
    const uint64_t size = st.size;
    if (s.start + 1 > size) {
        s.mode = 1;
        s.start = s.end = size;
        return a;
    }
    if (HexArea(st) && s.mode == 1) {
        s.start = s.end;  // the second digit
        s.mode = 2;
    } else {
        s.start = s.end + 1;
        if (HexArea(st)) s.mode = 1;
        s.end = s.start;
    }
    if (s.start >= size) {
        // No digit and no character behind the data: the append position.
        s.start = s.end = size;
        s.mode = 1;
    }
    const uint64_t b = BytesPerLine(st);
    const uint64_t top = st.layout.topLine;
    const uint64_t pageEnd = (top + Rows(st)) * b;
    if (pageEnd >= 2 && s.start > pageEnd - 2 && top < MaxTopLine(st.layout)) SetTop(st, a, top + 1);
    return a;
}

HexNavActions HexNavKeyDown(HexNavState& st, HexNavKey key, bool shift, bool ctrl) {
    HexNavActions a;
    if (!st.open || ctrl) return a;
    if (shift && key != HexNavKey::Delete && key != HexNavKey::Backspace) return ShiftKey(st, key);
    HexSelection& s = st.selection;
    const uint64_t b = BytesPerLine(st);
    const uint64_t size = st.size;
    switch (key) {
    case HexNavKey::Left:
        CaretLeft(st, a);
        break;
    case HexNavKey::Right: {
        const bool atAppend = s.start + 1 > size;
        a = HexNavCaretRight(st);
        if (atAppend) return a;  // the caret stays: nothing to paint or report
        break;
    }
    case HexNavKey::Up:
        if (HexArea(st) && s.mode == 3) s.mode = 1;
        if (s.start < b) break;
        s.start = s.end = s.start - b;
        if (LineOf(st, s.start) < st.layout.topLine) ScrollStep(st, a, HexScroll::LineUp);
        break;
    case HexNavKey::Down:
        if (HexArea(st) && s.mode == 3) s.mode = 2;
        s.start = s.end = s.end + b;
        if (s.start > size) {
            s.start = s.end = size;
            s.mode = 1;
        }
        if (LineOf(st, s.start) >= st.layout.topLine + Rows(st)) ScrollStep(st, a, HexScroll::LineDown);
        break;
    case HexNavKey::PageUp:
        ScrollStep(st, a, HexScroll::PageUp);
        return a;
    case HexNavKey::PageDown:
        ScrollStep(st, a, HexScroll::PageDown);
        return a;
    case HexNavKey::Home:
        SetTop(st, a, 0);
        return a;
    case HexNavKey::End:
        SetTop(st, a, EndTop(st));
        return a;
    case HexNavKey::Delete: {
        if (size == 0 || s.end + 1 > size) return a;
        const uint64_t low = std::min(s.start, s.end), high = std::min(std::max(s.start, s.end), size - 1);
        a.zeroOffset = low;
        a.zeroCount = high - low + 1;
        // Ordered first, so that the caret lands behind the zeroed bytes.
        s.start = low;
        s.end = high;
        s.mode = 2;
        const HexNavActions moved = HexNavCaretRight(st);
        a.scrolled = moved.scrolled;
        a.repaint = true;
        return a;
    }
    case HexNavKey::Backspace:
        if (s.end > s.start) return a;  // not with a range
        if (s.start < size) {
            a.zeroOffset = s.start;
            a.zeroCount = 1;
        }
        s.mode = 1;
        CaretLeft(st, a);
        a.repaint = true;
        return a;
    }
    a.repaint = true;
    Hover(a, s.start);
    return a;
}

HexNavActions HexNavShiftUp(HexNavState& st) {
    HexNavActions a;
    if (!st.open || !st.shiftGesture) return a;
    st.shiftGesture = false;
    FinishGesture(st, a, st.selection.end);
    return a;
}

HexNavActions HexNavButtonDown(HexNavState& st, int x, int y) {
    HexNavActions a;
    if (!st.open) return a;
    a.repaint = true;
    HexSelection& s = st.selection;
    if (st.size == 0) {
        s = {1, 0, 0, 0};
        return a;
    }
    const HexHit hit = HitTest(st.layout, x, y, st.cellWidth, st.cellHeight, false);
    st.activeArea = hit.area;
    s.mode = hit.mode;
    if (hit.offset < st.size) {
        s.start = s.end = hit.offset;
    } else {
        // A click outside the data puts the caret at the append position.
        s.mode = 1;
        s.start = s.end = st.size;
    }
    return a;
}

HexNavActions HexNavMouseMove(HexNavState& st, int x, int y, bool leftButton) {
    HexNavActions a;
    if (!st.open) return a;
    HexSelection& s = st.selection;
    if (st.size == 0) {
        s = {1, 0, 0, 0};
        a.repaint = true;
        return a;
    }
    uint64_t hovered = HitTest(st.layout, x, y, st.cellWidth, st.cellHeight, true).offset;
    Hover(a, hovered);
    if (!leftButton || hovered >= st.size) return a;
    hovered = std::max(hovered, st.layout.TopOffset());
    if (hovered != s.start || hovered != s.end) s.mode = 3;
    if (st.activeArea == 0) return a;
    // Dragging near the top or bottom edge scrolls one line per move.
    if (y < 10 && st.layout.topLine > 0)
        ScrollStep(st, a, HexScroll::LineUp);
    else if (y > st.clientHeight - 10)
        ScrollStep(st, a, HexScroll::LineDown);
    s.end = hovered;
    a.repaint = true;
    return a;
}

HexNavActions HexNavButtonUp(HexNavState& st, int x, int y) {
    HexNavActions a;
    if (!st.open) return a;
    FinishGesture(st, a, HitTest(st.layout, x, y, st.cellWidth, st.cellHeight, true).offset);
    return a;
}

HexNavActions HexNavWheel(HexNavState& st, int delta) {
    HexNavActions a;
    if (!st.open) return a;
    for (int i = 0; i < 3; ++i) ScrollStep(st, a, delta > 0 ? HexScroll::LineUp : HexScroll::LineDown);
    return a;
}

HexNavActions HexNavScroll(HexNavState& st, int action, uint64_t trackPos, uint64_t trackMax,
                           uint64_t trackPage) {
    HexNavActions a;
    if (!st.open) return a;
    ScrollStep(st, a, HexScroll(action), trackPos, trackMax, trackPage);
    return a;
}
