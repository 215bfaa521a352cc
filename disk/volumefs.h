// The file systems of volume images: what the system's volume queries answer
// for a mounted volume, decoded from the volume's own NTFS or FAT structures.
// Portable; the disk layer answers for volume images with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Reads count bytes at the byte offset of the volume; false unless all of them were read.
using VolumeReader = std::function<bool(uint64_t offset, uint8_t* buffer, uint32_t count)>;

// The NTFS data block of a volume, field for field as NTFS_VOLUME_DATA_BUFFER.
struct NtfsVolumeData {
    int64_t VolumeSerialNumber;
    int64_t NumberSectors;
    int64_t TotalClusters;
    int64_t FreeClusters;
    int64_t TotalReserved;
    uint32_t BytesPerSector;
    uint32_t BytesPerCluster;
    uint32_t BytesPerFileRecordSegment;
    uint32_t ClustersPerFileRecordSegment;
    int64_t MftValidDataLength;
    int64_t MftStartLcn;
    int64_t Mft2StartLcn;
    int64_t MftZoneStart;
    int64_t MftZoneEnd;
};
static_assert(sizeof(NtfsVolumeData) == 96);
static_assert(offsetof(NtfsVolumeData, BytesPerSector) == 40 && offsetof(NtfsVolumeData, MftValidDataLength) == 56);

enum class VolumeFormat { Ntfs, Fat12, Fat16, Fat32 };

// What the volume queries answer for a volume.
struct VolumeFacts {
    VolumeFormat format = VolumeFormat::Ntfs;
    std::wstring fileSystem;  // "NTFS", "FAT" or "FAT32", as the system names them
    std::wstring label;       // the volume name; empty when it has none
    uint32_t serial = 0;      // the serial number the volume information gives
    uint32_t bytesPerSector = 0;
    uint32_t sectorsPerCluster = 0;
    uint64_t totalClusters = 0;
    uint64_t freeClusters = 0;
    uint64_t totalSectors = 0;  // sectors the file system covers
    NtfsVolumeData ntfs{};      // NTFS only
};

enum class VolumeStatus {
    Ok,
    ReadFailed,    // a structure the answer needs could not be read
    Unrecognised,  // the boot sector is neither NTFS nor FAT
    Corrupt,       // the structures contradict themselves or point outside the volume
};

struct VolumeResult {
    VolumeStatus status = VolumeStatus::Ok;
    VolumeFacts facts;
};

// Examines the volume of volumeSize bytes: its boot sector, and for NTFS the
// records of $MFT, $Volume and $Bitmap and the bitmap itself, for FAT the
// allocation table and the root folder. Free clusters are counted, never
// taken from hints. Every count and length read from the volume is checked
// against volumeSize before use: what does not fit answers Corrupt.
[[nodiscard]] VolumeResult ExamineVolume(const VolumeReader& read, uint64_t volumeSize);

// The partition-type byte that a partition holding such a volume would carry;
// from a volume's boot sector (512 bytes), 0 when it is neither NTFS nor FAT.
uint8_t PartitionTypeForVolume(const VolumeFacts& facts);
uint8_t PartitionTypeForBootSector(const uint8_t* sector);

// ---- NTFS pieces (exposed for the tests)

// One run of an attribute's clusters: first virtual cluster, logical cluster
// (-1 for clusters that are not allocated) and count.
struct VolumeRun {
    int64_t vcn = 0;
    int64_t lcn = 0;
    int64_t count = 0;
};

// Decodes a mapping-pairs array that starts at virtual cluster startVcn;
// nothing when it runs past its bytes, a logical cluster falls below 0, or
// the virtual clusters would pass 2^63.
std::optional<std::vector<VolumeRun>> DecodeRunList(const uint8_t* bytes, size_t size, int64_t startVcn = 0);

// Checks and undoes the update sequence of a file record (or index block)
// whose sectors are 512-byte strides; false when the record is torn.
bool ApplyUpdateSequence(uint8_t* record, size_t size);

// The facts of an NTFS boot sector (512 bytes); nothing when it is not one.
struct NtfsBoot {
    uint32_t bytesPerSector = 0;
    uint32_t sectorsPerCluster = 0;
    uint64_t totalSectors = 0;
    int64_t mftLcn = 0;
    int64_t mft2Lcn = 0;
    uint32_t recordSize = 0;
    uint64_t serial = 0;
    uint32_t clusterSize() const { return bytesPerSector * sectorsPerCluster; }
};
std::optional<NtfsBoot> ParseNtfsBoot(const uint8_t* sector);

// A file of an NTFS volume found by its path inside the volume (components
// separated by "\\" or "/", compared without regard to case): its times
// (file times of the $STANDARD_INFORMATION attribute), attributes, size and
// the runs of its unnamed data stream (none for a resident or empty one).
struct VolumeFile {
    uint64_t recordNumber = 0;
    uint64_t creationTime = 0;
    uint64_t lastWriteTime = 0;
    uint64_t lastAccessTime = 0;
    uint32_t attributes = 0;
    uint64_t size = 0;
    bool directory = false;
    bool resident = false;  // the data lives inside the file record
    std::vector<VolumeRun> runs;
};
enum class FileLookup { Found, NotFound, ReadFailed, Corrupt, NotNtfs };
[[nodiscard]] FileLookup FindNtfsFile(const VolumeReader& read, uint64_t volumeSize, std::wstring_view path,
                                      VolumeFile& file);
