// The "drux_hex" window class driven by messages from a host window, as an
// editor view drives it: opening files and memory images, reading, editing,
// undo and redo.
#include "hexctl.h"
#include "hexhost.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends messages to one hex control in a host window and checks the answers, the data and the
// selection after them. Each test starts with a new control that has no source, so it must open a
// path or a memory image before it reads or edits. The helpers wrap the messages: edits and reads
// pass a block whose count, offset and pointer describe a buffer of the caller, and the control
// writes the count back into it. Expected data is always read back through the control, not from
// the file.
class HexControlTest : public HexHostTest {
protected:
    void SetUp() override {
        HexHostTest::SetUp();
        CreateHost(600, 400, false);
        hex = AddControl(0, 0, 500, 300);
        ASSERT_NE(hex, nullptr);
    }

    // The cast drops const, so the same helper passes both input strings and structures that the
    // control fills in. Left out, lp is null, which the test of missing pointers relies on.
    LRESULT Send(UINT msg, WPARAM wp = 0, const void* lp = nullptr) {
        return SendMessageW(hex, msg, wp, reinterpret_cast<LPARAM>(lp));
    }
    uint64_t Size() {
        uint64_t size = 0;
        EXPECT_EQ(Send(HXM_GETSIZE, 0, &size), 0);
        return size;
    }
    std::vector<uint8_t> Data() {
        // One byte more than the size keeps the buffer's pointer valid when the control holds
        // nothing; the count written back then cuts the vector to the real length.
        std::vector<uint8_t> bytes(size_t(Size()) + 1);
        HexDataBlock block{bytes.size(), HexSourceKind::Memory, 0, 0, bytes.data()};
        LRESULT r = Send(HXM_GETDATA, 0, &block);
        EXPECT_TRUE(r == 0 || r == ERROR_NO_DATA);
        bytes.resize(size_t(block.count));
        return bytes;
    }
    HexSelection Sel() {
        HexSelection s{};
        EXPECT_EQ(Send(HXM_GETSEL, 0, &s), 0);
        return s;
    }
    // The bytes are taken by value so that the block can point at writable memory, which lives
    // until SendMessageW has returned.
    LRESULT Write(uint64_t offset, std::vector<uint8_t> bytes) {
        HexDataBlock block{bytes.size(), HexSourceKind::Memory, 0, offset, bytes.data()};
        return Send(HXM_WRITE, 0, &block);
    }
    LRESULT Insert(uint64_t offset, std::vector<uint8_t> bytes) {
        HexDataBlock block{bytes.size(), HexSourceKind::Memory, 0, offset, bytes.data()};
        return Send(HXM_INSERT, 1, &block);
    }

    HWND hex = nullptr;
    TempDir dir;
};

std::string Ten() { return std::string("0123456789"); }
std::vector<uint8_t> V(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST_F(HexControlTest, RegistrationAcceptsOnlyKnownPlatforms) {
    // A refused platform and a repeated registration both answer 0, so the class itself is looked
    // up below to show that it is still there.
    EXPECT_EQ(HexRegisterClass(3), 0u);  // refused quietly: nothing registered anew
    EXPECT_EQ(HexRegisterClass(1), 0u);  // already registered is fine
    WNDCLASSEXW wc{sizeof wc};
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), kHexClassName, &wc));
    EXPECT_EQ(wc.style, 0x402Bu);
    EXPECT_NE(HexSharedClipboard(), nullptr);
    EXPECT_EQ(HexSharedClipboard()->block.count, 0u);
    EXPECT_TRUE(GetWindowLongPtrW(hex, GWL_STYLE) & WS_VSCROLL);
    EXPECT_TRUE(GetWindowLongPtrW(hex, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

TEST_F(HexControlTest, GetSizeIsModifiedUndoAndRedoWithoutASourceAnswerNothing) {
    EXPECT_EQ(Size(), 0u);
    EXPECT_EQ(Send(HXM_ISMODIFIED), 0);
    EXPECT_EQ(Send(HXM_UNDO), 0);
    EXPECT_EQ(Send(HXM_REDO), 0);
    EXPECT_EQ(Send(HXM_RESERVED1), 0);
    EXPECT_EQ(Send(HXM_RESERVED2), 0);
}

TEST_F(HexControlTest, MissingPointersAnswer87) {
    for (UINT msg : {HXM_GETSIZE, HXM_READ, HXM_GETDATA, HXM_OPENMEMORY, HXM_GETSEL, HXM_OPENPATH, HXM_INSERT})
        EXPECT_EQ(Send(msg), ERROR_INVALID_PARAMETER) << msg;
}

TEST_F(HexControlTest, OpenPathAndReadGiveTheFilesBytes) {
    std::wstring path = dir.WriteFile(L"a.bin", Ten());
    ASSERT_EQ(Send(HXM_OPENPATH, 0, path.c_str()), 0);
    EXPECT_EQ(Size(), 10u);
    uint8_t buffer[10] = {};
    // The count goes in as the bytes wanted and comes out as the bytes read: from offset 6 of 10
    // only 10 - 6 = 4 are left.
    HexDataBlock block{10, HexSourceKind::Memory, 0, 6, buffer};
    EXPECT_EQ(Send(HXM_READ, 0, &block), 0);
    EXPECT_EQ(block.count, 4u);  // 10 asked at size - 4
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "6789");
    EXPECT_EQ(Send(HXM_ISMODIFIED), 0);
    EXPECT_EQ(Send(HXM_OPEN, 0, path.c_str()), 0);  // the other open message, same handler
}

TEST_F(HexControlTest, OpenPathOfMissingPathsFails) {
    // A missing file in an existing folder is an error, and nothing is made:
    // a stale name would otherwise become an empty file.
    std::wstring fresh = dir.path() + L"\\fresh.bin";
    EXPECT_EQ(Send(HXM_OPENPATH, 0, fresh.c_str()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Size(), 0u);
    // The failed open must leave no file behind, which the error code alone would not show.
    EXPECT_EQ(GetFileAttributesW(fresh.c_str()), INVALID_FILE_ATTRIBUTES);

    std::wstring nowhere = dir.path() + L"\\no\\such\\folder.bin";
    EXPECT_EQ(Send(HXM_OPENPATH, 0, nowhere.c_str()), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Size(), 0u);

    // The image names cannot be opened by path.
    EXPECT_EQ(Send(HXM_OPENPATH, 0, L"\\\\.\\Ram"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Send(HXM_OPENPATH, 0, L"\\\\.\\heap"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Size(), 0u);
}

// A stretch of a file opened as the data: offsets from its first byte, reads
// ending with it; stretches that do not fit are refused.
TEST_F(HexControlTest, OpenRangeShowsAStretchFromItsFirstByte) {
    const std::wstring path = dir.WriteFile(L"r.bin", Ten() + Ten());
    auto range = [&](uint64_t offset, uint64_t count, const std::wstring& file) {
        HexPathBlock block{};
        block.block = HexDataBlock{count, HexSourceKind::File, 0, offset, nullptr};
        wcscpy_s(block.path, kHexPathChars, file.c_str());
        return Send(HXM_OPENRANGE, 0, &block);
    };
    ASSERT_EQ(range(7, 6, path), 0);
    EXPECT_EQ(Size(), 6u);
    EXPECT_EQ(Data(), V("789012"));
    uint8_t buffer[8] = {};
    HexDataBlock block{8, HexSourceKind::Memory, 0, 4, buffer};
    EXPECT_EQ(Send(HXM_READ, 0, &block), 0);
    EXPECT_EQ(block.count, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "12");
    // To the very end fits; a byte more, a count of 0 or no record does not.
    EXPECT_EQ(range(10, 10, path), 0);
    EXPECT_EQ(Data(), V(Ten()));
    struct Case {
        uint64_t offset, count;
    } refused[] = {{10, 11}, {21, 1}, {0, 0}, {UINT64_MAX, 2}};
    for (const Case& c : refused) {
        EXPECT_EQ(range(c.offset, c.count, path), ERROR_INVALID_PARAMETER) << c.offset << " " << c.count;
        EXPECT_EQ(Size(), 0u);
    }
    EXPECT_EQ(Send(HXM_OPENRANGE, 0, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(range(0, 1, dir.path() + L"\\gone.bin"), ERROR_FILE_NOT_FOUND);
}

TEST_F(HexControlTest, OpenMemoryImagesAndGetDataReadsThem) {
    uint8_t zero = 0;
    HexDataBlock empty{0, HexSourceKind::Heap, 0, 0, &zero};
    ASSERT_EQ(Send(HXM_OPENMEMORY, 0, &empty), 0);
    EXPECT_EQ(Data(), std::vector<uint8_t>{0});  // a new document holds one zero byte

    std::vector<uint8_t> image = V("process memory!!");
    // For this kind of source the block's offset is the address of the image's first byte; the
    // control keeps it and reports it again below.
    HexDataBlock ram{image.size(), HexSourceKind::Ram, 0, 0x400000, image.data()};
    ASSERT_EQ(Send(HXM_OPENMEMORY, 0, &ram), 0);
    image[0] = 'X';  // the control keeps its own copy
    EXPECT_EQ(Data(), V("process memory!!"));

    std::vector<uint8_t> small(15);
    // One byte too small for the 16-byte image: the call fails, but fills in the count needed and
    // the start address, so a caller can allocate and ask again.
    HexDataBlock shortBlock{15, HexSourceKind::Memory, 0, 0, small.data()};
    EXPECT_EQ(Send(HXM_GETDATA, 0, &shortBlock), ERROR_MORE_DATA);
    EXPECT_EQ(shortBlock.count, 16u);
    EXPECT_EQ(shortBlock.offset, 0x400000u);
}

TEST_F(HexControlTest, WriteInsertDeleteUndoAndRedoEditTheData) {
    std::wstring path = dir.WriteFile(L"e.bin", Ten());
    ASSERT_EQ(Send(HXM_OPENPATH, 0, path.c_str()), 0);

    EXPECT_EQ(Write(2, V("ab")), 0);
    EXPECT_EQ(Data(), V("01ab456789"));
    HexSelection s = Sel();
    // A write selects what it wrote. The end is inclusive, so two bytes at offset 2 give 2 to 3.
    EXPECT_EQ(s.mode, 3u);
    EXPECT_EQ(s.start, 2u);
    EXPECT_EQ(s.end, 3u);
    EXPECT_EQ(Send(HXM_ISMODIFIED), 1);

    EXPECT_EQ(Insert(10, V("XY")), 0);  // at the append position
    EXPECT_EQ(Data(), V("01ab456789XY"));
    // Writes the bytes already there, only to set the selection that HXM_DELETE removes. It still
    // makes an undo record of its own, which the undo steps below have to count.
    EXPECT_EQ(Write(4, V("45")), 0);    // selects 4..5
    EXPECT_EQ(Send(HXM_DELETE, 1), 0);
    EXPECT_EQ(Data(), V("01ab6789XY"));

    EXPECT_EQ(Write(11, V("z")), ERROR_INVALID_PARAMETER);  // one past the size
    // The data is 10 bytes long here, so two bytes at 9 would end at 11. The write is refused
    // whole, not cut short, and adds no undo record: the next undo takes back the delete.
    EXPECT_EQ(Write(9, V("zz")), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Data(), V("01ab6789XY"));

    // Undo: the record undone becomes the selection.
    EXPECT_EQ(Send(HXM_UNDO), 1);  // the delete
    EXPECT_EQ(Data(), V("01ab456789XY"));
    s = Sel();
    EXPECT_EQ(s.mode, 3u);
    EXPECT_EQ(s.start, 4u);
    EXPECT_EQ(s.end, 5u);
    EXPECT_EQ(Send(HXM_UNDO), 1);  // the overwrite of 4..5 with the same bytes
    EXPECT_EQ(Send(HXM_UNDO), 1);  // the insert
    EXPECT_EQ(Data(), V("01ab456789"));
    EXPECT_EQ(Send(HXM_CANREDO), 1);
    // Redo goes forward by one record, the insert, and selects its bytes 10 to 11. The overwrite
    // and the delete after it stay undone.
    EXPECT_EQ(Send(HXM_REDO), 1);
    EXPECT_EQ(Data(), V("01ab456789XY"));
    s = Sel();
    EXPECT_EQ(s.start, 10u);
    EXPECT_EQ(s.end, 11u);
    // Takes back the insert again and then the first overwrite. With no record left to undo, the
    // data counts as unmodified.
    EXPECT_EQ(Send(HXM_UNDO), 1);
    EXPECT_EQ(Send(HXM_UNDO), 1);
    EXPECT_EQ(Data(), V(Ten()));
    EXPECT_EQ(Send(HXM_ISMODIFIED), 0);
    EXPECT_EQ(Send(HXM_CANUNDO), 0);
    EXPECT_EQ(Send(HXM_UNDO), 0);

    // The file itself is never written.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Larger than the 10 bytes of the file, so a file that had grown would show as well.
    char contents[16] = {};
    DWORD got = 0;
    ReadFile(file, contents, 16, &got, nullptr);
    CloseHandle(file);
    EXPECT_EQ(std::string(contents, got), Ten());

    // Opening again clears the log.
    EXPECT_EQ(Write(0, V("q")), 0);
    ASSERT_EQ(Send(HXM_OPENPATH, 0, path.c_str()), 0);
    EXPECT_EQ(Send(HXM_CANUNDO), 0);
    EXPECT_EQ(Send(HXM_ISMODIFIED), 0);
}

TEST_F(HexControlTest, InsertAndDeleteOnFixedLengthSourcesAreRefused) {
    std::vector<uint8_t> image = V("0123");
    HexDataBlock ram{image.size(), HexSourceKind::Ram, 0, 0x1000, image.data()};
    ASSERT_EQ(Send(HXM_OPENMEMORY, 0, &ram), 0);
    // Must exist before the refused edits, since it collects the message boxes they raise.
    BoxCloser boxes;
    EXPECT_EQ(Write(1, V("ab")), 0);  // overwriting is fine
    // The write before it selected bytes 1 to 2, so there is something to delete and the refusal
    // comes from the fixed length.
    EXPECT_EQ(Send(HXM_DELETE, 1), 1);
    EXPECT_EQ(Insert(0, V("z")), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(Data(), V("0ab3"));
    // Two boxes for each refused edit: first the reason, then the C library's error text. Entries
    // 0 and 1 belong to the delete, 2 and 3 to the insert.
    ASSERT_EQ(boxes.texts.size(), 4u);
    EXPECT_EQ(boxes.captions[0], L"Error Inserting Data");
    EXPECT_EQ(boxes.texts[0], L"Can not change length of the device.");
    EXPECT_NE(boxes.texts[1].find(L"space"), std::wstring::npos);  // the C library's text for ENOSPC
    EXPECT_EQ(boxes.texts[2], L"Can not change length of the device.");
}

}  // namespace
