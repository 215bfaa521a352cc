// The Hashes window's pass: blocks read through the control, each fed to
// every ticked algorithm by a few hashing threads while the next block is
// read, so that the data is read once whatever is ticked.
#include "hashpass.h"

#include "crc32.h"
#include "hexctl.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

const wchar_t* CngName(HashAlgorithm algorithm) {
    switch (algorithm) {
    case HashAlgorithm::Md5: return BCRYPT_MD5_ALGORITHM;
    case HashAlgorithm::Sha1: return BCRYPT_SHA1_ALGORITHM;
    case HashAlgorithm::Sha256: return BCRYPT_SHA256_ALGORITHM;
    case HashAlgorithm::Sha384: return BCRYPT_SHA384_ALGORITHM;
    case HashAlgorithm::Sha512: return BCRYPT_SHA512_ALGORITHM;
    default: return nullptr;
    }
}

// One algorithm's running state over the pass.
class CPassHasher {
public:
    CPassHasher(HashAlgorithm algorithm, const CHashProviders& providers) : algorithm_(algorithm) {
        if (algorithm == HashAlgorithm::Crc32 || algorithm == HashAlgorithm::Crc32C) {
            crc_.emplace(algorithm == HashAlgorithm::Crc32 ? CrcKind::Crc32 : CrcKind::Crc32C);
            return;
        }
        status_ = providers.Status(algorithm);
        if (status_ == 0) status_ = BCryptCreateHash(providers.Get(algorithm), hash_.Put(), nullptr, 0, nullptr, 0, 0);
    }

    // The NTSTATUS of the last CNG call (0: all went well).
    LONG Status() const { return status_; }

    void Update(const uint8_t* data, size_t size) {
        if (crc_) {
            crc_->Update(data, size);
        } else if (status_ == 0) {
            // Blocks are far below 4 GiB, CNG's limit for one call.
            status_ = BCryptHashData(hash_.Get(), const_cast<PUCHAR>(data), ULONG(size), 0);
        }
    }

    HashResult Finish() {
        HashResult result{algorithm_, {}};
        if (crc_) {
            result.digest = CrcDigest(crc_->Value());
        } else if (status_ == 0) {
            result.digest.resize(HashDigestSize(algorithm_));
            status_ = BCryptFinishHash(hash_.Get(), result.digest.data(), ULONG(result.digest.size()), 0);
        }
        return result;
    }

private:
    HashAlgorithm algorithm_;
    std::optional<CCrc> crc_;
    CCngHash hash_;
    LONG status_ = 0;
};

// The blocks between the reader and the hashing threads: a ring of buffers
// that the reader fills in order and each thread hashes in order with its
// own algorithms. A buffer is filled again once every thread is done with it,
// so the reader runs ahead and no thread waits on another between blocks.
class CBlockRing {
public:
    // stopped: whether the pass was told to stop (read from any thread).
    CBlockRing(size_t blockSize, size_t lanes, std::function<bool()> stopped)
        : lanes_(lanes), stopped_(std::move(stopped)), next_(lanes, 0) {
        for (Slot& slot : slots_) slot.bytes.resize(blockSize);
    }

    // Reader: the buffer of block `index` once it is free, or null after Quit
    // or a stop.
    uint8_t* Free(uint64_t index) {
        std::unique_lock<std::mutex> hold(lock_);
        Slot& slot = slots_[index % kSlots];
        Wait(hold, [&] { return slot.pending == 0; });
        return Ending() ? nullptr : slot.bytes.data();
    }
    // Reader: block `index` (filled into Free's buffer) is ready.
    void Publish(uint64_t index, size_t size) {
        std::lock_guard<std::mutex> hold(lock_);
        Slot& slot = slots_[index % kSlots];
        slot.size = size;
        slot.pending = lanes_;
        published_ = index + 1;
        changed_.notify_all();
    }
    // Reader: no block follows; waits until every thread has hashed them all.
    void Finish() {
        std::unique_lock<std::mutex> hold(lock_);
        ended_ = true;
        changed_.notify_all();
        Wait(hold, [&] { return hashed_ == published_; });
    }
    // Ends the threads' loops at their next block.
    void Quit() {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        changed_.notify_all();
    }
    // The bytes every thread has hashed.
    uint64_t Hashed() const { return hashedBytes_.load(); }

    // Thread `lane`: hashes each block with its algorithms until the last
    // block or Quit.
    void Serve(size_t lane, const std::vector<CPassHasher*>& hashers) {
        for (;;) {
            Slot* slot = nullptr;
            {
                std::unique_lock<std::mutex> hold(lock_);
                Wait(hold, [&] { return next_[lane] < published_ || ended_; });
                if (Ending() || next_[lane] == published_) return;
                slot = &slots_[next_[lane] % kSlots];
            }
            for (CPassHasher* hasher : hashers) hasher->Update(slot->bytes.data(), slot->size);
            std::lock_guard<std::mutex> hold(lock_);
            ++next_[lane];
            if (--slot->pending == 0) {
                ++hashed_;
                hashedBytes_.fetch_add(slot->size);
                changed_.notify_all();
            }
        }
    }

private:
    static constexpr size_t kSlots = 3;

    bool Ending() const { return quit_ || stopped_(); }
    // Waits until ready() or the end; a stop is not signalled, so it is
    // looked at every few milliseconds.
    template <typename Ready>
    void Wait(std::unique_lock<std::mutex>& hold, Ready ready) {
        while (!Ending() && !ready()) changed_.wait_for(hold, std::chrono::milliseconds(10));
    }

    struct Slot {
        std::vector<uint8_t> bytes;
        size_t size = 0;
        size_t pending = 0;  // threads still to hash it
    };

    const size_t lanes_;
    const std::function<bool()> stopped_;
    Slot slots_[kSlots];
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<uint64_t> next_;  // per thread: the block it hashes next
    uint64_t published_ = 0;      // blocks ready
    uint64_t hashed_ = 0;         // blocks every thread is done with
    std::atomic<uint64_t> hashedBytes_{0};
    bool ended_ = false;
    bool quit_ = false;
};

// The hashing threads for the length of a pass; told to quit and joined when
// it goes, on every way out of the pass.
class CLanes {
public:
    CLanes(HWND window, std::vector<std::vector<CPassHasher*>> lanes, size_t blockSize, std::function<bool()> stopped)
        : hashers_(std::move(lanes)), ring_(blockSize, hashers_.size(), std::move(stopped)) {
        for (size_t i = 0; i < hashers_.size(); ++i) {
            workers_.push_back(std::make_unique<CWorker>());
            if (!workers_.back()->Start(window, [this, i](CWorker::Context&) { ring_.Serve(i, hashers_[i]); })) {
                ring_.Quit();  // the threads already started end before they are joined
                throw std::bad_alloc();
            }
        }
    }
    ~CLanes() {
        ring_.Quit();
        workers_.clear();  // each joins its thread
    }
    CLanes(const CLanes&) = delete;
    CLanes& operator=(const CLanes&) = delete;

    CBlockRing& Ring() { return ring_; }

private:
    const std::vector<std::vector<CPassHasher*>> hashers_;
    CBlockRing ring_;
    std::vector<std::unique_ptr<CWorker>> workers_;
};

// Reads one block through the control; 0 or the system's code.
DWORD ReadBlock(HWND hex, uint64_t offset, uint8_t* data, size_t size) {
    HexDataBlock block{size, HexSourceKind::Memory, 0, offset, data};
    // A control that is gone answers 0 without reading: count stays what was
    // asked, so it is checked first.
    if (!IsWindow(hex)) return ERROR_INVALID_WINDOW_HANDLE;
    const LRESULT result = SendMessageW(hex, HXM_READ, 0, reinterpret_cast<LPARAM>(&block));
    if (result != 0) return block.reserved ? block.reserved : ERROR_READ_FAULT;
    // The range was inside the data when the pass began; a short read means
    // the data ended early.
    return block.count == size ? 0 : ERROR_HANDLE_EOF;
}

}  // namespace

CHashProviders::CHashProviders() {
    for (HashAlgorithm algorithm : kAllHashes)
        if (const wchar_t* name = CngName(algorithm))
            status_[size_t(algorithm)] =
                BCryptOpenAlgorithmProvider(providers_[size_t(algorithm)].Put(), name, nullptr, 0);
}

size_t HashLaneCount(size_t algorithms) {
    const size_t processors = std::max(1u, std::thread::hardware_concurrency());
    return std::max<size_t>(1, std::min(algorithms, processors));
}

void RunHashPass(CWorker::Context& context, HWND window, const HashPassRequest& request, HashPassState& state,
                 UINT progressMessage) {
    std::vector<std::unique_ptr<CPassHasher>> hashers;
    for (HashAlgorithm algorithm : request.algorithms) {
        hashers.push_back(std::make_unique<CPassHasher>(algorithm, *request.providers));
        if (const LONG status = hashers.back()->Status()) {
            state.cngStatus = status;
            return;
        }
    }
    std::vector<std::vector<CPassHasher*>> lanes;
    for (const auto& lane : HashLanes(request.algorithms, request.lanes)) {
        lanes.emplace_back();
        for (HashAlgorithm algorithm : lane)
            for (size_t i = 0; i < request.algorithms.size(); ++i)
                if (request.algorithms[i] == algorithm) lanes.back().push_back(hashers[i].get());
    }

    const size_t blockSize = size_t(std::min<uint64_t>(request.count, kHashBlock));
    {
        CLanes threads(window, std::move(lanes), blockSize, [&context] { return context.Stopped(); });
        CBlockRing& ring = threads.Ring();
        ULONGLONG lastPost = GetTickCount64();
        uint64_t index = 0;
        for (uint64_t offset = 0; offset < request.count && !context.Stopped(); offset += blockSize, ++index) {
            uint8_t* buffer = ring.Free(index);
            if (!buffer) break;
            const size_t size = size_t(std::min<uint64_t>(request.count - offset, blockSize));
            state.readError = ReadBlock(request.hex, request.start + offset, buffer, size);
            if (state.readError) break;
            ring.Publish(index, size);
            state.done.store(ring.Hashed());
            const ULONGLONG now = GetTickCount64();
            if (now - lastPost >= 100) {
                lastPost = now;
                context.Post(progressMessage);
            }
        }
        // A stop ends the threads at their next block instead.
        if (!state.readError && !context.Stopped()) ring.Finish();
        state.done.store(ring.Hashed());
    }
    if (state.readError || context.Stopped()) return;
    for (auto& hasher : hashers) {
        state.results.push_back(hasher->Finish());
        if (const LONG status = hasher->Status()) {
            state.cngStatus = status;
            state.results.clear();
            break;
        }
    }
    state.complete = state.cngStatus == 0;
}

void WaitForPass(HANDLE ended) {
    while (MsgWaitForMultipleObjects(1, &ended, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        // Handles the messages sent to this thread; posted ones stay queued.
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
