// The report upload's packets: escaping of the texts, the report cut into
// pieces, the request target of each packet, the session number and the
// report server setting. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Characters of report text per data packet.
constexpr size_t kReportPieceSize = 1300;
// Every request target starts with this path; the packet's query follows.
constexpr std::string_view kReportPath = "/cgi-bin/reports.svr?";
// The software name the final packet carries.
constexpr std::string_view kReportSoftware = "Kiv";

// Which line ends a sender turns into the protocol's "%10": the editor only
// CR LF pairs, the report tool CR LF pairs and then every remaining LF.
enum class LineEnds { CrLf, CrLfAndLf };

// Escapes one field value (report data, e-mail address or message). Line
// ends become "%10" and tabs "%11", the protocol's own escapes. So that no
// text can change the query's structure, '&', '=', '#', '+', '%', blanks,
// other control characters, the characters a request line does not allow
// ('"', '<', '>', '\', '^', '`', '{', '|', '}') and every character outside
// ASCII (as its UTF-8 bytes; an unpaired surrogate as U+FFFD) become %XX
// with upper-case digits. The result is plain ASCII.
std::string EscapeReportField(std::wstring_view text, LineEnds lineEnds);

// Everything one upload sends: the escaped data of each data packet in
// order, then the escaped fields of the final packet.
struct UploadPlan {
    std::vector<std::string> pieces;
    std::string email;
    std::string message;
};

// The editor's upload: the report and the message are escaped first and the
// escaped report is cut into pieces of at most 1300 characters, never inside
// an escape. An empty report has no data packet. The e-mail address is
// escaped like the others, so that it cannot add fields either.
UploadPlan PlanEditorUpload(std::wstring_view report, std::wstring_view email, std::wstring_view message);

// The report tool's upload: the report as read from its file is cut into
// pieces of 1300 characters (a surrogate pair is never split), each escaped
// on its own. As when reading a file until its end, a last piece shorter than
// 1300 characters ends the data, so an empty report, or one whose length is a
// multiple of 1300, sends one more data packet with empty data.
UploadPlan PlanToolUpload(std::wstring_view report, std::wstring_view email, std::wstring_view message);

// The request targets of a data packet and of the final packet.
std::string DataPacketTarget(uint32_t session, uint32_t packet, std::string_view escapedData);
std::string FinalPacketTarget(uint32_t session, uint32_t packet, const UploadPlan& plan);

// Seeds the C library's generator with the current time and draws a session
// number from 0 to 32767.
uint32_t DrawSessionNumber();

// The report server: the setting reads "host" or "host:port" (an IPv6
// address in brackets, "[::1]:8080"); the port is 80 when not given.
struct ReportServer {
    std::wstring host;
    uint16_t port = 80;
};
// Nothing for an empty host, a port that is not a number from 1 to 65535, or
// blanks and control characters in the setting.
std::optional<ReportServer> ParseReportServer(std::wstring_view setting);
// Used when neither the environment nor the profile names a server.
constexpr std::wstring_view kDefaultReportServer = L"reports.tovin.com";
