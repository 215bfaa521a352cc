// The extended layout of a disk, MBR or GPT, as the platform's extended
// layout query answers it; and how a disk image answers it. Portable.
#pragma once

#include "gpt.h"
#include "mbr.h"

#include <cstdint>
#include <string>
#include <vector>

// The platform's PARTITION_STYLE values.
enum class PartitionStyle : uint32_t { Mbr = 0, Gpt = 1, Raw = 2 };

// One partition of the extended layout (the platform's PARTITION_INFORMATION_EX).
struct PartitionEntryEx {
    PartitionStyle style = PartitionStyle::Mbr;
    int64_t startingOffset = 0;
    int64_t partitionLength = 0;
    uint32_t partitionNumber = 0;  // 0: an unused MBR slot or an extended container
    PartitionRecord mbr{};         // MBR: the entry as the old layout query answers it
    // GPT:
    Guid type;
    Guid unique;
    uint64_t attributes = 0;
    std::u16string name;

    uint64_t FirstLba(uint32_t sectorSize) const { return uint64_t(startingOffset) / sectorSize; }
    uint64_t LastLba(uint32_t sectorSize) const { return (uint64_t(startingOffset + partitionLength) / sectorSize) - 1; }
};

// An MBR record as the extended query answers it.
PartitionEntryEx MbrPartitionEntry(const PartitionRecord& record);

// The extended layout (the platform's DRIVE_LAYOUT_INFORMATION_EX).
struct DriveLayoutEx {
    PartitionStyle style = PartitionStyle::Raw;
    uint32_t signature = 0;  // MBR
    // GPT:
    Guid diskId;
    int64_t startingUsableOffset = 0;
    int64_t usableLength = 0;
    uint32_t maxPartitionCount = 0;
    // Which header answered; None with a GPT style means both copies are damaged (gptStatus says how).
    GptHeaderUsed gptHeader = GptHeaderUsed::None;
    GptStatus gptStatus = GptStatus::Ok;
    std::vector<PartitionEntryEx> partitions;  // MBR: every slot as the old query; GPT: used entries
};

// The layout of a disk image of diskSize bytes: a GPT when sector 0 holds a
// protective entry (type 0xEE), whose partitions are its used entries numbered
// in entry order (none when both of its headers are damaged); else the MBR
// with its extended chain; Raw with no partitions when neither can be read.
[[nodiscard]] DriveLayoutEx ParseImageLayout(uint32_t sectorSize, uint64_t diskSize, const SectorReader& readSector);

// The partition numbered `number` (from 1), or null.
const PartitionEntryEx* FindPartition(const DriveLayoutEx& layout, uint32_t number);

// The names a partition is listed by: the type table's short and long names
// for MBR; for GPT the type GUID's name, and for the long name that name with
// the GUID's registry form (only the GUID when it has no name).
struct PartitionNames {
    std::string shortName;
    std::string longName;
};
PartitionNames NamesOfPartition(const PartitionEntryEx& partition);
