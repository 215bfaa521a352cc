// Escaping, cutting and addressing of the report upload's packets.
#include "uploadpackets.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

// Turns the texts of a report into the request targets of an upload and parses the server setting.
// Both planners pass the fields through EscapeReportField and return an UploadPlan; the target
// builders then join its parts without escaping again. The planners differ in order: the editor's
// escapes before cutting, the tool's cuts before escaping.
constexpr char kHex[] = "0123456789ABCDEF";

void PercentByte(std::string& out, unsigned byte) {
    out += '%';
    out += kHex[(byte >> 4) & 0xF];
    out += kHex[byte & 0xF];
}

bool NeedsEscape(char32_t c) {
    if (c < 0x20 || c >= 0x7F) return true;
    switch (c) {
    case U' ': case U'&': case U'=': case U'#': case U'+': case U'%': case U';':
    case U'"': case U'<': case U'>': case U'\\': case U'^': case U'`': case U'{': case U'|': case U'}':
        return true;
    default:
        return false;
    }
}

// Writes the UTF-8 bytes of an escaped character, one %XX each: U+00E9 gives %C3%A9 and U+20AC
// gives %E2%82%AC. It relies on CodePointAt to deliver neither surrogates nor values above
// 0x10FFFF.
void AppendEscaped(std::string& out, char32_t c) {
    if (!NeedsEscape(c)) {
        out += char(c);
    } else if (c < 0x80) {
        PercentByte(out, unsigned(c));
    } else if (c < 0x800) {
        PercentByte(out, 0xC0 | (c >> 6));
        PercentByte(out, 0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        PercentByte(out, 0xE0 | (c >> 12));
        PercentByte(out, 0x80 | ((c >> 6) & 0x3F));
        PercentByte(out, 0x80 | (c & 0x3F));
    } else {
        PercentByte(out, 0xF0 | (c >> 18));
        PercentByte(out, 0x80 | ((c >> 12) & 0x3F));
        PercentByte(out, 0x80 | ((c >> 6) & 0x3F));
        PercentByte(out, 0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point at text[i] and how many units it takes (wchar_t is UTF-16
// on Windows and UTF-32 elsewhere).
char32_t CodePointAt(std::wstring_view text, size_t i, size_t& units) {
    units = 1;
    const char32_t c = char32_t(text[i]);
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(char32_t(text[i + 1]))) {
        units = 2;
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    }
    // Units stays 1 here, so the caller moves past just the bad unit and a valid character after
    // it is kept.
    if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF) return 0xFFFD;
    return c;
}

std::string Number(uint32_t value) { return std::to_string(value); }

}  // namespace

std::string EscapeReportField(std::wstring_view text, LineEnds lineEnds) {
    std::string out;
    // A lower bound: no unit of input takes less than one character of output, and escapes take
    // more.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Tested before the general case, which would escape CR and LF one by one. A CR without LF
        // falls through and becomes %0D, as a lone LF becomes %0A under LineEnds::CrLf.
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
            out += "%10";
            i += 2;
            continue;
        }
        if (text[i] == L'\n' && lineEnds == LineEnds::CrLfAndLf) {
            out += "%10";
            ++i;
            continue;
        }
        if (text[i] == L'\t') {
            out += "%11";
            ++i;
            continue;
        }
        size_t units = 1;
        AppendEscaped(out, CodePointAt(text, i, units));
        i += units;
    }
    return out;
}

UploadPlan PlanEditorUpload(std::wstring_view report, std::wstring_view email, std::wstring_view message) {
    UploadPlan plan;
    const std::string data = EscapeReportField(report, LineEnds::CrLf);
    for (size_t start = 0; start < data.size();) {
        size_t end = start + kReportPieceSize;
        if (end >= data.size()) {
            end = data.size();
        } else if (data[end - 1] == '%') {
            end -= 1;  // every '%' of escaped text begins a three-character escape
        } else if (data[end - 2] == '%') {
            end -= 2;
        }
        plan.pieces.emplace_back(data.substr(start, end - start));
        start = end;
    }
    plan.email = EscapeReportField(email, LineEnds::CrLf);
    plan.message = EscapeReportField(message, LineEnds::CrLf);
    return plan;
}

UploadPlan PlanToolUpload(std::wstring_view report, std::wstring_view email, std::wstring_view message) {
    UploadPlan plan;
    size_t start = 0;
    for (;;) {
        size_t end = std::min(start + kReportPieceSize, report.size());
        // Taken before the surrogate adjustment, and needed at the end: a report of 1300 units
        // makes one full piece, then an empty one that stops the loop, while 1299 units make a
        // single piece.
        const bool full = end - start == kReportPieceSize;
        if (full && end < report.size() && IsHighSurrogate(char32_t(report[end - 1])) &&
            IsLowSurrogate(char32_t(report[end])))
            --end;  // the pair goes whole into the next piece
        // The limit counts units before escaping, so a target can be far longer: 1300 euro signs
        // escape to 11700 characters.
        plan.pieces.emplace_back(EscapeReportField(report.substr(start, end - start), LineEnds::CrLfAndLf));
        start = end;
        if (end == report.size() && !full) break;  // a short piece: the end of the file was reached
    }
    plan.email = EscapeReportField(email, LineEnds::CrLfAndLf);
    plan.message = EscapeReportField(message, LineEnds::CrLfAndLf);
    return plan;
}

std::string DataPacketTarget(uint32_t session, uint32_t packet, std::string_view escapedData) {
    std::string target(kReportPath);
    target += "sesion=" + Number(session) + "&packet=" + Number(packet) + "&data=";
    // The caller must pass data that is already escaped; a raw '&' here would start a new field.
    target += escapedData;
    return target;
}

std::string FinalPacketTarget(uint32_t session, uint32_t packet, const UploadPlan& plan) {
    std::string target(kReportPath);
    target += "sesion=" + Number(session) + "&packet=" + Number(packet);
    target += "&email=" + plan.email + "&message=" + plan.message;
    target += "&software=";
    target += kReportSoftware;
    target += "&last=1";
    return target;
}

uint32_t DrawSessionNumber() {
    std::srand(unsigned(std::time(nullptr)));
    // The remainder keeps the range at 0 to 32767 even where RAND_MAX is larger.
    return uint32_t(std::rand()) % 32768;
}

std::optional<ReportServer> ParseReportServer(std::wstring_view setting) {
    for (wchar_t c : setting)
        if (c <= L' ' || c == 0x7F) return std::nullopt;
    ReportServer server;
    std::wstring_view portText;
    bool hasPort = false;
    if (!setting.empty() && setting.front() == L'[') {
        const size_t close = setting.find(L']');
        // A bracket at index 1 means "[]", an empty address. For "[::1]:8080" the bracket is at 4,
        // the host is "::1" and the rest is ":8080".
        if (close == std::wstring_view::npos || close == 1) return std::nullopt;
        server.host = std::wstring(setting.substr(1, close - 1));
        std::wstring_view rest = setting.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != L':') return std::nullopt;
            portText = rest.substr(1);
            hasPort = true;
        }
    } else {
        const size_t colon = setting.find(L':');
        if (colon != std::wstring_view::npos && setting.find(L':', colon + 1) != std::wstring_view::npos)
            return std::nullopt;  // an IPv6 address needs its brackets
        server.host = std::wstring(setting.substr(0, colon));
        if (colon != std::wstring_view::npos) {
            portText = setting.substr(colon + 1);
            // Remembered apart from the text so that "host:" is rejected for its empty port and
            // does not fall back to 80.
            hasPort = true;
        }
    }
    if (server.host.empty()) return std::nullopt;
    if (hasPort) {
        // Five digits give at most 99999, so the sum below cannot overflow before the range check.
        // Leading zeros count as digits: "00080" is port 80.
        if (portText.empty() || portText.size() > 5) return std::nullopt;
        uint32_t port = 0;
        for (wchar_t c : portText) {
            if (c < L'0' || c > L'9') return std::nullopt;
            port = port * 10 + uint32_t(c - L'0');
        }
        if (port == 0 || port > 65535) return std::nullopt;
        server.port = uint16_t(port);
    }
    return server;
}
