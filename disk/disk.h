// The disk layer: stateless functions that open a file or device by path, do
// one read or query, and close it again.
#pragma once

#include "diskrecords.h"
#include "identify.h"
#include "sectorread.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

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

// Disk images presented as physical drives: the setting is the environment
// variable KIV_IMAGE_DRIVES or else the profile value settings\ImageDrives
// ("path[|sectorSize];..."). They are numbered after the machine's own
// drives, or from 0 in their place when KIV_IMAGE_DRIVES_IN_PLACE=1 or
// settings\ImageDrivesInPlace is 1. The image file behind a device path, if any.
std::wstring ImageFileForDevice(const wchar_t* path, uint32_t* sectorSize = nullptr);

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
// both input and output; 0 or the system error code.
DWORD GetNtfsVolumeData(const wchar_t* path, void* buffer96);

// Identifies the ATA drive "\\.\PHYSICALDRIVE<n>" through SMART; 0 or a
// system error code (the record is then unchanged). An image drive answers
// with its file name as the model.
DWORD IdentifyDrive(const wchar_t* path, DriveIdentity& identity);
