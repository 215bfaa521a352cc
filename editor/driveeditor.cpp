// The drive editor: a logical drive, a physical drive or one partition of
// it (the whole drive opened, the partition marked and scrolled to); saving
// writes whole changed sectors.
#include "editors.h"

#include "disk.h"
#include "saving.h"

#include <winioctl.h>

CDriveEditor::CDriveEditor(CDocEntry entry, EditorServices services)
    : CEditorView(ContentKind::DriveEditor, entry, std::move(services), EditorVariant::Drive, entry.path, entry.part) {}

void CDriveEditor::FirstUpdate() {
    // The panel's "sector:" divides by whatever is known by then (512 until the queries answer).
    const_cast<CInfoPanel*>(panel())->sectorText = [this](uint64_t top, PanelRadix radix) {
        return PanelSigned(int64_t(top) / int64_t(bytesPerSector_ ? bytesPerSector_ : 512), radix);
    };
    if (const LRESULT error = Send(HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(path_.c_str())))
        ShowSystemError(DWORD(error));
    const SourceKey key = DriveSourceKey(path_, index_);
    if (StartsWithNoCase(path_, L"\\\\.\\PHY")) {
        DriveInfo info{};
        DriveLayoutEx layout;
        if (!GetDriveGeometry(path_.c_str(), info) || !GetDriveLayoutEx(path_.c_str(), layout)) return;
        bytesPerSector_ = info.BytesPerSector ? info.BytesPerSector : 512;
        // MBR and GPT partitions alike, by the number the layout gives them.
        if (const PartitionEntryEx* p = index_ > 0 ? FindPartition(layout, uint32_t(index_)) : nullptr)
            partition_ = {3, 0, uint64_t(p->startingOffset), uint64_t(p->startingOffset + p->partitionLength - 1)};
    } else {
        NTFS_VOLUME_DATA_BUFFER ntfs{};
        static_assert(sizeof ntfs == sizeof ntfsData_);
        ntfs_ = GetNtfsVolumeData(path_.c_str(), &ntfs) == 0;
        if (ntfs_) {
            memcpy(ntfsData_, &ntfs, sizeof ntfs);
            bytesPerSector_ = ntfs.BytesPerSector;
        } else {
            DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
            const std::wstring root = (path_.size() > 4 ? path_.substr(4) : path_) + L"\\";
            if (DiskGetDiskFreeSpace(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
                bytesPerSector_ = bytesPerSector;
        }
    }
    // The stored place comes back, but a partition opens on its own bytes.
    RestorePosition(key);
    if (partition_.mode == 3) {
        const uint64_t top = Top();
        if (top < partition_.start || top > partition_.end) SetTop(partition_.start);
        MarkPartition();
    }
    panel()->CheckRadixButton();
    RefreshPage();
}

void CDriveEditor::MarkPartition() const {
    if (partition_.mode != 3) return;
    HexSelection mark = partition_;
    Send(HXM_SETMARKS, 1, reinterpret_cast<LPARAM>(&mark));
}

uint64_t CDriveEditor::mftStart() const {
    if (!ntfs_) return 0;
    NTFS_VOLUME_DATA_BUFFER ntfs;
    memcpy(&ntfs, ntfsData_, sizeof ntfs);
    return uint64_t(ntfs.MftStartLcn.QuadPart) * ntfs.BytesPerCluster;
}

std::optional<uint64_t> CDriveEditor::MftStart() const {
    if (!ntfs_) return std::nullopt;
    return mftStart();
}

std::wstring CDriveEditor::ChangePrompt() const { return DriveChangePrompt(path_, index_); }

void CDriveEditor::StoreOnDestroy() {
    StorePosition(DriveSourceKey(path_, index_));
    StoreBookmarks();
}

std::optional<SourceKey> CDriveEditor::BookmarkKey() const { return DriveSourceKey(path_, index_); }

std::wstring CDriveEditor::DeviceName() const {
    if (!IsPhysicalDrivePath(path_)) return L"Drive " + path_.substr(path_.size() >= 4 ? 4 : path_.size());
    const std::wstring drive = L"Drive " + std::to_wstring(int(PhysicalDriveNumber(path_).value_or(0)) + 1);
    return index_ > 0 ? L"Partition " + std::to_wstring(index_) + L" in " + drive : drive;
}

bool CDriveEditor::Save() {
    const bool saved = SaveDevice(hwnd(), hex(), path_, DeviceName());
    MarkPartition();  // the reopened source starts without marks
    return saved;
}

void CDriveEditor::SaveAs() {
    const std::wstring chosen = AskSaveAsPath(hwnd(), L"");
    if (!chosen.empty()) SaveDataAs(hwnd(), hex(), chosen);
}
