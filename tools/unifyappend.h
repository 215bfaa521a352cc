// The unify tool's file work: appends one file to another without ever
// leaving the target written half.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The answer for a source that is the target itself (nothing is written).
constexpr DWORD kAppendSourceIsTarget = ERROR_INVALID_PARAMETER;

// Appends `source` to the end of `target` (created when it does not exist):
// the joined file is written next to the target and takes its name at the
// end. Logs each step and, on failure, what failed and the system's text for
// the error (a source that is the target has no such text). Returns 0 or the
// Win32 error; on failure the target is as it was.
[[nodiscard]] DWORD AppendFile(const std::wstring& target, const std::wstring& source,
                               const std::function<void(const std::wstring& line)>& log);
