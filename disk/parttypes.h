// Names of partition-table type bytes: the full table and the property views' short labels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Buffer sizes that hold the longest short and long names with their terminators.
constexpr size_t kPartitionShortNameSize = 39;
constexpr size_t kPartitionLongNameSize = 92;

struct PartitionTypeNames {
    std::string_view shortName;  // device tree labels, report lines
    std::string_view longName;   // report lines
};

// The names of a type byte. Types without a row, and values of 256 or more, get
// "Unknown" / "Unknown Partition Type". The views point to static, NUL-terminated text.
PartitionTypeNames GetPartitionTypeNames(uint32_t type);

// Copies the short name into shortName and the long name into longName, each
// NUL-terminated; the buffers hold at least kPartitionShortNameSize and
// kPartitionLongNameSize chars. When shortName is null nothing is written at all.
void GetPartitionTypeName(uint32_t type, char* shortName, char* longName);

// The label after "Partition type :" on the partition and logical drive pages.
// Only thirteen types have one; every other value gives an empty view.
std::string_view PartitionPropertyLabel(uint32_t type);

// The label of a segment in the drive page's partition bar. Same thirteen types,
// different words; every other value gives an empty view.
std::string_view PartitionBarLabel(uint32_t type);
