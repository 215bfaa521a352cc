// The Hashes window's pass: blocks read through the control, each fed to
// every ticked algorithm by a few hashing threads while the next block is
// read, so that the data is read once whatever is ticked.
#include "hashpass.h"

#include "crc32.h"
#include "hexctl.h"

#include <algorithm>
#include <condition_variable>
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

// The block the hashing threads work on, handed out under a lock: each new
// generation is one block, whose algorithms the threads take up one at a
// time, dearest first, until none is left; the reader waits until no thread
// is busy before it hands out the next. So the work balances itself whatever
// each algorithm costs here, and an algorithm's blocks are hashed in order,
// one thread at a time.
class CLaneBoard {
public:
    explicit CLaneBoard(std::vector<CPassHasher*> hashers) : hashers_(std::move(hashers)) {}

    void Publish(const uint8_t* data, size_t size, size_t lanes) {
        std::lock_guard<std::mutex> hold(lock_);
        data_ = data;
        size_ = size;
        busy_ = lanes;
        next_.store(0);
        ++generation_;
        changed_.notify_all();
    }
    void WaitIdle() {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return busy_ == 0; });
    }
    void Quit() {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        changed_.notify_all();
    }
    // A thread's loop: takes up algorithms of each block until told to quit.
    void Serve() {
        uint64_t seen = 0;
        for (;;) {
            const uint8_t* data = nullptr;
            size_t size = 0;
            {
                std::unique_lock<std::mutex> hold(lock_);
                changed_.wait(hold, [&] { return quit_ || generation_ != seen; });
                if (quit_) return;
                seen = generation_;
                data = data_;
                size = size_;
            }
            for (size_t i = next_++; i < hashers_.size(); i = next_++) hashers_[i]->Update(data, size);
            std::lock_guard<std::mutex> hold(lock_);
            if (--busy_ == 0) changed_.notify_all();
        }
    }

private:
    const std::vector<CPassHasher*> hashers_;
    std::mutex lock_;
    std::condition_variable changed_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t busy_ = 0;
    uint64_t generation_ = 0;
    std::atomic<size_t> next_{0};
    bool quit_ = false;
};

// The hashing threads for the length of a pass; told to quit and joined when
// it goes, on every way out of the pass.
class CLanes {
public:
    CLanes(HWND window, std::vector<CPassHasher*> hashers, size_t lanes) : board_(std::move(hashers)) {
        for (size_t i = 0; i < lanes; ++i) {
            workers_.push_back(std::make_unique<CWorker>());
            if (!workers_.back()->Start(window, [this](CWorker::Context&) { board_.Serve(); })) {
                board_.Quit();  // the threads already started end before they are joined
                throw std::bad_alloc();
            }
        }
    }
    ~CLanes() {
        board_.Quit();
        workers_.clear();  // each joins its thread
    }
    CLanes(const CLanes&) = delete;
    CLanes& operator=(const CLanes&) = delete;

    // Hands the block to the threads; Wait before the bytes change.
    void Hash(const uint8_t* data, size_t size) { board_.Publish(data, size, workers_.size()); }
    void Wait() { board_.WaitIdle(); }

private:
    CLaneBoard board_;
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
    std::vector<CPassHasher*> dearestFirst;
    for (HashAlgorithm algorithm : DearestFirst(request.algorithms))
        for (size_t i = 0; i < request.algorithms.size(); ++i)
            if (request.algorithms[i] == algorithm) dearestFirst.push_back(hashers[i].get());

    const size_t blockSize = size_t(std::min<uint64_t>(request.count, kHashBlock));
    std::vector<uint8_t> buffers[2];
    buffers[0].resize(blockSize);
    if (request.count > blockSize) buffers[1].resize(blockSize);
    {
        CLanes threads(window, std::move(dearestFirst), request.lanes);
        ULONGLONG lastPost = GetTickCount64();
        uint64_t offset = 0;
        size_t current = 0;
        size_t size = size_t(std::min<uint64_t>(request.count, blockSize));
        if (size) state.readError = ReadBlock(request.hex, request.start, buffers[0].data(), size);
        while (size && !state.readError && !context.Stopped()) {
            threads.Hash(buffers[current].data(), size);
            // The next block is read while this one is hashed.
            const uint64_t next = offset + size;
            const size_t nextSize = size_t(std::min<uint64_t>(request.count - next, blockSize));
            DWORD error = 0;
            if (nextSize && !context.Stopped())
                error = ReadBlock(request.hex, request.start + next, buffers[current ^ 1].data(), nextSize);
            threads.Wait();
            state.done.store(next);
            state.readError = error;
            const ULONGLONG now = GetTickCount64();
            if (now - lastPost >= 100) {
                lastPost = now;
                context.Post(progressMessage);
            }
            offset = next;
            size = nextSize;
            current ^= 1;
        }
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
