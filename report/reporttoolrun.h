// Runs the report tool pelk.exe from the editor's own folder and reads the
// report it prints.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The folder of the running program's file, without a trailing backslash.
std::wstring OwnProgramFolder();

// How long the report tool may run: it is read on the interface thread.
constexpr unsigned long kReportToolTimeLimitMs = 30000;

// Starts "pelk.exe" from the program's folder by its full quoted path (never
// through a search path), without arguments and with its window hidden, its
// standard output a pipe; hands each piece read from the pipe (up to 4094
// bytes, in the system's code page) to onPiece until the tool ends. A tool
// still running after limitMs is ended, and what it printed until then is
// all there is. False when the tool cannot be started.
[[nodiscard]] bool RunReportTool(const std::function<void(std::string_view)>& onPiece,
                                 unsigned long limitMs = kReportToolTimeLimitMs);
