// The property pages' texts and geometry: the detail lines of the drive,
// partition, logical drive and file pages, the media-type names, the
// partition bar's segments and colours, and the shared page layout. Portable.
#pragma once

#include "disklayout.h"
#include "diskrecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A label whose trailing blanks make room for a number: the label is cut at
// character `at` (or padded with blanks up to it), the 64-bit number follows
// in decimal, then the suffix.
std::string NumberOverLabel(std::string_view label, size_t at, int64_t number, std::string_view suffix = {});
// printf into a std::string.
std::string Format(const char* format, ...);

// Media-type names: the drive page's (with sector sizes) and the logical
// drive page's. Types outside 0 to 12 are "Unknown disk".
std::string_view DriveMediaName(uint32_t mediaType);
std::string_view LogicalMediaName(uint32_t mediaType);

// The colour (0x00BBGGRR) of a partition-bar segment by type.
uint32_t SegmentColor(uint32_t type);

// What the pages show of a drive's geometry.
struct GeometryFacts {
    uint32_t MediaType = 0;
    int64_t Cylinders = 0;
    uint32_t TracksPerCylinder = 0;
    uint32_t SectorsPerTrack = 0;
    uint32_t BytesPerSector = 0;
    // Cylinders × tracks × sectors × bytes, in 64 bits.
    int64_t Length() const {
        return Cylinders * int64_t(TracksPerCylinder) * int64_t(SectorsPerTrack) * int64_t(BytesPerSector);
    }
};

// The drive page's ten lines.
std::vector<std::string> DriveLines(const char* model, uint32_t heads, const GeometryFacts& g, uint32_t signature,
                                    uint32_t partitionsShown);
// The four geometry lines that open the partition page.
std::vector<std::string> PartitionGeometryLines(const GeometryFacts& g);
// The five lines of a partition entry, below the "Partition %d" heading.
std::vector<std::string> PartitionEntryLines(const PartitionRecord& p);

// Counted and drawn partitions: entries with a non-zero PartitionNumber.
uint32_t CountShownPartitions(const PartitionRecord* records, uint32_t count);

// One segment of the partition bar in pixels: [left, right) after the
// one-pixel narrowing at each side; the label is "%d\n%s".
struct BarSegment {
    int left = 0;
    int right = 0;
    uint32_t color = 0;
    std::string label;
};
// Segments of the shown entries, in layout order, for a bar whose inner area
// starts at x = left and is width pixels wide; none for a length of 0.
std::vector<BarSegment> BarSegments(const PartitionRecord* records, uint32_t count, int64_t driveLength, int left,
                                    int width);

// The same for an extended layout: MBR entries exactly as above; GPT entries
// coloured by type (basic data as NTFS, EFI System as FAT, Linux as Linux)
// and labelled with the type GUID's name.
uint32_t CountShownPartitions(const std::vector<PartitionEntryEx>& partitions);
std::vector<BarSegment> BarSegments(const std::vector<PartitionEntryEx>& partitions, int64_t driveLength, int left,
                                    int width);

// The drive page's line on a GPT disk's table: which copy of the header the
// partitions come from, or that both are damaged and none can be listed.
// Empty for any other disk.
std::string GptTableLine(const DriveLayoutEx& layout);

// The lines of a GPT partition, below the "Partition %d" heading: type name,
// type GUID, unique GUID, name (given in the page's character set), first and
// last LBA, length, and the attribute bits set by name ("none" without any).
std::vector<std::string> GptPartitionEntryLines(const PartitionEntryEx& p, uint32_t sectorSize,
                                                const std::string& name);

// The logical drive page.
enum class DriveKind { Removable = 2, Fixed = 3, CdRom = 5 };
struct LogicalFacts {
    uint32_t driveType = 0;  // the platform's drive type
    bool medium = false;
    GeometryFacts geometry;
    PartitionRecord partition{};
    uint32_t sectorsPerCluster = 0;
    int64_t freeBytes = -1;  // negative: the free-space query failed
    bool ntfs = false;
    // From the volume's NTFS data.
    int64_t mftStartLcn = 0, mftValidDataLength = 0, mftZoneStart = 0, mftZoneEnd = 0, mft2StartLcn = 0;
    uint32_t clustersPerFileRecordSegment = 0;
};
// Whether the page has a picture, and so anything drawn at all.
bool LogicalHasPicture(uint32_t driveType);
std::vector<std::string> LogicalLines(const LogicalFacts& f);

// The file page.
struct FileTimesText {
    std::string creation, lastAccess, lastWrite;
};
std::vector<std::string> FileLines(const std::string& path, const FileTimesText& times, uint64_t size);
// "Can not open %s".
std::string FileNotOpenedLine(const std::string& path);

// One run of the file's clusters, as the list shows it in full 64 bits.
struct ClusterRun {
    int64_t vcn = 0;
    int64_t lcn = 0;  // -1 for unallocated clusters
    int64_t count = 0;
};
// What one retrieval-pointers query answers: the first run at or after the
// cluster asked for, from startingVcn up to nextVcn, at lcn (-1: unallocated).
struct RunAnswer {
    int64_t startingVcn = 0;
    int64_t lcn = 0;
    int64_t nextVcn = 0;
};
// The file's runs in order, asking query(vcn) from cluster 0 on and then from
// each run's end. Ends when query answers false (no more runs, or a failure),
// and at an answer that is empty or does not move past the cluster asked for.
std::vector<ClusterRun> CollectClusterRuns(const std::function<bool(int64_t vcn, RunAnswer& answer)>& query);

// The byte range of the volume that a run covers: [start, end).
struct ByteRange {
    uint64_t start = 0;
    uint64_t end = 0;
};
ByteRange RunBytes(int64_t lcn, int64_t count, uint32_t sectorsPerCluster, uint32_t bytesPerSector);

// The shared page layout in a client area of w × h pixels; the fixed
// lengths are at 96 DPI, scaled to dpi.
struct PagePoint {
    int x = 0;
    int y = 0;
};
PagePoint PicturePosition(int w, int h);
PagePoint TitlePosition(int w, int h);
// The band under the title: from (x0, y0) to (x1, y1).
struct PageBand {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
PageBand TitleBand(int w, int h, int dpi = 96);
PagePoint DetailLinePosition(int w, int h, int k, int dpi = 96);
// The "Edit" (first) and "Cancel" buttons, 80 × 25 at 96 DPI.
PagePoint EditButtonPosition(int cx, int cy, int dpi = 96);
PagePoint CancelButtonPosition(int cx, int cy, int dpi = 96);
