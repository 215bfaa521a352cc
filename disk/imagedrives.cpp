// Image drive setting, numbering and geometry.
#include "imagedrives.h"

#include <cwctype>
#include <optional>
#include <utility>

namespace {

// Calls take(entry) for each entry of a list separated by ";" or line
// breaks, trimmed of blanks; empty entries are skipped.
template <typename Take>
void ForEachEntry(std::wstring_view setting, Take take) {
    size_t at = 0;
    // The bound includes size() itself, where substr still gives an empty entry. After the last
    // entry, at becomes size() + 1 and the loop ends.
    while (at <= setting.size()) {
        size_t end = setting.find_first_of(L";\r\n", at);
        if (end == std::wstring_view::npos) end = setting.size();
        std::wstring_view entry = setting.substr(at, end - at);
        while (!entry.empty() && std::iswspace(entry.front())) entry.remove_prefix(1);
        while (!entry.empty() && std::iswspace(entry.back())) entry.remove_suffix(1);
        if (!entry.empty()) take(entry);
        at = end + 1;
    }
}

// The decimal number after the last "|" of the entry, which loses it; an
// entry without "|" gives 0, one with an unreadable number nothing.
std::optional<uint64_t> TakeBarNumber(std::wstring_view& entry) {
    // Searching from the end lets a path contain bars of its own: "a|b|512" gives the path "a|b"
    // and the number 512.
    const size_t bar = entry.rfind(L'|');
    if (bar == std::wstring_view::npos) return 0;
    uint64_t number = 0;
    // A bar with nothing after it counts as unreadable, not as 0.
    bool digits = bar + 1 < entry.size();
    for (wchar_t c : entry.substr(bar + 1)) {
        // The limit is tested before each digit is added, so an accepted number is at most
        // 10485759 and fits 32 bits. Once digits is false it stays false, whatever number becomes.
        digits = digits && c >= L'0' && c <= L'9' && number < 1u << 20;
        number = number * 10 + uint64_t(c - L'0');
    }
    // The entry is cut even when the number is unreadable, so the caller still gets the bare path.
    entry = entry.substr(0, bar);
    if (!digits) return std::nullopt;
    return number;
}

std::optional<wchar_t> Letter(wchar_t c) {
    const wchar_t upper = wchar_t(std::towupper(c));
    // Upper-casing can yield letters outside A to Z, such as accented ones, which are no drive
    // letters.
    if (upper < L'A' || upper > L'Z') return std::nullopt;
    return upper;
}

}  // namespace

std::vector<ImageDrive> ParseImageDriveList(std::wstring_view setting) {
    std::vector<ImageDrive> drives;
    ForEachEntry(setting, [&](std::wstring_view entry) {
        ImageDrive drive;
        // Has to run before the path is copied, as it removes the bar and number from entry. A
        // missing or unsuitable size does not drop the drive: "disk.img|1000" keeps its path and
        // the default sector size.
        const std::optional<uint64_t> size = TakeBarNumber(entry);
        // Sector sizes are powers of two from 512 up.
        if (size && *size >= 512 && *size <= 65536 && (*size & (*size - 1)) == 0) drive.sectorSize = uint32_t(*size);
        drive.path = std::wstring(entry);
        if (!drive.path.empty()) drives.push_back(std::move(drive));
    });
    return drives;
}

std::vector<VolumeImage> ParseVolumeImageList(std::wstring_view setting) {
    std::vector<VolumeImage> volumes;
    ForEachEntry(setting, [&](std::wstring_view entry) {
        // The first equals sign separates the name, so the path may contain more of them.
        const size_t equals = entry.find(L'=');
        if (equals == std::wstring_view::npos) return;
        std::wstring_view name = entry.substr(0, equals);
        std::wstring_view path = entry.substr(equals + 1);
        while (!name.empty() && std::iswspace(name.back())) name.remove_suffix(1);
        // "C:" and "C" name the same volume.
        if (name.size() == 2 && name[1] == L':') name.remove_suffix(1);
        const std::optional<wchar_t> letter = name.size() == 1 ? Letter(name[0]) : std::nullopt;
        const std::optional<uint64_t> partition = TakeBarNumber(path);
        while (!path.empty() && std::iswspace(path.front())) path.remove_prefix(1);
        while (!path.empty() && std::iswspace(path.back())) path.remove_suffix(1);
        // The search runs over the volumes gathered so far, so the first valid entry for a letter
        // wins. Unlike in the drive list, an unreadable number drops the entry.
        if (!letter || !partition || path.empty() || VolumeForLetter(volumes, *letter)) return;
        volumes.push_back(VolumeImage{*letter, std::wstring(path), uint32_t(*partition)});
    });
    return volumes;
}

std::optional<wchar_t> VolumeDeviceLetter(std::wstring_view path) {
    // Exactly six characters, as in \\.\C:, so a form with a trailing backslash is refused.
    if (path.size() != 6 || path.substr(0, 4) != L"\\\\.\\" || path[5] != L':') return std::nullopt;
    return Letter(path[4]);
}

std::optional<wchar_t> RootLetter(std::wstring_view root) {
    if (root.size() < 2 || root.size() > 3 || root[1] != L':') return std::nullopt;
    if (root.size() == 3 && root[2] != L'\\' && root[2] != L'/') return std::nullopt;
    return Letter(root[0]);
}

const VolumeImage* VolumeForLetter(const std::vector<VolumeImage>& volumes, wchar_t letter) {
    for (const VolumeImage& volume : volumes)
        if (volume.letter == letter) return &volume;
    return nullptr;
}

DiskConfig DiskConfigFromSettings(std::wstring_view environmentList, std::wstring_view environmentInPlace,
                                  std::wstring_view profileList, uint32_t profileInPlace,
                                  std::wstring_view environmentVolumes, std::wstring_view profileVolumes) {
    DiskConfig config;
    // A non-empty environment list replaces the profile's list entirely; the two are not merged.
    config.volumes = ParseVolumeImageList(environmentVolumes.empty() ? profileVolumes : environmentVolumes);
    config.images = ParseImageDriveList(environmentList.empty() ? profileList : environmentList);
    // Any non-empty environment text other than "1" turns this off, even when the profile has 1.
    config.imagesInPlace = environmentInPlace.empty() ? profileInPlace == 1 : environmentInPlace == L"1";
    return config;
}

std::optional<uint32_t> PhysicalDriveNumber(std::wstring_view path) {
    constexpr std::wstring_view kPrefix = L"\\\\.\\PHYSICALDRIVE";
    // At least one character must follow the prefix, so a bare prefix is not taken as drive 0.
    if (path.size() <= kPrefix.size()) return std::nullopt;
    for (size_t i = 0; i < kPrefix.size(); ++i)
        if (std::towupper(path[i]) != kPrefix[i]) return std::nullopt;
    uint64_t number = 0;
    for (wchar_t c : path.substr(kPrefix.size())) {
        // Checked before multiplying, which caps the result at 1000000009 and makes the 32-bit
        // cast lossless.
        if (c < L'0' || c > L'9' || number > 100000000) return std::nullopt;
        number = number * 10 + uint64_t(c - L'0');
    }
    return uint32_t(number);
}

const ImageDrive* ImageForDrive(const std::vector<ImageDrive>& images, uint32_t number, uint32_t machineDrives,
                                bool inPlace) {
    // Images are numbered after the machine's drives unless they take their place. With 2 machine
    // drives and 2 images, numbers 2 and 3 select the images, or 0 and 1 in place.
    const uint32_t first = inPlace ? 0 : machineDrives;
    // The first comparison keeps the unsigned subtraction from wrapping. The pointer returned
    // below refers into images and is valid only while that vector is unchanged.
    if (number < first || number - first >= images.size()) return nullptr;
    return &images[number - first];
}

ImageGeometry GeometryForImage(uint64_t imageSize, uint32_t sectorSize) {
    ImageGeometry g;
    g.bytesPerSector = sectorSize ? sectorSize : 512;
    // A drive's size is cylinders x heads x sectors x bytes: pick the usual
    // layouts only when they cover the whole image, else one sector per cylinder.
    for (auto [heads, sectors] : {std::pair<uint32_t, uint32_t>{255, 63}, {16, 63}, {1, 1}}) {
        const uint64_t cylinderBytes = uint64_t(heads) * sectors * g.bytesPerSector;
        // An image of 1048576 bytes with 512-byte sectors is no multiple of 8225280 or 516096, so
        // it falls through to 1 head, 1 sector and 2048 cylinders. An empty image matches the
        // first layout with 0 cylinders. The heads == 1 test ensures the last layout is taken even
        // when the size is not a whole number of sectors, and the remainder is then dropped.
        if (imageSize % cylinderBytes == 0 || heads == 1) {
            g.tracksPerCylinder = heads;
            g.sectorsPerTrack = sectors;
            g.cylinders = int64_t(imageSize / cylinderBytes);
            break;
        }
    }
    return g;
}
