// compare-same-engine, compare-same-engine-files and compare-shifted-engine:
// the compare engines alone (the view's figures are bench/win's) over two
// 1 GiB buffers. Same offsets with a few thousand
// scattered differences: in memory against memcmp of the same buffers, and
// from two files in the page cache (read block by block as the view reads)
// against a loop that only reads both files in the same blocks; with 1,000
// insertions and deletions of 1 to 4096 bytes against the same-offset engine
// on the same buffers, checking that each one is found at its exact place.
#include "bench_util.h"
#include "compare.h"
#include "posix_source.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <random>

namespace {

// Has to stay a multiple of 8 for RandomBuffer and of 4096 for the memcmp loop in main, which
// would otherwise run past the buffers.
constexpr uint64_t kSize = uint64_t(1) << 30;
const size_t kBlock = CompareOptions{}.blockSize;

// A xorshift generator fills the buffer eight bytes at a time. The seed must not be zero, because
// a zero state stays zero, and the size must be a multiple of 8, because a shorter tail is left
// unwritten.
std::unique_ptr<uint8_t[]> RandomBuffer(uint64_t size, uint64_t seed) {
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(size);
    uint64_t x = seed;
    for (uint64_t i = 0; i + 8 <= size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(buffer.get() + i, &x, 8);
    }
    return buffer;
}

// Keeps no differences, so the sink adds little to the time measured. The count is never reset,
// which is why each timed run builds a new sink.
class CCountSink : public CCompareSink {
public:
    bool Difference(const CompareDifference&) override {
        ++count;
        return true;
    }
    uint64_t count = 0;
};

// Keeps the differences in the order they are reported, so that main can compare the list with the
// expected one entry by entry.
class CListSink : public CCompareSink {
public:
    bool Difference(const CompareDifference& difference) override {
        diffs.push_back(difference);
        return true;
    }
    std::vector<CompareDifference> diffs;
};

// Two files read with positioned reads into the engine's buffers.
class CFileReader : public CCompareReader {
public:
    // Only the addresses are kept: both sources must outlive the reader.
    CFileReader(const CHexSource& first, const CHexSource& second) : sources_{&first, &second} {}
    uint64_t Size(int side) const override { return sources_[side]->size(); }
    // The bytes land in the buffer the request brings, and the same pointer is handed back. A
    // short read shows as a smaller count beside the source's error code.
    CompareBytes Read(const CompareRequest& request) override {
        const HexReadResult read = sources_[request.side]->Read(request.offset, request.buffer, request.count);
        return {request.buffer, size_t(read.bytes), read.error};
    }

private:
    const CHexSource* sources_[2];
};

// Returns the path, or "" when the file cannot be opened or a write fails.
std::string WriteFile(const char* name, const uint8_t* data, uint64_t size) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + name;
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (fd < 0) return "";
    bool ok = true;
    for (uint64_t done = 0; ok && done < size;) {
        // At most 16 MiB are asked for per call. A call may write less, so the loop goes on from
        // what was really written.
        const ssize_t wrote = write(fd, data + done, size_t(std::min<uint64_t>(size - done, 1 << 24)));
        ok = wrote > 0;
        // Adds nothing after a failure: a result of -1 cast to uint64_t would become a huge count.
        done += ok ? uint64_t(wrote) : 0;
    }
    close(fd);
    return ok ? path : "";
}

CompareOptions Options() { return CompareOptions{}; }

struct Seconds {
    double ours = 1e9;
    double baseline = 1e9;
};

// The best of five rounds of each, taken in turn so that a busy machine
// slows both alike.
template <typename Ours, typename Baseline>
Seconds BestSeconds(Ours ours, Baseline baseline) {
    Seconds best;
    for (int round = 0; round < 5; ++round) {
        double start = NowSeconds();
        ours();
        best.ours = std::min(best.ours, NowSeconds() - start);
        start = NowSeconds();
        baseline();
        best.baseline = std::min(best.baseline, NowSeconds() - start);
    }
    return best;
}

// The rate is always in terms of kSize, also for the shifted run, whose second buffer has another
// size. A pass of 0.25 s gives 4 GiB/s.
double GiBPerSecond(double seconds) { return double(kSize) / double(uint64_t(1) << 30) / seconds; }

}  // namespace

int main() {
    // The fixed seed makes every run draw the same edits. Adding or reordering a draw changes all
    // those after it.
    std::mt19937_64 random(2026);
    bool ok = true;
    const auto first = RandomBuffer(kSize, 0x9E3779B97F4A7C15ull);

    // Same offsets: 4,000 runs of 1 to 16 changed bytes, apart from each other.
    {
        auto second = std::make_unique_for_overwrite<uint8_t[]>(kSize);
        std::memcpy(second.get(), first.get(), kSize);
        const uint64_t runs = 4000;
        // 2^30 / 4000 gives slots of 268,435 bytes. A run starts at most 268,402 bytes into its
        // slot and is at most 16 long, so at least 17 equal bytes part it from the next slot and
        // no two runs can merge.
        const uint64_t spacing = kSize / runs;
        for (uint64_t r = 0; r < runs; ++r) {
            const uint64_t at = r * spacing + random() % (spacing - 32);
            const uint64_t length = 1 + random() % 16;
            // Adds 1 to 255 modulo 256, so the new byte never equals the old one and the run has
            // no equal byte inside it.
            for (uint64_t i = at; i < at + length; ++i) second[i] = uint8_t(first[i] + 1 + random() % 255);
        }
        uint64_t found = 0;
        int sign = 0;
        const Seconds same = BestSeconds(
            [&] {
                CMemoryCompareReader reader(first.get(), kSize, second.get(), kSize);
                CCountSink sink;
                const CompareResult result = CompareSameOffsets(reader, Options(), 0, sink);
                // A pass that does not end as Done counts as zero found and so fails the check
                // below.
                found = result.status == CompareStatus::Done ? sink.count : 0;
            },
            [&] {
                // memcmp answers no position, so it runs in 4 KiB pieces to see every byte.
                int differing = 0;
                for (uint64_t at = 0; at < kSize; at += 4096)
                    differing += std::memcmp(first.get() + at, second.get() + at, 4096) != 0;
                // Handing the number out for the check below keeps the memcmp calls from being
                // optimised away.
                sign = differing;
            });
        if (found != runs || sign == 0) {
            std::printf("bench compare-same: found %llu of %llu differences\n", (unsigned long long)found,
                        (unsigned long long)runs);
            ok = false;
        }
        ok &= Report("compare-same-engine", GiBPerSecond(same.ours), GiBPerSecond(same.baseline), "GiB/s", false, 0.8);

        const std::string firstPath = WriteFile("kiv-bench-compare-1.bin", first.get(), kSize);
        const std::string secondPath = WriteFile("kiv-bench-compare-2.bin", second.get(), kSize);
        // A failed write gave an empty path, which cannot be opened, so the one check below covers
        // writing and opening.
        const auto firstFile = CPosixFileSource::Open(firstPath);
        const auto secondFile = CPosixFileSource::Open(secondPath);
        if (!firstFile || !secondFile) {
            std::printf("bench compare-same-files: could not write the files\n");
            return 1;
        }
        // Allocated before the clock starts, so the baseline pays for reading only.
        auto bufferA = std::make_unique_for_overwrite<uint8_t[]>(kBlock);
        auto bufferB = std::make_unique_for_overwrite<uint8_t[]>(kBlock);
        uint64_t read = 0;
        const Seconds files = BestSeconds(
            [&] {
                CFileReader reader(*firstFile, *secondFile);
                CCountSink sink;
                const CompareResult result = CompareSameOffsets(reader, Options(), 0, sink);
                found = result.status == CompareStatus::Done ? sink.count : 0;
            },
            [&] {
                // Reset in each round, so the total checked below is that of one pass over both
                // files.
                read = 0;
                for (uint64_t at = 0; at < kSize; at += kBlock) {
                    read += firstFile->Read(at, bufferA.get(), kBlock).bytes;
                    read += secondFile->Read(at, bufferB.get(), kBlock).bytes;
                }
            });
        // The open descriptors keep the data readable; the names go now, so later exits leave no
        // files behind.
        unlink(firstPath.c_str());
        unlink(secondPath.c_str());
        if (found != runs || read != 2 * kSize) {
            std::printf("bench compare-same-files: found %llu of %llu differences\n", (unsigned long long)found,
                        (unsigned long long)runs);
            ok = false;
        }
        ok &= Report("compare-same-engine-files", GiBPerSecond(files.ours), GiBPerSecond(files.baseline), "GiB/s", false,
                     0.8);
    }

    // Shifted: 1,000 insertions and deletions of 1 to 4096 bytes at random
    // places, each made so that it can be told at exactly one place.
    {
        std::vector<uint64_t> places;
        const uint64_t edits = 1000;
        const uint64_t spacing = (kSize - 8192) / edits;
        // Slots are 1,073,733 bytes and a place is at most 1,065,540 into its slot, so places lie
        // at least 8,193 apart. A deletion of up to 4096 bytes therefore ends well before the next
        // place.
        for (uint64_t e = 0; e < edits; ++e) places.push_back(e * spacing + random() % (spacing - 8192));
        std::vector<CompareDifference> expected;
        // Room for the worst case, in which every edit inserts 4096 bytes.
        auto second = std::make_unique_for_overwrite<uint8_t[]>(kSize + edits * 4096);
        // The bytes of the second buffer made so far, and the offset in the first from which
        // copying goes on.
        uint64_t written = 0, taken = 0;
        for (uint64_t p : places) {
            std::memcpy(second.get() + written, first.get() + taken, p - taken);
            written += p - taken;
            const uint64_t length = 1 + random() % 4096;
            // If these two bytes were equal, deleting one byte further on would give the same
            // result: "abac" without its first two or its middle two bytes is "ac" both times.
            // Such a place gets an insertion instead.
            if (random() % 2 && first[p] != first[p + length]) {
                expected.push_back({p, length, written, 0, CompareKind::OnlyInFirst});
                taken = p + length;
            } else {
                for (uint64_t i = 0; i < length; ++i) second[written + i] = uint8_t(random());
                // Makes the first mismatch fall exactly on the insertion; 255 wraps to 0.
                if (second[written] == first[p]) second[written] = uint8_t(first[p] + 1);
                // The second offset carries the shift of all earlier edits. After a deletion of 10
                // bytes at 1000, an insertion at 20000 is expected at 19990 in the second buffer.
                expected.push_back({p, 0, written, length, CompareKind::OnlyInSecond});
                written += length;
                taken = p;
            }
        }
        std::memcpy(second.get() + written, first.get() + taken, kSize - taken);
        const uint64_t secondSize = written + kSize - taken;

        bool exact = true;
        const Seconds shifted = BestSeconds(
            [&] {
                CMemoryCompareReader reader(first.get(), kSize, second.get(), secondSize);
                CListSink sink;
                const CompareResult result = CompareWithResync(reader, Options(), 0, 0, sink);
                // One inexact round is enough to fail, since a false value is never set back to
                // true.
                exact = exact && result.status == CompareStatus::Done && !result.unsynchronised &&
                        sink.diffs == expected;
            },
            [&] {
                CMemoryCompareReader reader(first.get(), kSize, second.get(), secondSize);
                CCountSink sink;
                // Only completion is checked here: after the first edit the offsets no longer line
                // up, so the count says nothing.
                if (CompareSameOffsets(reader, Options(), 0, sink).status != CompareStatus::Done) exact = false;
            });
        if (!exact) {
            std::printf("bench compare-shifted: the insertions and deletions were not found exactly\n");
            ok = false;
        }
        ok &= Report("compare-shifted-engine", GiBPerSecond(shifted.ours), GiBPerSecond(shifted.baseline), "GiB/s", false,
                     0.3);
    }
    return ok ? 0 : 1;
}
