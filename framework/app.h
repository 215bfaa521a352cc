// The application object: one per process, with the profile, the document
// template, the message loop with idle updates, and the message-box seam.
#pragma once

#include "docview.h"
#include "profile.h"
#include "system.h"

#include <functional>
#include <memory>
#include <string>

class CFwApp : public CCmdTarget {
public:
    explicit CFwApp(std::wstring appName);
    ~CFwApp() override;
    static CFwApp* Get();

    // Start-up; false ends the program before the message loop.
    virtual bool InitInstance() { return true; }
    // Runs after the main window is gone; the result is the exit code.
    virtual int ExitInstance() { return 0; }
    // InitInstance, the message loop, ExitInstance.
    int Run();
    // One pass of idle work: update handlers of the main frame's bars.
    virtual void OnIdle();

    const std::wstring& AppName() const { return appName_; }
    // The per-user profile becomes Software\<company>\<application name>.
    void SetRegistryKey(const std::wstring& company);
    const CProfile& Profile() const { return profile_; }

    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate);
    CSingleDocTemplate* DocTemplate() const { return template_.get(); }
    CFrameWnd* MainFrame() const { return template_ ? template_->Frame() : nullptr; }

    // The command line item, if any, and whether it carried the embedding or
    // automation switch.
    struct CommandLine {
        std::wstring item;
        bool embedding = false;
    };
    static CommandLine ParseCommandLine(const wchar_t* commandLine);

    // Routes commands the frame did not take.
    bool OnCmdMsg(UINT id, CCmdUI* ui) override { return CCmdTarget::OnCmdMsg(id, ui); }

protected:
    // The message loop alone (for tests and nested loops).
    int MessageLoop();

private:
    std::wstring appName_;
    CProfile profile_;
    std::unique_ptr<CSingleDocTemplate> template_;
};

// A message box owned by the given window, captioned with the application
// name unless a caption is given. Tests replace it through the hook.
int FwMessageBox(HWND owner, const std::wstring& text, UINT type = MB_OK | MB_ICONEXCLAMATION,
                 const wchar_t* caption = nullptr);
using MessageBoxHook =
    std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);

// A message box with the system's text for an error code, with the error
// icon.
void ShowSystemError(HWND owner, DWORD code);
