// Names, digests as text, matching, the "Copy All" text, progress figures and
// the sharing of algorithms over threads, for the Hashes window.
#include "hashes.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

// Turns algorithms, digests and byte counts into the text and figures shown to the user, and keeps
// no state that changes between calls. Name, digest size and relative cost come from one constant
// table read through Info(). A pasted digest and the computed ones are both brought to lower-case
// hex before they are compared. HashProgressAt works out the figures that HashProgressText then
// words, and HashLanes uses the costs to split the algorithms among threads.
struct AlgorithmInfo {
    const char* name;
    size_t size;
    // Relative time per byte, for sharing the work out (as CNG's generic
    // code runs them); the CRCs are folded by carry-less multiplication and
    // cost next to nothing.
    unsigned cost;
};

const AlgorithmInfo& Info(HashAlgorithm algorithm) {
    // Indexed by the enumerator's value, so the rows must stay in the order of HashAlgorithm. If
    // kHashAlgorithms grows without a new row, the last entry is zeroed and its name is null.
    static const AlgorithmInfo table[kHashAlgorithms] = {
        {"CRC-32", 4, 1}, {"CRC-32C", 4, 1},   {"MD5", 16, 5},   {"SHA-1", 20, 4},
        {"SHA-256", 32, 12}, {"SHA-384", 48, 8}, {"SHA-512", 64, 8},
    };
    return table[size_t(algorithm)];
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

const char* HashName(HashAlgorithm algorithm) { return Info(algorithm).name; }

size_t HashDigestSize(HashAlgorithm algorithm) { return Info(algorithm).size; }

std::string DigestText(const std::vector<uint8_t>& digest, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (uint8_t byte : digest) {
        // High half first: 0xAF gives "af", or "AF" when upper is set.
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::vector<uint8_t> CrcDigest(uint32_t value) {
    // Each cast keeps the low eight bits, so 0xCBF43926 becomes CB F4 39 26 whatever the machine's
    // byte order.
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

std::string NormalizedDigest(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (IsBlank(c)) continue;
        // Only A to Z are changed. Other characters stay, so a pasted "0x" prefix or a dash
        // prevents a match.
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return out;
}

std::optional<size_t> MatchingResult(const std::vector<HashResult>& results, const std::string& pasted) {
    const std::string wanted = NormalizedDigest(pasted);
    // Text of blanks alone asks for nothing, so it must not be compared at all.
    if (wanted.empty()) return std::nullopt;
    for (size_t i = 0; i < results.size(); ++i)
        if (DigestText(results[i].digest, false) == wanted) return i;
    return std::nullopt;
}

std::string HashRangeText(uint64_t start, uint64_t count) {
    char text[96];
    // An empty range has no last byte: with start 0, start + count - 1 would wrap to the largest
    // 64-bit value. Otherwise the end shown is inclusive, so start 0x100 with 256 bytes ends at
    // 0x1FF.
    if (count == 0)
        std::snprintf(text, sizeof text, "empty (0 bytes)");
    else
        std::snprintf(text, sizeof text, "0x%" PRIX64 "-0x%" PRIX64 " (%" PRIu64 " byte%s)", start,
                      start + count - 1, count, count == 1 ? "" : "s");
    return text;
}

std::string HashScopeText(bool selection, uint64_t start, uint64_t count) {
    return (selection ? "The selection: " : "The whole data (nothing is selected): ") + HashRangeText(start, count);
}

std::string HashCopyAllText(const std::vector<HashResult>& results, bool upper, uint64_t start, uint64_t count) {
    const std::string range = HashRangeText(start, count);
    std::string text;
    for (const HashResult& result : results)
        text += std::string(HashName(result.algorithm)) + " " + DigestText(result.digest, upper) + " " + range + "\r\n";
    return text;
}

HashProgress HashProgressAt(uint64_t done, uint64_t total, double seconds) {
    // These values stand when done has reached total, which includes a total of 0 and so keeps the
    // division below from dividing by zero.
    HashProgress progress{100, 0, std::nullopt};
    if (done < total) {
        // done x 100 would overflow near 2^64 bytes; there a hundredth of
        // the total is exact enough.
        const uint64_t percent = total <= UINT64_MAX / 100 ? done * 100 / total : done / (total / 100);
        // total / 100 is rounded down, so for a total near 2^64 the quotient can reach 100 just
        // before the end. The cap keeps 100 for a pass that has read everything.
        progress.percent = int(std::min<uint64_t>(percent, 99));
    }
    if (seconds > 0 && done > 0) {
        progress.bytesPerSecond = double(done) / seconds;
        const uint64_t left = total > done ? total - done : 0;
        // Rounded up, so that "0 s left" is never shown while bytes remain.
        const double secondsLeft = double(left) / progress.bytesPerSecond;
        // With 100 of 350 bytes done in 1 s, 250 bytes remain at 100 bytes/s: 2.5 s, cut to 2 and
        // raised to 3.
        progress.secondsLeft = uint64_t(secondsLeft) + (double(uint64_t(secondsLeft)) < secondsLeft ? 1 : 0);
    }
    return progress;
}

std::string HashProgressText(const HashProgress& progress) {
    char text[96];
    // n is the length so far, and each further part is written over the terminator found there.
    int n = std::snprintf(text, sizeof text, "%d %%", progress.percent);
    if (progress.bytesPerSecond > 0)
        n += std::snprintf(text + n, sizeof text - size_t(n), " - %.1f MB/s", progress.bytesPerSecond / 1e6);
    if (progress.secondsLeft) {
        const uint64_t s = *progress.secondsLeft;
        // 3725 s gives "1 h 02 min left", dropping the seconds; 125 s gives "2 min 05 s left".
        if (s >= 3600)
            std::snprintf(text + n, sizeof text - size_t(n), " - %" PRIu64 " h %02" PRIu64 " min left", s / 3600,
                          s / 60 % 60);
        else if (s >= 60)
            std::snprintf(text + n, sizeof text - size_t(n), " - %" PRIu64 " min %02" PRIu64 " s left", s / 60, s % 60);
        else
            std::snprintf(text + n, sizeof text - size_t(n), " - %" PRIu64 " s left", s);
    }
    return text;
}

std::vector<std::vector<HashAlgorithm>> HashLanes(const std::vector<HashAlgorithm>& algorithms, size_t lanes) {
    // With no algorithms this yields zero lanes, and the loop below never looks for a minimum in
    // an empty list.
    lanes = std::min(std::max<size_t>(lanes, 1), algorithms.size());
    std::vector<HashAlgorithm> dearest = algorithms;
    std::stable_sort(dearest.begin(), dearest.end(),
                     [](HashAlgorithm a, HashAlgorithm b) { return Info(a).cost > Info(b).cost; });
    std::vector<std::vector<HashAlgorithm>> out(lanes);
    std::vector<unsigned> load(lanes, 0);
    for (HashAlgorithm algorithm : dearest) {
        // A tie goes to the first lane. Costs are at least 1, so lanes still at 0 are filled
        // before any gets a second algorithm. For SHA-256, MD5, SHA-1 and CRC-32 on two lanes, the
        // first takes 12 and the second 5 + 4 + 1 = 10.
        const size_t lane = size_t(std::min_element(load.begin(), load.end()) - load.begin());
        out[lane].push_back(algorithm);
        load[lane] += Info(algorithm).cost;
    }
    return out;
}
