// Appending one file to another through a new file that replaces the target.
#include "unifyappend.h"

#include "app.h"
#include "filereplace.h"
#include "handles.h"

#include <vector>

namespace {

// Joins two files without writing to the target: the target is copied to a new file, the source is
// added there, and Commit puts the result in the target's place. A failed step is logged and ends
// the work before Commit, with the error code as the result. A target that does not exist counts
// as empty. Files are compared by volume and file index, not by path, so two spellings of one file
// still match.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace

DWORD AppendFile(const std::wstring& target, const std::wstring& source,
                 const std::function<void(const std::wstring& line)>& log) {
    log(L"Opening destanation file - " + target);
    const auto fail = [&log](const std::wstring& what, DWORD error) {
        log(what);
        log(SystemErrorText(error));
        return error;
    };
    if (target.empty()) return fail(L"Can not create the new file", ERROR_INVALID_NAME);
    CReplacingFile joinedFile(target);
    if (DWORD error = joinedFile.Create()) return fail(L"Can not create the new file", error);
    const std::wstring& temp = joinedFile.Path();
    DWORD error = 0;
    {
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        CHandle existing(CreateFileW(target.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
        const DWORD openError = existing ? 0 : GetLastError();
        // Tells a target that cannot be opened from one that does not exist. Without this a locked
        // target would count as empty and be replaced by the source alone. The open error is saved
        // first because this call may change the last error.
        const bool targetExists = existing || GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (targetExists && !existing) error = openError;
        // FALSE lets the copy overwrite the file that Create has already made.
        if (targetExists && !error && !CopyFileW(target.c_str(), temp.c_str(), FALSE)) error = GetLastError();
        // The copy took the target's attributes; a read-only copy could be neither written nor deleted.
        if (targetExists && !error) SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (error) return fail(L"Can not read the new file", error);
        CHandle joined(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        LARGE_INTEGER zero{};
        // Writing starts behind the copied bytes.
        if (!joined || !SetFilePointerEx(joined.Get(), zero, nullptr, FILE_END))
            return fail(L"Can not write the new file", GetLastError());
        log(L"Opening source file - " + source);
        CHandle from(CreateFileW(source.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                                 nullptr));
        if (!from) return fail(L"Can not open the file to be added", GetLastError());
        // The target's handle is kept open until here for this comparison.
        if (existing && SameFile(existing.Get(), from.Get())) {
            log(L"The file to be added is the new file itself");
            return kAppendSourceIsTarget;
        }
        existing.Reset();
        log(L"Writing file ........... ");
        std::vector<uint8_t> buffer(1024);
        for (;;) {
            DWORD got = 0, written = 0;
            if (!ReadFile(from.Get(), buffer.data(), DWORD(buffer.size()), &got, nullptr)) {
                error = GetLastError();
                log(L"Can not read the file to be added");
                break;
            }
            // A successful read of no bytes is the end of the file.
            if (got == 0) break;
            const BOOL wrote = WriteFile(joined.Get(), buffer.data(), got, &written, nullptr);
            if (!wrote || written != got) {
                error = wrote ? ERROR_WRITE_FAULT : GetLastError();
                log(L"Can not write the new file");
                break;
            }
        }
        // Write errors that the system has held back must show before the target is replaced.
        if (!error && !FlushFileBuffers(joined.Get())) {
            error = GetLastError();
            log(L"Can not write the new file");
        }
    }
    // The block above has closed its handles; joined was opened without sharing and would block
    // the rename.
    if (error) {
        log(SystemErrorText(error));
        return error;
    }
    // A rename over a name that another tab holds open fails: the old target is moved aside first.
    if (DWORD replaced = joinedFile.Commit()) return fail(L"Can not replace " + target, replaced);
    return 0;
}
