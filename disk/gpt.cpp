// Reads and checks the GPT headers and entry arrays, falling back to the backup copy.
#include "gpt.h"

#include <array>
#include <cstring>

namespace {

// Finds a usable GPT by trying header copies in turn and accepting the first whose header, entry
// array and used entries all pass. ParseGptLayout chooses the sectors to try, and Parser::Read
// runs the checks on one copy and returns the first fault it meets. That fault decides whether the
// primary's own backup pointer may be followed. The order inside Read matters: the header size is
// bounded before it limits the CRC, and the array's extent is bounded before memory is allocated
// and sectors are read.
constexpr uint8_t kSignature[8] = {'E', 'F', 'I', ' ', 'P', 'A', 'R', 'T'};
constexpr uint32_t kMinHeaderSize = 92;
constexpr uint32_t kMinEntrySize = 128;
constexpr uint32_t kNameUnits = 36;

uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t LoadLe64(const uint8_t* p) {
    return uint64_t(LoadLe32(p)) | uint64_t(LoadLe32(p + 4)) << 32;
}

Guid LoadGuid(const uint8_t* p) {
    Guid guid;
    std::memcpy(guid.bytes, p, sizeof guid.bytes);
    return guid;
}

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Eight steps, one per bit of the index. Index 128 is shifted down to 1 in seven steps and
        // the eighth turns it into 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

bool HasProtectiveEntry(const uint8_t* sector) {
    // The buffer must hold at least 512 bytes. The four 16-byte entries start at 446 with the type
    // at byte 4 of each, so offsets 450, 466, 482 and 498 are tested.
    if (sector[510] != 0x55 || sector[511] != 0xAA) return false;
    for (int slot = 0; slot < 4; ++slot)
        if (sector[446 + 16 * slot + 4] == 0xEE) return true;
    return false;
}

// Keeps a reference to the caller's reader, so a Parser must not outlive the call that made it.
struct Parser {
    uint32_t sectorSize;
    uint64_t diskSectors;
    const SectorReader& readSector;

    // Reads one header and its array; on success fills header and partitions.
    GptFault Read(uint64_t lba, GptHeader& header, std::vector<GptPartition>& partitions) const {
        std::vector<uint8_t> sector(sectorSize);
        if (!readSector(lba * sectorSize, sector.data())) return GptFault::ReadFailed;
        const uint8_t* p = sector.data();
        if (std::memcmp(p, kSignature, sizeof kSignature) != 0) return GptFault::NoSignature;
        GptHeader h;
        h.revision = LoadLe32(p + 8);
        h.headerSize = LoadLe32(p + 12);
        h.headerCrc = LoadLe32(p + 16);
        // headerSize is the number of bytes hashed below, so it must not exceed the sector buffer.
        if (h.headerSize < kMinHeaderSize || h.headerSize > sectorSize) return GptFault::BadHeaderSize;
        // The header CRC is defined over the header with its own CRC field zeroed. The stored
        // value was loaded above, before this erases it.
        std::memset(sector.data() + 16, 0, 4);
        if (GptCrc32(p, h.headerSize) != h.headerCrc) return GptFault::BadHeaderCrc;
        h.currentLba = LoadLe64(p + 24);
        h.backupLba = LoadLe64(p + 32);
        h.firstUsableLba = LoadLe64(p + 40);
        h.lastUsableLba = LoadLe64(p + 48);
        h.diskGuid = LoadGuid(p + 56);
        h.entryArrayLba = LoadLe64(p + 72);
        h.entryCount = LoadLe32(p + 80);
        h.entrySize = LoadLe32(p + 84);
        h.entryArrayCrc = LoadLe32(p + 88);
        // Handed out before the remaining checks, so the caller can still use backupLba when the
        // CRC holds but the location, ranges or array are bad.
        header = h;
        if (h.currentLba != lba) return GptFault::WrongLocation;
        if (h.firstUsableLba > h.lastUsableLba || h.lastUsableLba >= diskSectors) return GptFault::BadUsableRange;
        if (h.entrySize % 8 != 0 || h.entrySize < kMinEntrySize || h.entrySize > kMaxGptEntrySize)
            return GptFault::BadEntrySize;
        // Both factors are bounded (2^32 and kMaxGptEntrySize), so the product cannot overflow.
        uint64_t arrayBytes = uint64_t(h.entryCount) * h.entrySize;
        // Rounds up to whole sectors: 5 entries of 128 bytes are 640 bytes, which take 2 sectors
        // of 512.
        uint64_t arraySectors = (arrayBytes + sectorSize - 1) / sectorSize;
        // The subtraction cannot wrap, because entryArrayLba is tested against diskSectors first,
        // and it avoids a sum that could overflow. The last test rejects an array lying over this
        // header: with the header at LBA 999, a 32-sector array at 967 ends at 998 and passes,
        // while one at 968 fails.
        if (arrayBytes > kMaxGptArrayBytes || h.entryArrayLba == 0 || h.entryArrayLba >= diskSectors ||
            arraySectors > diskSectors - h.entryArrayLba ||
            (lba >= h.entryArrayLba && lba - h.entryArrayLba < arraySectors))
            return GptFault::BadEntryArray;

        std::vector<uint8_t> array(size_t(arraySectors) * sectorSize);
        for (uint64_t i = 0; i < arraySectors; ++i)
            if (!readSector((h.entryArrayLba + i) * sectorSize, array.data() + i * sectorSize))
                return GptFault::ReadFailed;
        // Only the entries' own bytes are hashed, not the padding that fills the last sector.
        if (GptCrc32(array.data(), size_t(arrayBytes)) != h.entryArrayCrc) return GptFault::BadArrayCrc;

        // Entries are gathered locally, so a bad entry found late leaves the caller's list
        // untouched.
        std::vector<GptPartition> found;
        for (uint32_t i = 0; i < h.entryCount; ++i) {
            const uint8_t* e = array.data() + size_t(i) * h.entrySize;
            GptPartition part;
            part.type = LoadGuid(e);
            if (part.type.IsZero()) continue;
            // Counts used entries only: if entries 0 and 3 are used, they get numbers 1 and 2,
            // while entryIndex keeps 0 and 3.
            part.number = uint32_t(found.size() + 1);
            part.entryIndex = i;
            part.unique = LoadGuid(e + 16);
            part.firstLba = LoadLe64(e + 32);
            part.lastLba = LoadLe64(e + 40);
            part.attributes = LoadLe64(e + 48);
            if (part.firstLba > part.lastLba || part.lastLba >= diskSectors) return GptFault::BadEntry;
            for (uint32_t u = 0; u < kNameUnits; ++u) {
                // The last unit ends at byte 127 of the entry, so the name fits even in the
                // smallest accepted entry of 128 bytes.
                char16_t unit = char16_t(e[56 + 2 * u] | e[57 + 2 * u] << 8);
                if (unit == 0) break;
                part.name.push_back(unit);
            }
            found.push_back(std::move(part));
        }
        partitions = std::move(found);
        return GptFault::None;
    }
};

}  // namespace

bool Guid::IsZero() const {
    for (uint8_t b : bytes)
        if (b != 0) return false;
    return true;
}

bool operator==(const Guid& a, const Guid& b) {
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

std::string FormatGuid(const Guid& guid) {
    // Stored order of the bytes as they are printed: three little-endian fields, then eight as stored.
    static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "{";
    for (int i = 0; i < 16; ++i) {
        // Dashes go before printed bytes 4, 6, 8 and 10. Stored bytes 28 73 2A C1 come out as
        // C12A7328.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        uint8_t b = guid.bytes[kOrder[i]];
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    text += '}';
    return text;
}

uint32_t GptCrc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    // Empty input gives 0, so a header with no entries passes the array check only when its stored
    // array CRC is 0.
    for (size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

GptResult ParseGptLayout(uint32_t sectorSize, uint64_t diskSize, const SectorReader& readSector) {
    GptResult result;
    // A power of two shares no bit with the number below it: 512 & 511 is 0, but 768 & 767 is 512.
    // This runs before sectorSize is used as a divisor.
    if (sectorSize < 512 || sectorSize > 65536 || (sectorSize & (sectorSize - 1)) != 0) {
        result.status = GptStatus::BadSectorSize;
        return result;
    }
    uint64_t diskSectors = diskSize / sectorSize;
    // The MBR, a header and one sector of array at the least.
    if (diskSectors < 3) {
        result.status = GptStatus::NoGpt;
        return result;
    }
    std::vector<uint8_t> mbr(sectorSize);
    // Recorded for the caller only; parsing goes on without a protective MBR.
    result.protectiveMbr = readSector(0, mbr.data()) && HasProtectiveEntry(mbr.data());

    Parser parser{sectorSize, diskSectors, readSector};
    GptHeader header;
    result.primaryFault = parser.Read(1, header, result.partitions);
    if (result.primaryFault == GptFault::None) {
        result.used = GptHeaderUsed::Primary;
        result.header = header;
        return result;
    }

    // A primary whose CRC holds names its backup; otherwise the backup is where it belongs.
    uint64_t lastLba = diskSectors - 1;
    // Signature, size and header CRC faults return before Read fills header, so backupLba would
    // still be 0 after them.
    bool primaryReadable = result.primaryFault != GptFault::ReadFailed && result.primaryFault != GptFault::NoSignature &&
                           result.primaryFault != GptFault::BadHeaderSize &&
                           result.primaryFault != GptFault::BadHeaderCrc;
    std::vector<uint64_t> candidates;
    // A backup named at the last sector is not queued twice. One named elsewhere is tried first,
    // which helps when the image is larger than the disk the GPT was written for.
    if (primaryReadable && header.backupLba > 1 && header.backupLba < lastLba) candidates.push_back(header.backupLba);
    candidates.push_back(lastLba);
    for (uint64_t lba : candidates) {
        GptHeader backup;
        // Each try overwrites backupFault, so after two failures it describes the last sector, not
        // the named backup.
        result.backupFault = parser.Read(lba, backup, result.partitions);
        if (result.backupFault == GptFault::None) {
            result.used = GptHeaderUsed::Backup;
            result.header = backup;
            return result;
        }
    }

    result.partitions.clear();
    // A read failure outranks the other faults, since an unread sector might have held a good
    // copy. NoGpt needs the signature to be missing from both.
    if (result.primaryFault == GptFault::ReadFailed || result.backupFault == GptFault::ReadFailed)
        result.status = GptStatus::ReadFailed;
    else if (result.primaryFault == GptFault::NoSignature && result.backupFault == GptFault::NoSignature)
        result.status = GptStatus::NoGpt;
    else
        result.status = GptStatus::PrimaryAndBackupDamaged;
    return result;
}
