// The compare view's reader: files through their own handles, drives and
// partitions in whole sectors, process modules by ReadProcessMemory, and open
// tabs' edited data through their hex controls.
#include "comparesource.h"

#include "docentry.h"
#include "hexctl.h"
#include "processmemory.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

// Edited bytes a pane copies to show an edited tab as the comparison reads it.
constexpr uint64_t kMirroredBytes = uint64_t(64) << 20;

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = wchar_t(towlower(c));
    return text;
}

uint64_t ControlSize(HWND hex) {
    uint64_t size = 0;
    SendMessageW(hex, HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size;
}

// The pane opened on the same source as the edited control takes the
// control's changed ranges, so that it shows what the control shows. Bytes
// outside those ranges are the source's at the same offset, so overwriting
// each range, adding what lies past the source's end and cutting a shorter
// tail rebuild the edited data. A partition's pane (from base in the
// control's drive, fixed in length) takes the overwrites that meet it.
// False when the edits hold too many bytes.
bool MirrorEdits(HWND control, HWND pane, uint64_t base, DWORD& error) {
    error = 0;
    const LRESULT total = SendMessageW(control, HXM_GETCHANGES, 0, 0);
    if (total < 0) return error = ERROR_NOT_ENOUGH_MEMORY, true;
    std::vector<HexChange> changes(static_cast<size_t>(total));
    if (total) SendMessageW(control, HXM_GETCHANGES, WPARAM(total), reinterpret_cast<LPARAM>(changes.data()));
    if (base) {
        // The drive's offsets become the partition's; what lies outside goes.
        const uint64_t size = ControlSize(pane);
        std::vector<HexChange> inside;
        for (HexChange change : changes) {
            const uint64_t from = std::max(change.offset, base), to = std::min(change.offset + change.length, base + size);
            if (from >= to) continue;
            change.offset = from - base;
            change.length = to - from;
            inside.push_back(change);
        }
        changes.swap(inside);
    }
    uint64_t bytes = 0;
    for (const HexChange& change : changes) bytes += change.length;
    if (bytes > kMirroredBytes) return false;
    const uint64_t saved = ControlSize(pane), edited = base ? saved : ControlSize(control);
    std::vector<std::vector<uint8_t>> data;
    std::vector<HexEdit> edits;
    data.reserve(changes.size() * 2);
    for (const HexChange& change : changes) {
        const uint64_t end = change.offset + change.length;
        // The part over the saved bytes is overwritten, the part past them added.
        const uint64_t split = std::clamp(saved, change.offset, end);
        for (const auto& [from, to, op] : {std::tuple{change.offset, split, HexEditOp::Overwrite},
                                           std::tuple{split, end, HexEditOp::Insert}}) {
            if (from == to) continue;
            data.emplace_back(size_t(to - from));
            HexDataBlock block{to - from, HexSourceKind::Memory, 0, base + from, data.back().data()};
            if (SendMessageW(control, HXM_READ, 0, reinterpret_cast<LPARAM>(&block)) != 0 || block.count != to - from) {
                error = block.reserved ? block.reserved : ERROR_READ_FAULT;
                return true;
            }
            HexEdit edit{};
            edit.operation = op;
            edit.offset = from;
            edit.count = edit.newLength = to - from;
            edit.sourceKind = HexSourceKind::Memory;
            edit.data = data.back().data();
            edits.push_back(edit);
        }
    }
    if (edited < saved) {
        HexEdit cut{};
        cut.operation = HexEditOp::Delete;
        cut.offset = edited;
        cut.count = cut.newLength = saved - edited;
        edits.push_back(cut);
    }
    if (!edits.empty())
        error = DWORD(SendMessageW(pane, HXM_APPLYEDITS, WPARAM(edits.size()), reinterpret_cast<LPARAM>(edits.data())));
    return true;
}

}  // namespace

DWORD CItemCompareReader::Open(const CompareItem& item, const HWND edited[2], int& side) {
    for (side = 0; side < 2; ++side) {
        const CDocEntry entry = ParseEntry(item.item[side]);
        item_[side] = item.item[side];
        uint64_t base = 0, whole = 0;
        if (ChooseContentKind(entry) == ContentKind::RamEditor) {
            // A module: its image in the process's memory, from its first byte.
            kind_[side] = SourceKind::Process;
            ModuleImage module;
            processId_[side] = DWORD(entry.number);
            if (const DWORD error = FindProcessModule(processId_[side], Lower(entry.path), module)) return error;
            process_[side].Reset(OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, processId_[side]));
            if (!process_[side]) return GetLastError();
            base_[side] = module.base;
            whole = module.size;
        } else {
            if (const DWORD error = device_[side].Open(entry.path.c_str())) return error;
            // Devices: the drive's size, or the partition's range in it.
            const bool sectors = StartsWithNoCase(entry.path, L"\\\\.\\") && !device_[side].IsVolumeImage();
            kind_[side] = sectors ? SourceKind::Sectors : SourceKind::File;
            if (sectors) {
                DriveInfo info{};
                if (const DiskResult r = GetDriveGeometry(device_[side], info); !r) return r.error;
                if (info.BytesPerSector == 0) return ERROR_INVALID_PARAMETER;
                sectorSize_[side] = info.BytesPerSector;
                whole = uint64_t(info.Cylinders) * info.TracksPerCylinder * info.SectorsPerTrack * info.BytesPerSector;
                if (entry.part >= 0) {
                    DriveLayoutEx layout;
                    if (const DiskResult r = GetDriveLayoutEx(device_[side], layout); !r) return r.error;
                    const PartitionEntryEx* found = nullptr;
                    for (const PartitionEntryEx& p : layout.partitions)
                        if (p.partitionNumber == uint32_t(entry.part)) found = &p;
                    if (!found) return ERROR_FILE_NOT_FOUND;
                    base = uint64_t(found->startingOffset);
                    whole = uint64_t(found->partitionLength);
                }
            } else {
                LARGE_INTEGER size{};
                if (!GetFileSizeEx(device_[side].handle(), &size)) return GetLastError();
                whole = device_[side].IsVolumeImage() ? device_[side].volumeLength() : uint64_t(size.QuadPart);
            }
            path_[side] = entry.path;
            base_[side] = base;
        }
        origin_[side] = item.start[side];
        if (edited && edited[side]) {
            // The tab's data as the editor shows it: its size may have changed.
            const SourceKind saved = kind_[side];
            kind_[side] = SourceKind::Control;
            control_[side] = edited[side];
            const uint64_t size = ControlSize(control_[side]);
            const uint64_t first = saved == SourceKind::Process ? 0 : base;
            whole = saved == SourceKind::Sectors && entry.part >= 0 ? std::min(whole, size - std::min(size, first))
                                                                    : size - std::min(size, first);
        }
        whole_[side] = whole;
        size_[side] = item.start[side] < whole ? std::min(whole - item.start[side], item.length) : 0;
    }
    return 0;
}

CompareBytes CItemCompareReader::Read(const CompareRequest& r) {
    switch (kind_[r.side]) {
    case SourceKind::Control:
        // An edited module's control holds the module from its first byte.
        return ReadControl(r.side, (path_[r.side].empty() ? 0 : base_[r.side]) + origin_[r.side] + r.offset, r);
    case SourceKind::Process: return ReadProcess(r.side, base_[r.side] + origin_[r.side] + r.offset, r);
    case SourceKind::Sectors: {
        CompareBytes answer{r.buffer, 0, 0};
        const SectorRead read = ReadSectorAligned(device_[r.side], sectorSize_[r.side],
                                                  base_[r.side] + origin_[r.side] + r.offset, r.buffer, uint32_t(r.count));
        answer.bytes = read.bytes;
        answer.error = read.error ? read.error : read.bytes < r.count ? kCompareErrorHandleEof : 0;
        return answer;
    }
    case SourceKind::File: break;
    }
    return ReadFile(r.side, base_[r.side] + origin_[r.side] + r.offset, r);
}

CompareBytes CItemCompareReader::ReadFile(int side, uint64_t at, const CompareRequest& r) {
    CompareBytes answer{r.buffer, 0, 0};
    HANDLE file = device_[side].handle();
    // Moved only when the read does not follow the last: a plain read of
    // a cached file costs less than one at an explicit offset.
    if (at != position_[side]) {
        LARGE_INTEGER to;
        to.QuadPart = LONGLONG(at + (device_[side].IsVolumeImage() ? device_[side].volumeOffset() : 0));
        if (!SetFilePointerEx(file, to, nullptr, FILE_BEGIN)) {
            answer.error = GetLastError();
            position_[side] = UINT64_MAX;
            return answer;
        }
    }
    size_t got = 0;
    while (got < r.count) {
        DWORD part = 0;
        const DWORD want = DWORD(std::min<size_t>(r.count - got, size_t(1) << 30));
        if (!::ReadFile(file, r.buffer + got, want, &part, nullptr)) {
            answer.error = GetLastError();
            break;
        }
        if (part == 0) {
            answer.error = kCompareErrorHandleEof;  // truncated behind the program
            break;
        }
        got += part;
    }
    answer.bytes = got;
    position_[side] = answer.error ? UINT64_MAX : at + got;
    return answer;
}

CompareBytes CItemCompareReader::ReadProcess(int side, uint64_t address, const CompareRequest& r) {
    CompareBytes answer{r.buffer, 0, 0};
    SIZE_T got = 0;
    if (ReadProcessMemory(process_[side].Get(), reinterpret_cast<const void*>(address), r.buffer, r.count, &got) &&
        got == r.count) {
        answer.bytes = r.count;
        return answer;
    }
    // Some page would not be read: the bytes before the first such page
    // count, and the system says why that one failed.
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const uint64_t page = system.dwPageSize ? system.dwPageSize : 4096;
    size_t done = 0;
    while (done < r.count) {
        const size_t n = size_t(std::min<uint64_t>(r.count - done, page - (address + done) % page));
        SIZE_T piece = 0;
        if (!ReadProcessMemory(process_[side].Get(), reinterpret_cast<const void*>(address + done), r.buffer + done, n,
                               &piece) ||
            piece != n) {
            answer.error = GetLastError();
            if (answer.error == 0) answer.error = ERROR_PARTIAL_COPY;
            break;
        }
        done += n;
    }
    answer.bytes = done;
    return answer;
}

CompareBytes CItemCompareReader::ReadControl(int side, uint64_t at, const CompareRequest& r) {
    CompareBytes answer{r.buffer, 0, 0};
    HexDataBlock block{r.count, HexSourceKind::Memory, 0, at, r.buffer};
    DWORD_PTR result = 0;
    // A timed send fails, where a plain one would answer 0 as if it had read,
    // once the tab's control is gone.
    if (!SendMessageTimeoutW(control_[side], HXM_READ, 0, reinterpret_cast<LPARAM>(&block), SMTO_NORMAL, INFINITE,
                             &result)) {
        // The systems differ in what they say for a window that is gone.
        answer.error = IsWindow(control_[side]) ? GetLastError() : ERROR_INVALID_WINDOW_HANDLE;
        if (answer.error == 0) answer.error = ERROR_INVALID_WINDOW_HANDLE;
        return answer;
    }
    answer.bytes = size_t(std::min<uint64_t>(block.count, r.count));
    if (result != 0) answer.error = block.reserved ? block.reserved : ERROR_READ_FAULT;
    return answer;
}

DWORD CItemCompareReader::ShowInPane(HWND pane, int side, std::wstring& note) const {
    note.clear();
    const bool fromProcess = kind_[side] == SourceKind::Process ||
                             (kind_[side] == SourceKind::Control && path_[side].empty());
    if (kind_[side] == SourceKind::Control && fromProcess) {
        // An edited module: the editor's copy, as small as the module.
        std::vector<uint8_t> bytes(size_t(ControlSize(control_[side])));
        HexDataBlock block{bytes.size(), HexSourceKind::Memory, 0, 0, bytes.data()};
        if (SendMessageW(control_[side], HXM_READ, 0, reinterpret_cast<LPARAM>(&block)) != 0)
            return block.reserved ? block.reserved : ERROR_READ_FAULT;
        HexDataBlock image{bytes.size(), HexSourceKind::Heap, 0, 0, bytes.data()};
        return DWORD(SendMessageW(pane, HXM_OPENMEMORY, 0, reinterpret_cast<LPARAM>(&image)));
    }
    if (kind_[side] == SourceKind::Process) {
        // Unreadable pages show as zeros; the comparison reports them.
        std::vector<uint8_t> bytes;
        ModuleImage module{base_[side], 0};
        module.size = whole_[side];
        if (const DWORD error = ReadModuleImage(processId_[side], module, bytes)) return error;
        HexDataBlock image{bytes.size(), HexSourceKind::Heap, 0, 0, bytes.data()};
        return DWORD(SendMessageW(pane, HXM_OPENMEMORY, 0, reinterpret_cast<LPARAM>(&image)));
    }
    // A partition shows its own bytes from its first.
    LRESULT opened = 0;
    if (base_[side] != 0) {
        HexPathBlock range{};
        range.block = HexDataBlock{whole_[side], HexSourceKind::Disk, 0, base_[side], nullptr};
        if (path_[side].size() >= kHexPathChars) return ERROR_FILENAME_EXCED_RANGE;
        wcscpy_s(range.path, kHexPathChars, path_[side].c_str());
        opened = SendMessageW(pane, HXM_OPENRANGE, 0, reinterpret_cast<LPARAM>(&range));
    } else {
        opened = SendMessageW(pane, HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(path_[side].c_str()));
    }
    if (opened) return DWORD(opened);
    if (kind_[side] != SourceKind::Control) return 0;
    DWORD error = 0;
    if (!MirrorEdits(control_[side], pane, base_[side], error))
        note = L"The pane of \"" + item_[side] + L"\" shows it as saved: its edits are too large to copy.";
    return error;
}
