// Replacing a file by moving the original aside first.
#include "filereplace.h"

std::wstring FolderOfPath(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return L".";
    if (slash == 0 || (slash == 2 && path[1] == L':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

DWORD ReplaceFileMovingAside(const std::wstring& newFile, const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) return error;
        return MoveFileExW(newFile.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : GetLastError();
    }
    // A read-only file or a folder is not ours to replace.
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return ERROR_ACCESS_DENIED;
    wchar_t aside[MAX_PATH + 1] = {};
    if (!GetTempFileNameW(FolderOfPath(target).c_str(), L"kiv", 0, aside)) return GetLastError();
    if (!MoveFileExW(target.c_str(), aside, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(aside);
        return error;
    }
    if (!MoveFileExW(newFile.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        MoveFileExW(aside, target.c_str(), MOVEFILE_WRITE_THROUGH);
        return error;
    }
    // The new file carries the original's attributes (hidden, archive...).
    SetFileAttributesW(target.c_str(), attributes);
    // Readers of the original keep their bytes: it goes once the last one lets go.
    DeleteFileW(aside);
    return 0;
}

CReplacingFile::~CReplacingFile() {
    if (!path_.empty()) DeleteFileW(path_.c_str());
}

DWORD CReplacingFile::Create() {
    wchar_t name[MAX_PATH + 1] = {};
    if (!GetTempFileNameW(FolderOfPath(target_).c_str(), L"kiv", 0, name)) return GetLastError();
    path_ = name;
    return 0;
}

DWORD CReplacingFile::Commit() {
    const DWORD error = ReplaceFileMovingAside(path_, target_);
    if (!error) path_.clear();  // it is the target now
    return error;
}
