// ATA identification decoding.
#include "identify.h"

#include <cstring>

namespace {

// Unpacks an ATA identification block by copying or masking its numeric words and by splitting its
// text words into characters, high byte first, then trimming them.
void DecodeString(const uint16_t* words, int count, char* out) {
    char text[64] = {};
    for (int i = 0; i < count; ++i) {
        text[2 * i] = char(words[i] >> 8);
        text[2 * i + 1] = char(words[i] & 0xFF);
    }
    int begin = 0, end = 2 * count;
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
    while (begin < end && text[begin] == ' ') ++begin;
    // Writes up to 2 * count characters and a terminator, so out needs 2 * count + 1 bytes: 21 for
    // the 10-word serial.
    memcpy(out, text + begin, size_t(end - begin));
    out[end - begin] = '\0';
}

}  // namespace

DriveIdentity DecodeIdentity(const uint16_t w[256]) {
    DriveIdentity id{};
    id.Config = uint8_t(w[0] & 0xFF);
    id.Cylinders = w[1];
    id.Heads = uint8_t(w[3] & 0xFF);
    id.SectorsPerTrack = w[6];
    DecodeString(w + 10, 10, id.Serial);
    id.BufferSize = uint32_t(w[21]) * 512;
    DecodeString(w + 23, 4, id.Firmware);
    DecodeString(w + 27, 20, id.Model);
    return id;
}

uint16_t AtaChannelBase(uint32_t drive) {
    static const uint16_t kBases[4] = {0x1F0, 0x170, 0x1E8, 0x168};
    // Integer division pairs the drives: 2 and 3 both select 0x170.
    return drive < 8 ? kBases[drive / 2] : 0;
}
