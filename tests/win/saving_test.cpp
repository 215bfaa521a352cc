// Saving under Wine: files edited by messages and written by a new file and
// an atomic replace or in place, failures that must leave the original
// whole, other controls keeping their view, image drives, and the memory of a
// child process.
#include "childprocess.h"
#include "disk.h"
#include "hexctl.h"
#include "hexhost.h"
#include "png.h"
#include "processmemory.h"
#include "saveprogress.h"
#include "saving.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A missing file gives a text that none of the tests expects, so it cannot pass for an empty file.
// Sharing read, write and delete lets this open a file that a control still holds.
std::string ReadAll(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    std::string bytes(size_t(size.QuadPart), '\0');
    DWORD got = 0;
    if (!bytes.empty()) ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(file);
    // Cuts the text to what was really read, so a failed or short read shows as a difference in
    // length and not as a run of zeros.
    bytes.resize(got);
    return bytes;
}

// Bytes that differ from one position to the next, so that misplaced blocks show.
std::string Pattern(size_t n) {
    std::string bytes(n, '\0');
    // i * 7 alone repeats every 256 bytes, and so would look the same in every block. i / 251
    // shifts it: byte 0 is 0, byte 256 is 1, and the byte at 1 MiB is 81.
    for (size_t i = 0; i < n; ++i) bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Gives each test two hex controls in one host window, so that one can save while the other has
// the same file open, and a folder of its own for the files.
class SavingTest : public HexHostTest {
protected:
    void SetUp() override {
        HexHostTest::SetUp();
        CreateHost(900, 700);
        for (int i = 0; i < 2; ++i) hex[i] = AddControl(0, 320 * i, 800, 300, 101 + i);
    }
    void TearDown() override {
        // The fault and the progress hook are set through free functions, not through the fixture.
        // Clearing them here keeps a test that stopped at a failed assertion from passing them on
        // to the next one.
        SetSaveWriteFaultForTests(0, 0);
        SetSaveProgressForTests(false, nullptr);
        HexHostTest::TearDown();
    }

    LRESULT Send(int i, UINT msg, WPARAM wp = 0, const void* lp = nullptr) {
        return SendMessageW(hex[i], msg, wp, reinterpret_cast<LPARAM>(lp));
    }
    // A failed ASSERT in this and the helpers below ends only the helper; the calling test is
    // marked as failed but goes on.
    void Open(int i, const std::wstring& path) { ASSERT_EQ(Send(i, HXM_OPENPATH, 0, path.c_str()), 0); }
    // Answers what the control shows, unsaved edits included, where ReadAll answers what is on
    // disk. The block's count goes in as the room in the buffer and comes back as the number of
    // bytes read.
    std::string Data(int i) {
        uint64_t size = 0;
        Send(i, HXM_GETSIZE, 0, &size);
        std::string bytes(size_t(size), '\0');
        HexDataBlock block{size, HexSourceKind::Memory, 0, 0, bytes.data()};
        EXPECT_EQ(Send(i, HXM_READ, 0, &block), 0);
        bytes.resize(size_t(block.count));
        return bytes;
    }
    void Overwrite(int i, uint64_t offset, const std::string& bytes) {
        // The pointer in the block is not const, because HXM_READ fills a buffer through the same
        // struct; hence the cast.
        HexDataBlock block{bytes.size(), HexSourceKind::Memory, 0, offset, const_cast<char*>(bytes.data())};
        ASSERT_EQ(Send(i, HXM_WRITE, 0, &block), 0);
    }
    void Insert(int i, uint64_t offset, const std::string& bytes) {
        HexDataBlock block{bytes.size(), HexSourceKind::Memory, 0, offset, const_cast<char*>(bytes.data())};
        ASSERT_EQ(Send(i, HXM_INSERT, 1, &block), 0);
    }
    void Delete(int i, uint64_t offset, uint64_t count) {
        // Both ends of a selection are included: offset 100 and count 100 select 100 to 199. The
        // count must be at least 1, or the end would fall before the start.
        HexSelection range{3, 0, offset, offset + count - 1};
        Send(i, HXM_SETSEL, 1, &range);
        ASSERT_EQ(Send(i, HXM_DELETE, 1), 0);
    }
    // A reference to bytes of a file, as a virtual paste records it.
    void ReplaceByReference(int i, uint64_t offset, uint64_t count, const std::wstring& path, uint64_t from) {
        HexSelection range{3, 0, offset, offset + count - 1};
        HexPathBlock named{};
        // The block describes the source, so its offset is the place in the named file. The range
        // to be replaced travels separately, in the WPARAM.
        named.block = {count, HexSourceKind::File, 0, from, nullptr};
        // copy() adds no terminator. The struct was zeroed and the last character is left alone,
        // so the path ends in a null even when it is cut.
        path.copy(named.path, kHexPathChars - 1);
        ASSERT_EQ(Send(i, HXM_REPLACE, WPARAM(&range), &named), 0);
    }
    bool Modified(int i) { return Send(i, HXM_ISMODIFIED) != 0; }

    TempDir dir;
    HWND hex[2] = {};
};

TEST_F(SavingTest, AnEditedFileIsSavedByteForByteAndReopened) {
    const std::string original = Pattern(3 * 1024 * 1024 + 123);  // several blocks
    const std::wstring path = dir.WriteFile(L"edited.bin", original);
    Open(0, path);
    // Takes the same edits in the same order as the control, since each offset counts in the data
    // as already changed. Three bytes in and 100 out leave the file 97 bytes shorter, so this save
    // cannot be done in place.
    std::string expected = original;
    Insert(0, 5, "xyz");
    expected.insert(5, "xyz");
    Delete(0, 100, 100);
    expected.erase(100, 100);
    Overwrite(0, 2 * 1024 * 1024, "QQ");
    expected.replace(2 * 1024 * 1024, 2, "QQ");
    HexSelection selection{3, 0, 40, 60};
    Send(0, HXM_SETSEL, 1, &selection);
    uint64_t top = 2 * 1024 * 1024;
    Send(0, HXM_SETTOP, 0, &top);
    Send(0, HXM_GETTOP, 0, &top);  // the start of that line

    MessageBoxRecorder boxes;
    ASSERT_TRUE(SaveFile(host, hex[0], path));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(ReadAll(path) == expected);
    EXPECT_FALSE(Modified(0));
    EXPECT_TRUE(Data(0) == expected);
    EXPECT_TRUE(HexIsOpenedFile(hex[0], path.c_str()));
    // The save reopens the file in the control. The selection and the top line set before it must
    // survive that.
    HexSelection kept{};
    Send(0, HXM_GETSEL, 0, &kept);
    EXPECT_EQ(kept.start, 40u);
    EXPECT_EQ(kept.end, 60u);
    uint64_t keptTop = 0;
    Send(0, HXM_GETTOP, 0, &keptTop);
    EXPECT_EQ(keptTop, top);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::wstring>{L"edited.bin"});  // nothing left behind
}

TEST_F(SavingTest, TheControlListsItsChangedRanges) {
    const std::wstring path = dir.WriteFile(L"changes.bin", Pattern(1000));
    Open(0, path);
    EXPECT_EQ(Send(0, HXM_GETCHANGES, 0, nullptr), 0);
    Overwrite(0, 10, "ab");
    Overwrite(0, 12, "c");  // meets the first: one range
    Overwrite(0, 500, "d");
    ReplaceByReference(0, 900, 4, path, 0);  // the file's own bytes, moved
    EXPECT_EQ(Send(0, HXM_GETCHANGES, 5, nullptr), 3);  // no array: only the count
    HexChange changes[4] = {};
    // A mark to show overrunning: with a capacity of 1 the next call may fill changes[0] alone,
    // yet it still answers the full count of 3.
    changes[1].offset = 77;
    ASSERT_EQ(Send(0, HXM_GETCHANGES, 1, changes), 3);
    EXPECT_EQ(changes[0].offset, 10u);
    EXPECT_EQ(changes[0].length, 3u);
    EXPECT_EQ(changes[0].inMemory, 1u);
    EXPECT_EQ(changes[1].offset, 77u);  // beyond the capacity: untouched
    ASSERT_EQ(Send(0, HXM_GETCHANGES, 4, changes), 3);
    EXPECT_EQ(changes[1].offset, 500u);
    EXPECT_EQ(changes[2].offset, 900u);
    EXPECT_EQ(changes[2].length, 4u);
    // Typed bytes are held in memory, while a pasted reference is still to be read from its file.
    // inMemory tells the two apart.
    EXPECT_EQ(changes[2].inMemory, 0u);
}

// Why a save moves the original aside: what the file system does with a file
// that a control holds open (read, write and delete sharing).
TEST_F(SavingTest, AHeldFileCanBeMovedAsideAndDeletedButNotRenamedOver) {
    const std::wstring path = dir.WriteFile(L"held.bin", "old bytes");
    const std::wstring fresh = dir.WriteFile(L"fresh.bin", "new bytes");
    const std::wstring aside = dir.path() + L"\\aside.bin";
    Open(0, path);
    EXPECT_FALSE(MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Delete sharing allows the held file to be renamed. That frees its name, so the new file can
    // then be moved in without replacing anything.
    ASSERT_TRUE(MoveFileExW(path.c_str(), aside.c_str(), 0));
    ASSERT_TRUE(MoveFileExW(fresh.c_str(), path.c_str(), 0));
    EXPECT_TRUE(DeleteFileW(aside.c_str()));
    EXPECT_EQ(ReadAll(path), "new bytes");
    EXPECT_EQ(Data(0), "old bytes");  // the handle still reads the deleted original
    // Makes the control let go of the deleted original before the folder is listed; only the new
    // file may remain under the old name.
    Send(0, HXM_OPENPATH, 0, L"\\\\.\\Heap");
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::wstring>{L"held.bin"});
}

TEST_F(SavingTest, PreservedBytesStayWhateverWritesTheFileAfterwards) {
    const std::wstring path = dir.WriteFile(L"preserve.bin", "abcdefghij");
    Open(0, path);
    // The second control opens the same file with a "." step and in capitals, so preserving has to
    // reach controls that spell the path differently.
    Open(1, dir.path() + L"\\.\\PRESERVE.BIN");
    // Spelled another way again: the same file all the same.
    ASSERT_EQ(HexPreserveSourceBytes((dir.path() + L"\\..\\" + dir.path().substr(dir.path().rfind(L'\\') + 1) +
                                      L"\\preserve.bin").c_str(), 2, 3),
              0u);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD written = 0;
    // Overwrites all ten bytes on disk. Both controls were told to keep 3 bytes from offset 2,
    // "cde", so they show "01" and "56789" from the new contents around it.
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &written, nullptr));
    CloseHandle(file);
    EXPECT_EQ(Data(0), "01cde56789");  // only the preserved range kept its bytes
    EXPECT_EQ(Data(1), "01cde56789");
    // Nothing reads a file that does not exist; a missing path is refused.
    EXPECT_EQ(HexPreserveSourceBytes((dir.path() + L"\\none.bin").c_str(), 0, 10), 0u);
    EXPECT_EQ(HexPreserveSourceBytes(nullptr, 0, 10), DWORD(ERROR_INVALID_PARAMETER));

    // A range too large to hold in memory is refused, and nothing changes.
    const std::wstring big = dir.path() + L"\\big.bin";
    HANDLE sparse = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    LARGE_INTEGER end;
    // 1 TiB, made by moving the end of the file without writing any data.
    end.QuadPart = LONGLONG(1) << 40;
    ASSERT_TRUE(SetFilePointerEx(sparse, end, nullptr, FILE_BEGIN) && SetEndOfFile(sparse));
    CloseHandle(sparse);
    Open(1, big);
    EXPECT_EQ(HexPreserveSourceBytes(big.c_str(), 0, uint64_t(1) << 40), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    uint64_t size = 0;
    Send(1, HXM_GETSIZE, 0, &size);
    EXPECT_EQ(size, uint64_t(1) << 40);
}

TEST_F(SavingTest, AHugeSparseFileWithOneOverwriteIsWrittenInPlace) {
    const std::wstring path = dir.path() + L"\\huge.bin";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = LONGLONG(3) << 30;
    ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
    BY_HANDLE_FILE_INFORMATION before{}, after{};
    // Asks for no access rights, which is enough to query the file's information. The file index
    // identifies a file on its volume, so an unchanged index after the save means that the file
    // was not swapped for a new one.
    auto identity = [&](BY_HANDLE_FILE_INFORMATION& info) {
        HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        GetFileInformationByHandle(h, &info);
        CloseHandle(h);
    };
    identity(before);

    Open(0, path);
    // Two of the five bytes fall before the 2.5 GiB mark and three after it. The offset is above 2
    // GiB, so a signed 32-bit offset anywhere on the way would go wrong.
    const uint64_t at = (uint64_t(5) << 29) - 2;  // 2.5 GiB, across a block boundary
    Overwrite(0, at, "HELLO");
    // Any write beyond the 5 changed bytes would fail: only that range is written.
    SetSaveWriteFaultForTests(5, ERROR_WRITE_FAULT);
    MessageBoxRecorder boxes;
    ASSERT_TRUE(SaveFile(host, hex[0], path));
    EXPECT_TRUE(boxes.texts.empty());
    identity(after);
    EXPECT_EQ(after.nFileIndexLow, before.nFileIndexLow);  // the same file, not a new one
    EXPECT_EQ(after.nFileIndexHigh, before.nFileIndexHigh);
    EXPECT_EQ((uint64_t(after.nFileSizeHigh) << 32) | after.nFileSizeLow, uint64_t(3) << 30);
    HANDLE check = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    char bytes[9] = {};
    // Carries the 64-bit offset of the read, split into two halves, so the file pointer need not
    // be moved first.
    OVERLAPPED where{};
    where.Offset = DWORD(at - 2);
    where.OffsetHigh = DWORD((at - 2) >> 32);
    DWORD got = 0;
    ReadFile(check, bytes, 9, &got, &where);
    CloseHandle(check);
    // The length is given because the text starts with a zero, which would otherwise end it at
    // once. The two zeros on each side show that the neighbouring bytes were not touched.
    EXPECT_EQ(std::string(bytes, got), std::string("\0\0HELLO\0\0", 9));
    EXPECT_FALSE(Modified(0));
}

TEST_F(SavingTest, AFailedSaveLeavesTheOriginalWholeAndSaysSo) {
    const std::string original = Pattern(4 * 1024 * 1024);
    struct Case {
        const char* name;
        bool insert;  // a length change: a new file; else in place
        // How many bytes may be written before the fault. With an error code, 0 fails from the
        // start; with the code 0 as well, the fault is switched off.
        uint64_t faultAfter;
    };
    const Case cases[] = {
        {"new file, fault after half of the bytes", true, 2 * 1024 * 1024},
        {"in place, fault after half of the bytes", false, 1024 * 1024},
        {"the new file cannot be created", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = dir.WriteFile(L"keep.bin", original);
        Open(0, path);
        // The insert makes the data longer and so needs a new file. The overwrite keeps the
        // length: its fault comes after 1 MiB of the 2 MiB range, when part of the original has
        // already been overwritten and has to be put back.
        if (c.insert) Insert(0, 10, "new");
        else Overwrite(0, 1000, std::string(2 * 1024 * 1024, 'o'));
        // Taken before the save, to show afterwards that the failure cost none of the edits.
        const std::string edited = Data(0);
        SetSaveWriteFaultForTests(c.faultAfter, ERROR_DISK_FULL);
        MessageBoxRecorder boxes;
        EXPECT_FALSE(SaveFile(host, hex[0], path));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find(L"was not saved"), std::wstring::npos) << Narrow(boxes.texts[0]);
        EXPECT_TRUE(ReadAll(path) == original);
        // A new file that was only partly written must be gone too, not just the original left
        // intact.
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::wstring>{L"keep.bin"});
        EXPECT_TRUE(Modified(0));  // the edits are still there to save again
        EXPECT_TRUE(Data(0) == edited);
        SetSaveWriteFaultForTests(0, 0);
        Send(0, HXM_OPENPATH, 0, L"\\\\.\\Heap");  // let go of the file before the next case rewrites it
    }
}

TEST_F(SavingTest, AFolderThatCannotBeWrittenLeavesNothingAndSaysSo) {
    // Root may write anywhere a disk holds; /proc takes no new files from anyone.
    const std::wstring folder = L"Z:\\proc";
    // Without this folder both saves would fail merely because the path does not exist, and the
    // test would prove nothing about a folder that refuses new files.
    ASSERT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    const std::wstring path = dir.WriteFile(L"source.bin", "some bytes");
    Open(0, path);
    Overwrite(0, 0, "S");
    MessageBoxRecorder boxes;
    EXPECT_FALSE(SaveFile(host, hex[0], folder + L"\\kiv-save-test.bin"));
    EXPECT_FALSE(SaveDataAs(host, hex[0], folder + L"\\kiv-save-test.bin"));
    // One message from each of the two failed calls.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_NE(boxes.texts[0].find(L"was not saved"), std::wstring::npos) << Narrow(boxes.texts[0]);
    EXPECT_EQ(GetFileAttributesW((folder + L"\\kiv-save-test.bin").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadAll(path), "some bytes");
    EXPECT_TRUE(Modified(0));
}

TEST_F(SavingTest, SaveAsWritesTheNewFileAndTheControlFollowsIt) {
    const std::wstring path = dir.WriteFile(L"old.bin", "0123456789");
    const std::wstring renamed = dir.path() + L"\\new.bin";
    Open(0, path);
    Overwrite(0, 3, "abc");
    MessageBoxRecorder boxes;
    // The path differs from the opened one, so the old file keeps its bytes and the control moves
    // over to the new file.
    ASSERT_TRUE(SaveFile(host, hex[0], renamed));
    EXPECT_EQ(ReadAll(path), "0123456789");
    EXPECT_EQ(ReadAll(renamed), "012abc6789");
    EXPECT_TRUE(HexIsOpenedFile(hex[0], renamed.c_str()));
    EXPECT_FALSE(HexIsOpenedFile(hex[0], path.c_str()));
    EXPECT_FALSE(Modified(0));

    // A new document, saved for the first time.
    std::string empty(1, '\0');
    // The new document starts as a single zero byte. "fresh" goes in front of it, so the saved
    // file has six bytes and ends in that zero.
    HexDataBlock heap{1, HexSourceKind::Heap, 0, 0, empty.data()};
    ASSERT_EQ(Send(1, HXM_OPENMEMORY, 0, &heap), 0);
    Insert(1, 0, "fresh");
    ASSERT_TRUE(SaveFile(host, hex[1], dir.path() + L"\\document.bin"));
    EXPECT_EQ(ReadAll(dir.path() + L"\\document.bin"), std::string("fresh\0", 6));
    EXPECT_TRUE(HexIsOpenedFile(hex[1], (dir.path() + L"\\document.bin").c_str()));

    // The drive and memory editors' Save As: a part or all of the data, the control stays.
    Overwrite(0, 0, "Z");
    // The numbers are an offset and a count. The data is now "Z12abc6789", and five bytes from
    // offset 2 are "2abc6".
    ASSERT_TRUE(SaveDataAs(host, hex[0], dir.path() + L"\\part.bin", 2, 5));
    ASSERT_TRUE(SaveDataAs(host, hex[0], dir.path() + L"\\all.bin"));
    EXPECT_EQ(ReadAll(dir.path() + L"\\part.bin"), "2abc6");
    EXPECT_EQ(ReadAll(dir.path() + L"\\all.bin"), "Z12abc6789");
    // SaveDataAs writes a copy only: the "Z" is still an unsaved change, and the control stays
    // with its own file.
    EXPECT_TRUE(Modified(0));
    EXPECT_TRUE(HexIsOpenedFile(hex[0], renamed.c_str()));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(SavingTest, OtherControlsAndVirtualCopiesKeepTheirBytes) {
    struct Case {
        const char* name;
        bool insert;  // a new file and an atomic replace; else in place
    };
    for (const Case c : {Case{"atomic replace", true}, Case{"in place", false}}) {
        SCOPED_TRACE(c.name);
        const std::string original = Pattern(64 * 1024);
        const std::wstring path = dir.WriteFile(c.insert ? L"shared1.bin" : L"shared2.bin", original);
        Open(0, path);
        // The second control spells the path otherwise, and pastes a reference to the file's own bytes.
        const std::wstring otherSpelling = dir.path() + L"\\.\\" + (c.insert ? L"SHARED1.BIN" : L"SHARED2.BIN");
        Open(1, otherSpelling);
        // The first 16 bytes of the second control now refer to bytes 1000 to 1015 of the very
        // file that the first control is about to save.
        ReplaceByReference(1, 0, 16, path, 1000);
        std::string shown = original;
        shown.replace(0, 16, original.substr(1000, 16));
        ASSERT_TRUE(Data(1) == shown);

        if (c.insert) Insert(0, 0, "++");
        // Destroys the bytes that the reference points at. In place it covers 1000 to 1063 of the
        // original; after the two inserted bytes it covers 998 to 1061. Both contain 1000 to 1015,
        // so the second control can only stay right if those bytes are kept for it before the
        // write.
        Overwrite(0, 1000, std::string(64, '#'));
        Overwrite(0, 30000, "!!!!");
        MessageBoxRecorder boxes;
        ASSERT_TRUE(SaveFile(host, hex[0], path));
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_TRUE(ReadAll(path) == Data(0));
        EXPECT_NE(ReadAll(path), original);
        EXPECT_TRUE(Data(1) == shown);  // the second control and its pasted reference as before
        // Its undo brings back the file's bytes as they were when it opened them.
        ASSERT_EQ(Send(1, HXM_UNDO), 1);
        EXPECT_TRUE(Data(1) == original);
        // Both controls drop their file, so the next case starts with nothing held.
        Send(0, HXM_OPENPATH, 0, L"\\\\.\\Heap");
        Send(1, HXM_OPENPATH, 0, L"\\\\.\\Heap");
    }
}

TEST_F(SavingTest, ProgressCanBeStoppedLeavingNoPartialTarget) {
    const std::string original = Pattern(3 * 1024 * 1024);
    const std::wstring path = dir.WriteFile(L"stopped.bin", original);
    Open(0, path);
    Insert(0, 0, "long");
    bool ownerDisabled = false;
    bool shown = false;
    // The hook receives the progress window during the save. What it sees is kept in the two flags
    // and checked after SaveFile returns, so a hook that is never called fails the test as well.
    SetSaveProgressForTests(true, [&](HWND window) {
        shown = true;
        ownerDisabled = !IsWindowEnabled(host);
        wchar_t text[16] = {};
        GetDlgItemTextW(window, IDCANCEL, text, 16);
        EXPECT_STREQ(text, L"Stop");
        EXPECT_TRUE(SaveWindowPng(window, ArtifactPath(L"saveprogress.png"), true));
        // Posted rather than sent, so that the hook returns first and the press arrives through
        // the message loop, like a click on the button.
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    MessageBoxRecorder boxes;
    EXPECT_FALSE(SaveFile(host, hex[0], path));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ownerDisabled);
    // The owner is disabled only while the save runs; left so, the host would take no more input.
    EXPECT_TRUE(IsWindowEnabled(host));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(L"was not saved"), std::wstring::npos);
    EXPECT_TRUE(ReadAll(path) == original);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::wstring>{L"stopped.bin"});
    EXPECT_TRUE(Modified(0));
}

TEST_F(SavingTest, TheSaveAsDialogAnswersTheChosenPath) {
    const std::wstring suggested = dir.path() + L"\\chosen.bin";
    {
        BoxCloser accept;  // presses OK: the suggested name is taken
        EXPECT_EQ(AskSaveAsPath(host, suggested), suggested);
        // Shows that a dialog really appeared, and that the path was not just handed back without
        // asking.
        EXPECT_FALSE(accept.captions.empty());
    }
    EXPECT_EQ(GetFileAttributesW(suggested.c_str()), INVALID_FILE_ATTRIBUTES);  // asking creates nothing
}

// ---- image drives

void WritePartitionTable(std::string& image) {
    // One partition of 512 sectors at sector 64.
    char* e = &image[446];
    // The first entry of the partition table starts at byte 446 of the sector. Within it, byte 4
    // is the type, byte 8 the first sector and byte 12 the number of sectors.
    e[4] = 0x07;
    const uint32_t lba = 64, sectors = 512;
    // Copied byte by byte because the field, at byte 454, is not aligned for a 32-bit write. The
    // table wants the low byte first, which is the order in memory on Windows.
    memcpy(e + 8, &lba, 4);
    memcpy(e + 12, &sectors, 4);
    // The two signature bytes that close the sector and mark it as holding a partition table.
    image[510] = char(0x55);
    image[511] = char(0xAA);
}

TEST_F(SavingTest, AnImageDrivePartitionSavesOnlyTheChangedSectors) {
    std::string image = Pattern(2 * 1024 * 1024);
    // Written over the pattern and before the image goes to disk, so the later comparisons with
    // image include the table.
    WritePartitionTable(image);
    const std::wstring imagePath = dir.WriteFile(L"drive.img", image);
    SetDiskConfig(DiskConfig{{{imagePath, 512}}, true});
    const std::wstring drive = L"\\\\.\\PhysicalDrive0";
    Open(0, drive);
    Open(1, imagePath);  // the same bytes through the image file itself
    Overwrite(0, 64 * 512 + 3, "XY");
    // Starts two bytes before the end of sector 100: "AB" falls there and "CD" in sector 101. With
    // the edit in sector 64, the save has three sectors to write.
    Overwrite(0, 100 * 512 + 510, "ABCD");  // across two sectors
    HexSelection selection{3, 0, 64 * 512, 64 * 512 + 9};
    Send(0, HXM_SETSEL, 1, &selection);

    {
        // Answers No to the confirmation. That one question is the only message: a refusal is not
        // reported as a failure.
        MessageBoxRecorder refuse(IDNO);
        EXPECT_FALSE(SaveDevice(host, hex[0], drive, L"Partition 1 in Drive 1"));
        ASSERT_EQ(refuse.texts.size(), 1u);
        EXPECT_TRUE(ReadAll(imagePath) == image);
        EXPECT_TRUE(Modified(0));
    }
    {
        // The second write fails: the first sector written is put back.
        SetSaveWriteFaultForTests(512, ERROR_WRITE_FAULT);
        MessageBoxRecorder failing(IDYES);
        EXPECT_FALSE(SaveDevice(host, hex[0], drive, L"Partition 1 in Drive 1"));
        // The confirmation first, then the report of the failure.
        ASSERT_EQ(failing.texts.size(), 2u);
        EXPECT_NE(failing.texts[1].find(L"were not saved"), std::wstring::npos) << Narrow(failing.texts[1]);
        EXPECT_TRUE(ReadAll(imagePath) == image);
        EXPECT_TRUE(Modified(0));
        SetSaveWriteFaultForTests(0, 0);
    }
    MessageBoxRecorder boxes(IDYES);
    ASSERT_TRUE(SaveDevice(host, hex[0], drive, L"Partition 1 in Drive 1"));
    ASSERT_EQ(boxes.texts.size(), 1u);  // the confirmation only
    EXPECT_NE(boxes.texts[0].find(L"Partition 1 in Drive 1"), std::wstring::npos);
    EXPECT_EQ(boxes.types[0] & MB_TYPEMASK, UINT(MB_YESNO));

    const std::string saved = ReadAll(imagePath);
    ASSERT_EQ(saved.size(), image.size());
    std::vector<size_t> changedSectors;
    // Compares sector by sector, so a stray change is reported with the number of its sector.
    for (size_t s = 0; s < image.size() / 512; ++s)
        if (saved.compare(s * 512, 512, image, s * 512, 512) != 0) changedSectors.push_back(s);
    EXPECT_EQ(changedSectors, (std::vector<size_t>{64, 100, 101}));
    std::string expected = image;
    expected.replace(64 * 512 + 3, 2, "XY");
    expected.replace(100 * 512 + 510, 4, "ABCD");
    EXPECT_TRUE(saved == expected);
    EXPECT_FALSE(Modified(0));
    EXPECT_TRUE(Data(0) == expected);
    HexSelection kept{};
    Send(0, HXM_GETSEL, 0, &kept);
    EXPECT_EQ(kept.start, 64u * 512);
    EXPECT_TRUE(Data(1) == image);  // the other control still shows what it opened
    // The fixture does not undo the drive setting in TearDown, so the test takes its image drive
    // away itself.
    SetDiskConfig({});
}

// ---- process memory

size_t Find(const std::vector<uint8_t>& bytes, const std::string& marker) {
    // Searches raw bytes, so zeros in the image do not stop it as they would a string search.
    const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    return at == bytes.end() ? std::string::npos : size_t(at - bytes.begin());
}

TEST_F(SavingTest, ChangesAreWrittenIntoAChildProcessAndReadBack) {
    ChildProcess child;
    ASSERT_TRUE(child.started);
    const DWORD pid = child.info.dwProcessId;
    ModuleImage module;
    ASSERT_EQ(FindProcessModule(pid, L"kiv_save_child.exe", module), 0u);
    ModuleImage none;
    EXPECT_EQ(FindProcessModule(pid, L"no-such-module.dll", none), DWORD(ERROR_NOT_FOUND));
    std::vector<uint8_t> image;
    ASSERT_EQ(ReadModuleImage(pid, module, image), 0u);
    ASSERT_EQ(image.size(), module.size);
    // A loaded module starts with the "MZ" of its file header, which shows that the read began at
    // the module's base.
    EXPECT_EQ(image[0], 'M');
    EXPECT_EQ(image[1], 'Z');
    const size_t writable = Find(image, "KIV-WRITABLE-DATA");
    const size_t readOnly = Find(image, "KIV-READONLY-DATA");
    ASSERT_NE(writable, std::string::npos);
    ASSERT_NE(readOnly, std::string::npos);

    // The block carries the module's address in the process, while offsets in the control count
    // from 0. A place found in image therefore serves as it is for Overwrite, and needs
    // module.base added to reach the process.
    HexDataBlock block{image.size(), HexSourceKind::Ram, 0, module.base, image.data()};
    ASSERT_EQ(Send(0, HXM_OPENMEMORY, 0, &block), 0);
    Overwrite(0, writable, "kiv-w");
    // This marker lies in a page the process itself may not write, so the save has to lift the
    // protection and then restore it.
    Overwrite(0, readOnly, "kiv-r");
    MessageBoxRecorder boxes;
    ASSERT_TRUE(SaveProcessMemory(host, hex[0], pid, module.base, module.size));
    EXPECT_TRUE(boxes.texts.empty()) << (boxes.texts.empty() ? "" : Narrow(boxes.texts[0]));

    HANDLE process = OpenProcess(PROCESS_VM_READ | PROCESS_QUERY_INFORMATION, FALSE, pid);
    ASSERT_NE(process, nullptr);
    // One byte more than the 17 that are read. It stays zero and ends the text for the
    // comparisons.
    char back[18] = {};
    SIZE_T got = 0;
    ASSERT_TRUE(ReadProcessMemory(process, reinterpret_cast<void*>(module.base + writable), back, 17, &got));
    // Five bytes were replaced and twelve kept, so the lower-case start runs into the old
    // capitals.
    EXPECT_STREQ(back, "kiv-wRITABLE-DATA");
    ASSERT_TRUE(ReadProcessMemory(process, reinterpret_cast<void*>(module.base + readOnly), back, 17, &got));
    EXPECT_STREQ(back, "kiv-rEADONLY-DATA");
    // The read-only page is read-only again.
    MEMORY_BASIC_INFORMATION region{};
    ASSERT_TRUE(VirtualQueryEx(process, reinterpret_cast<void*>(module.base + readOnly), &region, sizeof region));
    EXPECT_EQ(region.Protect & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE), 0u);
    CloseHandle(process);

    // The control shows a fresh copy: the changes, nothing left to save.
    EXPECT_FALSE(Modified(0));
    const std::string shown = Data(0);
    EXPECT_EQ(shown.substr(writable, 17), "kiv-wRITABLE-DATA");
    EXPECT_EQ(shown.substr(readOnly, 17), "kiv-rEADONLY-DATA");
}

TEST_F(SavingTest, AProcessThatIsGoneIsReported) {
    // The control is given a buffer of the test's own, so opening and editing need no process.
    // Only the save has to reach one.
    std::string bytes(64, 'm');
    HexDataBlock block{bytes.size(), HexSourceKind::Ram, 0, 0x10000, bytes.data()};
    ASSERT_EQ(Send(0, HXM_OPENMEMORY, 0, &block), 0);
    Overwrite(0, 0, "x");
    MessageBoxRecorder boxes;
    // An id that no running process is expected to have, so the save cannot open its target and
    // must say so.
    EXPECT_FALSE(SaveProcessMemory(host, hex[0], 0xFFFFFFF0, 0x10000, 64));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(L"was not saved"), std::wstring::npos);
    EXPECT_TRUE(Modified(0));
}

}  // namespace
