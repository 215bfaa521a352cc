// Walks the MBR and its chain of extended boot records into platform-style partition records.
#include "mbr.h"

#include <set>

namespace {

constexpr uint32_t kTableOffset = 446;
constexpr uint32_t kEntrySize = 16;
constexpr uint32_t kSignatureOffset = 440;
constexpr uint32_t kBootSignatureOffset = 510;

struct TableEntry {
    uint8_t boot;
    uint8_t type;
    uint32_t start;  // relative to whatever the table's kind says
    uint32_t count;
};

uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool IsContainer(uint8_t type) {
    return type == 0x05 || type == 0x0F || type == 0x85;
}

// The boot signature sits at byte 510 whatever the sector size.
bool HasBootSignature(const uint8_t* sector) {
    return sector[kBootSignatureOffset] == 0x55 && sector[kBootSignatureOffset + 1] == 0xAA;
}

TableEntry ReadEntry(const uint8_t* sector, int slot) {
    const uint8_t* p = sector + kTableOffset + slot * kEntrySize;
    return {p[0], p[4], LoadLe32(p + 8), LoadLe32(p + 12)};
}

PartitionRecord MakeRecord(const TableEntry& entry, uint64_t startLba, uint32_t sectorSize, uint32_t number) {
    PartitionRecord record{};
    // An unused slot holds nothing, whatever stale numbers it carries; its place alone is reported.
    if (entry.type == 0) return record;
    // Sector numbers stay below 2^33 and sector sizes at most 2^16, so the products fit an int64.
    record.StartingOffset = int64_t(startLba * sectorSize);
    record.PartitionLength = int64_t(uint64_t(entry.count) * sectorSize);
    record.HiddenSectors = entry.start;
    record.PartitionNumber = number;
    record.PartitionType = entry.type;
    record.BootIndicator = entry.boot != 0;
    record.RecognizedPartition = entry.type != 0 && !IsContainer(entry.type);
    return record;
}

}  // namespace

MbrResult ParseMbrLayout(uint32_t sectorSize, uint64_t diskSize, const SectorReader& readSector) {
    MbrResult result;
    if (sectorSize < 512 || sectorSize > 65536 || (sectorSize & (sectorSize - 1)) != 0) {
        result.status = MbrStatus::BadSectorSize;
        return result;
    }
    if (diskSize < sectorSize) {
        result.status = MbrStatus::NoSignature;
        return result;
    }
    std::vector<uint8_t> sector(sectorSize);
    if (!readSector(0, sector.data())) {
        result.status = MbrStatus::ReadFailed;
        return result;
    }
    if (!HasBootSignature(sector.data())) {
        result.status = MbrStatus::NoSignature;
        return result;
    }
    result.signature = LoadLe32(sector.data() + kSignatureOffset);

    uint64_t extendedStart = 0;
    uint64_t extendedEnd = 0;
    bool hasExtended = false;
    for (int slot = 0; slot < 4; ++slot) {
        TableEntry entry = ReadEntry(sector.data(), slot);
        bool used = entry.type != 0 && !IsContainer(entry.type);
        result.partitions.push_back(MakeRecord(entry, entry.start, sectorSize, used ? uint32_t(slot + 1) : 0));
        if (IsContainer(entry.type) && !hasExtended) {
            hasExtended = true;
            extendedStart = entry.start;
            extendedEnd = extendedStart + entry.count;
        }
    }
    if (!hasExtended) return result;

    uint64_t diskSectors = diskSize / sectorSize;
    // The MBR counts as visited, so an extended partition that starts at sector 0 is a loop.
    std::set<uint64_t> visited{0};
    uint32_t nextNumber = 5;
    uint64_t ebrLba = extendedStart;
    for (;;) {
        if (ebrLba < extendedStart || ebrLba >= extendedEnd || ebrLba >= diskSectors ||
            visited.size() > kMaxExtendedBootRecords || !visited.insert(ebrLba).second) {
            result.status = MbrStatus::CorruptChain;
            return result;
        }
        if (!readSector(ebrLba * sectorSize, sector.data())) {
            result.status = MbrStatus::ReadFailed;
            return result;
        }
        if (!HasBootSignature(sector.data())) {
            result.status = MbrStatus::CorruptChain;
            return result;
        }
        bool hasLink = false;
        uint64_t linkLba = 0;
        for (int slot = 0; slot < 4; ++slot) {
            TableEntry entry = ReadEntry(sector.data(), slot);
            if (IsContainer(entry.type)) {
                // Links count from the outermost extended partition, not from this EBR.
                result.partitions.push_back(MakeRecord(entry, extendedStart + entry.start, sectorSize, 0));
                if (!hasLink) {
                    hasLink = true;
                    linkLba = extendedStart + entry.start;
                }
            } else {
                uint32_t number = entry.type != 0 ? nextNumber++ : 0;
                result.partitions.push_back(MakeRecord(entry, ebrLba + entry.start, sectorSize, number));
            }
        }
        if (!hasLink) return result;
        ebrLba = linkLba;
    }
}
