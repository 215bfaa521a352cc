// The logical drive property page.
#include "proppage.h"

#include <winioctl.h>

// Gathers what Windows reports about one drive into facts_ and lets LogicalLines turn that into
// text. The drive type is asked first, since it chooses the picture and the queries for the
// medium. The device path serves the queries on the device, while root_, the same path without its
// first four characters, serves those on the file system: \\.\C: gives C:.
CLogicalProp::CLogicalProp(const CDocEntry& entry, OpenPseudoPath open)
    : CPropPage(ContentKind::LogicalProp, entry, std::move(open)),
      device_(entry.path),
      root_(entry.path.size() > 4 ? entry.path.substr(4) : std::wstring()) {}

std::wstring CLogicalProp::EditPath() const { return L"\\\\.\\DISK: " + root_ + L"\\-1\\-1\\" + device_; }

void CLogicalProp::Query() {
    const std::wstring rootDir = root_ + L"\\";
    facts_ = LogicalFacts{};
    facts_.driveType = DiskGetDriveType(rootDir.c_str());
    DriveInfo info{};
    switch (facts_.driveType) {
    case DRIVE_REMOVABLE:
    case DRIVE_CDROM:
        SetPicture(facts_.driveType == DRIVE_REMOVABLE ? kFloppyPicture : kCdRomPicture);
        facts_.medium = CheckMedia(device_.c_str());
        // The medium counts as present only if its geometry can be read too.
        if (facts_.medium) facts_.medium = GetDriveGeometry(device_.c_str(), info);
        break;
    case DRIVE_FIXED:
        SetPicture(kHardDiskPicture);
        // Clears whatever a failed query may have left; with a sector size of 0 LogicalLines omits
        // the sector lines.
        if (!GetDriveGeometry(device_.c_str(), info)) info = DriveInfo{};
        facts_.medium = GetPartitionInfo(device_.c_str(), facts_.partition);
        if (!facts_.medium) facts_.partition = PartitionRecord{};
        break;
    default: break;
    }
    facts_.geometry = {info.MediaType, info.Cylinders, info.TracksPerCylinder, info.SectorsPerTrack,
                       info.BytesPerSector};
    ULARGE_INTEGER freeBytes{};
    // A value of -1 marks a failed query, which FreeSpace turns into words.
    facts_.freeBytes = DiskGetDiskFreeSpaceEx(rootDir.c_str(), nullptr, nullptr, &freeBytes)
                           ? int64_t(freeBytes.QuadPart)
                           : -1;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (DiskGetDiskFreeSpace(rootDir.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        facts_.sectorsPerCluster = sectorsPerCluster;
    NTFS_VOLUME_DATA_BUFFER ntfs{};
    static_assert(sizeof ntfs == 96);
    // A result of 0 means success, and only then are the fields below copied.
    facts_.ntfs = GetNtfsVolumeData(device_.c_str(), &ntfs) == 0;
    if (facts_.ntfs) {
        facts_.mftStartLcn = ntfs.MftStartLcn.QuadPart;
        facts_.mftValidDataLength = ntfs.MftValidDataLength.QuadPart;
        facts_.mftZoneStart = ntfs.MftZoneStart.QuadPart;
        facts_.mftZoneEnd = ntfs.MftZoneEnd.QuadPart;
        facts_.mft2StartLcn = ntfs.Mft2StartLcn.QuadPart;
        facts_.clustersPerFileRecordSegment = ntfs.ClustersPerFileRecordSegment;
    }
    std::string root(root_.begin(), root_.end());
    title_ = "Logical Drive " + root;
    lines_ = LogicalLines(facts_);
}
