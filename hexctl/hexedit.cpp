// Typing in both areas, HXM_REPLACE, copy and paste through the clipboard
// shared by every control of the process, and the dump text of a range.
#include "hexcontrol.h"

#include "disk.h"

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

uint32_t SectorSizeOf(HexSourceKind kind, const wchar_t* path) {
    DriveInfo info{};
    if ((kind == HexSourceKind::Disk || kind == HexSourceKind::RemovableDisk) && GetDriveGeometry(path, info) &&
        info.BytesPerSector)
        return info.BytesPerSector;
    return 512;
}

}  // namespace

int CHexControl::RecordReference(HexEditOp op, uint64_t offset, uint64_t count, uint64_t newLength,
                                 HexSourceKind kind, const wchar_t* path, uint64_t sourceOffset) {
    HexEdit edit{};
    edit.operation = op;
    edit.offset = offset;
    edit.count = count;
    edit.newLength = newLength;
    edit.sourceKind = kind;
    edit.path = path;
    edit.sourceOffset = sourceOffset;
    edit.sectorSize = SectorSizeOf(kind, path);
    return data_.Apply(edit);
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
        if (s.start < size) data_.Read(s.start, &current, 1);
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
    const int error = held ? Record(op, start, taken, static_cast<const uint8_t*>(block->data), count)
                           : RecordReference(op, start, taken, count, block->kind, named->path, block->offset);
    return error == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : 0;
}

bool CHexControl::CanPaste() const {
    return clipboard_ && clipboard_->block.data && clipboard_->block.count > 0;
}

LRESULT CHexControl::OnCopy() {
    if (!clipboard_) return 1;
    const uint64_t low = std::min(selection_.start, selection_.end);
    const uint64_t count = std::max(selection_.start, selection_.end) - low + 1;
    const bool image = data_.kind() == HexSourceKind::Ram || data_.kind() == HexSourceKind::Heap;
    void* grown = count <= SIZE_MAX ? realloc(clipboard_->block.data, size_t(count) ? size_t(count) : 1) : nullptr;
    if (!grown) {
        if (image) {
            // A memory image cannot be read back by name: a reference to it would be worthless.
            MessageBoxW(hwnd_, L"The selection is too large to copy: there is not enough memory to hold it.",
                        L"Copied data", MB_OK | MB_ICONEXCLAMATION);
            return 1;
        }
        HexPathBlock& c = *clipboard_;
        c.block.count = count;
        c.block.kind = data_.kind();
        c.block.offset = baseOffset_ + low;
        wcsncpy(c.path, sourceName_.c_str(), kHexPathChars - 1);
        c.path[kHexPathChars - 1] = 0;
        MessageBoxW(hwnd_, L"The data was copied virtually.", L"Copied data", MB_OK);
        return 1;
    }
    HexPathBlock& c = *clipboard_;
    c.block.data = grown;
    const int64_t got = data_.Read(low, static_cast<uint8_t*>(grown), count);
    c.block.count = got > 0 ? uint64_t(got) : 0;
    c.block.kind = HexSourceKind::Memory;
    c.block.offset = baseOffset_ + low;
    wcsncpy(c.path, sourceName_.c_str(), kHexPathChars - 1);
    c.path[kHexPathChars - 1] = 0;
    return 1;
}

LRESULT CHexControl::OnPaste() {
    if (!HasSource() || !CanPaste()) return 0;
    const HexPathBlock& c = *clipboard_;
    const uint64_t size = Size();
    const uint64_t low = std::min(selection_.start, selection_.end);
    const uint64_t length = std::max(selection_.start, selection_.end) - low + 1;
    const bool fixed = IsFixedLength(data_.kind());
    const bool range = length >= 2 || selection_.mode == 3;
    uint64_t count = c.block.count;
    auto record = [&](HexEditOp op, uint64_t taken, uint64_t added) {
        return c.block.kind == HexSourceKind::Memory
                   ? Record(op, low, taken, static_cast<const uint8_t*>(c.block.data), added)
                   : RecordReference(op, low, taken, added, c.block.kind, c.path, c.block.offset);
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
    const int64_t got = want ? data_.Read(start, bytes.data(), want) : 0;
    if (got <= 0) {
        out[0] = 0;
        return 0;
    }
    const std::string text = FormatDump(layout_.offsetDigits, int(b), baseOffset_, block->offset, block->count,
                                        bytes.data(), uint64_t(got), flags);
    memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}
