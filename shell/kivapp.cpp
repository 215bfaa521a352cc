// Start-up, exit, the open operation and the application's commands.
#include "kivapp.h"

#include "aboutdlg.h"
#include "colorsdlg.h"
#include "disk.h"
#include "hexctl.h"
#include "kivdoc.h"
#include "mainfrm.h"
#include "resource.h"
#include "tipdlg.h"

#include <commctrl.h>
#include <commdlg.h>
#include <ole2.h>

#include <vector>

namespace {

// Brings the program up in InitInstance, winds it down in ExitInstance, and answers the
// application's commands. Start-up checks the platform, prepares OLE and the window classes, and
// sets the registry key before colours and disk settings are read from the profile. Content views
// and the document template are registered next, because the command line's item is opened through
// them. Later opens take the same path through the template, where a null name asks for a new
// document. The platform query, process end, print dialog and start-up tip are function members,
// so they can be replaced before InitInstance runs.
DWORD QuerySystemPlatform() {
    OSVERSIONINFOW info{sizeof info};
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    // A failed query counts as NT, so it does not stop start-up.
    if (!GetVersionExW(&info)) return VER_PLATFORM_WIN32_NT;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    return info.dwPlatformId;
}

// Everything after the program name of the process's command line.
std::wstring CommandLineArguments() {
    const wchar_t* p = GetCommandLineW();
    bool quoted = false;
    for (; *p; ++p) {
        // A blank ends the program name only outside quotes: "C:\My Apps\kiv.exe" a.bin, with the
        // path quoted, yields a.bin.
        if (*p == L'"') quoted = !quoted;
        else if (!quoted && (*p == L' ' || *p == L'\t')) break;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

}  // namespace

std::wstring ProgramDirectory() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        // A return equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, 520, ...) until the length is smaller than it.
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0) return L"";
        if (n < buffer.size()) break;
        buffer.resize(buffer.size() * 2);
    }
    std::wstring path = buffer.data();
    size_t slash = path.rfind(L'\\');
    // C:\Kiv\kiv.exe gives C:\Kiv, without the trailing backslash.
    return slash == std::wstring::npos ? path : path.substr(0, slash);
}

SystemColors CurrentSystemColors() {
    return {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_WINDOW),
            GetSysColor(COLOR_WINDOWTEXT)};
}

CKivApp::CKivApp()
    : CFwApp(L"Kiv"),
      queryPlatform(&QuerySystemPlatform),
      terminate([](UINT code) { ExitProcess(code); }),
      commandLine(CommandLineArguments()),
      printSetupDialog([](PRINTDLGW& print) { return PrintDlgW(&print); }) {
    MapCommand(ID_APP_ABOUT, [this] { OnAbout(); });
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_FILE_PRINT_SETUP, [this] { OnPrintSetup(); });
    MapCommand(ID_TIP_OF_THE_DAY, [this] { OnTipOfTheDay(); });
    MapCommand(ID_TOOLS_CUSTOMIZE, [this] { OnCustomize(); });
    // startupTip is read here once: clearing it later does not change an application object that
    // already exists.
    if (startupTip) showTipAtStartup = [this] { ShowStartupTip(); };
}

// OnPrintSetup stores the handles the dialog returned last, so these are the ones still owned
// here.
CKivApp::~CKivApp() {
    if (printDevMode_) GlobalFree(printDevMode_);
    if (printDevNames_) GlobalFree(printDevNames_);
}

CKivDoc* CKivApp::Document() const {
    // Null before the template is added, and also when its document is of another class.
    return DocTemplate() ? dynamic_cast<CKivDoc*>(DocTemplate()->Document()) : nullptr;
}

CMainFrame* CKivApp::Frame() const { return dynamic_cast<CMainFrame*>(MainFrame()); }

bool CKivApp::CheckPlatform() {
    if (queryPlatform() == VER_PLATFORM_WIN32_NT) return true;
    // No main window exists this early, so the message has no owner.
    FwMessageBox(nullptr, L"Tovin Software Kiv is not designed for this operating system!", MB_OK);
    return false;
}

void CKivApp::LoadColors() {
    // The defaults go in first because each read below passes the present colour as its fallback:
    // a value missing from the profile keeps the system-derived one.
    colors_ = DefaultColorTable(CurrentSystemColors());
    for (int i = 0; i < kStoredColors; ++i) colors_[i] = Profile().GetInt(L"settings", kColorValueNames[i], colors_[i]);
    // These two colours have value names of their own, outside the kColorValueNames loop.
    colors_[kClrChangedText] = Profile().GetInt(L"settings", kChangedTextValueName, colors_[kClrChangedText]);
    colors_[kClrDifferentText] = Profile().GetInt(L"settings", kDifferentTextValueName, colors_[kClrDifferentText]);
}

void CKivApp::ApplyDiskSettings() {
    auto environment = [](const wchar_t* name) {
        wchar_t value[4096];
        const DWORD n = GetEnvironmentVariableW(name, value, 4096);
        // Zero means unset or empty, and 4096 or more means the value did not fit. Both read as an
        // empty string, so the longest accepted value has 4095 characters.
        return n > 0 && n < 4096 ? std::wstring(value, n) : std::wstring();
    };
    SetDiskConfig(DiskConfigFromSettings(environment(L"KIV_IMAGE_DRIVES"), environment(L"KIV_IMAGE_DRIVES_IN_PLACE"),
                                         Profile().GetString(L"settings", L"ImageDrives"),
                                         Profile().GetInt(L"settings", L"ImageDrivesInPlace", 0),
                                         environment(L"KIV_VOLUME_IMAGES"),
                                         Profile().GetString(L"settings", L"VolumeImages")));
}

void CKivApp::WriteMachineValues() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Tovin\\Kiv", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;  // no rights: silently nothing
    DWORD version = kMachineVersion;
    std::wstring dir = ProgramDirectory();
    RegSetValueExW(key, L"Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version), sizeof version);
    // The registry wants the size in bytes with the terminator: C:\Kiv has 6 characters, so 14
    // bytes are written.
    RegSetValueExW(key, L"InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                   DWORD((dir.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

bool CKivApp::InitInstance() {
    if (!CheckPlatform()) {
        terminate(0);
        // Reached when a replaced terminate returns: start-up must still stop here.
        return false;
    }
    // Success is remembered because OleUninitialize may only balance an OleInitialize that
    // succeeded.
    oleInitialized = SUCCEEDED(OleInitialize(nullptr));
    HexRegisterClass(2);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_COOL_CLASSES |
                                                       ICC_TAB_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    SetRegistryKey(L"Tovin");
    LoadColors();
    ApplyDiskSettings();
    WriteMachineValues();
    RegisterContentViews();
    AddDocTemplate(std::make_unique<CSingleDocTemplate>(
        IDR_MAINFRAME, [] { return std::make_unique<CKivDoc>(); },
        [] { return std::make_unique<CMainFrame>(); }));

    CommandLine parsed = ParseCommandLine(commandLine.c_str());
    // Without an item, the null name makes the template's first document an empty one;
    // CKivDoc::OnNewDocument lets that first request pass without asking for a file.
    bool opened = parsed.item.empty() ? DocTemplate()->OpenDocumentFile(nullptr, true) != nullptr
                                      : OpenItem(parsed.item);
    if (!opened || !MainFrame() || !MainFrame()->hwnd()) return false;
    MainFrame()->ActivateFrame(SW_SHOW);
    UpdateWindow(MainFrame()->hwnd());
    // The tip is modal, so it waits until the frame is shown and painted; an embedding start skips
    // it.
    if (!parsed.embedding && showTipAtStartup) showTipAtStartup();
    return true;
}

int CKivApp::ExitInstance() {
    HexUnregisterClass();
    if (oleInitialized) OleUninitialize();
    // Clearing the flag keeps a second call from uninitializing OLE twice.
    oleInitialized = false;
    return 0;
}

bool CKivApp::OpenItem(const std::wstring& pseudoPath) {
    return DocTemplate() && DocTemplate()->OpenDocumentFile(pseudoPath.c_str(), true) != nullptr;
}

void CKivApp::OnFileNew() {
    if (DocTemplate()) DocTemplate()->OpenDocumentFile(nullptr, true);
}

void CKivApp::OnFileOpen() {
    // Zero-filled, so the dialog starts without a proposed name.
    std::vector<wchar_t> file(MAX_PATH * 4, L'\0');
    OPENFILENAMEW ofn{sizeof ofn};
    ofn.hwndOwner = MainFrame() ? MainFrame()->hwnd() : nullptr;
    // The filter is a list of text and pattern pairs ended by an empty string; the literal's own
    // terminator supplies the final zero.
    ofn.lpstrFilter = L"All Files (*.*)\0*.*\0";
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (GetOpenFileNameW(&ofn)) OpenItem(file.data());
}

void CKivApp::OnPrintSetup() {
    PRINTDLGW print{sizeof print};
    print.hwndOwner = MainFrame() ? MainFrame()->hwnd() : nullptr;
    // This flag brings up Print Setup instead of the Print dialog. The handles are null on the
    // first use, which lets the dialog start from its defaults.
    print.Flags = PD_PRINTSETUP;
    // The choices are kept for the session and offered again next time.
    print.hDevMode = printDevMode_;
    print.hDevNames = printDevNames_;
    // Whatever the answer, the dialog may have freed the handles it was given
    // and made new ones: those it hands back are the ones to keep.
    printSetupDialog(print);
    printDevMode_ = print.hDevMode;
    printDevNames_ = print.hDevNames;
}

void CKivApp::OnAbout() {
    CAboutDlg(MainFrame() ? MainFrame()->hwnd() : nullptr).DoModal();
}

void CKivApp::ShowStartupTip() {
    CTipDlg tip(MainFrame() ? MainFrame()->hwnd() : nullptr);
    if (tip.ShowAtStartup()) tip.DoModal();
}

// Shows the tip whatever the show-at-start-up setting says, unlike ShowStartupTip.
void CKivApp::OnTipOfTheDay() {
    CTipDlg(MainFrame() ? MainFrame()->hwnd() : nullptr).DoModal();
}

void CKivApp::OnCustomize() {
    CColorsDlg(colors_, MainFrame() ? MainFrame()->hwnd() : nullptr).DoModal();
}
