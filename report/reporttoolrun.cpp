// The report tool as a child process with its output in a pipe.
#include "reporttoolrun.h"

#include "handles.h"
#include "worker.h"

#include <windows.h>

#include <vector>

std::wstring OwnProgramFolder() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (n == 0) return {};
        if (n < path.size()) break;
        path.resize(path.size() * 2);  // a long path: try again with more room
    }
    std::wstring folder(path.data());
    const size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

bool RunReportTool(const std::function<void(std::string_view)>& onPiece, unsigned long limitMs) {
    const std::wstring folder = OwnProgramFolder();
    if (folder.empty()) return false;
    const std::wstring program = folder + L"\\pelk.exe";
    std::wstring commandLine = L"\"" + program + L"\"";

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    CHandle readEnd, writeEnd;
    if (!CreatePipe(readEnd.Put(), writeEnd.Put(), &inherit, 0)) return false;
    // Only the write end goes to the child: the read end must close with ours.
    SetHandleInformation(readEnd.Get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.Get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
    writeEnd.Reset();  // the pipe ends when the child's copy closes
    if (!started) return false;
    const CHandle process(info.hProcess), thread(info.hThread);
    // A tool that hangs would hold the interface thread in the read below
    // for ever: past the limit it is ended, which closes its end of the pipe
    // and so ends the read. The watchdog is stopped once the read is done;
    // without one the read waits for the tool to end.
    CWorker watchdog;
    static_cast<void>(watchdog.Start(nullptr, [child = process.Get(), limitMs](CWorker::Context& context) {
        const HANDLE waits[] = {context.StopEvent(), child};
        if (WaitForMultipleObjects(2, waits, FALSE, DWORD(limitMs)) == WAIT_TIMEOUT)
            TerminateProcess(child, ERROR_TIMEOUT);
    }));
    char piece[4094];
    DWORD got = 0;
    while (ReadFile(readEnd.Get(), piece, sizeof piece, &got, nullptr) && got > 0)
        onPiece(std::string_view(piece, got));
    watchdog.Stop();
    watchdog.Join();
    return true;
}
