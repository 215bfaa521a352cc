// Disk images presented as physical drives: the setting that lists them,
// which drive number names which image, and the geometry a drive of that
// size reports. Portable; the disk layer answers for these drives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ImageDrive {
    std::wstring path;          // the raw image file
    uint32_t sectorSize = 512;  // "path|4096" in the setting names another
};

// The setting: image paths separated by ";" (or line breaks), each
// optionally followed by "|" and its sector size. Empty entries are skipped;
// an unreadable sector size keeps 512.
std::vector<ImageDrive> ParseImageDriveList(std::wstring_view setting);

// What the application tells the disk layer: disk images to present as
// physical drives, numbered after the machine's own drives or from 0 in their
// place. The layer reads no settings of its own.
struct DiskConfig {
    std::vector<ImageDrive> images;
    bool imagesInPlace = false;
};

// The configuration from the settings: the environment variables
// KIV_IMAGE_DRIVES and KIV_IMAGE_DRIVES_IN_PLACE (empty when unset) over the
// profile values settings\ImageDrives and settings\ImageDrivesInPlace.
DiskConfig DiskConfigFromSettings(std::wstring_view environmentList, std::wstring_view environmentInPlace,
                                  std::wstring_view profileList, uint32_t profileInPlace);

// The drive number of "\\.\PHYSICALDRIVE<n>" (any case): the decimal number
// after its first 17 characters; nothing for any other path.
std::optional<uint32_t> PhysicalDriveNumber(std::wstring_view path);

// Which image, if any, drive `number` is, with `machineDrives` drives of the
// machine numbered first (or none, when the images take their place).
const ImageDrive* ImageForDrive(const std::vector<ImageDrive>& images, uint32_t number, uint32_t machineDrives,
                                bool inPlace);

// The geometry a fixed disk of the image's size reports; its cylinders x
// heads x sectors x bytes always equal the image's whole sectors.
struct ImageGeometry {
    uint32_t mediaType = 12;  // fixed hard disk
    int64_t cylinders = 0;
    uint32_t tracksPerCylinder = 255;
    uint32_t sectorsPerTrack = 63;
    uint32_t bytesPerSector = 512;
};
ImageGeometry GeometryForImage(uint64_t imageSize, uint32_t sectorSize);
