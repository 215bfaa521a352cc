// The editor's application object: start-up in its fixed order, exit, the
// open operation every pseudo-path goes through, the colour table, and the
// About, Tip of the Day and Customize Colors dialogs.
#pragma once

#include "app.h"
#include "colors.h"

#include <commdlg.h>

#include <functional>
#include <string>

class CKivDoc;
class CMainFrame;

// Registers the view of each kind of entry with the framework's registry
// (shell/contentview.cpp); start-up calls it before the first entry opens.
void RegisterContentViews();

class CKivApp : public CFwApp {
public:
    CKivApp();
    ~CKivApp() override;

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
    // Hands the disk layer the image drives of the settings.
    void ApplyDiskSettings();

    // Seams: the platform query, how the process ends at once, the command
    // line (without the program name), and the Tip of the Day at start-up.
    std::function<DWORD()> queryPlatform;
    std::function<void(UINT)> terminate;
    std::wstring commandLine;
    std::function<void()> showTipAtStartup;
    // The system's print setup dialog; it may replace the handles it is given.
    std::function<BOOL(PRINTDLGW&)> printSetupDialog;
    HGLOBAL PrintDevMode() const { return printDevMode_; }
    HGLOBAL PrintDevNames() const { return printDevNames_; }
    bool oleInitialized = false;

    // Whether new application objects set showTipAtStartup to ShowStartupTip.
    // A test program that starts the application in many tests clears it
    // before its first test, since a modal tip would stop each start.
    static inline bool startupTip = true;
    // Makes the Tip of the Day (which uses up one tip) and shows it when its
    // show-at-start-up setting is on.
    void ShowStartupTip();

    static constexpr DWORD kMachineVersion = 126;

private:
    void OnFileNew();
    void OnFileOpen();
    void OnPrintSetup();
    void OnAbout();
    void OnTipOfTheDay();
    void OnCustomize();

    ColorTable colors_{};
    // The printer chosen in Print Setup, kept for the session and freed with the application.
    HGLOBAL printDevMode_ = nullptr;
    HGLOBAL printDevNames_ = nullptr;
};

// The program's folder: the module path up to its last backslash.
std::wstring ProgramDirectory();
// The system colours the colour defaults derive from.
SystemColors CurrentSystemColors();
