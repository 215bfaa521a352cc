// Reads and queries of files and devices, each through its own handle.
#include "disk.h"

#include "imagedrives.h"
#include "mbr.h"

#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

std::wstring EnvironmentValue(const wchar_t* name) {
    wchar_t buffer[4096];
    DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
    return n > 0 && n < 4096 ? std::wstring(buffer, n) : std::wstring();
}

std::wstring ProfileString(const wchar_t* value) {
    wchar_t buffer[4096] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv\\settings", value, RRF_RT_REG_SZ, nullptr, buffer,
                     &size) != ERROR_SUCCESS)
        return L"";
    return buffer;
}

bool ImagesInPlace() {
    std::wstring env = EnvironmentValue(L"KIV_IMAGE_DRIVES_IN_PLACE");
    if (!env.empty()) return env == L"1";
    DWORD value = 0, size = sizeof value;
    return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv\\settings", L"ImageDrivesInPlace", RRF_RT_REG_DWORD,
                        nullptr, &value, &size) == ERROR_SUCCESS &&
           value == 1;
}

// The machine's own physical drives: numbers that open, from 0 to the first gap.
uint32_t MachineDriveCount() {
    uint32_t count = 0;
    for (;; ++count) {
        std::wstring path = L"\\\\.\\PHYSICALDRIVE" + std::to_wstring(count);
        HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return count;
        CloseHandle(h);
    }
}

uint64_t FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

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

std::wstring ImageFileForDevice(const wchar_t* path, uint32_t* sectorSize) {
    const std::optional<uint32_t> number = PhysicalDriveNumber(path);
    if (!number) return L"";
    std::wstring setting = EnvironmentValue(L"KIV_IMAGE_DRIVES");
    if (setting.empty()) setting = ProfileString(L"ImageDrives");
    if (setting.empty()) return L"";
    const std::vector<ImageDrive> images = ParseImageDriveList(setting);
    const bool inPlace = ImagesInPlace();
    const ImageDrive* image = ImageForDrive(images, *number, inPlace ? 0 : MachineDriveCount(), inPlace);
    if (!image) return L"";
    if (sectorSize) *sectorSize = image->sectorSize;
    return image->path;
}

int64_t ReadAt(const wchar_t* path, void* buffer, uint64_t offset, uint32_t count) {
    const std::wstring image = ImageFileForDevice(path);
    if (!image.empty()) path = image.c_str();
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

DWORD WriteSectorAligned(const wchar_t* path, uint32_t sectorSize, uint64_t offset, const void* buffer,
                         uint32_t count) {
    if (sectorSize == 0 || offset % sectorSize != 0 || count % sectorSize != 0 || !buffer)
        return ERROR_INVALID_PARAMETER;
    const std::wstring image = ImageFileForDevice(path);
    if (!image.empty()) {
        // An image is as large as the drive it stands for: it never grows.
        const uint64_t size = FileSize(image);
        if (offset > size || count > size - offset) return ERROR_SECTOR_NOT_FOUND;
        path = image.c_str();
    }
    Handle device{CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_WRITE_THROUGH, nullptr)};
    if (!device.ok()) return GetLastError();
    LARGE_INTEGER to;
    to.QuadPart = LONGLONG(offset);
    if (!SetFilePointerEx(device.h, to, nullptr, FILE_BEGIN)) return GetLastError();
    DWORD written = 0;
    if (!WriteFile(device.h, buffer, count, &written, nullptr)) return GetLastError();
    if (written != count) return ERROR_WRITE_FAULT;
    if (!FlushFileBuffers(device.h)) return GetLastError();
    return ERROR_SUCCESS;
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
    uint32_t sectorSize = 512;
    const std::wstring image = ImageFileForDevice(path, &sectorSize);
    if (!image.empty()) {
        if (GetFileAttributesW(image.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
        const ImageGeometry g = GeometryForImage(FileSize(image), sectorSize);
        info.MediaType = g.mediaType;
        info.Cylinders = g.cylinders;
        info.TracksPerCylinder = g.tracksPerCylinder;
        info.SectorsPerTrack = g.sectorsPerTrack;
        info.BytesPerSector = g.bytesPerSector;
        return true;
    }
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
    const std::wstring image = ImageFileForDevice(path);
    if (!image.empty()) {
        // A whole drive answers as partition 0 over all of it.
        if (GetFileAttributesW(image.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
        record = PartitionRecord{0, int64_t(FileSize(image)), 0, 0, 0, 0, 0, 0};
        return true;
    }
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
    const std::wstring image = ImageFileForDevice(path);
    if (!image.empty()) return GetFileAttributesW(image.c_str()) != INVALID_FILE_ATTRIBUTES;
    Handle device{OpenForQuery(path)};
    return device.ok() && DeviceControl(device.h, IOCTL_STORAGE_CHECK_VERIFY, nullptr, 0, nullptr, 0) == ERROR_SUCCESS;
}

namespace {

// The layout of an image drive, or nothing when its tables cannot be read.
bool ImageLayout(const std::wstring& image, uint32_t sectorSize, MbrResult& result) {
    Handle file{CreateFileW(image.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!file.ok()) return false;
    LARGE_INTEGER size{};
    GetFileSizeEx(file.h, &size);
    result = ParseMbrLayout(sectorSize, uint64_t(size.QuadPart), [&](uint64_t offset, uint8_t* sector) {
        LARGE_INTEGER to;
        to.QuadPart = LONGLONG(offset);
        DWORD got = 0;
        return SetFilePointerEx(file.h, to, nullptr, FILE_BEGIN) && ReadFile(file.h, sector, sectorSize, &got, nullptr) &&
               got == sectorSize;
    });
    return true;
}

}  // namespace

bool GetDriveLayout(const wchar_t* path, DriveInfo& info, uint32_t& size) {
    const uint32_t room = size >= 8 ? (size - 8) / 32 : 0;
    uint32_t sectorSize = 512;
    const std::wstring image = ImageFileForDevice(path, &sectorSize);
    if (!image.empty()) {
        MbrResult layout;
        if (!ImageLayout(image, sectorSize, layout)) return false;
        // A table that cannot be read in full, or does not fit, answers like a failed query.
        if (layout.status != MbrStatus::Ok || layout.partitions.size() > room) {
            info.PartitionCount = 0;
            info.Signature = 0;
            size = 0;
            return true;
        }
        info.Signature = layout.signature;
        info.PartitionCount = uint32_t(layout.partitions.size());
        for (uint32_t i = 0; i < info.PartitionCount; ++i) info.Partitions[i] = layout.partitions[i];
        size = 8 + 32 * info.PartitionCount;
        return true;
    }
    Handle device{OpenForQuery(path)};
    if (!device.ok()) return false;
    std::unique_ptr<uint8_t[]> answer(new (std::nothrow) uint8_t[size ? size : 8]());
    DWORD answered = 0;
    if (answer && DeviceControl(device.h, IOCTL_DISK_GET_DRIVE_LAYOUT, nullptr, 0, answer.get(), size, &answered) ==
                      ERROR_SUCCESS) {
        const auto* layout = reinterpret_cast<const DRIVE_LAYOUT_INFORMATION*>(answer.get());
        info.PartitionCount = std::min<uint32_t>(layout->PartitionCount, room);
        info.Signature = layout->Signature;
        for (uint32_t i = 0; i < info.PartitionCount; ++i) {
            const PARTITION_INFORMATION& p = layout->PartitionEntry[i];
            info.Partitions[i] = PartitionRecord{p.StartingOffset.QuadPart, p.PartitionLength.QuadPart, p.HiddenSectors,
                                                 p.PartitionNumber, p.PartitionType, uint8_t(p.BootIndicator ? 1 : 0),
                                                 uint8_t(p.RecognizedPartition ? 1 : 0), uint8_t(p.RewritePartition ? 1 : 0)};
        }
    } else {
        info.PartitionCount = 0;
        info.Signature = 0;
    }
    size = answered;
    return true;
}

DWORD GetNtfsVolumeData(const wchar_t* path, void* buffer96) {
    Handle volume{CreateFileW(path, GENERIC_READ, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr)};
    if (!volume.ok()) return GetLastError();
    return DeviceControl(volume.h, FSCTL_GET_NTFS_VOLUME_DATA, buffer96, 96, buffer96, 96);
}

DWORD IdentifyDrive(const wchar_t* path, DriveIdentity& identity) {
    const std::optional<uint32_t> number = PhysicalDriveNumber(path);
    if (!number) return ERROR_INVALID_PARAMETER;
    const std::wstring image = ImageFileForDevice(path);
    if (!image.empty()) {
        if (GetFileAttributesW(image.c_str()) == INVALID_FILE_ATTRIBUTES) return ERROR_NOT_READY;
        const size_t slash = image.find_last_of(L"\\/");
        const std::wstring name = slash == std::wstring::npos ? image : image.substr(slash + 1);
        identity = DriveIdentity{};
        WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, identity.Model, sizeof identity.Model - 1, nullptr, nullptr);
        return 0;
    }
    Handle drive{CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr)};
    if (!drive.ok()) return GetLastError();
    GETVERSIONINPARAMS version{};
    if (DWORD error = DeviceQuery(drive.h, SMART_GET_VERSION, version)) return error;
    if (version.bIDEDeviceMap == 0) return ERROR_NOT_SUPPORTED;
    SENDCMDINPARAMS command{};
    command.cBufferSize = 512;
    command.irDriveRegs.bFeaturesReg = 0;
    command.irDriveRegs.bSectorCountReg = 1;
    command.irDriveRegs.bSectorNumberReg = 1;
    command.irDriveRegs.bDriveHeadReg = AtaDriveHead(*number);
    // Packet devices (bit 4 of the drive's nibble in the map) answer IDENTIFY PACKET DEVICE.
    command.irDriveRegs.bCommandReg = ((version.bIDEDeviceMap >> *number) & 0x10) ? 0xA1 : 0xEC;
    command.bDriveNumber = uint8_t(*number);
    uint8_t answer[528] = {};
    if (DWORD error = DeviceControl(drive.h, SMART_RCV_DRIVE_DATA, &command, sizeof command - 1, answer, sizeof answer))
        return error;
    uint16_t words[256];
    memcpy(words, answer + 16, sizeof words);
    identity = DecodeIdentity(words);
    return 0;
}
