// GPT layouts: disks made by sfdisk and fdisk read back as fdisk lists them, the backup taken
// when the primary is damaged, damaged fields refused, GUID names, and random damage survived.
#include "fixturefiles.h"
#include "gpt.h"
#include "gpttypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One partition as fdisk lists it.
struct Listed {
    // Both LBAs are inclusive, as in the GPT entry itself. The GUID strings carry braces once
    // ReadAccount has filled them, so they compare directly with FormatGuid.
    uint64_t first;
    uint64_t last;
    std::string type;
    std::string unique;
    std::string name;
};

// The expected contents of one image, taken from the listing stored beside it and not from the
// parser under test.
struct Account {
    std::string diskGuid;
    std::vector<Listed> partitions;
};

// fdisk lists GUIDs without the braces of the registry form.
std::string Braced(const std::string& guid) {
    std::string text(1, '{');
    text.append(guid).push_back('}');
    return text;
}

// Reads a listing in which one line carries the disk identifier and every other line is a
// partition: first LBA, last LBA, type, unique GUID, then the name. A heading or blank line would
// therefore count as an extra partition. A missing file gives an empty account, which the size
// checks in the tests catch.
Account ReadAccount(const std::string& name) {
    std::ifstream in(kFixtures + "/" + name);
    Account account;
    std::string line;
    const std::string idLabel = "Disk identifier: ";
    while (std::getline(in, line)) {
        if (line.rfind(idLabel, 0) == 0) {
            account.diskGuid = Braced(line.substr(idLabel.size()));
            continue;
        }
        std::istringstream fields(line);
        Listed p;
        fields >> p.first >> p.last >> p.type >> p.unique >> std::ws;
        // The name is the rest of the line because it may contain spaces.
        std::getline(fields, p.name);
        // Strips padding at the end. For a name with nothing but spaces, npos + 1 wraps to 0 and
        // the whole string is erased.
        p.name.erase(p.name.find_last_not_of(' ') + 1);
        p.type = Braced(p.type);
        p.unique = Braced(p.unique);
        account.partitions.push_back(p);
    }
    return account;
}

// Cuts each UTF-16 unit down to one char, which is only faithful for ASCII names such as a listing
// can be compared with here.
std::string Narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

// Reads eight bytes, lowest first, whatever the host's byte order. Callers that want a 32-bit
// field cast the result to uint32_t, which keeps the first four bytes.
uint64_t Load64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// A disk image in memory with a reader that refuses, and reports, any read outside it.
struct Disk {
    uint32_t sectorSize;
    std::vector<uint8_t> bytes;
    // LBAs whose reads fail although they lie inside the image, standing for bad sectors.
    std::vector<uint64_t> failing;
    // Reader calls made by the latest Parse, which resets it first.
    size_t reads = 0;

    uint64_t Sectors() const { return bytes.size() / sectorSize; }
    // The offset may run on past the sector, which is how entries deep in an array are reached.
    // The LBA is not checked, so callers must keep it inside the image.
    uint8_t* At(uint64_t lba, uint32_t offset = 0) { return bytes.data() + lba * sectorSize + offset; }

    template <typename T>
    void Put(uint64_t lba, uint32_t offset, T value) {
        // Stores the value byte by byte, lowest first, so neither alignment nor host byte order
        // matters.
        for (size_t i = 0; i < sizeof(T); ++i) At(lba, offset)[i] = uint8_t(uint64_t(value) >> (8 * i));
    }

    uint64_t ArrayLba(uint64_t headerLba) { return Load64(At(headerLba, 72)); }

    // The header CRC is defined over the header with its own CRC field zero, so the field is
    // cleared before the sum is taken. The length comes from the header's size field, which a test
    // may have damaged; capping it at a sector keeps the sum from running far beyond the header.
    void FixHeaderCrc(uint64_t headerLba) {
        Put<uint32_t>(headerLba, 16, 0);
        uint32_t size = std::min<uint32_t>(uint32_t(Load64(At(headerLba, 12))), sectorSize);
        Put<uint32_t>(headerLba, 16, GptCrc32(At(headerLba), size));
    }

    // Makes the array's CRC good again where the header's array lies inside the disk, then the header's.
    void FixCrcs(uint64_t headerLba) {
        uint64_t arrayLba = ArrayLba(headerLba);
        // Both factors are 32-bit values, so the 64-bit product cannot overflow even for a count
        // and size of 2^32 - 1.
        uint64_t arrayBytes = uint64_t(uint32_t(Load64(At(headerLba, 80)))) * uint32_t(Load64(At(headerLba, 84)));
        // The first condition keeps the subtraction from going below zero. When the array does not
        // fit, its CRC stays stale and only the header's is renewed, so such a header must be
        // refused before its array is summed.
        if (arrayLba < Sectors() && arrayBytes <= (Sectors() - arrayLba) * sectorSize)
            Put<uint32_t>(headerLba, 88, GptCrc32(At(arrayLba), size_t(arrayBytes)));
        // Comes last because the array CRC at offset 88 is itself covered by the header CRC.
        FixHeaderCrc(headerLba);
    }

    // Runs the parser over the image through a callback that copies one sector at a time. A
    // misplaced request fails the test as well as the read, while an LBA in the failing list only
    // makes the read fail, as a parser must expect from a real disk.
    GptResult Parse() {
        reads = 0;
        return ParseGptLayout(sectorSize, bytes.size(), [this](uint64_t offset, uint8_t* sector) {
            ++reads;
            if (offset % sectorSize != 0 || offset + sectorSize > bytes.size()) {
                ADD_FAILURE() << "read outside the disk or unaligned at " << offset;
                return false;
            }
            if (std::count(failing.begin(), failing.end(), offset / sectorSize)) return false;
            std::copy_n(bytes.begin() + ptrdiff_t(offset), sectorSize, sector);
            return true;
        });
    }
};

// Loads the image for one sector size: 4 MiB, which is 8192 sectors of 512 bytes or 1024 of 4096.
// The check is an EXPECT because gtest's ASSERT macros need a function returning void, so a
// missing image is reported and the caller goes on with an empty disk.
Disk LoadDisk(uint32_t sectorSize) {
    Disk disk{sectorSize, ReadAll("gpt" + std::to_string(sectorSize) + ".img")};
    EXPECT_EQ(disk.bytes.size(), 4u << 20) << "fixture missing";
    return disk;
}

void ExpectMatchesAccount(const GptResult& r, const Account& account) {
    EXPECT_EQ(FormatGuid(r.header.diskGuid), account.diskGuid);
    // Guards the indexing below. A failed ASSERT leaves only this helper; the calling test carries
    // on.
    ASSERT_EQ(r.partitions.size(), account.partitions.size());
    for (size_t i = 0; i < r.partitions.size(); ++i) {
        SCOPED_TRACE(i);
        const GptPartition& p = r.partitions[i];
        const Listed& l = account.partitions[i];
        // Numbers start at 1, and the fixtures fill their entries without gaps.
        EXPECT_EQ(p.number, i + 1);
        EXPECT_EQ(p.firstLba, l.first);
        EXPECT_EQ(p.lastLba, l.last);
        EXPECT_EQ(FormatGuid(p.type), l.type);
        EXPECT_EQ(FormatGuid(p.unique), l.unique);
        EXPECT_EQ(Narrow(p.name), l.name);
    }
}

// The parameter is the sector size, which also picks the fixture files by name.
class GptImage : public testing::TestWithParam<uint32_t> {};

TEST_P(GptImage, FourPartitionsAsFdiskListsThem) {
    Disk disk = LoadDisk(GetParam());
    Account account = ReadAccount("gpt" + std::to_string(GetParam()) + ".list");
    // Keeps a missing or misread listing from agreeing with an empty parse result.
    ASSERT_EQ(account.partitions.size(), 4u);
    GptResult r = disk.Parse();
    EXPECT_EQ(r.status, GptStatus::Ok);
    EXPECT_TRUE(r.protectiveMbr);
    EXPECT_EQ(r.used, GptHeaderUsed::Primary);
    EXPECT_EQ(r.header.currentLba, 1u);
    // An intact disk keeps its backup header in the very last sector.
    EXPECT_EQ(r.header.backupLba, disk.Sectors() - 1);
    EXPECT_EQ(r.header.revision, 0x00010000u);
    ExpectMatchesAccount(r, account);
    std::vector<std::string> names;
    for (const GptPartition& p : r.partitions) names.push_back(GptTypeName(p.type));
    EXPECT_EQ(names, (std::vector<std::string>{"EFI System", "Microsoft basic data", "Linux filesystem", "Linux swap"}));
}

// Each damage is applied to the image, with the header whose copy is used afterwards (none
// when both are damaged) and the faults and status that must be reported.
TEST_P(GptImage, DamagedCopiesFallBackToTheBackupOrFail) {
    // Stays untouched; each case damages its own copy.
    const Disk pristine = LoadDisk(GetParam());
    Account account = ReadAccount("gpt" + std::to_string(GetParam()) + ".list");
    const uint64_t last = pristine.Sectors() - 1;
    // These helpers take the header's LBA and return the damage to apply later, so the same kind
    // can hit the primary at 1 or the backup at the last sector. None of them renews a CRC.
    auto zeroHeader = [](uint64_t lba) { return [lba](Disk& d) { std::fill_n(d.At(lba), d.sectorSize, 0); }; };
    auto touchHeader = [](uint64_t lba) { return [lba](Disk& d) { d.At(lba)[40] ^= 1; }; };
    // Flips a bit at byte 100 of the array, inside the first entry's name. The header and its CRC
    // stay good, so the array CRC is the check that must notice.
    auto touchArray = [](uint64_t lba) { return [lba](Disk& d) { d.At(d.ArrayLba(lba), 100)[0] ^= 0x80; }; };
    auto failHeader = [](uint64_t lba) { return [lba](Disk& d) { d.failing.push_back(lba); }; };
    // When neither copy can be used, the status depends on the pair of faults: two missing
    // signatures mean no GPT at all, a signature with a bad CRC means a damaged one, and a failed
    // read outranks damage. A zeroed backup beside a good primary is reported as no fault, because
    // the primary alone decides the result.
    struct Case {
        const char* name;
        std::vector<std::function<void(Disk&)>> damage;
        GptHeaderUsed used;
        GptFault primary;
        GptFault backup;
        GptStatus status;
    } cases[] = {
        {"primary header zeroed", {zeroHeader(1)}, GptHeaderUsed::Backup, GptFault::NoSignature, GptFault::None,
         GptStatus::Ok},
        {"primary array byte", {touchArray(1)}, GptHeaderUsed::Backup, GptFault::BadArrayCrc, GptFault::None,
         GptStatus::Ok},
        {"primary header unreadable", {failHeader(1)}, GptHeaderUsed::Backup, GptFault::ReadFailed, GptFault::None,
         GptStatus::Ok},
        {"backup damaged only", {zeroHeader(last)}, GptHeaderUsed::Primary, GptFault::None, GptFault::None,
         GptStatus::Ok},
        {"both headers zeroed", {zeroHeader(1), zeroHeader(last)}, GptHeaderUsed::None, GptFault::NoSignature,
         GptFault::NoSignature, GptStatus::NoGpt},
        {"both arrays", {touchArray(1), touchArray(last)}, GptHeaderUsed::None, GptFault::BadArrayCrc,
         GptFault::BadArrayCrc, GptStatus::PrimaryAndBackupDamaged},
        {"primary zeroed, backup header byte", {zeroHeader(1), touchHeader(last)}, GptHeaderUsed::None,
         GptFault::NoSignature, GptFault::BadHeaderCrc, GptStatus::PrimaryAndBackupDamaged},
        {"primary damaged, backup unreadable", {touchHeader(1), failHeader(last)}, GptHeaderUsed::None,
         GptFault::BadHeaderCrc, GptFault::ReadFailed, GptStatus::ReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Disk disk = pristine;
        for (const auto& damage : c.damage) damage(disk);
        GptResult r = disk.Parse();
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.used, c.used);
        EXPECT_EQ(r.primaryFault, c.primary);
        EXPECT_EQ(r.backupFault, c.backup);
        // With no usable header there is nothing to compare with the listing, only the promise
        // that no partitions are reported.
        if (c.used == GptHeaderUsed::None) {
            EXPECT_TRUE(r.partitions.empty());
            continue;
        }
        EXPECT_EQ(r.header.currentLba, c.used == GptHeaderUsed::Primary ? 1u : last);
        ExpectMatchesAccount(r, account);
    }
}

// The attribute bits of each partition as sfdisk's dump spells them: flag words, then "GUID:" bits.
std::vector<uint64_t> DumpedAttributes(const std::string& name) {
    std::ifstream in(kFixtures + "/" + name);
    std::vector<uint64_t> attributes;
    std::string line;
    while (std::getline(in, line)) {
        // Only partition lines of the dump carry start=, so its heading lines are skipped.
        if (line.find("start=") == std::string::npos) continue;
        uint64_t bits = 0;
        size_t at = line.find("attrs=\"");
        if (at != std::string::npos) {
            // 7 is the length of attrs=" and the text up to the closing quote is what remains to
            // be split into words.
            std::istringstream words(line.substr(at + 7, line.find('"', at + 7) - at - 7));
            std::string word;
            while (words >> word) {
                if (word == "RequiredPartition") bits |= 1;
                if (word == "NoBlockIOProtocol") bits |= 2;
                if (word == "LegacyBIOSBootable") bits |= 4;
                if (word.rfind("GUID:", 0) == 0) {
                    std::istringstream numbers(word.substr(5));
                    // A word such as GUID:60,63 sets bits 60 and 63. The constant must be 64 bits
                    // wide, since these bits lie above 31.
                    for (std::string n; std::getline(numbers, n, ',');) bits |= 1ull << std::stoi(n);
                }
            }
        }
        // A partition without attributes still adds a 0, so positions keep matching the parsed
        // partitions.
        attributes.push_back(bits);
    }
    return attributes;
}

TEST(GptLayout, AttributesAsSfdiskWroteThem) {
    std::vector<uint64_t> dumped = DumpedAttributes("gpt512.dump");
    ASSERT_EQ(dumped.size(), 4u);
    GptResult r = LoadDisk(512).Parse();
    ASSERT_EQ(r.partitions.size(), 4u);
    std::vector<uint64_t> parsed;
    for (const GptPartition& p : r.partitions) parsed.push_back(p.attributes);
    EXPECT_EQ(parsed, dumped);
    // Names depend on the partition type as well as the bits: the second partition holds basic
    // data, so its high bits have names.
    EXPECT_EQ(GptAttributeNames(r.partitions[0].attributes, r.partitions[0].type),
              (std::vector<std::string>{"Required by the platform", "Legacy BIOS bootable"}));
    EXPECT_EQ(GptAttributeNames(r.partitions[1].attributes, r.partitions[1].type),
              (std::vector<std::string>{"Read-only", "Hidden", "No drive letter"}));
}

// The protective MBR is reported, not required.
TEST_P(GptImage, MissingProtectiveMbrIsReported) {
    Disk disk = LoadDisk(GetParam());
    // The MBR's first partition entry starts at byte 446 and its type is at offset 4 within it.
    // Overwriting that type means the entry no longer marks the disk as GPT.
    disk.At(0)[446 + 4] = 0x07;
    GptResult r = disk.Parse();
    EXPECT_FALSE(r.protectiveMbr);
    EXPECT_EQ(r.used, GptHeaderUsed::Primary);
    EXPECT_EQ(r.partitions.size(), 4u);
}

// Runs every GptImage test with both sector sizes, so offsets that assume 512 bytes show up at
// 4096.
INSTANTIATE_TEST_SUITE_P(Gpt, GptImage, testing::Values(512u, 4096u));

// Each field is written into both headers with their CRCs made good again, so only the check
// of that field can refuse them.
TEST(GptLayout, DamagedFieldsAreRefused) {
    const Disk pristine = LoadDisk(512);
    const uint64_t sectors = pristine.Sectors();
    using Damage = std::function<void(Disk&, uint64_t)>;
    // These helpers bind an offset and a value and leave the header's LBA open, so that one case
    // can be applied to both copies. The first two write into the header itself.
    auto field32 = [](uint32_t offset, uint32_t value) {
        return [=](Disk& d, uint64_t lba) { d.Put<uint32_t>(lba, offset, value); };
    };
    auto field64 = [](uint32_t offset, uint64_t value) {
        return [=](Disk& d, uint64_t lba) { d.Put<uint64_t>(lba, offset, value); };
    };
    // Writes into the first entry of the array that the header names, where offset 32 is the first
    // LBA and 40 the last.
    auto entry64 = [](uint32_t offset, uint64_t value) {
        return [=](Disk& d, uint64_t lba) { d.Put<uint64_t>(d.ArrayLba(lba), offset, value); };
    };
    struct Case {
        const char* name;
        Damage damage;
        // False only for the header CRC case, where renewing the CRC would undo the damage.
        bool fixCrc;
        GptFault fault;
    } cases[] = {
        {"entry count 2^32 - 1", field32(80, 0xFFFFFFFFu), true, GptFault::BadEntryArray},
        {"entry count past the disk", field32(80, 100000), true, GptFault::BadEntryArray},
        {"entry size 0", field32(84, 0), true, GptFault::BadEntrySize},
        {"entry size 2^31", field32(84, 0x80000000u), true, GptFault::BadEntrySize},
        {"entry size not a multiple of 8", field32(84, 132), true, GptFault::BadEntrySize},
        {"array LBA past the end", field64(72, sectors), true, GptFault::BadEntryArray},
        {"array LBA 2^64 - 1", field64(72, ~0ull), true, GptFault::BadEntryArray},
        {"array passing the end", field64(72, sectors - 1), true, GptFault::BadEntryArray},
        {"array at the MBR", field64(72, 0), true, GptFault::BadEntryArray},
        {"first usable above last usable", field64(40, sectors - 10), true, GptFault::BadUsableRange},
        {"last usable past the end", field64(48, sectors), true, GptFault::BadUsableRange},
        {"header size 91", field32(12, 91), true, GptFault::BadHeaderSize},
        {"header size above the sector", field32(12, 513), true, GptFault::BadHeaderSize},
        {"header CRC", field32(16, 0x12345678u), false, GptFault::BadHeaderCrc},
        {"current LBA elsewhere", field64(24, 2), true, GptFault::WrongLocation},
        {"entry past the end", entry64(40, sectors), true, GptFault::BadEntry},
        {"entry first above last", entry64(32, 2000), true, GptFault::BadEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Disk disk = pristine;
        // Both copies get the same damage, otherwise the parser would use the intact one. The CRCs
        // are renewed after the damage, since they must cover the changed bytes.
        for (uint64_t lba : {uint64_t(1), sectors - 1}) {
            c.damage(disk, lba);
            if (c.fixCrc) disk.FixCrcs(lba);
        }
        GptResult r = disk.Parse();
        EXPECT_EQ(r.status, GptStatus::PrimaryAndBackupDamaged);
        EXPECT_EQ(r.used, GptHeaderUsed::None);
        EXPECT_EQ(r.primaryFault, c.fault);
        EXPECT_EQ(r.backupFault, c.fault);
        EXPECT_TRUE(r.partitions.empty());
    }
}

// A primary whose own CRC holds is trusted for where its backup lies.
TEST(GptLayout, BackupWhereThePrimaryNamesIt) {
    Disk disk = LoadDisk(512);
    const uint64_t last = disk.Sectors() - 1;
    const uint64_t moved = last - 100;
    // Only the header is moved; it still names the backup array where it was.
    std::copy_n(disk.At(last), 512, disk.At(moved));
    // Empties the usual place, so the backup can be found only through the primary's field at
    // offset 32.
    std::fill_n(disk.At(last), 512, 0);
    // A header must state its own LBA at offset 24, or it is refused as being in the wrong
    // location.
    disk.Put<uint64_t>(moved, 24, moved);
    disk.FixHeaderCrc(moved);
    disk.Put<uint64_t>(1, 32, moved);
    // Breaks the primary's array so that the backup is needed, while its header stays believable.
    disk.At(disk.ArrayLba(1))[0] ^= 1;
    // Not FixCrcs, which would also renew the array CRC and make the primary usable again.
    disk.FixHeaderCrc(1);
    GptResult r = disk.Parse();
    EXPECT_EQ(r.status, GptStatus::Ok);
    EXPECT_EQ(r.used, GptHeaderUsed::Backup);
    EXPECT_EQ(r.primaryFault, GptFault::BadArrayCrc);
    EXPECT_EQ(r.header.currentLba, moved);
    EXPECT_EQ(r.partitions.size(), 4u);
}

TEST(GptLayout, DisksWithoutAGpt) {
    Disk blank{512, std::vector<uint8_t>(64 * 512)};
    EXPECT_EQ(blank.Parse().status, GptStatus::NoGpt);
    EXPECT_FALSE(blank.Parse().protectiveMbr);
    // Two sectors cannot hold an MBR and two headers, so the answer comes without a single read.
    Disk tiny{512, std::vector<uint8_t>(2 * 512)};
    EXPECT_EQ(tiny.Parse().status, GptStatus::NoGpt);
    EXPECT_EQ(tiny.reads, 0u);
    // Too small, not a power of two, or too large. The reader claims success without filling the
    // buffer, so the refusal has to come from the size alone.
    for (uint32_t size : {0u, 256u, 1000u, 131072u}) {
        SCOPED_TRACE(size);
        GptResult r = ParseGptLayout(size, 1u << 20, [](uint64_t, uint8_t*) { return true; });
        EXPECT_EQ(r.status, GptStatus::BadSectorSize);
    }
}

TEST(GptGuid, RegistryFormIsMixedEndian) {
    Guid guid;
    // Byte i holds i * 0x11, so each printed pair shows which byte it came from: the first three
    // groups are byte-reversed and the last eight bytes keep their order.
    for (int i = 0; i < 16; ++i) guid.bytes[i] = uint8_t(i * 0x11);
    EXPECT_EQ(FormatGuid(guid), "{33221100-5544-7766-8899-AABBCCDDEEFF}");
    EXPECT_EQ(FormatGuid(Guid{}), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_TRUE(Guid{}.IsZero());
    EXPECT_FALSE(guid.IsZero());
}

// Takes the bytes in disk order. The list must have no more than 16, the size of the array it is
// copied into; a shorter one leaves the rest as Guid initialises it.
Guid StoredGuid(std::initializer_list<uint8_t> bytes) {
    Guid guid;
    std::copy(bytes.begin(), bytes.end(), guid.bytes);
    return guid;
}

// The GUIDs as they lie on disk, byte by byte.
TEST(GptGuid, TypeNames) {
    // The last GUID differs from the one before it in its first byte only, and an unknown type is
    // shown in its registry form.
    struct Case {
        Guid type;
        std::string name;
    } cases[] = {
        {StoredGuid({0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11, 0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B}),
         "EFI System"},
        {StoredGuid({0x16, 0xE3, 0xC9, 0xE3, 0x5C, 0x0B, 0xB8, 0x4D, 0x81, 0x7D, 0xF9, 0x2D, 0xF0, 0x02, 0x15, 0xAE}),
         "Microsoft reserved"},
        {StoredGuid({0x48, 0x61, 0x68, 0x21, 0x49, 0x64, 0x6F, 0x6E, 0x74, 0x4E, 0x65, 0x65, 0x64, 0x45, 0x46, 0x49}),
         "BIOS boot"},
        {StoredGuid({0xE3, 0xBC, 0x68, 0x4F, 0xCD, 0xE8, 0xB1, 0x4D, 0x96, 0xE7, 0xFB, 0xCA, 0xF9, 0x84, 0xB7, 0x09}),
         "Linux root (x86-64)"},
        {StoredGuid({0x00, 0x53, 0x46, 0x48, 0x00, 0x00, 0xAA, 0x11, 0xAA, 0x11, 0x00, 0x30, 0x65, 0x43, 0xEC, 0xAC}),
         "Apple HFS+"},
        {StoredGuid({0x01, 0x53, 0x46, 0x48, 0x00, 0x00, 0xAA, 0x11, 0xAA, 0x11, 0x00, 0x30, 0x65, 0x43, 0xEC, 0xAC}),
         "{48465301-0000-11AA-AA11-00306543ECAC}"},
    };
    for (const Case& c : cases) EXPECT_EQ(GptTypeName(c.type), c.name);
}

TEST(GptGuid, AttributeNames) {
    const Guid basicData =
        StoredGuid({0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44, 0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7});
    const Guid linux =
        StoredGuid({0xAF, 0x3D, 0xC6, 0x0F, 0x83, 0x84, 0x72, 0x47, 0x8E, 0x79, 0x3D, 0x69, 0xD8, 0x47, 0x7D, 0xE4});
    // 0xF shifted by 60 sets bits 60 to 63, which have names for basic data. Bit 48 has none and
    // is shown by its number.
    const uint64_t bits = 1ull << 0 | 1ull << 1 | 1ull << 2 | 1ull << 48 | 0xFull << 60;
    EXPECT_EQ(GptAttributeNames(bits, basicData),
              (std::vector<std::string>{"Required by the platform", "No block I/O protocol", "Legacy BIOS bootable",
                                        "bit 48", "Read-only", "Shadow copy", "Hidden", "No drive letter"}));
    // Bit 2 means the same for every type, but bit 63 belongs to the type, so for this one it
    // falls back to its number.
    EXPECT_EQ(GptAttributeNames(1ull << 2 | 1ull << 63, linux),
              (std::vector<std::string>{"Legacy BIOS bootable", "bit 63"}));
    EXPECT_TRUE(GptAttributeNames(0, basicData).empty());
}

// Random damage to the headers and arrays, often with the CRCs made good again so that the
// checks behind them are reached. Every parse must return, read only inside the disk, and
// report only partitions inside it.
TEST(GptLayout, RandomDamageStaysInsideTheDisk) {
    // The fixed seed makes a failing round repeatable. One generator serves both sector sizes, so
    // the second depends on the draws of the first.
    std::mt19937_64 random(20261217);
    for (uint32_t sectorSize : {512u, 4096u}) {
        SCOPED_TRACE(sectorSize);
        Disk disk = LoadDisk(sectorSize);
        const uint64_t sectors = disk.Sectors();
        const uint64_t last = sectors - 1;
        // Where the damage may fall: the MBR, both headers and both arrays, saved to undo it.
        const uint64_t span = 16384 / sectorSize + 2;
        // For 512-byte sectors the span is 34: the MBR, the header and 32 sectors of array. Damage
        // outside these two spans would not be undone and would carry over into later rounds.
        const std::vector<uint8_t> head(disk.At(0), disk.At(span));
        const std::vector<uint8_t> tail(disk.At(sectors - span), disk.At(sectors));
        // Edge values for LBAs, counts and sizes. The draws below use random() % 10, which has to
        // match the number of entries.
        const uint64_t interesting[] = {0, 1, 2, last - 1, last, sectors, 0xFFFFFFFFu, 0x80000000u, ~0ull, 1ull << 63};
        size_t used = 0;
        for (int round = 0; round < 2500; ++round) {
            int changes = 1 + int(random() % 6);
            for (int i = 0; i < changes; ++i) {
                uint64_t header = random() % 2 ? 1 : last;
                switch (random() % 4) {
                case 0:  // a header field
                    // Starts at offsets 8 to 88 in steps of 4, so the signature is spared, and an
                    // 8-byte write can overlap two 32-bit fields at once.
                    disk.Put<uint64_t>(header, uint32_t(8 + 4 * (random() % 21)), interesting[random() % 10]);
                    break;
                case 1:  // a header byte
                    disk.At(header)[random() % 96] = uint8_t(random());
                    break;
                case 2: {  // an entry field of the first four, in the array the header names if it is near
                    // Uses the usual array positions and not the header's own field, which may
                    // already be damaged and point outside the image. With 512-byte sectors these
                    // are LBA 2 and 32 sectors before the last one.
                    uint64_t array = header == 1 ? 2 : sectors - span + 1;
                    disk.Put<uint64_t>(array, uint32_t(128 * (random() % 4) + 8 * (random() % 16)),
                                       interesting[random() % 10]);
                    break;
                }
                default:
                    // Hits bytes 446 to 511, the MBR's partition table and its closing signature.
                    disk.At(0)[446 + random() % 66] = uint8_t(random());
                }
                // CRCs are renewed two times in three, so some damage stops at the CRC checks and
                // the rest goes on to the field checks.
                if (random() % 3) disk.FixCrcs(header);
            }
            GptResult r = disk.Parse();
            // Bounds the work as well as the places read: a damaged entry count or size must not
            // make the parser read more than the array limit allows for each copy.
            ASSERT_LE(disk.reads, 3 + 2 * (16384 / sectorSize + 2) + 2 * (kMaxGptArrayBytes / sectorSize));
            // A header is in use exactly when the status is Ok, so a caller may test either.
            EXPECT_EQ(r.used == GptHeaderUsed::None, r.status != GptStatus::Ok);
            if (r.used != GptHeaderUsed::None) {
                ++used;
                EXPECT_LT(r.header.lastUsableLba, sectors);
                EXPECT_LT(r.header.entryArrayLba, sectors);
                EXPECT_LE(r.partitions.size(), r.header.entryCount);
                for (size_t i = 0; i < r.partitions.size(); ++i) {
                    const GptPartition& p = r.partitions[i];
                    EXPECT_EQ(p.number, i + 1);
                    EXPECT_LE(p.firstLba, p.lastLba);
                    EXPECT_LT(p.lastLba, sectors);
                    // The name field of an entry is 72 bytes, or 36 UTF-16 units, and a larger
                    // entry size must not lengthen it.
                    EXPECT_LE(p.name.size(), 36u);
                }
            } else {
                EXPECT_TRUE(r.partitions.empty());
            }
            // Puts both spans back so that each round starts from the intact image.
            std::copy(head.begin(), head.end(), disk.At(0));
            std::copy(tail.begin(), tail.end(), disk.At(sectors - span));
        }
        // The damage must leave some disks readable, or the checks behind the CRCs go untried.
        EXPECT_GT(used, 100u);
    }
}

}  // namespace
