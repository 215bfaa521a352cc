// Replacing a file by a new one written next to it, so that the original
// stays whole if anything fails.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

// The folder of a path: "." when it has none, the root itself ("C:\", "\")
// when the file lies in one.
std::wstring FolderOfPath(const std::wstring& path);

// Gives `newFile` (in the target's folder) the name `target`. An existing
// target is moved aside first, because a rename over a name that a handle
// holds open fails, and deleted after (handles that still refer to it keep
// reading its old bytes); if the new file cannot take the name, the original
// is moved back. The new file takes the original's attributes. A read-only
// target or a folder is refused with ERROR_ACCESS_DENIED. Returns 0 or the
// Win32 error; `newFile` is left in place on failure.
[[nodiscard]] DWORD ReplaceFileMovingAside(const std::wstring& newFile, const std::wstring& target);

// The new file that is to replace a target: made next to it (a temporary
// name in the target's folder), it takes the target's name on Commit and is
// deleted otherwise when it goes.
class CReplacingFile {
public:
    explicit CReplacingFile(std::wstring target) : target_(std::move(target)) {}
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Makes the new, empty file. Returns 0 or the Win32 error.
    [[nodiscard]] DWORD Create();
    // Its name (empty before Create).
    const std::wstring& Path() const { return path_; }
    // Replaces the target by it (ReplaceFileMovingAside); every handle to it
    // must be closed. Returns 0 or the Win32 error.
    [[nodiscard]] DWORD Commit();

private:
    std::wstring target_;
    std::wstring path_;
};
