// The hex control's records and source kinds: the parts of its contract that
// carry no platform types (the messages are in hexctl.h).
#pragma once

#include <cstddef>
#include <cstdint>

enum class HexSourceKind : uint32_t {
    None = 0,
    Memory = 1,         // bytes held by the piece or record itself
    Disk = 2,           // device read in whole sectors
    File = 3,           // file read by path
    Ram = 4,            // a copy of process memory
    Heap = 5,           // an in-memory document
    RemovableDisk = 6,  // device whose medium is removable
};

// Disk, Ram and RemovableDisk sources never change length.
constexpr bool IsFixedLength(HexSourceKind kind) {
    return kind == HexSourceKind::Disk || kind == HexSourceKind::Ram || kind == HexSourceKind::RemovableDisk;
}

// System error codes that portable code answers with (the values of winerror.h).
constexpr uint32_t kHexErrorNotEnoughMemory = 8;   // ERROR_NOT_ENOUGH_MEMORY
constexpr uint32_t kHexErrorSectorNotFound = 27;   // ERROR_SECTOR_NOT_FOUND
constexpr uint32_t kHexErrorHandleEof = 38;        // ERROR_HANDLE_EOF
constexpr uint32_t kHexErrorNotSupported = 50;     // ERROR_NOT_SUPPORTED
constexpr uint32_t kHexErrorInvalidParameter = 87; // ERROR_INVALID_PARAMETER

enum class HexEditOp : uint32_t { Insert = 0, Delete = 1, Overwrite = 2, Replace = 3 };

// The selection exchanged with the host. mode: 0 caret on no digit, 1 caret
// on a byte's first digit, 2 on its second, 3 a range. start is the anchor
// and caret; end the other, inclusive end.
struct HexSelection {
    uint32_t mode;
    uint32_t reserved;
    uint64_t start;
    uint64_t end;
};
static_assert(sizeof(HexSelection) == 24);
static_assert(offsetof(HexSelection, start) == 8 && offsetof(HexSelection, end) == 16);

// The descriptor of the data messages.
struct HexDataBlock {
    uint64_t count;      // bytes, or the capacity of the host's buffer
    HexSourceKind kind;  // Memory when the bytes are in data
    uint32_t reserved;
    uint64_t offset;     // offset in the data, base address, or offset in the named source
    void* data;
};
static_assert(offsetof(HexDataBlock, kind) == 8 && offsetof(HexDataBlock, offset) == 16 &&
              offsetof(HexDataBlock, data) == 24);

// One record of the edit log, as the control describes an edit.
struct HexEdit {
    HexEditOp operation;
    uint32_t reserved;
    uint64_t offset;
    uint64_t count;         // bytes inserted, deleted or overwritten; for Replace the bytes removed
    uint64_t newLength;     // for Replace the bytes put in their place, else count
    uint64_t sourceOffset;  // where the new bytes begin in their source (0 for Memory)
    uint32_t sectorSize;
    HexSourceKind sourceKind;
    const wchar_t* path;    // source of the new bytes (none for Memory)
    const uint8_t* data;    // the new bytes (Memory only; none means zeros)
};
static_assert(offsetof(HexEdit, offset) == 8 && offsetof(HexEdit, count) == 16 &&
              offsetof(HexEdit, newLength) == 24 && offsetof(HexEdit, sourceOffset) == 32 &&
              offsetof(HexEdit, sectorSize) == 40 && offsetof(HexEdit, sourceKind) == 44 &&
              offsetof(HexEdit, path) == 48);
static_assert(sizeof(HexEdit) == 48 + 2 * sizeof(void*));

// One range of the edited data whose bytes do not come from the opened source
// at the same offset (HXM_GETCHANGES). inMemory is 1 when every byte of it is
// held in memory (edit records' own bytes, Ram and Heap images), 0 when some
// are read from a file or device, or from the opened source at another offset.
struct HexChange {
    uint64_t offset;
    uint64_t length;
    uint32_t inMemory;
    uint32_t reserved;
};
static_assert(sizeof(HexChange) == 24);
static_assert(offsetof(HexChange, length) == 8 && offsetof(HexChange, inMemory) == 16);

constexpr size_t kHexPathChars = 516;

// The 19 colours (0x00BBGGRR) of the three areas: offset column (left), hex
// area (middle), character area (right), in this order.
enum HexColorIndex {
    kClrLeftBk, kClrLeftText, kClrLeftSelBk, kClrLeftSelText, kClrLeftActiveBk, kClrLeftActiveText,
    kClrBk, kClrText, kClrSelBk, kClrSelText, kClrActiveBk, kClrActiveText,
    kClrRightBk, kClrRightText, kClrRightSelBk, kClrRightSelText, kClrRightActiveBk, kClrRightActiveText,
    kClrInsertCaret,
    kHexColorCount
};
struct HexColors {
    uint32_t colors[kHexColorCount];
};
static_assert(sizeof(HexColors) == 76);
