// Raw disk images with MBR partition tables, for the tests that present them
// as image drives.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct MbrSlot {
    uint8_t type = 0;
    uint32_t lba = 0;
    uint32_t sectors = 0;
    uint8_t boot = 0;
};

// Writes a partition table (up to four slots) into the sector at
// sectorOffset of the image, growing it as needed.
inline void WriteMbrTable(std::string& image, uint64_t sectorOffset, const std::vector<MbrSlot>& slots,
                          uint32_t signature = 0) {
    const size_t base = size_t(sectorOffset) * 512;
    if (image.size() < base + 512) image.resize(base + 512, '\0');
    for (size_t i = 0; i < slots.size(); ++i) {
        char* e = &image[base + 446 + 16 * i];
        e[0] = char(slots[i].boot);
        e[4] = char(slots[i].type);
        memcpy(e + 8, &slots[i].lba, 4);
        memcpy(e + 12, &slots[i].sectors, 4);
    }
    if (sectorOffset == 0) memcpy(&image[440], &signature, 4);
    image[base + 510] = char(0x55);
    image[base + 511] = char(0xAA);
}
