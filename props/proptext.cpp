// The property pages' texts and geometry.
#include "proptext.h"

#include "dpiscale.h"
#include "gpttypes.h"
#include "parttypes.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

// Turns facts about drives, partitions, volumes and files into the lines, colours and pixel
// positions of the property pages. It keeps no state and draws nothing: the pages pass in what
// they have queried and paint what comes back. Format and NumberOverLabel make most of the lines,
// whose labels are padded with spaces to bring the values into a column. BarSegments scales
// partitions to the width of the bar, and the small functions at the end place picture, title,
// rule, lines and buttons. CollectClusterRuns is the one that asks for data, through the callback
// it is given.
std::string Format(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return {};
    // vsnprintf returns the length the whole text needs, even when it was cut. A text of 2000
    // characters therefore comes back as its first 1023; a formatting error gives an empty string.
    return std::string(buffer, size_t(n) < sizeof buffer ? size_t(n) : sizeof buffer - 1);
}

// Keeps the first `at` characters of the label and writes the number in place of the rest. A label
// shorter than that is padded: "Size :" with at 8, number 42 and suffix " bytes" gives "Size :  42
// bytes".
std::string NumberOverLabel(std::string_view label, size_t at, int64_t number, std::string_view suffix) {
    std::string text(label.substr(0, at));
    text.resize(at, ' ');
    text += Format("%" PRId64, number);
    text += suffix;
    return text;
}

namespace {

// Indexed by the media type number, 0 to 12, so the order is fixed and a new name may only go at
// the end.
constexpr std::string_view kDriveMediaNames[] = {
    "Unknown disk",
    "1.2MB Floppy,  512 bytes/sector ",
    "1.44MB Floppy, 512 bytes/sector ",
    "2.88MB Floppy, 512 bytes/sector ",
    "20.8MB Floppy, 512 bytes/sector ",
    "720KB Floppy, 512 bytes/sector ",
    "360KB  Floppy, 512 bytes/sector ",
    "320KB Floppy, 512 bytes/sector ",
    "320KB Floppy, 1024 bytes/sector ",
    "180KB Floppy, 512 bytes/sector ",
    "160KB Floppy, 512 bytes/sector ",
    "Removable Media",
    "Hard disk",
};

// The same order as kDriveMediaNames without the sector sizes. The 320KB name stands twice to keep
// the later entries at their numbers.
constexpr std::string_view kLogicalMediaNames[] = {
    "Unknown disk",  "1.2MB Floppy", "1.44MB Floppy", "2.88MB Floppy", "20.8MB Floppy",   "720KB Floppy", "360KB  Floppy",
    "320KB Floppy",  "320KB Floppy", "180KB Floppy",  "160KB Floppy",  "Removable Media", "Hard disk",
};

}  // namespace

std::string_view DriveMediaName(uint32_t mediaType) {
    // Types of 13 and above are shown as the unknown disk in entry 0.
    return mediaType < std::size(kDriveMediaNames) ? kDriveMediaNames[mediaType] : kDriveMediaNames[0];
}

std::string_view LogicalMediaName(uint32_t mediaType) {
    return mediaType < std::size(kLogicalMediaNames) ? kLogicalMediaNames[mediaType] : kLogicalMediaNames[0];
}

// The values are COLORREFs, with red in the lowest byte: 0x00B600 is a green and 0x408000 has no
// red at all. Callers hand them to CreateSolidBrush as they are.
uint32_t SegmentColor(uint32_t type) {
    switch (type) {
    case 0x00: return 0xFFFFFF;
    case 0x01: case 0x04: case 0x0B: return 0x408000;
    case 0x02: case 0x03: return 0x408080;
    case 0x07: return 0x00B600;
    case 0x63: case 0x83: return 0xC08000;
    case 0x82: return 0x804000;
    default: return 0xBE5A5A;
    }
}

// Shared by the drive page, the upper part of the partition page and the removable and CD-ROM case
// of LogicalLines, so a change here shows on all three.
std::vector<std::string> PartitionGeometryLines(const GeometryFacts& g) {
    return {
        Format("Cilinders count :                    %u", uint32_t(uint64_t(g.Cylinders))),
        Format("Track per cilinder :                 %u", g.TracksPerCylinder),
        Format("Sectors per track :                 %u", g.SectorsPerTrack),
        Format("Bytes per sector :                  %u", g.BytesPerSector),
    };
}

std::vector<std::string> DriveLines(const char* model, uint32_t heads, const GeometryFacts& g, uint32_t signature,
                                    uint32_t partitionsShown) {
    // A string_view need not end in a zero, so the name is copied to a std::string before it goes
    // to %s. The copy lives until the Format call is done.
    std::vector<std::string> lines{
        Format("Drive model :                        %s", model),
        Format("Device Type :                        %s", std::string(DriveMediaName(g.MediaType)).c_str()),
        Format("Heads count :                       %u", heads),
    };
    // The order of the vector is the order on the page, line k being painted at DetailLinePosition
    // k. Three lines, these four and three more make ten; the drive page may add the partition
    // table line after them.
    for (std::string& line : PartitionGeometryLines(g)) lines.push_back(std::move(line));
    lines.push_back(NumberOverLabel("Phisical drive lenght :                 ", 35, g.Length(), " bytes"));
    lines.push_back(Format("Drive signature :                   %u", signature));
    lines.push_back(Format("Partitions count :                   %u", partitionsShown));
    return lines;
}

std::vector<std::string> PartitionEntryLines(const PartitionRecord& p) {
    return {
        NumberOverLabel("Partition lenght :                   ", 36, p.PartitionLength, " bytes"),
        NumberOverLabel("Partition start offset :                ", 35, p.StartingOffset),
        Format("Hiden sectors :                     %u", p.HiddenSectors),
        Format("Bootable :                             %u", unsigned(p.BootIndicator)),
        "Partition type :                      " + std::string(PartitionPropertyLabel(p.PartitionType)),
    };
}

uint32_t CountShownPartitions(const PartitionRecord* records, uint32_t count) {
    uint32_t shown = 0;
    // The comparison adds 1 or 0. Number 0 marks a record that is not shown, the same test by
    // which BarSegments skips it.
    for (uint32_t i = 0; i < count; ++i) shown += records[i].PartitionNumber != 0;
    return shown;
}

std::vector<BarSegment> BarSegments(const PartitionRecord* records, uint32_t count, int64_t driveLength, int left,
                                    int width) {
    std::vector<BarSegment> segments;
    // A drive whose geometry query failed has length 0; it gets an empty bar instead of a division
    // by zero.
    if (driveLength <= 0) return segments;
    for (uint32_t i = 0; i < count; ++i) {
        const PartitionRecord& p = records[i];
        if (p.PartitionNumber == 0) continue;
        BarSegment s;
        // Multiplying before dividing keeps the fraction that the division would lose. With left
        // 102, width 1000 and a drive of 1000 units, a partition at 250 of length 500 spans 353 to
        // 851, and one starting at 750 begins at 853. The extra pixel on each side leaves a gap of
        // two between neighbours.
        s.left = left + int(p.StartingOffset * width / driveLength) + 1;
        s.right = left + int((p.StartingOffset + p.PartitionLength) * width / driveLength) - 1;
        s.color = SegmentColor(p.PartitionType);
        // The newline puts the partition number above the type name; the bar is drawn with a
        // multi-line text call.
        s.label = Format("%d\n", int(p.PartitionNumber)) + std::string(PartitionBarLabel(p.PartitionType));
        segments.push_back(std::move(s));
    }
    return segments;
}

// The overload the drive page uses; it goes by the number of the entry itself, for both partition
// styles.
uint32_t CountShownPartitions(const std::vector<PartitionEntryEx>& partitions) {
    uint32_t shown = 0;
    for (const PartitionEntryEx& p : partitions) shown += p.partitionNumber != 0;
    return shown;
}

namespace {

// GPT types drawn in the colour of the MBR type that holds the same data.
uint32_t GptSegmentColor(const Guid& type) {
    const std::string name = GptTypeName(type);
    if (name == "Microsoft basic data") return SegmentColor(0x07);
    if (name == "EFI System") return SegmentColor(0x0B);
    // Must come before the prefix test below, which matches this name too.
    if (name == "Linux swap") return SegmentColor(0x82);
    if (name.rfind("Linux", 0) == 0) return SegmentColor(0x83);
    // SegmentColor has no case for 0xEE, so the remaining types get its default colour.
    return SegmentColor(0xEE);
}

}  // namespace

std::vector<BarSegment> BarSegments(const std::vector<PartitionEntryEx>& partitions, int64_t driveLength, int left,
                                    int width) {
    std::vector<BarSegment> segments;
    for (const PartitionEntryEx& p : partitions) {
        if (p.style != PartitionStyle::Gpt) {
            // MBR entries go through the record version one at a time. It does its own checks for
            // number 0 and for the drive's length, so the test further down serves GPT entries.
            for (BarSegment& s : BarSegments(&p.mbr, 1, driveLength, left, width)) segments.push_back(std::move(s));
            continue;
        }
        if (driveLength <= 0 || p.partitionNumber == 0) continue;
        BarSegment s;
        s.left = left + int(p.startingOffset * width / driveLength) + 1;
        s.right = left + int((p.startingOffset + p.partitionLength) * width / driveLength) - 1;
        s.color = GptSegmentColor(p.type);
        s.label = Format("%d\n", int(p.partitionNumber)) + GptTypeName(p.type);
        segments.push_back(std::move(s));
    }
    return segments;
}

std::string GptTableLine(const DriveLayoutEx& layout) {
    // An empty result tells CDriveProp::Query to add no line.
    if (layout.style != PartitionStyle::Gpt) return {};
    const std::string label = "Partition table :                     ";
    switch (layout.gptHeader) {
    case GptHeaderUsed::Primary: return label + "GPT";
    case GptHeaderUsed::Backup: return label + "GPT (from the backup copy: the primary is damaged)";
    // Leaves the switch for the return below it, which says that neither copy could be used.
    case GptHeaderUsed::None: break;
    }
    return label + "GPT, damaged: both copies fail their checks, no partition can be listed";
}

std::vector<std::string> GptPartitionEntryLines(const PartitionEntryEx& p, uint32_t sectorSize,
                                                const std::string& name) {
    // QueryDrive reports a sector size of 0 when the geometry query fails. The block numbers are
    // then counted in units of 512 bytes.
    if (sectorSize == 0) sectorSize = 512;
    std::string attributes;
    for (const std::string& bit : GptAttributeNames(p.attributes, p.type))
        attributes += (attributes.empty() ? "" : ", ") + bit;
    return {
        "Partition type :                      " + GptTypeName(p.type),
        "Type GUID :                           " + FormatGuid(p.type),
        "Unique GUID :                         " + FormatGuid(p.unique),
        "Name :                                " + name,
        NumberOverLabel("First LBA :                           ", 38, int64_t(p.FirstLba(sectorSize))),
        NumberOverLabel("Last LBA :                            ", 38, int64_t(p.LastLba(sectorSize))),
        NumberOverLabel("Partition length :                    ", 38, p.partitionLength, " bytes"),
        "Attributes :                          " + (attributes.empty() ? std::string("none") : attributes),
    };
}

// These three kinds get detail lines from LogicalLines; for other kinds it returns an empty list.
bool LogicalHasPicture(uint32_t driveType) {
    return driveType == uint32_t(DriveKind::Removable) || driveType == uint32_t(DriveKind::Fixed) ||
           driveType == uint32_t(DriveKind::CdRom);
}

namespace {

std::string FreeSpace(std::string_view label, size_t at, int64_t freeBytes) {
    // A failed free-space query says so rather than showing a number.
    if (freeBytes < 0) return std::string(label.substr(0, at)) + "no idea";
    return NumberOverLabel(label, at, freeBytes, " bytes");
}

}  // namespace

// There are three shapes of answer. Kinds without a picture get no lines, a fixed drive is
// described by its partition and cluster facts, and removable and CD-ROM drives by the geometry of
// the medium.
std::vector<std::string> LogicalLines(const LogicalFacts& f) {
    std::vector<std::string> lines;
    if (!LogicalHasPicture(f.driveType)) return lines;
    if (f.driveType == uint32_t(DriveKind::Fixed)) {
        const PartitionRecord& p = f.partition;
        lines.push_back(NumberOverLabel("Drive lenght :                                ", 36, p.PartitionLength, " bytes"));
        lines.push_back(FreeSpace("Disk free space :                                ", 34, f.freeBytes));
        lines.push_back(Format("Hiden sectors :                    %u", p.HiddenSectors));
        lines.push_back(Format("Bootable :                           %u", unsigned(p.BootIndicator)));
        lines.push_back("Partition type :                    " + std::string(PartitionPropertyLabel(p.PartitionType)));
        const uint32_t bps = f.geometry.BytesPerSector;
        // Without a sector size the two sector lines are left out, as they divide by it; the bytes
        // per cluster below then read 0.
        if (bps != 0) {
            // With 512-byte sectors, an offset of 1048576 and a length of 104857600 give start
            // 2048 and end 2048 + 204800 = 206848. The end is the first sector after the
            // partition.
            const int64_t start = p.StartingOffset / int64_t(bps);
            lines.push_back(NumberOverLabel("Start Sector :                                       ", 20, start));
            lines.push_back(NumberOverLabel("End Sector :                                       ", 20,
                                            start + p.PartitionLength / int64_t(bps)));
        }
        lines.push_back(Format("Sectors per cluster :            %u", f.sectorsPerCluster));
        lines.push_back(Format("Bytes per cluster :               %u", bps * f.sectorsPerCluster));
        // The other file systems have no MFT, so these lines would have nothing to show.
        if (f.ntfs) {
            lines.push_back(NumberOverLabel("MFT start cluster :                                      ", 34,
                                            f.mftStartLcn));
            lines.push_back(NumberOverLabel("MFT length :                                      ", 36,
                                            f.mftValidDataLength, " bytes"));
            lines.push_back(NumberOverLabel("MFT zone start cluster :                                      ", 30,
                                            f.mftZoneStart));
            lines.push_back(NumberOverLabel("MFT zone end cluster :                                     ", 30,
                                            f.mftZoneEnd));
            lines.push_back(NumberOverLabel("MFT mirror start cluster :                                      ", 31,
                                            f.mft2StartLcn));
            lines.push_back(Format("Clusters per file record :      %u", f.clustersPerFileRecordSegment));
        }
        return lines;
    }
    // Reached by removable and CD-ROM drives alone. With no medium inserted one line replaces the
    // geometry, which would be meaningless.
    if (!f.medium) return {"The device is empty"};
    lines = PartitionGeometryLines(f.geometry);
    lines.push_back(NumberOverLabel("Phisical drive lenght :                 ", 35, f.geometry.Length(), " bytes"));
    lines.push_back(FreeSpace("Disk free space :                                  ", 36, f.freeBytes));
    lines.push_back(Format("Drive signature :                   %u", 0u));  // never queried for a volume
    lines.push_back(Format("Device Type :                         %s",
                           std::string(LogicalMediaName(f.geometry.MediaType)).c_str()));
    return lines;
}

// A time that could not be converted arrives as an empty string and leaves its label with nothing
// behind it.
std::vector<std::string> FileLines(const std::string& path, const FileTimesText& times, uint64_t size) {
    return {
        Format("File Name :              %s", path.c_str()),
        Format("Creation Time :       %s", times.creation.c_str()),
        Format("Last Access Time :   %s", times.lastAccess.c_str()),
        Format("LastWriteTime :       %s", times.lastWrite.c_str()),
        NumberOverLabel("File Lenght :                 ", 25, int64_t(size), " bytes"),
    };
}

std::string FileNotOpenedLine(const std::string& path) { return Format("Can not open %s", path.c_str()); }

// Walks a file extent by extent, asking each time for the cluster at which the last run ended,
// until the query returns false. If cluster 0 is answered with start 0, lcn 1000 and next 16, the
// run is 0, 1000, 16 and the next question is for cluster 16. A query that fails at once gives an
// empty list.
std::vector<ClusterRun> CollectClusterRuns(const std::function<bool(int64_t vcn, RunAnswer& answer)>& query) {
    std::vector<ClusterRun> runs;
    int64_t vcn = 0;
    RunAnswer answer;
    while (query(vcn, answer)) {
        // A confused answer would never end the list: one that is empty, or
        // that ends at or before the cluster asked for.
        if (answer.nextVcn <= answer.startingVcn || answer.nextVcn <= vcn) break;
        // The count is subtracted as unsigned, because a negative start from a bad answer could
        // overflow a signed difference.
        runs.push_back(ClusterRun{answer.startingVcn, answer.lcn,
                                  int64_t(uint64_t(answer.nextVcn) - uint64_t(answer.startingVcn))});
        // The check above makes vcn grow with every round, which is what guarantees an end.
        vcn = answer.nextVcn;
    }
    return runs;
}

// The end is exclusive. Cluster 1000 with 16 clusters of 8 sectors of 512 bytes gives 4096000 to
// 4161536. lcn must not be negative, since the conversion would wrap it to a huge offset; GoThere
// returns before this call for such runs.
ByteRange RunBytes(int64_t lcn, int64_t count, uint32_t sectorsPerCluster, uint32_t bytesPerSector) {
    // Widened before the product, so that large clusters are not computed in 32 bits.
    const uint64_t cluster = uint64_t(sectorsPerCluster) * bytesPerSector;
    ByteRange r;
    r.start = uint64_t(lcn) * cluster;
    r.end = r.start + cluster * uint64_t(count);
    return r;
}

PagePoint PicturePosition(int w, int h) { return {w / 19, h / 24}; }
PagePoint TitlePosition(int w, int h) { return {w / 4, h / 19}; }
// The rule is two pixels high at 96 DPI and starts 17 below the title's top, under the text. Its
// right margin equals the picture's left one: a width of 950 gives 237 to 900.
PageBand TitleBand(int w, int h, int dpi) {
    return {w / 4, h / 19 + ScaleToDpi(17, dpi), w - w / 19, h / 19 + ScaleToDpi(19, dpi)};
}
// Lines are 16 pixels apart at 96 DPI. With a height of 480 the first is at 53 - 3 = 50 and the
// second at 66.
PagePoint DetailLinePosition(int w, int h, int k, int dpi) { return {w / 4, h / 9 + ScaleToDpi(-3 + 16 * k, dpi)}; }
// For 800 by 600 at 96 DPI this is 580, 565, and Cancel is at 680, 565. With buttons 80 wide that
// leaves 20 pixels between them and puts the right edge of Cancel at 760, a twentieth of the width
// from the border. The button size is set in WindowProc and has to change together with these
// offsets.
PagePoint EditButtonPosition(int cx, int cy, int dpi) {
    return {cx - cx / 20 - ScaleToDpi(180, dpi), cy - ScaleToDpi(35, dpi)};
}
PagePoint CancelButtonPosition(int cx, int cy, int dpi) {
    return {cx - cx / 20 - ScaleToDpi(80, dpi), cy - ScaleToDpi(35, dpi)};
}
