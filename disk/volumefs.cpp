// NTFS and FAT volume images decoded as the system's volume queries answer for them.
#include "volumefs.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <cwctype>

namespace {

// Turns boot sectors, allocation maps and folder indexes, fetched through a caller's read
// function, into volume facts and file locations. ExamineVolume reads sector 0, picks NTFS or FAT
// from it, then counts free clusters and reads the label. FindNtfsFile walks a path from the root
// folder's record through each folder's index to the file's own record. Both build a CNtfsVolume
// only after ParseNtfsBoot and BootFitsVolume have accepted the boot sector, because its
// arithmetic relies on those limits. It keeps the MFT's runs after the first record that needs
// them. Failures come back as status values.
constexpr uint32_t kChunk = 1u << 20;  // the most read at once from a bitmap or an allocation table

// Built byte by byte, so on-disk little-endian values can be read at odd addresses and on a host
// of either byte order.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(U16(p)) | uint32_t(U16(p + 2)) << 16; }
uint64_t U64(const uint8_t* p) { return uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32; }

// Zero is refused explicitly, since 0 & (0 - 1) is 0 and would pass the bit test; callers later
// divide by the values accepted here.
bool PowerOfTwo(uint64_t v) { return v && (v & (v - 1)) == 0; }

// ---- NTFS

constexpr uint32_t kAttrStandardInformation = 0x10;
constexpr uint32_t kAttrVolumeName = 0x60;
constexpr uint32_t kAttrData = 0x80;
constexpr uint32_t kAttrIndexRoot = 0x90;
constexpr uint32_t kAttrIndexAllocation = 0xA0;
constexpr uint32_t kAttrEnd = 0xFFFFFFFF;
// NTFS keeps its metadata files at fixed record numbers, so these are read without a path look-up.
constexpr uint64_t kRecordMft = 0, kRecordVolume = 3, kRecordRoot = 5, kRecordBitmap = 6;

// One attribute of a file record, as found in it.
struct Attribute {
    bool resident = true;
    std::vector<uint8_t> value;  // resident only
    std::vector<VolumeRun> runs;  // non-resident only
    // In bytes, for both kinds of attribute; a resident one has dataSize and initializedSize equal
    // to its value's length.
    uint64_t dataSize = 0;
    uint64_t initializedSize = 0;
};

// Whether every allocated run lies inside the volume's clusters. Unallocated
// runs may reach further: a sparse file can be larger than its volume.
bool RunsInside(const std::vector<VolumeRun>& runs, uint64_t clusters) {
    // The count is compared first so that clusters - count cannot wrap. With 1000 clusters, a run
    // of 10 may start at 990 but not at 991. Passing this check is what keeps the byte offsets
    // computed in ReadStream within 64 bits.
    for (const VolumeRun& run : runs)
        if (run.lcn >= 0 && (uint64_t(run.count) > clusters || uint64_t(run.lcn) > clusters - uint64_t(run.count)))
            return false;
    return true;
}

// The run holding virtual cluster vcn, if any.
const VolumeRun* RunAt(const std::vector<VolumeRun>& runs, uint64_t vcn) {
    // The distance from the run's start is compared with its length, rather than vcn with the
    // run's end, so no sum can overflow. The search is linear and returns a pointer into runs,
    // valid only while that vector is unchanged.
    for (const VolumeRun& r : runs)
        if (vcn >= uint64_t(r.vcn) && vcn - uint64_t(r.vcn) < uint64_t(r.count)) return &r;
    return nullptr;
}

// The attribute of the given type whose name is `name` (empty: unnamed), if
// the record holds one; a non-resident one only when its allocated runs lie
// among the volume's `clusters`.
std::optional<Attribute> FindAttribute(const std::vector<uint8_t>& record, uint32_t type, std::u16string_view name,
                                       uint64_t clusters, bool& corrupt) {
    const size_t size = record.size();
    // The record states where its first attribute starts. ReadRecord has already checked that this
    // lies inside the record; the loop adds that a 16-byte header must fit.
    size_t at = U16(&record[0x14]);
    while (at + 16 <= size) {
        const uint8_t* a = &record[at];
        const uint32_t attrType = U32(a);
        // Reaching the end mark is the ordinary "not there" answer and leaves corrupt alone,
        // unlike leaving the loop.
        if (attrType == kAttrEnd) return std::nullopt;
        const uint32_t length = U32(a + 4);
        // A length of at least 16 guarantees that the walk moves forward, and size - at cannot
        // wrap because the loop condition has just held.
        if (length < 16 || length > size - at || length % 8) break;
        const uint8_t nameLength = a[9];
        const uint16_t nameOffset = U16(a + 10);
        if (size_t(nameOffset) + 2 * nameLength > length) break;
        // The match is exact and case-sensitive, unit by unit. An empty name matches only an
        // attribute whose name length is 0, so a named stream is never taken for the main one.
        bool sameName = nameLength == name.size();
        for (size_t i = 0; sameName && i < nameLength; ++i) sameName = U16(a + nameOffset + 2 * i) == name[i];
        if (attrType == type && sameName) {
            Attribute attribute;
            attribute.resident = a[8] == 0;
            if (attribute.resident) {
                // The resident header's value length and value offset lie within its first 24
                // bytes, so they are read only once the attribute is known to be that long.
                if (length < 24) break;
                const uint32_t valueLength = U32(a + 0x10);
                const uint16_t valueOffset = U16(a + 0x14);
                if (valueOffset > length || valueLength > length - valueOffset) break;
                attribute.value.assign(a + valueOffset, a + valueOffset + valueLength);
                attribute.dataSize = attribute.initializedSize = valueLength;
            } else {
                // The fields read below end with the initialised size at 0x38 to 0x3F, hence the
                // minimum of 0x40 bytes.
                if (length < 0x40) break;
                const uint16_t runsOffset = U16(a + 0x20);
                if (runsOffset >= length) break;
                // The run list holds only lengths and cluster deltas, so the first virtual cluster
                // comes from the attribute header at 0x10. Decoding is limited to the attribute's
                // own bytes.
                auto runs = DecodeRunList(a + runsOffset, length - runsOffset, int64_t(U64(a + 0x10)));
                if (!runs || !RunsInside(*runs, clusters)) break;
                attribute.runs = std::move(*runs);
                attribute.dataSize = U64(a + 0x30);
                attribute.initializedSize = U64(a + 0x38);
            }
            return attribute;
        }
        at += length;
    }
    // Reached when an attribute fails a check or the list runs out before its end mark. Through
    // corrupt a caller can tell this from an attribute that is simply absent.
    corrupt = true;
    return std::nullopt;
}

// The boot sector's counts checked against the volume's size: the sectors it
// claims must be there, and both copies of the MFT inside them.
bool BootFitsVolume(const NtfsBoot& boot, uint64_t volumeSize) {
    // Rounded down: sectors left over after the last whole cluster belong to no cluster.
    // ParseNtfsBoot has made sure that sectorsPerCluster is not 0.
    const uint64_t clusters = boot.totalSectors / boot.sectorsPerCluster;
    // Dividing the volume's size instead of multiplying the sector count avoids overflow on a huge
    // claimed count.
    return boot.totalSectors <= volumeSize / boot.bytesPerSector && uint64_t(boot.mftLcn) < clusters &&
           uint64_t(boot.mft2Lcn) < clusters;
}

// Reads through the file table of a volume whose boot sector fits it.
class CNtfsVolume {
public:
    CNtfsVolume(const VolumeReader& read, const NtfsBoot& boot)
        : read_(read), boot_(boot), clusters_(boot.totalSectors / boot.sectorsPerCluster) {}

    uint64_t Clusters() const { return clusters_; }
    // Whole clusters only; used as an upper bound for stream sizes that come from the disk.
    uint64_t Bytes() const { return clusters_ * boot_.clusterSize(); }

    // The attribute as FindAttribute finds it, with its runs checked against this volume.
    std::optional<Attribute> Find(const std::vector<uint8_t>& record, uint32_t type, std::u16string_view name,
                                  bool& corrupt) const {
        return FindAttribute(record, type, name, clusters_, corrupt);
    }

    // Reads [offset, offset + count) of a non-resident stream through its
    // runs (allocated ones inside the volume); clusters that are not
    // allocated read as zeros.
    VolumeStatus ReadStream(const std::vector<VolumeRun>& runs, uint64_t offset, uint8_t* buffer, uint32_t count) const {
        const uint64_t clusterSize = boot_.clusterSize();
        while (count > 0) {
            // Found anew for each piece, so a read may cross from one run into the next, even
            // where the two lie far apart on the volume.
            const uint64_t vcn = offset / clusterSize;
            const VolumeRun* run = RunAt(runs, vcn);
            // A gap in the runs, or a read past the last one, is an inconsistency; only a run
            // marked as unallocated reads as zeros.
            if (!run) return VolumeStatus::Corrupt;
            // Counted in clusters: a run's length in bytes need not fit 64 bits.
            const uint64_t clustersLeft = uint64_t(run->count) - (vcn - uint64_t(run->vcn));
            // With 4096-byte clusters and 10000 bytes wanted, the threshold is 10000 / 4096 + 1 =
            // 3. Four or more clusters left are sure to cover the request, wherever it starts in
            // its cluster. With three or fewer the product is small enough to compute, and the
            // offset within the first cluster is taken off.
            const uint64_t bytesLeft = clustersLeft > count / clusterSize + 1
                                           ? count
                                           : clustersLeft * clusterSize - offset % clusterSize;
            const uint32_t piece = uint32_t(std::min<uint64_t>(count, bytesLeft));
            if (run->lcn < 0) {
                memset(buffer, 0, piece);
            } else {
                // The same distance into the run is applied to its place on the volume: a run at
                // vcn 10, lcn 500 puts vcn 12 at cluster 502.
                const uint64_t at = (uint64_t(run->lcn) + (vcn - uint64_t(run->vcn))) * clusterSize + offset % clusterSize;
                if (!read_(at, buffer, piece)) return VolumeStatus::ReadFailed;
            }
            offset += piece;
            buffer += piece;
            count -= piece;
        }
        return VolumeStatus::Ok;
    }

    // File record `number`, its update sequence undone. Record 0 is found
    // from the boot sector; the others through $MFT's runs.
    VolumeStatus ReadRecord(uint64_t number, std::vector<uint8_t>& record) {
        record.assign(boot_.recordSize, 0);
        // Record 0 describes the MFT itself, so it cannot be located through the MFT's runs; the
        // boot sector's cluster number breaks the circle.
        if (number == kRecordMft) {
            if (!read_(uint64_t(boot_.mftLcn) * boot_.clusterSize(), record.data(), boot_.recordSize))
                return VolumeStatus::ReadFailed;
        } else {
            // Loaded once, on the first request for another record. The nested call asks for
            // record 0 and so takes the branch above, which ends the recursion. A separate buffer
            // is used because record is still to receive the caller's data.
            if (mftRuns_.empty()) {
                std::vector<uint8_t> mft;
                if (VolumeStatus status = ReadRecord(kRecordMft, mft); status != VolumeStatus::Ok) return status;
                bool corrupt = false;
                std::optional<Attribute> data = Find(mft, kAttrData, {}, corrupt);
                // An MFT larger than its volume is refused, which also bounds the record numbers
                // accepted below.
                if (!data || data->resident || data->runs.empty() || data->dataSize > Bytes())
                    return VolumeStatus::Corrupt;
                mftRuns_ = data->runs;
                mftSize_ = data->dataSize;
            }
            // The check keeps number * recordSize within mftSize_, so the product cannot overflow
            // whatever reference a folder entry supplied.
            if (number >= mftSize_ / boot_.recordSize) return VolumeStatus::Corrupt;
            if (VolumeStatus status = ReadStream(mftRuns_, number * boot_.recordSize, record.data(), boot_.recordSize);
                status != VolumeStatus::Ok)
                return status;
        }
        // The update sequence must be undone before any attribute is parsed: until then the last
        // two bytes of each 512-byte stretch hold a check value instead of their data.
        if (memcmp(record.data(), "FILE", 4) != 0 || !ApplyUpdateSequence(record.data(), record.size()))
            return VolumeStatus::Corrupt;
        // FindAttribute starts at this offset without checking it alone, so it is settled here for
        // the records read through this class.
        if (U16(&record[0x14]) >= record.size()) return VolumeStatus::Corrupt;
        return VolumeStatus::Ok;
    }

    uint64_t MftRecords() const { return mftSize_ / boot_.recordSize; }

private:
    // Held by reference, so the caller's reader must outlive this object.
    const VolumeReader& read_;
    NtfsBoot boot_;
    uint64_t clusters_;
    // Empty until the first record other than 0 is read; mftSize_ is set together with it.
    std::vector<VolumeRun> mftRuns_;
    uint64_t mftSize_ = 0;
};

// Allocated clusters among the first `clusters` bits of the bitmap stream.
VolumeStatus CountAllocated(const CNtfsVolume& volume, const Attribute& bitmap, uint64_t clusters, uint64_t& used) {
    used = 0;
    // Rounded up to whole bytes: 20 clusters need 3 bytes. A bitmap stream shorter than that
    // cannot describe the volume and is refused.
    const uint64_t bytes = (clusters + 7) / 8;
    if (bitmap.resident ? bitmap.value.size() < bytes : bitmap.dataSize < bytes) return VolumeStatus::Corrupt;
    std::vector<uint8_t> chunk;
    // Working in chunks keeps memory use bounded however large the volume's bitmap is.
    for (uint64_t at = 0; at < bytes; at += kChunk) {
        const uint32_t n = uint32_t(std::min<uint64_t>(kChunk, bytes - at));
        if (bitmap.resident) {
            chunk.assign(bitmap.value.begin() + ptrdiff_t(at), bitmap.value.begin() + ptrdiff_t(at + n));
        } else {
            chunk.resize(n);
            // Bytes past the initialised size read as zeros, as the system reads them.
            const uint64_t valid = bitmap.initializedSize > at ? std::min<uint64_t>(n, bitmap.initializedSize - at) : 0;
            // Cleared before the read because chunk is reused and would otherwise still hold the
            // previous piece's bits past the valid part.
            std::fill(chunk.begin(), chunk.end(), 0);
            if (valid)
                if (VolumeStatus status = volume.ReadStream(bitmap.runs, at, chunk.data(), uint32_t(valid));
                    status != VolumeStatus::Ok)
                    return status;
        }
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t b = chunk[i];
            // Bits beyond the last cluster stand for nothing and must not count. For 20 clusters,
            // 20 % 8 = 4, so the last byte is masked with 0x0F. This keeps used at or below
            // clusters, and with it the subtraction for the free count above zero or at it.
            if (at + i == bytes - 1 && clusters % 8) b &= uint8_t((1u << (clusters % 8)) - 1);
            used += uint64_t(std::popcount(b));
        }
    }
    return VolumeStatus::Ok;
}

// The facts known from the boot sector are filled in before the first check, so a caller still
// gets the format, sizes and serial when the status reports a failure.
VolumeResult ExamineNtfs(const VolumeReader& read, uint64_t volumeSize, const NtfsBoot& boot) {
    VolumeResult result;
    VolumeFacts& f = result.facts;
    f.format = VolumeFormat::Ntfs;
    f.fileSystem = L"NTFS";
    f.bytesPerSector = boot.bytesPerSector;
    f.sectorsPerCluster = boot.sectorsPerCluster;
    f.totalSectors = boot.totalSectors;
    f.totalClusters = boot.totalSectors / boot.sectorsPerCluster;
    // The low 32 bits of the 64-bit serial; the full value goes into the NTFS data further down.
    f.serial = uint32_t(boot.serial);
    const uint64_t clusterSize = boot.clusterSize();
    if (!BootFitsVolume(boot, volumeSize)) {
        result.status = VolumeStatus::Corrupt;
        return result;
    }
    CNtfsVolume volume(read, boot);
    std::vector<uint8_t> record;
    bool corrupt = false;
    // Returns a copy of the result with whatever facts have been gathered up to the failure.
    auto fail = [&](VolumeStatus status) {
        result.status = status;
        return result;
    };
    if (VolumeStatus status = volume.ReadRecord(kRecordMft, record); status != VolumeStatus::Ok) return fail(status);
    // An Attribute owns its value and runs, so mftData stays valid although record is overwritten
    // by the reads that follow.
    const std::optional<Attribute> mftData = volume.Find(record, kAttrData, {}, corrupt);
    if (!mftData || mftData->resident) return fail(VolumeStatus::Corrupt);

    if (VolumeStatus status = volume.ReadRecord(kRecordBitmap, record); status != VolumeStatus::Ok) return fail(status);
    const std::optional<Attribute> bitmap = volume.Find(record, kAttrData, {}, corrupt);
    if (!bitmap) return fail(VolumeStatus::Corrupt);
    uint64_t used = 0;
    if (VolumeStatus status = CountAllocated(volume, *bitmap, f.totalClusters, used); status != VolumeStatus::Ok)
        return fail(status);
    f.freeClusters = f.totalClusters - used;

    // The label is optional: an unreadable volume record or a missing name leaves it empty and the
    // status unchanged.
    if (volume.ReadRecord(kRecordVolume, record) == VolumeStatus::Ok)
        if (std::optional<Attribute> name = volume.Find(record, kAttrVolumeName, {}, corrupt); name && name->resident)
            for (size_t i = 0; i + 1 < name->value.size(); i += 2) f.label += wchar_t(U16(&name->value[i]));

    NtfsVolumeData& d = f.ntfs;
    d.VolumeSerialNumber = int64_t(boot.serial);
    d.NumberSectors = int64_t(boot.totalSectors);
    d.TotalClusters = int64_t(f.totalClusters);
    d.FreeClusters = int64_t(f.freeClusters);
    d.TotalReserved = 0;
    d.BytesPerSector = boot.bytesPerSector;
    d.BytesPerCluster = uint32_t(clusterSize);
    d.BytesPerFileRecordSegment = boot.recordSize;
    d.ClustersPerFileRecordSegment = uint32_t(boot.recordSize / clusterSize);  // 0 when a record is smaller
    d.MftValidDataLength = int64_t(mftData->initializedSize);
    d.MftStartLcn = boot.mftLcn;
    d.Mft2StartLcn = boot.mft2Lcn;
    // The zone kept free for the MFT to grow into: the default eighth of the
    // volume after the MFT's start, reaching back to the volume's start when
    // the MFT lies where a freshly formatted volume has it.
    const int64_t usualMftLcn = int64_t(std::max<uint64_t>((8192 + 2 * clusterSize - 1) / clusterSize,
                                                           (16384 + clusterSize - 1) / clusterSize));
    // For 4096-byte clusters the usual start comes to max(3, 4) = cluster 4, for 65536-byte ones
    // to max(2, 1) = cluster 2. An MFT at or before it gives a zone from cluster 0.
    d.MftZoneStart = boot.mftLcn <= usualMftLcn ? 0 : boot.mftLcn;
    // Capped at the volume's end. With 8000 clusters and the MFT at 7500, 7500 + 1000 is cut to
    // 8000.
    d.MftZoneEnd = std::min<int64_t>(boot.mftLcn + int64_t(f.totalClusters / 8), int64_t(f.totalClusters));
    return result;
}

// ---- FAT

struct FatLayout {
    VolumeFormat format = VolumeFormat::Fat12;
    uint32_t bytesPerSector = 0, sectorsPerCluster = 0;
    uint64_t totalSectors = 0;
    // Offsets and sizes here are in bytes from the start of the volume; fatBytes covers one copy
    // of the table.
    uint64_t fatOffset = 0, fatBytes = 0;
    uint64_t rootOffset = 0, rootBytes = 0;  // FAT12 and FAT16: the fixed root folder
    uint64_t dataOffset = 0;
    // The number of data clusters, not the highest cluster number: numbering starts at 2, so valid
    // numbers run from 2 to clusters + 1.
    uint32_t clusters = 0;
    uint32_t rootCluster = 0;  // FAT32
    uint32_t serial = 0;
};

// Needs the first 512 bytes of the volume. FAT has no dependable signature, so acceptance rests on
// the jump opcode and on whether the fields agree with one another.
std::optional<FatLayout> ParseFatBoot(const uint8_t* s) {
    if (s[0] != 0xEB && s[0] != 0xE9) return std::nullopt;
    FatLayout f;
    f.bytesPerSector = U16(s + 11);
    f.sectorsPerCluster = s[13];
    const uint32_t reserved = U16(s + 14), fats = s[16], rootEntries = U16(s + 17);
    // A zero 16-bit field means that the count is in the 32-bit field instead; the total sector
    // count below follows the same rule.
    const uint32_t fatSectors = U16(s + 22) ? U16(s + 22) : U32(s + 36);
    f.totalSectors = U16(s + 19) ? U16(s + 19) : U32(s + 32);
    if (!PowerOfTwo(f.bytesPerSector) || f.bytesPerSector < 512 || f.bytesPerSector > 4096 ||
        !PowerOfTwo(f.sectorsPerCluster) || reserved == 0 || fats == 0 || fatSectors == 0)
        return std::nullopt;
    // Folder entries take 32 bytes each, rounded up to whole sectors: 512 entries fill 32 sectors
    // of 512 bytes. FAT32 volumes normally state 0 entries, which gives 0 sectors.
    const uint64_t rootSectors = (uint64_t(rootEntries) * 32 + f.bytesPerSector - 1) / f.bytesPerSector;
    const uint64_t firstData = reserved + uint64_t(fats) * fatSectors + rootSectors;
    // Leaves at least one sector for data and keeps the subtraction on the next line from
    // wrapping.
    if (firstData >= f.totalSectors) return std::nullopt;
    f.clusters = uint32_t((f.totalSectors - firstData) / f.sectorsPerCluster);
    // The type follows from the count of clusters alone.
    f.format = f.clusters < 4085 ? VolumeFormat::Fat12 : f.clusters < 65525 ? VolumeFormat::Fat16 : VolumeFormat::Fat32;
    // The cluster count and the layout must agree: a FAT32 volume has a zero 16-bit table size,
    // the others do not. A mismatch would mean that the fields after offset 36 were read by the
    // wrong layout.
    if ((f.format == VolumeFormat::Fat32) != (U16(s + 22) == 0)) return std::nullopt;
    f.fatOffset = uint64_t(reserved) * f.bytesPerSector;
    f.fatBytes = uint64_t(fatSectors) * f.bytesPerSector;
    f.rootOffset = f.fatOffset + uint64_t(fats) * f.fatBytes;
    f.rootBytes = rootSectors * f.bytesPerSector;
    f.dataOffset = firstData * f.bytesPerSector;
    // The extended fields start later on FAT32, which puts its own fields at offset 36 first. The
    // serial is taken only when the mark 0x29 announces it.
    const size_t extended = f.format == VolumeFormat::Fat32 ? 64 : 36;
    if (f.format == VolumeFormat::Fat32) f.rootCluster = U32(s + 44);
    if (s[extended + 2] == 0x29) f.serial = U32(s + extended + 3);
    const uint64_t entryBits = f.format == VolumeFormat::Fat12 ? 12 : f.format == VolumeFormat::Fat16 ? 16 : 32;
    // The two extra entries are the reserved ones at the front. 65525 FAT32 clusters need 65527 *
    // 4 = 262108 bytes, so 512 sectors of 512 bytes are enough and 511 are not.
    // CountFreeFatClusters relies on this to stay inside the table.
    if ((uint64_t(f.clusters) + 2) * entryBits > f.fatBytes * 8) return std::nullopt;  // the table cannot hold them
    return f;
}

// Reads the first copy of the table only, and relies on the limits ParseFatBoot has checked.
VolumeStatus CountFreeFatClusters(const VolumeReader& read, const FatLayout& f, uint64_t& free) {
    free = 0;
    const uint64_t last = uint64_t(f.clusters) + 1;  // clusters are numbered from 2
    if (f.format == VolumeFormat::Fat12) {
        // Read whole, since 12-bit entries can straddle a chunk boundary.
        std::vector<uint8_t> fat(size_t(f.fatBytes));
        if (!read(f.fatOffset, fat.data(), uint32_t(fat.size()))) return VolumeStatus::ReadFailed;
        for (uint64_t n = 2; n <= last; ++n) {
            // Two entries share three bytes. Entry 2 starts at byte 3 and takes the low 12 bits of
            // the pair; entry 3 starts at byte 4 and takes the high 12. The table size check
            // leaves room for the second byte of the last pair.
            const uint16_t pair = U16(&fat[size_t(n * 3 / 2)]);
            if (((n & 1) ? pair >> 4 : pair & 0xFFF) == 0) ++free;
        }
        return VolumeStatus::Ok;
    }
    const uint32_t entrySize = f.format == VolumeFormat::Fat16 ? 2 : 4;
    // Stops after the last real cluster's entry, as the table's final sector may hold entries for
    // clusters that do not exist. The count includes entries 0 and 1.
    const uint64_t bytes = (last + 1) * entrySize;
    std::vector<uint8_t> chunk;
    for (uint64_t at = 0; at < bytes; at += kChunk) {
        const uint32_t n = uint32_t(std::min<uint64_t>(kChunk, bytes - at));
        chunk.resize(n);
        if (!read(f.fatOffset + at, chunk.data(), n)) return VolumeStatus::ReadFailed;
        // The chunk size is a multiple of both 2 and 4, so no entry is split between two reads.
        for (uint32_t i = 0; i < n; i += entrySize) {
            const uint64_t cluster = (at + i) / entrySize;
            // The first two entries describe no cluster.
            if (cluster < 2) continue;
            // A FAT32 entry uses only its low 28 bits; the upper four are reserved and must not
            // make a free cluster look taken.
            const uint32_t entry = entrySize == 2 ? U16(&chunk[i]) : U32(&chunk[i]) & 0x0FFFFFFF;
            if (entry == 0) ++free;
        }
    }
    return VolumeStatus::Ok;
}

// The label entry of the root folder (its first cluster on FAT32), as the
// system shows it: trailing blanks cut.
std::wstring FatRootLabel(const VolumeReader& read, const FatLayout& f) {
    uint64_t offset = f.rootOffset, bytes = f.rootBytes;
    if (f.format == VolumeFormat::Fat32) {
        if (f.rootCluster < 2 || f.rootCluster > f.clusters + 1) return {};
        // Cluster 2 is the first one in the data area, hence the subtraction; the range check
        // above keeps it from wrapping.
        offset = f.dataOffset + uint64_t(f.rootCluster - 2) * f.sectorsPerCluster * f.bytesPerSector;
        bytes = uint64_t(f.sectorsPerCluster) * f.bytesPerSector;
    }
    // At most the first 64 KiB are searched, which bounds the buffer.
    std::vector<uint8_t> root(size_t(std::min<uint64_t>(bytes, 65536)));
    if (root.empty() || !read(offset, root.data(), uint32_t(root.size()))) return {};
    for (size_t at = 0; at + 32 <= root.size(); at += 32) {
        const uint8_t* e = &root[at];
        // A first byte of 0 marks this entry and those after it as never used.
        if (e[0] == 0) break;
        // Passes over deleted entries (0xE5), pieces of long names and entries without the label
        // bit. Long-name pieces carry attribute 0x0F, which includes the label bit, so they must
        // be excluded by name.
        if (e[0] == 0xE5 || (e[11] & 0x0F) == 0x0F || !(e[11] & 0x08)) continue;
        // The 11 bytes are widened one to one, without a code page conversion.
        std::wstring label(e, e + 11);
        while (!label.empty() && label.back() == L' ') label.pop_back();
        return label;
    }
    return {};
}

VolumeResult ExamineFat(const VolumeReader& read, uint64_t volumeSize, const FatLayout& layout) {
    VolumeResult result;
    VolumeFacts& f = result.facts;
    f.format = layout.format;
    f.fileSystem = layout.format == VolumeFormat::Fat32 ? L"FAT32" : L"FAT";
    f.bytesPerSector = layout.bytesPerSector;
    f.sectorsPerCluster = layout.sectorsPerCluster;
    f.totalSectors = layout.totalSectors;
    f.totalClusters = layout.clusters;
    f.serial = layout.serial;
    // The product cannot overflow: the sector count comes from a field of at most 32 bits, and a
    // sector is at most 4096 bytes.
    if (layout.totalSectors * layout.bytesPerSector > volumeSize) {
        result.status = VolumeStatus::Corrupt;
        return result;
    }
    result.status = CountFreeFatClusters(read, layout, f.freeClusters);
    if (result.status == VolumeStatus::Ok) f.label = FatRootLabel(read, layout);
    return result;
}

// ---- NTFS file look-up

// The entries of a folder's index: (file reference, name) of each.
struct IndexEntry {
    // The record number alone; the sequence number in the upper 16 bits of the on-disk reference
    // has been masked off.
    uint64_t reference;
    std::u16string name;
};

// Collects the entries of one index node (root or block) whose header starts at `header`.
bool CollectEntries(const uint8_t* node, size_t size, size_t header, std::vector<IndexEntry>& entries) {
    // Returns false only for a damaged node. Entries found before the damage stay in the vector,
    // so callers give up on false.
    if (header + 16 > size) return false;
    // The offsets in the header count from the header itself, not from the start of the node,
    // which is why the same code serves the root and the blocks.
    size_t at = header + U32(node + header);
    // Limited to the buffer, so an overstated size in the header cannot lead the walk outside it.
    const size_t end = std::min<size_t>(size, header + U32(node + header + 4));
    while (at + 16 <= end) {
        const uint8_t* e = node + at;
        const uint16_t length = U16(e + 8), keyLength = U16(e + 10);
        const uint32_t flags = U32(e + 12);
        if (length < 16 || at + length > end) return false;
        if (flags & 2) return true;  // the last entry carries no key
        // A file name key has 66 fixed bytes before its characters, with the length in characters
        // at byte 64. Entries with a shorter key are skipped without an error.
        if (keyLength >= 66 && 16u + keyLength <= length) {
            const uint8_t* key = e + 16;
            const uint8_t nameLength = key[64];
            if (66u + 2 * nameLength > keyLength) return false;
            IndexEntry entry{U64(e) & 0x0000FFFFFFFFFFFFull, {}};
            // A file with a separate short name has an entry for each name, so it may be listed
            // twice with the same reference and be found by either.
            for (uint32_t i = 0; i < nameLength; ++i) entry.name += char16_t(U16(key + 66 + 2 * i));
            entries.push_back(std::move(entry));
        }
        at += length;
    }
    return true;
}

// Compares unit by unit after upper-casing both sides with the C library, so case does not matter
// and no allocation is needed.
bool SameName(std::u16string_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(wchar_t(a[i])) != std::towupper(b[i])) return false;
    return true;
}

}  // namespace

// Each run is a header byte, a length and a signed cluster delta. The bytes 21 18 34 56 00 have a
// 1-byte length, 0x18, and a 2-byte delta, 0x5634: with startVcn 0 this gives one run of 24
// clusters at cluster 0x5634. The final 00 ends the list.
std::optional<std::vector<VolumeRun>> DecodeRunList(const uint8_t* bytes, size_t size, int64_t startVcn) {
    if (startVcn < 0) return std::nullopt;
    std::vector<VolumeRun> runs;
    int64_t vcn = startVcn, lcn = 0;
    size_t at = 0;
    while (at < size && bytes[at] != 0) {
        const uint8_t lengthSize = bytes[at] & 0x0F, offsetSize = bytes[at] >> 4;
        // Both field sizes are checked against the bytes left before either field is read.
        if (lengthSize == 0 || lengthSize > 8 || offsetSize > 8 || at + 1 + lengthSize + offsetSize > size)
            return std::nullopt;
        ++at;
        int64_t count = 0;
        for (int i = 0; i < lengthSize; ++i) count |= int64_t(bytes[at + i]) << (8 * i);
        at += lengthSize;
        // An 8-byte length with its top bit set comes out negative and is refused here; the second
        // test keeps vcn += count from overflowing.
        if (count <= 0 || count > INT64_MAX - vcn) return std::nullopt;
        VolumeRun run{vcn, -1, count};
        // A run without a delta is unallocated: its lcn stays -1, and the running lcn is kept as
        // the base for the next delta.
        if (offsetSize) {
            uint64_t delta = 0;
            for (int i = 0; i < offsetSize; ++i) delta |= uint64_t(bytes[at + i]) << (8 * i);
            // Extends the sign of a short delta, because a run may lie before the previous one:
            // the single byte F0 means 16 clusters back, not 240 forward.
            if (offsetSize < 8 && (bytes[at + offsetSize - 1] & 0x80)) delta |= ~uint64_t(0) << (8 * offsetSize);
            lcn = int64_t(uint64_t(lcn) + delta);  // past 2^63 it turns negative, and is refused
            if (lcn < 0) return std::nullopt;
            run.lcn = lcn;
        }
        at += offsetSize;
        runs.push_back(run);
        vcn += count;
    }
    if (at >= size) return std::nullopt;  // no end mark inside the bytes
    return runs;
}

// Works in place on strides of 512 bytes, whatever the volume's sector size. On false the record
// may be partly restored and must not be used.
bool ApplyUpdateSequence(uint8_t* record, size_t size) {
    if (size < 512 || size % 512) return false;
    const uint16_t offset = U16(record + 4), count = U16(record + 6);
    // One check value plus one saved pair per stride: a 1024-byte record needs a count of 3. The
    // whole array must lie in the first stride.
    if (count != size / 512 + 1 || offset % 2 || size_t(offset) + 2 * count > 512) return false;
    const uint8_t* sequence = record + offset;
    for (uint16_t i = 1; i < count; ++i) {
        uint8_t* tail = record + 512 * i - 2;
        // The end of each stride must carry the check value. A difference means that the strides
        // were not written together, as after an interrupted write.
        if (tail[0] != sequence[0] || tail[1] != sequence[1]) return false;
        tail[0] = sequence[2 * i];
        tail[1] = sequence[2 * i + 1];
    }
    return true;
}

// Needs 512 readable bytes. The fields are checked against one another only; whether they fit the
// volume is for BootFitsVolume.
std::optional<NtfsBoot> ParseNtfsBoot(const uint8_t* s) {
    if (memcmp(s + 3, "NTFS    ", 8) != 0) return std::nullopt;
    NtfsBoot boot;
    boot.bytesPerSector = U16(s + 0x0B);
    // 0xF4 to 0xFF give 4096 down to 2 sectors, for example 0xF8 gives 1 << 8 = 256. Values from
    // 0x81 to 0xF3 become 0, which the power-of-two test below refuses.
    const uint8_t spc = s[0x0D];
    // Above 128 the byte holds the negated power of two.
    boot.sectorsPerCluster = spc <= 0x80 ? spc : (spc >= 0xF4 ? 1u << (256 - spc) : 0);
    boot.totalSectors = U64(s + 0x28);
    boot.mftLcn = int64_t(U64(s + 0x30));
    boot.mft2Lcn = int64_t(U64(s + 0x38));
    // Signed: a positive value counts clusters, a negative one is a power of two in bytes. 0xF6 is
    // -10 and gives 1 << 10 = 1024 bytes. Zero and -1 to -8 give no valid size and are refused
    // below.
    const int8_t perRecord = int8_t(s[0x40]);
    boot.serial = U64(s + 0x48);
    if (!PowerOfTwo(boot.bytesPerSector) || boot.bytesPerSector < 256 || boot.bytesPerSector > 4096 ||
        !PowerOfTwo(boot.sectorsPerCluster) || boot.totalSectors < boot.sectorsPerCluster || boot.mftLcn < 0 ||
        boot.mft2Lcn < 0)
        return std::nullopt;
    const uint64_t recordSize = perRecord > 0   ? uint64_t(perRecord) * boot.clusterSize()
                                : perRecord < -8 && perRecord >= -16 ? uint64_t(1) << -perRecord
                                                                     : 0;
    // At least 512 and a power of two, so the size also meets what ApplyUpdateSequence asks for;
    // the upper limit bounds each record buffer.
    if (!PowerOfTwo(recordSize) || recordSize < 512 || recordSize > 65536) return std::nullopt;
    boot.recordSize = uint32_t(recordSize);
    return boot;
}

VolumeResult ExamineVolume(const VolumeReader& read, uint64_t volumeSize) {
    VolumeResult result;
    uint8_t boot[512];
    if (volumeSize < sizeof boot || !read(0, boot, sizeof boot)) {
        result.status = VolumeStatus::ReadFailed;
        return result;
    }
    // NTFS is tried first because it has a distinct signature, while the FAT parser judges by
    // plausible fields.
    if (std::optional<NtfsBoot> ntfs = ParseNtfsBoot(boot)) return ExamineNtfs(read, volumeSize, *ntfs);
    if (std::optional<FatLayout> fat = ParseFatBoot(boot)) return ExamineFat(read, volumeSize, *fat);
    result.status = VolumeStatus::Unrecognised;
    return result;
}

uint8_t PartitionTypeForVolume(const VolumeFacts& facts) {
    switch (facts.format) {
    case VolumeFormat::Ntfs: return 0x07;
    case VolumeFormat::Fat12: return 0x01;
    // The types differ by size: 65536 sectors of 512 bytes are 32 MiB, and a smaller FAT16 volume
    // gets 0x04.
    case VolumeFormat::Fat16: return facts.totalSectors < 65536 ? 0x04 : 0x06;
    case VolumeFormat::Fat32: return 0x0C;
    }
    return 0;
}

// Judges by the boot sector's 512 bytes alone, without the volume's size; 0 means that neither
// parser accepted them.
uint8_t PartitionTypeForBootSector(const uint8_t* sector) {
    if (ParseNtfsBoot(sector)) return 0x07;
    const std::optional<FatLayout> fat = ParseFatBoot(sector);
    if (!fat) return 0;
    VolumeFacts facts;
    facts.format = fat->format;
    facts.totalSectors = fat->totalSectors;
    return PartitionTypeForVolume(facts);
}

// Both slashes separate components, and empty ones are skipped, so leading, doubled and trailing
// separators do no harm. An empty path finds the root folder itself.
FileLookup FindNtfsFile(const VolumeReader& read, uint64_t volumeSize, std::wstring_view path, VolumeFile& file) {
    uint8_t sector[512];
    if (volumeSize < sizeof sector || !read(0, sector, sizeof sector)) return FileLookup::ReadFailed;
    const std::optional<NtfsBoot> boot = ParseNtfsBoot(sector);
    if (!boot) return FileLookup::NotNtfs;
    if (!BootFitsVolume(*boot, volumeSize)) return FileLookup::Corrupt;
    CNtfsVolume volume(read, *boot);
    const uint64_t clusterSize = boot->clusterSize();
    auto failed = [](VolumeStatus status) {
        return status == VolumeStatus::ReadFailed ? FileLookup::ReadFailed : FileLookup::Corrupt;
    };
    std::vector<uint8_t> record;
    uint64_t current = kRecordRoot;
    bool corrupt = false;
    // Each component is looked up among every entry of its folder's index,
    // the root node and all blocks in use alike.
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find_first_of(L"\\/", at);
        if (end == std::wstring_view::npos) end = path.size();
        const std::wstring_view component = path.substr(at, end - at);
        at = end + 1;
        if (component.empty()) continue;
        if (VolumeStatus status = volume.ReadRecord(current, record); status != VolumeStatus::Ok) return failed(status);
        // Bit 2 of the record's flags marks a folder. A path that goes on below a plain file
        // therefore ends as not found rather than as corrupt.
        if (!(U16(&record[0x16]) & 2)) return FileLookup::NotFound;  // not a folder
        const std::u16string_view i30 = u"$I30";
        std::optional<Attribute> root = volume.Find(record, kAttrIndexRoot, i30, corrupt);
        // 16 bytes of index root header and 16 of node header must be present; the block size read
        // below lies in the first of them.
        if (!root || !root->resident || root->value.size() < 32) return FileLookup::Corrupt;
        std::vector<IndexEntry> entries;
        if (!CollectEntries(root->value.data(), root->value.size(), 16, entries)) return FileLookup::Corrupt;
        const uint32_t blockSize = U32(&root->value[8]);
        // A small folder fits in its root node and has no blocks, so absence is normal here.
        if (std::optional<Attribute> blocks = volume.Find(record, kAttrIndexAllocation, i30, corrupt);
            blocks && !blocks->resident) {
            // Blocks carry an update sequence, which works in strides of 512 bytes; the upper
            // limit bounds the buffer allocated from this on-disk value.
            if (blockSize < 512 || blockSize % 512 || blockSize > 65536) return FileLookup::Corrupt;
            // An index is never larger than its volume.
            if (blocks->dataSize > volume.Bytes()) return FileLookup::Corrupt;
            std::vector<uint8_t> block(blockSize);
            for (uint64_t offset = 0; offset + blockSize <= blocks->dataSize;) {
                const uint64_t vcn = offset / clusterSize;
                const VolumeRun* run = RunAt(blocks->runs, vcn);
                if (!run) return FileLookup::Corrupt;
                if (run->lcn < 0) {
                    // Unallocated clusters hold no blocks: go on at the first block past them.
                    const uint64_t clustersLeft = uint64_t(run->count) - (vcn - uint64_t(run->vcn));
                    // The run reaches past the stream's data, so nothing is left to read. Leaving
                    // here also keeps the multiplication below small, since an unallocated run may
                    // be far longer than the volume.
                    if (clustersLeft > (blocks->dataSize - offset) / clusterSize) break;
                    const uint64_t runEnd = (vcn + clustersLeft) * clusterSize;
                    // Rounded up to a block boundary: with 1024-byte clusters and 4096-byte
                    // blocks, a run ending at 5120 continues at 8192. The run's end lies beyond
                    // offset, so the loop always advances.
                    offset = (runEnd + blockSize - 1) / blockSize * blockSize;
                    continue;
                }
                if (VolumeStatus status = volume.ReadStream(blocks->runs, offset, block.data(), blockSize);
                    status != VolumeStatus::Ok)
                    return failed(status);
                offset += blockSize;
                // Blocks not in use hold no "INDX" record, or a stale one that fails its sequence.
                if (memcmp(block.data(), "INDX", 4) != 0 || !ApplyUpdateSequence(block.data(), blockSize)) continue;
                // In a block the node header follows the 0x18 bytes of the block's own header,
                // whereas in the root it starts at 16.
                if (!CollectEntries(block.data(), blockSize, 0x18, entries)) return FileLookup::Corrupt;
            }
        }
        // A linear search over the collected entries, so the result does not depend on the index's
        // sort order or on the shape of its tree.
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const IndexEntry& e) { return SameName(e.name, component); });
        if (found == entries.end()) return FileLookup::NotFound;
        current = found->reference;
    }
    if (VolumeStatus status = volume.ReadRecord(current, record); status != VolumeStatus::Ok) return failed(status);
    if (!(U16(&record[0x16]) & 1)) return FileLookup::NotFound;  // a record no longer in use
    // The caller's file is left untouched by failures up to here. After this point a Corrupt
    // answer can leave it partly filled, so it is meaningful only with Found.
    file = VolumeFile{};
    file.recordNumber = current;
    file.directory = (U16(&record[0x16]) & 2) != 0;
    std::optional<Attribute> standard = volume.Find(record, kAttrStandardInformation, {}, corrupt);
    // The attributes field at offset 32 is the last one read, so 36 bytes are enough.
    if (!standard || !standard->resident || standard->value.size() < 36) return FileLookup::Corrupt;
    file.creationTime = U64(&standard->value[0]);
    file.lastWriteTime = U64(&standard->value[8]);
    // The value at offset 16, skipped here, is the time the record itself last changed, which is
    // not the last write time.
    file.lastAccessTime = U64(&standard->value[24]);
    file.attributes = U32(&standard->value[32]);
    // A record without an unnamed data stream, as folders usually are, is still found and keeps
    // the initial size and runs.
    if (std::optional<Attribute> data = volume.Find(record, kAttrData, {}, corrupt)) {
        file.size = data->dataSize;
        file.resident = data->resident;
        if (!data->resident) file.runs = data->runs;
    } else if (corrupt) {
        return FileLookup::Corrupt;
    }
    return FileLookup::Found;
}
