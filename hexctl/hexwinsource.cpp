// File and device sources. A file is opened for reading with read, write and
// delete sharing and kept open, so that the bytes it had stay readable even
// when another program (or our own atomic save) replaces it on disk.
#include "hexwinsource.h"

#include "disk.h"
#include "hextext.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr DWORD kMediaFloppy144 = 2;
constexpr DWORD kMediaRemovable = 11;
constexpr DWORD kMediaFixed = 12;
constexpr uint64_t kMaxChunk = 1u << 30;  // ReadFile takes 32-bit counts

class CFileSource : public CHexSource {
public:
    CFileSource(const std::wstring& path, CDiskDevice file, uint64_t size)
        : CHexSource(HexSourceKind::File, path, size, 512), file_(std::move(file)) {}

    HexReadResult Read(uint64_t offset, uint8_t* buffer, uint64_t count) const override {
        if (offset >= size()) return {};
        count = std::min(count, size() - offset);
        HexReadResult result;
        while (result.bytes < count) {
            const uint32_t want = uint32_t(std::min(count - result.bytes, kMaxChunk));
            const SectorRead got = ReadAt(file_, buffer + result.bytes, offset + result.bytes, want);
            result.bytes += got.bytes;
            if (got.error) {
                result.error = got.error;
                break;
            }
            // Shorter than when it was opened: someone cut the file.
            if (got.bytes < want) {
                result.error = ERROR_HANDLE_EOF;
                break;
            }
        }
        return result;
    }

    uint32_t Write(uint64_t offset, const uint8_t* data, uint64_t count) override {
        if (offset > size() || count > size() - offset) return ERROR_INVALID_PARAMETER;
        HANDLE writer = OpenWriter();
        if (writer == INVALID_HANDLE_VALUE) return GetLastError();
        DWORD error = ERROR_SUCCESS;
        for (uint64_t done = 0; done < count && !error;) {
            const DWORD want = DWORD(std::min(count - done, kMaxChunk));
            OVERLAPPED at{};
            at.Offset = DWORD(offset + done);
            at.OffsetHigh = DWORD((offset + done) >> 32);
            DWORD written = 0;
            if (!WriteFile(writer, data + done, want, &written, &at))
                error = GetLastError();
            else if (written != want)
                error = ERROR_WRITE_FAULT;
            done += written;
        }
        if (!error && !FlushFileBuffers(writer)) error = GetLastError();
        CloseHandle(writer);
        return error;
    }

private:
    // A handle for writing the file as opened, never another that took its
    // name since: a reopened handle (Wine reopens by name) is checked to lead
    // to the same file.
    HANDLE OpenWriter() const {
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        HANDLE writer = ReOpenFile(file_.handle(), GENERIC_READ | GENERIC_WRITE, share, FILE_FLAG_WRITE_THROUGH);
        if (writer == INVALID_HANDLE_VALUE) return writer;
        BY_HANDLE_FILE_INFORMATION held{}, reopened{};
        if (GetFileInformationByHandle(file_.handle(), &held) && GetFileInformationByHandle(writer, &reopened) &&
            held.dwVolumeSerialNumber == reopened.dwVolumeSerialNumber &&
            held.nFileIndexHigh == reopened.nFileIndexHigh && held.nFileIndexLow == reopened.nFileIndexLow)
            return writer;
        CloseHandle(writer);
        SetLastError(ERROR_FILE_INVALID);  // its name now leads to another file
        return INVALID_HANDLE_VALUE;
    }

    CDiskDevice file_;
};

class CDeviceSource : public CHexSource {
public:
    CDeviceSource(const std::wstring& path, HexSourceKind kind, CDiskDevice device, uint64_t size, uint32_t sectorSize)
        : CHexSource(kind, path, size, sectorSize), device_(std::move(device)) {}

    HexReadResult Read(uint64_t offset, uint8_t* buffer, uint64_t count) const override {
        if (offset >= size()) return {};
        count = std::min(count, size() - offset);
        HexReadResult result;
        const uint64_t chunk = kMaxChunk / sectorSize() * sectorSize();
        while (result.bytes < count) {
            const uint32_t want = uint32_t(std::min(count - result.bytes, chunk));
            const SectorRead got = ReadSectorAligned(device_, sectorSize(), offset + result.bytes, buffer + result.bytes, want);
            result.bytes += got.bytes;
            if (got.error) {
                result.error = got.error;
                break;
            }
            // The device answered fewer sectors than it has: they cannot be found.
            if (got.bytes < want) {
                result.error = ERROR_SECTOR_NOT_FOUND;
                break;
            }
        }
        return result;
    }

    uint32_t Write(uint64_t offset, const uint8_t* data, uint64_t count) override {
        if (offset > size() || count > size() - offset || count > UINT32_MAX) return ERROR_INVALID_PARAMETER;
        CDiskDevice writer;
        if (DWORD error = writer.Open(name().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_FLAG_WRITE_THROUGH))
            return error;
        return WriteSectorAligned(writer, sectorSize(), offset, data, uint32_t(count)).error;
    }

private:
    CDiskDevice device_;
};

DWORD OpenDevice(const std::wstring& path, HexSourceRef& source) {
    CDiskDevice device;
    if (DWORD error = device.Open(path.c_str())) return error;
    HexSourceKind kind = HexSourceKind::Disk;
    uint64_t size = 0;
    uint32_t sectorSize = 512;
    DriveInfo geometry{};
    if (GetDriveGeometry(device, geometry)) {
        if (geometry.BytesPerSector) sectorSize = geometry.BytesPerSector;
        const uint64_t product = uint64_t(geometry.Cylinders) * geometry.TracksPerCylinder *
                                 geometry.SectorsPerTrack * geometry.BytesPerSector;
        if (geometry.MediaType == kMediaFloppy144 || geometry.MediaType == kMediaRemovable) {
            size = product;
        } else if (geometry.MediaType == kMediaFixed) {
            PartitionRecord partition{};
            if (StartsWithNoCase(path, L"\\\\.\\PH"))
                size = product;
            else if (GetPartitionInfo(device, partition))
                size = uint64_t(partition.PartitionLength);
        }
        if (geometry.MediaType == kMediaRemovable) kind = HexSourceKind::RemovableDisk;
    } else if (const DiskResult media = CheckMedia(device); !media) {
        return media.error;
    }
    source = std::make_shared<CDeviceSource>(path, kind, std::move(device), size, sectorSize);
    return ERROR_SUCCESS;
}

DWORD OpenFile(const std::wstring& path, HexSourceRef& source) {
    CDiskDevice file;
    DWORD error = file.Open(path.c_str());
    if (error == ERROR_FILE_NOT_FOUND) {
        // A missing file in an existing folder is created empty, then opened as any other.
        HANDLE created = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE) return GetLastError();
        CloseHandle(created);
        error = file.Open(path.c_str());
    }
    if (error) return error;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.handle(), &size)) return GetLastError();
    source = std::make_shared<CFileSource>(path, std::move(file), uint64_t(size.QuadPart));
    return ERROR_SUCCESS;
}

}  // namespace

DWORD OpenPathSource(const std::wstring& path, HexSourceRef& source) {
    try {
        return StartsWithNoCase(path, L"\\\\.\\") ? OpenDevice(path, source) : OpenFile(path, source);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}
