// Reads and queries of files and devices, each through its own handle.
#include "disk.h"

#include <winioctl.h>

namespace {

// Queries open with read access, sharing writes only, unbuffered.
HANDLE OpenForQuery(const wchar_t* path) {
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING,
                       nullptr);
}

struct Handle {
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    bool ok() const { return h != INVALID_HANDLE_VALUE; }
};

}  // namespace

int64_t ReadAt(const wchar_t* path, void* buffer, uint64_t offset, uint32_t count) {
    Handle file{CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!file.ok()) return -1;
    LARGE_INTEGER to;
    to.QuadPart = LONGLONG(offset);
    if (!SetFilePointerEx(file.h, to, nullptr, FILE_BEGIN)) return -1;
    DWORD got = 0;
    if (!ReadFile(file.h, buffer, count, &got, nullptr)) return -1;
    return int64_t(got);
}

int32_t ReadSectorAligned(const wchar_t* path, uint32_t sectorSize, uint64_t offset, void* buffer, int32_t count) {
    return ReadSectorAlignedVia([path](uint8_t* b, uint64_t o, uint32_t c) { return ReadAt(path, b, o, c); },
                                sectorSize, offset, static_cast<uint8_t*>(buffer), count);
}

DWORD DeviceControl(HANDLE device, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                    DWORD* answered) {
    DWORD bytes = 0;
    BOOL ok = DeviceIoControl(device, code, const_cast<void*>(in), inSize, out, outSize, &bytes, nullptr);
    if (answered) *answered = bytes;
    if (ok) return ERROR_SUCCESS;
    DWORD error = GetLastError();
    return error ? error : ERROR_GEN_FAILURE;
}

bool GetDriveGeometry(const wchar_t* path, DriveInfo& info) {
    Handle device{OpenForQuery(path)};
    if (!device.ok()) return false;
    DISK_GEOMETRY geometry{};
    if (DeviceQuery(device.h, IOCTL_DISK_GET_DRIVE_GEOMETRY, geometry) != ERROR_SUCCESS) return false;
    info.MediaType = uint32_t(geometry.MediaType);
    info.Cylinders = geometry.Cylinders.QuadPart;
    info.TracksPerCylinder = geometry.TracksPerCylinder;
    info.SectorsPerTrack = geometry.SectorsPerTrack;
    info.BytesPerSector = geometry.BytesPerSector;
    return true;
}

bool GetPartitionInfo(const wchar_t* path, PartitionRecord& record) {
    Handle device{OpenForQuery(path)};
    if (!device.ok()) return false;
    PARTITION_INFORMATION info{};
    if (DeviceQuery(device.h, IOCTL_DISK_GET_PARTITION_INFO, info) != ERROR_SUCCESS) return false;
    record.StartingOffset = info.StartingOffset.QuadPart;
    record.PartitionLength = info.PartitionLength.QuadPart;
    record.HiddenSectors = info.HiddenSectors;
    record.PartitionNumber = info.PartitionNumber;
    record.PartitionType = info.PartitionType;
    record.BootIndicator = info.BootIndicator ? 1 : 0;
    record.RecognizedPartition = info.RecognizedPartition ? 1 : 0;
    record.RewritePartition = info.RewritePartition ? 1 : 0;
    return true;
}

bool CheckMedia(const wchar_t* path) {
    Handle device{OpenForQuery(path)};
    return device.ok() && DeviceControl(device.h, IOCTL_STORAGE_CHECK_VERIFY, nullptr, 0, nullptr, 0) == ERROR_SUCCESS;
}
