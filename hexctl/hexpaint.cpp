// Font, layout, painting and the caret of the hex control. Everything is
// drawn into the class DC; only the visible page is read and formatted.
#include "hexcontrol.h"

#include "dpi.h"
#include "handles.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The set picks the colours PaintRange draws with. kDifferent never reaches ColorsOf: PaintRange
// turns it into kChanged with the difference colour in place of the changed colour.
enum ColorSet { kNormal, kActive, kSelected, kChanged, kDifferent };

struct AreaColors {
    COLORREF hexText, hexBk, charText, charBk;
};

// changed matters only for kChanged, which replaces the text colour in both areas and keeps the
// normal backgrounds. A set without a case of its own gets the normal colours.
AreaColors ColorsOf(const HexColors& c, COLORREF changed, int set) {
    const uint32_t* v = c.colors;
    switch (set) {
    case kChanged:
        return {changed, v[kClrBk], changed, v[kClrRightBk]};
    case kActive:
        return {v[kClrActiveText], v[kClrActiveBk], v[kClrRightActiveText], v[kClrRightActiveBk]};
    case kSelected:
        return {v[kClrSelText], v[kClrSelBk], v[kClrRightSelText], v[kClrRightSelBk]};
    default:
        return {v[kClrText], v[kClrBk], v[kClrRightText], v[kClrRightBk]};
    }
}

// Moves the DC's origin to where the page starts (below the header, the
// lines scrolled sideways) while a paint runs; the class DC keeps no origin
// between paints, so whoever else draws or reads it sees the window's.
class CPageOrigin {
public:
    // The origin is set absolutely, not added to the one in force. PaintRange can therefore open
    // its own while PaintPage still holds one: the shift does not double, and the destructor puts
    // PaintPage's origin back.
    CPageOrigin(HDC dc, int x, int y) : dc_(dc) { SetViewportOrgEx(dc_, x, y, &previous_); }
    ~CPageOrigin() { SetViewportOrgEx(dc_, previous_.x, previous_.y, nullptr); }
    CPageOrigin(const CPageOrigin&) = delete;
    CPageOrigin& operator=(const CPageOrigin&) = delete;

private:
    HDC dc_;
    POINT previous_{};
};

}  // namespace

// ---- font and layout

void CHexControl::CreateControlFont() {
    // The heights and gaps the host sets are at 96 DPI, as the profile keeps them.
    HFONT font = CreateFontW(ScaleToDpi(fontHeight_, WindowDpi(hwnd_)), 0, 0, 0, fontWeight_, DWORD(fontItalic_), FALSE,
                             FALSE, DWORD(fontCharset_), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, fontFace_.c_str());
    if (!font) return;  // the previous font stays
    // The new font is selected before font_ lets go of the old one, because a GDI font must not be
    // deleted while a DC has it selected. previousFont_ takes only the first object replaced, the
    // one the DC had before any font of the control.
    HGDIOBJ old = SelectObject(dc_, font);
    if (!previousFont_) previousFont_ = old;
    font_.Reset(font);
    MeasureCell();
}

// Measures the cell that all column and row arithmetic rests on. The extra spacing is set to 0
// first, since the text extent would include it, and is then added once: an "A" 8 pixels wide with
// a scaled extra of 2 gives a cell of 10. If measuring fails, the previous cell size stays.
void CHexControl::MeasureCell() {
    SetTextCharacterExtra(dc_, 0);
    SIZE extent{};
    if (GetTextExtentPoint32W(dc_, L"A", 1, &extent) && extent.cx > 0 && extent.cy > 0) {
        cellWidth_ = extent.cx + ScaleToDpi(charExtra_, WindowDpi(hwnd_));
        cellHeight_ = extent.cy;
    }
    // The DC needs the same extra that went into cellWidth_. Otherwise the characters of a long
    // TextOutA run would drift away from positions computed as column * cellWidth_.
    SetTextCharacterExtra(dc_, ScaleToDpi(charExtra_, WindowDpi(hwnd_)));
}

// Stores one font property and returns its previous value. An unchanged italic or character set
// returns early, without a new font or a repaint; the other properties go through the whole update
// even when the value is the same.
LRESULT CHexControl::OnFontSetter(UINT msg, LPARAM value) {
    LRESULT previous = 0;
    bool recreate = true;
    switch (msg) {
    case HXM_SETFONTHEIGHT:
        previous = std::exchange(fontHeight_, int(value));
        break;
    case HXM_SETFONTWEIGHT:
        previous = std::exchange(fontWeight_, int(value));
        break;
    case HXM_SETITALIC:
        previous = fontItalic_;
        if (previous == (value ? 1 : 0)) return previous;
        fontItalic_ = value ? 1 : 0;
        break;
    case HXM_SETCHARSET:
        previous = fontCharset_;
        if (previous == int(value)) return previous;
        fontCharset_ = int(value);
        break;
    case HXM_SETCHAREXTRA:
        previous = std::exchange(charExtra_, int(value));
        // Spacing belongs to the DC and not to the font, so measuring the cell again is enough.
        recreate = false;
        break;
    }
    if (recreate)
        CreateControlFont();
    else
        MeasureCell();
    // A new cell size changes how many rows and bytes fit, so the layout is recomputed; Relayout
    // also repaints.
    Relayout();
    return previous;
}

void CHexControl::UpdateScrollBar(bool) {
    const uint64_t divisor = std::max<uint64_t>(layout_.scrollDivisor, 1);
    SCROLLINFO info{sizeof info};
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = int(layout_.lineCount ? (layout_.lineCount - 1) / divisor : 0);
    info.nPage = UINT(uint64_t(std::max(layout_.rows, 0)) / divisor);
    info.nPos = int(layout_.topLine / divisor);
    SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
}

void CHexControl::UpdateHorizontalBar() {
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Only a fixed line length can be wider than the window. Width 0 stands for "nothing to
    // scroll" and brings scrollX_ back to 0 below.
    const int width = layout_.fixedBytesPerLine > 0 && HasSource() ? layout_.lineWidth * cellWidth_ : 0;
    // A line of 78 cells of 8 pixels is 624 wide; in a client area of 500 the position can reach
    // 124. The inner max keeps the upper bound from falling below 0, which std::clamp does not
    // allow.
    scrollX_ = std::clamp(scrollX_, 0, std::max(width - int(client.right), 0));
    // Without SIF_DISABLENOSCROLL the bar goes when the lines fit.
    SCROLLINFO info{sizeof info};
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = width > 0 ? width - 1 : 0;
    info.nPage = UINT(std::max(int(client.right), 0));
    info.nPos = scrollX_;
    SetScrollInfo(hwnd_, SB_HORZ, &info, TRUE);
}

LRESULT CHexControl::OnSetLineBytes(LPARAM count) {
    if (count < 0 || count > kMaxFixedBytesPerLine) return ERROR_INVALID_PARAMETER;
    if (layout_.fixedBytesPerLine == int(count)) return 0;
    layout_.fixedBytesPerLine = int(count);
    if (HasSource()) {
        topAnchor_ = layout_.TopOffset();
        anchorLine_ = layout_.topLine;
    }
    Relayout();
    ReportPage();
    return 0;
}

// The message is posted with pointers to members, not to locals, because the receiver reads them
// after this method has returned. A later report or paint may have updated the values by then.
void CHexControl::ReportPage() {
    if (!HasSource()) return;
    topOffset_ = layout_.TopOffset();
    pageBytesReported_ = uint16_t(layout_.BytesPerPage());
    PostMessageW(notify_, HXN_SCROLLED, reinterpret_cast<WPARAM>(&pageBytesReported_),
                 reinterpret_cast<LPARAM>(&topOffset_));
}

void CHexControl::Relayout() {
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (!HasSource()) {
        layout_.offsetDigits = 10;
        layout_.lineCount = 0;
        layout_.topLine = 0;
        // The row count is kept up even without a source; the test covers a cell that has no
        // height yet.
        layout_.rows = cellHeight_ > 0 ? client.bottom / cellHeight_ : 0;
        UpdateHorizontalBar();
        UpdateScrollBar(true);
        FillBackground();
        return;
    }
    // A top set by the host stays on the top line when the line length
    // changes (a window laid out again after its first update), until
    // something else moves the page; otherwise the last byte shown stays.
    const bool anchored = topAnchor_ && layout_.topLine == anchorLine_;
    // The offset column is sized for the largest address shown, base included, and the header's
    // height is taken off before rows are counted.
    RecomputeLayout(layout_, Size(), baseOffset_ + Size(), client.right, client.bottom - HeaderHeight(), cellWidth_,
                    cellHeight_);
    if (anchored) {
        layout_.topLine = std::min(*topAnchor_ / uint64_t(layout_.bytesPerLine), MaxTopLine(layout_));
        // The new line must be recorded, or the next layout would take this move for a scroll and
        // drop the anchor.
        anchorLine_ = layout_.topLine;
    } else {
        topAnchor_.reset();
    }
    UpdateHorizontalBar();
    RECT now{};
    GetClientRect(hwnd_, &now);
    if (now.bottom != client.bottom) return;  // the bar came or went: the relayout that caused did the rest
    UpdateScrollBar(true);
    PaintPage();
}

// ---- painting

void CHexControl::FillBackground() {
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int d = layout_.offsetDigits, b = layout_.bytesPerLine;
    auto fill = [&](int left, int right, COLORREF color) {
        RECT r{left, 0, right, client.bottom};
        CBrushHandle brush(CreateSolidBrush(color));
        FillRect(dc_, &r, brush.Get());
    };
    const int header = HeaderHeight();
    // The strip is filled before the origin moves, so it spans the client area however far the
    // lines are scrolled sideways.
    if (header > 0) {
        RECT strip{0, 0, client.right, header};
        const CBrushHandle brush(CreateSolidBrush(colors_.colors[kClrLeftBk]));
        FillRect(dc_, &strip, brush.Get());
    }
    CPageOrigin origin(dc_, -scrollX_, header);
    // The three areas meet without a gap. With 10 digits, 16 bytes and a line of 78 cells, the
    // offset area ends at cell 11, the hex area covers 11 to 60, and the character area starts at
    // 60, one cell before the first character.
    const int middle = (d + 1) * cellWidth_;
    const int right = (layout_.lineWidth - b - 2) * cellWidth_;
    fill(0, middle, colors_.colors[kClrLeftBk]);
    fill(middle, middle + (3 * b + 1) * cellWidth_, colors_.colors[kClrBk]);
    // The origin lies scrollX_ pixels to the left, so that much is added to reach the window's
    // right edge. The max keeps the rectangle from turning inside out when the area starts beyond
    // that edge.
    fill(right, std::max<int>(client.right + scrollX_, right), colors_.colors[kClrRightBk]);
}

// Reads and formats the visible page into pageBytes_ and pageText_, which the drawing methods then
// use. False means there is nothing to show; the early return leaves pageText_ empty, which
// PaintRange and DrawCaret test before they index it.
bool CHexControl::FormatCurrentPage() {
    const uint64_t size = Size();
    const uint64_t top = layout_.TopOffset();
    const uint64_t perPage = uint64_t(std::max(layout_.BytesPerPage(), 0));
    // Eight spare bytes behind the page, so a host reading a word or dword
    // through the hover pointer at the last byte stays inside the buffer.
    pageBytes_.assign(size_t(perPage) + 8, 0);
    pageDelivered_ = 0;
    pageText_.clear();
    if (!HasSource() || perPage == 0 || size == 0 || top >= size) return false;
    const uint64_t count = std::min(perPage, size - top);
    // Bytes behind a read failure show as unreadable.
    pageDelivered_ = data_.Read(top, pageBytes_.data(), count).bytes;
    return FormatPage(layout_, baseOffset_, size, pageBytes_.data(), pageDelivered_, fontCharset_, pageText_) > 0;
}

// Redraws the part of a byte range that lies on the page, in other colours, from the text already
// formatted. Both ends are inclusive, while pageEnd is exclusive.
void CHexControl::PaintRange(uint64_t first, uint64_t last, int colorSet) {
    const uint64_t b = uint64_t(layout_.bytesPerLine);
    const uint64_t top = layout_.TopOffset();
    const uint64_t pageEnd = top + uint64_t(layout_.BytesPerPage());
    if (first > last || last < top || first >= pageEnd || pageText_.empty()) return;
    first = std::max(first, top);
    last = std::min(last, pageEnd - 1);
    CPageOrigin origin(dc_, -scrollX_, HeaderHeight());
    // Differing bytes are drawn as changed ones, in their own colour.
    const AreaColors colors = colorSet == kDifferent ? ColorsOf(colors_, differenceColor_, kChanged)
                                                     : ColorsOf(colors_, changedColor_, colorSet);
    for (uint64_t line = first / b; line <= last / b; ++line) {
        const int k = int(line - layout_.topLine);
        const int i0 = int(std::max(first, line * b) - line * b);
        const int i1 = int(std::min(last, line * b + b - 1) - line * b);
        const char* text = pageText_.data() + size_t(k) * size_t(layout_.lineWidth);
        const int y = k * cellHeight_;
        SetTextColor(dc_, colors.hexText);
        SetBkColor(dc_, colors.hexBk);
        const int hex = HexColumn(layout_, i0);
        // Pairs are three columns apart, and the space after the last one is left out so that the
        // colour ends with its digits: bytes 4 to 15 take 3 * 11 + 2 = 35 characters.
        TextOutA(dc_, hex * cellWidth_, y, text + hex, 3 * (i1 - i0) + 2);
        SetTextColor(dc_, colors.charText);
        SetBkColor(dc_, colors.charBk);
        const int ch = CharColumn(layout_, i0);
        TextOutA(dc_, ch * cellWidth_, y, text + ch, i1 - i0 + 1);
    }
}

void CHexControl::PaintChanges() {
    if (changedColor_ == kHexNoColor || !data_.IsModified()) return;
    const uint64_t top = layout_.TopOffset();
    // A change has an offset and a length, PaintRange wants an inclusive end: 4 bytes at 32 become
    // 32 to 35.
    for (const HexChange& change : data_.ChangesIn(top, uint64_t(layout_.BytesPerPage())))
        PaintRange(change.offset, change.offset + change.length - 1, kChanged);
}

void CHexControl::PaintSelection() {
    // Equal ends are normally just the caret, which DrawCaret draws; with mode 3 they are a
    // selection of one byte. The ends can be in reverse order while a drag runs backwards.
    if (selection_.mode != 3 && selection_.start == selection_.end) return;
    PaintRange(std::min(selection_.start, selection_.end), std::max(selection_.start, selection_.end), kSelected);
}

// Draws the page in layers: backgrounds, plain text, differences, changes, the first visible mark,
// then the selection. Later layers cover earlier ones, so this order decides which colour a byte
// shows when several apply.
void CHexControl::PaintPage() {
    FillBackground();
    if (!HasSource() || !FormatCurrentPage()) return;
    topOffset_ = layout_.TopOffset();
    if (header_) {
        // The header follows the sideways scroll but stays at the top. Its origin ends with this
        // block, before the one for the lines is set.
        CPageOrigin origin(dc_, -scrollX_, 0);
        const std::string header = FormatColumnHeader(layout_);
        SetTextColor(dc_, colors_.colors[kClrLeftText]);
        SetBkColor(dc_, colors_.colors[kClrLeftBk]);
        TextOutA(dc_, 0, 0, header.data(), int(header.size()));
    }
    CPageOrigin origin(dc_, -scrollX_, HeaderHeight());
    const int d = layout_.offsetDigits;
    const uint64_t b = uint64_t(layout_.bytesPerLine);
    const AreaColors normal = ColorsOf(colors_, changedColor_, kNormal);
    for (int k = 0; k < layout_.rows; ++k) {
        const uint64_t lineStart = (layout_.topLine + uint64_t(k)) * b;
        // FormatPage leaves out lines that start at or beyond the size, so pageText_ has no text
        // for them.
        if (lineStart >= Size()) break;
        const char* text = pageText_.data() + size_t(k) * size_t(layout_.lineWidth);
        const int y = k * cellHeight_;
        SetTextColor(dc_, colors_.colors[kClrLeftText]);
        SetBkColor(dc_, colors_.colors[kClrLeftBk]);
        // The three runs cover the line exactly: with 10 digits and 16 bytes they take characters
        // 0 to 11, 12 to 60 and 61 to 77.
        TextOutA(dc_, 0, y, text, d + 2);
        SetTextColor(dc_, normal.hexText);
        SetBkColor(dc_, normal.hexBk);
        TextOutA(dc_, (d + 2) * cellWidth_, y, text + d + 2, 3 * int(b) + 1);
        SetTextColor(dc_, normal.charText);
        SetBkColor(dc_, normal.charBk);
        const int ch = CharColumn(layout_, 0);
        TextOutA(dc_, ch * cellWidth_, y, text + ch, layout_.lineWidth - ch);
    }
    for (const HexSelection& range : differences_)
        PaintRange(std::min(range.start, range.end), std::max(range.start, range.end), kDifferent);
    PaintChanges();
    // Only the first mark that meets the page is drawn in the active colours.
    const uint64_t pageEnd = topOffset_ + uint64_t(layout_.BytesPerPage());
    for (const HexSelection& mark : marks_) {
        const uint64_t lo = std::min(mark.start, mark.end), hi = std::max(mark.start, mark.end);
        if (hi < topOffset_ || lo >= pageEnd) continue;
        PaintRange(lo, hi, kActive);
        break;
    }
    PaintSelection();
    SetTextColor(dc_, colors_.colors[kClrText]);
    SetBkColor(dc_, colors_.colors[kClrBk]);
    // The bytes under the pointer changed (typing, undo, a replace): the host
    // hears the hover again, so that what it shows of them is current.
    if (hovered_ && hoverOffset_ >= topOffset_ && hoverOffset_ < std::min(pageEnd, Size()) &&
        memcmp(pageBytes_.data() + (hoverOffset_ - topOffset_), hoverBytes_, sizeof hoverBytes_) != 0)
        SendHover(hoverOffset_);
}

// Draws the caret as one character and flips caretPhase_, so repeated calls make it blink: one
// call highlights, the next puts ordinary colours back. Nothing is drawn for a range, for mode 0,
// for mode 3 outside the character area, or when the line is off the page; the phase then stays as
// it is.
void CHexControl::DrawCaret() {
    const HexSelection& s = selection_;
    if (!HasSource() || Size() == 0 || s.mode == 0 || s.start != s.end || (s.mode == 3 && activeArea_ != 2)) return;
    const uint64_t b = uint64_t(layout_.bytesPerLine);
    const uint64_t line = s.start / b;
    if (line < layout_.topLine || line >= layout_.topLine + uint64_t(layout_.rows) || pageText_.empty()) return;
    const int k = int(line - layout_.topLine);
    const int i = int(s.start % b);
    const bool hexArea = activeArea_ != 2;
    // Mode 2 means the second digit. With 10 offset digits and 16 bytes a line, byte 5 has its
    // digits at columns 27 and 28 and its character at 66.
    const int column = hexArea ? HexColumn(layout_, i) + (s.mode == 2 ? 1 : 0) : CharColumn(layout_, i);
    bool inMark = false;
    for (const HexSelection& mark : marks_)
        inMark |= s.start >= std::min(mark.start, mark.end) && s.start <= std::max(mark.start, mark.end);
    COLORREF text, back;
    if (!caretPhase_) {
        // The low bit of GetKeyState is the key's toggle state, not whether it is held down.
        const bool insert = (GetKeyState(VK_INSERT) & 1) != 0;
        text = colors_.colors[kClrSelText];
        back = insert ? colors_.colors[kClrInsertCaret] : colors_.colors[kClrSelBk];
    } else {
        const AreaColors own = ColorsOf(colors_, changedColor_, inMark ? kActive : kNormal);
        text = hexArea ? own.hexText : own.charText;
        back = hexArea ? own.hexBk : own.charBk;
    }
    CPageOrigin origin(dc_, -scrollX_, HeaderHeight());
    const COLORREF oldText = SetTextColor(dc_, text);
    const COLORREF oldBack = SetBkColor(dc_, back);
    const char* lineText = pageText_.data() + size_t(k) * size_t(layout_.lineWidth);
    TextOutA(dc_, column * cellWidth_, k * cellHeight_, lineText + column, 1);
    caretPhase_ = !caretPhase_;
    SetTextColor(dc_, oldText);
    SetBkColor(dc_, oldBack);
}

// Replaces the whole list of differing ranges with a copy, so the host's array is needed only
// during the call. A count of 0 clears the list and allows a null array. When memory runs out the
// list ends up empty, but the colour is still taken and the page repainted.
LRESULT CHexControl::OnSetDifferences(const HexDifferences* differences) {
    if (!differences || (differences->count && !differences->ranges)) return ERROR_INVALID_PARAMETER;
    LRESULT result = 0;
    try {
        differences_.assign(differences->ranges, differences->ranges + differences->count);
    } catch (const std::bad_alloc&) {
        differences_.clear();
        result = ERROR_NOT_ENOUGH_MEMORY;
    }
    differenceColor_ = differences->color;
    PaintPage();
    return result;
}

LRESULT CHexControl::OnSetTop(const uint64_t* offset) {
    if (!offset) return ERROR_INVALID_PARAMETER;
    if (data_.kind() != HexSourceKind::Ram && (*offset < baseOffset_ || *offset - baseOffset_ > Size()))
        return ERROR_INVALID_PARAMETER;
    layout_.topLine = std::min(*offset / uint64_t(layout_.bytesPerLine), MaxTopLine(layout_));
    // The exact byte is kept beside the line it led to. Relayout compares topLine with anchorLine_
    // to tell whether the page has moved since, and only then gives up the anchor.
    topAnchor_ = *offset;
    anchorLine_ = layout_.topLine;
    UpdateScrollBar(true);
    PaintPage();
    return 0;
}
