// Keys, mouse, wheel and scroll bar: reads what the user did, runs the
// navigation rules (hexnav.h) and carries out what they answer.
#include "hexcontrol.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns window input into caret, selection and scroll changes. Keys, mouse, wheel and vertical
// scroll bar share one path: NavState() copies the control's state, a HexNav function alters that
// copy and returns the actions, and CarryOut() stores the result, repaints and notifies. Until
// CarryOut() runs, the control's own selection and top line are unchanged, so a refused edit can
// drop the whole step. Sideways scrolling stays outside that path: OnHScroll() and
// ShowCaretColumn() set scrollX_ directly, and the mouse handlers add it to x.
bool KeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

bool NavKey(UINT key, HexNavKey& out) {
    static const struct {
        UINT virtualKey;
        HexNavKey key;
    } kKeys[] = {
        {VK_LEFT, HexNavKey::Left},   {VK_RIGHT, HexNavKey::Right},   {VK_UP, HexNavKey::Up},
        {VK_DOWN, HexNavKey::Down},   {VK_PRIOR, HexNavKey::PageUp},  {VK_NEXT, HexNavKey::PageDown},
        {VK_HOME, HexNavKey::Home},   {VK_END, HexNavKey::End},       {VK_DELETE, HexNavKey::Delete},
        {VK_BACK, HexNavKey::Backspace},
    };
    for (const auto& k : kKeys) {
        if (k.virtualKey != key) continue;
        out = k.key;
        return true;
    }
    return false;
}

}  // namespace

HexNavState CHexControl::NavState() const {
    HexNavState state;
    state.selection = selection_;
    state.activeArea = activeArea_;
    state.layout = layout_;
    state.size = Size();
    state.open = HasSource();
    state.shiftGesture = shiftGesture_;
    state.cellWidth = cellWidth_;
    state.cellHeight = cellHeight_;
    RECT client{};
    GetClientRect(hwnd_, &client);
    // The height below the column header, on the same scale as the y the mouse handlers pass, so
    // the drag test near the bottom edge compares like with like.
    state.clientHeight = client.bottom - HeaderHeight();
    return state;
}

void CHexControl::CarryOut(const HexNavState& next, const HexNavActions& actions) {
    // Zeroing comes first: when Record() returns nonzero, nothing below runs, and caret, top line
    // and gesture stay as they were before the key.
    if (actions.zeroCount && Record(HexEditOp::Overwrite, actions.zeroOffset, actions.zeroCount, nullptr) != 0)
        return;
    selection_ = next.selection;
    activeArea_ = next.activeArea;
    // Only the top line is taken over; the navigation rules change no other layout field.
    layout_.topLine = next.layout.topLine;
    shiftGesture_ = next.shiftGesture;
    if (actions.scrolled) UpdateScrollBar(true);
    if (actions.repaint) PaintPage();
    // Posted messages are read later, so they point at members, not locals. A wheel step asks for
    // three notes, and all three carry the same addresses and the final top.
    for (int i = 0; i < actions.scrollNotes; ++i) {
        topOffset_ = layout_.TopOffset();
        pageBytesReported_ = uint16_t(layout_.BytesPerPage());
        PostMessageW(notify_, HXN_SCROLLED, reinterpret_cast<WPARAM>(&pageBytesReported_),
                     reinterpret_cast<LPARAM>(&topOffset_));
    }
    if (actions.hover) SendHover(actions.hoverOffset);
    if (actions.selectionChanged)
        PostMessageW(notify_, HXN_SELCHANGED, 0, reinterpret_cast<LPARAM>(&selection_));
}

void CHexControl::SendHover(uint64_t offset) {
    hoverOffset_ = offset;
    const uint64_t top = layout_.TopOffset();
    size_t index = offset >= top ? size_t(std::min<uint64_t>(offset - top, pageBytes_.empty() ? 0 : pageBytes_.size() - 1)) : 0;
    if (pageBytes_.empty()) pageBytes_.assign(8, 0);
    hovered_ = true;
    memcpy(hoverBytes_, pageBytes_.data() + index, sizeof hoverBytes_);
    SendMessageW(notify_, HXN_HOVER, reinterpret_cast<WPARAM>(pageBytes_.data() + index),
                 reinterpret_cast<LPARAM>(&hoverOffset_));
}

void CHexControl::ScrollToTop(uint64_t top, bool notify) {
    // A top past the last full page is cut to MaxTopLine(): with 100 lines and 20 rows, 95 becomes
    // 80.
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
    SCROLLINFO info{sizeof info};
    info.fMask = SIF_ALL;
    // GetScrollInfo gives the thumb position in 32 bits, where the scroll message itself holds 16.
    // Negative values become 0 before the unsigned conversion below.
    GetScrollInfo(hwnd_, SB_VERT, &info);
    HexNavState next = NavState();
    const HexNavActions actions = HexNavScroll(next, action, uint64_t(std::max(info.nTrackPos, 0)),
                                               uint64_t(std::max(info.nMax, 0)), info.nPage);
    CarryOut(next, actions);
}

void CHexControl::OnHScroll(int action) {
    SCROLLINFO info{sizeof info};
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(hwnd_, SB_HORZ, &info)) return;
    // Windows stops the thumb at nMax + 1 - nPage: with nMax 799 and a page of 600, last is 200.
    const int page = int(info.nPage), last = std::max(info.nMax + 1 - page, 0);
    int x = scrollX_;
    switch (action) {
    case SB_LINELEFT: x -= cellWidth_; break;
    case SB_LINERIGHT: x += cellWidth_; break;
    case SB_PAGELEFT: x -= page; break;
    case SB_PAGERIGHT: x += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: x = info.nTrackPos; break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = last; break;
    default: return;
    }
    x = std::clamp(x, 0, last);
    if (x == scrollX_) return;
    scrollX_ = x;
    SetScrollPos(hwnd_, SB_HORZ, scrollX_, TRUE);
    PaintPage();
}

// Only the sign of delta counts: each call asks for three line steps, however far the wheel
// turned.
void CHexControl::OnMouseWheel(int delta) {
    HexNavState next = NavState();
    const HexNavActions actions = HexNavWheel(next, delta);
    CarryOut(next, actions);
}

// ---- keys

void CHexControl::MoveRight() {
    HexNavState next = NavState();
    const HexNavActions actions = HexNavCaretRight(next);
    CarryOut(next, actions);
}

void CHexControl::OnKeyDown(UINT key) {
    HexNavKey navKey{};
    if (!NavKey(key, navKey)) return;
    HexNavState next = NavState();
    const HexNavActions actions = HexNavKeyDown(next, navKey, KeyDown(VK_SHIFT), KeyDown(VK_CONTROL));
    CarryOut(next, actions);
    // Must follow CarryOut(), because it reads the stored selection_.end.
    ShowCaretColumn();
}

void CHexControl::ShowCaretColumn() {
    if (layout_.fixedBytesPerLine == 0) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int i = int(selection_.end % uint64_t(layout_.bytesPerLine));
    // With 8 offset digits and 16 bytes per line, byte 5 has its pair at column 25 and its
    // character at column 64. A pair is two cells wide, a character one.
    const int column = activeArea_ == 2 ? CharColumn(layout_, i) : HexColumn(layout_, i);
    const int width = activeArea_ == 2 ? 1 : 2;
    const int x = std::max(0, ScrolledToShow(scrollX_, column * cellWidth_, (column + width) * cellWidth_, client.right));
    if (x == scrollX_) return;
    scrollX_ = x;
    UpdateHorizontalBar();
    PaintPage();
}

void CHexControl::OnKeyUp(UINT key) {
    if (key != VK_SHIFT) return;
    HexNavState next = NavState();
    const HexNavActions actions = HexNavShiftUp(next);
    CarryOut(next, actions);
}

// ---- mouse

void CHexControl::OnLButtonDown(int x, int y) {
    SetFocus(hwnd_);
    // Capture keeps moves and the release coming when the pointer leaves the window, so a drag can
    // go on scrolling and end outside.
    if (HasSource()) SetCapture(hwnd_);
    HexNavState next = NavState();
    const HexNavActions actions = HexNavButtonDown(next, x + scrollX_, y - HeaderHeight());
    CarryOut(next, actions);
}

void CHexControl::OnMouseMove(int x, int y, bool leftButton) {
    HexNavState next = NavState();
    const HexNavActions actions = HexNavMouseMove(next, x + scrollX_, y - HeaderHeight(), leftButton);
    CarryOut(next, actions);
}

void CHexControl::OnLButtonUp(int x, int y) {
    if (GetCapture() == hwnd_) ReleaseCapture();
    HexNavState next = NavState();
    const HexNavActions actions = HexNavButtonUp(next, x + scrollX_, y - HeaderHeight());
    CarryOut(next, actions);
}
