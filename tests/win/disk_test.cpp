// The disk layer under Wine with disk images standing in for the drives:
// probing, layout, geometry, reads, and the hex control opening a drive.
#include "disk.h"
#include "hexctl.h"
#include "hexhost.h"
#include "hexwinsource.h"
#include "test_support.h"
#include "mbrimage.h"
#include "gptfixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts image files behind the physical drive names and checks what the drive functions, the hex
// control and the path sources make of them. SetDiskConfig holds the shared state: a list of
// images whose position is the drive number, so the paths used below depend on the order given
// there. The fixture writes two images for its tests and clears the list afterwards; the GPT test
// sets up and clears three of its own. Several tests also read, cut or rename the file behind a
// source by its own path, so that the result is checked apart from the layer under test.
class DiskImageTest : public testing::Test {
protected:
    void SetUp() override {
        // Drive 0: NTFS primary in slot 1, an extended partition in slot 2 with one logical.
        std::string image;
        // Each entry gives type, first sector, sector count and an optional boot flag. Slot 1
        // covers sectors 64 to 575; slot 2 is a container from sector 1024 to 3071.
        WriteMbrTable(image, 0, {{0x07, 64, 512, 0x80}, {0x0F, 1024, 2048}}, 0x12345678);
        // The second table sits in the container's first sector, 1024, and its entry counts from
        // there, not from the start of the drive.
        WriteMbrTable(image, 1024, {{0x83, 32, 1000}});
        // 4 MiB is 8192 sectors, which leaves room after the container. The tests of size, short
        // reads and writes at the end all count on this length.
        image.resize(4 * 1024 * 1024, '\0');
        image[64 * 512 + 3] = 'N';  // a byte to read back through the drive
        first = dir.WriteFile(L"first.img", image);
        empty = dir.WriteFile(L"empty.img", "");
        // The order matters: the partitioned image becomes PhysicalDrive0 and the empty one
        // PhysicalDrive1. Higher numbers have nothing behind them and serve as the missing drives.
        SetDiskConfig(DiskConfig{{{first, 512}, {empty, 512}}, true});
    }
    // Runs before the members are destroyed, so the configuration stops naming the images while
    // dir still exists, and no later test finds them.
    void TearDown() override { SetDiskConfig({}); }

    TempDir dir;
    std::wstring first, empty;
};

TEST_F(DiskImageTest, ProbingStopsAtTheFirstGapAndLayoutsAreReported) {
    // GetDriveLayout fills the caller's array through info.Partitions, so the vector has to
    // outlive the reads of info.
    std::vector<PartitionRecord> records(255);
    DriveInfo info{};
    info.Partitions = records.data();
    // Holds the room in bytes on the way in and the bytes used on the way out, which is why it is
    // set again before each call.
    uint32_t size = kLayoutAnswer255;
    ASSERT_TRUE(GetDriveLayout(L"\\\\.\\PHYSICALDRIVE0", info, size));
    EXPECT_EQ(info.Signature, 0x12345678u);
    ASSERT_EQ(info.PartitionCount, 8u);  // the MBR's four slots and the one EBR's four
    // An 8-byte head and eight records of 32 bytes make 264.
    EXPECT_EQ(size, 8u + 32 * 8);
    EXPECT_EQ(records[0].PartitionNumber, 1u);
    EXPECT_EQ(records[0].PartitionType, 0x07);
    EXPECT_EQ(records[0].StartingOffset, 64 * 512);
    EXPECT_EQ(records[0].PartitionLength, 512 * 512);
    // The flag 0x80 in the table comes back as 1.
    EXPECT_EQ(records[0].BootIndicator, 1);
    EXPECT_EQ(records[1].PartitionNumber, 0u);  // the extended container
    EXPECT_EQ(records[1].PartitionType, 0x0F);
    EXPECT_EQ(records[2].PartitionNumber, 0u);  // unused slots
    EXPECT_EQ(records[4].PartitionNumber, 5u);  // the logical: 5, with nothing between
    EXPECT_EQ(records[4].PartitionType, 0x83);
    // Sector 1024 of the container plus 32 from its own table is sector 1056, byte 540672.
    EXPECT_EQ(records[4].StartingOffset, (1024 + 32) * 512);

    // Drive 1 has no medium to speak of: it opens, with no partitions.
    size = kLayoutAnswer255;
    // A value no answer would give, so that the zero below must have been written by the call.
    info.PartitionCount = 99;
    ASSERT_TRUE(GetDriveLayout(L"\\\\.\\PHYSICALDRIVE1", info, size));
    EXPECT_EQ(info.PartitionCount, 0u);
    EXPECT_EQ(info.Signature, 0u);
    // Drive 2 is the first gap.
    size = kLayoutAnswer255;
    EXPECT_FALSE(GetDriveLayout(L"\\\\.\\PHYSICALDRIVE2", info, size));
}

// GPT images at both sector sizes answer the extended layout as fdisk lists them; the old
// query still answers the protective MBR; a disk whose both headers are damaged has none.
TEST(GptImageDrive, AnswersTheExtendedLayoutAsFdiskListsIt) {
    TempDir dir;
    const std::wstring at512 = CopyGptImage(dir.path(), 512, L"gpt512.img");
    const std::wstring at4096 = CopyGptImage(dir.path(), 4096, L"gpt4096.img");
    const std::wstring damaged = CopyGptImage(dir.path(), 512, L"damaged.img");
    ASSERT_TRUE(DamageBothGptHeaders(damaged, 512));
    // The sector size belongs to the drive entry, not to the file: the same functions have to find
    // the headers at 512 and at 4096 bytes a sector.
    SetDiskConfig(DiskConfig{{{at512, 512}, {at4096, 4096}, {damaged, 512}}, true});
    for (uint32_t drive : {0u, 1u}) {
        const uint32_t sectorSize = drive == 0 ? 512 : 4096;
        SCOPED_TRACE(sectorSize);
        const std::vector<GptListed> listed = ReadGptList(sectorSize);
        // Fatal, as is the size check on the layout below, because the loop indexes both lists up
        // to 3.
        ASSERT_EQ(listed.size(), 4u);
        const std::wstring path = L"\\\\.\\PHYSICALDRIVE" + std::to_wstring(drive);
        DriveLayoutEx layout;
        ASSERT_TRUE(GetDriveLayoutEx(path.c_str(), layout));
        EXPECT_EQ(layout.style, PartitionStyle::Gpt);
        ASSERT_EQ(layout.partitions.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            const PartitionEntryEx& p = layout.partitions[i];
            EXPECT_EQ(p.partitionNumber, i + 1);
            // The list counts sectors and the layout counts bytes: a first sector of 256 would be
            // byte 131072 at 512 bytes a sector, but 1048576 at 4096.
            EXPECT_EQ(uint64_t(p.startingOffset), listed[i].first * sectorSize);
            EXPECT_EQ(p.LastLba(sectorSize), listed[i].last);
            EXPECT_EQ(FormatGuid(p.type), listed[i].type);
            EXPECT_EQ(FormatGuid(p.unique), listed[i].unique);
            // Narrows the name one character at a time, which works only while the names in the
            // images are plain ASCII.
            EXPECT_EQ(std::string(p.name.begin(), p.name.end()), listed[i].name);
        }
        CDiskDevice device;
        ASSERT_EQ(device.Open(path.c_str()), DWORD(ERROR_SUCCESS));
        PartitionEntryEx whole;
        ASSERT_TRUE(GetPartitionInfoEx(device, whole));
        EXPECT_EQ(whole.style, PartitionStyle::Gpt);
        // Number 0 stands for the whole drive, since partitions count from 1; the length is then
        // the full 4 MiB image.
        EXPECT_EQ(whole.partitionNumber, 0u);
        EXPECT_EQ(whole.partitionLength, int64_t(4) << 20);
    }
    // The old query is unchanged: the protective entry, as the MBR holds it.
    std::vector<PartitionRecord> records(255);
    DriveInfo info{};
    info.Partitions = records.data();
    uint32_t size = kLayoutAnswer255;
    ASSERT_TRUE(GetDriveLayout(L"\\\\.\\PHYSICALDRIVE0", info, size));
    // Four and not eight: this MBR has no extended partition whose table would add records.
    ASSERT_EQ(info.PartitionCount, 4u);
    EXPECT_EQ(records[0].PartitionType, 0xEE);
    EXPECT_EQ(records[0].PartitionNumber, 1u);

    DriveLayoutEx layout;
    // The query succeeds although no header can be used. A caller has to look at gptStatus,
    // because the return value and the style alone look like a good GPT drive.
    ASSERT_TRUE(GetDriveLayoutEx(L"\\\\.\\PHYSICALDRIVE2", layout));
    EXPECT_EQ(layout.style, PartitionStyle::Gpt);
    EXPECT_EQ(layout.gptStatus, GptStatus::NoGpt);
    EXPECT_TRUE(layout.partitions.empty());
    // This test has no fixture to clear the configuration for it.
    SetDiskConfig({});
}

TEST_F(DiskImageTest, TheExtendedLayoutOfAnMbrDriveHoldsTheOldRecords) {
    std::vector<PartitionRecord> records(255);
    DriveInfo info{};
    info.Partitions = records.data();
    uint32_t size = kLayoutAnswer255;
    ASSERT_TRUE(GetDriveLayout(L"\\\\.\\PHYSICALDRIVE0", info, size));
    DriveLayoutEx layout;
    ASSERT_TRUE(GetDriveLayoutEx(L"\\\\.\\PHYSICALDRIVE0", layout));
    EXPECT_EQ(layout.style, PartitionStyle::Mbr);
    EXPECT_EQ(layout.signature, info.Signature);
    ASSERT_EQ(layout.partitions.size(), info.PartitionCount);
    // Compares the raw 32 bytes of each record, so a difference in padding would count as well as
    // one in a field.
    for (uint32_t i = 0; i < info.PartitionCount; ++i)
        EXPECT_EQ(memcmp(&layout.partitions[i].mbr, &records[i], sizeof(PartitionRecord)), 0) << i;
    EXPECT_FALSE(GetDriveLayoutEx(L"\\\\.\\PHYSICALDRIVE2", layout));
}

TEST_F(DiskImageTest, AnswerTooSmallForTheLayoutFails) {
    std::vector<PartitionRecord> records(4);
    DriveInfo info{};
    info.Partitions = records.data();
    // 136 bytes, where the drive's eight records need 264. The call still returns true; the
    // shortfall shows only in a count of 0, with no partial list.
    uint32_t size = 8 + 32 * 4;  // room for the MBR's table only
    ASSERT_TRUE(GetDriveLayout(L"\\\\.\\PHYSICALDRIVE0", info, size));
    EXPECT_EQ(info.PartitionCount, 0u);
}

TEST_F(DiskImageTest, GeometryPartitionInfoMediaAndReads) {
    DriveInfo info{};
    ASSERT_TRUE(GetDriveGeometry(L"\\\\.\\PhysicalDrive0", info));
    EXPECT_EQ(info.MediaType, 12u);
    EXPECT_EQ(info.BytesPerSector, 512u);
    // The first factor is widened so that the product is formed in 64 bits. It must match the
    // image exactly: a geometry that rounds the size down would fail here.
    EXPECT_EQ(uint64_t(info.Cylinders) * info.TracksPerCylinder * info.SectorsPerTrack * info.BytesPerSector,
              4u * 1024 * 1024);
    PartitionRecord whole{};
    ASSERT_TRUE(GetPartitionInfo(L"\\\\.\\PhysicalDrive0", whole));
    EXPECT_EQ(whole.PartitionLength, 4 * 1024 * 1024);
    EXPECT_TRUE(CheckMedia(L"\\\\.\\PhysicalDrive0"));
    EXPECT_FALSE(CheckMedia(L"\\\\.\\PhysicalDrive7"));

    uint8_t bytes[10] = {};
    // Starts one byte into sector 64, so the function has to read whole sectors itself and cut out
    // the part asked for. The N at offset 3 lands at index 2.
    EXPECT_EQ(ReadSectorAligned(L"\\\\.\\PhysicalDrive0", 512, 64 * 512 + 1, bytes, 10), 10);
    EXPECT_EQ(bytes[2], 'N');
    // Ten bytes are asked for four bytes before the end: the count comes back short instead of an
    // error.
    EXPECT_EQ(ReadSectorAligned(L"\\\\.\\PhysicalDrive0", 512, 4 * 1024 * 1024 - 4, bytes, 10), 4);
}

TEST_F(DiskImageTest, ImageDrivesTakeWholeSectorWritesOnly) {
    const wchar_t* drive = L"\\\\.\\PhysicalDrive0";
    std::string sector(512, 'w');
    EXPECT_EQ(WriteSectorAligned(drive, 512, 512 * 7, sector.data(), 512), DWORD(ERROR_SUCCESS));
    uint8_t back[4] = {};
    // Reads across the border of sectors 7 and 8: two written bytes, then two zeros that show the
    // write stopped at its own sector. The expected string needs its length given because of the
    // zeros.
    ASSERT_EQ(ReadSectorAligned(drive, 512, 512 * 7 + 510, back, 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 4), std::string("ww\0\0", 4));

    // Partial sectors and writes past the end change nothing.
    EXPECT_EQ(WriteSectorAligned(drive, 512, 512 * 8 + 1, sector.data(), 512), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WriteSectorAligned(drive, 512, 512 * 8, sector.data(), 100), DWORD(ERROR_INVALID_PARAMETER));
    // The first of the two sectors would still fit. The whole write is refused, and the last
    // sector is checked to be zero below.
    EXPECT_EQ(WriteSectorAligned(drive, 512, 4 * 1024 * 1024 - 512, sector.data(), 1024),
              DWORD(ERROR_SECTOR_NOT_FOUND));
    // Reads the image by its own path, so the checks do not rest on the drive functions being
    // tested.
    HANDLE file = CreateFileW(first.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    std::string all(size_t(size.QuadPart), '\0');
    DWORD got = 0;
    ReadFile(file, all.data(), DWORD(all.size()), &got, nullptr);
    CloseHandle(file);
    // The refused write at the end must not have made the file longer.
    EXPECT_EQ(size.QuadPart, 4 * 1024 * 1024);
    EXPECT_EQ(all.substr(512 * 7, 512), sector);
    EXPECT_EQ(all.substr(512 * 8, 512), std::string(512, '\0'));
    EXPECT_EQ(all.substr(4 * 1024 * 1024 - 512), std::string(512, '\0'));
    // A drive without an image behind it cannot be opened.
    EXPECT_NE(WriteSectorAligned(L"\\\\.\\PhysicalDrive7", 512, 0, sector.data(), 512), DWORD(ERROR_SUCCESS));
}

TEST_F(DiskImageTest, AnImageDriveIsIdentifiedByItsFileName) {
    DriveIdentity id{};
    ASSERT_EQ(IdentifyDrive(L"\\\\.\\PHYSICALDRIVE0", id), 0u);
    EXPECT_STREQ(id.Model, "first.img");
    DriveIdentity untouched{};
    // A mark that shows whether a failed query touches the record.
    untouched.Heads = 7;
    EXPECT_NE(IdentifyDrive(L"\\\\.\\PHYSICALDRIVE4", untouched), 0u);
    EXPECT_EQ(untouched.Heads, 7);  // a failed query leaves the record as it was
}

TEST_F(DiskImageTest, HexControlOpensTheDrive) {
    // The class must exist before AddControl makes the control, and the window must be destroyed
    // before the class is unregistered, which Windows refuses while one is left.
    ASSERT_EQ(HexRegisterClass(2), 0u);
    CHexHost host(600, 400, false);
    HWND hex = host.AddControl(0, 0, 600, 400);
    ASSERT_EQ(SendMessageW(hex, HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(L"\\\\.\\PHYSICALDRIVE0")), 0);
    uint64_t size = 0;
    SendMessageW(hex, HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    EXPECT_EQ(size, 4u * 1024 * 1024);
    uint8_t byte = 0;
    HexDataBlock block{1, HexSourceKind::Memory, 0, 64 * 512 + 3, &byte};
    EXPECT_EQ(SendMessageW(hex, HXM_READ, 0, reinterpret_cast<LPARAM>(&block)), 0);
    EXPECT_EQ(byte, 'N');
    {
        BoxCloser boxes;  // a drive never changes length
        // The refusal is reported in message boxes that hold up SendMessageW until BoxCloser has
        // closed them, so the count is complete once the call returns.
        EXPECT_EQ(SendMessageW(hex, HXM_DELETE, 1, 0), 1);
        EXPECT_EQ(boxes.texts.size(), 2u);
    }
    EXPECT_NE(SendMessageW(hex, HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(L"\\\\.\\PHYSICALDRIVE5")), 0);
    DestroyWindow(hex);
    HexUnregisterClass();
}

TEST_F(DiskImageTest, ADriveCutShortSaysWhyAndChangesNothing) {
    ASSERT_EQ(HexRegisterClass(2), 0u);
    CHexHost host(600, 400, false);
    HWND hex = host.AddControl(0, 0, 600, 400);
    ASSERT_EQ(SendMessageW(hex, HXM_OPENPATH, 0, reinterpret_cast<LPARAM>(L"\\\\.\\PHYSICALDRIVE0")), 0);
    auto send = [&](UINT msg, WPARAM wp, const void* lp) { return SendMessageW(hex, msg, wp, LPARAM(lp)); };
    // Mode 3 is a range whose end belongs to it: offsets 0 to 7 of sector 64 are 8 bytes, with the
    // N as the fourth.
    HexSelection copied{3, 0, 64 * 512, 64 * 512 + 7};
    send(HXM_SETSEL, 1, &copied);
    ASSERT_EQ(send(HXM_COPY, 0, nullptr), 1);  // the clipboard holds these 8 bytes

    // The image loses its second half behind the control's back.
    HANDLE image = CreateFileW(first.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(image, INVALID_HANDLE_VALUE);
    LARGE_INTEGER half;
    half.QuadPart = 2 * 1024 * 1024;
    // SetEndOfFile cuts at the file pointer, so the pointer has to be moved to 2 MiB first.
    ASSERT_TRUE(SetFilePointerEx(image, half, nullptr, FILE_BEGIN) && SetEndOfFile(image));
    CloseHandle(image);

    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   ERROR_SECTOR_NOT_FOUND, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Copied before the system's buffer is freed, since text is of no use after LocalFree.
    std::wstring why = text ? text : L"";
    LocalFree(text);
    while (!why.empty() && (why.back() == L'\n' || why.back() == L'\r')) why.pop_back();
    // An empty text would be found in every message, and the check of the box further down would
    // prove nothing.
    ASSERT_FALSE(why.empty());

    // A read across the cut delivers what is there and says why it stopped.
    std::vector<uint8_t> bytes(1024);
    // Begins 512 bytes before the cut, so half of the 1024 bytes can be read. The control writes
    // the count delivered and the error code back into the block.
    HexDataBlock read{1024, HexSourceKind::Memory, 0, 2 * 1024 * 1024 - 512, bytes.data()};
    EXPECT_EQ(send(HXM_READ, 0, &read), 1);
    EXPECT_EQ(read.count, 512u);
    EXPECT_EQ(read.reserved, uint32_t(ERROR_SECTOR_NOT_FOUND));

    // Copying the lost bytes shows the system's text and keeps the clipboard.
    HexSelection lost{3, 0, 3 * 1024 * 1024, 3 * 1024 * 1024 + 15};
    send(HXM_SETSEL, 1, &lost);
    {
        BoxCloser boxes;
        // The reply is 1, just as for the copy that worked. Only the box and the untouched
        // clipboard tell the two apart.
        EXPECT_EQ(send(HXM_COPY, 0, nullptr), 1);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find(why), std::wstring::npos) << Narrow(boxes.texts[0]);
    }
    const HexPathBlock* clip = HexSharedClipboard();
    EXPECT_EQ(clip->block.count, 8u);
    EXPECT_EQ(static_cast<const uint8_t*>(clip->block.data)[3], 'N');

    // Typing a digit over a lost byte would have to guess its other digit: refused.
    HexSelection caret{1, 0, 3 * 1024 * 1024, 3 * 1024 * 1024};
    send(HXM_SETSEL, 1, &caret);
    {
        BoxCloser boxes;
        SendMessageW(hex, WM_CHAR, L'7', 0);
        EXPECT_EQ(boxes.texts.size(), 1u);
    }
    EXPECT_EQ(send(HXM_ISMODIFIED, 0, nullptr), 0);

    // A search passes over the lost bytes and says so when it ends.
    HWND report = CreateWindowExW(0, L"STATIC", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const uint8_t absent[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    HexSearch search{};
    // The search runs to the drive's old size, so its second half lies wholly in the lost bytes.
    search.to = 4 * 1024 * 1024;
    search.pattern = absent;
    search.patternLength = 4;
    search.flags = 1;
    SendMessageW(hex, HXM_FIND, reinterpret_cast<WPARAM>(report), reinterpret_cast<LPARAM>(&search));
    MSG done{};
    // PeekMessageW does not wait: the search must have posted its end to the report window by the
    // time the HXM_FIND call returned.
    ASSERT_TRUE(PeekMessageW(&done, report, HXN_SEARCHDONE, HXN_SEARCHDONE, PM_REMOVE));
    EXPECT_EQ(done.lParam, LPARAM(ERROR_SECTOR_NOT_FOUND));
    DestroyWindow(report);
    DestroyWindow(hex);
    HexUnregisterClass();
}

TEST_F(DiskImageTest, SourcesWriteBackWhatTheyOpened) {
    // A file: written in place; never into another file that took its name.
    const std::wstring path = dir.WriteFile(L"save.bin", "0123456789");
    HexSourceRef file;
    ASSERT_EQ(OpenPathSource(path, file), 0u);
    // The source is handed out as const, and Write needs a mutable one. The cast pointer shares
    // ownership, so both names refer to the same open source.
    auto writableFile = std::const_pointer_cast<CHexSource>(file);
    EXPECT_EQ(writableFile->Write(2, reinterpret_cast<const uint8_t*>("ab"), 2), 0u);
    // Bytes 9 and 10 of a 10-byte file: the write is refused as a whole. The 9 still at the end of
    // the text below shows that not even its first byte was written.
    EXPECT_EQ(writableFile->Write(9, reinterpret_cast<const uint8_t*>("xy"), 2), uint32_t(ERROR_INVALID_PARAMETER));
    char bytes[10] = {};
    EXPECT_EQ(file->Read(0, reinterpret_cast<uint8_t*>(bytes), 10).bytes, 10u);
    EXPECT_EQ(std::string(bytes, 10), "01ab456789");
    // The rename has to succeed while the source is still held; then a different file takes the
    // old name.
    ASSERT_TRUE(MoveFileExW(path.c_str(), (dir.path() + L"\\moved.bin").c_str(), 0));
    dir.WriteFile(L"save.bin", "ANOTHER!!!");
    (void)writableFile->Write(0, reinterpret_cast<const uint8_t*>("zz"), 2);  // the moved file, or refused
    HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD got = 0;
    ReadFile(other, bytes, 10, &got, nullptr);
    CloseHandle(other);
    EXPECT_EQ(std::string(bytes, got), "ANOTHER!!!");

    // A drive: whole sectors only, never past its end.
    HexSourceRef drive;
    ASSERT_EQ(OpenPathSource(L"\\\\.\\PhysicalDrive0", drive), 0u);
    auto writable = std::const_pointer_cast<CHexSource>(drive);
    const std::string sector(512, 's');
    const auto* data = reinterpret_cast<const uint8_t*>(sector.data());
    EXPECT_EQ(writable->Write(512 * 9, data, 512), 0u);
    EXPECT_EQ(writable->Write(512 * 9 + 1, data, 511), uint32_t(ERROR_INVALID_PARAMETER));
    // The same write past the end gives ERROR_SECTOR_NOT_FOUND from WriteSectorAligned; the source
    // answers with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(writable->Write(4 * 1024 * 1024 - 512, data, 1024), uint32_t(ERROR_INVALID_PARAMETER));
    uint8_t check[4] = {};
    EXPECT_EQ(drive->Read(512 * 9 + 510, check, 4).bytes, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(check), 4), std::string("ss\0\0", 4));
}

}  // namespace
