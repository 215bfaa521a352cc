// The helper program kiv_save_child.exe (next to the test program) started
// as a child process whose module memory the tests read and write.
#pragma once

#include <windows.h>

#include <string>

// Starts a helper process and blocks until it reports ready, ends early or 30 seconds pass, so
// users must check started before relying on it. The event it signals is named after this
// process's id and passed on the command line, which keeps parallel test runs apart. The
// destructor kills the child and waits for its end.
class ChildProcess {
public:
    ChildProcess() {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring exe = self;
        exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"kiv_save_child.exe";
        const std::string eventName = "KivSaveChildReady" + std::to_string(GetCurrentProcessId());
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
        std::wstring command = L"\"" + exe + L"\" " + std::wstring(eventName.begin(), eventName.end());
        STARTUPINFOW startup{sizeof startup};
        if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                           &startup, &info)) {
            CloseHandle(info.hThread);
            HANDLE both[2] = {ready, info.hProcess};
            // Only the event, at index 0, sets started; a child that dies early ends the wait with
            // index 1.
            started = WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
        }
        CloseHandle(ready);
    }
    ~ChildProcess() {
        if (!info.hProcess) return;
        TerminateProcess(info.hProcess, 0);
        WaitForSingleObject(info.hProcess, 10000);
        CloseHandle(info.hProcess);
    }
    PROCESS_INFORMATION info{};
    bool started = false;
};

