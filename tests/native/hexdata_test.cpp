// The control's data model: sources, reads, the edit log, undo and redo,
// checked against a plain vector that replays the same edits.
#include "fake_source.h"
#include "hexdata.h"
#include "hexsource.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>

namespace {

// The read must both succeed and fill the buffer, so a short read is reported here instead of
// passing as trailing zero bytes. EXPECT is used because gtest's ASSERT macros return without a
// value, which a function returning a vector cannot do.
std::vector<uint8_t> Contents(const CHexData& d) {
    std::vector<uint8_t> out(size_t(d.size()));
    const HexReadResult got = d.Read(0, out.data(), out.size());
    EXPECT_TRUE(got.ok());
    EXPECT_EQ(got.bytes, out.size());
    return out;
}

// A newLength of 0 stands for "the same as count", so an edit whose new length really is 0 cannot
// be built with this. The edit holds the bare pointer: the bytes must stay alive until it is
// applied. For a reference into another source, callers change sourceKind and sourceOffset
// afterwards.
HexEdit Edit(HexEditOp op, uint64_t offset, uint64_t count, const uint8_t* data, uint64_t newLength = 0) {
    HexEdit e{};
    e.operation = op;
    e.offset = offset;
    e.count = count;
    e.newLength = newLength ? newLength : count;
    e.sourceKind = HexSourceKind::Memory;
    e.data = data;
    return e;
}

// Values wrap at 256. With `first` 0 and at most 256 bytes, a byte's value is its original offset,
// which lets the tests see where a byte came from.
std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(first + i);
    return v;
}

class HexDataTest : public testing::Test {
protected:
    // The source is also kept in the fixture, so a test can open the same one a second time and
    // replay edits on it.
    void OpenFile(size_t n) {
        file = MakeSource(Bytes(n, 0));
        data.Open(file);
    }
    std::shared_ptr<FakeSource> file;
    CHexData data;
};

TEST_F(HexDataTest, HeapImageOfCountZeroHoldsOneZeroByte) {
    data.OpenImage(HexSourceKind::Heap, nullptr, 0);
    EXPECT_EQ(data.size(), 1u);
    EXPECT_EQ(Contents(data), std::vector<uint8_t>{0});
    EXPECT_FALSE(data.IsModified());
}

TEST_F(HexDataTest, ImageIsACopy) {
    std::vector<uint8_t> host = Bytes(8, 1);
    data.OpenImage(HexSourceKind::Ram, host.data(), host.size());
    // The caller's buffer is changed after the open; the data must still begin with 1.
    host[0] = 99;
    EXPECT_EQ(Contents(data), Bytes(8, 1));
}

TEST_F(HexDataTest, ReadPastTheEndReturnsWhatIsThere) {
    OpenFile(100);
    uint8_t buffer[10];
    // 100 - 96 leaves 4 of the 10 bytes asked for. Running into the end of the data is a short
    // read, not an error.
    const HexReadResult tail = data.Read(96, buffer, 10);
    EXPECT_EQ(tail.bytes, 4u);
    EXPECT_TRUE(tail.ok());
    EXPECT_EQ(buffer[0], 96);
    EXPECT_EQ(data.Read(100, buffer, 10).bytes, 0u);
}

TEST_F(HexDataTest, ReadAtAMeetingPointTakesTheLaterPiece) {
    OpenFile(10);
    const uint8_t x[2] = {0xAA, 0xBB};
    // The insert leaves 0..4, then AA BB at offsets 5 and 6, then the old byte 5 at offset 7.
    // Offsets 5 and 7 are the two places where one piece ends and the next begins.
    ASSERT_EQ(data.Apply(Edit(HexEditOp::Insert, 5, 2, x)), 0);
    uint8_t b = 0;
    EXPECT_EQ(data.Read(5, &b, 1).bytes, 1u);
    EXPECT_EQ(b, 0xAA);
    EXPECT_EQ(data.Read(7, &b, 1).bytes, 1u);
    EXPECT_EQ(b, 5);
}

TEST_F(HexDataTest, InsertSplitsIntoThreeUndoJoinsRedoSplits) {
    OpenFile(100);
    const uint8_t x = 0xEE;
    ASSERT_EQ(data.Apply(Edit(HexEditOp::Insert, 50, 1, &x)), 0);
    // The three pieces are 50 bytes of the file, the inserted byte, and the other 50 bytes of the
    // file.
    EXPECT_EQ(data.Pieces().Count(), 3u);
    EXPECT_TRUE(data.IsModified());
    const HexEditRecord* undone = data.Undo();
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->offset, 50u);
    // A count of 1 shows that undo restores the piece table itself and not merely the bytes: the
    // two halves of the file are one run again.
    EXPECT_EQ(data.Pieces().Count(), 1u);
    EXPECT_FALSE(data.IsModified());
    EXPECT_TRUE(data.CanRedo());
    ASSERT_NE(data.Redo(), nullptr);
    EXPECT_EQ(data.Pieces().Count(), 3u);
    EXPECT_EQ(Contents(data)[50], 0xEE);
    EXPECT_EQ(data.Redo(), nullptr);
}

TEST_F(HexDataTest, RefusedEditsChangeNothing) {
    OpenFile(10);
    const uint8_t x[4] = {1, 2, 3, 4};
    EXPECT_EQ(data.Apply(Edit(HexEditOp::Insert, 0, 0, x)), EINVAL);      // count 0
    // Offset 10 would be accepted, as it appends to the 10 bytes; 11 would leave a gap.
    EXPECT_EQ(data.Apply(Edit(HexEditOp::Insert, 11, 1, x)), EINVAL);     // past the append position
    // 8 + 3 = 11 runs one byte past the end, and so does 9 + 2 in the overwrite below. Neither is
    // shortened to fit.
    EXPECT_EQ(data.Apply(Edit(HexEditOp::Delete, 8, 3, nullptr)), EINVAL);
    EXPECT_EQ(data.Apply(Edit(HexEditOp::Overwrite, 9, 2, x)), EINVAL);
    HexEdit reference = Edit(HexEditOp::Insert, 0, 2, nullptr);
    reference.sourceKind = HexSourceKind::File;  // a reference needs its source
    EXPECT_EQ(data.Apply(reference), EINVAL);
    // Bytes 9 and 10 are wanted from a source of 10 bytes, whose last offset is 9.
    reference.sourceOffset = 9;                  // new bytes outside their source
    EXPECT_EQ(data.Apply(reference, MakeSource(Bytes(10, 0))), EINVAL);
    EXPECT_EQ(data.Records().size(), 0u);
    EXPECT_EQ(Contents(data), Bytes(10, 0));

    // A disk has a fixed length, so an edit that would change it gets ENOSPC instead of EINVAL,
    // even where its offsets are in range.
    CHexData disk;
    disk.Open(MakeSource(Bytes(1024, 0), HexSourceKind::Disk, L"\\\\.\\PhysicalDrive0"));
    EXPECT_EQ(disk.Apply(Edit(HexEditOp::Insert, 0, 1, x)), ENOSPC);
    EXPECT_EQ(disk.Apply(Edit(HexEditOp::Delete, 0, 1, nullptr)), ENOSPC);
    EXPECT_EQ(disk.Apply(Edit(HexEditOp::Replace, 0, 2, x, 3)), ENOSPC);
    EXPECT_EQ(disk.Apply(Edit(HexEditOp::Replace, 0, 2, x, 2)), 0);  // same length is fine
    // 1022 + 2 = 1024 ends exactly at the end of the disk, which is still inside.
    EXPECT_EQ(disk.Apply(Edit(HexEditOp::Overwrite, 1022, 2, x)), 0);
    EXPECT_EQ(disk.size(), 1024u);
}

TEST_F(HexDataTest, NewEditAfterUndoDropsTheRedoRecords) {
    OpenFile(10);
    const uint8_t x[2] = {7, 8};
    ASSERT_EQ(data.Apply(Edit(HexEditOp::Overwrite, 0, 1, x)), 0);
    ASSERT_EQ(data.Apply(Edit(HexEditOp::Overwrite, 1, 1, x + 1)), 0);
    data.Undo();
    data.Undo();
    // Both overwrites are undone at this point and could be redone. The delete takes their place
    // in the log, which leaves one record and 10 - 2 = 8 bytes.
    ASSERT_EQ(data.Apply(Edit(HexEditOp::Delete, 5, 2, nullptr)), 0);
    EXPECT_FALSE(data.CanRedo());
    EXPECT_EQ(data.Records().size(), 1u);
    EXPECT_EQ(data.size(), 8u);
    data.Undo();
    EXPECT_FALSE(data.IsModified());
    EXPECT_EQ(Contents(data), Bytes(10, 0));
}

TEST_F(HexDataTest, RunsFromOtherSourcesAreReadThroughThem) {
    OpenFile(20);
    auto other = MakeSource(Bytes(4096, 100), HexSourceKind::File, L"D:\\other.bin");
    auto drive = MakeSource(Bytes(2048, 7), HexSourceKind::Disk, L"\\\\.\\PhysicalDrive1");
    HexEdit fromFile = Edit(HexEditOp::Insert, 10, 3, nullptr);
    fromFile.sourceKind = HexSourceKind::File;
    fromFile.sourceOffset = 5;
    ASSERT_EQ(data.Apply(fromFile, other), 0);
    // This edit comes second and puts 4 bytes where 2 were, so the 3 bytes inserted at 10 move to
    // 12 and the size becomes 20 + 3 + 2 = 25.
    HexEdit fromDisk = Edit(HexEditOp::Replace, 0, 2, nullptr, 4);
    fromDisk.sourceKind = HexSourceKind::Disk;
    fromDisk.sourceOffset = 1000;
    ASSERT_EQ(data.Apply(fromDisk, drive), 0);
    std::vector<uint8_t> c = Contents(data);
    ASSERT_EQ(c.size(), 25u);
    // The source's byte at 1000 is 7 + 1000 = 1007, which wraps to 239; Bytes wraps in the same
    // way, so the two can be compared.
    EXPECT_EQ(std::vector<uint8_t>(c.begin(), c.begin() + 4), Bytes(4, uint8_t(7 + 1000)));
    EXPECT_EQ(std::vector<uint8_t>(c.begin() + 12, c.begin() + 15), Bytes(3, 105));
}

TEST_F(HexDataTest, UnreadableRunsCarryTheirErrorAndAreNeverMisplaced) {
    OpenFile(10);
    auto gone = MakeSource(Bytes(10, 50), HexSourceKind::File, L"D:\\gone.bin");
    HexEdit ref = Edit(HexEditOp::Insert, 5, 4, nullptr);
    ref.sourceKind = HexSourceKind::File;
    ASSERT_EQ(data.Apply(ref, gone), 0);
    gone->failing = true;
    uint8_t buffer[14];
    // The 14 bytes are 5 of the file, 4 of the failing source and the file's other 5. Bytes and
    // error come back together: the count tells how much of the buffer is good, the error why it
    // stops there.
    HexReadResult got = data.Read(0, buffer, 14);
    EXPECT_EQ(got.bytes, 5u);  // stops before the unreadable run
    EXPECT_EQ(got.error, 31u);
    // Five readable bytes follow the bad run, but returning them would put them at the wrong
    // offsets in the buffer, so the count is 0.
    got = data.Read(5, buffer, 9);
    EXPECT_EQ(got.bytes, 0u);
    EXPECT_EQ(got.error, 31u);
    gone->failing = false;
    gone->bytes.resize(2);  // cut short: only 2 of the 4 bytes are left
    // 5 bytes of the file and the 2 left in the source make 7. A source shorter than the run that
    // refers to it counts as an error, unlike a read past the end of the data itself.
    got = data.Read(0, buffer, 14);
    EXPECT_EQ(got.bytes, 7u);
    EXPECT_EQ(got.error, kHexErrorHandleEof);
}

TEST_F(HexDataTest, SnapshotKeepsTheEditedRangeAsItWas) {
    OpenFile(100);
    const uint8_t x[3] = {0xA1, 0xA2, 0xA3};
    ASSERT_EQ(data.Apply(Edit(HexEditOp::Overwrite, 10, 3, x)), 0);
    HexSourceRef copy = data.Snapshot(8, 10);  // 8, 9, A1, A2, A3, 13, ...
    ASSERT_EQ(copy->size(), 10u);
    // The delete takes out the whole copied range, and the two undos then take back the overwrite
    // as well, so A1 A2 A3 are no longer in the data when it is closed. The snapshot has to give
    // them back all the same.
    ASSERT_EQ(data.Apply(Edit(HexEditOp::Delete, 0, 50, nullptr)), 0);
    data.Undo();
    data.Undo();
    data.Close();  // the snapshot holds what it refers to
    std::vector<uint8_t> bytes(10);
    const HexReadResult got = copy->Read(0, bytes.data(), 10);
    EXPECT_TRUE(got.ok());
    EXPECT_EQ(got.bytes, 10u);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{8, 9, 0xA1, 0xA2, 0xA3, 13, 14, 15, 16, 17}));
    // Offset 9 is the last of the 10 bytes, so one of the 5 asked for is returned.
    EXPECT_EQ(copy->Read(9, bytes.data(), 5).bytes, 1u);

    // Pasted into other data it reads the same bytes.
    CHexData other;
    other.Open(MakeSource(Bytes(4, 0xF0)));
    HexEdit paste = Edit(HexEditOp::Insert, 2, 10, nullptr);
    paste.sourceKind = HexSourceKind::File;
    ASSERT_EQ(other.Apply(paste, copy), 0);
    EXPECT_EQ(Contents(other), (std::vector<uint8_t>{0xF0, 0xF1, 8, 9, 0xA1, 0xA2, 0xA3, 13, 14, 15, 16, 17, 0xF2,
                                                     0xF3}));
}

// The reference: a vector edited the same way, with its own undo stack.
struct Model {
    // Both the bytes taken out and the bytes put in are kept, so a step can be played in either
    // direction. An insert has nothing in `removed`, a delete nothing in `added`.
    struct Step {
        HexEditOp op;
        uint64_t offset;
        std::vector<uint8_t> removed, added;
    };
    std::vector<uint8_t> bytes;
    std::vector<Step> log;
    // The number of steps applied now. log[0..position) are in `bytes`; the steps from `position`
    // on have been undone and can be redone.
    size_t position = 0;

    // Erasing and then inserting at one offset covers all four operations. A replace of 2 bytes by
    // 5 at offset 3 erases [3, 5) and inserts 5 bytes at 3. Of `removed` only the length is used,
    // so the step must be applied to the same bytes it was recorded on.
    void Apply(const Step& s) {
        bytes.erase(bytes.begin() + long(s.offset), bytes.begin() + long(s.offset + s.removed.size()));
        bytes.insert(bytes.begin() + long(s.offset), s.added.begin(), s.added.end());
    }
    // The mirror of Apply. Steps must be reverted last first, because a step's offset is counted
    // in the data that the steps before it left.
    void Revert(const Step& s) {
        bytes.erase(bytes.begin() + long(s.offset), bytes.begin() + long(s.offset + s.added.size()));
        bytes.insert(bytes.begin() + long(s.offset), s.removed.begin(), s.removed.end());
    }
};

// A fixed seed gives the same sequence on every run, so the step number in a failure message is
// enough to find it again. A draw below 12 undoes and one below 20 redoes; when there is nothing
// to undo, a low draw falls through to redo, and then to a new edit.
TEST_F(HexDataTest, RandomEditsUndosAndRedosMatchAVector) {
    std::mt19937_64 rng(2024);
    OpenFile(3000);
    auto clip = MakeSource(Bytes(1000, 77), HexSourceKind::File, L"D:\\clip.bin");
    Model model;
    model.bytes = Bytes(3000, 0);
    for (int step = 0; step < 50000; ++step) {
        const uint64_t size = model.bytes.size();
        const int choice = int(rng() % 100);
        if (choice < 12 && data.CanUndo()) {
            ASSERT_NE(data.Undo(), nullptr);
            model.Revert(model.log[--model.position]);
        } else if (choice < 20 && data.CanRedo()) {
            ASSERT_NE(data.Redo(), nullptr);
            model.Apply(model.log[model.position++]);
        } else {
            auto op = HexEditOp(rng() % 4);
            // Keeps the size from reaching 0, where `rng() % size` below would divide by zero. The
            // next line turns inserts into deletes above 6000 bytes, which bounds the cost of
            // comparing all the contents after each step.
            if (size < 2) op = HexEditOp::Insert;
            if (size > 6000 && op == HexEditOp::Insert) op = HexEditOp::Delete;
            Model::Step s{op, 0, {}, {}};
            uint64_t count = 1 + rng() % 16;
            if (op == HexEditOp::Insert) {
                // The + 1 lets the insert land at the append position, just after the last byte.
                s.offset = rng() % (size + 1);
            } else {
                s.offset = rng() % size;
                // Cuts the count at the end of the data: at offset 95 of 100, a count of 16
                // becomes 5. Without this the edit would be refused and the copy into `removed`
                // would run past the vector.
                count = std::min<uint64_t>(count, size - s.offset);
                s.removed.assign(model.bytes.begin() + long(s.offset),
                                 model.bytes.begin() + long(s.offset + count));
            }
            // Only a replace may change the length in place. Its new length is at least 1, since
            // Edit would take 0 to mean `count`.
            uint64_t newLength = op == HexEditOp::Replace ? 1 + rng() % 16 : count;
            HexEdit e = Edit(op, s.offset, count, nullptr, newLength);
            std::vector<uint8_t> added;
            if (op != HexEditOp::Delete) {
                if (rng() % 4 == 0) {  // a reference into another file, as a virtual paste
                    // `from` is at most 999 - newLength, so the stretch it starts ends within the
                    // 1000 bytes of `clip`.
                    uint64_t from = rng() % (1000 - newLength);
                    e.sourceKind = HexSourceKind::File;
                    e.sourceOffset = from;
                    added.assign(clip->bytes.begin() + long(from), clip->bytes.begin() + long(from + newLength));
                } else {
                    for (uint64_t i = 0; i < newLength; ++i) added.push_back(uint8_t(rng()));
                    // The pointer is taken once the loop is done, because push_back may move the
                    // bytes. `s.added` below is a copy, so `added` stays in place until the edit
                    // is applied.
                    e.data = added.data();
                }
                s.added = added;
            }
            ASSERT_EQ(data.Apply(e, e.sourceKind == HexSourceKind::Memory ? nullptr : clip), 0) << "step " << step;
            // A new edit drops the undone steps. They must go before the push, or the new step
            // would land behind them and log[position] would still be an undone one.
            model.log.resize(model.position);
            model.log.push_back(s);
            model.Apply(model.log[model.position++]);
        }
        ASSERT_EQ(data.size(), model.bytes.size()) << "step " << step;
        // Undoing back to position 0 makes the data unmodified again, whatever was done in
        // between.
        ASSERT_EQ(data.IsModified(), model.position != 0) << "step " << step;
        ASSERT_EQ(Contents(data), model.bytes) << "step " << step;
    }
    EXPECT_TRUE(data.Pieces().Valid());

    // The state equals a replay of the applied records on the source as opened.
    CHexData replay;
    replay.Open(file);
    // Only the records below EditPosition are in force; those after it have been undone and would
    // spoil the replay.
    for (size_t i = 0; i < data.EditPosition(); ++i) {
        const HexEditRecord& r = data.Records()[i];
        HexEdit e = Edit(r.operation, r.offset, r.count, nullptr, r.newLength);
        // Each record's own bytes, held or referenced, as a reference.
        e.sourceKind = r.sourceKind == HexSourceKind::Memory ? HexSourceKind::File : r.sourceKind;
        e.sourceOffset = r.sourceOffset;
        ASSERT_EQ(replay.Apply(e, r.bytes), 0);
    }
    EXPECT_EQ(Contents(replay), model.bytes);
    // The same number of runs shows that edits undone along the way left no extra splits in the
    // table.
    EXPECT_EQ(replay.Pieces().Runs().size(), data.Pieces().Runs().size());
}

// Replace All's edit: every match replaced, the result that of replacing each
// in turn, taken back by one undo; a save writes only the replaced ranges.
TEST_F(HexDataTest, ReplaceEachIsOneEditThatOneUndoTakesBack) {
    OpenFile(200);
    const uint8_t first[3] = {9, 9, 9};
    ASSERT_EQ(data.Apply(Edit(HexEditOp::Overwrite, 50, 3, first)), 0);  // an earlier edit inside a gap
    const std::vector<uint8_t> before = Contents(data);
    // Offsets in the data as it is before any replacement. The last match, 196 + 4 = 200, ends
    // exactly at the end of the data.
    const std::vector<uint64_t> offsets = {10, 20, 60, 196};
    // The first replacement is shorter than the 4 bytes matched and gives 188 bytes; the second is
    // longer and gives 208.
    for (const std::vector<uint8_t>& replacement : {std::vector<uint8_t>{0xEE}, std::vector<uint8_t>{1, 2, 3, 4, 5, 6}}) {
        std::vector<uint8_t> expected = before;
        // Working from the last match to the first keeps the remaining offsets right. Replacing 4
        // bytes by 1 at 10 first would move the match at 20 to 17.
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
            expected.erase(expected.begin() + long(*it), expected.begin() + long(*it) + 4);
            expected.insert(expected.begin() + long(*it), replacement.begin(), replacement.end());
        }
        ASSERT_EQ(data.ReplaceEach(offsets, 4, replacement.data(), replacement.size()), 0);
        EXPECT_EQ(Contents(data), expected);
        ASSERT_NE(data.Undo(), nullptr);
        EXPECT_EQ(Contents(data), before);
        // Only the earlier overwrite is still applied, so the four replacements took up one place
        // in the log.
        EXPECT_EQ(data.EditPosition(), 1u);
        ASSERT_NE(data.Redo(), nullptr);
        EXPECT_EQ(Contents(data), expected);
        // Undone once more so that the next replacement also starts from `before`.
        ASSERT_NE(data.Undo(), nullptr);
    }
    // Equal lengths: only the matches (and the earlier edit) differ from the file.
    const uint8_t same[4] = {7, 7, 7, 7};
    ASSERT_EQ(data.ReplaceEach(offsets, 4, same, 4), 0);
    const std::vector<HexChange> changes = data.Changes();
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (const HexChange& c : changes) ranges.push_back({c.offset, c.length});
    const std::vector<std::pair<uint64_t, uint64_t>> expectedRanges = {{10, 4}, {20, 4}, {50, 3}, {60, 4}, {196, 4}};
    EXPECT_EQ(ranges, expectedRanges);
    // Refused: offsets out of order or past the end; nothing changes.
    const std::vector<uint8_t> now = Contents(data);
    EXPECT_EQ(data.ReplaceEach({20, 10}, 4, same, 4), EINVAL);
    // 198 + 4 = 202 is past the 200 bytes.
    EXPECT_EQ(data.ReplaceEach({198}, 4, same, 4), EINVAL);
    EXPECT_EQ(Contents(data), now);
}

TEST_F(HexDataTest, ReplaceEachOnADeviceKeepsTheLength) {
    data.Open(MakeSource(Bytes(1024, 0), HexSourceKind::Disk, L"\\\\.\\PhysicalDrive1"));
    const uint8_t longer[5] = {1, 2, 3, 4, 5};
    // 4 bytes replaced by 5 would lengthen the device at each match; the same 5 bytes in place of
    // 5 are accepted below.
    EXPECT_EQ(data.ReplaceEach({0, 512}, 4, longer, 5), ENOSPC);
    EXPECT_FALSE(data.IsModified());
    EXPECT_EQ(data.ReplaceEach({0, 512}, 5, longer, 5), 0);
    EXPECT_EQ(data.size(), 1024u);
}

// Groups: several edits as one step of the log, each counted in the data
// the edits before it left, against a model whose steps are lists of edits.
TEST_F(HexDataTest, RandomGroupsUndoAndRedoAsOneStep) {
    std::mt19937_64 rng(77);
    OpenFile(2000);
    Model model;  // one model step per edit; `ends` marks where each group ends
    model.bytes = Bytes(2000, 0);
    // With groups of 3 and 2 edits, `ends` is {3, 5}. Undoing the second reverts the model from 5
    // back to ends[0] = 3; redoing it applies steps up to ends[1] = 5. Entries from `group` on
    // belong to undone groups.
    std::vector<size_t> ends;  // model log positions after each applied or undone group
    size_t group = 0;          // groups applied now
    for (int step = 0; step < 20000; ++step) {
        const int choice = int(rng() % 100);
        if (choice < 15 && group > 0) {
            ASSERT_NE(data.Undo(), nullptr);
            // The first group has no end before it, so undoing it goes back to step 0.
            const size_t first = group > 1 ? ends[group - 2] : 0;
            while (model.position > first) model.Revert(model.log[--model.position]);
            --group;
        } else if (choice < 25 && group < ends.size()) {
            ASSERT_NE(data.Redo(), nullptr);
            while (model.position < ends[group]) model.Apply(model.log[model.position++]);
            ++group;
        } else {
            // Edits far apart, as a block moved or exchanged across the data.
            const size_t n = 1 + rng() % 4;
            std::vector<HexGroupEdit> edits;
            // Sized for the whole group up front: the edits point into these vectors until
            // ApplyGroup is called, so the bytes must not move or go out of scope as further edits
            // are added.
            std::vector<std::vector<uint8_t>> held(n);
            Model scratch;  // the group's edits on a copy of the bytes
            // Offsets and counts are drawn against the scratch bytes, which already hold the
            // group's earlier edits. That keeps each edit in range, while the model stays
            // untouched until the group has been accepted.
            scratch.bytes = model.bytes;
            for (size_t i = 0; i < n; ++i) {
                const uint64_t size = scratch.bytes.size();
                auto op = HexEditOp(rng() % 4);
                // An edit takes out at most 16 bytes, so starting from 40 or more it cannot empty
                // the data and make `% size` divide by zero.
                if (size < 40) op = HexEditOp::Insert;
                if (size > 4000 && op == HexEditOp::Insert) op = HexEditOp::Delete;
                Model::Step s{op, 0, {}, {}};
                uint64_t count = 1 + rng() % 16;
                s.offset = op == HexEditOp::Insert ? rng() % (size + 1) : rng() % size;
                if (op != HexEditOp::Insert) {
                    count = std::min<uint64_t>(count, size - s.offset);
                    s.removed.assign(scratch.bytes.begin() + long(s.offset),
                                     scratch.bytes.begin() + long(s.offset + count));
                }
                const uint64_t newLength = op == HexEditOp::Replace ? 1 + rng() % 16 : count;
                if (op != HexEditOp::Delete)
                    for (uint64_t b = 0; b < newLength; ++b) held[i].push_back(uint8_t(rng()));
                s.added = held[i];
                edits.push_back({Edit(op, s.offset, count, held[i].empty() ? nullptr : held[i].data(), newLength),
                                 nullptr});
                scratch.Apply(s);
                // Moved only after scratch.Apply has used it. The bytes the edit points to are in
                // `held`, which the move does not touch.
                scratch.log.push_back(std::move(s));
            }
            ASSERT_EQ(data.ApplyGroup(edits.data(), edits.size()), 0) << "step " << step;
            model.log.resize(model.position);
            for (Model::Step& s : scratch.log) {
                model.log.push_back(std::move(s));
                // Applied from the log entry, because `s` has just been moved from.
                model.Apply(model.log[model.position++]);
            }
            // `group` still counts only the groups before this one, so this drops the ends of the
            // undone groups. It has to come before the push and the increment.
            ends.resize(group);
            ends.push_back(model.position);
            ++group;
        }
        ASSERT_EQ(data.IsModified(), group != 0) << "step " << step;
        ASSERT_EQ(data.CanRedo(), group < ends.size()) << "step " << step;
        ASSERT_EQ(Contents(data), model.bytes) << "step " << step;
    }
    EXPECT_TRUE(data.Pieces().Valid());
}

TEST_F(HexDataTest, AGroupIsShownByItsFirstEditOnUndoAndItsLastOnRedo) {
    OpenFile(100);
    const uint8_t x[4] = {1, 2, 3, 4};
    // The insert's offset is counted after the delete: 80 in the remaining 96 bytes is where the
    // original byte 84 now stands.
    const HexGroupEdit move[2] = {{Edit(HexEditOp::Delete, 10, 4, nullptr), nullptr},
                                  {Edit(HexEditOp::Insert, 80, 4, x), nullptr}};
    ASSERT_EQ(data.ApplyGroup(move, 2), 0);
    // The position counts edits, not groups: this one group moves it by 2, and a single undo takes
    // it from 2 back to 0.
    EXPECT_EQ(data.EditPosition(), 2u);
    const HexEditRecord* undone = data.Undo();
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->operation, HexEditOp::Delete);
    EXPECT_EQ(undone->offset, 10u);
    EXPECT_EQ(data.EditPosition(), 0u);
    const HexEditRecord* redone = data.Redo();
    ASSERT_NE(redone, nullptr);
    EXPECT_EQ(redone->operation, HexEditOp::Insert);
    EXPECT_EQ(redone->offset, 80u);
    EXPECT_FALSE(data.CanRedo());
}

// A group with one edit that cannot be made is refused whole: the edits
// before it are not kept, and the records that could be redone stay.
TEST_F(HexDataTest, AGroupWithARefusedEditChangesNothing) {
    OpenFile(10);
    const uint8_t x[2] = {7, 8};
    ASSERT_EQ(data.Apply(Edit(HexEditOp::Overwrite, 0, 2, x)), 0);
    // Leaves one record to redo and none to undo, so the checks below can tell a refused group
    // from one that touched the log.
    data.Undo();
    const HexGroupEdit outside[2] = {{Edit(HexEditOp::Delete, 0, 4, nullptr), nullptr},
                                     {Edit(HexEditOp::Overwrite, 5, 2, x), nullptr}};  // past the end once 4 are out
    EXPECT_EQ(data.ApplyGroup(outside, 2), EINVAL);
    // An empty group is refused too, instead of becoming a step that does nothing.
    EXPECT_EQ(data.ApplyGroup(outside, 0), EINVAL);
    EXPECT_EQ(Contents(data), Bytes(10, 0));
    EXPECT_TRUE(data.CanRedo());
    EXPECT_FALSE(data.CanUndo());

    CHexData disk;
    disk.Open(MakeSource(Bytes(1024, 0), HexSourceKind::Disk, L"\\\\.\\PhysicalDrive0"));
    // Each edit keeps the length, even when the next would give it back.
    const HexGroupEdit move[2] = {{Edit(HexEditOp::Delete, 0, 2, nullptr), nullptr},
                                  {Edit(HexEditOp::Insert, 100, 2, x), nullptr}};
    EXPECT_EQ(disk.ApplyGroup(move, 2), ENOSPC);
    EXPECT_FALSE(disk.IsModified());
    const HexGroupEdit exchange[2] = {{Edit(HexEditOp::Overwrite, 0, 2, x), nullptr},
                                      {Edit(HexEditOp::Overwrite, 1000, 2, x), nullptr}};
    // Two overwrites keep the length, so a disk accepts the group; its changes come out as two
    // separate ranges, with nothing reported for the bytes between them.
    EXPECT_EQ(disk.ApplyGroup(exchange, 2), 0);
    const std::vector<HexChange> changes = disk.Changes();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].offset, 0u);
    EXPECT_EQ(changes[1].offset, 1000u);
}

}  // namespace

TEST(HexRangeSource, ReadsAndWritesStayInsideTheStretch) {
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
    // Values equal offsets here too, so the first byte read through the range should be 30 plus
    // the offset asked for.
    auto inner = std::make_shared<CHexMemorySource>(HexSourceKind::Heap, L"\\\\.\\Heap", bytes);
    CHexRangeSource range(inner, 30, 20);
    EXPECT_EQ(range.size(), 20u);
    struct Case {
        // The offset and count asked for, then the number of bytes expected: 100 from offset 5
        // gives 20 - 5 = 15, and offset 20 is the end and gives 0. For UINT64_MAX, offset plus
        // count wraps round to 4, so comparing only that sum with the size would take the read to
        // be inside.
        uint64_t offset, count, bytes;
    } cases[] = {{0, 20, 20}, {5, 100, 15}, {19, 1, 1}, {20, 1, 0}, {UINT64_MAX, 5, 0}};
    for (const Case& c : cases) {
        uint8_t buffer[100] = {};
        const HexReadResult read = range.Read(c.offset, buffer, c.count);
        EXPECT_EQ(read.bytes, c.bytes) << c.offset;
        EXPECT_EQ(read.error, 0u);
        if (c.bytes) EXPECT_EQ(buffer[0], uint8_t(30 + c.offset));
    }
    const uint8_t data[2] = {1, 2};
    // 19 + 2 = 21 is one more than the stretch's 20 bytes. The write is turned down whole, not cut
    // to the one byte that fits.
    EXPECT_EQ(range.Write(19, data, 2), 87u);  // past the stretch, though the source goes on
    EXPECT_EQ(range.Write(0, data, 2), 50u);   // within it: what the source answers
}
