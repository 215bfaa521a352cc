// The real pelk.exe under Wine: the report's sections, the drive lines of
// image drives, the usage text, and "send" against a loopback report server.
#include "report_server.h"  // first: Winsock before <windows.h>
#include "parttypes.h"
#include "reporttoolrun.h"
#include "test_support.h"
#include "uploadpackets.h"
#include "volumefixtures.h"
#include "gptfixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The exit code starts at 99 and keeps that value if the pipe or the process cannot be created, so
// a test expecting 0 does not mistake a failed start for a good run.
struct PelkRun {
    std::string output;  // as written, CR LF line ends
    DWORD exitCode = 99;
};

// Keeps a path with spaces together as one argument. The text itself must not contain a quotation
// mark, as none is escaped.
std::wstring Quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

// Runs pelk.exe (copied next to this program) in the folder with the
// arguments, its standard output in a pipe.
PelkRun RunPelk(const std::wstring& arguments, const std::wstring& folder) {
    PelkRun run;
    const std::wstring program = OwnProgramFolder() + L"\\pelk.exe";
    // The arguments are appended as they are, so a test that needs a space inside one supplies its
    // own quotation marks. The string is not const because CreateProcessW may write to its command
    // line buffer.
    std::wstring commandLine = Quoted(program) + (arguments.empty() ? L"" : L" " + arguments);
    // Makes the pipe handles inheritable, which the child needs for the end it writes to.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    // The read end is taken out of the inheritance again, as it is for this process alone.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    // Error output shares the pipe, so an unexpected error message shows up in the compared text.
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    // The null environment hands on the variables of this process, which is how the settings made
    // in SetUp reach the tool. The folder becomes its current directory, where the temporary
    // report file is expected.
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, folder.c_str(), &startup, &process);
    // Has to come before the read loop: ReadFile reports the end once the last write handle is
    // closed, so with this copy open the loop would wait forever after the child had ended.
    CloseHandle(writeEnd);
    if (started) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) run.output.append(buffer, got);
        // Waiting comes after reading to the end. The other way round, a child with more output
        // than the pipe holds would block on its write while this process waited for it to exit.
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return run;
}

// The lines of CR LF text; a lone LF would show up inside a line.
std::vector<std::string> Lines(const std::string& text) {
    // Empty lines are kept, but a final line end adds none: "a\r\n\r\n" gives "a" and "", while
    // "a\r\nb" gives "a" and "b". Tests can therefore compare counts and positions exactly.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Compares whole lines from the given index on, so a heading such as "Services:" does not match
// the result line of the same section. Returns npos when there is no match.
size_t Find(const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    return std::string::npos;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// One partition-table slot: type, first sector (as stored), sector count.
struct Slot {
    uint8_t type = 0;
    // For a logical partition this is counted from the sector that holds its table and not from
    // the start of the disk.
    uint32_t lba = 0;
    uint32_t sectors = 0;
};

// Entries start at byte 446 and take 16 bytes each, so four of them end at 510, where the two
// signature bytes follow; more than four slots would run into those. The image grows if needed and
// keeps its other contents, so tables can be written one by one.
void WriteTable(std::string& image, uint64_t sector, const std::vector<Slot>& slots) {
    const size_t base = size_t(sector) * 512;
    if (image.size() < base + 512) image.resize(base + 512, '\0');
    for (size_t i = 0; i < slots.size(); ++i) {
        char* e = &image[base + 446 + 16 * i];
        e[4] = char(slots[i].type);
        // Copies the number in the machine's byte order, which on Windows is the little-endian
        // order that the partition table uses.
        memcpy(e + 8, &slots[i].lba, 4);
        memcpy(e + 12, &slots[i].sectors, 4);
    }
    image[base + 510] = char(0x55);
    image[base + 511] = char(0xAA);
}

// 209715200 sectors of 512 bytes are 107374182400 bytes, or 100 times 2^30.
constexpr uint32_t kSectorsPer100GiB = 209715200;

// Gives each test two image drives, a loopback report server and a working folder of its own. The
// tool is a separate process, so the settings reach it through environment variables, which have
// to be set before RunPelk.
class PelkTest : public testing::Test {
protected:
    void SetUp() override {
        // Drive 0: an extended container (sectors 64 to 1023) holding one
        // logical partition, and a 100 GiB NTFS primary in slot 2 that lies,
        // as tables may, beyond the small image. Drive 1: an empty image.
        std::string image;
        WriteTable(image, 0, {{0x0F, 64, 960}, {0x07, 2048, kSectorsPer100GiB}});
        // The table in sector 64 describes a partition 32 sectors further on, at sector 96 of the
        // disk. Its 2097152 sectors go far beyond its container as well as the image; the report
        // takes the length from the table.
        WriteTable(image, 64, {{0x83, 32, 2097152}});  // 1 GiB
        // 1 MiB is 2048 sectors, so the image ends exactly where the NTFS partition of slot 2
        // would begin.
        image.resize(1024 * 1024, '\0');
        first = dir.WriteFile(L"first.img", image);
        second = dir.WriteFile(L"second.img", "");
        // The order in this list sets the numbering: the first image is reported as Hard Drive 1,
        // the second as Hard Drive 2.
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES", (first + L";" + second).c_str());
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES_IN_PLACE", L"1");
        SetEnvironmentVariableW(L"KIV_REPORT_SERVER", server.Setting().c_str());
        work = dir.path() + L"\\work";
        CreateDirectoryW(work.c_str(), nullptr);
    }
    // The variables belong to the test process and would otherwise carry over to whatever runs
    // next. The temporary file goes before the folder, because RemoveDirectoryW fails on a folder
    // that is not empty.
    void TearDown() override {
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES", nullptr);
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES_IN_PLACE", nullptr);
        SetEnvironmentVariableW(L"KIV_REPORT_SERVER", nullptr);
        DeleteFileW(TempFile().c_str());
        RemoveDirectoryW(work.c_str());
    }
    // The tool names this file relative to its current directory, which RunPelk sets to the work
    // folder.
    std::wstring TempFile() const { return work + L"\\~dxrep.tmp"; }

    CReportServer server;
    TempDir dir;
    std::wstring first, second, work;
};

// Describes the frame around one section: a heading with a row of stars below it, and a closing
// row of stars directly above the result line. The rows differ in length, so both counts are kept.
struct SectionShape {
    const char* heading;
    int headingStars;
    const char* result;
    int footerStars;
};

// Listed in the order of the report. The texts are compared exactly, so their spelling has to stay
// the same as in the tool's output.
const SectionShape kSections[] = {
    {"Vesrion Info:", 103, "Vesrion Info Test: - OK", 55},
    {"Program Integrity:", 56, "Program Integrity Test: - OK", 54},
    {"CPU Info:", 54, "CPU Info Test: - OK", 54},
    {"Logical Drives:", 55, "Logical Drives Test: - OK", 54},
    {"Physical Devices:", 56, "Physical Devices Test: - OK", 54},
    {"Services:", 56, "Services Test: - OK", 54},
    {"Working Processes:", 52, "Working Processes Test: - OK", 52},
};

TEST_F(PelkTest, WithoutArgumentsPrintsEverySectionInOrderAndCreatesNoFile) {
    const PelkRun run = RunPelk(L"", work);
    EXPECT_EQ(run.exitCode, 0u);
    const std::vector<std::string> lines = Lines(run.output);
    // Guards the fixed indexes below, which would read past the end of a short output.
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[0].rfind("Bug Repport Tool [Version: ", 0), 0u);
    EXPECT_EQ(lines[0].back(), ']');
    EXPECT_EQ(lines[2], std::string(108, '*'));
    EXPECT_EQ(lines[3], "");
    size_t at = 4;
    for (const SectionShape& section : kSections) {
        const size_t heading = Find(lines, section.heading, at);
        ASSERT_NE(heading, std::string::npos) << section.heading;
        // Since the search starts at the expected position, a later hit means that extra lines
        // have slipped in between two sections.
        EXPECT_EQ(heading, at) << section.heading << " follows the previous section at once";
        EXPECT_EQ(lines[heading + 1], std::string(size_t(section.headingStars), '*')) << section.heading;
        const size_t result = Find(lines, section.result, heading);
        ASSERT_NE(result, std::string::npos) << section.result;
        EXPECT_EQ(lines[result - 1], std::string(size_t(section.footerStars), '*')) << section.result;
        ASSERT_LT(result + 1, lines.size());
        EXPECT_EQ(lines[result + 1], "") << section.result;
        // Skips the result line and the empty line after it, which leads to the next heading.
        at = result + 2;
    }
    // The last section has to end the output, so text after it fails the test.
    EXPECT_EQ(at, lines.size());
    for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << "line ends are CR LF";
    EXPECT_FALSE(FileExists(TempFile()));
    // Without the send command the report stays local: the server has seen no request.
    EXPECT_TRUE(server.Targets().empty());
}

// Compares the drive lines of the section as a whole, so a missing line, an extra one or a wrong
// order fails the test.
TEST_F(PelkTest, ImageDrivesGiveTheDriveAndPartitionLines) {
    const std::vector<std::string> lines = Lines(RunPelk(L"", work).output);
    const size_t section = Find(lines, "Physical Devices:");
    ASSERT_NE(section, std::string::npos);
    const size_t end = Find(lines, "Physical Devices Test: - OK", section);
    ASSERT_NE(end, std::string::npos);
    // The range leaves out the heading and the star rows above and below. Lines with a colon as
    // their second character belong to drive roots of the machine, which vary and cannot be
    // compared.
    std::vector<std::string> drives;  // without the lines of removable, CD and unknown roots ("D:\  CDROM Drive")
    for (size_t i = section + 2; i + 1 < end; ++i)
        if (lines[i].size() < 2 || lines[i][1] != ':') drives.push_back(lines[i]);

    // Takes the type names from GetPartitionTypeNames, so this test checks the form of the line,
    // the number and the length, and not the wording of the names.
    auto partition = [](int number, uint8_t type, const char* gigabytes) {
        const PartitionTypeNames names = GetPartitionTypeNames(type);
        return "\tPartition " + std::to_string(number) + " " + std::string(names.shortName) + " Length: " + gigabytes +
               " GB - " + std::string(names.longName);
    };
    // The extended container (number 0) and the unused slots are left out.
    const std::vector<std::string> expected = {
        "Hard Drive 1\t[Model: first.img]",
        std::string(58, '*'),
        partition(2, 0x07, "100.000000"),
        partition(5, 0x83, "1.000000"),
        "Hard Drive 2\t[Model: second.img]",
        std::string(58, '*'),
    };
    EXPECT_EQ(drives, expected);
    // Drive 0 answers its identification, so the integrity section passes.
    EXPECT_NE(Find(lines, "Program Integrity Test: - OK"), std::string::npos);
}

// GPT partitions in the MBR lines' form: number, type name, length in GB, long name; a disk
// whose GPT is damaged is listed without partitions.
TEST_F(PelkTest, GptDrivesGiveTheMbrLinesForm) {
    const std::wstring image = CopyGptImage(dir.path(), 512), damaged = CopyGptImage(dir.path(), 512, L"damaged.img");
    ASSERT_TRUE(DamageBothGptHeaders(damaged, 512));
    // Replaces the drives from SetUp for this test; the tool is started afterwards and so sees the
    // new list.
    SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES", (image + L";" + damaged).c_str());
    const std::vector<std::string> lines = Lines(RunPelk(L"", work).output);
    const size_t section = Find(lines, "Hard Drive 1\t[Model: gpt.img]");
    ASSERT_NE(section, std::string::npos);
    const size_t end = Find(lines, "Physical Devices Test: - OK", section);
    ASSERT_NE(end, std::string::npos);
    // Starts at the first drive line and stops before the closing row of stars, which sits at end
    // - 1.
    const std::vector<std::string> drives(lines.begin() + ptrdiff_t(section), lines.begin() + ptrdiff_t(end - 1));
    // Lengths are in units of 2^30 bytes with six decimals: 256 KiB is 1/4096 of that, printed as
    // 0.000244, and 512 KiB gives 0.000488.
    const std::vector<std::string> expected = {
        "Hard Drive 1\t[Model: gpt.img]",
        std::string(58, '*'),
        "\tPartition 1 EFI System Length: 0.000244 GB - EFI System {C12A7328-F81F-11D2-BA4B-00A0C93EC93B}",
        "\tPartition 2 Microsoft basic data Length: 0.000488 GB - Microsoft basic data "
        "{EBD0A0A2-B9E5-4433-87C0-68B6B72699C7}",
        "\tPartition 3 Linux filesystem Length: 0.000488 GB - Linux filesystem {0FC63DAF-8483-4772-8E79-3D69D8477DE4}",
        "\tPartition 4 Linux swap Length: 0.000244 GB - Linux swap {0657FD6D-A4AB-43C4-84E5-0933C84B4F4F}",
        "Hard Drive 2\t[Model: damaged.img]",
        std::string(58, '*'),
    };
    EXPECT_EQ(drives, expected);
}

TEST_F(PelkTest, VolumeImagesAreListedWithTheLogicalDrives) {
    SetEnvironmentVariableW(L"KIV_VOLUME_IMAGES", (L"K=" + VolumeFixture("ntfs.img")).c_str());
    const std::vector<std::string> lines = Lines(RunPelk(L"", work).output);
    // Cleared right after the run and before the first assertion that can leave the test, because
    // TearDown does not reset this variable.
    SetEnvironmentVariableW(L"KIV_VOLUME_IMAGES", nullptr);
    const size_t section = Find(lines, "Logical Drives:");
    ASSERT_NE(section, std::string::npos);
    const size_t end = Find(lines, "Logical Drives Test: - OK", section);
    ASSERT_NE(end, std::string::npos);
    std::string line;
    for (size_t i = section; i < end; ++i)
        if (lines[i].rfind("K:\\ ", 0) == 0) line = lines[i];
    ASSERT_FALSE(line.empty());
    // A fixed drive, with its sizes.
    EXPECT_NE(line.find("  Hard Drive\t"), std::string::npos) << line;
    EXPECT_NE(line.find("Total: "), std::string::npos) << line;
    EXPECT_NE(line.find("Free: "), std::string::npos) << line;
    // Not a physical device.
    const size_t physical = Find(lines, "Physical Devices:");
    ASSERT_NE(physical, std::string::npos);
    // The search runs to the end of the report, so the volume must not turn up in a later section
    // either.
    for (size_t i = physical; i < lines.size(); ++i) EXPECT_NE(lines[i].rfind("K:", 0), 0u) << lines[i];
}

TEST_F(PelkTest, IntegrityShowsTheEditorsReleaseAndFileVersion) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Tovin\\Kiv", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const DWORD version = 126;
    RegSetValueExW(key, L"Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version), sizeof version);
    // kiv.exe lies in the build's shell folder.
    const std::wstring installed = OwnProgramFolder() + L"\\..\\..\\shell";
    // The length is given in bytes and includes the terminating null, as REG_SZ data requires;
    // hence the extra character and the factor for the wide characters.
    RegSetValueExW(key, L"InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(installed.c_str()),
                   DWORD((installed.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    // Removes the key of the same name for the current user, so the values just written for the
    // machine are the ones in place during the run.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");

    const std::vector<std::string> lines = Lines(RunPelk(L"", work).output);
    const size_t section = Find(lines, "Program Integrity:");
    ASSERT_NE(section, std::string::npos);
    // No block for the other product, an empty line, then the editor's.
    EXPECT_EQ(lines[section + 2], "");
    EXPECT_EQ(lines[section + 3], "Release Version:\t126");
    // The build number varies, so the comparison stops after the text "Build: ".
    EXPECT_EQ(lines[section + 4].rfind("Product Version: " KIV_VERSION_TEXT "\tBuild: ", 0), 0u) << lines[section + 4];
    EXPECT_EQ(lines[section + 5], std::string(54, '*'));
    // The key outlives the process, so it is deleted here to keep it from affecting later tests.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Tovin\\Kiv");
}

TEST_F(PelkTest, AnyOtherCommandLinePrintsTheUsageText) {
    // The first line contains the version, so it is taken from an ordinary run instead of being
    // written out here.
    const std::string header = Lines(RunPelk(L"", work).output)[0];
    // The first two lack arguments that the usage text names; the third has all three but another
    // command. The exit code is 0 in these cases too, so the output is what tells them from a sent
    // report.
    for (const wchar_t* arguments : {L"send", L"SEND a@b.cd", L"mail a@b.cd hello"}) {
        const PelkRun run = RunPelk(arguments, work);
        EXPECT_EQ(run.exitCode, 0u);
        const std::vector<std::string> expected = {header,
                                                   "Copyright (C) Tovin Software. All rights reserved.",
                                                   std::string(108, '*'),
                                                   "",
                                                   "Usage: [command] [From Email] [Message]",
                                                   "",
                                                   "[command] - only \"send\" command is currently supported.",
                                                   "[From Email] - the email to receive an answer.",
                                                   "[Message] - the message explaining the problem."};
        EXPECT_EQ(Lines(run.output), expected) << Narrow(arguments);
    }
    EXPECT_FALSE(FileExists(TempFile()));
    EXPECT_TRUE(server.Targets().empty());
}

// Compares both sides of one upload, the progress lines the tool prints and the requests the
// server received, and then puts the report together again from the packets.
TEST_F(PelkTest, SendUploadsTheReportInOrderAndDeletesTheFile) {
    const PelkRun run = RunPelk(L"send a@b.cd \"the message\"", work);
    EXPECT_EQ(run.exitCode, 0u);
    const std::vector<std::string> lines = Lines(run.output);
    ASSERT_GE(lines.size(), 5u);
    ASSERT_EQ(lines[0].rfind("Opening Sesion ID ", 0), 0u);
    // The prefix "Opening Sesion ID " is 18 characters long and one space follows the number, so
    // 19 characters are taken off the length.
    const std::string session = lines[0].substr(18, lines[0].size() - 19);
    EXPECT_EQ(lines[0], "Opening Sesion ID " + session + " ");
    EXPECT_EQ(lines[1], "");

    const std::vector<std::string> targets = server.Targets();
    ASSERT_GE(targets.size(), 2u);
    std::string report;
    for (size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(targets[i].rfind("/cgi-bin/reports.svr?sesion=" + session + "&packet=" + std::to_string(i) + "&", 0),
                  0u)
            << targets[i].substr(0, 60);
        EXPECT_EQ(lines[2 + i], "Sending packet ID " + std::to_string(i) + " ...\t OK");
        // The last packet carries the address and the message in place of report data, so it is
        // left out of the joined text.
        if (i + 1 < targets.size()) report += DecodeReportField(QueryField(targets[i], "data"));
    }
    // A complete comparison, which also fixes the order of the fields and the encoding of the
    // space as %20.
    EXPECT_EQ(targets.back(), "/cgi-bin/reports.svr?sesion=" + session + "&packet=" + std::to_string(targets.size() - 1) +
                                  "&email=a@b.cd&message=the%20message&software=Kiv&last=1");
    // The report as read back from the file: LF line ends, sections complete.
    EXPECT_EQ(report.rfind("Bug Repport Tool [Version: ", 0), 0u);
    EXPECT_NE(report.find("\nWorking Processes Test: - OK\n\n"), std::string::npos);
    EXPECT_EQ(report.find('\r'), std::string::npos);
    for (size_t i = 0; i + 2 < targets.size(); ++i)
        EXPECT_EQ(QueryField(targets[i], "data").empty(), false);

    // What remains after the two opening lines and one line for each packet.
    const std::vector<std::string> tail(lines.begin() + 2 + std::ptrdiff_t(targets.size()), lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"", "The operation complete successefully.", "Thank you.", ""}));
    EXPECT_FALSE(FileExists(TempFile()));
}

// The server turns down packet 1 once and packet 2 three times. Packet 1 gets through on its
// second attempt; packet 2 fails on three attempts in a row, which ends the upload.
TEST_F(PelkTest, RefusedPacketsAreRepeatedThenTheUploadGivesUp) {
    server.Refuse(1, 1);
    server.Refuse(2, 3);
    const PelkRun run = RunPelk(L"send a@b.cd message", work);
    const std::vector<std::string> lines = Lines(run.output);
    std::vector<std::string> packets;
    for (const std::string& target : server.Targets()) packets.push_back(QueryField(target, "packet"));
    // No packet 3 follows: after giving up on packet 2 the tool sends nothing more.
    EXPECT_EQ(packets, (std::vector<std::string>{"0", "1", "1", "2", "2", "2"}));
    const std::vector<std::string> targets = server.Targets();
    EXPECT_EQ(targets[1], targets[2]);  // the same piece again
    const std::vector<std::string> expected = {
        "Sending packet ID 0 ...\t OK",
        "Sending packet ID 1 ..Internal Server Error.  Starting attempt 2 ....",
        "Sending packet ID 1 ...\t OK",
        "Sending packet ID 2 ..Internal Server Error.  Starting attempt 2 ....",
        "Sending packet ID 2 ..Internal Server Error.  Starting attempt 3 ....",
        "Sending packet ID 2 ..Internal Server Error",
        "",
        "The operation do not complete successefully.",
        "Thank you.",
        "",
    };
    // Makes sure that the iterator two lines in is valid before the rest is compared.
    ASSERT_GE(lines.size(), 2 + expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), expected);
    // A failed upload still ends with exit code 0, so callers have to read the text to learn the
    // outcome. The temporary file is removed in this case as well.
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(FileExists(TempFile()));
}

// Characters that have a meaning in a query have to arrive encoded. A bare & would end the message
// and let "last=1" pass as a field of its own; a bare + could be read as a space, and a bare % as
// the start of an escape.
TEST_F(PelkTest, MessageTextCannotAddFields) {
    RunPelk(L"send a@b.cd \"tab\there&last=1 +100%\"", work);
    const std::vector<std::string> targets = server.Targets();
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(QueryField(targets.back(), "message"), "tab%11here%26last%3D1%20%2B100%25");
    // The text "&software=Kiv&last=1" is 20 characters long; the tool's own fields have to stay
    // the last ones, unchanged by the message.
    EXPECT_EQ(targets.back().substr(targets.back().size() - 20), "&software=Kiv&last=1");
}

TEST_F(PelkTest, AnExistingTemporaryFileIsNeitherOverwrittenNorSent) {
    HANDLE file = CreateFileW(TempFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "keep", 4, &written, nullptr);
    // Closed before the run because it was opened with share mode 0. The tool thus has to refuse
    // because the file exists, not because it is locked.
    CloseHandle(file);

    const PelkRun run = RunPelk(L"send a@b.cd message", work);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output.rfind("The report file ./~dxrep.tmp cannot be created: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("Nothing was sent."), std::string::npos);
    EXPECT_TRUE(server.Targets().empty());
    file = CreateFileW(TempFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The buffer is larger than the four bytes written, so added text would show up too. The
    // variable written now receives the number of bytes read.
    char back[16] = {};
    ReadFile(file, back, sizeof back, &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(std::string(back, written), "keep");
}

TEST_F(PelkTest, ServersThatCannotBeReachedEndTheUploadWithAMessage) {
    // A loopback port that nobody listens on, and a setting that names no server.
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The port stays zero, which makes bind pick a free one; getsockname then tells which. The
    // socket never listens and is closed before the runs, leaving a port number where a connection
    // should be refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    closesocket(probe);
    const std::wstring closed = L"127.0.0.1:" + std::to_wstring(ntohs(address.sin_port));

    for (const std::wstring& setting : {closed, std::wstring(L"host:99999")}) {
        SetEnvironmentVariableW(L"KIV_REPORT_SERVER", setting.c_str());
        const std::vector<std::string> lines = Lines(RunPelk(L"send a@b.cd message", work).output);
        ASSERT_GE(lines.size(), 5u) << Narrow(setting);
        if (setting == closed) {
            EXPECT_EQ(lines[2].rfind("Sending packet ID 0 .\t", 0), 0u) << lines[2];  // the send fails
            // The prefix checked above takes 22 characters, so a longer line means that an error
            // text follows the tab. Its wording comes with the failure and is not compared.
            EXPECT_GT(lines[2].size(), 23u);
        } else {
            EXPECT_EQ(lines[2], "\tThe report server \"host:99999\" is not valid: the setting reads host or host:port.");
        }
        EXPECT_EQ(lines[3], "");
        EXPECT_EQ(lines[4], "The operation do not complete successefully.");
        EXPECT_FALSE(FileExists(TempFile()));
    }
}

}  // namespace
