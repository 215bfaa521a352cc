// Source, edit log and undo/redo. Undo applies the inverse of a record (the
// runs it removed are kept with it) rather than replaying the log, so one
// undo or redo costs the same at any log depth; the piece table is
// canonical, so the result is exactly the state a replay would give. A group
// of edits is one step: its records after the first are marked joined, and
// undo and redo take the whole step. Every change reserves what it needs
// before it touches the table, so running out of memory leaves the data as
// it was.
#include "hexdata.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

void CHexData::Close() {
    source_.reset();
    std::vector<HexEditRecord>().swap(log_);
    position_ = savedPosition_ = 0;
    pieces_.Clear();
}

void CHexData::Open(HexSourceRef source) {
    Close();
    source_ = std::move(source);
    pieces_.Assign({source_->size(), 0, 0});
}

void CHexData::OpenImage(HexSourceKind kind, const uint8_t* data, uint64_t count) {
    Close();
    if (count == 0) count = 1;
    if (count > SIZE_MAX) throw std::bad_alloc();
    std::vector<uint8_t> bytes(size_t(count), 0);
    if (data) memcpy(bytes.data(), data, size_t(count));
    Open(std::make_shared<CHexMemorySource>(kind, std::wstring(), std::move(bytes)));
}

const CHexSource& CHexData::SourceOf(const HexPieceRun& run) const {
    return run.source == 0 ? *source_ : *log_[run.source - 1].bytes;
}

HexReadResult CHexData::Read(uint64_t offset, uint8_t* buffer, uint64_t count) const {
    HexReadResult result;
    pieces_.ForEach(offset, count, [&](const HexPieceRun& run, uint64_t within, uint64_t take) {
        const HexReadResult got = SourceOf(run).Read(run.sourceOffset + within, buffer + result.bytes, take);
        result.bytes += got.bytes;
        if (!got.ok()) {
            result.error = got.error;
            return false;
        }
        // The piece says these bytes exist: a source that ends early lost them.
        if (got.bytes < take) {
            result.error = kHexErrorHandleEof;
            return false;
        }
        return true;
    });
    return result;
}

HexSourceRef CHexData::Snapshot(uint64_t offset, uint64_t count) const {
    std::vector<CHexSpanSource::Run> runs;
    runs.reserve(pieces_.CountRuns(offset, count));
    pieces_.ForEach(offset, count, [&](const HexPieceRun& run, uint64_t within, uint64_t take) {
        const HexSourceRef& source = run.source == 0 ? source_ : log_[run.source - 1].bytes;
        runs.push_back({source, run.sourceOffset + within, take});
        return true;
    });
    return std::make_shared<CHexSpanSource>(kind(), source_ ? source_->name() : std::wstring(), std::move(runs));
}

int CHexData::ReplaceEach(const std::vector<uint64_t>& offsets, uint64_t patternLength, const uint8_t* data,
                          uint64_t length) {
    if (!IsOpen() || offsets.empty() || patternLength == 0 || length == 0 || !data) return EINVAL;
    const uint64_t first = offsets.front();
    const uint64_t last = offsets.back();
    if (last > size() || patternLength > size() - last) return EINVAL;
    if (length > SIZE_MAX) return ENOMEM;
    try {
        // The whole range from the first match to the end of the last becomes
        // one run over a span: the untouched stretches as they are now, and
        // the replacement between them.
        auto replacement = std::make_shared<CHexMemorySource>(HexSourceKind::Memory, std::wstring(),
                                                              std::vector<uint8_t>(data, data + size_t(length)));
        std::vector<CHexSpanSource::Run> runs;
        runs.reserve(offsets.size() * 2);
        uint64_t at = first;
        for (const uint64_t offset : offsets) {
            if (offset < at) return EINVAL;
            pieces_.ForEach(at, offset - at, [&](const HexPieceRun& run, uint64_t within, uint64_t take) {
                runs.push_back({run.source == 0 ? source_ : log_[run.source - 1].bytes, run.sourceOffset + within, take});
                return true;
            });
            runs.push_back({replacement, 0, length});
            at = offset + patternLength;
        }
        const HexSourceKind spanKind = kind() == HexSourceKind::Memory ? HexSourceKind::Heap : kind();
        auto span = std::make_shared<CHexSpanSource>(spanKind, source_->name(), std::move(runs));
        HexEdit edit{};
        edit.operation = HexEditOp::Replace;
        edit.offset = first;
        edit.count = at - first;
        edit.newLength = span->size();
        edit.sourceKind = spanKind;
        edit.sectorSize = sectorSize();
        return Apply(edit, std::move(span));
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

void CHexData::ApplyRecord(HexEditRecord& record, uint32_t source) {
    HexPieceRun run{record.newLength, record.sourceOffset, source};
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

int CHexData::MakeRecord(const HexEdit& edit, HexSourceRef bytes, uint64_t size, HexEditRecord& record) const {
    if (edit.count == 0) return EINVAL;
    const bool insert = edit.operation == HexEditOp::Insert;
    const uint64_t newLength = edit.operation == HexEditOp::Replace ? edit.newLength
                               : edit.operation == HexEditOp::Delete ? 0
                                                                     : edit.count;
    if (edit.offset > size || (!insert && edit.count > size - edit.offset)) return EINVAL;
    if (edit.operation == HexEditOp::Replace && newLength == 0) return EINVAL;
    const uint64_t removedBytes = insert ? 0 : edit.count;
    if (IsFixedLength(kind()) && newLength != removedBytes) return ENOSPC;
    const bool held = edit.sourceKind == HexSourceKind::Memory;
    if (newLength > 0 && !held &&
        (!bytes || edit.sourceOffset > bytes->size() || newLength > bytes->size() - edit.sourceOffset))
        return EINVAL;
    if (newLength > uint64_t(-1) - (size - removedBytes)) return EINVAL;

    record.operation = edit.operation;
    record.offset = edit.offset;
    record.count = edit.count;
    record.newLength = newLength;
    record.sourceKind = newLength > 0 ? edit.sourceKind : HexSourceKind::Memory;
    if (newLength > 0 && held) {
        if (newLength > SIZE_MAX) return ENOMEM;
        std::vector<uint8_t> added(size_t(newLength), 0);
        if (edit.data) memcpy(added.data(), edit.data, size_t(newLength));
        record.bytes = std::make_shared<CHexMemorySource>(HexSourceKind::Memory, std::wstring(), std::move(added));
    } else if (newLength > 0) {
        record.bytes = std::move(bytes);
        record.sourceOffset = edit.sourceOffset;
    }
    return 0;
}

int CHexData::Apply(const HexEdit& edit, HexSourceRef bytes) {
    const HexGroupEdit one{edit, std::move(bytes)};
    return ApplyGroup(&one, 1);
}

int CHexData::ApplyGroup(const HexGroupEdit* edits, size_t count) {
    if (!IsOpen() || !edits || count == 0) return EINVAL;
    std::vector<HexEditRecord> records;
    try {
        // Everything that can be checked or allocated up front comes first,
        // so that a failure leaves the redo records and the table in place.
        records.resize(count);
        uint64_t size = pieces_.Size();
        for (size_t i = 0; i < count; ++i) {
            if (const int error = MakeRecord(edits[i].edit, edits[i].bytes, size, records[i])) return error;
            const HexEditRecord& record = records[i];
            size = size - (record.operation == HexEditOp::Insert ? 0 : record.count) + record.newLength;
            records[i].joined = i > 0;
        }
        if (log_.capacity() < position_ + count) log_.reserve(std::max(position_ + count, log_.capacity() * 2));
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
    // Each edit's room is known only once the edits before it are in the
    // table. So each reserves, besides its own, the room to take back itself
    // and those before it, should a later one run out of memory.
    size_t applied = 0;
    size_t revertEntries = 0;
    try {
        for (; applied < count; ++applied) {
            HexEditRecord& record = records[applied];
            const size_t runs = record.operation == HexEditOp::Insert ? 0 : pieces_.CountRuns(record.offset, record.count);
            record.removed.reserve(runs);
            if (applied + 1 < count) revertEntries += 2 * runs + 4;
            // Two cuts around the removed range, the new run, and a merge on each side.
            pieces_.Reserve(4 + revertEntries, applied + 1);
            ApplyRecord(record, uint32_t(position_ + applied + 1));
        }
    } catch (const std::bad_alloc&) {
        while (applied > 0) RevertRecord(records[--applied]);
        return ENOMEM;
    }
    log_.resize(position_);  // records that could be redone are dropped
    for (HexEditRecord& record : records) log_.push_back(std::move(record));
    position_ += count;
    return 0;
}

const HexEditRecord* CHexData::Undo() {
    if (position_ == 0) return nullptr;
    size_t first = position_ - 1;
    while (first > 0 && log_[first].joined) --first;
    // Each run put back may first cut the run it lands in.
    size_t entries = 0;
    for (size_t i = first; i < position_; ++i) entries += 2 * log_[i].removed.size() + 4;
    pieces_.Reserve(entries, position_ - first);
    for (size_t i = position_; i-- > first;) RevertRecord(log_[i]);
    position_ = first;
    return &log_[first];
}

const HexEditRecord* CHexData::Redo() {
    if (position_ >= log_.size()) return nullptr;
    size_t end = position_ + 1;
    while (end < log_.size() && log_[end].joined) ++end;
    HexEditRecord& head = log_[position_];
    if (head.operation != HexEditOp::Insert) head.removed.reserve(pieces_.CountRuns(head.offset, head.count));
    // The later records of a step take out the same runs as when they were
    // first applied, and their lists kept the room for them.
    pieces_.Reserve(4 * (end - position_), end - position_);
    for (size_t i = position_; i < end; ++i) ApplyRecord(log_[i], uint32_t(i + 1));
    position_ = end;
    return &log_[end - 1];
}

namespace {

// Collects changed ranges, merging neighbours.
class CChangeList {
public:
    explicit CChangeList(const CHexSource* opened) : opened_(opened) {}

    // length bytes of `source` from sourceOffset land at dataOffset of the edited data.
    void Add(const CHexSource& source, uint64_t sourceOffset, uint64_t length, uint64_t dataOffset) {
        if (&source == opened_ && sourceOffset == dataOffset) return;  // unchanged
        if (const auto* span = dynamic_cast<const CHexSpanSource*>(&source)) {
            AddSpan(*span, sourceOffset, length, dataOffset);
            return;
        }
        Append(dataOffset, length, source.HeldInMemory());
    }

    std::vector<HexChange> Take() { return std::move(changes_); }

private:
    void AddSpan(const CHexSpanSource& span, uint64_t sourceOffset, uint64_t length, uint64_t dataOffset) {
        uint64_t start = 0;
        for (const CHexSpanSource::Run& run : span.runs()) {
            const uint64_t end = start + run.length;
            if (end > sourceOffset && start < sourceOffset + length) {
                const uint64_t from = std::max(start, sourceOffset);
                const uint64_t to = std::min(end, sourceOffset + length);
                Add(*run.source, run.offset + (from - start), to - from, dataOffset + (from - sourceOffset));
            }
            if (end >= sourceOffset + length) break;
            start = end;
        }
    }

    void Append(uint64_t offset, uint64_t length, bool inMemory) {
        if (length == 0) return;
        if (!changes_.empty() && changes_.back().offset + changes_.back().length == offset) {
            changes_.back().length += length;
            changes_.back().inMemory &= inMemory ? 1u : 0u;
            return;
        }
        changes_.push_back({offset, length, inMemory ? 1u : 0u, 0});
    }

    const CHexSource* opened_;
    std::vector<HexChange> changes_;
};

}  // namespace

std::vector<HexChange> CHexData::Changes() const { return ChangesIn(0, pieces_.Size()); }

std::vector<HexChange> CHexData::ChangesIn(uint64_t offset, uint64_t count) const {
    CChangeList list(source_.get());
    uint64_t at = offset;
    pieces_.ForEach(offset, count, [&](const HexPieceRun& run, uint64_t within, uint64_t take) {
        list.Add(SourceOf(run), run.sourceOffset + within, take, at);
        at += take;
        return true;
    });
    return list.Take();
}
