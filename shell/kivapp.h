// The editor's application object: start-up in its fixed order, exit, the
// open operation every pseudo-path goes through, the colour table and the
// About box.
#pragma once

#include "app.h"
#include "colors.h"

#include <functional>
#include <string>

class CKivDoc;
class CMainFrame;

class CKivApp : public CFwApp {
public:
    CKivApp();

    bool InitInstance() override;
    int ExitInstance() override;

    // The open operation: hands the string unchanged to the document.
    bool OpenItem(const std::wstring& pseudoPath);

    ColorTable& Colors() { return colors_; }
    CKivDoc* Document() const;
    CMainFrame* Frame() const;

    // The start-up steps that tests run one by one.
    [[nodiscard]] bool CheckPlatform();  // false (after the message) on a non-NT system
    void LoadColors();
    void WriteMachineValues();

    // Seams: the platform query, how the process ends at once, the command
    // line (without the program name), and the Tip of the Day at start-up.
    std::function<DWORD()> queryPlatform;
    std::function<void(UINT)> terminate;
    std::wstring commandLine;
    std::function<void()> showTipAtStartup;
    bool oleInitialized = false;

    static constexpr DWORD kMachineVersion = 126;

private:
    void OnFileNew();
    void OnFileOpen();
    void OnPrintSetup();
    void OnAbout();

    ColorTable colors_{};
    HGLOBAL printDevMode_ = nullptr;
    HGLOBAL printDevNames_ = nullptr;
};

// The program's folder: the module path up to its last backslash.
std::wstring ProgramDirectory();
// The system colours the colour defaults derive from.
SystemColors CurrentSystemColors();
