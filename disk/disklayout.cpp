// Disk images answer the extended layout query: GPT behind a protective MBR, else MBR.
#include "disklayout.h"

#include "gpttypes.h"
#include "parttypes.h"

// Builds one layout from either partition scheme by parsing the MBR first, because its first four
// slots decide whether a GPT is consulted at all. Records of both schemes are converted into the
// same entry form, so lookup by number works without knowing which parser supplied them. The style
// stamped on an entry during conversion later decides which of its fields are used to name it.
PartitionEntryEx MbrPartitionEntry(const PartitionRecord& record) {
    PartitionEntryEx entry;
    entry.style = PartitionStyle::Mbr;
    entry.startingOffset = record.StartingOffset;
    entry.partitionLength = record.PartitionLength;
    entry.partitionNumber = record.PartitionNumber;
    entry.mbr = record;
    return entry;
}

namespace {

PartitionEntryEx GptEntry(const GptPartition& p, uint32_t sectorSize) {
    PartitionEntryEx entry;
    entry.style = PartitionStyle::Gpt;
    entry.startingOffset = int64_t(p.firstLba * sectorSize);
    // lastLba is inclusive, hence the added 1: LBAs 2048 to 4095 are 2048 sectors, or 1048576
    // bytes with 512-byte sectors.
    entry.partitionLength = int64_t((p.lastLba - p.firstLba + 1) * sectorSize);
    entry.partitionNumber = p.number;
    entry.type = p.type;
    entry.unique = p.unique;
    entry.attributes = p.attributes;
    entry.name = p.name;
    return entry;
}

}  // namespace

DriveLayoutEx ParseImageLayout(uint32_t sectorSize, uint64_t diskSize, const SectorReader& readSector) {
    DriveLayoutEx layout;
    const MbrResult mbr = ParseMbrLayout(sectorSize, diskSize, readSector);
    // A failed read that still left records goes on, since those records may hold the protective
    // entry. If they do not, the later status check returns the layout as Raw.
    if (mbr.status == MbrStatus::ReadFailed && mbr.partitions.empty()) return layout;
    if (mbr.status == MbrStatus::NoSignature || mbr.status == MbrStatus::BadSectorSize) return layout;
    bool protective = false;
    for (size_t slot = 0; slot < 4 && slot < mbr.partitions.size(); ++slot)
        protective = protective || mbr.partitions[slot].PartitionType == 0xEE;
    if (protective) {
        // The parser checks every LBA against the disk, so the products below stay inside it.
        const GptResult gpt = ParseGptLayout(sectorSize, diskSize, readSector);
        // These three are set before the status check, so a damaged GPT is reported as Gpt with
        // its fault and no partitions, not as Raw.
        layout.style = PartitionStyle::Gpt;
        layout.gptStatus = gpt.status;
        layout.gptHeader = gpt.used;
        if (gpt.status != GptStatus::Ok) return layout;
        layout.diskId = gpt.header.diskGuid;
        layout.startingUsableOffset = int64_t(gpt.header.firstUsableLba * sectorSize);
        layout.usableLength = int64_t((gpt.header.lastUsableLba - gpt.header.firstUsableLba + 1) * sectorSize);
        layout.maxPartitionCount = gpt.header.entryCount;
        for (const GptPartition& p : gpt.partitions) layout.partitions.push_back(GptEntry(p, sectorSize));
        return layout;
    }
    // As the old query answers: a chain that cannot be followed to its end gives no partitions.
    if (mbr.status != MbrStatus::Ok) return layout;
    layout.style = PartitionStyle::Mbr;
    layout.signature = mbr.signature;
    for (const PartitionRecord& record : mbr.partitions) layout.partitions.push_back(MbrPartitionEntry(record));
    return layout;
}

const PartitionEntryEx* FindPartition(const DriveLayoutEx& layout, uint32_t number) {
    // Unused slots and extended containers share number 0, so a search for it would return
    // whichever came first.
    if (number == 0) return nullptr;
    for (const PartitionEntryEx& p : layout.partitions)
        if (p.partitionNumber == number) return &p;
    return nullptr;
}

PartitionNames NamesOfPartition(const PartitionEntryEx& partition) {
    if (partition.style == PartitionStyle::Gpt) {
        const std::string name = GptTypeName(partition.type), guid = FormatGuid(partition.type);
        // GptTypeName returns the GUID text itself when the type has no row; the comparison keeps
        // that text from appearing twice.
        return {name, name == guid ? guid : name + " " + guid};
    }
    const PartitionTypeNames names = GetPartitionTypeNames(partition.mbr.PartitionType);
    return {std::string(names.shortName), std::string(names.longName)};
}
