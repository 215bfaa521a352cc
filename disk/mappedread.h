// Reading a file through mapped views of a handle held open: a pass over the
// whole data (a search, a count, a checksum) works on the page cache itself
// instead of a copy. A view whose file another program cut short faults on
// access; that fault is turned into the system's error code here, like any
// failed read, never a crash.
#pragma once

#include "handles.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

// A mapped view of a file, by its first byte.
using CMappedView = CUniqueHandle<const void*, NullHandleTraits<const void*, UnmapViewOfFile>>;

// What a mapped visit came to: whether the bytes could be mapped at all (when
// not, the caller reads them instead) and the error that ended it (0 when the
// visitor saw every byte).
struct MappedVisit {
    bool mapped = false;
    DWORD error = 0;
};

// Views of one file, a window of it at a time, for one thread's pass: the
// window is mapped again only when a range leaves it. Not shared between
// threads; the file handle must outlive the reader.
class CMappedReader {
public:
    explicit CMappedReader(HANDLE file) : file_(file) {}
    CMappedReader(const CMappedReader&) = delete;
    CMappedReader& operator=(const CMappedReader&) = delete;

    // Hands [offset, offset + count) to visit(context, bytes, count) as one
    // run of mapped bytes. A range past the file's present end, or a file that
    // cannot be mapped, is not mapped: nothing is visited.
    MappedVisit Visit(uint64_t offset, uint64_t count, void (*visit)(void* context, const uint8_t* bytes, size_t count),
                      void* context);

    template <typename F>
    MappedVisit Visit(uint64_t offset, uint64_t count, F& visit) {
        return Visit(offset, count, [](void* f, const uint8_t* bytes, size_t n) { (*static_cast<F*>(f))(bytes, n); },
                     &visit);
    }

private:
    bool Cover(uint64_t offset, uint64_t count);

    HANDLE file_;
    CHandle mapping_;
    uint64_t mappingSize_ = 0;
    CMappedView view_;
    uint64_t viewStart_ = 0, viewLength_ = 0;
};

// Runs fn(context) and returns 0, or the system's error code when it faulted
// reading [first, last) (an in-page error: a mapped file cut short or a
// medium gone). Any other fault is left to the program's handlers. fn must
// not hold resources that a fault would leave behind: what it was doing is
// abandoned where the fault struck.
DWORD RunGuardedRead(const void* first, const void* last, void (*fn)(void* context), void* context);
