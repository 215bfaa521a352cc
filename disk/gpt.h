// The partition layout of a GPT disk image: protective MBR, primary and backup headers, entry arrays.
#pragma once

#include "mbr.h"

#include <cstdint>
#include <string>
#include <vector>

// A GUID as GPT stores it: the first three fields little-endian, the last eight bytes as they are.
struct Guid {
    uint8_t bytes[16] = {};

    bool IsZero() const;
    friend bool operator==(const Guid& a, const Guid& b);
    friend bool operator!=(const Guid& a, const Guid& b) { return !(a == b); }
};

// The registry form, upper case: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string FormatGuid(const Guid& guid);

enum class GptStatus {
    Ok,
    ReadFailed,               // neither header could be used and at least one sector could not be read
    NoGpt,                    // neither header sector carries the signature "EFI PART"
    PrimaryAndBackupDamaged,  // a header has the signature, but neither header with its array is sound
    BadSectorSize,            // the sector size is not a power of two from 512 to 65536
};

// Why one header (with its array) was not used.
enum class GptFault {
    None,
    ReadFailed,      // its sector or a sector of its array could not be read
    NoSignature,     // not "EFI PART"
    BadHeaderSize,   // below 92 or above the sector size
    BadHeaderCrc,
    WrongLocation,   // the header's own LBA is not the sector it was read from
    BadUsableRange,  // first usable above last usable, or last usable past the disk
    BadEntrySize,    // not a multiple of 8, below 128 or above kMaxGptEntrySize
    BadEntryArray,   // the array lies (partly) outside the disk, over the header, or exceeds kMaxGptArrayBytes
    BadArrayCrc,
    BadEntry,        // a used entry's first LBA is above its last, or its last LBA is past the disk
};

enum class GptHeaderUsed { None, Primary, Backup };

constexpr uint32_t kMaxGptEntrySize = 4096;
constexpr uint64_t kMaxGptArrayBytes = 16u << 20;

struct GptHeader {
    uint32_t revision = 0;
    uint32_t headerSize = 0;
    uint32_t headerCrc = 0;
    uint64_t currentLba = 0;
    uint64_t backupLba = 0;
    uint64_t firstUsableLba = 0;
    uint64_t lastUsableLba = 0;
    Guid diskGuid;
    uint64_t entryArrayLba = 0;
    uint32_t entryCount = 0;
    uint32_t entrySize = 0;
    uint32_t entryArrayCrc = 0;
};

struct GptPartition {
    uint32_t number = 0;  // 1, 2, ... in entry order, unused entries skipped
    uint32_t entryIndex = 0;
    Guid type;
    Guid unique;
    uint64_t firstLba = 0;  // inclusive
    uint64_t lastLba = 0;   // inclusive
    uint64_t attributes = 0;
    std::u16string name;  // up to the first zero unit, at most 36 units
};

struct GptResult {
    GptStatus status = GptStatus::Ok;
    bool protectiveMbr = false;  // sector 0 ends in 0x55 0xAA and has an entry of type 0xEE
    GptHeaderUsed used = GptHeaderUsed::None;
    GptFault primaryFault = GptFault::None;
    GptFault backupFault = GptFault::None;  // None also when the backup was not needed
    GptHeader header;                       // the header used; all zero when none was
    std::vector<GptPartition> partitions;   // used entries only
};

// Parses the GPT of a disk of diskSize bytes. The primary header is read at LBA 1; when it or
// its array is unsound, the backup named by a primary with a good CRC is tried, then the
// disk's last sector. Every count, size and LBA is checked against the disk before use: the
// reader is called only for whole sectors inside the disk, and the array read is at most
// kMaxGptArrayBytes. Nothing is partial: either one header with all its entries, or none.
[[nodiscard]] GptResult ParseGptLayout(uint32_t sectorSize, uint64_t diskSize, const SectorReader& readSector);

// The CRC-32 of zip and Ethernet (reflected, polynomial 0xEDB88320), as GPT uses it.
uint32_t GptCrc32(const uint8_t* data, size_t size);
