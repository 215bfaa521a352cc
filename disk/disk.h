// The disk layer: functions that read and query files, devices and image
// drives, either through a device the caller holds open or by path (open, one
// read or query, close).
#pragma once

#include "disklayout.h"
#include "diskrecords.h"
#include "handles.h"
#include "identify.h"
#include "imagedrives.h"
#include "sectorread.h"
#include "volumefs.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DriveInfo {
    uint32_t MediaType;
    int64_t Cylinders;
    uint32_t TracksPerCylinder;
    uint32_t SectorsPerTrack;
    uint32_t BytesPerSector;
    uint32_t Signature;
    uint32_t PartitionCount;
    PartitionRecord* Partitions;
};

// Answer sizes of GetDriveLayout: room for 255 entries (the tree, the property
// pages, the report) and for 257 (the drive editor, the analysis).
constexpr uint32_t kLayoutAnswer255 = 8168;
constexpr uint32_t kLayoutAnswer257 = 8232;

// The layout of a physical drive: PartitionCount and Signature and up to
// (size - 8) / 32 records into info.Partitions, which must have that room.
// size is the answer buffer's size on entry and the bytes answered on
// return. False only when the device cannot be opened; a failed query (no
// medium, more entries than fit, a corrupt table) answers no partitions.
bool GetDriveLayout(const wchar_t* path, DriveInfo& info, uint32_t& size);
// The extended layout (style, disk GUID, every partition's GUIDs, attributes
// and name) as the system's extended layout query answers it; an image drive
// answers it from its GPT, or its MBR when it has none. False only when the
// device cannot be opened; a failed query answers a raw disk without partitions.
bool GetDriveLayoutEx(const wchar_t* path, DriveLayoutEx& layout);

// Hands the disk layer its configuration (imagedrives.h) at start and whenever the settings
// change (the machine's drives are counted here, once). Safe to call while
// other threads use the layer.
void SetDiskConfig(const DiskConfig& config);
// The image file behind a device path under the configuration, if any.
std::wstring ImageFileForDevice(const wchar_t* path, uint32_t* sectorSize = nullptr);
// The volume image that stands for a volume device path ("\\.\K:"), if any.
std::optional<VolumeImage> VolumeImageForDevice(const wchar_t* path);

// A file, device, image drive or volume image opened once: every read and
// query of the functions below that take it goes through its one handle. An
// image drive is resolved to its image file when it is opened; a volume
// image ("\\.\K:" of a letter the configuration maps) to its file, or to the
// partition's byte range inside its disk image: reads and writes are offset
// into that range and end with it.
class CDiskDevice {
public:
    CDiskDevice() = default;
    ~CDiskDevice() { Close(); }
    CDiskDevice(CDiskDevice&& other) noexcept { *this = std::move(other); }
    CDiskDevice& operator=(CDiskDevice&& other) noexcept;
    CDiskDevice(const CDiskDevice&) = delete;
    CDiskDevice& operator=(const CDiskDevice&) = delete;

    // Opens the path with the access given, sharing reads and writes (and, for
    // files, deletes), with the extra flags (FILE_FLAG_WRITE_THROUGH, ...).
    // 0 or the system error code.
    [[nodiscard]] DWORD Open(const wchar_t* path, DWORD access = GENERIC_READ, DWORD flags = 0);
    void Close();

    bool IsOpen() const { return bool(handle_); }
    HANDLE handle() const { return handle_ ? handle_.Get() : INVALID_HANDLE_VALUE; }
    const std::wstring& path() const { return path_; }
    bool IsImage() const { return image_; }                  // an image file standing in for a drive or volume
    bool IsVolumeImage() const { return volume_; }           // an image standing in for a volume
    uint32_t imageSectorSize() const { return imageSectorSize_; }
    // A volume image: its first byte in the image file and its length.
    uint64_t volumeOffset() const { return volumeOffset_; }
    uint64_t volumeLength() const { return volumeLength_; }
    const PartitionRecord& partitionRecord() const { return partition_; }
    const PartitionEntryEx& partitionEntry() const { return partitionEx_; }

private:
    DWORD OpenVolumeImage(const VolumeImage& volume, const wchar_t* path, DWORD access, DWORD flags);

    CHandle handle_;
    std::wstring path_;
    bool image_ = false;
    uint32_t imageSectorSize_ = 512;
    bool volume_ = false;
    uint64_t volumeOffset_ = 0;
    uint64_t volumeLength_ = 0;
    PartitionRecord partition_{};  // what a volume image answers for its partition
    PartitionEntryEx partitionEx_;  // the same, as the extended query answers it
};

// The result of a query on an open device: 0 or the system error code;
// true when it succeeded.
struct DiskResult {
    DWORD error = ERROR_SUCCESS;
    explicit operator bool() const { return error == ERROR_SUCCESS; }
};

// A positioned read: the bytes read and the system error code (0 when the
// read succeeded, even short at the end of a file).
[[nodiscard]] SectorRead ReadAt(const CDiskDevice& device, void* buffer, uint64_t offset, uint32_t count);
// Whole-sector read around [offset, offset + count): bytes delivered (0..count) and the error.
[[nodiscard]] SectorRead ReadSectorAligned(const CDiskDevice& device, uint32_t sectorSize, uint64_t offset,
                                           void* buffer, uint32_t count);
// Whole-sector write through a device opened for writing; as WriteSectorAligned by path.
[[nodiscard]] DiskResult WriteSectorAligned(const CDiskDevice& device, uint32_t sectorSize, uint64_t offset,
                                            const void* buffer, uint32_t count);
[[nodiscard]] DiskResult GetDriveGeometry(const CDiskDevice& device, DriveInfo& info);
[[nodiscard]] DiskResult GetPartitionInfo(const CDiskDevice& device, PartitionRecord& record);
[[nodiscard]] DiskResult CheckMedia(const CDiskDevice& device);
// The layout as GetDriveLayout by path (a failed query answers no partitions
// and is no failure); fails only for a device that is not open.
[[nodiscard]] DiskResult GetDriveLayout(const CDiskDevice& device, DriveInfo& info, uint32_t& size);
// The extended layout as GetDriveLayoutEx by path; fails only for a device that is not open.
[[nodiscard]] DiskResult GetDriveLayoutEx(const CDiskDevice& device, DriveLayoutEx& layout);
// The extended partition information of a volume (or of a whole drive, as partition 0).
[[nodiscard]] DiskResult GetPartitionInfoEx(const CDiskDevice& device, PartitionEntryEx& entry);

// ---- the same by path: each opens the device, does one thing and closes it.

// Bytes read at offset, or a negative number when the path cannot be opened or read.
int64_t ReadAt(const wchar_t* path, void* buffer, uint64_t offset, uint32_t count);
// Whole-sector read around [offset, offset + count); bytes delivered (0..count) or -1.
int32_t ReadSectorAligned(const wchar_t* path, uint32_t sectorSize, uint64_t offset, void* buffer, int32_t count);

// Writes whole sectors at offset, as a drive takes them: offset and count
// must be multiples of sectorSize (else ERROR_INVALID_PARAMETER), and a write
// past the end of an image drive is refused with ERROR_SECTOR_NOT_FOUND
// before anything is written. Written through to the medium; 0 or the
// system error code (a short write is ERROR_WRITE_FAULT).
DWORD WriteSectorAligned(const wchar_t* path, uint32_t sectorSize, uint64_t offset, const void* buffer,
                         uint32_t count);

// Sends one control code to an open device; 0 or the system error code.
DWORD DeviceControl(HANDLE device, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                    DWORD* answered = nullptr);
template <typename Answer>
DWORD DeviceQuery(HANDLE device, DWORD code, Answer& answer) {
    return DeviceControl(device, code, nullptr, 0, &answer, DWORD(sizeof answer));
}

// The geometry fields of info; true on success.
bool GetDriveGeometry(const wchar_t* path, DriveInfo& info);
// The partition the path names; true on success.
bool GetPartitionInfo(const wchar_t* path, PartitionRecord& record);
// True when the device answers the verify request (a medium is present).
bool CheckMedia(const wchar_t* path);

// The NTFS volume data of a volume ("\\.\C:") into a 96-byte buffer that is
// both input and output; 0 or the system error code. A volume image answers
// from its own boot sector, $MFT and $Bitmap (ERROR_INVALID_FUNCTION when it
// is not NTFS).
DWORD GetNtfsVolumeData(const wchar_t* path, void* buffer96);

// ---- volume queries that also answer for volume images: each as the system
// function it is named after, which answers for every other root ("C:\").

// The roots of the logical drives, "C:\" ..., the machine's and the volume
// images' in the order of their letters.
std::vector<std::wstring> DiskLogicalDriveRoots();
// A volume image is a fixed drive.
UINT DiskGetDriveType(const wchar_t* root);
BOOL DiskGetDiskFreeSpace(const wchar_t* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                          DWORD* totalClusters);
BOOL DiskGetDiskFreeSpaceEx(const wchar_t* root, ULARGE_INTEGER* available, ULARGE_INTEGER* total,
                            ULARGE_INTEGER* free);
BOOL DiskGetVolumeInformation(const wchar_t* root, wchar_t* name, DWORD nameSize, DWORD* serial,
                              DWORD* maxComponentLength, DWORD* flags, wchar_t* fileSystem, DWORD fileSystemSize);
// The facts of the volume image behind the letter: 0, ERROR_INVALID_DRIVE
// for a letter no volume image stands for, or the error that stopped them.
DWORD ExamineVolumeImage(wchar_t letter, VolumeFacts& facts);
// A file inside a volume image, by its full path ("K:\dir\file"): 0,
// ERROR_INVALID_DRIVE when its letter is no volume image's, ERROR_NOT_SUPPORTED
// for a volume that is not NTFS, ERROR_FILE_NOT_FOUND, or a read error.
DWORD FindVolumeImageFile(const wchar_t* path, VolumeFile& file);

// Identifies the ATA drive "\\.\PHYSICALDRIVE<n>" through SMART; 0 or a
// system error code (the record is then unchanged). An image drive answers
// with its file name as the model.
DWORD IdentifyDrive(const wchar_t* path, DriveIdentity& identity);
