// Starts and stops the real application object inside a test, as the program does.
#pragma once

#include "kivapp.h"
#include "test_support.h"

#include <memory>
#include <string>

// Runs the start-up; the result is InitInstance's.
inline bool StartApp(std::unique_ptr<CKivApp>& app, const std::wstring& commandLine) {
    app = std::make_unique<CKivApp>();
    app->commandLine = commandLine;
    const bool started = app->InitInstance();
    PumpMessages();
    return started;
}

// Closes the main window, if any, and runs the exit.
inline void StopApp(std::unique_ptr<CKivApp>& app) {
    if (!app) return;
    if (app->MainFrame()) app->MainFrame()->DestroyWindow();
    app->ExitInstance();
    app.reset();
    PumpMessages();
}
