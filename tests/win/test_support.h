// Helpers shared by the Windows tests: message pumping, captured message
// boxes, temporary folders and files.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Dispatches every queued message (several passes, so posted follow-ups run).
void PumpMessages();

// Replaces message boxes with a recorder for the life of the object.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK);
    ~MessageBoxRecorder();
    std::vector<std::wstring> texts;
    std::vector<std::wstring> captions;
    std::vector<UINT> types;
    // Answers for the first boxes, in order; the others get the constructor's.
    std::vector<int> answers;
};

// Closes the real message boxes that appear while it lives (from a thread
// timer, so it works inside their modal loops), recording their texts; with
// escape, by the Escape key as a user would, otherwise by OK.
class BoxCloser {
public:
    explicit BoxCloser(bool escape = false);
    ~BoxCloser();
    std::vector<std::wstring> texts;
    std::vector<std::wstring> captions;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    static BoxCloser* active_;
    UINT_PTR timer_;
    bool escape_;
};

// Presses or releases a key for real, so that the key state a window reads changes.
void PhysicalKey(WORD key, bool down);

// A fresh folder under the temporary directory, removed with its files.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::wstring& path() const { return path_; }
    // Writes a file of the given bytes and returns its full path.
    std::wstring WriteFile(const std::wstring& name, const std::string& bytes = "data") const;

private:
    std::wstring path_;
};

std::string Narrow(const std::wstring& text);

// A file's whole contents, or "<missing>" when it cannot be opened.
std::string ReadFileOrMissing(const std::wstring& path);

// The names of the files (not folders) in a folder.
std::vector<std::wstring> FilesIn(const std::wstring& folder);
