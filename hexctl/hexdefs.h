// The hex control's records, source kinds and message numbers: the parts of
// its contract that carry no platform types. Numbers never change once published.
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

// ---- requests (sent by the host)
constexpr unsigned HXM_OPENMEMORY = 2023;
constexpr unsigned HXM_GETDATA = 2024;
constexpr unsigned HXM_OPENPATH = 2026;
constexpr unsigned HXM_OPEN = 2027;
constexpr unsigned HXM_GETSEL = 2028;
constexpr unsigned HXM_SETSEL = 2029;
constexpr unsigned HXM_SETTOP = 2030;
constexpr unsigned HXM_GETTOP = 2031;
constexpr unsigned HXM_GETSIZE = 2032;
constexpr unsigned HXM_READ = 2033;
constexpr unsigned HXM_WRITE = 2034;
constexpr unsigned HXM_INSERT = 2035;
constexpr unsigned HXM_FORMATSEL = 2036;
constexpr unsigned HXM_REPLACE = 2038;
constexpr unsigned HXM_FIND = 3024;
constexpr unsigned HXM_FINDNEXT = 3025;
constexpr unsigned HXM_PROGRESS = 3027;
constexpr unsigned HXM_RESERVED1 = 4024;
constexpr unsigned HXM_RESERVED2 = 4025;
constexpr unsigned HXM_ISMODIFIED = 4026;
constexpr unsigned HXM_SETCOLORS = 5024;
constexpr unsigned HXM_SETFONTHEIGHT = 5025;
constexpr unsigned HXM_GETFONTHEIGHT = 5026;
constexpr unsigned HXM_SETFONTWEIGHT = 5027;
constexpr unsigned HXM_GETFONTWEIGHT = 5028;
constexpr unsigned HXM_SETITALIC = 5029;
constexpr unsigned HXM_GETITALIC = 5030;
constexpr unsigned HXM_SETCHAREXTRA = 5031;
constexpr unsigned HXM_GETCHAREXTRA = 5032;
constexpr unsigned HXM_SETCHARSET = 5033;
constexpr unsigned HXM_GETCHARSET = 5034;
constexpr unsigned HXM_SETMARKS = 5035;
constexpr unsigned HXM_CANUNDO = 6025;
constexpr unsigned HXM_UNDO = 6026;
constexpr unsigned HXM_CANREDO = 6027;
constexpr unsigned HXM_REDO = 6028;
constexpr unsigned HXM_COPY = 7029;
constexpr unsigned HXM_PASTE = 7030;
constexpr unsigned HXM_CANPASTE = 7031;
constexpr unsigned HXM_DELETE = 7032;
constexpr unsigned HXM_GETPAGEBYTES = 8028;

// ---- notifications (to the parent or the search's report window)
constexpr unsigned HXN_SCROLLED = 8025;
constexpr unsigned HXN_SELCHANGED = 8026;
constexpr unsigned HXN_HOVER = 8027;
constexpr unsigned HXN_FOUND = 3026;
constexpr unsigned HXN_PROGRESS = 3027;
constexpr unsigned HXN_SEARCHDONE = 3029;
