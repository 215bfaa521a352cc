// The partition-type table and the property views' label lists.
#include "parttypes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Turns a partition type number into display text from two separate constant tables. The full
// table gives a short and a long name; an index built at compile time maps the type byte straight
// to its row, so that lookup needs no search. The smaller label table has its own wording for the
// property pages and the partition bar and is scanned row by row. Compile-time checks tie the full
// table to its index and to the buffer sizes in the header, so a table edit that breaks either
// stops the build. Nothing here changes at run time, so calls may come in any order.
struct TypeRow {
    uint8_t type;
    std::string_view shortName;
    std::string_view longName;
};

// In type order. The texts are the ones users and reports have always seen, spelling
// included. 0x4C is Oberon's type; 0x4F and 0x50 name it too.
constexpr TypeRow kTypeRows[] = {
    {0x00, "Empty", "Empty partition-table entry"},
    {0x01, "FAT12", "DOS FAT12 partition-table entry"},
    {0x02, "XENIX/root", "XENIX /root file system"},
    {0x03, "XENIX/usr", "XENIX /usr file system"},
    {0x04, "FAT16", "DOS FAT16 up to 32 MB file system"},
    {0x05, "DOS 3.3+", "DOS 3.3+ extended partition"},
    {0x06, "DOS 3.31+", "Old type DOS 3.31+ FAT16 over 32 MB file system"},
    {0x07, "NTFS", "Windows NTFS partition"},
    {0x08, "OS/2 v1.0-1.3", "OS/2 v1.0-1.3, AIX bootable partition, SplitDrive"},
    {0x09, "AIX", "AIX data partition"},
    {0x0A, "OS/2 Boot", "OS/2 Boot Manager"},
    {0x0B, "FAT32", "Windows 95+ FAT32"},
    {0x0C, "FAT32+", "Windows 95+ FAT32 (using LBA-mode INT 13 extensions)"},
    {0x0E, "FAT16", "DOS FAT16 (over 32 MB, using INT 13 extensions)"},
    {0x0F, "Extended", "Extended partition (using INT 13 extensions)"},
    {0x11, "Hidden FAT12", "Hidden FAT12 partiton"},
    {0x12, "COMPAQ", "COMPAQ configuration partition"},
    {0x14, "Hidden FAT16", "Hidden FAT16 (up to 32MB)"},
    {0x16, "Hidden FAT16", "Hidden FAT-16, 'BigDOS' (over 32MB)"},
    {0x17, "Hidden NTFS", "Hidden NTFS partition"},
    {0x18, "AST", "AST Windows swapfile"},
    {0x1B, "Hidden FAT32", "Hidden Windows 95 FAT32 partition"},
    {0x1C, "Hidden FAT32 int13", "Hidden Windows 95 FAT32 partition (using LBA-mode INT 13 extensions)"},
    {0x1E, "Hidden VFAT", "Hidden LBA VFAT partition"},
    {0x24, "NEC DOS 3.x", "NEC DOS 3.x partition"},
    {0x35, "OS/2 JFS", "OS/2 JFS"},
    {0x38, "THEOS V3", "THEOS V3 2gb partition"},
    {0x39, "Plan 9; THEOS V4", "Plan 9; THEOS V4 spanned partition"},
    {0x3A, "THEOS V4", "THEOS V4 4gb partition"},
    {0x3B, "THEOS V4 extended", "THEOS V4 extended partition"},
    {0x3C, "PartitionMagic", "PartitionMagic recovery partition"},
    {0x3D, "Hidden Novell", "Hidden Novell Netware"},
    {0x40, "Venix 286", "Venix 286 partition"},
    {0x41, "Linux Minix", "Linux Minix (sharing disk with DRDOS); Power PC Reference platform boot; Personal RISC boot"},
    {0x42, "Linux Swap", "Linux Swap (sharing disk with DRDOS); Secure File System"},
    {0x43, "Linux native", "Linux native (sharing disk with DRDOS)"},
    {0x45, "Boot Manager", "Boot-US Boot Manager; Priam"},
    {0x4C, "Oberon", "Oberon partition"},
    {0x4D, "QNX 4.2 Primary", "QNX 4.2 Primary partition"},
    {0x4E, "QNX 4.2 Secondary", "QNX 4.2 Secondary"},
    {0x4F, "QNX 4.2 Tertiary", "QNX 4.2 Tertiary, Oberon partition"},
    {0x50, "OnTrack Disk Manager", "OnTrack Disk Manager; Lynx RTOS; Oberon, read-only partition"},
    {0x51, "Novell Netware", "OnTrack Disk Manager; Novell Netware"},
    {0x52, "CP/M", "CP/M; Microport SysV/AT"},
    {0x53, "Disk Manager 6.0", "Disk Manager 6.0 partition"},
    {0x54, "Disk Manager 6.0 DDO", "Disk Manager 6.0 Dynamic Drive Overlay"},
    {0x55, "EZ-Drive", "EZ-Drive"},
    {0x56, "Golden Bow", "Golden Bow VFeature"},
    {0x57, "DrivePro", "DrivePro"},
    {0x5C, "Priam EDisk", "Priam EDisk"},
    {0x61, "SpeedStor", "SpeedStor"},
    {0x63, "UNIX System V", "UNIX System V (SCO, ISC Unix, UnixWare, ...); Mach; GNU Hurd"},
    {0x64, "PC-ARMOUR; Novell Netware 2.x", "PC-ARMOUR; Novell Netware 2.x"},
    {0x65, "Novell Netware 3.x or 4.x", "Novell Netware 3.x or 4.x"},
    {0x66, "Novell Netware", "Novell Netware"},
    {0x67, "Novell Netware", "Novell Netware"},
    {0x68, "Novell Netware", "Novell Netware"},
    {0x69, "Novell Netware", "Novell Netware"},
    {0x70, "DiskSecure Multi-Boot", "DiskSecure Multi-Boot"},
    {0x74, "Scramdisk", "Scramdisk"},
    {0x75, "PC/IX", "PC/IX"},
    {0x78, "XOSL multiboot loader", "XOSL multiboot loader"},
    {0x80, "Linux Minix", "Linux Minix 1.1 - 1.4a"},
    {0x81, "Linux partition", "Linux partition"},
    {0x82, "Linux Swap", "Linux Swap partition or Solaris (Unix)"},
    {0x83, "Linux Extended2", "Linux native file system (ext2fs/xiafs)"},
    {0x84, "Hidden OS/2", "OS/2 hidden partition; hibernation partition"},
    {0x85, "Linux EXT", "Linux EXT"},
    {0x86, "FAT16", "FAT16 volume/stripe set (Windows NT)"},
    {0x87, "HPFS", "HPFS fault-tolerant mirrored partition, NTFS volume/stripe set"},
    {0x8B, "NT FAT-32", "NT FAT-32 (up to 2048GB) volume set"},
    {0x8C, "NT FAT-32", "NT FAT-32 (up to 2048GB) LBA volume set"},
    {0x8E, "Linux Logical Volume Manager partition", "Linux Logical Volume Manager partition"},
    {0x93, "Hidden Linux", "Amoeba file system; hidden Linux file system"},
    {0x94, "Amoeba bad block", "Amoeba bad block table"},
    {0x9F, "BSD/OS", "BSD/OS"},
    {0xA0, "Hibernation partition", "Hibernation partition"},
    {0xA1, "Hibernation partition", "Hibernation partition"},
    {0xA5, "BSD/386", "BSD/386; FreeBSD/NetBSD/386BSD"},
    {0xA6, "OpenBSD", "OpenBSD"},
    {0xA7, "NetBSD", "NetBSD"},
    {0xAA, "FAT-12", "Olivetti FAT-12 service partition"},
    {0xB7, "BSDI", "BSDI BSD/386 file system"},
    {0xB8, "BSDI Swap", "BSDI BSD/386 swap"},
    {0xBE, "Solaris Boot", "Solaris boot partition"},
    {0xC0, "DR-DOS/Novell", "DR-DOS/Novell DOS secured partition"},
    {0xC1, "DR-DOS/secured", "DRDOS/secured (FAT-12)"},
    {0xC6, "Corrupted FAT16", "Corrupted FAT16 volume/stripe set (Windows NT)"},
    {0xC7, "Corrupted NTFS", "Corrupted NTFS volume/stripe set"},
    {0xD8, "CP/M-86", "CP/M-86"},
    {0xDB, "CP/M", "CP/M; Concurrent CP/M; Concurrent DOS; CTOS"},
    {0xDF, "BootIt", "BootIt"},
    {0xE1, "SpeedStor FAT-12", "SpeedStor FAT-12 extended"},
    {0xE3, "SpeedStor", "SpeedStor partition"},
    {0xE4, "SpeedStor FAT-16", "SpeedStor FAT-16 extended"},
    {0xEB, "BeOS", "BeOS partition"},
    {0xF1, "SpeedStor", "SpeedStor"},
    {0xF2, "DOS 3.3+ secondary", "DOS 3.3+ secondary partition"},
    {0xF4, "SpeedStor large", "SpeedStor large partition"},
    {0xFB, "VMWare", "VMWare file system"},
    {0xFC, "VMWare Swap", "VMWare Swap partition"},
    {0xFD, "Linux RAID", "Linux RAID partition"},
    {0xFE, "PS/2 IML", "PS/2 IML partition; SpeedStor; LANstep"},
    {0xFF, "Bad Blocks Table", "BBT (Bad Blocks Table)"},
};

// The fallback pair for a number with no row in the full table. Its lengths are part of the buffer
// size checks below, because the copying function writes these texts too.
constexpr PartitionTypeNames kUnknown{"Unknown", "Unknown Partition Type"};

// Row number + 1 for each type byte, 0 where there is no row.
constexpr std::array<uint8_t, 256> kRowOfType = [] {
    // The array starts zeroed and zero has to mean "no row", so positions are stored one higher
    // than they are. Type 0x00 sits at position 0 and stores 1; 0x0D has no row and stays 0; 0x0E,
    // at position 13, stores 14. Whoever reads the index must subtract the 1 again.
    std::array<uint8_t, 256> index{};
    for (size_t i = 0; i < std::size(kTypeRows); ++i) index[kTypeRows[i].type] = uint8_t(i + 1);
    return index;
}();

// Compares each row with the one before it; using >= rejects a repeated type as well as one out of
// order. A repeat would otherwise go unnoticed, since the later row would overwrite the earlier
// one's index entry and leave the earlier names unreachable.
constexpr bool RowsAscend() {
    for (size_t i = 1; i < std::size(kTypeRows); ++i)
        if (kTypeRows[i - 1].type >= kTypeRows[i].type) return false;
    return true;
}
static_assert(RowsAscend(), "one row per type, in type order");
// The index stores the row position plus 1 in a byte. This limit keeps the largest stored value at
// 254; at 256 the cast would wrap to 0 and the row would read as missing.
static_assert(std::size(kTypeRows) < 255, "row numbers must fit the byte index");

// Takes a pointer to member so that one loop can measure either text column. The result counts
// characters without a terminator, which is why the checks below add 1.
constexpr size_t LongestName(std::string_view TypeRow::*column) {
    size_t longest = 0;
    for (const TypeRow& row : kTypeRows) longest = std::max(longest, (row.*column).size());
    return longest;
}
// The header's buffer sizes are what callers allocate; they must track the table.
static_assert(kPartitionShortNameSize ==
              std::max(LongestName(&TypeRow::shortName), kUnknown.shortName.size()) + 1);
// The longest long name is that of type 0x41 with 91 characters, so the size must be 92. The test
// is for equality, so shortening that text breaks the build just as lengthening it does, and the
// header constant has to change along with the table.
static_assert(kPartitionLongNameSize ==
              std::max(LongestName(&TypeRow::longName), kUnknown.longName.size()) + 1);

// One row carries both labels of a type, so the property pages and the bar cover exactly the same
// types even where their words differ.
struct LabelRow {
    uint8_t type;
    std::string_view property;
    std::string_view bar;
};

// The property pages were written with their own, shorter vocabulary; it is kept
// as users know it ("Henix 2" included), apart from the full table.
constexpr LabelRow kLabelRows[] = {
    {0x00, "Unused", "Unused"},
    {0x01, "FAT12", "FAT12"},
    {0x02, "Xenix 1", "Xenix1"},
    {0x03, "Henix 2", "Xenix1"},
    {0x04, "FAT16", "FAT16"},
    {0x06, "MS_DOS Huge", "Huge"},
    {0x07, "NTFS", "NTFS"},
    {0x0B, "FAT32", "FAT32"},
    {0x41, "- PowerPC", "PC Power"},
    {0x63, "Unix", "Unix"},
    {0x82, "Linux Swap", "Swap Linux"},
    {0x83, "Linux Ext2", "Ext2 Linux"},
    {0xC0, "- NTFT", "NTFT"},
};

// Compares the full 32-bit number, so 0x107 does not match the row for 0x07. The result points
// into the constant table and stays valid; null means the type has no label, which callers must
// check before using it.
const LabelRow* FindLabels(uint32_t type) {
    for (const LabelRow& row : kLabelRows)
        if (row.type == type) return &row;
    return nullptr;
}

// A view's size leaves out the terminator, so it is written separately, and the buffer needs
// name.size() + 1 chars. There is no length argument: the caller's buffer must have the header's
// size for that column, which the checks above keep large enough for every name.
void CopyName(std::string_view name, char* buffer) {
    memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
}

}  // namespace

PartitionTypeNames GetPartitionTypeNames(uint32_t type) {
    // The range test has to come first, because it keeps larger numbers from indexing past the 256
    // entries. It also means 0x107 is reported as unknown instead of being cut down to 0x07.
    if (type >= kRowOfType.size() || kRowOfType[type] == 0) return kUnknown;
    const TypeRow& row = kTypeRows[kRowOfType[type] - 1];
    return {row.shortName, row.longName};
}

// A null shortName turns the call into a no-op, leaving longName untouched. Otherwise both buffers
// are written, so longName must be valid too. A type without a row still fills them, with the
// fallback names.
void GetPartitionTypeName(uint32_t type, char* shortName, char* longName) {
    if (!shortName) return;
    const PartitionTypeNames names = GetPartitionTypeNames(type);
    CopyName(names.shortName, shortName);
    CopyName(names.longName, longName);
}

// An empty result means "no label", not "unused slot": type 0x00 returns "Unused", while 0x05
// returns nothing although the full table names it. The empty view has a null data pointer, so
// check its size before passing it on as a C string.
std::string_view PartitionPropertyLabel(uint32_t type) {
    const LabelRow* row = FindLabels(type);
    return row ? row->property : std::string_view();
}

// Uses the same row as the property label but the other column: 0x82 is "Swap Linux" here and
// "Linux Swap" there.
std::string_view PartitionBarLabel(uint32_t type) {
    const LabelRow* row = FindLabels(type);
    return row ? row->bar : std::string_view();
}
