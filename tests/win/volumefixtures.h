// The volume images the tests are built with (tests/fixtures/make_volume_images.sh),
// and what ntfsinfo and fsck.fat said about them.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

// The full path of a fixture file, as the test program names it.
inline std::wstring VolumeFixture(const std::string& name) {
    const std::string path = std::string(KIV_VOLUME_FIXTURES) + "/" + name;
    return std::wstring(path.begin(), path.end());
}

inline std::string VolumeFixtureText(const std::string& name) {
    std::ifstream in(std::string(KIV_VOLUME_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The number after the first `label` (after `after`, when given), decimal or 0x hex; -1 when missing.
inline int64_t FixtureNumber(const std::string& text, const std::string& label, const std::string& after = {}) {
    const size_t from = after.empty() ? 0 : text.find(after);
    const size_t at = text.find(label, from == std::string::npos ? text.size() : from);
    if (at == std::string::npos) return -1;
    return std::stoll(text.substr(at + label.size()), nullptr, 0);
}

// What ntfsinfo says about ntfs.img.
struct NtfsInfo {
    int64_t clusterSize, totalClusters, freeClusters, mftLcn, mft2Lcn, zoneStart, zoneEnd, recordSize, mftLength;
};
inline NtfsInfo ReadNtfsInfo() {
    const std::string info = VolumeFixtureText("ntfs.info"), mft = VolumeFixtureText("mft.info");
    return {FixtureNumber(info, "Cluster Size:"),
            FixtureNumber(info, "Volume Size in Clusters:"),
            FixtureNumber(info, "Free Clusters:"),
            FixtureNumber(info, "LCN of Data Attribute for FILE_MFT:"),
            FixtureNumber(info, "LCN of Data Attribute for File_MFTMirr:"),
            FixtureNumber(info, "MFT Zone Start:"),
            FixtureNumber(info, "MFT Zone End:"),
            FixtureNumber(info, "MFT Record Size:"),
            FixtureNumber(mft, "Initialized size:", "Dumping attribute $DATA")};
}

// fsck.fat's "N files, USED/TOTAL clusters" of fat<bits>.img.
struct FatCounts {
    int64_t used = -1, total = -1;
};
inline FatCounts ReadFatCounts(int bits) {
    const std::string text = VolumeFixtureText("fat" + std::to_string(bits) + ".fsck");
    const size_t comma = text.find(", ");
    if (comma == std::string::npos) return {};
    return {std::stoll(text.substr(comma + 2)), std::stoll(text.substr(text.find('/', comma) + 1))};
}

// The run of runs.bin that ntfsinfo gives: virtual cluster, logical cluster, length.
struct FixtureRun {
    int64_t vcn = -1, lcn = -1, count = -1;
};
inline FixtureRun ReadRunsBinRun() {
    const std::string info = VolumeFixtureText("runs.bin.info");
    const size_t list = info.find("Runlist:");
    if (list == std::string::npos) return {};
    const size_t row = info.find('\n', list);
    size_t end = 0;
    FixtureRun run;
    std::string rest = info.substr(row + 1);
    run.vcn = std::stoll(rest, &end, 0);
    rest = rest.substr(end);
    run.lcn = std::stoll(rest, &end, 0);
    rest = rest.substr(end);
    run.count = std::stoll(rest, &end, 0);
    return run;
}
