// The control's data: the source as opened, the edit log, and the piece table
// that presents the edited data. Portable: the platform side opens files and
// devices as sources.
#pragma once

#include "hexdefs.h"
#include "hexsource.h"
#include "piecetable.h"

#include <cstdint>
#include <string>
#include <vector>

// One applied edit and what undoing it needs.
struct HexEditRecord {
    HexEditOp operation = HexEditOp::Insert;
    uint64_t offset = 0;
    uint64_t count = 0;
    uint64_t newLength = 0;
    uint64_t sourceOffset = 0;                                // where the new bytes begin in `bytes`
    HexSourceKind sourceKind = HexSourceKind::Memory;         // Memory, or the kind of a referenced source
    HexSourceRef bytes;                                       // the new bytes (none for Delete)
    std::vector<HexPieceRun> removed;                         // the runs the edit took out
    bool joined = false;  // one step with the record before it: undone and redone together
};

// One edit of a group (CHexData::ApplyGroup): the edit and, for new bytes
// that are not held in memory, the source they come from.
struct HexGroupEdit {
    HexEdit edit;
    HexSourceRef bytes;
};

class CHexData {
public:
    // Discards the source, the log and the pieces: no source.
    void Close();
    // Opens a source (never null): one piece over all of it, an empty log.
    void Open(HexSourceRef source);
    // A Ram or Heap image: the bytes are copied (count 0 is taken as one zero
    // byte). Throws std::bad_alloc and then holds no source.
    void OpenImage(HexSourceKind kind, const uint8_t* data, uint64_t count);

    HexSourceKind kind() const { return source_ ? source_->kind() : HexSourceKind::None; }
    const HexSourceRef& source() const { return source_; }
    uint64_t size() const { return pieces_.Size(); }
    uint64_t initialSize() const { return source_ ? source_->size() : 0; }
    uint32_t sectorSize() const { return source_ ? source_->sectorSize() : 512; }
    bool IsOpen() const { return source_ != nullptr; }

    // Copies up to count bytes from offset: short at the end of the data, and
    // stopped with the source's error code at the first run that cannot be
    // read in full (bytes behind it would land at wrong places).
    [[nodiscard]] HexReadResult Read(uint64_t offset, uint8_t* buffer, uint64_t count) const;

    // What [offset, offset + count) of the edited data holds now, as a source
    // of its own that later edits do not change. Throws std::bad_alloc.
    HexSourceRef Snapshot(uint64_t offset, uint64_t count) const;

    // Records and applies an edit. The new bytes are edit.data (zeros without
    // it) when edit.sourceKind is Memory; otherwise they are newLength bytes
    // of `bytes` from edit.sourceOffset (edit.path is not used). Returns 0,
    // EINVAL (count 0, range outside the data, no source, new bytes outside
    // their source), ENOSPC (a length change of a fixed-length source) or
    // ENOMEM; on failure nothing changes. A new edit after an undo discards
    // the records that could be redone.
    [[nodiscard]] int Apply(const HexEdit& edit, HexSourceRef bytes = nullptr);

    // Records and applies `count` edits as ONE step, which one Undo takes
    // back and one Redo puts back: each edit in turn, its offset counted in
    // the data as the edits before it left it. Each is checked and its bytes
    // taken as Apply does; the cost grows with the edits, not with the data
    // between them. Returns 0, or the code of the first edit that cannot be
    // made (as Apply); on failure nothing changes.
    [[nodiscard]] int ApplyGroup(const HexGroupEdit* edits, size_t count);

    // Puts the same new bytes in place of patternLength bytes at each offset
    // (ascending, not overlapping, inside the data) as ONE edit that one Undo
    // takes back; its cost grows with the number of offsets, not with the
    // data between them. Returns 0, EINVAL, ENOSPC (a length change of a
    // fixed-length source) or ENOMEM; on failure nothing changes.
    [[nodiscard]] int ReplaceEach(const std::vector<uint64_t>& offsets, uint64_t patternLength, const uint8_t* data,
                                  uint64_t length);

    // The ranges of the edited data whose bytes do not come from the opened
    // source at the same offset, merged and in order (virtual copies are
    // followed to the sources they were cut from). Throws std::bad_alloc.
    std::vector<HexChange> Changes() const;
    // The same, for the `count` bytes from `offset` only (a page to paint).
    std::vector<HexChange> ChangesIn(uint64_t offset, uint64_t count) const;

    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < log_.size(); }
    bool IsModified() const { return position_ != savedPosition_; }
    // Undo and redo take back or put back one step (a single edit or a whole
    // group) and return the record of the step that the caller shows: Undo
    // the step's first record, Redo its last; nullptr when there is none. Out
    // of memory they throw std::bad_alloc and change nothing.
    const HexEditRecord* Undo();
    const HexEditRecord* Redo();

    size_t EditPosition() const { return position_; }
    const std::vector<HexEditRecord>& Records() const { return log_; }
    const CPieceTable& Pieces() const { return pieces_; }

private:
    const CHexSource& SourceOf(const HexPieceRun& run) const;
    // Checks an edit against data of `size` bytes and makes its record,
    // taking the new bytes. 0, EINVAL, ENOSPC or ENOMEM (may throw it).
    int MakeRecord(const HexEdit& edit, HexSourceRef bytes, uint64_t size, HexEditRecord& record) const;
    void ApplyRecord(HexEditRecord& record, uint32_t source);
    void RevertRecord(const HexEditRecord& record);

    HexSourceRef source_;
    std::vector<HexEditRecord> log_;
    size_t position_ = 0;
    size_t savedPosition_ = 0;
    CPieceTable pieces_;
};
