// Source description, edit log and undo/redo. Undo applies the inverse of a
// record (the runs it removed are kept with it) rather than replaying the
// log, so one undo or redo costs the same at any log depth; the piece table
// is canonical, so the result is exactly the state a replay would give.
#include "hexdata.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

void CHexData::Close() {
    kind_ = HexSourceKind::None;
    path_.clear();
    initialSize_ = 0;
    sectorSize_ = 512;
    std::vector<uint8_t>().swap(image_);
    std::vector<HexEditRecord>().swap(log_);
    position_ = savedPosition_ = 0;
    pieces_.Clear();
}

void CHexData::OpenSource(HexSourceKind kind, const std::wstring& path, uint64_t size, uint32_t sectorSize) {
    Close();
    kind_ = kind;
    path_ = path;
    initialSize_ = size;
    sectorSize_ = sectorSize ? sectorSize : 512;
    pieces_.Assign({size, 0, 0});
}

void CHexData::OpenImage(HexSourceKind kind, const uint8_t* data, uint64_t count) {
    Close();
    if (count == 0) count = 1;
    if (count > image_.max_size()) throw std::bad_alloc();
    image_.assign(size_t(count), 0);
    if (data) memcpy(image_.data(), data, size_t(count));
    kind_ = kind;
    initialSize_ = count;
    pieces_.Assign({count, 0, 0});
}

int64_t CHexData::ReadRun(const HexPieceRun& run, uint64_t within, uint8_t* buffer, uint64_t count) const {
    HexSourceKind kind = kind_;
    const std::wstring* path = &path_;
    uint32_t sectorSize = sectorSize_;
    const uint8_t* bytes = image_.data();
    if (run.source > 0) {
        const HexEditRecord& record = log_[run.source - 1];
        kind = record.sourceKind;
        path = &record.path;
        sectorSize = record.sectorSize;
        bytes = record.data.data();
    }
    const uint64_t from = run.sourceOffset + within;
    switch (kind) {
    case HexSourceKind::Memory:
    case HexSourceKind::Ram:
    case HexSourceKind::Heap:
        memcpy(buffer, bytes + from, size_t(count));
        return int64_t(count);
    case HexSourceKind::File:
    case HexSourceKind::Disk:
    case HexSourceKind::RemovableDisk: {
        // The reads take 32-bit counts: large ranges go in chunks.
        constexpr uint64_t kChunk = 1u << 30;
        uint64_t done = 0;
        while (done < count) {
            uint64_t want = count - done < kChunk ? count - done : kChunk;
            int64_t got = kind == HexSourceKind::File
                              ? reader_.ReadAt(*path, buffer + done, from + done, uint32_t(want))
                              : reader_.ReadSectorAligned(*path, sectorSize, from + done, buffer + done, int32_t(want));
            if (got < 0) return done ? int64_t(done) : -1;
            done += uint64_t(got);
            if (uint64_t(got) < want) break;
        }
        return int64_t(done);
    }
    case HexSourceKind::None:
        break;
    }
    return -1;
}

int64_t CHexData::Read(uint64_t offset, uint8_t* buffer, uint64_t count) const {
    int64_t total = 0;
    bool failed = false;
    pieces_.ForEach(offset, count, [&](const HexPieceRun& run, uint64_t within, uint64_t take) {
        int64_t got = ReadRun(run, within, buffer + total, take);
        if (got < 0) {
            failed = true;
            return false;
        }
        total += got;
        // A short run ends the read: bytes behind it would land at wrong places.
        return uint64_t(got) == take;
    });
    return failed && total == 0 ? -1 : total;
}

void CHexData::ApplyRecord(HexEditRecord& record, uint32_t source) {
    HexPieceRun run{record.newLength, record.sourceKind == HexSourceKind::Memory ? 0 : record.sourceOffset, source};
    record.removed.clear();
    switch (record.operation) {
    case HexEditOp::Insert:
        pieces_.Insert(record.offset, run);
        break;
    case HexEditOp::Delete:
        pieces_.Remove(record.offset, record.count, &record.removed);
        break;
    case HexEditOp::Overwrite:
    case HexEditOp::Replace:
        pieces_.Remove(record.offset, record.count, &record.removed);
        pieces_.Insert(record.offset, run);
        break;
    }
}

void CHexData::RevertRecord(const HexEditRecord& record) {
    switch (record.operation) {
    case HexEditOp::Insert:
        pieces_.Remove(record.offset, record.newLength);
        break;
    case HexEditOp::Delete:
        pieces_.InsertRuns(record.offset, record.removed);
        break;
    case HexEditOp::Overwrite:
    case HexEditOp::Replace:
        pieces_.Remove(record.offset, record.newLength);
        pieces_.InsertRuns(record.offset, record.removed);
        break;
    }
}

void CHexData::RebuildFromLog() {
    pieces_.Assign({initialSize_, 0, 0});
    for (size_t i = 0; i < position_; ++i) ApplyRecord(log_[i], uint32_t(i + 1));
}

int CHexData::Apply(const HexEdit& edit) {
    if (!IsOpen() || edit.count == 0) return EINVAL;
    const uint64_t size = pieces_.Size();
    const bool insert = edit.operation == HexEditOp::Insert;
    const uint64_t newLength = edit.operation == HexEditOp::Replace ? edit.newLength
                               : edit.operation == HexEditOp::Delete ? 0
                                                                     : edit.count;
    if (edit.offset > size || (!insert && edit.count > size - edit.offset)) return EINVAL;
    if (edit.operation == HexEditOp::Replace && newLength == 0) return EINVAL;
    const uint64_t removedBytes = insert ? 0 : edit.count;
    if (IsFixedLength(kind_) && newLength != removedBytes) return ENOSPC;
    const bool bytesHeld = edit.sourceKind == HexSourceKind::Memory;
    if (newLength > 0 && !bytesHeld &&
        !(edit.path && *edit.path &&
          (edit.sourceKind == HexSourceKind::File || edit.sourceKind == HexSourceKind::Disk ||
           edit.sourceKind == HexSourceKind::RemovableDisk)))
        return EINVAL;
    if (newLength > uint64_t(-1) - (size - removedBytes)) return EINVAL;

    try {
        HexEditRecord record;
        record.operation = edit.operation;
        record.offset = edit.offset;
        record.count = edit.count;
        record.newLength = newLength;
        record.sourceKind = newLength > 0 ? edit.sourceKind : HexSourceKind::Memory;
        record.sectorSize = edit.sectorSize ? edit.sectorSize : 512;
        if (newLength > 0 && bytesHeld) {
            if (newLength > record.data.max_size()) return ENOMEM;
            record.data.assign(size_t(newLength), 0);
            if (edit.data) memcpy(record.data.data(), edit.data, size_t(newLength));
        } else if (newLength > 0) {
            record.path = edit.path;
            record.sourceOffset = edit.sourceOffset;
        }
        // Room first, so that a failure leaves the redo records in place.
        if (log_.capacity() < position_ + 1) log_.reserve(std::max(position_ + 1, log_.capacity() * 2));
        log_.resize(position_);  // records that could be redone are dropped
        log_.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    ++position_;
    try {
        ApplyRecord(log_.back(), uint32_t(position_));
    } catch (const std::bad_alloc&) {
        // The table may be half changed: forget the record and rebuild the state before it.
        log_.pop_back();
        --position_;
        RebuildFromLog();
        return ENOMEM;
    }
    return 0;
}

const HexEditRecord* CHexData::Undo() {
    if (position_ == 0) return nullptr;
    --position_;
    RevertRecord(log_[position_]);
    return &log_[position_];
}

const HexEditRecord* CHexData::Redo() {
    if (position_ >= log_.size()) return nullptr;
    ApplyRecord(log_[position_], uint32_t(position_ + 1));
    ++position_;
    return &log_[position_ - 1];
}
