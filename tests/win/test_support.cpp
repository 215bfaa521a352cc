// Helpers shared by the Windows tests.
#include "test_support.h"

#include "app.h"
#include "handles.h"

#include <shellapi.h>

// Supplies the message pumping, message box handling, key input and temporary files that the tests
// build on. PumpMessages empties the queue five times with a short sleep between, so that messages
// posted in answer to others, or by another thread, are handled too. MessageBoxRecorder answers
// boxes through the application's hook, while BoxCloser finds real dialog windows from a timer.
// Both rely on one shared slot, so one object of each kind can be in use at a time.
void PumpMessages() {
    for (int pass = 0; pass < 5; ++pass) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(1);
    }
}

MessageBoxRecorder::MessageBoxRecorder(int answer) {
    SetMessageBoxHook([this, answer](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
        texts.push_back(text);
        captions.push_back(caption);
        types.push_back(type);
        // The text is already stored, so the first box sees size 1 and takes answers[0]. With two
        // answers listed, the third box and later ones get the default.
        if (texts.size() <= answers.size()) return answers[texts.size() - 1];
        return answer;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHook(nullptr); }

BoxCloser* BoxCloser::active_ = nullptr;

BoxCloser::BoxCloser(bool escape) : escape_(escape) {
    active_ = this;
    // A timer without a window runs its callback from whichever message loop the thread is in,
    // including that of a modal box. The callback gets no user pointer, hence active_.
    timer_ = SetTimer(nullptr, 0, 20, &Tick);
}

BoxCloser::~BoxCloser() {
    KillTimer(nullptr, timer_);
    active_ = nullptr;
}

void CALLBACK BoxCloser::Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowW(L"#32770", nullptr);
    if (!box || !active_) return;
    wchar_t caption[128] = {}, text[512] = {};
    GetWindowTextW(box, caption, 128);
    GetDlgItemTextW(box, 0xFFFF, text, 512);  // the message text's static control
    active_->captions.push_back(caption);
    active_->texts.push_back(text);
    if (active_->escape_)
        PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
    else
        PostMessageW(box, WM_COMMAND, IDOK, 0);
}

void PhysicalKey(WORD key, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
    PumpMessages();
}

TempDir::TempDir() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static int counter = 0;
    for (;;) {
        path_ = std::wstring(base) + L"kivtest" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(++counter);
        // Creation fails if the name is taken, so the counter moves on until a new folder is made.
        if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    }
}

TempDir::~TempDir() {
    // pFrom is a list that ends with two nulls: one is added here and c_str() supplies the other.
    std::wstring from = path_ + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationW(&op);
}

std::wstring TempDir::WriteFile(const std::wstring& name, const std::string& bytes) const {
    std::wstring full = path_ + L"\\" + name;
    HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
        ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    return full;
}

std::string Narrow(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    // With an explicit length no terminator is counted, so n is the exact size, and zero for empty
    // text.
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string ReadFileOrMissing(const std::wstring& path) {
    CHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    // Any failed open ends here, including a file that another handle holds open for writing,
    // since this one shares reading alone.
    if (!file) return "<missing>";
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
}
