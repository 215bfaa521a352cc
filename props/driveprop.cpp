// The drive and partition property pages.
#include "proppage.h"

#include "gpttypes.h"

#include <cwchar>

namespace {

// Builds the pages of a physical drive and of a single partition on it. Both Query methods go
// through QueryDrive, which joins the geometry and the partition layout of one drive number, and
// turn the result into the title and lines that the base page paints. DrawMore adds what is
// special to each page: a bar of partitions for the drive, a second section for the partition.
// Painting works from the members that Query filled and asks the disk nothing.
std::wstring FormatW(const wchar_t* format, int a, int b = 0, int c = 0, int d = 0, int e = 0) {
    wchar_t text[128];
    swprintf(text, 128, format, a, b, c, d, e);
    return text;
}

std::wstring DrivePath(int n) { return FormatW(L"\\\\.\\PHYSICALDRIVE%d", n); }

GeometryFacts Geometry(const DriveInfo& info) {
    return {info.MediaType, info.Cylinders, info.TracksPerCylinder, info.SectorsPerTrack, info.BytesPerSector};
}

// Geometry and extended layout of drive n; zeros where a query fails.
DriveInfo QueryDrive(int n, DriveLayoutEx& layout) {
    DriveInfo info{};
    const std::wstring path = DrivePath(n);
    if (!GetDriveGeometry(path.c_str(), info)) info = DriveInfo{};
    if (!GetDriveLayoutEx(path.c_str(), layout)) layout = DriveLayoutEx{};
    // These two come from the layout and are set after the geometry, whose failure branch replaces
    // the whole struct.
    info.Signature = layout.signature;
    info.PartitionCount = uint32_t(layout.partitions.size());
    return info;
}

// The partition's name in the page's (ANSI) character set.
std::string AnsiName(const std::u16string& name) {
    const std::wstring wide(name.begin(), name.end());
    // A GPT name has at most 36 UTF-16 units; four bytes for each and a terminator make 145. The
    // call gets one byte less than the buffer, because with an explicit length it writes no
    // terminator. An empty name makes it fail and leaves the zeroed buffer, so the result is
    // empty.
    char text[4 * 36 + 1] = {};
    WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), text, sizeof text - 1, nullptr, nullptr);
    return text;
}

}  // namespace

// ---- CDriveProp

CDriveProp::CDriveProp(const CDocEntry& entry, OpenPseudoPath open)
    : CPropPage(ContentKind::DriveProp, entry, std::move(open)), n_(entry.number) {}

// Drive 0 gives \\.\HDD: 1\0\-1\\\.\PhysicalDrive0: the first number counts from one, the others
// from zero, and -1 fills the slot where the partition page puts its partition number.
std::wstring CDriveProp::EditPath() const {
    return FormatW(L"\\\\.\\HDD: %d\\%d\\-1\\\\\\.\\PhysicalDrive%d", n_ + 1, n_, n_);
}

void CDriveProp::Query() {
    DriveLayoutEx layout;
    const DriveInfo info = QueryDrive(n_, layout);
    const std::string table = GptTableLine(layout);
    // The layout gives up its entries here; the count in info and the table line were taken
    // before.
    partitions_ = std::move(layout.partitions);
    geometry_ = Geometry(info);
    shown_ = CountShownPartitions(partitions_);
    if (IdentifyDrive(DrivePath(n_).c_str(), identity_) != 0) identity_ = DriveIdentity{};
    SetPicture(kHardDiskPicture);
    title_ = Format("Phisical Drive %d", n_ + 1);
    lines_ = DriveLines(identity_.Model, identity_.Heads, geometry_, info.Signature, shown_);
    if (!table.empty()) lines_.push_back(table);
}

void CDriveProp::DrawMore(HDC dc, int w, int h) {
    DrawFrame3d(dc, w / 19, h / 2 + Px(45), w - w / 19, h / 2 + Px(47), 0xA82020, 0xFFC3C3);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, titleFont_.Get());
    DrawText(dc, w / 19, h / 2 + Px(29), Format("Phisical drive %d partitions", n_ + 1));
    SelectObject(dc, detailFont_.Get());
    const int left = w / 19, right = w - w / 19, top = h / 2 + Px(52), bottom = h / 2 + Px(52) + h / 10;
    DrawFrame3d(dc, left, top, right, bottom, 0x783C3C, 0xD28C8C);
    DrawFrame3d(dc, left - 1, top - 1, right + 1, bottom + 1, 0xE6A0A0, 0xF0D2D2);
    DrawFrame3d(dc, left + 1, top + 1, right - 1, bottom - 1, 0xA82020, 0xFFC3C3);
    // The innermost frame covers the pixel at left + 1, so the segments start at left + 2 and end
    // before right - 2.
    const int innerLeft = left + 2, innerTop = top + 2, innerBottom = bottom - 2;
    // Recomputed at each paint, since the pixel positions follow the window's width.
    segments_ = BarSegments(partitions_, geometry_.Length(), innerLeft, right - 2 - innerLeft);
    SetBkMode(dc, TRANSPARENT);
    for (const BarSegment& s : segments_) {
        RECT r{s.left, innerTop, s.right, innerBottom};
        CBrushHandle brush(CreateSolidBrush(s.color));
        FillRect(dc, &r, brush.Get());
        r.top += Px(3);
        ::DrawTextA(dc, s.label.c_str(), int(s.label.size()), &r, DT_CENTER | DT_NOPREFIX);
    }
}

// ---- CPartitionProp

CPartitionProp::CPartitionProp(const CDocEntry& entry, OpenPseudoPath open)
    : CPropPage(ContentKind::PartitionProp, entry, std::move(open)), n_(entry.number), p_(entry.part) {}

// Partition 2 of drive 0 gives \\.\HDD: 1 PART: 2\0\2\\\.\PhysicalDrive0.
std::wstring CPartitionProp::EditPath() const {
    return FormatW(L"\\\\.\\HDD: %d PART: %d\\%d\\%d\\\\\\.\\PhysicalDrive%d", n_ + 1, p_, n_, p_, n_);
}

void CPartitionProp::Query() {
    DriveLayoutEx layout;
    const DriveInfo info = QueryDrive(n_, layout);
    SetPicture(kHardDiskPicture);
    title_ = Format("Phisical Drive %d", n_ + 1);
    lines_ = PartitionGeometryLines(Geometry(info));
    heading_ = Format("Partition %d", p_);
    const PartitionEntryEx* found = p_ > 0 ? FindPartition(layout, uint32_t(p_)) : nullptr;
    // The drive's lines stay, while the section below shows its heading with no lines and no
    // picture.
    if (!found) return;
    if (found->style == PartitionStyle::Gpt) {
        entryLines_ = GptPartitionEntryLines(*found, info.BytesPerSector, AnsiName(found->name));
        const std::string type = GptTypeName(found->type);
        typePictureId_ = type == "Microsoft basic data" || type == "EFI System" ? kVolumePicture
                         : type.rfind("Linux", 0) == 0                            ? kPenguinPicture
                                                                                  : 0;
    } else {
        entryLines_ = PartitionEntryLines(found->mbr);
        switch (found->mbr.PartitionType) {
        case 0x00: case 0x41: case 0x63: case 0xC0: typePictureId_ = kHardDiskPicture; break;
        case 0x01: case 0x04: case 0x06: case 0x07: case 0x0B: typePictureId_ = kVolumePicture; break;
        case 0x82: case 0x83: typePictureId_ = kPenguinPicture; break;
        default: typePictureId_ = 0; break;
        }
    }
}

void CPartitionProp::DrawMore(HDC dc, int w, int h) {
    const int y = int(0.4 * h);
    DrawPicture(dc, typePictureId_, w / 19, y);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, titleFont_.Get());
    DrawText(dc, w / 4, y, heading_);
    DrawFrame3d(dc, w / 4, y + Px(17), w - w / 19, y + Px(19), 0xA82020, 0xFFC3C3);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, detailFont_.Get());
    // At 96 DPI the lines start 21, 37 and 53 pixels below y, clear of the rule at 17 to 19.
    for (size_t i = 0; i < entryLines_.size(); ++i)
        DrawText(dc, w / 4, y + Px(21 + 16 * int(i)), entryLines_[i]);
}
