// The system report: every section in order, from what the system answers.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Writes wide text through a C stream in text mode, in the system's ANSI
// code page (characters it lacks become '?'), so that line ends become CR LF.
class CReportWriter {
public:
    explicit CReportWriter(FILE* stream) : stream_(stream) {}
    void Write(std::wstring_view text);
    // False once a write or a flush failed.
    [[nodiscard]] bool Flush();

private:
    FILE* stream_;
    bool failed_ = false;
};

// The tool's version: three dot-separated parts, the last of two digits.
std::wstring_view ToolVersion();

// The whole report: header, version, integrity, processors, logical
// drives, physical devices, services and processes.
void WriteReport(CReportWriter& out);
