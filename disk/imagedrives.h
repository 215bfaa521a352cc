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

// A drive letter standing for a raw volume image: a whole file holding one
// volume, or partition `partition` (numbered as the layout numbers them) of a
// disk image, named by its file or by its image drive's device path.
struct VolumeImage {
    wchar_t letter = 0;   // 'A' to 'Z'
    std::wstring source;  // a file, or "\\.\PHYSICALDRIVE<n>" of an image drive
    uint32_t partition = 0;  // 0: the whole source is the volume
};

// The setting: entries "K=path" or "K=path|N" (N a partition number from 1)
// separated by ";" (or line breaks); the letter may be written "K:" and in
// either case. Entries without a letter, a path or a readable partition
// number are skipped; a letter named twice keeps its first entry.
std::vector<VolumeImage> ParseVolumeImageList(std::wstring_view setting);

// The letter of a volume device path "\\.\K:" or of a root "K:\" or "K:"
// (upper case); nothing for any other path.
std::optional<wchar_t> VolumeDeviceLetter(std::wstring_view path);
std::optional<wchar_t> RootLetter(std::wstring_view root);
// The volume image that stands for the letter, if any.
const VolumeImage* VolumeForLetter(const std::vector<VolumeImage>& volumes, wchar_t letter);

// What the application tells the disk layer: disk images to present as
// physical drives, numbered after the machine's own drives or from 0 in their
// place, and the volume images behind drive letters. The layer reads no
// settings of its own.
struct DiskConfig {
    std::vector<ImageDrive> images;
    bool imagesInPlace = false;
    std::vector<VolumeImage> volumes;
};

// The configuration from the settings: the environment variables
// KIV_IMAGE_DRIVES, KIV_IMAGE_DRIVES_IN_PLACE and KIV_VOLUME_IMAGES (empty
// when unset) over the profile values settings\ImageDrives,
// settings\ImageDrivesInPlace and settings\VolumeImages.
DiskConfig DiskConfigFromSettings(std::wstring_view environmentList, std::wstring_view environmentInPlace,
                                  std::wstring_view profileList, uint32_t profileInPlace,
                                  std::wstring_view environmentVolumes = {}, std::wstring_view profileVolumes = {});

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
