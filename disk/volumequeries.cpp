// The volume queries of logical drives, answered for volume images from
// their own file systems and passed to the system for every other drive.
#include "disk.h"

#include <algorithm>
#include <cwchar>

namespace {

// The volume image behind a root ("K:\"), if the configuration maps its letter.
std::optional<wchar_t> ImageLetter(const wchar_t* root) {
    if (!root) return std::nullopt;
    const std::optional<wchar_t> letter = RootLetter(root);
    if (!letter) return std::nullopt;
    // The lookup takes the device form without a trailing backslash, so "K:\" becomes "\\.\K:".
    // ExamineVolumeImage and FindVolumeImageFile build the same form, and all three must agree to
    // find the same mapping.
    const std::wstring device = std::wstring(L"\\\\.\\") + *letter + L":";
    return VolumeImageForDevice(device.c_str()) ? letter : std::nullopt;
}

// Lets a query end in one return the way a Win32 call does: the code goes to GetLastError and the
// zero converts to a BOOL of FALSE.
DWORD Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

// Opens the image and decodes its structures anew on each call, so nothing is cached between
// queries. Returns 0 or a Win32 error code, and facts is written only on success.
DWORD ExamineVolumeImage(wchar_t letter, VolumeFacts& facts) {
    const std::wstring path = std::wstring(L"\\\\.\\") + letter + L":";
    // The path of an unmapped letter names the system's own drive, so it is turned away before
    // Open sees it.
    if (!VolumeImageForDevice(path.c_str())) return ERROR_INVALID_DRIVE;
    CDiskDevice volume;
    if (DWORD error = volume.Open(path.c_str())) return error;
    // The reader can only answer true or false, so the error code leaves the lambda through this
    // variable. When several reads fail, the last code is kept.
    DWORD readError = 0;
    const VolumeResult result = ExamineVolume(
        [&](uint64_t offset, uint8_t* buffer, uint32_t count) {
            const SectorRead got = ReadAt(volume, buffer, offset, count);
            if (got.error) readError = got.error;
            // A short read fails even without an error: 256 bytes got for 512 asked answers false
            // while readError stays 0, and the caller then gets ERROR_READ_FAULT.
            return got.error == 0 && got.bytes == count;
        },
        volume.volumeLength());
    switch (result.status) {
    case VolumeStatus::Ok: facts = result.facts; return 0;
    case VolumeStatus::ReadFailed: return readError ? readError : ERROR_READ_FAULT;
    case VolumeStatus::Unrecognised: return ERROR_UNRECOGNIZED_VOLUME;
    case VolumeStatus::Corrupt: return ERROR_DISK_CORRUPT;
    }
    return ERROR_DISK_CORRUPT;
}

// Splits the path in two: "K:\dir\a.txt" picks the image by "K:" and looks up "\dir\a.txt" inside
// it. Returns 0 or a Win32 error code.
DWORD FindVolumeImageFile(const wchar_t* path, VolumeFile& file) {
    const std::wstring_view full(path ? path : L"");
    // A null path was made empty above and fails here as an invalid drive. The length check also
    // keeps substr(2) below from throwing on a path shorter than two characters.
    const std::optional<wchar_t> letter = full.size() >= 2 ? RootLetter(full.substr(0, 2)) : std::nullopt;
    if (!letter) return ERROR_INVALID_DRIVE;
    const std::wstring device = std::wstring(L"\\\\.\\") + *letter + L":";
    if (!VolumeImageForDevice(device.c_str())) return ERROR_INVALID_DRIVE;
    CDiskDevice volume;
    if (DWORD error = volume.Open(device.c_str())) return error;
    DWORD readError = 0;
    const FileLookup found = FindNtfsFile(
        [&](uint64_t offset, uint8_t* buffer, uint32_t count) {
            const SectorRead got = ReadAt(volume, buffer, offset, count);
            if (got.error) readError = got.error;
            return got.error == 0 && got.bytes == count;
        },
        volume.volumeLength(), full.substr(2), file);
    switch (found) {
    case FileLookup::Found: return 0;
    case FileLookup::NotFound: return ERROR_FILE_NOT_FOUND;
    case FileLookup::ReadFailed: return readError ? readError : ERROR_READ_FAULT;
    case FileLookup::Corrupt: return ERROR_FILE_CORRUPT;
    // File lookup exists for NTFS only, so a FAT image that answers the space queries still ends
    // here.
    case FileLookup::NotNtfs: return ERROR_NOT_SUPPORTED;
    }
    return ERROR_FILE_CORRUPT;
}

std::vector<std::wstring> DiskLogicalDriveRoots() {
    wchar_t buffer[768] = {};
    // The call returns 0 on failure and the size it needs when the buffer is too small. Either way
    // the system's roots are left out and the image letters are still added.
    const DWORD n = GetLogicalDriveStringsW(768, buffer);
    std::vector<std::wstring> roots;
    // The roots lie one after another, each with its own zero, and an empty string ends the list.
    // "C:\" takes four characters, so the step is its length of 3 plus 1.
    if (n > 0 && n < 768)
        for (const wchar_t* root = buffer; *root; root += wcslen(root) + 1) roots.emplace_back(root);
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const std::wstring root = std::wstring(1, letter) + L":\\";
        if (!ImageLetter(root.c_str())) continue;
        // A letter can be both a system drive and a mapped image; it is listed once, and the
        // queries below answer for the image because they check the mapping first.
        const bool listed = std::any_of(roots.begin(), roots.end(),
                                        [&](const std::wstring& r) { return RootLetter(r) == letter; });
        if (!listed) roots.push_back(root);
    }
    // The images were appended after the system's roots, so C, K and an image D become C, D, K. A
    // root without a letter counts as 0 and goes first.
    std::stable_sort(roots.begin(), roots.end(), [](const std::wstring& a, const std::wstring& b) {
        return RootLetter(a).value_or(0) < RootLetter(b).value_or(0);
    });
    return roots;
}

UINT DiskGetDriveType(const wchar_t* root) {
    // Decided by the mapping alone: the image is not opened, so the answer holds even if its
    // volume cannot be read.
    if (ImageLetter(root)) return DRIVE_FIXED;
    return GetDriveTypeW(root);
}

BOOL DiskGetDiskFreeSpace(const wchar_t* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                          DWORD* totalClusters) {
    const std::optional<wchar_t> letter = ImageLetter(root);
    if (!letter) return GetDiskFreeSpaceW(root, sectorsPerCluster, bytesPerSector, freeClusters, totalClusters);
    VolumeFacts facts;
    if (DWORD error = ExamineVolumeImage(*letter, facts)) return Fail(error);
    // Counts past 32 bits are answered as the largest that fits.
    if (sectorsPerCluster) *sectorsPerCluster = facts.sectorsPerCluster;
    if (bytesPerSector) *bytesPerSector = facts.bytesPerSector;
    // With 4096-byte clusters the cap is reached just under 16 TiB; DiskGetDiskFreeSpaceEx gives
    // the uncapped amount.
    if (freeClusters) *freeClusters = DWORD(std::min<uint64_t>(facts.freeClusters, MAXDWORD));
    if (totalClusters) *totalClusters = DWORD(std::min<uint64_t>(facts.totalClusters, MAXDWORD));
    return TRUE;
}

BOOL DiskGetDiskFreeSpaceEx(const wchar_t* root, ULARGE_INTEGER* available, ULARGE_INTEGER* total,
                            ULARGE_INTEGER* free) {
    const std::optional<wchar_t> letter = ImageLetter(root);
    if (!letter) return GetDiskFreeSpaceExW(root, available, total, free);
    VolumeFacts facts;
    if (DWORD error = ExamineVolumeImage(*letter, facts)) return Fail(error);
    // Widened before multiplying so the byte counts are worked out in 64 bits: 8 sectors of 512
    // bytes make 4096, and 1000 free clusters give 4096000 bytes. No quota is applied, so
    // available and free get the same value.
    const uint64_t cluster = uint64_t(facts.sectorsPerCluster) * facts.bytesPerSector;
    if (available) available->QuadPart = facts.freeClusters * cluster;
    if (total) total->QuadPart = facts.totalClusters * cluster;
    if (free) free->QuadPart = facts.freeClusters * cluster;
    return TRUE;
}

BOOL DiskGetVolumeInformation(const wchar_t* root, wchar_t* name, DWORD nameSize, DWORD* serial,
                              DWORD* maxComponentLength, DWORD* flags, wchar_t* fileSystem, DWORD fileSystemSize) {
    const std::optional<wchar_t> letter = ImageLetter(root);
    if (!letter)
        return GetVolumeInformationW(root, name, nameSize, serial, maxComponentLength, flags, fileSystem, fileSystemSize);
    VolumeFacts facts;
    if (DWORD error = ExamineVolumeImage(*letter, facts)) return Fail(error);
    // Sizes are in characters and include the closing zero: a label of 11 needs a nameSize of at
    // least 12. Both buffers are checked before either is written, so a failed call leaves them as
    // they were.
    if ((name && facts.label.size() >= nameSize) || (fileSystem && facts.fileSystem.size() >= fileSystemSize))
        return Fail(ERROR_BAD_LENGTH);
    if (name) wcscpy(name, facts.label.c_str());
    if (fileSystem) wcscpy(fileSystem, facts.fileSystem.c_str());
    if (serial) *serial = facts.serial;
    if (maxComponentLength) *maxComponentLength = 255;
    // Chosen by the format alone, not read from the volume.
    if (flags)
        *flags = facts.format == VolumeFormat::Ntfs
                     ? FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK |
                           FILE_PERSISTENT_ACLS | FILE_NAMED_STREAMS
                     : FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    return TRUE;
}
