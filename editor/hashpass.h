// One pass of the Hashes window: a range of the hex control's edited data
// read once, block by block, by a worker that asks the control for each block
// (the control answers on its own thread), and every block fed to all the
// ticked algorithms at once, shared out over a few threads. MD5 and the SHA
// family are CNG's, the CRCs our own.
#pragma once

#include "handles.h"
#include "hashes.h"
#include "worker.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

// The CNG providers of MD5 and the SHA family, opened once for a window and
// shared by all its passes (a provider may be used by several threads).
class CHashProviders {
public:
    CHashProviders();
    // The provider of a CNG algorithm; null for the CRCs, and when it could
    // not be opened (Status says why).
    BCRYPT_ALG_HANDLE Get(HashAlgorithm algorithm) const { return providers_[size_t(algorithm)].Get(); }
    // The NTSTATUS of opening the algorithm's provider (0 for the CRCs).
    LONG Status(HashAlgorithm algorithm) const { return status_[size_t(algorithm)]; }

private:
    CCngAlgorithm providers_[kHashAlgorithms];
    LONG status_[kHashAlgorithms] = {};
};

// Bytes asked of the control at a time.
constexpr size_t kHashBlock = size_t(4) << 20;

struct HashPassRequest {
    HWND hex = nullptr;
    uint64_t start = 0;
    uint64_t count = 0;
    std::vector<HashAlgorithm> algorithms;  // in the window's order
    const CHashProviders* providers = nullptr;
    // Threads that hash (each block is read by one more); at least 1.
    size_t lanes = 1;
};

// What a pass leaves for its window. done is read while it runs; the rest
// after the worker is joined.
struct HashPassState {
    std::atomic<uint64_t> done{0};
    // A read that failed: the system's code (then there are no results).
    DWORD readError = 0;
    // A CNG call that failed: its NTSTATUS (then there are no results).
    LONG cngStatus = 0;
    // One per requested algorithm, in the request's order, when the pass
    // reached the end.
    std::vector<HashResult> results;
    bool complete = false;
};

// The pass, run on a worker whose window is `window`: posts progressMessage
// to it now and then while blocks are done. Returns within one block once
// the worker is told to stop. The control
// answers reads only while its thread handles sent messages: the window
// thread must not wait for this worker without doing so (WaitForPass).
void RunHashPass(CWorker::Context& context, HWND window, const HashPassRequest& request, HashPassState& state,
                 UINT progressMessage);

// Window thread: waits until `ended` is signalled, handling the messages
// other threads send to this thread meanwhile (the pass's reads).
void WaitForPass(HANDLE ended);

// How many threads hash: the processors, at most one per algorithm.
size_t HashLaneCount(size_t algorithms);
