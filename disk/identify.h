// Decoding of an ATA identification block, and the channel arithmetic of
// the port route. Portable.
#pragma once

#include <cstdint>

struct DriveIdentity {
    uint8_t Config;
    uint16_t Cylinders;
    uint8_t Heads;
    char Firmware[9];
    uint32_t SectorsPerTrack;
    char Serial[21];
    uint32_t BufferSize;
    char Model[41];
};

// Decodes the 256 words of an IDENTIFY (PACKET) DEVICE answer. Strings take
// two characters per word, high byte first, and lose leading and trailing blanks.
DriveIdentity DecodeIdentity(const uint16_t words[256]);

// The task-file base port of drive n (two drives per channel): 0x1F0, 0x170,
// 0x1E8, 0x168; 0 for n of 8 or more. Drive/head is 0xA0 for an even drive
// (master), 0xB0 for an odd one (slave).
uint16_t AtaChannelBase(uint32_t drive);
inline uint8_t AtaDriveHead(uint32_t drive) { return drive % 2 ? 0xB0 : 0xA0; }
