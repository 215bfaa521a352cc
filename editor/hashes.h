// The hash algorithms of the Hashes window and everything about them that is
// not Win32: names and sizes, the remembered choice, digests as text, the
// "Compare with" match, the "Copy All" text, the progress figures and how the
// ticked algorithms are shared out over threads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class HashAlgorithm { Crc32, Crc32C, Md5, Sha1, Sha256, Sha384, Sha512 };
constexpr size_t kHashAlgorithms = 7;
// In the window's order, top to bottom.
constexpr std::array<HashAlgorithm, kHashAlgorithms> kAllHashes = {
    HashAlgorithm::Crc32, HashAlgorithm::Crc32C, HashAlgorithm::Md5,    HashAlgorithm::Sha1,
    HashAlgorithm::Sha256, HashAlgorithm::Sha384, HashAlgorithm::Sha512};

const char* HashName(HashAlgorithm algorithm);
// Bytes of the digest.
size_t HashDigestSize(HashAlgorithm algorithm);

// A set of algorithms as the profile keeps it: bit i for kAllHashes[i].
using HashSet = uint32_t;
constexpr HashSet HashBit(HashAlgorithm algorithm) { return HashSet(1) << unsigned(algorithm); }
constexpr HashSet kAllHashBits = (HashSet(1) << kHashAlgorithms) - 1;
// What a fresh profile ticks.
constexpr HashSet kDefaultHashes = HashBit(HashAlgorithm::Crc32) | HashBit(HashAlgorithm::Md5) |
                                   HashBit(HashAlgorithm::Sha1) | HashBit(HashAlgorithm::Sha256);
// A stored value with unknown bits dropped.
constexpr HashSet HashSetFromProfile(uint32_t stored) { return stored & kAllHashBits; }

// The digest in hex, two digits a byte, lower case unless upper.
std::string DigestText(const std::vector<uint8_t>& digest, bool upper);
// The digest of a CRC: its value, most significant byte first, as CRCs are
// written.
std::vector<uint8_t> CrcDigest(uint32_t value);

// A pasted digest as the window compares it: blanks (spaces, tabs, line ends)
// dropped and letters lowered.
std::string NormalizedDigest(const std::string& text);

struct HashResult {
    HashAlgorithm algorithm;
    std::vector<uint8_t> digest;
};

// The index of the result whose digest equals the pasted text (case and
// blanks ignored), or nothing.
std::optional<size_t> MatchingResult(const std::vector<HashResult>& results, const std::string& pasted);

// The range a pass covers, as the window and "Copy All" name it:
// "0x100-0x1FF (256 bytes)", or "empty (0 bytes)".
std::string HashRangeText(uint64_t start, uint64_t count);
// The window's line above the results: which bytes are hashed.
std::string HashScopeText(bool selection, uint64_t start, uint64_t count);
// "Copy All": one line per result, "NAME VALUE RANGE", each ended by CRLF.
std::string HashCopyAllText(const std::vector<HashResult>& results, bool upper, uint64_t start, uint64_t count);

// The figures of a running pass after `seconds` with done of total bytes.
struct HashProgress {
    int percent;                           // 0 to 100, rounded down
    double bytesPerSecond;                 // 0 until time has passed
    std::optional<uint64_t> secondsLeft;   // nothing until a speed is known
};
HashProgress HashProgressAt(uint64_t done, uint64_t total, double seconds);
// "42 % - 512.0 MB/s - 3 s left" (the parts that are known).
std::string HashProgressText(const HashProgress& progress);

// Shares the algorithms out over at most `lanes` threads so that the slowest
// thread has as little to do as can be (each algorithm, dearest first, to
// the least loaded lane). Every algorithm is in exactly one lane; no lane is
// empty.
std::vector<std::vector<HashAlgorithm>> HashLanes(const std::vector<HashAlgorithm>& algorithms, size_t lanes);
