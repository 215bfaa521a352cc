// The device tree under Wine: its categories, drives and partitions (disk
// images stand in for drives), processes and recent files, and what
// selecting an item opens.
#include "disk.h"
#include "editors.h"
#include "editorview.h"
#include "gptfixture.h"
#include "fwids.h"
#include "hexctl.h"
#include "resource.h"
#include "shellfixture.h"
#include "volumefixtures.h"

#include <winioctl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// The label is copied into a zeroed buffer of 256 characters, so one longer than 255 comes back
// cut.
std::wstring ItemText(HWND tree, HTREEITEM item) {
    wchar_t text[256] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 256;
    TreeView_GetItem(tree, &tv);
    return text;
}

// Walks from the first child along its siblings, so the texts come in display order and
// grandchildren are left out. A parent without children gives an empty list.
std::vector<std::wstring> Children(HWND tree, HTREEITEM parent) {
    std::vector<std::wstring> texts;
    for (HTREEITEM it = TreeView_GetChild(tree, parent); it; it = TreeView_GetNextSibling(tree, it))
        texts.push_back(ItemText(tree, it));
    return texts;
}

// Finds the first direct child whose label starts with the prefix, matching case exactly; rfind
// with position 0 tests just the start of the label. Callers looking for a partition end the
// prefix with a space, so that "Partition 2 " does not match "Partition 20". Returns null when
// nothing matches, which some tests expect.
HTREEITEM Child(HWND tree, HTREEITEM parent, const std::wstring& prefix) {
    for (HTREEITEM it = TreeView_GetChild(tree, parent); it; it = TreeView_GetNextSibling(tree, it))
        if (ItemText(tree, it).rfind(prefix, 0) == 0) return it;
    return nullptr;
}

// An image with partition-table slots {type, first sector, sectors}, and one logical in an extended partition.
std::string Image(std::vector<std::array<uint32_t, 3>> slots, bool logical) {
    // 2 MiB is 4096 sectors of 512 bytes, so the slots a test passes have to end by sector 4095 to
    // lie inside the image.
    std::string image(2 * 1024 * 1024, '\0');
    // Writes one 16-byte entry of the table in the given sector: the type at byte 4, the first
    // sector at 8 and the count at 12. Slot 1 of sector 0, for example, begins at byte 446 + 16 =
    // 462. The boot flag and the cylinder fields stay zero.
    auto put = [&](size_t sector, size_t slot, uint32_t type, uint32_t lba, uint32_t count) {
        char* e = &image[sector * 512 + 446 + 16 * slot];
        e[4] = char(type);
        memcpy(e + 8, &lba, 4);
        memcpy(e + 12, &count, 4);
        // The signature is set along with an entry, so an image made without slots has none in
        // sector 0.
        image[sector * 512 + 510] = char(0x55);
        image[sector * 512 + 511] = char(0xAA);
    };
    // A table holds four entries. A fifth would begin at byte 510, on top of the signature.
    for (size_t i = 0; i < slots.size(); ++i) put(0, i, slots[i][0], slots[i][1], slots[i][2]);
    // The logical partition's own table goes into sector 1024, so it is found only if a slot
    // describes an extended partition starting there. Its start counts from that table: 32 means
    // sector 1024 + 32 = 1056 of the disk.
    if (logical) put(1024, 0, 0x83, 32, 500);
    return image;
}

// Fixture for a program whose physical drives are image files. The order matters: the image is
// written, the variables that name it are set, and only then does Start run the program. Tests
// that need more drives or variables set them up before they call StartWithDrives or
// StartWithImage.
class TreeTest : public ShellTest {
protected:
    void SetUp() override {}  // each test starts the program after laying out its drives
    void StartWithDrives(const std::string& image) { StartWithImage(dir.WriteFile(L"drive.img", image)); }
    void StartWithImage(const std::wstring& path) {
        // Drops the settings an earlier test left in the registry, so that the recent files list
        // starts empty.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES", path.c_str());
        // With this set, saving changes the image file itself; the GPT test reads its written byte
        // back from there.
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES_IN_PLACE", L"1");
        Start(L"");
    }
    void TearDown() override {
        // The base class goes first, so that the program is shut down before its drives are taken
        // from the disk layer.
        ShellTest::TearDown();
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES", nullptr);
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES_IN_PLACE", nullptr);
        SetDiskConfig({});  // the application handed the disk layer the images
    }
    HWND Tree() { return Frame().LeftView().Tree(); }
    // The categories by index are 0 recent files, 1 logical drives, 2 physical devices and 3
    // processes.
    HTREEITEM Category(int i) { return Frame().LeftView().Category(i); }
};

// Gives a free drive letter a type through Wine's mount manager, as Wine's
// drive settings do, and takes the letter away again with the object.
class WineDrive {
public:
    // Every failure on the way leaves ok() false instead of throwing, so a test has to check it
    // before it uses the drive.
    WineDrive(UINT type, const std::wstring& folder) {
        using UnixName = char*(CDECL*)(const wchar_t*);
        // Only Wine's kernel32 exports this function. On Windows the lookup gives null and the
        // object stays without a drive.
        auto unixName = reinterpret_cast<UnixName>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        if (!unixName) return;
        // The Unix path is allocated on the process heap and belongs to the caller, hence the
        // HeapFree at the end.
        char* mountPoint = unixName(folder.c_str());
        if (!mountPoint) return;
        // One bit per letter, with A as bit 0, so Y is tested as bit 24.
        const DWORD used = GetLogicalDrives();
        // Tries Y down to E and stops at the first free letter. Z is never tried. An object made
        // while another lives finds that one's letter in use and gets a lower one; if none is
        // free, letter_ stays 0 and nothing is defined.
        for (wchar_t c = L'y'; c > L'd' && !letter_; --c)
            if (!(used & (1u << (c - L'a')))) letter_ = c;
        if (letter_) ok_ = Define(type, mountPoint);
        HeapFree(GetProcessHeap(), 0, mountPoint);
    }
    ~WineDrive() {
        // Only a drive this object defined is removed; a letter whose definition failed is left
        // alone.
        if (ok_) Define(DRIVE_NO_ROOT_DIR, nullptr);
    }
    bool ok() const { return ok_; }
    // The drive as the tree names it, such as "P:".
    std::wstring Name() const { return std::wstring(1, wchar_t(towupper(letter_))) + L":"; }

private:
    // The mount manager's request (Wine's own control code 32 of 'm').
    struct Request {
        // The whole request in bytes, including the mount point text that follows the structure.
        ULONG size;
        ULONG type;
        ULONG fsType;
        DWORD serial;
        ULONGLONG unixDevice;
        WCHAR letter;
        // Offsets are counted from the start of the request. Those left at 0 stand for strings
        // that are not given.
        USHORT mountPointOffset;
        USHORT deviceOffset;
        USHORT labelOffset;
    };
    // Sends one request for letter_: with a mount point it defines the drive, and with null, as
    // the destructor calls it, it takes the drive away.
    bool Define(UINT type, const char* mountPoint) {
        // The vector is zero-filled, so the fields not set below are 0. The structure takes 32
        // bytes; a mount point "/tmp/x" adds 7 with its terminator, for a request of 39.
        std::vector<char> buffer(sizeof(Request) + (mountPoint ? strlen(mountPoint) + 1 : 0));
        auto* request = reinterpret_cast<Request*>(buffer.data());
        request->size = ULONG(buffer.size());
        request->type = type;
        request->letter = letter_;
        if (mountPoint) {
            request->mountPointOffset = sizeof(Request);
            strcpy(buffer.data() + sizeof(Request), mountPoint);
        }
        HANDLE manager = CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (manager == INVALID_HANDLE_VALUE) return false;
        DWORD returned = 0;
        // The access bits are part of the code's value and also demand a handle opened for both
        // reading and writing, as above.
        const DWORD defineUnixDrive = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
        const BOOL done = DeviceIoControl(manager, defineUnixDrive, buffer.data(), DWORD(buffer.size()), nullptr, 0,
                                          &returned, nullptr);
        CloseHandle(manager);
        return done != FALSE;
    }

    // Stays 0 until a free letter is found.
    wchar_t letter_ = 0;
    // Set only after the mount manager accepted the drive; the destructor relies on it.
    bool ok_ = false;
};

TEST_F(TreeTest, RemovableAndCdDrivesComeBeforeTheHardDrives) {
    // Both drives must exist before the program starts and fills its tree. The removable one is
    // made first and so gets the higher letter, which the order check below depends on.
    WineDrive removable(DRIVE_REMOVABLE, dir.path());
    ASSERT_TRUE(removable.ok()) << "the mount manager took no drive";
    WineDrive cd(DRIVE_CDROM, dir.path());
    ASSERT_TRUE(cd.ok()) << "the mount manager took no drive";
    // Confirms that the system itself reports the two types, so that a later failure points at the
    // tree and not at the setup.
    ASSERT_EQ(GetDriveTypeW((removable.Name() + L"\\").c_str()), UINT(DRIVE_REMOVABLE));
    ASSERT_EQ(GetDriveTypeW((cd.Name() + L"\\").c_str()), UINT(DRIVE_CDROM));
    StartWithDrives(Image({{0x07, 64, 512}}, false));

    const std::vector<std::wstring> physical = Children(Tree(), Category(2));
    const std::vector<std::wstring> logical = Children(Tree(), Category(1));
    // The cd letter was taken after the removable one, so it comes first in the system's order.
    const std::wstring cdText = cd.Name() + L"  CDROM Drive", removableText = removable.Name() + L"  Floppy Drive";
    ASSERT_GE(physical.size(), 3u);
    // Gives the position of a text, or the list's size when it is absent, so comparing with the
    // size is a test for presence.
    auto at = [&](const std::vector<std::wstring>& list, const std::wstring& text) {
        return std::find(list.begin(), list.end(), text) - list.begin();
    };
    const auto firstHardDrive = at(physical, L"Hard Drive 1");
    ASSERT_LT(firstHardDrive, ptrdiff_t(physical.size()));
    // This and the next check also prove that both drives are listed: a missing one would have the
    // list's size as its position, which is not below the position it is compared with.
    EXPECT_LT(at(physical, cdText), at(physical, removableText));
    EXPECT_LT(at(physical, removableText), firstHardDrive);
    // From the first hard drive on, nothing but hard drives may follow.
    for (size_t i = size_t(firstHardDrive); i < physical.size(); ++i)
        EXPECT_EQ(physical[i].rfind(L"Hard Drive ", 0), 0u) << Narrow(physical[i]);
    // Only removable, CD and unknown drives come before the hard drives.
    for (ptrdiff_t i = 0; i < firstHardDrive; ++i) {
        const std::wstring& text = physical[size_t(i)];
        const bool listedHere = text.find(L"  Floppy Drive") != std::wstring::npos ||
                                text.find(L"  CDROM Drive") != std::wstring::npos ||
                                text.find(L"  Unknown Drive") != std::wstring::npos;
        EXPECT_TRUE(listedHere) << Narrow(text);
    }
    // Both are logical drives too.
    EXPECT_NE(at(logical, cdText), ptrdiff_t(logical.size()));
    EXPECT_NE(at(logical, removableText), ptrdiff_t(logical.size()));
}

TEST_F(TreeTest, PartitionsShowTheSystemsNumbers) {
    // Slot 0 is an NTFS partition, slot 1 an extended one at sector 1024, where Image puts the
    // logical partition's table.
    StartWithDrives(Image({{0x07, 64, 512}, {0x0F, 1024, 2048}}, true));
    // The categories are siblings, so the children of the parent of any one of them are the full
    // set.
    const std::vector<std::wstring> categories = Children(Tree(), TreeView_GetParent(Tree(), Category(0)));
    EXPECT_EQ(categories, (std::vector<std::wstring>{L"Recent Files", L"Logical Drives", L"Physical Devices",
                                                     L"Availible Processes"}));
    HTREEITEM drive = Child(Tree(), Category(2), L"Hard Drive 1");
    ASSERT_NE(drive, nullptr);
    // The extended partition gets no item of its own. Its logical partition is number 5 although
    // just two slots are used, since 1 to 4 belong to the four slots of the main table.
    EXPECT_EQ(Children(Tree(), drive), (std::vector<std::wstring>{L"Partition 1 NTFS", L"Partition 5 Linux Extended2"}));
    EXPECT_EQ(Child(Tree(), Category(2), L"Hard Drive 2"), nullptr);  // probing stops at the first gap
    for (const std::wstring& text : Children(Tree(), Category(1))) EXPECT_EQ(text[1], L':') << Narrow(text);
}

TEST_F(TreeTest, VolumeImagesAreListedAsFixedLogicalDrives) {
    // The letter is given in lower case on purpose: the tree has to show it as "K:". The variable
    // is needed only while the program starts and is cleared right after, so later tests do not
    // inherit the volume.
    SetEnvironmentVariableW(L"KIV_VOLUME_IMAGES", (L"k=" + VolumeFixture("ntfs.img")).c_str());
    StartWithDrives(Image({{0x07, 64, 512}}, false));
    SetEnvironmentVariableW(L"KIV_VOLUME_IMAGES", nullptr);
    const std::vector<std::wstring> logical = Children(Tree(), Category(1));
    EXPECT_NE(std::find(logical.begin(), logical.end(), L"K:  Hard Drive"), logical.end());
    // The strict comparison also rules out a letter listed twice.
    for (size_t i = 1; i < logical.size(); ++i) EXPECT_LT(logical[i - 1][0], logical[i][0]);  // in letter order
    EXPECT_EQ(Child(Tree(), Category(2), L"K:"), nullptr);  // fixed drives are no physical devices

    TreeView_SelectItem(Tree(), Child(Tree(), Category(1), L"K:"));
    // Pumping lets work that the selection posted run before the document is looked at.
    PumpMessages();
    ASSERT_NE(Doc().Current(), nullptr);
    EXPECT_EQ(Doc().GetEntryName(), L"DISK: K:");
    EXPECT_EQ(Doc().GetEntryPath(), L"\\\\.\\K:");
    auto* editor = dynamic_cast<CEditorView*>(Frame().GetActiveView());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->hex(), nullptr);
    uint64_t size = 0;
    // The control stores a 64-bit size through the pointer, so the variable must have that width.
    SendMessageW(editor->hex(), HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    // 16 MiB, the length of the volume image and not that of the 2 MiB drive image.
    EXPECT_EQ(size, 16u << 20);
}

TEST_F(TreeTest, SelectingAPartitionOpensIt) {
    StartWithDrives(Image({{0x07, 64, 512}, {0x0B, 1024, 512}}, false));
    HTREEITEM partition = Child(Tree(), Child(Tree(), Category(2), L"Hard Drive 1"), L"Partition 2 ");
    ASSERT_NE(partition, nullptr);
    TreeView_SelectItem(Tree(), partition);
    PumpMessages();
    ASSERT_NE(Doc().Current(), nullptr);
    EXPECT_EQ(Doc().GetEntryName(), L"HDD: 1 PART: 2");
    // The name counts drives from 1 while the device path counts from 0, so "HDD: 1" is
    // PhysicalDrive0. The partition keeps the number shown in the tree.
    EXPECT_EQ(Doc().GetEntryPath(), L"\\\\.\\PhysicalDrive0");
    EXPECT_EQ(Doc().GetEntryNumber(), 0);
    EXPECT_EQ(Doc().GetEntryPart(), 2);

    // Runs the command on the item directly, without a menu. The properties then become the
    // current entry, under a name written without spaces after the colons.
    Frame().LeftView().RunOnItem(partition, ID_TREE_PROPERTIES);
    PumpMessages();
    EXPECT_EQ(Doc().GetEntryName(), L"PROPERTIES: HDD:1 PART:2");
}

TEST_F(TreeTest, GptPartitionsAreListedOpenedAndSavedAsMbrOnes) {
    // The test saves into the image, so it works on a copy and keeps the fixture's bytes as the
    // reference for the comparison below.
    const std::wstring image = CopyGptImage(dir.path(), 512);
    ASSERT_FALSE(image.empty());
    const std::string before = VolumeFixtureText("gpt512.img");
    ASSERT_EQ(before.size(), 4u << 20);
    // The expected values come from the list kept with the fixture. It is indexed from 0, so
    // listed[2] is partition 3.
    const std::vector<GptListed> listed = ReadGptList(512);
    ASSERT_EQ(listed.size(), 4u);
    StartWithImage(image);
    HTREEITEM drive = Child(Tree(), Category(2), L"Hard Drive 1");
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(Children(Tree(), drive),
              (std::vector<std::wstring>{L"Partition 1 EFI System", L"Partition 2 Microsoft basic data",
                                         L"Partition 3 Linux filesystem", L"Partition 4 Linux swap"}));

    HTREEITEM third = Child(Tree(), drive, L"Partition 3 ");
    ASSERT_NE(third, nullptr);
    TreeView_SelectItem(Tree(), third);
    PumpMessages();
    EXPECT_EQ(Doc().GetEntryName(), L"HDD: 1 PART: 3");
    auto* editor = dynamic_cast<CDriveEditor*>(Frame().GetActiveView());
    ASSERT_NE(editor, nullptr);
    // The list gives sectors, the editor gives bytes counted from the start of the disk.
    const uint64_t start = listed[2].first * 512;
    EXPECT_EQ(editor->partitionRange().mode, 3u);
    EXPECT_EQ(editor->partitionRange().start, start);
    // Both ends are inclusive. Sectors 10 to 19, for example, would be bytes 5120 to (19 + 1) *
    // 512 - 1 = 10239.
    EXPECT_EQ(editor->partitionRange().end, (listed[2].last + 1) * 512 - 1);
    // The two messages store values of different widths through the pointer: 64 bits for the top
    // offset, 16 for the bytes per line.
    uint64_t top = 0;
    uint16_t perLine = 0;
    SendMessageW(editor->hex(), HXM_GETTOP, 0, reinterpret_cast<LPARAM>(&top));
    SendMessageW(editor->hex(), HXM_GETLINEBYTES, 0, reinterpret_cast<LPARAM>(&perLine));
    EXPECT_LE(top, start);  // the line that holds the partition's first byte
    EXPECT_GT(top + perLine, start);

    uint8_t typed = 0xA5;
    // Changes one byte at start + 7, an offset on the whole disk. Not being on a sector boundary,
    // it makes the save keep the sector's other bytes.
    HexDataBlock block{1, HexSourceKind::Memory, 0, start + 7, &typed};
    ASSERT_EQ(SendMessageW(editor->hex(), HXM_WRITE, 0, reinterpret_cast<LPARAM>(&block)), 0);
    {
        // The recorder has to exist before the command runs, since saving asks first. It answers
        // yes, and the block ends its life once the question is checked.
        MessageBoxRecorder yes(IDYES);
        Command(ID_FILE_SAVE);
        ASSERT_EQ(yes.texts.size(), 1u);
        EXPECT_NE(yes.texts[0].find(L"Partition 3 in Drive 1"), std::wstring::npos) << Narrow(yes.texts[0]);
    }
    std::string expected = before;
    expected[size_t(start + 7)] = char(typed);
    std::string after(before.size(), '\0');
    // Sharing for writing as well lets this open succeed while the program still holds the image
    // open for writing.
    HANDLE file = CreateFileW(image.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD got = 0;
    ReadFile(file, after.data(), DWORD(after.size()), &got, nullptr);
    CloseHandle(file);
    // A shorter image would show here; bytes beyond the old length are not read.
    EXPECT_EQ(got, after.size());
    // A plain comparison keeps 4 MiB of bytes out of the failure message.
    EXPECT_TRUE(after == expected);  // that one byte of that sector, nothing else

    Frame().LeftView().RunOnItem(third, ID_TREE_PROPERTIES);
    PumpMessages();
    EXPECT_EQ(Doc().GetEntryName(), L"PROPERTIES: HDD:1 PART:3");
}

TEST_F(TreeTest, ADamagedGptListsTheDriveWithoutPartitions) {
    const std::wstring image = CopyGptImage(dir.path(), 512);
    // The main header and its backup are both damaged, so neither copy is left to list partitions
    // from.
    ASSERT_TRUE(DamageBothGptHeaders(image, 512));
    StartWithImage(image);
    HTREEITEM drive = Child(Tree(), Category(2), L"Hard Drive 1");
    ASSERT_NE(drive, nullptr);
    EXPECT_TRUE(Children(Tree(), drive).empty());
    TreeView_SelectItem(Tree(), drive);
    PumpMessages();
    // The drive can still be opened as a whole, and its name then has no partition part.
    EXPECT_EQ(Doc().GetEntryName(), L"HDD: 1");
}

TEST_F(TreeTest, AModuleOpensItsProcessMemory) {
    StartWithDrives(Image({{0x07, 64, 512}}, false));
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring name = wcsrchr(exe, L'\\') + 1;
    // Child matches case exactly, so the name is lowered to the form in which the tree shows
    // processes.
    CharLowerBuffW(name.data(), DWORD(name.size()));
    // The first match is taken. A second running process of the same program could come before
    // this one, and the check of the process id below would then fail.
    HTREEITEM process = Child(Tree(), Category(3), name);
    ASSERT_NE(process, nullptr) << Narrow(name);
    TreeView_SelectItem(Tree(), process);
    PumpMessages();
    EXPECT_EQ(Doc().EntryCount(), 0u);  // a process item itself opens nothing
    HTREEITEM module = TreeView_GetChild(Tree(), process);
    ASSERT_NE(module, nullptr);
    TreeView_SelectItem(Tree(), module);
    PumpMessages();
    // Only the start of the name, with this process's id, is checked; which module comes first is
    // left open.
    EXPECT_EQ(Doc().GetEntryName().rfind(L"PID: " + std::to_wstring(GetCurrentProcessId()) + L"/", 0), 0u);
    // A module is no file: its bare name would open (and once created) a
    // file of that name in the current folder.
    EXPECT_TRUE(Children(Tree(), Category(0)).empty());
}

TEST_F(TreeTest, ARecentFileGoneSinceIsReportedAndNotMadeAgain) {
    StartWithDrives(Image({{0x07, 64, 512}}, false));
    const std::wstring gone = dir.WriteFile(L"gone.bin");
    ASSERT_TRUE(Open(gone));
    // Closing leaves the file in the recent list but no longer open, so the file can be deleted
    // and the item selected afresh.
    Command(ID_FILE_CLOSE);
    ASSERT_TRUE(DeleteFileW(gone.c_str()));
    HTREEITEM item = Child(Tree(), Category(0), L"gone.bin");
    ASSERT_NE(item, nullptr);
    MessageBoxRecorder boxes;
    TreeView_SelectItem(Tree(), item);
    PumpMessages();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"Cannot open \"" + gone + L"\".\n" + SystemErrorText(ERROR_FILE_NOT_FOUND));
    // No attributes means no file: the attempt to open it must not have created an empty one.
    EXPECT_EQ(GetFileAttributesW(gone.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Doc().EntryCount(), 0u);
}

TEST_F(TreeTest, RecentFilesIgnoreCaseAndRenumberAfterDeleteAndExit) {
    StartWithDrives(Image({{0x07, 64, 512}}, false));
    std::wstring a = dir.WriteFile(L"a.bin"), b = dir.WriteFile(L"b.bin"), c = dir.WriteFile(L"c.bin");
    ASSERT_TRUE(Open(a));
    std::wstring upper = a;
    // The same path in capitals names the same file. Opening it must add no second item, and the
    // first spelling stays in the list.
    CharUpperBuffW(upper.data(), DWORD(upper.size()));
    Open(upper);
    ASSERT_TRUE(Open(b));
    ASSERT_TRUE(Open(c));
    EXPECT_EQ(Children(Tree(), Category(0)), (std::vector<std::wstring>{L"a.bin", L"b.bin", L"c.bin"}));

    // Removing the first of three moves c.bin from the third place to the second. A position kept
    // from before would now open the wrong file or none.
    Frame().LeftView().RunOnItem(Child(Tree(), Category(0), L"a.bin"), ID_TREE_DELETE);
    EXPECT_EQ(Children(Tree(), Category(0)), (std::vector<std::wstring>{L"b.bin", L"c.bin"}));
    // Opening from the list uses the item's position in it.
    TreeView_SelectItem(Tree(), Child(Tree(), Category(0), L"c.bin"));
    PumpMessages();
    EXPECT_EQ(Doc().GetEntryPath(), c);
    // The list is read from the registry after the window has closed, since the exit writes it.
    SendMessageW(Frame().hwnd(), WM_CLOSE, 0, 0);
    PumpMessages();
    CProfile profile(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
    EXPECT_EQ(profile.GetString(L"file list", L"file1"), b);
    EXPECT_EQ(profile.GetString(L"file list", L"file2"), c);
    // The default comes back because the third value is gone. If the exit wrote just the two
    // remaining names, an old file3 could survive.
    EXPECT_EQ(profile.GetString(L"file list", L"file3", L"none"), L"none");
    // The editors' own values in the section outlive the exit (the files
    // opened by path keep their place under index 0).
    EXPECT_TRUE(profile.HasValue(L"file list", L"sr0.fvo"));
}

}  // namespace
