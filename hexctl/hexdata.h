// The control's data: the source as opened, the edit log, and the piece table
// that presents the edited data. Portable: file and device runs are read
// through a HexReader that the platform side supplies.
#pragma once

#include "hexdefs.h"
#include "piecetable.h"

#include <cstdint>
#include <string>
#include <vector>

// The two reads the control relies on (the disk layer's ReadAt and
// ReadSectorAligned): bytes delivered, or a negative number on failure.
class HexReader {
public:
    virtual ~HexReader() = default;
    virtual int64_t ReadAt(const std::wstring& path, uint8_t* buffer, uint64_t offset, uint32_t count) = 0;
    virtual int32_t ReadSectorAligned(const std::wstring& path, uint32_t sectorSize, uint64_t offset,
                                      uint8_t* buffer, int32_t count) = 0;
};

// One applied edit and what undoing it needs.
struct HexEditRecord {
    HexEditOp operation = HexEditOp::Insert;
    uint64_t offset = 0;
    uint64_t count = 0;
    uint64_t newLength = 0;
    uint64_t sourceOffset = 0;
    uint32_t sectorSize = 512;
    HexSourceKind sourceKind = HexSourceKind::Memory;
    std::wstring path;                 // source of the new bytes, unless Memory
    std::vector<uint8_t> data;         // the new bytes, for Memory
    std::vector<HexPieceRun> removed;  // the runs the edit took out
};

class CHexData {
public:
    explicit CHexData(HexReader& reader) : reader_(reader) {}

    // Discards the source, the log and the pieces: no source.
    void Close();
    // A file or device whose kind, size and sector size the platform side found.
    void OpenSource(HexSourceKind kind, const std::wstring& path, uint64_t size, uint32_t sectorSize);
    // A Ram or Heap image: the bytes are copied (count 0 is taken as one zero
    // byte). Throws std::bad_alloc and then holds no source.
    void OpenImage(HexSourceKind kind, const uint8_t* data, uint64_t count);

    HexSourceKind kind() const { return kind_; }
    const std::wstring& path() const { return path_; }
    uint64_t size() const { return pieces_.Size(); }
    uint64_t initialSize() const { return initialSize_; }
    uint32_t sectorSize() const { return sectorSize_; }
    bool IsOpen() const { return kind_ != HexSourceKind::None; }

    // Copies up to count bytes from offset; returns the bytes copied (short
    // at the end of the data or at the first run that cannot be read in
    // full), or -1 when nothing could be read because of a failure.
    int64_t Read(uint64_t offset, uint8_t* buffer, uint64_t count) const;

    // Records and applies an edit. Returns 0, EINVAL (count 0, range outside
    // the data, no source, unreadable new-byte source), ENOSPC (a length
    // change of a fixed-length source) or ENOMEM; on failure nothing changes.
    // A new edit after an undo discards the records that could be redone.
    int Apply(const HexEdit& edit);

    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < log_.size(); }
    bool IsModified() const { return position_ != savedPosition_; }
    // Undo and redo return the record undone or redone, or nullptr.
    const HexEditRecord* Undo();
    const HexEditRecord* Redo();

    size_t EditPosition() const { return position_; }
    const std::vector<HexEditRecord>& Records() const { return log_; }
    const CPieceTable& Pieces() const { return pieces_; }

private:
    void ApplyRecord(HexEditRecord& record, uint32_t source);
    void RevertRecord(const HexEditRecord& record);
    void RebuildFromLog();
    int64_t ReadRun(const HexPieceRun& run, uint64_t within, uint8_t* buffer, uint64_t count) const;

    HexReader& reader_;
    HexSourceKind kind_ = HexSourceKind::None;
    std::wstring path_;
    uint64_t initialSize_ = 0;
    uint32_t sectorSize_ = 512;
    std::vector<uint8_t> image_;
    std::vector<HexEditRecord> log_;
    size_t position_ = 0;
    size_t savedPosition_ = 0;
    CPieceTable pieces_;
};
