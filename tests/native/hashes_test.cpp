// The Hashes window's portable side: digests as text, the "Compare with"
// match, the range and "Copy All" texts, the progress figures and the
// sharing of the algorithms over threads.
#include "hashes.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(Hashes, DigestTextIsTwoDigitsAByteInEitherCase) {
    const std::vector<uint8_t> digest = {0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(DigestText(digest, false), "000fa5ff");
    EXPECT_EQ(DigestText(digest, true), "000FA5FF");
    EXPECT_EQ(DigestText({}, false), "");
    // A CRC is written most significant byte first, as zlib's crc32 prints.
    EXPECT_EQ(DigestText(CrcDigest(0xCBF43926), false), "cbf43926");
}

TEST(Hashes, CompareWithIgnoresCaseAndBlanksAndFindsTheRightRow) {
    const std::vector<HashResult> results = {
        {HashAlgorithm::Crc32, CrcDigest(0x12345678)},
        {HashAlgorithm::Crc32C, CrcDigest(0x9abcdef0)},
        {HashAlgorithm::Md5, std::vector<uint8_t>(16, 0xAB)},
    };
    struct Case {
        const char* pasted;
        std::optional<size_t> row;
    } cases[] = {
        {"12345678", 0},
        {"9ABCDEF0", 1},
        {" 9a bc\tde f0\r\n", 1},
        {"ABABABAB ABABABAB ABABABAB ABABABAB", 2},
        {"1234567", std::nullopt},     // a prefix is no match
        {"123456789", std::nullopt},   // nor a longer text
        {"0x12345678", std::nullopt},  // nor a prefix the window never shows
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchingResult(results, c.pasted), c.row) << c.pasted;
    EXPECT_EQ(MatchingResult({}, "12345678"), std::nullopt);
}

TEST(Hashes, RangeScopeAndCopyAllNameTheBytesHashed) {
    EXPECT_EQ(HashRangeText(0x100, 256), "0x100-0x1FF (256 bytes)");
    EXPECT_EQ(HashRangeText(7, 1), "0x7-0x7 (1 byte)");
    EXPECT_EQ(HashRangeText(0, 0), "empty (0 bytes)");
    // The last byte of the largest data.
    EXPECT_EQ(HashRangeText(0, UINT64_MAX), "0x0-0xFFFFFFFFFFFFFFFE (18446744073709551615 bytes)");
    EXPECT_EQ(HashScopeText(true, 16, 16), "The selection: 0x10-0x1F (16 bytes)");
    EXPECT_EQ(HashScopeText(false, 0, 0), "The whole data (nothing is selected): empty (0 bytes)");

    const std::vector<HashResult> results = {
        {HashAlgorithm::Crc32, CrcDigest(0xCAFEBABE)},
        {HashAlgorithm::Sha1, std::vector<uint8_t>(20, 0x0D)},
    };
    EXPECT_EQ(HashCopyAllText(results, false, 0, 4096),
              "CRC-32 cafebabe 0x0-0xFFF (4096 bytes)\r\n"
              "SHA-1 0d0d0d0d0d0d0d0d0d0d0d0d0d0d0d0d0d0d0d0d 0x0-0xFFF (4096 bytes)\r\n");
    EXPECT_EQ(HashCopyAllText(results, true, 0, 4096).substr(0, 15), "CRC-32 CAFEBABE");
    EXPECT_EQ(HashCopyAllText({}, false, 0, 1), "");
}

TEST(Hashes, ProgressFiguresAndText) {
    struct Case {
        uint64_t done, total;
        double seconds;
        const char* text;
    } cases[] = {
        {0, 1000, 0, "0 %"},                                    // nothing known yet
        {0, 1000, 1, "0 %"},                                    // no speed without bytes
        {500'000'000, 1'000'000'000, 1, "50 % - 500.0 MB/s - 1 s left"},
        {999'999'999, 1'000'000'000, 1, "99 % - 1000.0 MB/s - 1 s left"},  // never "0 s" while bytes remain
        {1'000'000'000, 1'000'000'000, 2, "100 % - 500.0 MB/s - 0 s left"},
        {1'000'000, 100'000'000, 1, "1 % - 1.0 MB/s - 1 min 39 s left"},
        {1'000'000, 10'000'000'000, 1, "0 % - 1.0 MB/s - 2 h 46 min left"},
        {0, 0, 0, "100 %"},                                     // empty data is done at once
        {UINT64_MAX, UINT64_MAX, 1, "100 % - 18446744073709.6 MB/s - 0 s left"},  // no overflow
        {UINT64_MAX / 2, UINT64_MAX, 1, "50 % - 9223372036854.8 MB/s - 1 s left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashProgressText(HashProgressAt(c.done, c.total, c.seconds)), c.text) << c.done << "/" << c.total;
}

TEST(Hashes, LanesHoldEveryAlgorithmOnceAndBalanceTheWork) {
    const std::vector<HashAlgorithm> all(kAllHashes.begin(), kAllHashes.end());
    for (size_t lanes : {0, 1, 2, 3, 4, 7, 16}) {
        const auto shared = HashLanes(all, lanes);
        EXPECT_EQ(shared.size(), std::min<size_t>(std::max<size_t>(lanes, 1), all.size())) << lanes;
        std::vector<HashAlgorithm> seen;
        for (const auto& lane : shared) {
            EXPECT_FALSE(lane.empty()) << lanes;
            seen.insert(seen.end(), lane.begin(), lane.end());
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, all) << lanes;
    }
    // Two threads: the dearest algorithm is not left with another dear one.
    const auto two = HashLanes(all, 2);
    const auto& withSha256 = *std::find_if(two.begin(), two.end(), [](const auto& lane) {
        return std::count(lane.begin(), lane.end(), HashAlgorithm::Sha256) == 1;
    });
    for (HashAlgorithm dear : {HashAlgorithm::Sha384, HashAlgorithm::Sha512})
        EXPECT_EQ(std::count(withSha256.begin(), withSha256.end(), dear), 0);
    EXPECT_TRUE(HashLanes({}, 2).empty());
    EXPECT_EQ(HashLanes({HashAlgorithm::Md5}, 2).size(), 1u);
}

TEST(Hashes, ProfileBitsKeepOnlyKnownAlgorithms) {
    EXPECT_EQ(HashSetFromProfile(0xFFFFFFFF), kAllHashBits);
    EXPECT_EQ(HashSetFromProfile(HashBit(HashAlgorithm::Sha512)), 1u << 6);
    for (HashAlgorithm a : kAllHashes) EXPECT_GT(HashDigestSize(a), 0u) << HashName(a);
}
