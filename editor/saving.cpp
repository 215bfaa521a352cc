// Saving a hex control's edited data. The data is read back from the control
// block by block (HXM_READ), so a file of any size saves with little memory.
// Files go to a new file in the same folder that then takes the original's
// name; the original is moved aside first, because a rename over a name
// that some handle holds open fails under Wine (error 5), and the control
// and other tabs hold the file open. Handles that still refer to the moved
// original keep reading its old bytes after it is deleted.
#include "saving.h"

#include "app.h"
#include "disk.h"
#include "filereplace.h"
#include "handles.h"
#include "hexctl.h"
#include "processmemory.h"
#include "saveplan.h"
#include "saveprogress.h"

#include <commdlg.h>
#include <winioctl.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <new>
#include <optional>
#include <vector>

namespace {

constexpr uint64_t kBlock = 1u << 20;
// A whole rewrite moves blocks that stay in the processor's cache between
// the read and the write.
constexpr uint64_t kNewFileBlock = 256u << 10;
constexpr wchar_t kCaption[] = L"Save";

struct WriteFault {
    uint64_t after = 0;
    DWORD error = 0;
};
WriteFault g_fault;
uint64_t g_written = 0;  // bytes of the running save, for the fault seam

void Report(HWND owner, const std::wstring& what, DWORD error) {
    FwMessageBox(owner, what + L"\n\n" + SystemErrorText(error), MB_OK | MB_ICONHAND, kCaption);
}

// How many of the next n bytes may be written before the injected fault.
uint64_t AllowedByFault(uint64_t n) {
    if (!g_fault.error) return n;
    return g_written >= g_fault.after ? 0 : std::min(n, g_fault.after - g_written);
}

// A write of the whole block at offset or, without one, at the file pointer;
// a short write is ERROR_WRITE_FAULT.
DWORD WriteAt(HANDLE file, std::optional<uint64_t> offset, const uint8_t* data, uint64_t count, bool seam = true,
              uint64_t block = kBlock) {
    const uint64_t allowed = seam ? AllowedByFault(count) : count;
    for (uint64_t done = 0; done < allowed;) {
        const DWORD want = DWORD(std::min<uint64_t>(allowed - done, block));
        OVERLAPPED at{};
        if (offset) {
            at.Offset = DWORD(*offset + done);
            at.OffsetHigh = DWORD((*offset + done) >> 32);
        }
        DWORD written = 0;
        if (!WriteFile(file, data + done, want, &written, offset ? &at : nullptr)) return GetLastError();
        if (written != want) return ERROR_WRITE_FAULT;
        done += written;
        if (seam) g_written += written;
    }
    return allowed < count ? g_fault.error : 0;
}

DWORD ReadFileAt(HANDLE file, uint64_t offset, uint8_t* buffer, uint64_t count) {
    for (uint64_t done = 0; done < count;) {
        const DWORD want = DWORD(std::min<uint64_t>(count - done, kBlock));
        OVERLAPPED at{};
        at.Offset = DWORD(offset + done);
        at.OffsetHigh = DWORD((offset + done) >> 32);
        DWORD got = 0;
        if (!ReadFile(file, buffer + done, want, &got, &at)) return GetLastError();
        if (got != want) return ERROR_HANDLE_EOF;
        done += got;
    }
    return 0;
}

// Reads [offset, offset + count) of the edited data: all of it, or the error.
DWORD ReadData(HWND hex, uint64_t offset, uint8_t* buffer, uint64_t count) {
    HexDataBlock block{count, HexSourceKind::Memory, 0, offset, buffer};
    const LRESULT result = SendMessageW(hex, HXM_READ, 0, reinterpret_cast<LPARAM>(&block));
    if (result == 1) return block.reserved ? block.reserved : ERROR_READ_FAULT;
    if (result != 0) return DWORD(result);
    return block.count == count ? 0 : ERROR_HANDLE_EOF;  // the data is shorter than it said
}

uint64_t DataSize(HWND hex) {
    uint64_t size = 0;
    SendMessageW(hex, HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size;
}

DWORD GetChanges(HWND hex, std::vector<HexChange>& changes) {
    const LRESULT total = SendMessageW(hex, HXM_GETCHANGES, 0, 0);
    if (total < 0) return ERROR_NOT_ENOUGH_MEMORY;
    try {
        changes.resize(size_t(total));
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    const LRESULT again = SendMessageW(hex, HXM_GETCHANGES, WPARAM(total), reinterpret_cast<LPARAM>(changes.data()));
    if (again != total) return again < 0 ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_DATA;
    return 0;
}

uint64_t TotalLength(const std::vector<SaveRange>& ranges) {
    uint64_t total = 0;
    for (const SaveRange& r : ranges) total += r.length;
    return total;
}

// Reopens the control by `open` and puts the selection and top line back.
void Reopen(HWND owner, HWND hex, const std::wstring& name, const std::function<LRESULT()>& open) {
    HexSelection selection{};
    uint64_t top = 0;
    SendMessageW(hex, HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    SendMessageW(hex, HXM_GETTOP, 0, reinterpret_cast<LPARAM>(&top));
    if (const LRESULT error = open()) {
        Report(owner, name + L" was saved, but could not be opened again.", DWORD(error));
        return;
    }
    SendMessageW(hex, HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    SendMessageW(hex, HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
}

// ---- files

// Writes [offset, offset + count) of the edited data to the new file, flushed
// to the disk.
DWORD WriteNewFile(HWND hex, CReplacingFile& replacing, uint64_t offset, uint64_t count, CSaveProgress& progress) {
    if (g_fault.error && g_fault.after == 0) return g_fault.error;
    if (DWORD error = replacing.Create()) return error;
    const CHandle file(CreateFileW(replacing.Path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    DWORD error = 0;
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(size_t(std::min(count, kNewFileBlock)));
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    for (uint64_t done = 0; done < count && !error;) {
        const uint64_t n = std::min(count - done, kNewFileBlock);
        error = ReadData(hex, offset + done, buffer.data(), n);
        // Front to back through the file pointer: a write at an explicit
        // offset costs two to three times as much under Wine.
        if (!error) error = WriteAt(file.Get(), std::nullopt, buffer.data(), n, true, kNewFileBlock);
        done += n;
        if (!error && !progress.Step(done)) error = ERROR_CANCELLED;
    }
    if (!error && !FlushFileBuffers(file.Get())) error = GetLastError();
    return error;
}

DWORD WriteReplacing(HWND owner, HWND hex, const std::wstring& path, uint64_t offset, uint64_t count) {
    CSaveProgress progress(owner, L"Saving " + path, count);
    CReplacingFile replacing(path);  // deleted unless it takes the name
    const DWORD error = WriteNewFile(hex, replacing, offset, count, progress);
    return error ? error : replacing.Commit();
}

// Writes the changed ranges into the file itself (its readers have their
// copies of the old bytes already); the old bytes are put back if a write fails.
DWORD WriteInPlace(HWND owner, HWND hex, const std::wstring& path, const std::vector<HexChange>& changes) {
    const CHandle opened(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_WRITE_THROUGH, nullptr));
    if (!opened) return GetLastError();
    // It must still be the file the control reads (not another that took its name).
    if (!HexIsOpenedFile(hex, path.c_str())) return ERROR_FILE_INVALID;
    const HANDLE file = opened.Get();
    std::vector<SaveRange> ranges;
    for (const HexChange& c : changes) ranges.push_back({c.offset, c.length});
    const uint64_t total = TotalLength(ranges);
    DWORD error = 0;

    struct Old {
        uint64_t offset;
        std::vector<uint8_t> bytes;
    };
    std::vector<Old> old;
    CSaveProgress progress(owner, L"Saving " + path, total);
    uint64_t done = 0;
    try {
        std::vector<uint8_t> buffer;
        for (const SaveRange& r : ranges) {
            for (const SaveRange& b : SplitIntoBlocks(r, kBlock)) {
                if (error) break;
                buffer.resize(size_t(b.length));
                old.push_back({b.offset, std::vector<uint8_t>(size_t(b.length))});
                error = ReadFileAt(file, b.offset, old.back().bytes.data(), b.length);
                if (error) old.pop_back();  // nothing to put back: this block was never written
                if (!error) error = ReadData(hex, b.offset, buffer.data(), b.length);
                if (!error) error = WriteAt(file, b.offset, buffer.data(), b.length);
                done += b.length;
                if (!error && !progress.Step(done)) error = ERROR_CANCELLED;
            }
        }
    } catch (const std::bad_alloc&) {
        error = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (error) {
        // Put back what was there (past the fault seam: this is not the save).
        bool restored = true;
        for (const Old& o : old)
            restored = WriteAt(file, o.offset, o.bytes.data(), o.bytes.size(), false) == 0 && restored;
        if (!restored) error = ERROR_FILE_CORRUPT;
    } else if (!FlushFileBuffers(file)) {
        error = GetLastError();
    }
    return error;
}

// ---- process memory

bool Writable(DWORD protect) {
    return (protect & (PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// Writes one piece that lies inside one region of the same protection.
DWORD WriteProcessPiece(HANDLE process, uint64_t address, const uint8_t* data, uint64_t count) {
    if (AllowedByFault(count) < count) return g_fault.error;
    MEMORY_BASIC_INFORMATION region{};
    if (!VirtualQueryEx(process, reinterpret_cast<void*>(address), &region, sizeof region)) return GetLastError();
    if (region.State != MEM_COMMIT) return ERROR_INVALID_ADDRESS;
    DWORD restore = 0;
    const bool protectedPage = !Writable(region.Protect);
    if (protectedPage) {
        const DWORD writable = (region.Protect & (PAGE_EXECUTE | PAGE_EXECUTE_READ)) ? PAGE_EXECUTE_READWRITE
                                                                                      : PAGE_READWRITE;
        if (!VirtualProtectEx(process, reinterpret_cast<void*>(address), SIZE_T(count), writable, &restore))
            return GetLastError();
    }
    SIZE_T written = 0;
    DWORD error = 0;
    if (!WriteProcessMemory(process, reinterpret_cast<void*>(address), data, SIZE_T(count), &written))
        error = GetLastError();
    else if (written != count)
        error = ERROR_PARTIAL_COPY;
    if (!error) g_written += count;
    DWORD ignored = 0;
    if (protectedPage && !VirtualProtectEx(process, reinterpret_cast<void*>(address), SIZE_T(count), restore, &ignored) &&
        !error)
        error = GetLastError();
    return error;
}

std::wstring Hex(uint64_t value) {
    wchar_t text[24];
    swprintf(text, 24, L"%llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

void SetSaveWriteFaultForTests(uint64_t afterBytes, DWORD error) { g_fault = {afterBytes, error}; }

bool SaveFile(HWND owner, HWND hex, const std::wstring& path) {
    g_written = 0;
    const uint64_t size = DataSize(hex);
    std::vector<HexChange> changes;
    DWORD error = GetChanges(hex, changes);
    if (!error) {
        WIN32_FILE_ATTRIBUTE_DATA onDisk{};
        const bool same = HexIsOpenedFile(hex, path.c_str()) &&
                          GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &onDisk);
        const uint64_t fileSize = (uint64_t(onDisk.nFileSizeHigh) << 32) | onDisk.nFileSizeLow;
        bool inPlace = MayWriteInPlace(same, size, fileSize, changes);
        // Every reader of the file gets its copy of the bytes about to change;
        // when they cannot all be held, a new file leaves the original to them.
        for (const HexChange& c : changes)
            if (inPlace && HexPreserveSourceBytes(path.c_str(), c.offset, c.length)) inPlace = false;
        error = inPlace ? WriteInPlace(owner, hex, path, changes) : WriteReplacing(owner, hex, path, 0, size);
    }
    if (error) {
        const std::wstring what = error == ERROR_FILE_CORRUPT
                                      ? L"The file " + path + L" was not saved, and the bytes written could not be put back."
                                      : L"The file " + path + L" was not saved.";
        Report(owner, what, error);
        return false;
    }
    Reopen(owner, hex, L"The file " + path, [&] { return SendMessageW(hex, HXM_OPENPATH, 0, LPARAM(path.c_str())); });
    return true;
}

bool SaveDataAs(HWND owner, HWND hex, const std::wstring& newPath, uint64_t offset, uint64_t count) {
    g_written = 0;
    const uint64_t size = DataSize(hex);
    offset = std::min(offset, size);
    count = std::min(count, size - offset);
    if (const DWORD error = WriteReplacing(owner, hex, newPath, offset, count)) {
        Report(owner, L"The file " + newPath + L" was not saved.", error);
        return false;
    }
    return true;
}

bool SaveDevice(HWND owner, HWND hex, const std::wstring& devicePath, const std::wstring& deviceName) {
    g_written = 0;
    const std::wstring question = L"The changes will be written to " + deviceName +
                                  L" now. Writing to a drive can make its data unusable.\n\nWrite the changes?";
    if (FwMessageBox(owner, question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, kCaption) != IDYES) return false;
    const std::wstring notSaved = L"The changes to " + deviceName + L" were not saved.";

    CDiskDevice device;
    if (DWORD error = device.Open(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_FLAG_WRITE_THROUGH)) {
        Report(owner, notSaved, error);
        return false;
    }
    uint32_t sectorSize = device.IsImage() ? device.imageSectorSize() : 512;
    DriveInfo geometry{};
    if (!device.IsImage() && GetDriveGeometry(device, geometry) && geometry.BytesPerSector)
        sectorSize = geometry.BytesPerSector;
    std::vector<HexChange> changes;
    DWORD error = GetChanges(hex, changes);
    std::vector<SaveRange> plan;
    if (!error) plan = PlanSectorWrites(changes, sectorSize, DataSize(hex));
    // Copies for every reader, while the volume can still be read through their handles.
    for (const SaveRange& r : plan)
        if (!error) error = HexPreserveSourceBytes(devicePath.c_str(), r.offset, r.length);
    if (error) {
        Report(owner, notSaved, error);
        return false;
    }

    // A mounted volume's file system must not hold the sectors we write: lock
    // it (writes then go through this handle only) and dismount it.
    const bool volume = devicePath.size() == 6 && devicePath.compare(0, 4, L"\\\\.\\") == 0 && devicePath[5] == L':';
    if (volume) {
        if (DWORD error = DeviceControl(device.handle(), FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0)) {
            Report(owner,
                   L"The volume " + deviceName +
                       L" could not be locked: it is in use by another program or by Windows. Close what uses it "
                       L"and save again. Nothing was written.",
                   error);
            return false;
        }
        if (DWORD error = DeviceControl(device.handle(), FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0)) {
            Report(owner, notSaved, error);
            return false;
        }
    }
    // The old sectors are kept as each block is written, and put back if the save fails or is stopped.
    struct Old {
        uint64_t offset;
        std::vector<uint8_t> bytes;
    };
    std::vector<Old> old;
    {
        CSaveProgress progress(owner, L"Saving " + deviceName, TotalLength(plan));
        const uint64_t block = std::max<uint64_t>(kBlock / sectorSize, 1) * sectorSize;
        std::vector<uint8_t> buffer;
        uint64_t done = 0;
        try {
            for (const SaveRange& r : plan)
                for (const SaveRange& b : SplitIntoBlocks(r, block)) {
                    if (error) break;
                    buffer.resize(size_t(b.length));
                    old.push_back({b.offset, std::vector<uint8_t>(size_t(b.length))});
                    const SectorRead was = ReadSectorAligned(device, sectorSize, b.offset, old.back().bytes.data(),
                                                             uint32_t(b.length));
                    error = was.error ? was.error : was.bytes != b.length ? ERROR_SECTOR_NOT_FOUND : 0;
                    if (error) old.pop_back();
                    if (!error) error = ReadData(hex, b.offset, buffer.data(), b.length);
                    if (!error && AllowedByFault(b.length) < b.length) error = g_fault.error;
                    if (!error)
                        error = WriteSectorAligned(device, sectorSize, b.offset, buffer.data(), uint32_t(b.length)).error;
                    if (!error) g_written += b.length;
                    done += b.length;
                    if (!error && !progress.Step(done)) error = ERROR_CANCELLED;
                }
        } catch (const std::bad_alloc&) {
            error = ERROR_NOT_ENOUGH_MEMORY;
        }
    }
    if (error) {
        bool restored = true;
        for (const Old& o : old)
            restored = !WriteSectorAligned(device, sectorSize, o.offset, o.bytes.data(), uint32_t(o.bytes.size())).error &&
                       restored;
        Report(owner, restored ? notSaved : notSaved + L" Some sectors were changed and could not be put back.", error);
        return false;
    }
    device.Close();  // ends the lock, so that the volume can be opened again
    Reopen(owner, hex, deviceName, [&] { return SendMessageW(hex, HXM_OPENPATH, 0, LPARAM(devicePath.c_str())); });
    return true;
}

bool SaveProcessMemory(HWND owner, HWND hex, DWORD pid, uint64_t base, uint64_t size) {
    g_written = 0;
    const std::wstring notSaved = L"The memory of process ID " + std::to_wstring(pid) + L" was not saved.";
    CHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ | PROCESS_QUERY_INFORMATION,
                                FALSE, pid));
    if (!process) {
        Report(owner, notSaved, GetLastError());
        return false;
    }
    std::vector<HexChange> changes;
    if (DWORD error = GetChanges(hex, changes)) {
        process.Reset();
        Report(owner, notSaved, error);
        return false;
    }
    std::vector<SaveRange> ranges;
    for (const HexChange& c : changes) ranges.push_back({c.offset, c.length});
    // Pieces never cross a page, so each has one protection.
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const uint64_t page = system.dwPageSize ? system.dwPageSize : 4096;
    std::wstring failures;
    size_t failed = 0;
    std::vector<uint8_t> buffer(static_cast<size_t>(page));
    for (const SaveRange& r : ranges) {
        for (uint64_t at = r.offset; at < r.offset + r.length;) {
            const uint64_t address = base + at;
            const uint64_t n = std::min(r.offset + r.length - at, page - address % page);
            DWORD error = ReadData(hex, at, buffer.data(), n);
            if (!error) error = WriteProcessPiece(process.Get(), address, buffer.data(), n);
            if (error && ++failed <= 8)
                failures += L"\n" + Hex(address) + L" (" + std::to_wstring(n) + L" bytes): " + SystemErrorText(error);
            at += n;
        }
    }
    if (failed > 8) failures += L"\n... and " + std::to_wstring(failed - 8) + L" more.";
    process.Reset();
    if (failed) {
        FwMessageBox(owner, L"Some changes could not be written to the memory of process ID " + std::to_wstring(pid) +
                                L":\n" + failures, MB_OK | MB_ICONHAND, kCaption);
        // The edits stay, all of them, so that the user can try again: reopening
        // would throw away the ones that were not written.
        return false;
    }
    // The control shows what the process holds now.
    std::vector<uint8_t> snapshot;
    const DWORD readError = ReadProcessRange(pid, base, size, snapshot);
    if (readError) {
        Report(owner, L"The memory of process ID " + std::to_wstring(pid) + L" could not be read again.", readError);
        return true;
    }
    Reopen(owner, hex, L"The memory of process ID " + std::to_wstring(pid), [&] {
        HexDataBlock block{snapshot.size(), HexSourceKind::Ram, 0, base, snapshot.data()};
        return SendMessageW(hex, HXM_OPENMEMORY, 0, reinterpret_cast<LPARAM>(&block));
    });
    return !failed;
}

std::wstring AskSaveAsPath(HWND owner, const std::wstring& suggested) {
    std::vector<wchar_t> name(32768, L'\0');
    suggested.copy(name.data(), std::min(suggested.size(), name.size() - 1));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = L"All Files (*.*)\0*.*\0";
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = DWORD(name.size());
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&ofn)) return L"";
    return name.data();
}
