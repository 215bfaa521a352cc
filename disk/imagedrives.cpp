// Image drive setting, numbering and geometry.
#include "imagedrives.h"

#include <cwctype>
#include <utility>

std::vector<ImageDrive> ParseImageDriveList(std::wstring_view setting) {
    std::vector<ImageDrive> drives;
    size_t at = 0;
    while (at <= setting.size()) {
        size_t end = setting.find_first_of(L";\r\n", at);
        if (end == std::wstring_view::npos) end = setting.size();
        std::wstring_view entry = setting.substr(at, end - at);
        while (!entry.empty() && std::iswspace(entry.front())) entry.remove_prefix(1);
        while (!entry.empty() && std::iswspace(entry.back())) entry.remove_suffix(1);
        if (!entry.empty()) {
            ImageDrive drive;
            const size_t bar = entry.rfind(L'|');
            if (bar != std::wstring_view::npos) {
                uint64_t size = 0;
                bool digits = bar + 1 < entry.size();
                for (wchar_t c : entry.substr(bar + 1)) {
                    digits = digits && c >= L'0' && c <= L'9' && size < 1u << 20;
                    size = size * 10 + uint64_t(c - L'0');
                }
                // Sector sizes are powers of two from 512 up.
                if (digits && size >= 512 && size <= 65536 && (size & (size - 1)) == 0) drive.sectorSize = uint32_t(size);
                entry = entry.substr(0, bar);
            }
            drive.path = std::wstring(entry);
            if (!drive.path.empty()) drives.push_back(std::move(drive));
        }
        at = end + 1;
    }
    return drives;
}

DiskConfig DiskConfigFromSettings(std::wstring_view environmentList, std::wstring_view environmentInPlace,
                                  std::wstring_view profileList, uint32_t profileInPlace) {
    DiskConfig config;
    config.images = ParseImageDriveList(environmentList.empty() ? profileList : environmentList);
    config.imagesInPlace = environmentInPlace.empty() ? profileInPlace == 1 : environmentInPlace == L"1";
    return config;
}

std::optional<uint32_t> PhysicalDriveNumber(std::wstring_view path) {
    constexpr std::wstring_view kPrefix = L"\\\\.\\PHYSICALDRIVE";
    if (path.size() <= kPrefix.size()) return std::nullopt;
    for (size_t i = 0; i < kPrefix.size(); ++i)
        if (std::towupper(path[i]) != kPrefix[i]) return std::nullopt;
    uint64_t number = 0;
    for (wchar_t c : path.substr(kPrefix.size())) {
        if (c < L'0' || c > L'9' || number > 100000000) return std::nullopt;
        number = number * 10 + uint64_t(c - L'0');
    }
    return uint32_t(number);
}

const ImageDrive* ImageForDrive(const std::vector<ImageDrive>& images, uint32_t number, uint32_t machineDrives,
                                bool inPlace) {
    const uint32_t first = inPlace ? 0 : machineDrives;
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
        if (imageSize % cylinderBytes == 0 || heads == 1) {
            g.tracksPerCylinder = heads;
            g.sectorsPerTrack = sectors;
            g.cylinders = int64_t(imageSize / cylinderBytes);
            break;
        }
    }
    return g;
}
