// The drive and partition property pages.
#include "proppage.h"

#include <cwchar>

namespace {

std::wstring FormatW(const wchar_t* format, int a, int b = 0, int c = 0, int d = 0, int e = 0) {
    wchar_t text[128];
    swprintf(text, 128, format, a, b, c, d, e);
    return text;
}

std::wstring DrivePath(int n) { return FormatW(L"\\\\.\\PHYSICALDRIVE%d", n); }

GeometryFacts Geometry(const DriveInfo& info) {
    return {info.MediaType, info.Cylinders, info.TracksPerCylinder, info.SectorsPerTrack, info.BytesPerSector};
}

// Geometry and layout of drive n into records (255 entries); zeros where a query fails.
DriveInfo QueryDrive(int n, std::vector<PartitionRecord>& records) {
    records.assign(255, PartitionRecord{});
    DriveInfo info{};
    info.Partitions = records.data();
    const std::wstring path = DrivePath(n);
    if (!GetDriveGeometry(path.c_str(), info)) {
        info = DriveInfo{};
        info.Partitions = records.data();
    }
    uint32_t size = kLayoutAnswer255;
    if (!GetDriveLayout(path.c_str(), info, size)) info.PartitionCount = 0;
    if (info.PartitionCount > records.size()) info.PartitionCount = uint32_t(records.size());
    return info;
}

}  // namespace

// ---- CDriveProp

CDriveProp::CDriveProp(const CDocEntry& entry, OpenPseudoPath open)
    : CPropPage(ContentKind::DriveProp, entry, std::move(open)), n_(entry.number) {}

std::wstring CDriveProp::EditPath() const {
    return FormatW(L"\\\\.\\HDD: %d\\%d\\-1\\\\\\.\\PhysicalDrive%d", n_ + 1, n_, n_);
}

void CDriveProp::Query() {
    const DriveInfo info = QueryDrive(n_, records_);
    geometry_ = Geometry(info);
    count_ = info.PartitionCount;
    shown_ = CountShownPartitions(records_.data(), count_);
    if (IdentifyDrive(DrivePath(n_).c_str(), identity_) != 0) identity_ = DriveIdentity{};
    SetPicture(kHardDiskPicture);
    title_ = Format("Phisical Drive %d", n_ + 1);
    lines_ = DriveLines(identity_.Model, identity_.Heads, geometry_, info.Signature, shown_);
}

void CDriveProp::DrawMore(HDC dc, int w, int h) {
    DrawFrame3d(dc, w / 19, h / 2 + 45, w - w / 19, h / 2 + 47, 0xA82020, 0xFFC3C3);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, titleFont_);
    DrawText(dc, w / 19, h / 2 + 29, Format("Phisical drive %d partitions", n_ + 1));
    SelectObject(dc, detailFont_);
    const int left = w / 19, right = w - w / 19, top = h / 2 + 52, bottom = h / 2 + 52 + h / 10;
    DrawFrame3d(dc, left, top, right, bottom, 0x783C3C, 0xD28C8C);
    DrawFrame3d(dc, left - 1, top - 1, right + 1, bottom + 1, 0xE6A0A0, 0xF0D2D2);
    DrawFrame3d(dc, left + 1, top + 1, right - 1, bottom - 1, 0xA82020, 0xFFC3C3);
    const int innerLeft = left + 2, innerTop = top + 2, innerBottom = bottom - 2;
    segments_ = BarSegments(records_.data(), count_, geometry_.Length(), innerLeft, right - 2 - innerLeft);
    SetBkMode(dc, TRANSPARENT);
    for (const BarSegment& s : segments_) {
        RECT r{s.left, innerTop, s.right, innerBottom};
        HBRUSH brush = CreateSolidBrush(s.color);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        r.top += 3;
        ::DrawTextA(dc, s.label.c_str(), int(s.label.size()), &r, DT_CENTER | DT_NOPREFIX);
    }
}

// ---- CPartitionProp

CPartitionProp::CPartitionProp(const CDocEntry& entry, OpenPseudoPath open)
    : CPropPage(ContentKind::PartitionProp, entry, std::move(open)), n_(entry.number), p_(entry.part) {}

CPartitionProp::~CPartitionProp() {
    if (typePicture_) DeleteObject(typePicture_);
}

std::wstring CPartitionProp::EditPath() const {
    return FormatW(L"\\\\.\\HDD: %d PART: %d\\%d\\%d\\\\\\.\\PhysicalDrive%d", n_ + 1, p_, n_, p_, n_);
}

void CPartitionProp::Query() {
    std::vector<PartitionRecord> records;
    const DriveInfo info = QueryDrive(n_, records);
    SetPicture(kHardDiskPicture);
    title_ = Format("Phisical Drive %d", n_ + 1);
    lines_ = PartitionGeometryLines(Geometry(info));
    heading_ = Format("Partition %d", p_);
    const PartitionRecord* found = nullptr;
    for (uint32_t i = 0; i < info.PartitionCount && !found; ++i)
        if (p_ > 0 && records[i].PartitionNumber == uint32_t(p_)) found = &records[i];
    if (!found) return;
    entryLines_ = PartitionEntryLines(*found);
    switch (found->PartitionType) {
    case 0x00: case 0x41: case 0x63: case 0xC0: typePictureId_ = kHardDiskPicture; break;
    case 0x01: case 0x04: case 0x06: case 0x07: case 0x0B: typePictureId_ = kVolumePicture; break;
    case 0x82: case 0x83: typePictureId_ = kPenguinPicture; break;
    default: typePictureId_ = 0; break;
    }
    if (typePictureId_) typePicture_ = LoadPicture(typePictureId_);
}

void CPartitionProp::DrawMore(HDC dc, int w, int h) {
    const int y = int(0.4 * h);
    DrawBitmap(dc, typePicture_, w / 19, y);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, titleFont_);
    DrawText(dc, w / 4, y, heading_);
    DrawFrame3d(dc, w / 4, y + 17, w - w / 19, y + 19, 0xA82020, 0xFFC3C3);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, detailFont_);
    for (size_t i = 0; i < entryLines_.size(); ++i) DrawText(dc, w / 4, y + 21 + 16 * int(i), entryLines_[i]);
}
