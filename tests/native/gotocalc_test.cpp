// Go-to arithmetic: offsets by unit and origin, byte ranges, sector
// addresses with and without a geometry, and the messages of each refusal.
#include "gotocalc.h"

#include <gtest/gtest.h>

namespace {

// Checks the arithmetic that turns what is typed in the go-to and select fields into byte offsets.
// Table-driven tests feed magnitudes with a sign, a unit or a sector address, and the data size,
// then compare the message first and the offsets only when the outcome is ok. Sector tests first
// build their units from a drive geometry with SectorUnitsFor, and every later conversion depends
// on those units. The tables lean on the edges: the size itself, one past it, zero, negatives, and
// products that wrap in 64 bits.
constexpr GotoMessage kNone = GotoMessage::None;
// The two texts differ by one letter and are not interchangeable: which one comes back tells the
// kinds of refusal apart, so the tables compare the enum values.
constexpr GotoMessage kOffset = GotoMessage::OffsetNotValid;
constexpr GotoMessage kOfset = GotoMessage::OfsetNotValid;

FieldNumber N(uint64_t magnitude, bool negative = false) { return FieldNumber{magnitude, negative}; }

TEST(GotoCalc, MessageTexts) {
    EXPECT_STREQ(GotoMessageText(kOffset), "The offset is not valid");
    EXPECT_STREQ(GotoMessageText(kOfset), "The ofset is not valid");
    EXPECT_STREQ(GotoMessageText(kNone), "");
}

// The call below fixes the size at 0x100 and the top of the view at 0x40. An End value is taken
// back from the size, so 1 gives 0xFF, and a negative value reverses the direction: 5 negative
// down from the top is 0x40 - 5 = 0x3B. Without an overflow check, UINT64_MAX down from the top
// would wrap to 0x3F and look valid.
TEST(GotoCalc, GoToOffsetByUnitAndOrigin) {
    struct Case {
        FieldNumber value;
        unsigned unit;
        GotoOrigin origin;
        GotoMessage message;
        bool clear;
        uint64_t offset;
    } cases[] = {
        {N(0x10), 2, GotoOrigin::Beginning, kNone, false, 0x20},  // 10 hex words
        {N(1), 1, GotoOrigin::End, kNone, false, 0xFF},            // the last byte
        {N(0x100), 1, GotoOrigin::Beginning, kNone, false, 0x100}, // the size itself is accepted
        {N(0x101), 1, GotoOrigin::Beginning, kOfset, false, 0},
        {N(0x100), 1, GotoOrigin::End, kNone, false, 0},
        {N(0x81), 2, GotoOrigin::End, kOfset, false, 0},
        {N(0x10), 4, GotoOrigin::DownFromTop, kNone, false, 0x80},
        {N(0x10), 8, GotoOrigin::DownFromTop, kNone, false, 0xC0},
        {N(0x21), 8, GotoOrigin::DownFromTop, kOfset, false, 0},
        {N(0x40), 1, GotoOrigin::UpFromTop, kNone, false, 0},
        {N(0x41), 1, GotoOrigin::UpFromTop, kOfset, false, 0},
        {N(0), 1, GotoOrigin::Beginning, kOffset, true, 0},  // 0 is refused, the field emptied
        {N(0), 8, GotoOrigin::End, kOffset, true, 0},
        {N(5, true), 1, GotoOrigin::Beginning, kOfset, false, 0},
        {N(5, true), 1, GotoOrigin::DownFromTop, kNone, false, 0x3B},
        {N(5, true), 1, GotoOrigin::End, kOfset, false, 0},
        // Numbers that would wrap in 64 bits land outside the data.
        {N(0x4000000000000000), 4, GotoOrigin::Beginning, kOfset, false, 0},
        {N(UINT64_MAX), 1, GotoOrigin::UpFromTop, kOfset, false, 0},
        {N(UINT64_MAX), 1, GotoOrigin::DownFromTop, kOfset, false, 0},
    };
    for (const Case& c : cases) {
        const GotoOutcome o = GoToOffset(c.value, c.unit, c.origin, 0x100, 0x40);
        EXPECT_EQ(o.message, c.message) << c.value.magnitude << " " << int(c.origin);
        // Only a typed zero empties the field; a number outside the data is refused but left in
        // place.
        EXPECT_EQ(o.clearField, c.clear) << c.value.magnitude;
        if (o.ok()) {
            EXPECT_EQ(o.start, c.offset) << c.value.magnitude << " " << int(c.origin);
            // A go-to yields a position, not a range, so both ends are the same offset.
            EXPECT_EQ(o.end, c.offset);
        }
    }
}

// To is exclusive while the resulting end is inclusive: 1 to 3 in units of 2 covers bytes 2 to 3 *
// 2 - 1 = 5. That is why To may equal the size and why equal ends are an empty range. A negative
// From has its own message; the other refusals share the second one.
TEST(GotoCalc, SelectDataRefusesEmptyReversedAndOutsideRanges) {
    struct Case {
        FieldNumber from, to;
        unsigned unit;
        GotoMessage message;
        uint64_t start, end;
    } cases[] = {
        {N(0), N(0x10), 1, kNone, 0, 0xF},
        {N(1), N(3), 2, kNone, 2, 5},
        {N(0), N(0x100), 1, kNone, 0, 0xFF},  // To may be the size
        {N(5), N(5), 1, kOfset, 0, 0},        // an empty range
        {N(6), N(5), 1, kOfset, 0, 0},
        {N(0), N(0x101), 1, kOfset, 0, 0},
        {N(0x40), N(0x41), 4, kOfset, 0, 0},  // 0x104 passes the size
        {N(1, true), N(5), 1, kOffset, 0, 0},
        {N(0), N(1, true), 1, kOfset, 0, 0},
        {N(0), N(0x2000000000000001), 8, kOfset, 0, 0},  // would wrap to 8
    };
    for (const Case& c : cases) {
        const GotoOutcome o = SelectData(c.from, c.to, c.unit, 0x100);
        EXPECT_EQ(o.message, c.message) << c.from.magnitude << " " << c.to.magnitude;
        if (o.ok()) {
            EXPECT_EQ(o.start, c.start);
            EXPECT_EQ(o.end, c.end);
        } else {
            EXPECT_TRUE(o.clearField);  // From is emptied
        }
    }
}

// 1000 cylinders of 255 tracks, 63 sectors a track and 512 bytes a sector, so a cylinder holds 255
// * 63 = 16065 sectors, or 8225280 bytes.
const SectorGeometry kDisk{1000, 255, 63, 512};

SectorInput Logical(uint64_t n) {
    SectorInput in;
    in.logical = N(n);
    return in;
}

SectorInput Physical(uint64_t c, uint64_t h, uint64_t s) {
    SectorInput in;
    in.physical = true;
    in.cylinder = N(c), in.track = N(h), in.sector = N(s);
    return in;
}

// Sectors within a track count from 0 here, so cylinder 1, track 2, sector 5 is 2 * 63 + 5 = 131
// sectors past the first cylinder. The offset equal to the size is accepted and one sector more is
// refused. In the last case the cylinder times 255 would wrap to 254, a track well inside the
// disk, so the multiplication itself has to be checked.
TEST(GotoCalc, SectorAddressesOnAKnownGeometry) {
    const SectorUnits units = SectorUnitsFor(true, kDisk);
    ASSERT_TRUE(units.geometryKnown);
    // The cast on the first factor makes the whole product 64-bit; 8225280000 does not fit in an
    // int.
    const uint64_t size = uint64_t(1000) * 255 * 63 * 512;
    struct Case {
        SectorInput input;
        GotoMessage message;
        uint64_t offset;
    } cases[] = {
        {Physical(1, 0, 0), kNone, 8225280},
        {Physical(0, 1, 0), kNone, 63 * 512},
        {Physical(1, 2, 5), kNone, 8225280 + (2 * 63 + 5) * 512},
        {Logical(2), kNone, 1024},
        {Logical(size / 512), kNone, size},
        {Logical(size / 512 + 1), kOffset, 0},
        {Physical(1000, 0, 1), kOffset, 0},
        {Logical(uint64_t(1) << 60), kOffset, 0},  // would wrap
        {Physical(UINT64_MAX / 255 + 1, 0, 0), kOffset, 0},
    };
    for (const Case& c : cases) {
        const GotoOutcome o = GoToSector(c.input, units, size);
        EXPECT_EQ(o.message, c.message) << c.offset;
        if (o.ok()) {
            EXPECT_EQ(o.start, c.offset);
            EXPECT_EQ(o.end, c.offset);
        }
    }
    SectorInput negative = Logical(1);
    negative.logical.negative = true;
    EXPECT_EQ(GoToSector(negative, units, size).message, kOffset);

    const struct {
        uint64_t offset;
        PhysicalAddress address;
        uint64_t logical;
    } back[] = {
        {8225280, {1, 0, 0}, 16065},
        {8225280 + (2 * 63 + 5) * 512 + 7, {1, 2, 5}, 16065 + 131},
        {511, {0, 0, 0}, 0},
    };
    // The way back rounds down to the containing sector, so the 7 extra bytes of the second case
    // and all 511 of the third are dropped.
    for (const auto& b : back) {
        const PhysicalAddress a = PhysicalOf(b.offset, units);
        EXPECT_EQ(a.cylinder, b.address.cylinder) << b.offset;
        EXPECT_EQ(a.track, b.address.track) << b.offset;
        EXPECT_EQ(a.sector, b.address.sector) << b.offset;
        EXPECT_EQ(LogicalSectorOf(b.offset, units), b.logical);
    }
}

// Without a geometry: logical sectors of 512 bytes (or the sector size the
// query gave), no physical addressing, and nothing divides by zero.
TEST(GotoCalc, WithoutAGeometryOnlyLogicalSectors) {
    const struct {
        bool answered;
        SectorGeometry geometry;
        uint32_t bytesPerSector;
    } cases[] = {
        {false, {}, 512},
        {false, kDisk, 512},  // a failed query's fields are not used
        {true, {0, 0, 0, 0}, 512},
        {true, {100, 255, 0, 4096}, 4096},
        {true, {100, 0, 63, 512}, 512},
    };
    for (const auto& c : cases) {
        const SectorUnits units = SectorUnitsFor(c.answered, c.geometry);
        EXPECT_FALSE(units.geometryKnown);
        EXPECT_EQ(units.bytesPerSector, c.bytesPerSector);
        // The path and the removable flag would both qualify, so only the unknown geometry can
        // make this false.
        EXPECT_FALSE(OffersPhysical(L"\\\\.\\PhysicalDrive0", true, units));
        const PhysicalAddress a = PhysicalOf(123456, units);
        EXPECT_EQ(a.cylinder + a.track + a.sector, 0u);
        EXPECT_EQ(LogicalSectorOf(4096, units), 4096 / c.bytesPerSector);
        EXPECT_EQ(GoToSector(Logical(2), units, 1 << 20).start, 2 * c.bytesPerSector);
        EXPECT_EQ(GoToSector(Physical(0, 0, 1), units, 1 << 20).message, kOffset);
    }
}

// The prefix is matched without regard to case, and a path shorter than it is simply not a
// physical drive. A drive letter qualifies only when its medium is removable.
TEST(GotoCalc, PhysicalAddressingIsOfferedForPhysicalDrivesAndRemovableMedia) {
    const SectorUnits units = SectorUnitsFor(true, kDisk);
    const struct {
        const wchar_t* path;
        bool removable;
        bool offered;
    } cases[] = {
        {L"\\\\.\\PhysicalDrive0", false, true},
        {L"\\\\.\\PHYSICALDRIVE1", false, true},
        {L"\\\\.\\C:", false, false},
        {L"\\\\.\\A:", true, true},
        {L"\\\\.", false, false},
        {L"", false, false},
    };
    for (const auto& c : cases) EXPECT_EQ(OffersPhysical(c.path, c.removable, units), c.offered);
}

// The limit is the size passed in, 100 sectors, not the far larger capacity of the geometry. To is
// exclusive as in SelectData, so sector 100 is allowed and ends at the last byte. A sector outside
// the size gives one message, an empty or reversed range the other, and an address outside is
// reported even when the range is in order.
TEST(GotoCalc, SelectSectors) {
    const SectorUnits units = SectorUnitsFor(true, kDisk);
    const uint64_t size = 100 * 512;
    struct Case {
        SectorInput from, to;
        GotoMessage message;
        uint64_t start, end;
    } cases[] = {
        {Logical(0), Logical(2), kNone, 0, 1023},
        {Physical(0, 0, 1), Physical(0, 1, 0), kNone, 512, 63 * 512 - 1},
        {Logical(0), Logical(100), kNone, 0, size - 1},
        {Logical(2), Logical(2), kOfset, 0, 0},  // an empty range
        {Logical(3), Logical(2), kOfset, 0, 0},
        {Logical(0), Logical(101), kOffset, 0, 0},
        {Logical(101), Logical(102), kOffset, 0, 0},
    };
    for (const Case& c : cases) {
        const GotoOutcome o = SelectSectors(c.from, c.to, units, size);
        EXPECT_EQ(o.message, c.message) << c.start;
        if (o.ok()) {
            EXPECT_EQ(o.start, c.start);
            EXPECT_EQ(o.end, c.end);
        }
    }
}

}  // namespace
