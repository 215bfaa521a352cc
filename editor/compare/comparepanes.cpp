// The compare view's two panes kept together: their tops, their carets and
// Go To Offset, and the differing bytes coloured on their pages.
#include "compareview.h"

#include "gotodialogs.h"
#include "hexctl.h"

#include <algorithm>

namespace {

bool SameSelection(const HexSelection& a, const HexSelection& b) {
    return a.mode == b.mode && a.start == b.start && a.end == b.end;
}

}  // namespace

uint64_t CCompareView::Corresponding(int side, uint64_t offset) const {
    const int other = 1 - side;
    // The shift after the last difference that ends at or before the offset.
    int64_t shift = int64_t(origin_[other]) - int64_t(origin_[side]);
    auto end = [side](const CompareDifference& d) {
        return side == kCompareFirst ? d.firstOffset + d.firstLength : d.secondOffset + d.secondLength;
    };
    auto it = std::upper_bound(rows_.begin(), rows_.end(), offset,
                               [&](uint64_t at, const CompareDifference& d) { return at < end(d); });
    if (it != rows_.begin()) {
        const CompareDifference& d = *std::prev(it);
        shift = side == kCompareFirst ? int64_t(d.secondOffset + d.secondLength) - int64_t(d.firstOffset + d.firstLength)
                                      : int64_t(d.firstOffset + d.firstLength) - int64_t(d.secondOffset + d.secondLength);
    }
    const int64_t mapped = int64_t(offset) + shift;
    return mapped < 0 ? 0 : uint64_t(mapped);
}

void CCompareView::OnScrolled() {
    if (!item_) return;
    uint64_t tops[2] = {0, 0};
    for (int side = 0; side < 2; ++side) SendMessageW(Pane(side), HXM_GETTOP, 0, reinterpret_cast<LPARAM>(&tops[side]));
    // The pane whose top is not the one last agreed on was moved.
    for (int side = 0; side < 2; ++side) {
        if (tops[side] == tops_[side]) continue;
        const int other = 1 - side;
        // Past the other's end its last page shows.
        uint64_t target = std::min(Corresponding(side, tops[side]), PaneSize(other));
        if (target != tops[other]) {
            SendMessageW(Pane(other), HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&target));
            SendMessageW(Pane(other), HXM_GETTOP, 0, reinterpret_cast<LPARAM>(&tops[other]));
        }
        break;
    }
    tops_[0] = tops[0];
    tops_[1] = tops[1];
    ColourPages();
}

uint64_t CCompareView::PaneSize(int side) const {
    uint64_t size = 0;
    SendMessageW(Pane(side), HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size;
}

int CCompareView::FocusedSide() const {
    return GetFocus() == Pane(kCompareSecond) ? kCompareSecond : kCompareFirst;
}

void CCompareView::OnCaret() {
    if (!item_) return;
    // Only a pane whose selection is not the one last agreed on has moved:
    // the follower's own notification finds its selection agreed on. When
    // both moved, the one with the focus leads.
    const int focused = FocusedSide();
    for (int side : {focused, 1 - focused}) {
        HexSelection now{};
        SendMessageW(Pane(side), HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&now));
        if (!SameSelection(now, carets_[side])) return FollowCaret(side, now);
    }
}

void CCompareView::FollowCaret(int side, const HexSelection& selection) {
    const int other = 1 - side;
    const uint64_t at = Corresponding(side, selection.start);
    // The corresponding byte selected: a pane without the focus draws no caret.
    HexSelection caret{3, 0, at, at};
    SendMessageW(Pane(other), HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    carets_[side] = selection;
    // As the pane holds it (cut to its size).
    SendMessageW(Pane(other), HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&carets_[other]));
    ShowCaret(other);
    ColourPages();
}

void CCompareView::ShowCaret(int side) {
    const int other = 1 - side;
    uint64_t tops[2] = {0, 0};
    for (int s = 0; s < 2; ++s) SendMessageW(Pane(s), HXM_GETTOP, 0, reinterpret_cast<LPARAM>(&tops[s]));
    uint16_t pageBytes = 0, lineBytes = 0;
    SendMessageW(Pane(side), HXM_GETPAGEBYTES, 0, reinterpret_cast<LPARAM>(&pageBytes));
    SendMessageW(Pane(side), HXM_GETLINEBYTES, 0, reinterpret_cast<LPARAM>(&lineBytes));
    // Where the scroll sync puts the page; inside an insertion or deletion
    // the caret may lie off it, and the page moves on to the nearest line
    // that shows it.
    uint64_t top = std::min(Corresponding(other, tops[other]), PaneSize(side));
    if (lineBytes) {
        const uint64_t caret = carets_[side].start;
        const uint64_t caretLine = caret - caret % lineBytes;
        top -= top % lineBytes;
        if (caret < top) top = caretLine;
        else if (pageBytes >= lineBytes && caret >= top + pageBytes) top = caretLine - (pageBytes - lineBytes);
    }
    if (top != tops[side]) {
        SendMessageW(Pane(side), HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
        SendMessageW(Pane(side), HXM_GETTOP, 0, reinterpret_cast<LPARAM>(&tops[side]));
    }
    tops_[0] = tops[0];
    tops_[1] = tops[1];
}

void CCompareView::GoToOffset() {
    if (!item_) return;
    const int side = FocusedSide();
    HWND pane = Pane(side);
    uint64_t top = 0;
    SendMessageW(pane, HXM_GETTOP, 0, reinterpret_cast<LPARAM>(&top));
    CGoToOffsetDialog dialog(hwnd(), PaneSize(side), top);
    if (dialog.DoModal() != IDOK) return;
    // As an editor does it; the other pane follows the caret.
    HexSelection selection{3, 0, dialog.outcome().start, dialog.outcome().end};
    SendMessageW(pane, HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    uint64_t at = selection.start;
    SendMessageW(pane, HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&at));
    // HXM_SETTOP tells nothing; the other page follows now, its caret when
    // the pane tells its selection.
    OnScrolled();
}

void CCompareView::ScrollFocusedPane(bool toEnd) {
    const int side = FocusedSide();
    uint64_t top = toEnd ? PaneSize(side) : 0;
    SendMessageW(Pane(side), HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
    OnScrolled();
}

std::vector<HexSelection> CCompareView::PageDifferences(int side) const {
    std::vector<HexSelection> ranges;
    uint16_t pageBytes = 0;
    SendMessageW(Pane(side), HXM_GETPAGEBYTES, 0, reinterpret_cast<LPARAM>(&pageBytes));
    const uint64_t top = tops_[side];
    const uint64_t start = origin_[side];
    // Only what the comparison covers is coloured.
    const uint64_t from = std::max(top, start), to = std::min(top + pageBytes, start + size_[side]);
    if (from >= to) return ranges;
    auto add = [&](uint64_t first, uint64_t last) {
        if (!ranges.empty() && ranges.back().end + 1 == first) ranges.back().end = last;
        else ranges.push_back({3, 0, first, last});
    };
    if (!item_->resync) {
        // Same offsets: the page's bytes against the other side's, whatever
        // the list holds (it may be cut, or still filling).
        const int other = 1 - side;
        const uint64_t count = to - from;
        std::vector<uint8_t> mine(count), theirs(count);
        HexDataBlock block{count, HexSourceKind::Memory, 0, from, mine.data()};
        SendMessageW(Pane(side), HXM_READ, 0, reinterpret_cast<LPARAM>(&block));
        const uint64_t otherFrom = from - start + origin_[other];
        const uint64_t otherEnd = origin_[other] + size_[other];
        uint64_t otherCount = otherFrom < otherEnd ? std::min(count, otherEnd - otherFrom) : 0;
        if (otherCount) {
            HexDataBlock theirBlock{otherCount, HexSourceKind::Memory, 0, otherFrom, theirs.data()};
            SendMessageW(Pane(other), HXM_READ, 0, reinterpret_cast<LPARAM>(&theirBlock));
            otherCount = theirBlock.count;
        }
        for (uint64_t i = 0; i < count && i < block.count; ++i)
            if (i >= otherCount || mine[i] != theirs[i]) add(from + i, from + i);
        return ranges;
    }
    // With insertions and deletions: the rows of the list that meet the page.
    auto offset = [side](const CompareDifference& d) { return side == kCompareFirst ? d.firstOffset : d.secondOffset; };
    auto length = [side](const CompareDifference& d) { return side == kCompareFirst ? d.firstLength : d.secondLength; };
    auto it = std::lower_bound(rows_.begin(), rows_.end(), from, [&](const CompareDifference& d, uint64_t at) {
        return offset(d) + length(d) <= at;
    });
    for (; it != rows_.end() && offset(*it) < to; ++it)
        if (length(*it)) add(std::max(offset(*it), from), std::min(offset(*it) + length(*it), to) - 1);
    return ranges;
}

void CCompareView::ColourPages() {
    if (!item_) return;
    for (int side = 0; side < 2; ++side) {
        const std::vector<HexSelection> ranges = PageDifferences(side);
        const HexDifferences differences{colors_.different, uint32_t(ranges.size()), ranges.data()};
        SendMessageW(Pane(side), HXM_SETDIFFERENCES, 0, reinterpret_cast<LPARAM>(&differences));
    }
}
