// The arithmetic of Go To Offset, Select Data, Go To Sector and Select
// Sectors: typed numbers to a byte offset or range, checked against the data
// size, with the message each refusal shows. Portable.
#pragma once

#include "numberfield.h"

#include <cstdint>
#include <string_view>

enum class GotoMessage {
    None,
    OffsetNotValid,  // "The offset is not valid"
    OfsetNotValid,   // "The ofset is not valid"
};
const char* GotoMessageText(GotoMessage message);  // "" for None

enum class GotoOrigin { Beginning, End, DownFromTop, UpFromTop };

// What a dialog does on OK: with no message, select start to end (inclusive)
// and scroll to start; else show the message, empty the field when asked (Go
// To Offset's field, Select Data's From) and stay open.
struct GotoOutcome {
    GotoMessage message = GotoMessage::None;
    bool clearField = false;
    uint64_t start = 0;
    uint64_t end = 0;
    bool ok() const { return message == GotoMessage::None; }
};

// value x unit (1, 2, 4 or 8) from the origin; 0 is refused (the first byte
// is reached with Beggin), a result outside 0 to size is refused, size itself
// is accepted. Selects the one byte at the result.
[[nodiscard]] GotoOutcome GoToOffset(FieldNumber value, unsigned unit, GotoOrigin origin, uint64_t size, uint64_t top);
// Selects from x unit up to the byte before to x unit. An empty range (from
// equal to to) is refused like a reversed one.
[[nodiscard]] GotoOutcome SelectData(FieldNumber from, FieldNumber to, unsigned unit, uint64_t size);

// ---- sectors

// The geometry query's answer (zero where it did not answer).
struct SectorGeometry {
    uint64_t cylinders = 0;
    uint32_t tracksPerCylinder = 0;
    uint32_t sectorsPerTrack = 0;
    uint32_t bytesPerSector = 0;
};

// What the sector dialogs compute with. Physical addressing needs tracks,
// sectors and bytes per sector; without them only logical sectors are
// offered, of the drive's sector size when known, else 512 bytes, so that
// nothing divides by zero.
struct SectorUnits {
    SectorGeometry geometry;
    uint32_t bytesPerSector = 512;
    bool geometryKnown = false;
};
SectorUnits SectorUnitsFor(bool queryAnswered, const SectorGeometry& geometry);

// Physical addressing is offered for a path beginning with "\\.\Ph" (case
// ignored) or a removable or CD drive, and only with a known geometry.
bool OffersPhysical(std::wstring_view devicePath, bool removableOrCd, const SectorUnits& units);

struct PhysicalAddress {
    uint64_t cylinder = 0;
    uint64_t track = 0;
    uint64_t sector = 0;  // from 0 within the track
};
// The address of the sector holding an offset (all 0 without a geometry).
PhysicalAddress PhysicalOf(uint64_t offset, const SectorUnits& units);
inline uint64_t LogicalSectorOf(uint64_t offset, const SectorUnits& units) { return offset / units.bytesPerSector; }

// The typed address of a sector dialog, in the chosen addressing.
struct SectorInput {
    bool physical = false;
    FieldNumber logical, cylinder, track, sector;
};
// The sector's first byte: n x BPS, or ((C x TPC + H) x SPT + S) x BPS.
// False for a negative number, a physical address without a geometry, or a
// result beyond 2^64.
[[nodiscard]] bool SectorOffset(const SectorInput& input, const SectorUnits& units, uint64_t& offset);

// Selects the first byte of the sector; beyond the size: "The offset is not valid".
[[nodiscard]] GotoOutcome GoToSector(const SectorInput& input, const SectorUnits& units, uint64_t size);
// Selects from From's offset up to the byte before To's. Beyond the size:
// "The offset is not valid"; From at or after To (an empty or reversed
// range): "The ofset is not valid".
[[nodiscard]] GotoOutcome SelectSectors(const SectorInput& from, const SectorInput& to, const SectorUnits& units, uint64_t size);
