// HXM_VISIT, a request of the hex control for the passes over whole ranges
// (checksums): the bytes are handed to the caller's function where they lie,
// instead of being copied out by HXM_READ.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

// Hands bytes of the edited data to a function, in order and in blocks,
// without copying them where the data is a file's (they are read where the
// page cache holds them). lParam: HexVisitRequest*. Result 0, or the system's
// error code of a read that failed (also a file cut short behind the
// control): the blocks before it were handed over, none after it.
constexpr unsigned HXM_VISIT = 2039;
struct HexVisitRequest {
    uint64_t offset = 0;
    uint64_t count = 0;  // stops short at the end of the data
    void (*visit)(void* context, const uint8_t* bytes, size_t count) = nullptr;
    void* context = nullptr;
};
