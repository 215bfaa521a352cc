// Application object, message loop and message boxes.
#include "app.h"

#include <shellapi.h>

namespace {
// Runs the program between InitInstance and ExitInstance, pumping messages and refreshing command
// states once the queue is empty. The constructor publishes the object in g_app, where message
// boxes and frames look it up, and the destructor withdraws it. Message boxes go through one
// function, so an installed hook takes them in place of the system.
CFwApp* g_app = nullptr;
MessageBoxHook g_messageBoxHook;
}

CFwApp::CFwApp(std::wstring appName) : appName_(std::move(appName)) {
    g_app = this;
}

CFwApp::~CFwApp() {
    // Destroying the frame's window runs code that calls Get(), so the template goes before g_app
    // is cleared.
    template_.reset();
    if (g_app == this) g_app = nullptr;
}

CFwApp* CFwApp::Get() { return g_app; }

void CFwApp::SetRegistryKey(const std::wstring& company) {
    profile_ = CProfile(HKEY_CURRENT_USER, L"Software\\" + company + L"\\" + appName_);
}

void CFwApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate) {
    template_ = std::move(docTemplate);
}

CFwApp::CommandLine CFwApp::ParseCommandLine(const wchar_t* commandLine) {
    CommandLine result;
    int argc = 0;
    // A leading program name is expected by CommandLineToArgvW's quoting rules.
    std::wstring line = std::wstring(L"kiv ") + (commandLine ? commandLine : L"");
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
    if (!argv) return result;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        // A backslash marks a path: "/Embedding" is a switch, "/dir\a.bin" is the item. Unknown
        // switches are dropped, and only the first item counts.
        if (arg.size() > 1 && (arg[0] == L'/' || arg[0] == L'-') && arg.find(L'\\') == std::wstring::npos) {
            std::wstring flag = arg.substr(1);
            if (_wcsicmp(flag.c_str(), L"Embedding") == 0 || _wcsicmp(flag.c_str(), L"Automation") == 0)
                result.embedding = true;
            continue;
        }
        if (result.item.empty()) result.item = arg;
    }
    LocalFree(argv);
    return result;
}

void CFwApp::OnIdle() {
    if (CFrameWnd* frame = MainFrame()) frame->OnIdleUpdate();
}

int CFwApp::MessageLoop() {
    MSG msg{};
    bool idle = true;
    for (;;) {
        // OnIdle runs once when the queue is empty; clearing idle then lets GetMessageW block
        // instead of spinning here.
        while (idle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            OnIdle();
            idle = false;
        }
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW gives 0 for WM_QUIT and -1 on failure, so a plain truth test would keep
        // looping on errors.
        if (got == 0) return int(msg.wParam);
        if (got < 0) return -1;
        CFrameWnd* frame = MainFrame();
        if (!(frame && frame->TranslateAccelerators(msg))) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Timers, paints and repeated mouse moves do not change command states.
        if (msg.message != WM_TIMER && msg.message != WM_PAINT && msg.message != WM_MOUSEMOVE &&
            msg.message != WM_NCMOUSEMOVE)
            idle = true;
    }
}

int CFwApp::Run() {
    if (!InitInstance()) return ExitInstance();
    MessageLoop();
    return ExitInstance();
}

int FwMessageBox(HWND owner, const std::wstring& text, UINT type, const wchar_t* caption) {
    // Without a caption and before an application object exists, the title is empty.
    std::wstring title = caption ? caption : (CFwApp::Get() ? CFwApp::Get()->AppName() : L"");
    if (g_messageBoxHook) return g_messageBoxHook(owner, text, title, type);
    return MessageBoxW(owner, text.c_str(), title.c_str(), type);
}

void SetMessageBoxHook(MessageBoxHook hook) { g_messageBoxHook = std::move(hook); }

void ShowSystemError(HWND owner, DWORD code) { FwMessageBox(owner, SystemErrorText(code), MB_OK | MB_ICONERROR); }
