// Records of the disk layer that carry no platform types.
#pragma once

#include <cstddef>
#include <cstdint>

// One partition entry, as the platform's PARTITION_INFORMATION (flags normalised to 0 or 1).
struct PartitionRecord {
    int64_t StartingOffset;
    int64_t PartitionLength;
    uint32_t HiddenSectors;
    uint32_t PartitionNumber;  // 1-based; 0 for unused entries and extended-partition containers
    uint8_t PartitionType;
    uint8_t BootIndicator;
    uint8_t RecognizedPartition;
    uint8_t RewritePartition;
};
static_assert(sizeof(PartitionRecord) == 32);
static_assert(offsetof(PartitionRecord, HiddenSectors) == 16 && offsetof(PartitionRecord, PartitionType) == 24);
