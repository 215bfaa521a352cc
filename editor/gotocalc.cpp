// Go-to arithmetic. Every product and sum is checked: a typed number that
// would wrap lands outside the data and is refused, never taken modulo 2^64.
#include "gotocalc.h"

namespace {

// The division runs before the multiplication because unsigned overflow wraps silently and a
// wrapped product looks like any other. With b = 8, a = 0x2000000000000000 fails, as UINT64_MAX /
// 8 is 0x1FFFFFFFFFFFFFFF. A zero b skips the division, and out is untouched on false.
bool Multiply(uint64_t a, uint64_t b, uint64_t& out) {
    if (b != 0 && a > UINT64_MAX / b) return false;
    out = a * b;
    return true;
}

// a and b are copies, so out may be the same variable as an argument; SectorOffset relies on that
// with v.
bool Add(uint64_t a, uint64_t b, uint64_t& out) {
    if (a > UINT64_MAX - b) return false;
    out = a + b;
    return true;
}

// base + (negative ? -magnitude : magnitude), when it lies within 0 to size.
bool Offset(uint64_t base, bool negative, uint64_t magnitude, uint64_t size, uint64_t& out) {
    if (negative) {
        // Without this test the subtraction would wrap to a huge offset.
        if (magnitude > base) return false;
        out = base - magnitude;
    } else if (!Add(base, magnitude, out)) {
        return false;
    }
    // out is already written when this is false, so callers must go by the return value.
    return out <= size;
}

GotoOutcome Refused(GotoMessage message, bool clearField = false) {
    GotoOutcome o;
    o.message = message;
    o.clearField = clearField;
    return o;
}

GotoOutcome Range(uint64_t start, uint64_t end) {
    GotoOutcome o;
    o.start = start;
    o.end = end;
    return o;
}

}  // namespace

const char* GotoMessageText(GotoMessage message) {
    switch (message) {
    case GotoMessage::OffsetNotValid:
        return "The offset is not valid";
    case GotoMessage::OfsetNotValid:
        return "The ofset is not valid";
    case GotoMessage::None:
        break;
    }
    return "";
}

GotoOutcome GoToOffset(FieldNumber value, unsigned unit, GotoOrigin origin, uint64_t size, uint64_t top) {
    // Tested before unit and origin, so 0 is refused from the end or the top too.
    if (value.IsZero()) return Refused(GotoMessage::OffsetNotValid, true);
    uint64_t scaled = 0;
    if (!Multiply(value.magnitude, unit, scaled)) return Refused(GotoMessage::OfsetNotValid);
    bool ok = false;
    uint64_t result = 0;
    switch (origin) {
    case GotoOrigin::Beginning:
        ok = Offset(0, value.negative, scaled, size, result);
        break;
    // End and UpFromTop flip the sign, so a plain number counts backwards: size 100, 3 words from
    // the end gives 100 - 6 = 94. A typed -3 would give 106 and is refused.
    case GotoOrigin::End:
        ok = Offset(size, !value.negative, scaled, size, result);
        break;
    case GotoOrigin::DownFromTop:
        ok = Offset(top, value.negative, scaled, size, result);
        break;
    case GotoOrigin::UpFromTop:
        ok = Offset(top, !value.negative, scaled, size, result);
        break;
    }
    if (!ok) return Refused(GotoMessage::OfsetNotValid);
    return Range(result, result);
}

GotoOutcome SelectData(FieldNumber from, FieldNumber to, unsigned unit, uint64_t size) {
    if (from.negative) return Refused(GotoMessage::OffsetNotValid, true);
    uint64_t start = 0, end = 0;
    // The || order matters: start and end are compared only once both products have succeeded.
    if (to.negative || !Multiply(from.magnitude, unit, start) || !Multiply(to.magnitude, unit, end) ||
        start > size || end > size || start >= end)
        return Refused(GotoMessage::OfsetNotValid, true);
    // end is exclusive until here: 2 to 4 in dwords is 8 to 16 and selects bytes 8 to 15. start <
    // end makes end at least 1, so the subtraction cannot wrap.
    return Range(start, end - 1);
}

SectorUnits SectorUnitsFor(bool queryAnswered, const SectorGeometry& geometry) {
    SectorUnits units;
    if (!queryAnswered) return units;
    units.geometry = geometry;
    if (geometry.bytesPerSector) units.bytesPerSector = geometry.bytesPerSector;
    // PhysicalOf divides by all three, so one zero rules physical addressing out. The cylinder
    // count is not needed.
    units.geometryKnown = geometry.tracksPerCylinder && geometry.sectorsPerTrack && geometry.bytesPerSector;
    return units;
}

bool OffersPhysical(std::wstring_view devicePath, bool removableOrCd, const SectorUnits& units) {
    if (!units.geometryKnown) return false;
    if (removableOrCd) return true;
    constexpr std::wstring_view prefix = L"\\\\.\\ph";
    if (devicePath.size() < prefix.size()) return false;
    // Only A to Z are folded, so the prefix literal has to stay in lower case.
    for (size_t i = 0; i < prefix.size(); ++i) {
        wchar_t c = devicePath[i];
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

PhysicalAddress PhysicalOf(uint64_t offset, const SectorUnits& units) {
    PhysicalAddress a;
    if (!units.geometryKnown) return a;
    const SectorGeometry& g = units.geometry;
    const uint64_t sector = offset / g.bytesPerSector;
    // Widened first, or the product of two 32-bit counts could wrap.
    const uint64_t perCylinder = uint64_t(g.tracksPerCylinder) * g.sectorsPerTrack;
    // With 255 tracks, 63 sectors and 512 bytes, offset 1048576 is sector 2048: cylinder 0, track
    // 32 (2048 / 63), sector 32.
    a.cylinder = sector / perCylinder;
    a.track = sector % perCylinder / g.sectorsPerTrack;
    a.sector = sector % g.sectorsPerTrack;
    return a;
}

bool SectorOffset(const SectorInput& input, const SectorUnits& units, uint64_t& offset) {
    if (!input.physical) {
        return !input.logical.negative && Multiply(input.logical.magnitude, units.bytesPerSector, offset);
    }
    if (!units.geometryKnown || input.cylinder.negative || input.track.negative || input.sector.negative) return false;
    const SectorGeometry& g = units.geometry;
    uint64_t v = 0;
    // The reverse of PhysicalOf, with each step checked: (0 x 255 + 32) x 63 + 32 = 2048, times
    // 512 is 1048576.
    return Multiply(input.cylinder.magnitude, g.tracksPerCylinder, v) && Add(v, input.track.magnitude, v) &&
           Multiply(v, g.sectorsPerTrack, v) && Add(v, input.sector.magnitude, v) &&
           Multiply(v, g.bytesPerSector, offset);
}

GotoOutcome GoToSector(const SectorInput& input, const SectorUnits& units, uint64_t size) {
    uint64_t offset = 0;
    if (!SectorOffset(input, units, offset) || offset > size) return Refused(GotoMessage::OffsetNotValid);
    return Range(offset, offset);
}

GotoOutcome SelectSectors(const SectorInput& from, const SectorInput& to, const SectorUnits& units, uint64_t size) {
    uint64_t start = 0, end = 0;
    if (!SectorOffset(from, units, start) || !SectorOffset(to, units, end) || start > size || end > size)
        return Refused(GotoMessage::OffsetNotValid);
    if (start >= end) return Refused(GotoMessage::OfsetNotValid);
    // To's sector itself is left out: sectors 2 to 4 of 512 bytes select bytes 1024 to 2047.
    return Range(start, end - 1);
}
