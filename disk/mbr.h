// The partition layout of an MBR disk image: the master boot record and its chain of extended boot records.
#pragma once

#include "diskrecords.h"

#include <cstdint>
#include <functional>
#include <vector>

enum class MbrStatus {
    Ok,
    ReadFailed,     // the sector reader reported a failure
    NoSignature,    // the first sector is missing or does not end in 0x55 0xAA: not an MBR disk
    CorruptChain,   // the chain of extended boot records cannot be followed to its end
    BadSectorSize,  // the sector size is not a power of two from 512 to 65536
};

struct MbrResult {
    MbrStatus status = MbrStatus::Ok;
    uint32_t signature = 0;                   // the disk signature, bytes 440 to 443 of the MBR
    std::vector<PartitionRecord> partitions;  // four per table: the MBR's, then each EBR's in chain order
};

// Longest chain of extended boot records that is followed; a longer one is corrupt.
constexpr uint32_t kMaxExtendedBootRecords = 1024;

// Reads the sector (sectorSize bytes) that starts at the byte offset; false on failure.
using SectorReader = std::function<bool(uint64_t offset, uint8_t* sector)>;

// Parses the layout of a disk of diskSize bytes, as the platform reports it for an MBR drive.
// Every table contributes its four entries in slot order, unused ones included. Offsets and
// lengths are in bytes; HiddenSectors is the entry's start field as stored. Primaries are numbered
// by slot (1 to 4), logical partitions 5, 6, ... in chain order; unused entries and extended
// containers (types 0x05, 0x0F, 0x85) are numbered 0 and not recognised. An unused entry (type 0)
// is an all-zero record.
// Only the first extended container of the MBR, and the first container entry of each EBR, is
// followed. The reader is called only for whole sectors inside the disk, at most once per sector.
// Entries are reported as written even where they lie beyond the disk; only the sectors that the
// chain visits must lie inside both the disk and the extended partition, each visited once, at
// most kMaxExtendedBootRecords of them, each ending in 0x55 0xAA.
// When the MBR cannot be had (ReadFailed, NoSignature, BadSectorSize) the result holds nothing
// else. When the chain fails (ReadFailed, CorruptChain) it keeps the signature and the tables read
// so far, including that of an EBR whose link is the fault.
[[nodiscard]] MbrResult ParseMbrLayout(uint32_t sectorSize, uint64_t diskSize, const SectorReader& readSector);
