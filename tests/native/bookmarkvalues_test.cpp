// Bookmarks: the table's limits, the two registry values both ways and what
// a pair of stored values that do not belong together gives, and the
// offset texts of the dialogs.
#include "bookmarkvalues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::string_literals;

// Rows go through Assign, so the table's limits on count and name length apply to the expected
// side too.
CBookmarkTable Table(const std::vector<Bookmark>& rows) {
    CBookmarkTable t;
    t.Assign(rows);
    return t;
}

CBookmarkTable Decode(const Bytes& names, const Bytes& offsets) {
    return DecodeBookmarks(names.data(), names.size(), offsets.data(), offsets.size());
}

// The assertion on the counts leaves this helper before the loop could index past the shorter
// table. It does not end the calling test.
void ExpectSame(const CBookmarkTable& a, const CBookmarkTable& b) {
    ASSERT_EQ(a.Count(), b.Count());
    for (size_t i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a[i].offset, b[i].offset) << i;
        EXPECT_TRUE(a[i].name == b[i].name) << i;
    }
}

TEST(Bookmarks, AddUpTo255WithDefaultNamesAndCommands) {
    CBookmarkTable t;
    // The number in a default name is the count plus one, so the loop below produces No.1 to
    // No.255.
    EXPECT_TRUE(t.NextDefaultName() == L"Bookmark No.1");
    // A command is 52925 plus the index, so index 254 has 53179.
    EXPECT_EQ(BookmarkCommand(0), 52925u);
    // 99 is no expected index, so the 0 checked further down proves that the lookup wrote to it.
    size_t index = 99;
    EXPECT_FALSE(t.IndexOfCommand(52925, index));
    // The name is made before Add runs, from the count so far. ASSERT stops at the first failure,
    // because the later checks need all 255 rows.
    for (size_t i = 0; i < kMaxBookmarks; ++i) ASSERT_EQ(t.Add(i * 16, t.NextDefaultName()), BookmarkStatus::Ok);
    EXPECT_TRUE(t[254].name == L"Bookmark No.255");
    EXPECT_EQ(t.Add(0, L"one more"), BookmarkStatus::Full);
    // The refused Add left the table as it was.
    EXPECT_EQ(t.Count(), 255u);
    EXPECT_STREQ(BookmarkMessageText(BookmarkStatus::Full), "The supported boookmarks count is up to 255");
    EXPECT_TRUE(t.IndexOfCommand(52925, index));
    EXPECT_EQ(index, 0u);
    EXPECT_TRUE(t.IndexOfCommand(53179, index));
    EXPECT_EQ(index, 254u);
    EXPECT_FALSE(t.IndexOfCommand(53180, index));  // in the command range, but no bookmark
    EXPECT_FALSE(t.IndexOfCommand(52924, index));
    EXPECT_EQ(BookmarkCommand(254), 53179u);
}

TEST(Bookmarks, NamesAreCutTo254Characters) {
    CBookmarkTable t;
    ASSERT_EQ(t.Add(0, std::wstring(300, L'n')), BookmarkStatus::Ok);
    EXPECT_EQ(t[0].name.size(), kMaxBookmarkName);
    // One name is just over the limit and one exactly at it: 255 characters lose one and 254 stay
    // whole.
    t.Assign({{1, std::wstring(255, L'x')}, {2, std::wstring(254, L'y')}});
    EXPECT_EQ(t[0].name.size(), 254u);
    EXPECT_EQ(t[1].name.size(), 254u);
    // Assign cuts surplus rows without reporting it, where Add returns Full.
    t.Assign(std::vector<Bookmark>(300, Bookmark{5, L"b"}));
    EXPECT_EQ(t.Count(), 255u);
}

TEST(Bookmarks, StoredBytes) {
    const CBookmarkTable t = Table({{0x1A, L"A"}, {0x0102030405060708, L"Bc"}});
    // Names are 16-bit units, low byte first, with one zero unit after each name.
    EXPECT_EQ(EncodeBookmarkNames(t), (Bytes{0x41, 0, 0, 0, 0x42, 0, 0x63, 0, 0, 0}));  // no zero after the last one's
    // Each offset takes 8 bytes, low byte first, so 0x0102030405060708 is stored as 8 down to 1.
    EXPECT_EQ(EncodeBookmarkOffsets(t), (Bytes{0x1A, 0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}));
    // No bookmarks: two empty values.
    EXPECT_TRUE(EncodeBookmarkNames(CBookmarkTable{}).empty());
    EXPECT_TRUE(EncodeBookmarkOffsets(CBookmarkTable{}).empty());
}

TEST(Bookmarks, StoreAndLoadGiveTheSameTable) {
    const std::vector<std::vector<Bookmark>> tables = {
        {},
        {{0x1A, L"Bookmark No.1"}},
        {{1, L"first"}, {2, L""}, {3, L"third"}},  // an empty name in the middle
        {{4, L""}, {5, L""}},                     // empty names at the end
        {{UINT64_MAX, L"Gr\u00F6\u00DFe \u20AC"}, {0, std::wstring(254, L'z')}},
        std::vector<Bookmark>(255, Bookmark{0x1234, L"same"}),
    };
    // The decoded table is compared with the encoded one, both already within the limits. Equal
    // names and empty names must come back as separate rows.
    for (const auto& rows : tables) {
        const CBookmarkTable t = Table(rows);
        ExpectSame(Decode(EncodeBookmarkNames(t), EncodeBookmarkOffsets(t)), t);
    }
}

// Bytes are built from char16_t, so the data does not depend on the size of wchar_t or on the
// machine's byte order. The s suffix on the literals keeps their embedded zeros: u"A\0"s gives 41
// 00 00 00.
Bytes Wide(const std::u16string& s) {
    Bytes b;
    for (char16_t c : s) b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
    return b;
}

Bytes Offsets(std::initializer_list<uint64_t> values) {
    Bytes b;
    for (uint64_t v : values)
        for (int i = 0; i < 8; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return b;
}

TEST(Bookmarks, WhatStoredValuesGive) {
    // The two values must describe the same number of rows, otherwise nothing is loaded, not even
    // the rows that would match. A missing final zero and a stray odd byte are tolerated. Twelve
    // offset bytes are not a multiple of 8, so they give no rows.
    struct Case {
        const char* what;
        Bytes names, offsets;
        size_t count;
    } cases[] = {
        {"well formed", Wide(u"A\0B\0\0"s), Offsets({1, 2}), 2},
        {"no zero after the last name", Wide(u"A\0B\0"s), Offsets({1, 2}), 2},
        {"the last name unended", Wide(u"A\0B"s), Offsets({1, 2}), 2},
        {"an odd last byte", [] { Bytes b = Wide(u"A\0B\0"s); b.push_back(0x43); return b; }(), Offsets({1, 2}), 2},
        {"both empty", {}, {}, 0},
        {"offsets not whole", Wide(u"A\0"s), Bytes(12, 0), 0},
        {"fewer names than offsets", Wide(u"A\0"s), Offsets({1, 2}), 0},
        {"more names than offsets", Wide(u"A\0B\0\0"s), Offsets({1}), 0},
        {"names without offsets", Wide(u"A\0"s), {}, 0},
        {"offsets without names", {}, Offsets({1}), 0},
        {"an empty name kept", Wide(u"\0B\0\0"s), Offsets({1, 2}), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.names, c.offsets).Count(), c.count) << c.what;

    // "second" has no zero after it and must still be read to its full length.
    const CBookmarkTable t = Decode(Wide(u"first\0second"s), Offsets({0x10, 0x20}));
    ASSERT_EQ(t.Count(), 2u);
    EXPECT_TRUE(t[1].name == L"second");
    EXPECT_EQ(t[1].offset, 0x20u);
    // Null pointers give an empty table even when the sizes claim that there is data.
    EXPECT_EQ(DecodeBookmarks(nullptr, 10, nullptr, 16).Count(), 0u);

    // More than 255 stored: the first 255 are kept, long names cut.
    std::u16string many;
    // The first name has 400 characters, to be cut to 254, and the other 299 have one each. All
    // are zero-ended, so the names match the 300 offsets.
    for (int i = 0; i < 300; ++i) many += std::u16string(i == 0 ? 400 : 1, u'a') + u'\0';
    std::vector<uint64_t> offsets(300, 7);
    Bytes offsetBytes;
    for (uint64_t v : offsets)
        for (int i = 0; i < 8; ++i) offsetBytes.push_back(uint8_t(v >> (8 * i)));
    // 300 names against 300 offsets pass the count check, and only then does the limit of 255
    // apply.
    const CBookmarkTable big = Decode(Wide(many), offsetBytes);
    EXPECT_EQ(big.Count(), 255u);
    EXPECT_EQ(big[0].name.size(), 254u);
}

TEST(Bookmarks, OffsetTexts) {
    // The dialog shows lower-case digits and the list upper-case ones, both without leading zeros.
    EXPECT_TRUE(BookmarkOffsetForDialog(0x1A) == L"0x1a");
    EXPECT_TRUE(BookmarkOffsetForList(0x1A) == L"0x1A");
    EXPECT_TRUE(BookmarkOffsetForList(0) == L"0x0");
    EXPECT_TRUE(BookmarkOffsetForList(UINT64_MAX) == L"0xFFFFFFFFFFFFFFFF");
    // The parser takes either letter case. A 17th digit is ignored and not shifted in, so the
    // first digit is not lost. One bad character voids the whole text: "0x1g" is 0, not 1.
    const std::pair<const wchar_t*, uint64_t> cases[] = {
        {L"0x1A", 0x1A},
        {L"0x1a", 0x1A},
        {L"0x1g", 0},  // another character makes 0
        {L"0xFFFFFFFFFFFFFFFF", UINT64_MAX},
        {L"0x123456789ABCDEF01", 0x123456789ABCDEF0},  // at most 16 digits
        {L"0x", 0},
        {L"", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseBookmarkOffset(text), value);
}

}  // namespace
