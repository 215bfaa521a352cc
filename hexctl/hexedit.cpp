// Typing in both areas, HXM_REPLACE, copy and paste through the clipboard
// shared by every control of the process, and the dump text of a range.
#include "hexcontrol.h"
#include "hextext.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace {

bool InsertMode() { return (GetKeyState(VK_INSERT) & 1) != 0; }

int HexDigit(wchar_t ch) {
    if (ch >= L'0' && ch <= L'9') return ch - L'0';
    if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
    return -1;
}

// The byte a typed character stands for, in the ANSI code page.
bool AnsiByte(wchar_t ch, uint8_t& byte) {
    char out[4] = {};
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, &ch, 1, out, sizeof out, nullptr, &lossy);
    if (n != 1 || lossy) return false;
    byte = uint8_t(out[0]);
    return true;
}

}  // namespace

int CHexControl::RecordReference(HexEditOp op, uint64_t offset, uint64_t count, uint64_t newLength,
                                 HexSourceKind kind, HexSourceRef source, uint64_t sourceOffset) {
    HexEdit edit{};
    edit.operation = op;
    edit.offset = offset;
    edit.count = count;
    edit.newLength = newLength;
    edit.sourceKind = kind;
    edit.sourceOffset = sourceOffset;
    edit.sectorSize = source ? source->sectorSize() : 512;
    return data_.Apply(edit, std::move(source));
}

DWORD CHexControl::NamedSource(HexSourceKind kind, const wchar_t* path, HexSourceRef& source) const {
    // Our own virtual copy: the range as it was copied, whatever became of its source since.
    const HexSourceRef& copied = HexClipboardSource();
    if (copied && clipboard_ && path == clipboard_->path && kind == clipboard_->block.kind) {
        source = copied;
        return 0;
    }
    const std::wstring name(path);
    if (_wcsicmp(name.c_str(), L"\\\\.\\Ram") == 0 || StartsWithNoCase(name, L"\\\\.\\Heap"))
        return ERROR_INVALID_PARAMETER;  // a memory image cannot be opened by name
    return OpenPathSource(name, source);
}

// ---- typing

void CHexControl::OnChar(wchar_t ch) {
    HexSelection& s = selection_;
    if (!HasSource() || s.start != s.end || (GetAsyncKeyState(VK_CONTROL) & 0x8000) || ch == L'\b') return;
    const uint64_t size = Size();
    const bool atAppend = s.start == size && data_.kind() != HexSourceKind::Disk &&
                          data_.kind() != HexSourceKind::RemovableDisk;
    const bool insert = InsertMode();
    bool done = false;
    if (activeArea_ == 2) {
        uint8_t byte = 0;
        if (!AnsiByte(ch, byte)) return;
        done = insert || atAppend ? InsertAtCaret(&byte, 1, true) : OverwriteAtCaret(&byte, 1);
        if (!done) return;
        MoveRight();
    } else {
        const int v = HexDigit(ch);
        if (v < 0) return;
        uint8_t current = 0;
        // The digit typed keeps the other digit of the byte: it must be known.
        if (s.start < size && !ReadOrSay(s.start, &current, 1)) return;
        if (s.mode == 2) {
            const uint8_t byte = uint8_t((current & 0xF0) | v);
            if (!OverwriteAtCaret(&byte, 1)) return;
            MoveRight();  // to the next byte's first digit
        } else {
            s.mode = 1;
            if (insert || atAppend) {
                const uint8_t byte = uint8_t(v << 4);
                if (!InsertAtCaret(&byte, 1, true)) return;
                s.end = s.start;
            } else {
                const uint8_t byte = uint8_t((v << 4) | (current & 0x0F));
                if (!OverwriteAtCaret(&byte, 1)) return;
            }
            MoveRight();  // to the same byte's second digit
        }
    }
    if (insert || atAppend) {
        const uint64_t top = layout_.topLine;
        Relayout();
        if (layout_.topLine != top) ScrollToTop(top, false);
    } else {
        PaintPage();
    }
}

// ---- replace, copy, paste

LRESULT CHexControl::OnReplace(const HexSelection* range, const HexDataBlock* block) {
    if (!range || !block) return ERROR_INVALID_PARAMETER;
    const bool held = block->kind == HexSourceKind::Memory;
    const auto* named = reinterpret_cast<const HexPathBlock*>(block);
    if (block->count == 0 || (held ? !block->data : !named->path[0]) || range->start >= Size()) return 0;
    const uint64_t size = Size();
    const uint64_t start = range->start;
    const uint64_t removed = std::min((range->end > start ? range->end - start : start - range->end) + 1, size - start);
    const bool fixed = IsFixedLength(data_.kind());
    // On a fixed-length source the replacement overwrites, never past the end.
    const uint64_t count = fixed ? std::min(block->count, size - start) : block->count;
    const HexEditOp op = fixed ? HexEditOp::Overwrite : HexEditOp::Replace;
    const uint64_t taken = fixed ? count : removed;
    HexSourceRef source;
    if (!held) {
        if (DWORD error = NamedSource(block->kind, named->path, source)) return error;
    }
    const int error = held ? Record(op, start, taken, static_cast<const uint8_t*>(block->data), count)
                           : RecordReference(op, start, taken, count, block->kind, std::move(source), block->offset);
    // A replacement that did not happen is never reported as done.
    return error == 0 ? 0 : error == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER;
}

bool CHexControl::CanPaste() const {
    return (clipboard_ && clipboard_->block.data && clipboard_->block.count > 0) || SystemClipboardHasData();
}

LRESULT CHexControl::OnCopy() {
    if (!clipboard_) return 1;
    const uint64_t low = std::min(selection_.start, selection_.end);
    const uint64_t count = std::max(selection_.start, selection_.end) - low + 1;
    HexPathBlock& c = *clipboard_;
    // The bytes go into a new buffer first: a copy that fails leaves the clipboard as it was.
    void* bytes = count <= SIZE_MAX ? malloc(size_t(count) ? size_t(count) : 1) : nullptr;
    if (!bytes) {
        // Too large to hold: keep what the range holds now as a reference.
        HexSourceRef snapshot;
        try {
            snapshot = data_.Snapshot(low, count);
        } catch (const std::bad_alloc&) {
            return 1;
        }
        HexClipboardSource() = std::move(snapshot);
        c.block.count = HexClipboardSource()->size();
        c.block.kind = data_.kind();
        c.block.offset = baseOffset_ + low;
        wcsncpy(c.path, sourceName_.c_str(), kHexPathChars - 1);
        c.path[kHexPathChars - 1] = 0;
        PutOnSystemClipboard(nullptr, c.block.count, c.block.offset);
        MessageBoxW(hwnd_, L"The data was copied virtually.", L"Copied data", MB_OK);
        return 1;
    }
    const HexReadResult got = data_.Read(low, static_cast<uint8_t*>(bytes), count);
    if (!got.ok()) {
        free(bytes);
        ShowReadFailure(got.error);
        return 1;
    }
    free(c.block.data);
    HexClipboardSource().reset();
    c.block.data = bytes;
    c.block.count = got.bytes;
    c.block.kind = HexSourceKind::Memory;
    c.block.offset = baseOffset_ + low;
    wcsncpy(c.path, sourceName_.c_str(), kHexPathChars - 1);
    c.path[kHexPathChars - 1] = 0;
    PutOnSystemClipboard(static_cast<const uint8_t*>(bytes), got.bytes, c.block.offset);
    return 1;
}

LRESULT CHexControl::OnPaste() {
    if (!HasSource() || !clipboard_ || TakeSystemClipboard() < 0 || !clipboard_->block.data ||
        clipboard_->block.count == 0)
        return 0;
    const HexPathBlock& c = *clipboard_;
    const uint64_t size = Size();
    const uint64_t low = std::min(selection_.start, selection_.end);
    const uint64_t length = std::max(selection_.start, selection_.end) - low + 1;
    const bool fixed = IsFixedLength(data_.kind());
    const bool range = length >= 2 || selection_.mode == 3;
    uint64_t count = c.block.count;
    HexSourceRef source;
    if (c.block.kind != HexSourceKind::Memory) {
        if (DWORD error = NamedSource(c.block.kind, c.path, source)) {
            ShowReadFailure(error);
            return 0;
        }
    }
    // Our own virtual copy holds exactly the copied range; another named source is read at the offset.
    const uint64_t sourceOffset = source && source == HexClipboardSource() ? 0 : c.block.offset;
    auto record = [&](HexEditOp op, uint64_t taken, uint64_t added) {
        return c.block.kind == HexSourceKind::Memory
                   ? Record(op, low, taken, static_cast<const uint8_t*>(c.block.data), added)
                   : RecordReference(op, low, taken, added, c.block.kind, source, sourceOffset);
    };
    int error = 0;
    if (range) {
        if (low >= size) return 0;
        if (fixed) {
            count = std::min(count, size - low);  // never past the end of a fixed-length source
            error = record(HexEditOp::Overwrite, count, count);
        } else {
            error = record(HexEditOp::Replace, std::min(length, size - low), count);
        }
    } else {
        if (low > size) return 0;
        error = fixed ? ENOSPC : record(HexEditOp::Insert, count, count);
    }
    if (error) {
        ShowEditFailure(error);
        return 0;
    }
    if (range) FillBackground();
    selection_ = {3, 0, low, low + count - 1};
    Relayout();
    return 1;
}

LRESULT CHexControl::OnFormatSel(UINT flags, HexDataBlock* block) {
    if (!block || !block->data) return ERROR_INVALID_PARAMETER;
    char* out = static_cast<char*>(block->data);
    const uint64_t b = uint64_t(layout_.bytesPerLine);
    uint64_t firstLine = 0, lines = 0;
    DumpLines(int(b), block->offset, block->count, firstLine, lines);
    const uint64_t start = firstLine * b;
    const uint64_t want = start < Size() ? std::min(lines * b, Size() - start) : 0;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(want));
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    const HexReadResult got = want ? data_.Read(start, bytes.data(), want) : HexReadResult{};
    if (!got.ok()) {
        // Never a dump with holes the host cannot see: it gets the system's code.
        out[0] = 0;
        return got.error;
    }
    if (got.bytes == 0) {
        out[0] = 0;
        return 0;
    }
    const std::string text = FormatDump(layout_.offsetDigits, int(b), baseOffset_, block->offset, block->count,
                                        bytes.data(), got.bytes, flags);
    memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}
