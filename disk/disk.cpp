// Reads and queries of files, devices, image drives and volume images,
// through an open device or by path; the configuration the application hands in.
#include "disk.h"

#include "disklayout.h"
#include "imagedrives.h"
#include "mbr.h"

#include <winioctl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace {

// Opens a path either as the system knows it or, when the configuration maps it, as an image file
// standing in for a physical drive or a lettered volume, and answers the same reads, writes and
// disk queries for both. Open settles which it is and records it in the device; later calls branch
// on IsVolumeImage first, then IsImage, then ask the system, and the order matters because a
// volume image is also an image. The configuration is an immutable snapshot behind a lock,
// replaced whole. The overloads taking a path open a device for one call and forward to the
// overloads taking a device.
struct DiskState {
    DiskConfig config;
    uint32_t machineDrives = 0;  // the machine's own physical drives, counted once
};

// Guards only the pointer below, not the state it points to: a published DiskState is const and is
// never changed, so readers need the lock just long enough to copy the pointer.
std::mutex g_stateLock;
std::shared_ptr<const DiskState> g_state = std::make_shared<DiskState>();

// Returns a shared reference, so a caller may keep pointers into the configuration for as long as
// it holds the result, even if SetDiskConfig publishes another one meanwhile.
std::shared_ptr<const DiskState> CurrentState() {
    std::lock_guard<std::mutex> lock(g_stateLock);
    return g_state;
}

// The machine's own physical drives: numbers that open, from 0 to the first gap.
uint32_t MachineDriveCount() {
    uint32_t count = 0;
    for (;; ++count) {
        // Access 0 asks for no read or write right, which is enough to learn whether the drive
        // exists. The temporary CHandle closes it again within the condition. With drives 0, 1 and
        // 3 present the count is 2, since the gap at 2 ends the search.
        std::wstring path = L"\\\\.\\PHYSICALDRIVE" + std::to_wstring(count);
        if (!CHandle(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr)))
            return count;
    }
}

// A failed query gives 0, the same as an empty file, so callers cannot tell the two apart.
uint64_t HandleSize(HANDLE handle) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(handle, &size) ? uint64_t(size.QuadPart) : 0;
}

// The bytes an image device holds: a volume image's range, else its whole file.
uint64_t ImageBytes(const CDiskDevice& device) {
    return device.IsVolumeImage() ? device.volumeLength() : HandleSize(device.handle());
}

// Where a read or write of count bytes at offset of the device goes in its
// file: a volume image's range is offset, and ends the access (count cut).
uint64_t FileOffset(const CDiskDevice& device, uint64_t offset, uint32_t& count) {
    if (!device.IsVolumeImage()) return offset;
    const uint64_t length = device.volumeLength();
    // Compares before subtracting, so an offset past the end gives 0 and not a wrapped, huge
    // length. In a volume of 1000 bytes, 512 bytes asked for at offset 800 become 200.
    count = offset >= length ? 0 : uint32_t(std::min<uint64_t>(count, length - offset));
    return device.volumeOffset() + offset;
}

Guid GuidOf(const GUID& guid) {
    // GUID's memory layout is GPT's on-disk form on a little-endian machine.
    static_assert(sizeof(GUID) == sizeof(Guid::bytes));
    Guid g;
    memcpy(g.bytes, &guid, sizeof g.bytes);
    return g;
}

// Converts one system partition record. The system keeps the GPT and MBR details in a union, so
// PartitionStyle must be tested before either is read; a GPT entry returns early and leaves its
// mbr part at the default.
PartitionEntryEx EntryOf(const PARTITION_INFORMATION_EX& p) {
    PartitionEntryEx entry;
    entry.startingOffset = p.StartingOffset.QuadPart;
    entry.partitionLength = p.PartitionLength.QuadPart;
    entry.partitionNumber = p.PartitionNumber;
    if (p.PartitionStyle == PARTITION_STYLE_GPT) {
        entry.style = PartitionStyle::Gpt;
        entry.type = GuidOf(p.Gpt.PartitionType);
        entry.unique = GuidOf(p.Gpt.PartitionId);
        entry.attributes = p.Gpt.Attributes;
        // The name field holds 36 UTF-16 units and need not end in a null when it is full, so the
        // scan is bounded by the field as well as by the terminator.
        size_t length = 0;
        while (length < 36 && p.Gpt.Name[length]) ++length;
        entry.name.assign(reinterpret_cast<const char16_t*>(p.Gpt.Name), length);
        return entry;
    }
    entry.style = p.PartitionStyle == PARTITION_STYLE_MBR ? PartitionStyle::Mbr : PartitionStyle::Raw;
    // The BOOLEAN flags are reduced to exactly 0 or 1, so that records can be compared or shown
    // without depending on which nonzero value the driver used.
    entry.mbr = PartitionRecord{entry.startingOffset, entry.partitionLength, p.Mbr.HiddenSectors, p.PartitionNumber,
                                p.Mbr.PartitionType, uint8_t(p.Mbr.BootIndicator ? 1 : 0),
                                uint8_t(p.Mbr.RecognizedPartition ? 1 : 0), uint8_t(p.RewritePartition ? 1 : 0)};
    return entry;
}

// The system's extended layout of a drive; the answer grows until every entry fits.
DriveLayoutEx SystemLayoutEx(HANDLE handle) {
    DriveLayoutEx layout;
    std::vector<uint8_t> answer;
    DWORD error = ERROR_INSUFFICIENT_BUFFER;
    // Tries room for 128, 512, 2048 and then 8192 entries, going on only while the error says the
    // buffer was too small. Any other error, or success, ends the loop; the starting value of
    // error is there to let the first pass run.
    for (size_t entries = 128; entries <= 16384 && (error == ERROR_INSUFFICIENT_BUFFER || error == ERROR_MORE_DATA);
         entries *= 4) {
        answer.assign(sizeof(DRIVE_LAYOUT_INFORMATION_EX) + entries * sizeof(PARTITION_INFORMATION_EX), 0);
        error = DeviceControl(handle, IOCTL_DISK_GET_DRIVE_LAYOUT_EX, nullptr, 0, answer.data(), DWORD(answer.size()));
    }
    // A failed query is not reported as an error: the caller gets a layout with default fields and
    // no partitions.
    if (error) return layout;
    const auto* system = reinterpret_cast<const DRIVE_LAYOUT_INFORMATION_EX*>(answer.data());
    // The structure already contains one entry, so the room is one more than was asked for: 129 on
    // the first pass. It caps the loop below, so a PartitionCount larger than the buffer cannot
    // lead the copy past its end.
    const size_t room = (answer.size() - offsetof(DRIVE_LAYOUT_INFORMATION_EX, PartitionEntry)) /
                        sizeof(PARTITION_INFORMATION_EX);
    if (system->PartitionStyle == PARTITION_STYLE_GPT) {
        layout.style = PartitionStyle::Gpt;
        layout.diskId = GuidOf(system->Gpt.DiskId);
        layout.startingUsableOffset = system->Gpt.StartingUsableOffset.QuadPart;
        layout.usableLength = system->Gpt.UsableLength.QuadPart;
        layout.maxPartitionCount = system->Gpt.MaxPartitionCount;
        layout.gptHeader = GptHeaderUsed::Primary;
    } else if (system->PartitionStyle == PARTITION_STYLE_MBR) {
        layout.style = PartitionStyle::Mbr;
        layout.signature = system->Mbr.Signature;
    }
    for (size_t i = 0; i < std::min<size_t>(system->PartitionCount, room); ++i)
        layout.partitions.push_back(EntryOf(system->PartitionEntry[i]));
    return layout;
}

}  // namespace

// Publishes a new configuration. Devices already open keep the file and range they were opened
// with; only later lookups see the change.
void SetDiskConfig(const DiskConfig& config) {
    auto state = std::make_shared<DiskState>();
    state->config = config;
    // The drives are counted only when image drives exist and are not in place, the one case that
    // needs the number. It is done before the lock is taken, because opening devices can be slow
    // and would hold up every reader of the state.
    if (!config.images.empty() && !config.imagesInPlace) state->machineDrives = MachineDriveCount();
    std::lock_guard<std::mutex> lock(g_stateLock);
    g_state = std::move(state);
}

// Gives the file standing in for a physical drive, or an empty string when the path names no such
// drive or the drive has no image. The sector size is written only when an image is found, so
// callers set their default beforehand.
std::wstring ImageFileForDevice(const wchar_t* path, uint32_t* sectorSize) {
    const std::optional<uint32_t> number = PhysicalDriveNumber(path);
    if (!number) return L"";
    const std::shared_ptr<const DiskState> state = CurrentState();
    // The pointer leads into the snapshot held by state; the path is copied into the result before
    // that reference is dropped.
    const ImageDrive* image =
        ImageForDrive(state->config.images, *number, state->machineDrives, state->config.imagesInPlace);
    if (!image) return L"";
    if (sectorSize) *sectorSize = image->sectorSize;
    return image->path;
}

std::optional<VolumeImage> VolumeImageForDevice(const wchar_t* path) {
    const std::optional<wchar_t> letter = VolumeDeviceLetter(path ? path : L"");
    if (!letter) return std::nullopt;
    const std::shared_ptr<const DiskState> state = CurrentState();
    if (const VolumeImage* volume = VolumeForLetter(state->config.volumes, *letter)) return *volume;
    return std::nullopt;
}

// ---- the open device

CDiskDevice& CDiskDevice::operator=(CDiskDevice&& other) noexcept {
    // Without this test, assigning a device to itself would close its own handle before moving it.
    // For any other source, Close first releases what this device held.
    if (this != &other) {
        Close();
        handle_ = std::move(other.handle_);
        path_ = std::move(other.path_);
        image_ = other.image_;
        imageSectorSize_ = other.imageSectorSize_;
        volume_ = other.volume_;
        volumeOffset_ = other.volumeOffset_;
        volumeLength_ = other.volumeLength_;
        partition_ = other.partition_;
        partitionEx_ = std::move(other.partitionEx_);
    }
    return *this;
}

// Opens the path, or the image configured for it, and returns 0 or a Windows error that is never 0
// on failure. The device is closed first, so a failed open leaves it closed and not on its former
// file. Volume images are looked up before drive images.
DWORD CDiskDevice::Open(const wchar_t* path, DWORD access, DWORD flags) {
    Close();
    if (const std::optional<VolumeImage> volume = VolumeImageForDevice(path))
        return OpenVolumeImage(*volume, path, access, flags);
    uint32_t sectorSize = 512;
    const std::wstring image = ImageFileForDevice(path, &sectorSize);
    const wchar_t* target = image.empty() ? path : image.c_str();
    // Others may read and write beside us; files may also be replaced by an
    // atomic save while we still read the bytes we opened.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    handle_.Reset(CreateFileW(target, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
    if (!handle_) {
        const DWORD error = GetLastError();
        return error ? error : ERROR_OPEN_FAILED;
    }
    // Keeps the path the caller asked for, not the image file behind it. These fields are set only
    // after the handle is known to be good.
    path_ = path;
    image_ = !image.empty();
    imageSectorSize_ = sectorSize;
    return ERROR_SUCCESS;
}

// Opens the file behind a lettered volume and works out which bytes of it are the volume.
// Partition 0 means the whole file; any other number is looked up in the file's own partition
// table. Expects a device that Open has just closed.
DWORD CDiskDevice::OpenVolumeImage(const VolumeImage& volume, const wchar_t* path, DWORD access, DWORD flags) {
    uint32_t sectorSize = 512;
    std::wstring file = volume.source;
    // The source may be a file or a physical drive path. A drive path is resolved through the
    // image drives, which also supply the sector size; a plain file keeps 512.
    if (PhysicalDriveNumber(volume.source)) {
        file = ImageFileForDevice(volume.source.c_str(), &sectorSize);
        if (file.empty()) return ERROR_FILE_NOT_FOUND;  // that drive is no image drive
    }
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    handle_.Reset(
        CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
    if (!handle_) {
        const DWORD error = GetLastError();
        return error ? error : ERROR_OPEN_FAILED;
    }
    image_ = true;
    volume_ = true;
    imageSectorSize_ = sectorSize;
    // The size is taken once here, and the partition lookup and the clamping of the volume's
    // length both rest on it.
    const uint64_t fileSize = HandleSize(handle_.Get());
    if (volume.partition == 0) {
        volumeOffset_ = 0;
        volumeLength_ = fileSize;
        // The whole file answers as the one partition of a disk of its size.
        std::vector<uint8_t> boot(std::max<uint32_t>(sectorSize, 512));
        uint8_t type = 0;
        DWORD got = 0;
        OVERLAPPED at{};
        // A file too short for the full read, or one that cannot be read, keeps type 0 and is then
        // recorded as not recognized. The open still succeeds.
        if (ReadFile(handle_.Get(), boot.data(), DWORD(boot.size()), &got, &at) && got == boot.size())
            type = PartitionTypeForBootSector(boot.data());
        partition_ = PartitionRecord{0, int64_t(fileSize), 0, 1, type, 0, uint8_t(type ? 1 : 0), 0};
        partitionEx_ = MbrPartitionEntry(partition_);
    } else {
        // Reads exactly one sector at a byte offset of the file, not of the volume: volumeOffset_
        // is not known yet, and the partition tables lie outside the volume. A short read counts
        // as a failure. OVERLAPPED takes the 64-bit offset in two halves.
        const SectorReader readSector = [&](uint64_t offset, uint8_t* into) {
            OVERLAPPED at{};
            at.Offset = DWORD(offset);
            at.OffsetHigh = DWORD(offset >> 32);
            DWORD got = 0;
            return ReadFile(handle_.Get(), into, sectorSize, &got, &at) && got == sectorSize;
        };
        const DriveLayoutEx layout = ParseImageLayout(sectorSize, fileSize, readSector);
        if (layout.style == PartitionStyle::Gpt) {
            const PartitionEntryEx* found = FindPartition(layout, volume.partition);
            // The cast to unsigned also turns a negative start into a huge one, so it is refused
            // here too. The device is closed before returning because the handle is already open.
            if (!found || uint64_t(found->startingOffset) >= fileSize) {
                Close();
                return ERROR_FILE_NOT_FOUND;
            }
            // GPT has no type byte: the volume answers the one its boot sector implies.
            std::vector<uint8_t> boot(sectorSize);
            const uint8_t type = readSector(uint64_t(found->startingOffset), boot.data())
                                     ? PartitionTypeForBootSector(boot.data())
                                     : uint8_t(0);
            partitionEx_ = *found;
            partition_ = PartitionRecord{found->startingOffset, found->partitionLength, 0, found->partitionNumber,
                                         type, 0, uint8_t(type ? 1 : 0), 0};
        } else {
            // The MBR's partitions open even where a later link of its chain is broken.
            const MbrResult mbr = ParseMbrLayout(sectorSize, fileSize, readSector);
            const PartitionRecord* found = nullptr;
            for (const PartitionRecord& p : mbr.partitions)
                if (p.PartitionNumber == volume.partition) found = &p;
            // A partition that the table names but the image does not hold cannot be opened.
            if (!found || found->PartitionLength <= 0 || uint64_t(found->StartingOffset) >= fileSize) {
                Close();
                return ERROR_FILE_NOT_FOUND;
            }
            partition_ = *found;
            partitionEx_ = MbrPartitionEntry(*found);
        }
        volumeOffset_ = uint64_t(partition_.StartingOffset);
        // Cuts the range at the end of a truncated image: a 10 MiB partition starting at 1 MiB of
        // an 8 MiB file gives a volume of 7 MiB. partition_ keeps the 10 MiB that the table
        // states, so the two lengths may differ.
        volumeLength_ = std::min<uint64_t>(uint64_t(partition_.PartitionLength), fileSize - volumeOffset_);
    }
    path_ = path;
    return ERROR_SUCCESS;
}

// Puts every field back to its default, not just the handle. The open functions depend on this, as
// they set only the fields their own case needs; a leftover volume_ would shift the reads of the
// next file.
void CDiskDevice::Close() {
    handle_.Reset();
    path_.clear();
    image_ = false;
    imageSectorSize_ = 512;
    volume_ = false;
    volumeOffset_ = volumeLength_ = 0;
    partition_ = PartitionRecord{};
    partitionEx_ = PartitionEntryEx{};
}

// Reads up to count bytes at a byte offset of the drive or volume. Reaching the end is no error:
// the result then has fewer bytes, or none, and error 0, so callers must check both fields.
SectorRead ReadAt(const CDiskDevice& device, void* buffer, uint64_t offset, uint32_t count) {
    if (!device.IsOpen()) return {0, ERROR_INVALID_HANDLE};
    // A read at an explicit offset shares no file position, so two threads
    // (the search reads two blocks at once) never disturb each other.
    offset = FileOffset(device, offset, count);
    if (count == 0) return {0, 0};  // at or past the end of a volume image
    OVERLAPPED at{};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0, error = ERROR_SUCCESS;
    if (!ReadFile(device.handle(), buffer, count, &got, &at)) error = GetLastError();
    if (error == ERROR_SUCCESS || error == ERROR_HANDLE_EOF) return {got, 0};  // the end of a file: a short read
    return {got, error ? error : ERROR_READ_FAULT};
}

SectorRead ReadSectorAligned(const CDiskDevice& device, uint32_t sectorSize, uint64_t offset, void* buffer,
                             uint32_t count) {
    // The lambda selects the device overload of ReadAt as the source; ReadWholeSectors decides
    // which reads to make of it.
    return ReadWholeSectors([&](uint8_t* b, uint64_t o, uint32_t c) { return ReadAt(device, b, o, c); }, sectorSize,
                            offset, static_cast<uint8_t*>(buffer), count);
}

// Writes whole sectors and flushes them. Offset and count must both be multiples of the sector
// size: with 512, a write of 512 bytes at 1024 passes and one at 1000 is refused before the device
// is touched.
DiskResult WriteSectorAligned(const CDiskDevice& device, uint32_t sectorSize, uint64_t offset, const void* buffer,
                              uint32_t count) {
    if (sectorSize == 0 || offset % sectorSize != 0 || count % sectorSize != 0 || !buffer)
        return {ERROR_INVALID_PARAMETER};
    if (!device.IsOpen()) return {ERROR_INVALID_HANDLE};
    if (device.IsImage()) {
        // An image is as large as the drive or volume it stands for: it never grows.
        const uint64_t size = ImageBytes(device);
        // Written as size - offset, since offset + count could overflow. A write that does not fit
        // is refused as a whole, unlike a read, which is cut; so FileOffset below only shifts the
        // offset and leaves count as it was.
        if (offset > size || count > size - offset) return {ERROR_SECTOR_NOT_FOUND};
        offset = FileOffset(device, offset, count);
    }
    OVERLAPPED at{};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD written = 0;
    if (!WriteFile(device.handle(), buffer, count, &written, &at)) return {GetLastError()};
    if (written != count) return {ERROR_WRITE_FAULT};
    // WriteFile may return while the data is still in the system's cache. The flush brings a late
    // failure back to this caller, who would otherwise be told that the write succeeded.
    if (!FlushFileBuffers(device.handle())) return {GetLastError()};
    return {};
}

DiskResult GetDriveGeometry(const CDiskDevice& device, DriveInfo& info) {
    if (!device.IsOpen()) return {ERROR_INVALID_HANDLE};
    if (device.IsImage()) {
        // A volume image answers the geometry of the disk that holds it, as a volume does.
        const ImageGeometry g = GeometryForImage(HandleSize(device.handle()), device.imageSectorSize());
        info.MediaType = g.mediaType;
        info.Cylinders = g.cylinders;
        info.TracksPerCylinder = g.tracksPerCylinder;
        info.SectorsPerTrack = g.sectorsPerTrack;
        info.BytesPerSector = g.bytesPerSector;
        return {};
    }
    DISK_GEOMETRY geometry{};
    if (DWORD error = DeviceQuery(device.handle(), IOCTL_DISK_GET_DRIVE_GEOMETRY, geometry)) return {error};
    info.MediaType = uint32_t(geometry.MediaType);
    info.Cylinders = geometry.Cylinders.QuadPart;
    info.TracksPerCylinder = geometry.TracksPerCylinder;
    info.SectorsPerTrack = geometry.SectorsPerTrack;
    info.BytesPerSector = geometry.BytesPerSector;
    return {};
}

DiskResult GetPartitionInfo(const CDiskDevice& device, PartitionRecord& record) {
    if (!device.IsOpen()) return {ERROR_INVALID_HANDLE};
    if (device.IsVolumeImage()) {
        record = device.partitionRecord();
        return {};
    }
    if (device.IsImage()) {
        // A whole drive answers as partition 0 over all of it.
        record = PartitionRecord{0, int64_t(HandleSize(device.handle())), 0, 0, 0, 0, 0, 0};
        return {};
    }
    PARTITION_INFORMATION info{};
    if (DWORD error = DeviceQuery(device.handle(), IOCTL_DISK_GET_PARTITION_INFO, info)) {
        // The old query knows only MBR partitions: a GPT one answers through the extended query.
        PARTITION_INFORMATION_EX ex{};
        // The fallback counts only if it succeeds and finds a GPT partition. Otherwise the error
        // of the first query is returned, as that is the one the caller's request met.
        if (DeviceQuery(device.handle(), IOCTL_DISK_GET_PARTITION_INFO_EX, ex) || ex.PartitionStyle != PARTITION_STYLE_GPT)
            return {error};
        // The GUID is the GPT type for basic data. Such a partition is given the MBR type
        // PARTITION_IFS and marked as recognized; every other GPT type becomes 0 and not
        // recognized, since the record has no field for a GUID.
        const bool basicData = FormatGuid(GuidOf(ex.Gpt.PartitionType)) == "{EBD0A0A2-B9E5-4433-87C0-68B6B72699C7}";
        record = PartitionRecord{ex.StartingOffset.QuadPart, ex.PartitionLength.QuadPart, 0, ex.PartitionNumber,
                                 uint8_t(basicData ? PARTITION_IFS : 0), 0, uint8_t(basicData ? 1 : 0), 0};
        return {};
    }
    record.StartingOffset = info.StartingOffset.QuadPart;
    record.PartitionLength = info.PartitionLength.QuadPart;
    record.HiddenSectors = info.HiddenSectors;
    record.PartitionNumber = info.PartitionNumber;
    record.PartitionType = info.PartitionType;
    record.BootIndicator = info.BootIndicator ? 1 : 0;
    record.RecognizedPartition = info.RecognizedPartition ? 1 : 0;
    record.RewritePartition = info.RewritePartition ? 1 : 0;
    return {};
}

DiskResult CheckMedia(const CDiskDevice& device) {
    if (!device.IsOpen()) return {ERROR_INVALID_HANDLE};
    if (device.IsImage()) return {};  // the image is there: so is the medium
    return {DeviceControl(device.handle(), IOCTL_STORAGE_CHECK_VERIFY, nullptr, 0, nullptr, 0)};
}

// On entry size is the room in bytes, on return the bytes the answer takes, counted as an 8-byte
// header and 32 bytes per partition. A layout that cannot be had still returns success, with no
// partitions, so the result alone does not show that a table was read.
DiskResult GetDriveLayout(const CDiskDevice& device, DriveInfo& info, uint32_t& size) {
    if (!device.IsOpen()) return {ERROR_INVALID_HANDLE};
    // A size of 136 gives (136 - 8) / 32 = 4 entries. Below 8 the room is 0, as the unsigned
    // subtraction would wrap. This is the only limit on writes to info.Partitions, so size must
    // not claim more entries than that array holds.
    const uint32_t room = size >= 8 ? (size - 8) / 32 : 0;
    if (device.IsVolumeImage()) {
        // A volume has no partition table of its own: the query fails.
        info.PartitionCount = 0;
        info.Signature = 0;
        size = 0;
        return {};
    }
    if (device.IsImage()) {
        const uint32_t sectorSize = device.imageSectorSize();
        std::vector<uint8_t> sector(sectorSize);
        const MbrResult layout =
            ParseMbrLayout(sectorSize, HandleSize(device.handle()), [&](uint64_t offset, uint8_t* into) {
                const SectorRead got = ReadAt(device, into, offset, sectorSize);
                return got.error == 0 && got.bytes == sectorSize;
            });
        // A table that cannot be read in full, or does not fit, answers like a failed query.
        if (layout.status != MbrStatus::Ok || layout.partitions.size() > room) {
            info.PartitionCount = 0;
            info.Signature = 0;
            size = 0;
            return {};
        }
        info.Signature = layout.signature;
        info.PartitionCount = uint32_t(layout.partitions.size());
        for (uint32_t i = 0; i < info.PartitionCount; ++i) info.Partitions[i] = layout.partitions[i];
        size = 8 + 32 * info.PartitionCount;
        return {};
    }
    // The buffer is zeroed and never smaller than the 8-byte header, so the two header fields can
    // be read even if the driver fills in little or nothing. A failed allocation takes the same
    // path as a failed query.
    std::unique_ptr<uint8_t[]> answer(new (std::nothrow) uint8_t[size ? size : 8]());
    DWORD answered = 0;
    if (answer && DeviceControl(device.handle(), IOCTL_DISK_GET_DRIVE_LAYOUT, nullptr, 0, answer.get(), size,
                                &answered) == ERROR_SUCCESS) {
        const auto* layout = reinterpret_cast<const DRIVE_LAYOUT_INFORMATION*>(answer.get());
        // Here a table larger than the room is cut to the entries that fit, whereas the image
        // branch above refuses it entirely.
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
    return {};
}

DiskResult GetDriveLayoutEx(const CDiskDevice& device, DriveLayoutEx& layout) {
    if (!device.IsOpen()) return {ERROR_INVALID_HANDLE};
    // Cleared before the branches, so a volume image answers with an empty layout and nothing from
    // the caller's earlier use remains.
    layout = DriveLayoutEx{};
    if (device.IsVolumeImage()) return {};  // a volume has no partition table of its own
    if (device.IsImage()) {
        const uint32_t sectorSize = device.imageSectorSize();
        layout = ParseImageLayout(sectorSize, HandleSize(device.handle()), [&](uint64_t offset, uint8_t* into) {
            const SectorRead got = ReadAt(device, into, offset, sectorSize);
            return got.error == 0 && got.bytes == sectorSize;
        });
        return {};
    }
    layout = SystemLayoutEx(device.handle());
    return {};
}

DiskResult GetPartitionInfoEx(const CDiskDevice& device, PartitionEntryEx& entry) {
    if (!device.IsOpen()) return {ERROR_INVALID_HANDLE};
    if (device.IsVolumeImage()) {
        entry = device.partitionEntry();
        return {};
    }
    if (device.IsImage()) {
        // A whole image drive has no partition entry of its own, so one is built: the style comes
        // from its partition table, the length from the whole file, and the start and number stay
        // at their defaults. An MBR disk repeats the length in the mbr part for readers of the
        // older record.
        DriveLayoutEx layout;
        if (DiskResult result = GetDriveLayoutEx(device, layout); !result) return result;
        entry = PartitionEntryEx{};
        entry.style = layout.style;
        entry.partitionLength = int64_t(HandleSize(device.handle()));
        if (layout.style == PartitionStyle::Mbr) entry.mbr.PartitionLength = entry.partitionLength;
        return {};
    }
    PARTITION_INFORMATION_EX info{};
    if (DWORD error = DeviceQuery(device.handle(), IOCTL_DISK_GET_PARTITION_INFO_EX, info)) return {error};
    entry = EntryOf(info);
    return {};
}

// ---- by path

int64_t ReadAt(const wchar_t* path, void* buffer, uint64_t offset, uint32_t count) {
    // The device closes itself on leaving the function. Every failure, in opening or in reading,
    // becomes -1, while 0 means that nothing lies at that offset.
    CDiskDevice device;
    if (device.Open(path)) return -1;
    const SectorRead got = ReadAt(device, buffer, offset, count);
    return got.error ? -1 : int64_t(got.bytes);
}

int32_t ReadSectorAligned(const wchar_t* path, uint32_t sectorSize, uint64_t offset, void* buffer, int32_t count) {
    CDiskDevice device;
    if (device.Open(path)) return -1;
    // Adapts the read to the callback's convention, in which -1 stands for any error and other
    // values are byte counts. The Windows error code is lost on this route.
    return ReadSectorAlignedVia(
        [&](uint8_t* b, uint64_t o, uint32_t c) {
            const SectorRead got = ReadAt(device, b, o, c);
            return got.error ? int64_t(-1) : int64_t(got.bytes);
        },
        sectorSize, offset, static_cast<uint8_t*>(buffer), count);
}

DWORD WriteSectorAligned(const wchar_t* path, uint32_t sectorSize, uint64_t offset, const void* buffer,
                         uint32_t count) {
    // The device overload makes the same test again; doing it here as well keeps a bad request
    // from opening the drive for writing at all.
    if (sectorSize == 0 || offset % sectorSize != 0 || count % sectorSize != 0 || !buffer)
        return ERROR_INVALID_PARAMETER;
    CDiskDevice device;
    if (DWORD error = device.Open(path, GENERIC_READ | GENERIC_WRITE, FILE_FLAG_WRITE_THROUGH)) return error;
    return WriteSectorAligned(device, sectorSize, offset, buffer, count).error;
}

// Wraps DeviceIoControl so that 0 means success and nothing else: a failure that sets no error
// code becomes ERROR_GEN_FAILURE. The byte count is passed back on failure too, so callers should
// look at the result first.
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
    CDiskDevice device;
    // Open returns an error code, where 0 is success, but a DiskResult tests as true on success,
    // hence the comparison on one side only. The path overloads below follow the same pattern.
    return device.Open(path) == ERROR_SUCCESS && GetDriveGeometry(device, info);
}

bool GetPartitionInfo(const wchar_t* path, PartitionRecord& record) {
    CDiskDevice device;
    return device.Open(path) == ERROR_SUCCESS && GetPartitionInfo(device, record);
}

bool CheckMedia(const wchar_t* path) {
    CDiskDevice device;
    return device.Open(path) == ERROR_SUCCESS && CheckMedia(device);
}

bool GetDriveLayout(const wchar_t* path, DriveInfo& info, uint32_t& size) {
    CDiskDevice device;
    return device.Open(path) == ERROR_SUCCESS && GetDriveLayout(device, info, size);
}

bool GetDriveLayoutEx(const wchar_t* path, DriveLayoutEx& layout) {
    CDiskDevice device;
    return device.Open(path) == ERROR_SUCCESS && GetDriveLayoutEx(device, layout);
}

// Fills the caller's buffer, which must hold 96 bytes, with the NTFS volume data of an image or a
// real volume, and returns 0 or a Windows error.
DWORD GetNtfsVolumeData(const wchar_t* path, void* buffer96) {
    if (const std::optional<wchar_t> letter = VolumeDeviceLetter(path)) {
        VolumeFacts facts;
        const DWORD error = ExamineVolumeImage(*letter, facts);
        // ERROR_INVALID_DRIVE is the one answer that lets the call go on to the system's volume.
        // Any other error belongs to the image and is returned, so a damaged image is not mistaken
        // for a real drive with the same letter.
        if (error != ERROR_INVALID_DRIVE) {
            if (error) return error;
            if (facts.format != VolumeFormat::Ntfs) return ERROR_INVALID_FUNCTION;  // as other file systems answer
            memcpy(buffer96, &facts.ntfs, sizeof facts.ntfs);
            return 0;
        }
    }
    CDiskDevice volume;
    if (DWORD error = volume.Open(path)) return error;
    return DeviceControl(volume.handle(), FSCTL_GET_NTFS_VOLUME_DATA, buffer96, 96, buffer96, 96);
}

// Fills in the identity of a physical drive. An image drive gets its file name as the model and
// nothing else; a real one is asked through the SMART requests, which need a handle opened for
// both reading and writing.
DWORD IdentifyDrive(const wchar_t* path, DriveIdentity& identity) {
    const std::optional<uint32_t> number = PhysicalDriveNumber(path);
    if (!number) return ERROR_INVALID_PARAMETER;
    const std::wstring image = ImageFileForDevice(path);
    if (!image.empty()) {
        if (GetFileAttributesW(image.c_str()) == INVALID_FILE_ATTRIBUTES) return ERROR_NOT_READY;
        const size_t slash = image.find_last_of(L"\\/");
        const std::wstring name = slash == std::wstring::npos ? image : image.substr(slash + 1);
        identity = DriveIdentity{};
        // The identity was cleared just before and the conversion may use all but the last byte of
        // Model, so that byte stays 0 and ends the text.
        WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, identity.Model, sizeof identity.Model - 1, nullptr, nullptr);
        return 0;
    }
    CDiskDevice drive;
    if (DWORD error = drive.Open(path, GENERIC_READ | GENERIC_WRITE)) return error;
    GETVERSIONINPARAMS version{};
    if (DWORD error = DeviceQuery(drive.handle(), SMART_GET_VERSION, version)) return error;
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
    // Room for 16 bytes of driver header and status followed by the 512-byte identify sector,
    // which is why the words are copied from answer + 16. The input size is one less than the
    // structure because that ends in a one-byte placeholder for data, and this command sends none.
    uint8_t answer[528] = {};
    if (DWORD error = DeviceControl(drive.handle(), SMART_RCV_DRIVE_DATA, &command, sizeof command - 1, answer, sizeof answer))
        return error;
    uint16_t words[256];
    memcpy(words, answer + 16, sizeof words);
    identity = DecodeIdentity(words);
    return 0;
}
