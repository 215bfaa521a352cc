// Partition-type names: every row of the table, the fallback, the C-buffer contract and the labels.
#include "parttypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace {

// A known partition type and the two texts it must give. The tests below use these rows twice
// over: as expected results, and as the list of types that must not reach the fallback.
struct TypeCase {
    uint32_t type;
    const char* shortName;
    const char* longName;
};

// Expected names, written out here independently of the code under test. Texts are compared
// character for character, so a name changed in the program has to be changed here too, and a
// longer one may also move the buffer sizes checked further down. Types missing between the rows,
// such as 0x0D or 0x10, are left out on purpose: they must give the fallback names. No test
// depends on the order of the rows.
const TypeCase kTable[] = {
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

// Checks one type through both interfaces, the C buffers and the returned struct, so the two
// cannot drift apart unnoticed. The EXPECT macros let the remaining comparisons run after a
// failure, and the caller's SCOPED_TRACE tells which type it was.
void ExpectNames(uint32_t type, const char* shortName, const char* longName) {
    // The buffers have exactly the published sizes, because the call gets no length argument: the
    // caller must supply this much room whatever the type is.
    char shortBuf[kPartitionShortNameSize];
    char longBuf[kPartitionLongNameSize];
    GetPartitionTypeName(type, shortBuf, longBuf);
    EXPECT_STREQ(shortBuf, shortName);
    EXPECT_STREQ(longBuf, longName);
    const PartitionTypeNames names = GetPartitionTypeNames(type);
    // EXPECT_EQ on two char pointers would compare addresses, not text. The struct's members
    // therefore have to be of a type that compares by content for this check to mean anything.
    EXPECT_EQ(names.shortName, shortName);
    EXPECT_EQ(names.longName, longName);
}

// Walks the table row by row. A wrong name is reported together with its type, which the trace
// prints in decimal, so 0x41 shows up as 65.
TEST(PartitionTypeTable, EveryRowGivesItsNames) {
    // Guards against a row being lost from or added to the expectations without notice. Whoever
    // adds a type must raise this count as well.
    ASSERT_EQ(std::size(kTable), 104u);
    for (const TypeCase& c : kTable) {
        SCOPED_TRACE(c.type);
        ExpectNames(c.type, c.shortName, c.longName);
    }
}

// Types without a row must give the fallback pair, both inside the byte range and above it.
TEST(PartitionTypeTable, TypesWithoutARowGiveTheFallback) {
    std::set<uint32_t> known;
    for (const TypeCase& c : kTable) known.insert(c.type);
    // The first two are gaps inside the byte range; the others do not fit in a byte. The low byte
    // of each large value does have a row: 256 ends in 0x00, 0x14C in 0x4C and 0xFFFFFFFF in 0xFF.
    // A lookup that cut the type to eight bits would answer "Empty", "Oberon" and "Bad Blocks
    // Table" instead of the fallback.
    for (uint32_t type : {0x0Du, 0x10u, 256u, 0x14Cu, 0xFFFFFFFFu}) {  // 0x14C is no 0x4C
        SCOPED_TRACE(type);
        ExpectNames(type, "Unknown", "Unknown Partition Type");
    }
    // Sweeps the whole byte range and skips the types with a row, which leaves 256 - 104 = 152
    // values. A row added to the program but not to the table above fails here, with its type
    // printed after the message.
    for (uint32_t type = 0; type < 256; ++type) {
        if (known.count(type)) continue;
        EXPECT_EQ(GetPartitionTypeNames(type).shortName, "Unknown") << type;
        EXPECT_EQ(GetPartitionTypeNames(type).longName, "Unknown Partition Type") << type;
    }
}

// Several types may carry the same text, and types with the same short name may still differ in
// the long one.
TEST(PartitionTypeTable, SharedPairs) {
    for (uint32_t type : {0x66u, 0x67u, 0x68u, 0x69u}) ExpectNames(type, "Novell Netware", "Novell Netware");
    EXPECT_EQ(GetPartitionTypeNames(0x61).longName, GetPartitionTypeNames(0xF1).longName);
    EXPECT_EQ(GetPartitionTypeNames(0xA0).shortName, GetPartitionTypeNames(0xA1).shortName);
    EXPECT_EQ(GetPartitionTypeNames(0x0E).shortName, GetPartitionTypeNames(0x04).shortName);
    // 0x04 and 0x0E are both "FAT16" in short, but the long names tell up to 32 MB from over 32
    // MB, so the short name alone does not identify a type.
    EXPECT_NE(GetPartitionTypeNames(0x0E).longName, GetPartitionTypeNames(0x04).longName);
}

// Ties the two size constants to the longest texts, plus one for the terminating zero. The check
// is for equality: a constant that is too large fails just as one that is too small.
TEST(PartitionTypeTable, BufferSizesFitTheLongestNamesExactly) {
    size_t longestShort = 0, longestLong = 0;
    for (const TypeCase& c : kTable) {
        longestShort = std::max(longestShort, strlen(c.shortName));
        longestLong = std::max(longestLong, strlen(c.longName));
    }
    // The longest short name has 38 characters, so the constant must be 39.
    EXPECT_EQ(kPartitionShortNameSize, longestShort + 1);  // 0x8E
    // The longest long name has 91 characters, so the constant must be 92.
    EXPECT_EQ(kPartitionLongNameSize, longestLong + 1);    // 0x41
}

// With a null short buffer the call must leave the long buffer alone too, rather than fill the one
// it was given.
TEST(PartitionTypeTable, AbsentShortBufferWritesNothing) {
    char longBuf[kPartitionLongNameSize];
    // Fills the buffer with a known character, so that even a lone terminating zero written into
    // it would be seen.
    memset(longBuf, 'x', sizeof longBuf);
    // 0x07 has a row, so there is a name that could have been written; the unchanged buffer is due
    // to the null pointer and not to an unknown type.
    GetPartitionTypeName(0x07, nullptr, longBuf);
    EXPECT_TRUE(std::all_of(std::begin(longBuf), std::end(longBuf), [](char ch) { return ch == 'x'; }));
}

// A type with its two labels: the one for the line on the property page and the one drawn in the
// partition bar. An empty string means no label.
struct LabelCase {
    uint32_t type;
    const char* property;
    const char* bar;
};

// The labels are a set of their own, not cut from the names table: 0x0C is named "FAT32+" there
// but has no label here. The two functions also differ from each other, as with 0x06, and 0x02 and
// 0x03 share a bar label while their property labels differ. 0x103 shows that the full value
// counts, since its low byte 0x03 does have labels.
TEST(PartitionLabels, PropertyLinesAndPartitionBar) {
    const LabelCase cases[] = {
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
        // Extended partitions and everything else get no label.
        {0x05, "", ""},
        {0x0C, "", ""},
        {0x0E, "", ""},
        {0xFF, "", ""},
        {0x103, "", ""},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(PartitionPropertyLabel(c.type), c.property);
        EXPECT_EQ(PartitionBarLabel(c.type), c.bar);
    }
}

}  // namespace
