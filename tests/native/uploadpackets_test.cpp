// The upload's packets: escaping of the texts, the report cut into pieces,
// the request targets and the report server setting.
#include "uploadpackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EscapeCase {
    const wchar_t* text;
    LineEnds lineEnds;
    const char* escaped;
};

// A tab becomes %11 and a line end %10, not their hex codes. LineEnds decides whether a lone LF
// counts as a line end: it gives %0A under CrLf and %10 under CrLfAndLf. A lone CR stays %0D.
// Other characters are escaped byte by byte in UTF-8, so U+00E9 gives %C3%A9.
const EscapeCase kEscapeCases[] = {
    {L"a\tb", LineEnds::CrLf, "a%11b"},  // a tab between two letters
    {L"a\r\nb\r\n", LineEnds::CrLf, "a%10b%10"},
    {L"a\r\nb\nc", LineEnds::CrLfAndLf, "a%10b%10c"},
    {L"a\nb", LineEnds::CrLf, "a%0Ab"},  // the editor escapes only pairs; a lone LF stays a control character
    {L"a\rb", LineEnds::CrLfAndLf, "a%0Db"},
    {L"x&last=1", LineEnds::CrLf, "x%26last%3D1"},
    {L"a;b=c", LineEnds::CrLf, "a%3Bb%3Dc"},  // some servers split fields on ';' too
    {L"a b+c#d%e", LineEnds::CrLf, "a%20b%2Bc%23d%25e"},
    {L"\"<\\^`{|}>", LineEnds::CrLf, "%22%3C%5C%5E%60%7B%7C%7D%3E"},
    {L"\x01\x7F", LineEnds::CrLf, "%01%7F"},
    {L"name.o'k@example.com/?!*()~-_", LineEnds::CrLf, "name.o'k@example.com/?!*()~-_"},
    {L"\u00E9", LineEnds::CrLf, "%C3%A9"},
    {L"\u20AC", LineEnds::CrLf, "%E2%82%AC"},
    {L"\U0001F600", LineEnds::CrLf, "%F0%9F%98%80"},
    {L"", LineEnds::CrLf, ""},
};

TEST(UploadEscape, FieldsKeepTheQueryStructure) {
    for (const EscapeCase& c : kEscapeCases)
        EXPECT_EQ(EscapeReportField(c.text, c.lineEnds), c.escaped) << testing::PrintToString(std::wstring(c.text));
}

TEST(UploadEscape, UnpairedSurrogateBecomesReplacementCharacter) {
    if (sizeof(wchar_t) != 2) GTEST_SKIP() << "surrogates exist only in UTF-16";
    // Built from numbers because a universal character name cannot stand for a surrogate; the
    // closing 0 ends the string.
    const wchar_t text[] = {L'a', wchar_t(0xD800), L'b', 0};
    // %EF%BF%BD is U+FFFD in UTF-8. The b after the surrogate must survive and not be taken as its
    // second half.
    EXPECT_EQ(EscapeReportField(text, LineEnds::CrLf), "a%EF%BF%BDb");
}

// Splits a query into its fields.
std::vector<std::string> Fields(const std::string& target) {
    // Takes off everything up to and including the '?', so the first field starts with its name.
    std::string query = target.substr(kReportPath.size());
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t amp; (amp = query.find('&', start)) != std::string::npos; start = amp + 1)
        fields.push_back(query.substr(start, amp - start));
    // No '&' follows the last field, so the loop leaves it over.
    fields.push_back(query.substr(start));
    return fields;
}

TEST(UploadPackets, TargetsOfDataAndFinalPackets) {
    // The data goes in as given: it is escaped already, and a second pass would turn %10 into
    // %2510.
    EXPECT_EQ(DataPacketTarget(7, 0, "abc%10"), "/cgi-bin/reports.svr?sesion=7&packet=0&data=abc%10");
    const UploadPlan plan = PlanEditorUpload(L"", L"a@b.cd", L"hi\tthere");
    EXPECT_EQ(FinalPacketTarget(32767, 12, plan),
              "/cgi-bin/reports.svr?sesion=32767&packet=12&email=a@b.cd&message=hi%11there&software=Kiv&last=1");
}

TEST(UploadPackets, MessageHoldingLastStaysInsideItsField) {
    // Both texts hold a '&'. Left unescaped, they would split the query into eight fields instead
    // of six and add a second last=1.
    const UploadPlan plan = PlanToolUpload(L"r", L"a@b.cd&x=1", L"done&last=1");
    const std::vector<std::string> fields = Fields(FinalPacketTarget(1, 1, plan));
    const std::vector<std::string> expected = {"sesion=1",        "packet=1",     "email=a@b.cd%26x%3D1",
                                               "message=done%26last%3D1", "software=Kiv", "last=1"};
    EXPECT_EQ(fields, expected);
}

TEST(UploadPackets, EditorCutsTheEscapedReportNeverInsideAnEscape) {
    struct Case {
        std::wstring report;
        // Lengths of the pieces after escaping.
        std::vector<size_t> sizes;
    };
    // The cut moves back to the start of an escape that would cross 1300. 650 tabs make 1950
    // characters: 433 whole escapes fill 1299, the next would end at 1302, so 217 escapes, or 651
    // characters, go into the second piece.
    const Case cases[] = {
        {L"", {}},
        {std::wstring(1300, L'a'), {1300}},
        {std::wstring(1301, L'a'), {1300, 1}},
        {std::wstring(2600, L'a'), {1300, 1300}},
        {std::wstring(1299, L'a') + L"\t", {1299, 3}},  // "%11" would start at 1299
        {std::wstring(1298, L'a') + L"\tb", {1298, 4}},
        {std::wstring(1297, L'a') + L"\r\n", {1300}},  // ends exactly with the escape
        {std::wstring(650, L'\t'), {1299, 651}},
    };
    for (const Case& c : cases) {
        const UploadPlan plan = PlanEditorUpload(c.report, L"", L"");
        std::vector<size_t> sizes;
        std::string joined;
        for (const std::string& piece : plan.pieces) {
            sizes.push_back(piece.size());
            joined += piece;
            EXPECT_LE(piece.size(), kReportPieceSize);
        }
        EXPECT_EQ(sizes, c.sizes) << c.report.size();
        // The joined pieces must equal the whole escaped report, so no cut loses or doubles a
        // character.
        EXPECT_EQ(joined, EscapeReportField(c.report, LineEnds::CrLf));
    }
}

TEST(UploadPackets, ToolCutsTheReportAsReadAndEndsWithAShortPiece) {
    struct Case {
        size_t length;
        std::vector<size_t> sizes;
    };
    // A piece shorter than 1300 marks the end of the report, so a length that is an exact multiple
    // gets an empty piece after the full ones: 2600 gives 1300, 1300, 0.
    const Case cases[] = {
        {0, {0}},  // an empty report still sends packet 0 with empty data
        {5, {5}},
        {1300, {1300, 0}},
        {1301, {1300, 1}},
        {2600, {1300, 1300, 0}},
    };
    for (const Case& c : cases) {
        const UploadPlan plan = PlanToolUpload(std::wstring(c.length, L'r'), L"", L"");
        std::vector<size_t> sizes;
        // The letter r needs no escape, so these sizes are also the counts of characters read.
        for (const std::string& piece : plan.pieces) sizes.push_back(piece.size());
        EXPECT_EQ(sizes, c.sizes) << c.length;
    }
    // Escapes come after the cut: 1300 tabs are one piece of 3900 characters.
    const UploadPlan tabs = PlanToolUpload(std::wstring(1300, L'\t') + L"x\n", L"", L"");
    ASSERT_EQ(tabs.pieces.size(), 2u);
    // Three times kReportPieceSize: for the tool the limit holds for characters before escaping,
    // not for the data sent.
    EXPECT_EQ(tabs.pieces[0].size(), 3900u);
    // The lone LF becomes %10, so the tool counts it as a line end, which the editor does not.
    EXPECT_EQ(tabs.pieces[1], "x%10");
}

TEST(UploadPackets, SessionNumbersFitFifteenBits) {
    // The numbers are drawn, so this samples the range 0 to 32767 and does not prove it.
    for (int i = 0; i < 100; ++i) EXPECT_LT(DrawSessionNumber(), 32768u);
}

TEST(ReportServerSetting, HostAndOptionalPort) {
    struct Case {
        const wchar_t* setting;
        const wchar_t* host;  // nullptr: refused
        uint16_t port;
    };
    // Without a port, 80 is used; a given port must be all digits and lie from 1 to 65535. An IPv6
    // address needs brackets, which keep its colons apart from the port's and are not part of the
    // host returned.
    const Case cases[] = {
        {L"reports.example.com", L"reports.example.com", 80},
        {L"127.0.0.1:8080", L"127.0.0.1", 8080},
        {L"host:65535", L"host", 65535},
        {L"host:1", L"host", 1},
        {L"[::1]:8080", L"::1", 8080},
        {L"[::1]", L"::1", 80},
        {L"", nullptr, 0},
        {L":80", nullptr, 0},
        {L"host:", nullptr, 0},
        {L"host:0", nullptr, 0},
        {L"host:65536", nullptr, 0},
        {L"host:123456", nullptr, 0},
        {L"host:8x", nullptr, 0},
        {L"ho st", nullptr, 0},
        {L"::1", nullptr, 0},
        {L"[::1", nullptr, 0},
        {L"[]:80", nullptr, 0},
        {L"[::1]x", nullptr, 0},
    };
    for (const Case& c : cases) {
        const std::optional<ReportServer> server = ParseReportServer(c.setting);
        if (!c.host) {
            EXPECT_FALSE(server) << testing::PrintToString(std::wstring(c.setting));
            // There is no server to look into, and the port of a refused case is not compared.
            continue;
        }
        ASSERT_TRUE(server) << testing::PrintToString(std::wstring(c.setting));
        EXPECT_EQ(server->host, c.host);
        EXPECT_EQ(server->port, c.port);
    }
    // The built-in default has to pass the same parser as a setting typed in.
    EXPECT_TRUE(ParseReportServer(kDefaultReportServer));
}

}  // namespace
