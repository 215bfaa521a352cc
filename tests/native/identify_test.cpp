// Identification block decoding and the port route's channel arithmetic.
#include "identify.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Packs two characters into a word, the first in the high byte, as ATA identification strings are
// stored: "FW1.0   " starts with 0x4657. An odd last character gets a zero low byte, and no
// terminator is written.
void PutString(uint16_t* words, const std::string& text) {
    for (size_t i = 0; i + 1 < text.size() + 1; i += 2)
        words[i / 2] = uint16_t(uint8_t(text[i]) << 8 | (i + 1 < text.size() ? uint8_t(text[i + 1]) : 0));
}

TEST(Identify, DecodesFieldsAndTrimsBlanks) {
    uint16_t w[256] = {};
    w[0] = 0x0C5A;
    w[1] = 16383;
    w[3] = 0x0010;
    w[6] = 63;
    w[21] = 16;
    PutString(w + 10, "        SN12345678  ");
    PutString(w + 23, "FW1.0   ");
    PutString(w + 27, "  KIV TEST DISK 40                      ");
    DriveIdentity id = DecodeIdentity(w);
    EXPECT_EQ(id.Config, 0x5A);
    EXPECT_EQ(id.Cylinders, 16383);
    EXPECT_EQ(id.Heads, 16);
    EXPECT_EQ(id.SectorsPerTrack, 63u);
    // Word 21 counts blocks of 512 bytes, so 16 becomes 8192.
    EXPECT_EQ(id.BufferSize, 16u * 512);
    EXPECT_STREQ(id.Serial, "SN12345678");
    EXPECT_STREQ(id.Firmware, "FW1.0");
    EXPECT_STREQ(id.Model, "KIV TEST DISK 40");  // two leading and the trailing blanks go

    uint16_t blanks[256] = {};
    PutString(blanks + 27, std::string(40, ' '));
    EXPECT_STREQ(DecodeIdentity(blanks).Model, "");
}

// Drives 0 to 7 lie in pairs on four channels. An odd number is the slave, whose drive/head value
// adds 0x10 to 0xA0; drive 8 has no channel and gives 0.
TEST(Identify, ChannelArithmetic) {
    EXPECT_EQ(AtaChannelBase(0), 0x1F0);
    EXPECT_EQ(AtaChannelBase(1), 0x1F0);  // the slave of the first channel
    EXPECT_EQ(AtaDriveHead(1), 0xB0);
    EXPECT_EQ(AtaDriveHead(2), 0xA0);
    EXPECT_EQ(AtaChannelBase(3), 0x170);
    EXPECT_EQ(AtaChannelBase(5), 0x1E8);
    EXPECT_EQ(AtaChannelBase(7), 0x168);
    EXPECT_EQ(AtaChannelBase(8), 0);
}

}  // namespace
