// Sources of bytes: the data as opened (a file, a device, a memory image),
// the bytes of each edit, and snapshots of edited ranges. Pieces, log records
// and virtual copies hold sources by reference count, so a run reads the
// bytes it was cut from for as long as it lives. Portable: the Win32 side
// implements the file and device sources.
#pragma once

#include "hexdefs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a read delivered: bytes, in order from the offset asked for, and the
// system's error code for what stopped it early (0 when the read reached
// the count or the end of the source).
struct HexReadResult {
    uint64_t bytes = 0;
    uint32_t error = 0;
    bool ok() const { return error == 0; }
};

class CHexSource {
public:
    CHexSource(HexSourceKind kind, std::wstring name, uint64_t size, uint32_t sectorSize)
        : kind_(kind), name_(std::move(name)), size_(size), sectorSize_(sectorSize ? sectorSize : 512) {}
    virtual ~CHexSource() = default;
    CHexSource(const CHexSource&) = delete;
    CHexSource& operator=(const CHexSource&) = delete;

    HexSourceKind kind() const { return kind_; }
    const std::wstring& name() const { return name_; }  // the path it was opened by
    uint64_t size() const { return size_; }             // as opened; it never changes
    uint32_t sectorSize() const { return sectorSize_; }

    // Reads up to count bytes at offset. Bytes that the source held when it
    // was opened but can no longer deliver are an error, never a silent short
    // read; a read that reaches the end of the source is short without one.
    [[nodiscard]] virtual HexReadResult Read(uint64_t offset, uint8_t* buffer, uint64_t count) const = 0;

    // Writes bytes back into the source itself (saving in place): 0 or the
    // system error code. Devices take whole sectors only; a write never makes
    // the source larger. Sources that cannot be written answer 50.
    [[nodiscard]] virtual uint32_t Write(uint64_t offset, const uint8_t* data, uint64_t count);

    // True when every byte is held in memory by the source itself, so that
    // writing any file or device cannot change what it reads.
    virtual bool HeldInMemory() const { return false; }

private:
    HexSourceKind kind_;
    std::wstring name_;
    uint64_t size_;
    uint32_t sectorSize_;
};

using HexSourceRef = std::shared_ptr<const CHexSource>;

// Bytes held in memory: Ram and Heap images, and the new bytes of an edit.
class CHexMemorySource : public CHexSource {
public:
    CHexMemorySource(HexSourceKind kind, std::wstring name, std::vector<uint8_t> bytes);
    HexReadResult Read(uint64_t offset, uint8_t* buffer, uint64_t count) const override;
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    bool HeldInMemory() const override { return true; }

private:
    std::vector<uint8_t> bytes_;
};

// A stretch of another source shown as a source of its own, from its first
// byte (a partition of a drive): reads and writes are offset into the
// stretch and end with it.
class CHexRangeSource : public CHexSource {
public:
    // start + size must lie within inner's size.
    CHexRangeSource(HexSourceRef inner, uint64_t start, uint64_t size);
    HexReadResult Read(uint64_t offset, uint8_t* buffer, uint64_t count) const override;
    uint32_t Write(uint64_t offset, const uint8_t* data, uint64_t count) override;
    bool HeldInMemory() const override { return inner_->HeldInMemory(); }

private:
    HexSourceRef inner_;
    uint64_t start_;
};

// A fixed list of runs over other sources: what a range of edited data held
// when it was taken (a virtual copy), independent of later edits.
class CHexSpanSource : public CHexSource {
public:
    struct Run {
        HexSourceRef source;
        uint64_t offset = 0;  // in the source
        uint64_t length = 0;
    };
    CHexSpanSource(HexSourceKind kind, std::wstring name, std::vector<Run> runs);
    HexReadResult Read(uint64_t offset, uint8_t* buffer, uint64_t count) const override;
    const std::vector<Run>& runs() const { return runs_; }

private:
    static uint64_t Total(const std::vector<Run>& runs);
    std::vector<Run> runs_;
    std::vector<uint64_t> starts_;  // where each run begins in the span
};
