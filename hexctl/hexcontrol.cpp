// Opening sources, the data messages, editing at the caret, undo and redo.
#include "hexcontrol.h"

#include "dpi.h"
#include "hexcolors.h"
#include "hextext.h"
#include "system.h"

#include <windowsx.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <utility>

namespace {

// The C library's text for an error number, ending with a line break.
std::wstring ErrorNumberText(int error) {
    const char* text = strerror(error);
    wchar_t wide[256] = {};
    // Length -1 converts the terminator too. The limit of 255 leaves the last of the 256 zeroed
    // elements untouched, so the array ends in a null even when the text does not fit.
    MultiByteToWideChar(CP_ACP, 0, text ? text : "Unknown error", -1, wide, 255);
    return std::wstring(wide) + L"\n";
}

}  // namespace

CHexControl::CHexControl(HWND hwnd, HexPathBlock* clipboard) : hwnd_(hwnd), clipboard_(clipboard) {
    // The control's own colours until the host sends its block.
    colors_ = HexDefaultColors({GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT),
                                GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)});
}

// The timer, the selected font and the data are let go in OnDestroy, while the window still
// exists; only the members are left to destroy here.
CHexControl::~CHexControl() = default;

// ---- window messages

void CHexControl::NotifyModified() {
    const bool modified = data_.IsModified();
    // Only a change of state is posted: after the first edit, further ones send nothing until the
    // data counts as unmodified again.
    if (modified == modifiedTold_) return;
    modifiedTold_ = modified;
    PostMessageW(notify_, HXN_MODIFIED, modified ? 1 : 0, 0);
}

CHexControl::DataState CHexControl::DataNow() const {
    return {data_.source().get(), data_.EditPosition(), data_.Records().size()};
}

void CHexControl::NotifyCaret() {
    if (caretPosted_ || destroyed_ || !notify_) return;
    const HexSelection& s = selection_;
    if (s.mode == caretTold_.mode && s.start == caretTold_.start && s.end == caretTold_.end && DataNow() == dataTold_)
        return;
    // The flag follows the result of the post. If the queue refuses the message, it stays false
    // and the next call tries again.
    caretPosted_ = PostMessageW(hwnd_, kHexCaretStep, 0, 0) != FALSE;
}

// Runs when the posted step arrives and compares again, because the selection may have gone back
// meanwhile. The flag is cleared first so that a change made while the host handles the message
// can post a new step, and the told state is stored before the send so that such a call compares
// with current values.
void CHexControl::SendCaret() {
    caretPosted_ = false;
    const DataState data = DataNow();
    const HexSelection& s = selection_;
    const bool dataChanged = !(data == dataTold_);
    if (!dataChanged && s.mode == caretTold_.mode && s.start == caretTold_.start && s.end == caretTold_.end) return;
    caretTold_ = selection_;
    dataTold_ = data;
    SendMessageW(notify_, HXN_CARET, dataChanged ? 1 : 0, reinterpret_cast<LPARAM>(&caretTold_));
}

void CHexControl::OnCreate(const CREATESTRUCTW* create) {
    dc_ = GetDC(hwnd_);  // the class DC, kept for the window's life
    notify_ = create ? create->hwndParent : GetParent(hwnd_);
    CreateControlFont();
    SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | WS_CHILD | WS_VSCROLL | WS_TABSTOP);
    // Windows keeps cached frame data, so the style changes above take full effect only with
    // SWP_FRAMECHANGED; the other flags leave place, size and order alone.
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void CHexControl::OnDestroy() {
    // Set before anything is released, so that NotifyCaret posts nothing to a window that is going
    // away.
    destroyed_ = true;
    // A font cannot be deleted while it is selected into a device context, so the earlier one goes
    // back before the control's font is released.
    if (previousFont_) SelectObject(dc_, previousFont_);
    font_.Reset();
    KillTimer(hwnd_, 0);
    marks_.clear();
    data_.Close();
}

LRESULT CHexControl::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        OnCreate(reinterpret_cast<const CREATESTRUCTW*>(lp));
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_SIZE:
        Relayout();
        break;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_.Get());
    case WM_DPICHANGED_AFTERPARENT:
        CreateControlFont();
        Relayout();
        return 0;
    case WM_SETFOCUS:
        SetTimer(hwnd_, 0, 400, nullptr);
        break;
    case WM_KILLFOCUS:
        KillTimer(hwnd_, 0);
        break;
    case WM_ERASEBKGND:
        DefWindowProcW(hwnd_, msg, wp, lp);
        PaintPage();
        return 0;
    case WM_TIMER:
        if (wp == 0) DrawCaret();
        break;
    case WM_KEYDOWN:
        OnKeyDown(UINT(wp));
        break;
    case WM_KEYUP:
        OnKeyUp(UINT(wp));
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), (wp & MK_LBUTTON) != 0);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        break;
    case WM_MOUSEWHEEL:
        OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wp));
        break;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wp));
        break;
    case WM_HSCROLL:
        OnHScroll(LOWORD(wp));
        break;
    case HXM_OPEN:
    case HXM_OPENPATH:
        return lp ? OnOpenPath(reinterpret_cast<const wchar_t*>(lp)) : ERROR_INVALID_PARAMETER;
    case HXM_OPENRANGE:
        return OnOpenRange(reinterpret_cast<const HexPathBlock*>(lp));
    case HXM_OPENMEMORY:
        return OnOpenMemory(reinterpret_cast<const HexDataBlock*>(lp));
    case HXM_READ:
        return OnRead(reinterpret_cast<HexDataBlock*>(lp));
    case HXM_GETDATA:
        return OnGetData(reinterpret_cast<HexDataBlock*>(lp));
    case HXM_GETSIZE:
        return OnGetSize(reinterpret_cast<uint64_t*>(lp));
    case HXM_WRITE:
        return OnWrite(reinterpret_cast<const HexDataBlock*>(lp));
    case HXM_INSERT:
        return OnInsert(wp != 0, reinterpret_cast<const HexDataBlock*>(lp));
    case HXM_DELETE:
        return OnDelete(wp != 0);
    case HXM_ISMODIFIED:
        return data_.IsModified() ? 1 : 0;
    case HXM_GETCHANGES:
        return OnGetChanges(wp, reinterpret_cast<HexChange*>(lp));
    case HXM_CANUNDO:
        return data_.CanUndo() ? 1 : 0;
    case HXM_UNDO:
        return OnUndoRedo(true);
    case HXM_CANREDO:
        return data_.CanRedo() ? 1 : 0;
    case HXM_REDO:
        return OnUndoRedo(false);
    case HXM_APPLYEDITS:
        return OnApplyEdits(wp, reinterpret_cast<const HexEdit*>(lp));
    case HXM_GETSEL:
        if (!lp) return ERROR_INVALID_PARAMETER;
        *reinterpret_cast<HexSelection*>(lp) = selection_;
        return 0;
    case HXM_SETSEL:
        return OnSetSel(wp != 0, reinterpret_cast<const HexSelection*>(lp));
    case HXM_SETTOP:
        return OnSetTop(reinterpret_cast<const uint64_t*>(lp));
    case HXM_GETTOP:
        if (!lp) return ERROR_INVALID_PARAMETER;
        *reinterpret_cast<uint64_t*>(lp) = layout_.TopOffset();
        return 0;
    case HXM_GETPAGEBYTES:
        if (!lp) return ERROR_INVALID_PARAMETER;
        *reinterpret_cast<uint16_t*>(lp) = uint16_t(layout_.BytesPerPage());
        return 0;
    case HXM_GETLINEBYTES:
        if (!lp) return ERROR_INVALID_PARAMETER;
        *reinterpret_cast<uint16_t*>(lp) = uint16_t(layout_.bytesPerLine);
        if (wp) *reinterpret_cast<uint16_t*>(wp) = uint16_t(layout_.offsetDigits);
        return 0;
    case HXM_SETLINEBYTES:
        return OnSetLineBytes(lp);
    case HXM_SETHEADER: {
        const bool previous = std::exchange(header_, lp != 0);
        if (previous != header_) {
            Relayout();
            ReportPage();
        }
        return previous ? 1 : 0;
    }
    case HXM_SETMARKS:
        return OnSetMarks(wp, reinterpret_cast<const HexSelection*>(lp));
    case HXM_SETCOLORS:
        if (!lp) return ERROR_INVALID_PARAMETER;
        colors_ = *reinterpret_cast<const HexColors*>(lp);
        SetTextColor(dc_, colors_.colors[kClrText]);
        SetBkColor(dc_, colors_.colors[kClrBk]);
        return 0;
    case HXM_SETDIFFERENCES:
        return OnSetDifferences(reinterpret_cast<const HexDifferences*>(lp));
    case HXM_SETCHANGEDCOLOR: {
        const COLORREF previous = std::exchange(changedColor_, COLORREF(lp));
        PaintPage();
        return LRESULT(previous);
    }
    case HXM_SETFONTHEIGHT:
    case HXM_SETFONTWEIGHT:
    case HXM_SETITALIC:
    case HXM_SETCHARSET:
    case HXM_SETCHAREXTRA:
        return OnFontSetter(msg, lp);
    case HXM_GETFONTHEIGHT:
        return fontHeight_;
    case HXM_GETFONTWEIGHT:
        return fontWeight_;
    case HXM_GETITALIC:
        return fontItalic_;
    case HXM_GETCHARSET:
        return fontCharset_;
    case HXM_GETCHAREXTRA:
        return charExtra_;
    case WM_CHAR:
        OnChar(wchar_t(wp));
        break;
    case HXM_REPLACE:
        return OnReplace(reinterpret_cast<const HexSelection*>(wp), reinterpret_cast<const HexDataBlock*>(lp));
    case HXM_COPY:
        return OnCopy();
    case HXM_PASTE:
        return OnPaste();
    case HXM_CANPASTE:
        return CanPaste() ? 1 : 0;
    case HXM_FORMATSEL:
        return OnFormatSel(UINT(wp), reinterpret_cast<HexDataBlock*>(lp));
    case HXM_FIND:
        return OnFind(reinterpret_cast<HWND>(wp), reinterpret_cast<const HexSearch*>(lp));
    case HXM_FINDNEXT:
        return OnFindNext(reinterpret_cast<HWND>(wp));
    case HXM_REPLACEALL:
        return OnReplaceAll(reinterpret_cast<HWND>(wp), reinterpret_cast<HexDataBlock*>(lp));
    case HXM_PROGRESS:
        return search_ && search_->report ? SendMessageW(search_->report, HXN_PROGRESS, wp, lp) : 0;
    case kHexCaretStep:
        SendCaret();
        return 0;
    case HXM_RESERVED1:
    case HXM_RESERVED2:
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT CHexControl::OnSetSel(bool quiet, const HexSelection* selection) {
    if (!selection) return ERROR_INVALID_PARAMETER;
    selection_ = *selection;
    // With no data the last offset is taken as 0, since Size() - 1 would wrap to the largest
    // value. With 16 bytes, a selection of 10 to 40 becomes 10 to 15.
    const uint64_t last = Size() ? Size() - 1 : 0;
    selection_.start = std::min(selection_.start, last);
    selection_.end = std::min(selection_.end, last);
    if (!quiet) {
        // The message carries the address of the member, not a copy, so the host reads the
        // selection as it is when it handles the message.
        PostMessageW(notify_, HXN_SELCHANGED, 0, reinterpret_cast<LPARAM>(&selection_));
        PaintPage();
    }
    return 0;
}

LRESULT CHexControl::OnSetMarks(WPARAM count, const HexSelection* marks) {
    // A count of zero is refused, so this message can replace the marks but not empty the list.
    if (count < 1 || !marks) return ERROR_INVALID_PARAMETER;
    marks_.assign(marks, marks + count);
    PaintPage();
    return 0;
}

// ---- opening

void CHexControl::ResetView() {
    // The anchor must go before Relayout, which would otherwise hold an offset of the former
    // source on the top line.
    topAnchor_.reset();
    hovered_ = false;
    selection_ = {};
    activeArea_ = 0;
    layout_.topLine = 0;
    layout_.scrollDivisor = 1;
    layout_.offsetDigits = 4;
    Relayout();
}

// Follows a failed open. OpenSource has closed the former source by then, so its layout and page
// text are dropped as well, which ResetView leaves to the next layout.
void CHexControl::ClearView() {
    topAnchor_.reset();
    hovered_ = false;
    selection_ = {};
    activeArea_ = 0;
    layout_ = HexLayout{};
    pageText_.clear();
    pageDelivered_ = 0;
    Relayout();
}

DWORD CHexControl::OpenSource(const std::wstring& path, const uint8_t* image, uint64_t count) {
    // The old source goes before the new one is tried, so a failed open leaves the control without
    // data and the caller has to clear the view.
    data_.Close();
    // Only the exact "\\.\Ram" names a process image; any "\\.\Heap..." a document image.
    HexSourceKind imageKind = _wcsicmp(path.c_str(), L"\\\\.\\Ram") == 0 ? HexSourceKind::Ram
                              : StartsWithNoCase(path, L"\\\\.\\Heap")     ? HexSourceKind::Heap
                                                                           : HexSourceKind::None;
    if (imageKind != HexSourceKind::None) {
        if (!image) return ERROR_INVALID_PARAMETER;  // these names cannot be opened by path
        data_.OpenImage(imageKind, image, count);
        return 0;
    }
    HexSourceRef source;
    if (DWORD error = OpenPathSource(path, source)) return error;
    data_.Open(std::move(source));
    return 0;
}

DWORD CHexControl::OnOpenPath(const wchar_t* path) {
    // The name is stored before the open and stays even if that fails. A path has no base address,
    // so the offset set by an earlier memory block is reset.
    sourceName_ = path;
    baseOffset_ = 0;
    DWORD error = OpenSource(sourceName_, nullptr, 0);
    if (error) {
        ClearView();
        return error;
    }
    ResetView();
    return 0;
}

DWORD CHexControl::OnOpenRange(const HexPathBlock* range) {
    data_.Close();
    DWORD error = ERROR_INVALID_PARAMETER;
    HexSourceRef source;
    if (range && range->block.count) {
        sourceName_.assign(range->path, wcsnlen(range->path, kHexPathChars));
        baseOffset_ = 0;
        error = OpenPathSource(sourceName_, source);
        if (!error && (range->block.offset > source->size() || range->block.count > source->size() - range->block.offset))
            error = ERROR_INVALID_PARAMETER;
    }
    if (error) {
        ClearView();
        return error;
    }
    data_.Open(std::make_shared<CHexRangeSource>(std::move(source), range->block.offset, range->block.count));
    ResetView();
    return 0;
}

DWORD CHexControl::OnOpenMemory(const HexDataBlock* block) {
    if (!block || !block->data) return ERROR_INVALID_PARAMETER;
    // A count of zero opens one byte, so the data pointer must refer to at least one readable
    // byte.
    const uint64_t count = block->count ? block->count : 1;
    baseOffset_ = block->offset;
    // OpenSource recognises an image by its name alone, so the kind is turned into the matching
    // name first.
    if (block->kind == HexSourceKind::Ram) sourceName_ = L"\\\\.\\Ram";
    if (block->kind == HexSourceKind::Heap) sourceName_ = L"\\\\.\\Heap";
    DWORD error = OpenSource(sourceName_, static_cast<const uint8_t*>(block->data), count);
    if (error) {
        ClearView();
        return error;
    }
    ResetView();
    return 0;
}

// ---- reading

void CHexControl::ShowReadFailure(DWORD error) const {
    MessageBoxW(hwnd_, (L"The data could not be read.\n\n" + SystemErrorText(error)).c_str(), L"Error Reading Data",
                MB_OK | MB_ICONHAND);
}

bool CHexControl::ReadOrSay(uint64_t offset, uint8_t* buffer, uint64_t count) const {
    const HexReadResult got = data_.Read(offset, buffer, count);
    if (got.ok()) return true;
    ShowReadFailure(got.error);
    return false;
}

LRESULT CHexControl::OnRead(HexDataBlock* block) {
    // A null buffer is accepted only with a count of zero.
    if (!block || (!block->data && block->count)) return ERROR_INVALID_PARAMETER;
    const HexReadResult got = data_.Read(block->offset, static_cast<uint8_t*>(block->data), block->count);
    // The bytes read before a failure, and the system's code for it.
    block->count = got.bytes;
    block->reserved = got.error;
    return got.ok() ? 0 : 1;
}

LRESULT CHexControl::OnGetData(HexDataBlock* block) {
    if (!block || !block->data) return ERROR_INVALID_PARAMETER;
    const uint64_t size = data_.size();
    // A buffer that is too small gets no bytes, only the size needed: a count of 100 for 300 bytes
    // comes back as 300 with ERROR_MORE_DATA. The pointer must be non-null even for such a query.
    if (block->count < size) {
        block->count = size;
        block->offset = baseOffset_;
        return ERROR_MORE_DATA;
    }
    if (size == 0) {
        block->count = 0;
        *static_cast<uint8_t*>(block->data) = 0;
        return ERROR_NO_DATA;
    }
    block->count = size;
    block->offset = baseOffset_;
    const HexReadResult got = data_.Read(0, static_cast<uint8_t*>(block->data), size);
    if (!got.ok()) {
        // Part of the data could not be read: say why instead of handing out a short copy.
        block->count = got.bytes;
        return got.error;
    }
    return 0;
}

LRESULT CHexControl::OnGetSize(uint64_t* size) {
    if (!size) return ERROR_INVALID_PARAMETER;
    *size = data_.size();
    return 0;
}

LRESULT CHexControl::OnGetChanges(WPARAM capacity, HexChange* changes) {
    std::vector<HexChange> all;
    try {
        all = data_.Changes();
    } catch (const std::bad_alloc&) {
        return -1;  // a count cannot be told from 8
    }
    // The answer is the full number of changes, not the number copied: room for 4 of 10 changes
    // receives the first 4 and returns 10. A call with a null pointer thus asks for the size to
    // allocate.
    if (changes) std::copy_n(all.begin(), std::min<size_t>(all.size(), capacity), changes);
    return LRESULT(all.size());
}

// ---- editing

int CHexControl::Record(HexEditOp op, uint64_t offset, uint64_t count, const uint8_t* data, uint64_t newLength) {
    HexEdit edit{};
    edit.operation = op;
    edit.offset = offset;
    edit.count = count;
    // Zero stands for a new length equal to the count, which is what the plain overwrites, inserts
    // and deletes here rely on.
    edit.newLength = newLength ? newLength : count;
    edit.sectorSize = data_.sectorSize();
    edit.sourceKind = HexSourceKind::Memory;
    edit.data = data;
    return data_.Apply(edit);
}

void CHexControl::ShowEditFailure(int error) const {
    HWND owner = notify_ ? notify_ : GetParent(hwnd_);
    // ENOSPC is the code InsertAtCaret and DeleteSelection choose for a source of fixed length,
    // before any edit is recorded.
    if (error == ENOSPC && IsFixedLength(data_.kind()))
        MessageBoxW(owner, L"Can not change length of the device.", L"Error Inserting Data", MB_OK | MB_ICONHAND);
    MessageBoxW(owner, ErrorNumberText(error).c_str(), L"Error Inserting Data", MB_OK | MB_ICONHAND);
}

bool CHexControl::OverwriteAtCaret(const uint8_t* data, uint64_t count) {
    const uint64_t size = data_.size();
    // A start at or past the end leaves nothing to overwrite and counts as done, while a count of
    // zero is a failure. With 16 bytes and the start at 12, a count of 10 is cut to 4 below.
    if (selection_.start >= size) return true;
    if (count == 0) return false;
    // Never past the end: the size of the data does not change here.
    count = std::min(count, size - selection_.start);
    return Record(HexEditOp::Overwrite, selection_.start, count, data) == 0;
}

bool CHexControl::InsertAtCaret(const uint8_t* data, uint64_t count, bool quiet) {
    // A start equal to the size is allowed and appends. One beyond it inserts nothing, yet is
    // answered as success.
    if (selection_.start > data_.size()) return true;
    // Both refusals are settled before Record is called, so the edit log stays as it was. A fixed
    // length is tested first and wins over an empty insert.
    int error = IsFixedLength(data_.kind()) ? ENOSPC : count == 0 ? EINVAL : 0;
    if (!error) error = Record(HexEditOp::Insert, selection_.start, count, data);
    if (error) {
        ShowEditFailure(error);
        return false;
    }
    // The end is inclusive: 3 bytes inserted at 5 select 5 to 7. The count cannot be zero here, so
    // the subtraction does not wrap.
    selection_.end = selection_.start + count - 1;
    if (!quiet) Relayout();
    return true;
}

bool CHexControl::DeleteSelection(bool quiet) {
    // The selection may run backwards, with its start above its end, so the ends are put in order
    // first.
    const uint64_t low = std::min(selection_.start, selection_.end);
    const uint64_t high = std::max(selection_.start, selection_.end);
    const uint64_t size = data_.size();
    if (low >= size) return true;
    // The range is cut at the last byte: with 10 bytes, a selection of 8 to 20 deletes 2. The test
    // above ensures that the size is not zero here.
    const uint64_t count = std::min(high, size - 1) - low + 1;
    int error = IsFixedLength(data_.kind()) ? ENOSPC : Record(HexEditOp::Delete, low, count, nullptr);
    if (error) {
        ShowEditFailure(error);
        return false;
    }
    if (!quiet) {
        // Size() is already the new length. If the page now reaches past it, lines of the old
        // content would stay visible unless the background is filled.
        if (layout_.TopOffset() + uint64_t(layout_.BytesPerPage()) > Size()) FillBackground();
        // The caret lands on the byte that followed the deleted range. After deleting the tail it
        // equals the new size, a place where InsertAtCaret still appends. A quiet delete leaves
        // the selection alone.
        selection_ = {1, 0, low, low};
        Relayout();
    }
    return true;
}

LRESULT CHexControl::OnWrite(const HexDataBlock* block) {
    if (block) {
        const uint64_t size = data_.size();
        // The count is compared with what remains after the offset, because adding the two could
        // overflow. The order matters: the subtraction is valid only once the offset is known not
        // to exceed the size.
        if (block->count == 0 || block->offset > size || block->count > size - block->offset)
            return ERROR_INVALID_PARAMETER;
        selection_ = {3, 0, block->offset, block->offset + block->count - 1};
        if (!OverwriteAtCaret(static_cast<const uint8_t*>(block->data), block->count)) return ERROR_NOT_ENOUGH_MEMORY;
    } else {
        const uint64_t low = std::min(selection_.start, selection_.end);
        const uint64_t high = std::max(selection_.start, selection_.end);
        const uint64_t start = selection_.start;
        // Without a block the selected bytes are overwritten with zeros. OverwriteAtCaret writes
        // from the selection's start, so that is moved to the lower end for the call and put back
        // afterwards, which keeps the direction of a backward selection.
        selection_.start = low;
        bool ok = OverwriteAtCaret(nullptr, high - low + 1);
        selection_.start = start;
        if (!ok) return ERROR_NOT_ENOUGH_MEMORY;
    }
    PaintPage();
    return 0;
}

LRESULT CHexControl::OnInsert(bool quiet, const HexDataBlock* block) {
    if (!block) return ERROR_INVALID_PARAMETER;
    // The insert takes its place from the selection, so the block's offset is put there first; it
    // stays there even if the insert fails.
    selection_ = {3, 0, block->offset, block->offset};
    return InsertAtCaret(static_cast<const uint8_t*>(block->data), block->count, quiet) ? 0 : ERROR_NOT_ENOUGH_MEMORY;
}

LRESULT CHexControl::OnDelete(bool quiet) {
    return DeleteSelection(quiet) ? 0 : 1;
}

LRESULT CHexControl::OnApplyEdits(WPARAM count, const HexEdit* edits) {
    if (!edits || count == 0 || !HasSource()) return ERROR_INVALID_PARAMETER;
    std::vector<HexGroupEdit> group(count);
    // Every named source is opened before any edit is applied, so a path that cannot be opened
    // returns its error with the data unchanged. Deletes need no bytes, and memory edits bring
    // theirs by pointer.
    for (size_t i = 0; i < count; ++i) {
        const HexEdit& edit = edits[i];
        group[i].edit = edit;
        const bool named = edit.sourceKind != HexSourceKind::Memory && edit.operation != HexEditOp::Delete;
        if (!named) continue;
        if (!edit.path) return ERROR_INVALID_PARAMETER;
        if (DWORD error = NamedSource(edit.sourceKind, edit.path, group[i].bytes)) return error;
    }
    const uint64_t sizeBefore = Size();
    if (const int error = data_.ApplyGroup(group.data(), group.size()))
        return error == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER;
    // Equal length keeps the layout valid, so a repaint is enough. A group that inserts 4 bytes
    // and deletes 4 others also ends here.
    if (Size() == sizeBefore) {
        PaintPage();
        return 0;
    }
    // The data may have shrunk below the selection, so both ends are brought back to the last
    // byte, or to 0 when nothing is left.
    const uint64_t last = Size() ? Size() - 1 : 0;
    selection_.start = std::min(selection_.start, last);
    selection_.end = std::min(selection_.end, last);
    FillBackground();
    Relayout();
    return 0;
}

LRESULT CHexControl::OnUndoRedo(bool undo) {
    // Out of memory this throws with the data unchanged; the window procedure answers 8.
    const size_t before = data_.EditPosition();
    const HexEditRecord* record = undo ? data_.Undo() : data_.Redo();
    if (!record) return 0;
    // The last byte affected, inclusive: offset 32 with a count of 4 gives 35. A count of zero
    // gives the offset itself instead of the byte before it.
    const uint64_t end = record->offset + (record->count ? record->count - 1 : 0);
    selection_ = {end != record->offset ? 3u : 1u, 0, record->offset, end};
    const size_t after = data_.EditPosition();
    bool lengthChanged = false;
    // One step can pass several records, as for a group, so all between the two positions are
    // checked. Undo lowers the position and redo raises it, hence the min and max: an undo from 7
    // to 4 looks at records 4, 5 and 6.
    for (size_t i = std::min(before, after); i < std::max(before, after); ++i)
        lengthChanged |= data_.Records()[i].operation != HexEditOp::Overwrite;
    if (lengthChanged) FillBackground();
    const uint64_t line = record->offset / uint64_t(layout_.bytesPerLine);
    layout_.topLine = line > 2 ? line - 2 : 0;
    Relayout();
    return 1;
}
