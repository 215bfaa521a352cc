// File and device sources. A file is opened for reading with read, write and
// delete sharing and kept open, so that the bytes it had stay readable even
// when another program (or our own atomic save) replaces it on disk. Every
// source is listed (weakly) so that a save about to write over bytes it reads
// can first have them copied into it (HexPreserveSourceBytes).
#include "hexwinsource.h"

#include "disk.h"
#include "handles.h"
#include "hextext.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>
#include <vector>

namespace {

constexpr DWORD kMediaFloppy144 = 2;
constexpr DWORD kMediaRemovable = 11;
constexpr DWORD kMediaFixed = 12;
constexpr uint64_t kMaxChunk = 1u << 30;  // ReadFile takes 32-bit counts

// What a source reads, whatever the path's spelling: a file (its volume
// serial and file index; an image drive is its image file) or a device path.
struct SourceIdentity {
    bool file = false;
    DWORD serial = 0, indexHigh = 0, indexLow = 0;
    std::wstring device;  // upper case
    bool operator==(const SourceIdentity&) const = default;
};

bool FileIdentity(HANDLE handle, SourceIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info)) return false;
    identity.file = true;
    identity.serial = info.dwVolumeSerialNumber;
    identity.indexHigh = info.nFileIndexHigh;
    identity.indexLow = info.nFileIndexLow;
    return true;
}

// The identity of what a path names now; false when it names nothing that exists.
bool PathIdentity(const std::wstring& path, SourceIdentity& identity) {
    std::wstring target = path;
    if (StartsWithNoCase(path, L"\\\\.\\")) {
        target = ImageFileForDevice(path.c_str());
        if (target.empty()) {
            identity = {};
            identity.device = path;
            for (wchar_t& c : identity.device) c = wchar_t(towupper(c));
            return true;
        }
    }
    CHandle handle(CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return handle && FileIdentity(handle.Get(), identity);
}

// Bytes copied out of the file or device before someone wrote over them:
// reads see these instead of what the medium holds now.
class COverlay {
public:
    bool Empty() const { return !any_.load(std::memory_order_acquire); }

    void Patch(uint64_t offset, uint8_t* buffer, uint64_t count) const {
        if (Empty() || count == 0) return;
        std::lock_guard<std::mutex> hold(lock_);
        const uint64_t end = offset + count;
        auto it = pieces_.upper_bound(offset);
        if (it != pieces_.begin()) --it;
        for (; it != pieces_.end() && it->first < end; ++it) {
            const uint64_t from = std::max(offset, it->first);
            const uint64_t to = std::min(end, it->first + it->second.size());
            if (from < to) memcpy(buffer + (from - offset), it->second.data() + (from - it->first), size_t(to - from));
        }
    }

    // Keeps `bytes` (what [offset, offset + size) reads now, overlay
    // included) together with the pieces it overlaps or touches. Throws
    // std::bad_alloc, changing nothing.
    void Keep(uint64_t offset, std::vector<uint8_t> bytes) {
        std::lock_guard<std::mutex> hold(lock_);
        uint64_t start = offset, end = offset + bytes.size();
        auto first = pieces_.upper_bound(offset);
        if (first != pieces_.begin() && std::prev(first)->first + std::prev(first)->second.size() >= offset) --first;
        auto last = first;
        for (; last != pieces_.end() && last->first <= end; ++last) {
            start = std::min(start, last->first);
            end = std::max(end, last->first + last->second.size());
        }
        std::vector<uint8_t> merged(size_t(end - start));
        for (auto it = first; it != last; ++it) memcpy(merged.data() + (it->first - start), it->second.data(), it->second.size());
        memcpy(merged.data() + (offset - start), bytes.data(), bytes.size());
        // The node is made before anything is taken out, so a failure changes nothing.
        std::map<uint64_t, std::vector<uint8_t>> made;
        made.emplace(start, std::move(merged));
        pieces_.erase(first, last);
        pieces_.insert(made.extract(made.begin()));
        any_.store(true, std::memory_order_release);
    }

private:
    mutable std::mutex lock_;
    std::map<uint64_t, std::vector<uint8_t>> pieces_;
    std::atomic<bool> any_{false};
};

// A file or device source: what it reads, and the bytes preserved for it.
class CWinSource : public CHexSource {
public:
    using CHexSource::CHexSource;
    const SourceIdentity& identity() const { return identity_; }
    void SetIdentity(SourceIdentity identity) { identity_ = std::move(identity); }

    // Copies [offset, offset + count) as it reads now into the overlay.
    DWORD Preserve(uint64_t offset, uint64_t count) {
        if (offset >= size()) return 0;
        count = std::min(count, size() - offset);
        // A copy that would crowd out the machine's memory cannot be held either.
        MEMORYSTATUSEX memory{sizeof memory};
        if (GlobalMemoryStatusEx(&memory) && count > memory.ullAvailPhys / 2) return ERROR_NOT_ENOUGH_MEMORY;
        try {
            std::vector<uint8_t> bytes(static_cast<size_t>(count));
            for (uint64_t done = 0; done < count;) {
                const HexReadResult got = Read(offset + done, bytes.data() + done, count - done);
                if (!got.ok()) return got.error;
                if (got.bytes == 0) return ERROR_HANDLE_EOF;
                done += got.bytes;
            }
            overlay_.Keep(offset, std::move(bytes));
        } catch (const std::bad_alloc&) {
            return ERROR_NOT_ENOUGH_MEMORY;
        } catch (const std::length_error&) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        return 0;
    }

protected:
    COverlay overlay_;

private:
    SourceIdentity identity_;
};

std::mutex g_registryLock;
std::vector<std::weak_ptr<CWinSource>> g_registry;

void Register(const std::shared_ptr<CWinSource>& source) {
    std::lock_guard<std::mutex> hold(g_registryLock);
    std::erase_if(g_registry, [](const std::weak_ptr<CWinSource>& entry) { return entry.expired(); });
    g_registry.push_back(source);
}

class CFileSource : public CWinSource {
public:
    // second: another handle of the same file (or none), so that two
    // threads of a pass read side by side.
    CFileSource(const std::wstring& path, CDiskDevice file, CDiskDevice second, uint64_t size)
        : CWinSource(HexSourceKind::File, path, size, 512), file_(std::move(file)), second_(std::move(second)) {
        readers_[0].device = &file_;
        readers_[1].device = &second_;
    }

    HexReadResult Read(uint64_t offset, uint8_t* buffer, uint64_t count) const override {
        const HexReadResult result = ReadMedium(offset, buffer, count);
        overlay_.Patch(offset, buffer, result.bytes);
        return result;
    }

    HexReadResult ReadMedium(uint64_t offset, uint8_t* buffer, uint64_t count) const {
        if (offset >= size()) return {};
        count = std::min(count, size() - offset);
        HexReadResult result;
        while (result.bytes < count) {
            const uint32_t want = uint32_t(std::min(count - result.bytes, kMaxChunk));
            const SectorRead got = ReadThroughPointer(buffer + result.bytes, offset + result.bytes, want);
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
        CHandle writer = OpenWriter();
        if (!writer) return GetLastError();
        DWORD error = ERROR_SUCCESS;
        for (uint64_t done = 0; done < count && !error;) {
            const DWORD want = DWORD(std::min(count - done, kMaxChunk));
            OVERLAPPED at{};
            at.Offset = DWORD(offset + done);
            at.OffsetHigh = DWORD((offset + done) >> 32);
            DWORD written = 0;
            if (!WriteFile(writer.Get(), data + done, want, &written, &at))
                error = GetLastError();
            else if (written != want)
                error = ERROR_WRITE_FAULT;
            done += written;
        }
        if (!error && !FlushFileBuffers(writer.Get())) error = GetLastError();
        return error;
    }

private:
    // Reads through a handle's file pointer, moved only when the read does
    // not follow that handle's last one: under Wine a read at an explicit
    // offset costs two to three times a plain read of a cached file, and the
    // passes over whole files (search, checksums, saving) read block after
    // block. Each handle reads for one thread at a time; a second thread
    // takes the other handle (the search reads two blocks at once).
    struct Reader {
        const CDiskDevice* device = nullptr;
        std::mutex lock;
        uint64_t pointer = UINT64_MAX;  // where the handle's pointer stands; guarded by lock
    };
    SectorRead ReadThroughPointer(uint8_t* buffer, uint64_t offset, uint32_t want) const {
        Reader* reader = nullptr;
        for (Reader& r : readers_)
            if (r.device->IsOpen() && r.lock.try_lock()) {
                reader = &r;
                break;
            }
        if (!reader) {
            reader = &readers_[0];
            reader->lock.lock();
        }
        std::lock_guard<std::mutex> hold(reader->lock, std::adopt_lock);
        const HANDLE handle = reader->device->handle();
        if (offset != reader->pointer) {
            LARGE_INTEGER to;
            to.QuadPart = LONGLONG(offset);
            if (!SetFilePointerEx(handle, to, nullptr, FILE_BEGIN)) {
                reader->pointer = UINT64_MAX;
                return {0, GetLastError()};
            }
            reader->pointer = offset;
        }
        DWORD got = 0;
        if (!ReadFile(handle, buffer, want, &got, nullptr)) {
            const DWORD error = GetLastError();
            reader->pointer = UINT64_MAX;  // unknown after a failure: moved again before the next read
            return {got, error == ERROR_HANDLE_EOF ? 0 : error};
        }
        reader->pointer += got;
        return {got, 0};
    }

    // A handle for writing the file as opened, never another that took its
    // name since: a reopened handle (Wine reopens by name) is checked to lead
    // to the same file.
    CHandle OpenWriter() const {
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        CHandle writer(ReOpenFile(file_.handle(), GENERIC_READ | GENERIC_WRITE, share, FILE_FLAG_WRITE_THROUGH));
        if (!writer) return writer;
        BY_HANDLE_FILE_INFORMATION held{}, reopened{};
        if (GetFileInformationByHandle(file_.handle(), &held) &&
            GetFileInformationByHandle(writer.Get(), &reopened) &&
            held.dwVolumeSerialNumber == reopened.dwVolumeSerialNumber &&
            held.nFileIndexHigh == reopened.nFileIndexHigh && held.nFileIndexLow == reopened.nFileIndexLow)
            return writer;
        writer.Reset();
        SetLastError(ERROR_FILE_INVALID);  // its name now leads to another file
        return {};
    }

    CDiskDevice file_;
    CDiskDevice second_;
    mutable Reader readers_[2];

public:
    const CDiskDevice& file() const { return file_; }
};

class CDeviceSource : public CWinSource {
public:
    CDeviceSource(const std::wstring& path, HexSourceKind kind, CDiskDevice device, uint64_t size, uint32_t sectorSize)
        : CWinSource(kind, path, size, sectorSize), device_(std::move(device)) {}

    const CDiskDevice& device() const { return device_; }

    HexReadResult Read(uint64_t offset, uint8_t* buffer, uint64_t count) const override {
        const HexReadResult result = ReadMedium(offset, buffer, count);
        overlay_.Patch(offset, buffer, result.bytes);
        return result;
    }

    HexReadResult ReadMedium(uint64_t offset, uint8_t* buffer, uint64_t count) const {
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
    auto opened = std::make_shared<CDeviceSource>(path, kind, std::move(device), size, sectorSize);
    SourceIdentity identity;
    if (opened->device().IsImage()) {
        if (!FileIdentity(opened->device().handle(), identity)) return GetLastError();
    } else {
        identity.device = path;
        for (wchar_t& c : identity.device) c = wchar_t(towupper(c));
    }
    opened->SetIdentity(std::move(identity));
    Register(opened);
    source = std::move(opened);
    return ERROR_SUCCESS;
}

DWORD OpenFile(const std::wstring& path, HexSourceRef& source) {
    CDiskDevice file;
    // A missing file is an error, never created: a name from an old list or
    // a bare module name would otherwise become an empty file.
    if (DWORD error = file.Open(path.c_str())) return error;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.handle(), &size)) return GetLastError();
    SourceIdentity identity;
    if (!FileIdentity(file.handle(), identity)) return GetLastError();
    // The second handle only when it leads to the very same file.
    CDiskDevice second;
    SourceIdentity secondIdentity;
    if (second.Open(path.c_str()) != ERROR_SUCCESS || !FileIdentity(second.handle(), secondIdentity) ||
        !(secondIdentity == identity))
        second.Close();
    auto opened =
        std::make_shared<CFileSource>(path, std::move(file), std::move(second), uint64_t(size.QuadPart));
    opened->SetIdentity(std::move(identity));
    Register(opened);
    source = std::move(opened);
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

bool SourceReadsPath(const CHexSource& source, const std::wstring& path) {
    const auto* win = dynamic_cast<const CWinSource*>(&source);
    SourceIdentity identity;
    return win && PathIdentity(path, identity) && identity == win->identity();
}

DWORD HexPreserveSourceBytes(const wchar_t* path, uint64_t offset, uint64_t count) {
    if (!path) return ERROR_INVALID_PARAMETER;
    if (count == 0) return 0;
    std::vector<std::shared_ptr<CWinSource>> readers;
    try {
        SourceIdentity identity;
        if (!PathIdentity(path, identity)) return 0;  // nothing there that anyone reads
        std::lock_guard<std::mutex> hold(g_registryLock);
        for (const std::weak_ptr<CWinSource>& entry : g_registry)
            if (std::shared_ptr<CWinSource> source = entry.lock(); source && source->identity() == identity)
                readers.push_back(std::move(source));
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    for (const std::shared_ptr<CWinSource>& source : readers)
        if (DWORD error = source->Preserve(offset, count)) return error;
    return 0;
}
