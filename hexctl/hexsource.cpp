// Memory sources and snapshots of edited ranges.
#include "hexsource.h"

#include <algorithm>
#include <cstring>

// Serves reads either from one owned buffer or from runs over other sources laid end to end. The
// span source records where each run begins; a read finds the run holding its offset, then walks
// forward, delegating to the runs' sources. Reads starting at or past the end deliver nothing,
// without an error.
uint32_t CHexSource::Write(uint64_t, const uint8_t*, uint64_t) { return kHexErrorNotSupported; }

// The base is initialized before bytes_, so the size is taken while the vector is still full.
CHexMemorySource::CHexMemorySource(HexSourceKind kind, std::wstring name, std::vector<uint8_t> bytes)
    : CHexSource(kind, std::move(name), bytes.size(), 512), bytes_(std::move(bytes)) {}

HexReadResult CHexMemorySource::Read(uint64_t offset, uint8_t* buffer, uint64_t count) const {
    if (offset >= bytes_.size()) return {};
    const uint64_t n = std::min<uint64_t>(count, bytes_.size() - offset);
    memcpy(buffer, bytes_.data() + offset, size_t(n));
    return {n, 0};
}

CHexRangeSource::CHexRangeSource(HexSourceRef inner, uint64_t start, uint64_t size)
    : CHexSource(inner->kind(), inner->name(), size, inner->sectorSize()), inner_(std::move(inner)), start_(start) {}

HexReadResult CHexRangeSource::Read(uint64_t offset, uint8_t* buffer, uint64_t count) const {
    if (offset >= size()) return {};
    return inner_->Read(start_ + offset, buffer, std::min(count, size() - offset));
}

uint32_t CHexRangeSource::Write(uint64_t offset, const uint8_t* data, uint64_t count) {
    if (offset > size() || count > size() - offset) return 87;  // ERROR_INVALID_PARAMETER: never past the stretch
    // The inner source is shared as const by whoever opened it; writing
    // through it is what writing this stretch means.
    return const_cast<CHexSource&>(*inner_).Write(start_ + offset, data, count);
}

uint64_t CHexSpanSource::Total(const std::vector<Run>& runs) {
    uint64_t total = 0;
    for (const Run& run : runs) total += run.length;
    return total;
}

CHexSpanSource::CHexSpanSource(HexSourceKind kind, std::wstring name, std::vector<Run> runs)
    : CHexSource(kind, std::move(name), Total(runs), 512), runs_(std::move(runs)) {
    starts_.reserve(runs_.size());
    uint64_t at = 0;
    for (const Run& run : runs_) {
        starts_.push_back(at);
        at += run.length;
    }
}

HexReadResult CHexSpanSource::Read(uint64_t offset, uint8_t* buffer, uint64_t count) const {
    if (offset >= size() || runs_.empty()) return {};
    count = std::min(count, size() - offset);
    // The run holding offset: the last one that starts at or before it.
    size_t i = size_t(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) - 1;
    HexReadResult result;
    while (result.bytes < count && i < runs_.size()) {
        const Run& run = runs_[i];
        // With runs of 4 and 6 bytes, reading 5 at offset 3 takes 1 byte at within 3, then 4 at
        // within 0 of the second run.
        const uint64_t within = offset + result.bytes - starts_[i];
        const uint64_t take = std::min(run.length - within, count - result.bytes);
        const HexReadResult got = run.source->Read(run.offset + within, buffer + result.bytes, take);
        // Added before the error check, so a failed read still reports the bytes that arrived
        // ahead of it.
        result.bytes += got.bytes;
        if (!got.ok()) {
            result.error = got.error;
            return result;
        }
        // The run's source held these bytes when the snapshot was taken.
        if (got.bytes < take) {
            result.error = kHexErrorHandleEof;
            return result;
        }
        ++i;
    }
    return result;
}
