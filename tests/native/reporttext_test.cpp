// Text forms of the system report: sections, header, usage, sizes and names.
#include "reporttext.h"

#include <gtest/gtest.h>

namespace {

// A heading puts its title above the rule, a footer puts its text below the rule and adds an empty
// line. The rule's width comes from the caller, so the two may differ, as 54 and 55 do here.
TEST(ReportText, SectionsAndHeader) {
    EXPECT_EQ(AsteriskLine(3), L"***\n");
    EXPECT_EQ(SectionHeading(L"CPU Info:", 54), L"CPU Info:\n" + std::wstring(54, L'*') + L"\n");
    EXPECT_EQ(SectionFooter(55, L"Vesrion Info Test: - OK"),
              std::wstring(55, L'*') + L"\nVesrion Info Test: - OK\n\n");
    const std::wstring header = ReportHeader(L"1.26.00");
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(header.rfind(L"Bug Repport Tool [Version: 1.26.00]\n", 0), 0u);
    // The line feeds on both sides pin the rule to a line of its own with exactly 108 asterisks.
    EXPECT_NE(header.find(L"\n" + std::wstring(108, L'*') + L"\n\n"), std::wstring::npos);
    // 110 is the rule's 108 asterisks plus two line feeds, so nothing may follow them in the
    // header.
    EXPECT_EQ(header.substr(header.size() - 110), std::wstring(108, L'*') + L"\n\n");
}

TEST(ReportText, UsageFollowsTheHeader) {
    const std::wstring usage = UsageText(L"1.26.00");
    EXPECT_EQ(usage, ReportHeader(L"1.26.00") +
                         L"Usage: [command] [From Email] [Message]\n\n"
                         L"[command] - only \"send\" command is currently supported.\n"
                         L"[From Email] - the email to receive an answer.\n"
                         L"[Message] - the message explaining the problem.\n");
}

TEST(ReportText, SizesInGigabytesWithSixDecimals) {
    // The 64-bit type matters: 5120 times this value would overflow 32 bits.
    const uint64_t gib = uint64_t(1) << 30;
    EXPECT_EQ(FormatGigabytes(100 * gib), L"100.000000");
    EXPECT_EQ(FormatGigabytes(3 * gib / 2), L"1.500000");
    // The size is cut to whole kilobytes before the division. Dividing 1023 bytes directly would
    // give about 0.00000095, which rounds to 0.000001.
    EXPECT_EQ(FormatGigabytes(1023), L"0.000000");     // below one kilobyte
    EXPECT_EQ(FormatGigabytes(5120 * gib), L"5120.000000");  // 5 TiB: more kilobytes than 32 bits hold
    EXPECT_EQ(PartitionLine(5, "NTFS", 100 * gib, "Windows NT NTFS"),
              L"\tPartition 5 NTFS Length: 100.000000 GB - Windows NT NTFS\n");
}

TEST(ReportText, MasksAndAddresses) {
    // Eight digits are a minimum width, not a limit: 0x1FF needs nine and keeps them.
    EXPECT_EQ(BinaryDigits(0), L"00000000");
    EXPECT_EQ(BinaryDigits(0xF), L"00001111");
    EXPECT_EQ(BinaryDigits(0x1FF), L"111111111");
    EXPECT_EQ(HexAddress(0), L"0x0");
    EXPECT_EQ(HexAddress(0x10000), L"0x10000");
    EXPECT_EQ(HexAddress(0x7FFFFFFEFFFFull), L"0x7FFFFFFEFFFF");
}

TEST(ReportText, NamesOfPlatformsStatesTypesAndDrives) {
    EXPECT_EQ(PlatformName(1), L"Windows 9X");
    EXPECT_EQ(PlatformName(2), L"Windows NT");
    EXPECT_EQ(PlatformName(3), L"");
    const wchar_t* states[] = {L"Stopped", L"Satrting", L"Stopping", L"Running", L"Continue Pending",
                               L"Pause Pending", L"Paused"};
    // State codes start at 1 and the array at 0, hence s - 1: code 4 is states[3], "Running".
    for (uint32_t s = 1; s <= 7; ++s) EXPECT_EQ(ServiceStateName(s), states[s - 1]);
    EXPECT_EQ(ServiceStateName(0), L"Unknown");
    EXPECT_EQ(ServiceTypeName(0x1), L"Device Driver");
    EXPECT_EQ(ServiceTypeName(0x2), L"System Driver");
    EXPECT_EQ(ServiceTypeName(0x10), L"Win32 Own Process.");
    EXPECT_EQ(ServiceTypeName(0x20), L"Win32 Shared Process.");
    EXPECT_EQ(ServiceTypeName(0x100), L"Win32 Interactive");
    // Types are compared as whole values, not bit by bit. 0x110 combines 0x10 and 0x100, yet gets
    // neither name and is shown in hex.
    EXPECT_EQ(ServiceTypeName(0x110), L"Unknown Type 0x110");  // an own process that may interact
    const wchar_t* logical[] = {L"  Unknown Drive\t", L"  Drive with no root directory\t", L"  Floppy Drive\t",
                                L"  Hard Drive\t",    L"  Remote Drive\t",                 L"  CDROM Drive\t",
                                L" Ram Drive\t"};
    // The type code is the index. The leading spaces and the closing tab belong to the text, and
    // the last entry has one space where the others have two.
    for (uint32_t t = 0; t < 7; ++t) EXPECT_EQ(LogicalDriveTypeText(t), logical[t]);
    EXPECT_EQ(LogicalDriveTypeText(7), L"");
    EXPECT_EQ(PhysicalRootTypeText(0), L"  Unknown Drive");
    EXPECT_EQ(PhysicalRootTypeText(2), L"  Floppy Drive");
    EXPECT_EQ(PhysicalRootTypeText(5), L"  CDROM Drive");
    // Physical roots have a text for types 0, 2 and 5 only, and it lacks the tab of the logical
    // form.
    for (uint32_t t : {1u, 3u, 4u, 6u}) EXPECT_EQ(PhysicalRootTypeText(t), L"");
}

}  // namespace
