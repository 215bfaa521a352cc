// pelk: prints the system report, or with "send" writes it to a temporary
// file and uploads it with the user's e-mail address and message. The exit
// code is 0 in every case.
#include "app.h"
#include "collector.h"
#include "disk.h"
#include "handles.h"
#include "inetchannel.h"
#include "reporttext.h"
#include "uploadloop.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

// The name is relative, so the file lands in the directory the tool was started from. Creation,
// deletion and the error messages share this constant.
constexpr wchar_t kTempFile[] = L"./~dxrep.tmp";

// The console lines of an upload.
class CConsoleUpload : public IUploadObserver {
public:
    // The writer is held by reference, so it must outlive this observer. SendReport passes the
    // same console that it writes its own lines to.
    explicit CConsoleUpload(CReportWriter& console) : console_(console) {}

    // No line end here: the dots of OnOpened and OnSent follow on the same line and OnConfirmed
    // closes it, so packet 3 reads "Sending packet ID 3 ...", a tab and " OK".
    void OnPacket(uint32_t packet, bool) override { Say(L"Sending packet ID " + std::to_wstring(packet) + L" "); }
    void OnOpened(uint32_t) override { Say(L"."); }
    void OnSent(uint32_t) override { Say(L"."); }
    void OnConfirmed(uint32_t) override { Say(L".\t OK\n"); }
    void OnRefused(uint32_t, uint32_t, const std::wstring& statusText, int failures) override {
        std::wstring line = statusText;
        // The next attempt is announced only while one is left. With failures at 1 the line ends
        // in "Starting attempt 2 ....", and once failures reaches kUploadAttempts the status text
        // stands alone.
        if (failures < kUploadAttempts) line += L".  Starting attempt " + std::to_wstring(failures + 1) + L" ....";
        Say(line + L"\n");
    }
    void OnNoStatus(uint32_t packet, int) override {
        Say(L"\tError receiving conformation after packet " + std::to_wstring(packet) + L"\n");
    }
    void OnChannelError(const std::wstring& message) override { Say(L"\t" + message + L"\n"); }

private:
    void Say(const std::wstring& text) {
        console_.Write(text);
        (void)console_.Flush();  // the lines appear as the upload goes on
    }
    CReportWriter& console_;
};

// The report file as read back in text mode (line ends arrive as LF).
std::wstring ReadBack(FILE* file) {
    std::string bytes;
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
    if (bytes.empty()) return {};
    // This first call only measures. The length is passed explicitly, so no terminator is counted
    // and the string gets exactly n characters. Empty input has to return earlier, since the
    // function fails on a length of zero. CP_ACP matches the code page that CReportWriter writes.
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), text.data(), n);
    return text;
}

// The temporary file, created anew: an existing file of that name (or a link
// in its place) is neither followed nor overwritten.
FILE* CreateReportFile(DWORD& error) {
    // CREATE_NEW fails if the name exists. Others may read the file meanwhile, but delete access
    // is not shared, so each cleanup path must close the file before DeleteFileW can succeed.
    CHandle handle(CreateFileW(kTempFile, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        error = GetLastError();
        return nullptr;
    }
    // The descriptor takes the handle over only on success. After a failure the CHandle still owns
    // it, hence the Reset before the file is deleted.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle.Get()), _O_RDWR | _O_TEXT);
    if (fd == -1) {
        // The C runtime reports failures through errno, not the last-error value, so a fixed Win32
        // code is given for SystemErrorText to put into words.
        error = ERROR_TOO_MANY_OPEN_FILES;
        handle.Reset();
        DeleteFileW(kTempFile);
        return nullptr;
    }
    // Without this the CHandle destructor would close the handle underneath the descriptor.
    handle.Release();  // the descriptor owns it now
    FILE* file = _wfdopen(fd, L"w+t");
    if (!file) {
        error = ERROR_TOO_MANY_OPEN_FILES;
        // The stream owns the descriptor only if _wfdopen succeeds, in which case fclose closes
        // everything. Here the descriptor is closed directly, and its handle with it.
        _close(fd);
        DeleteFileW(kTempFile);
    }
    return file;
}

// Every return after the file exists closes it first and then deletes it; a new exit path must do
// the same, or the next run fails at CREATE_NEW.
void SendReport(CReportWriter& console, const std::wstring& server, const std::wstring& email,
                const std::wstring& message) {
    DWORD error = 0;
    FILE* file = CreateReportFile(error);
    if (!file) {
        console.Write(L"The report file " + std::wstring(kTempFile) + L" cannot be created: " + SystemErrorText(error) +
                      L"\nNothing was sent.\n");
        return;
    }
    CReportWriter out(file);
    WriteReport(out);
    // Buffered writes may fail as late as the flush, so the result is checked here, before an
    // incomplete report could be uploaded.
    if (!out.Flush()) {
        fclose(file);
        DeleteFileW(kTempFile);
        console.Write(L"The report could not be written to " + std::wstring(kTempFile) + L".\nNothing was sent.\n");
        return;
    }
    // C requires a repositioning call between writing and reading on the same stream; this one
    // also puts ReadBack at the start of the report.
    rewind(file);
    const uint32_t session = DrawSessionNumber();
    console.Write(L"Opening Sesion ID " + std::to_wstring(session) + L" \n\n");
    (void)console.Flush();
    const UploadPlan plan = PlanToolUpload(ReadBack(file), email, message);
    CInternetUploadChannel channel(L"Pelk", server);
    CConsoleUpload observer(console);
    const UploadOutcome outcome = RunUpload(plan, session, channel, observer);
    console.Write(outcome == UploadOutcome::Confirmed
                      ? L"\nThe operation complete successefully.\nThank you.\n\n"
                      : L"\nThe operation do not complete successefully.\nThank you.\n\n");
    fclose(file);
    DeleteFileW(kTempFile);
}

// Hands the disk layer the image drives and volume images of the editor's settings.
void ApplyDiskSettings() {
    auto environment = [](const wchar_t* name) {
        wchar_t value[4096];
        const DWORD n = GetEnvironmentVariableW(name, value, 4096);
        // On success n excludes the terminator, while for a longer value it is the required buffer
        // size. Up to 4095 characters are accepted; unset, empty and longer values all give an
        // empty string.
        return n > 0 && n < 4096 ? std::wstring(value, n) : std::wstring();
    };
    const wchar_t* key = L"Software\\Tovin\\Kiv\\settings";
    wchar_t list[4096] = {};
    // RegGetValueW counts in bytes and updates size, so it is set again before each call. One
    // character is held back from the buffer.
    DWORD size = sizeof list - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"ImageDrives", RRF_RT_REG_SZ, nullptr, list, &size) != ERROR_SUCCESS)
        list[0] = 0;
    wchar_t volumes[4096] = {};
    size = sizeof volumes - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"VolumeImages", RRF_RT_REG_SZ, nullptr, volumes, &size) != ERROR_SUCCESS)
        volumes[0] = 0;
    DWORD inPlace = 0;
    size = sizeof inPlace;
    if (RegGetValueW(HKEY_CURRENT_USER, key, L"ImageDrivesInPlace", RRF_RT_REG_DWORD, nullptr, &inPlace, &size) !=
        ERROR_SUCCESS)
        inPlace = 0;
    // The environment values and the registry values are both handed over; nothing is chosen
    // between them here.
    SetDiskConfig(DiskConfigFromSettings(environment(L"KIV_IMAGE_DRIVES"), environment(L"KIV_IMAGE_DRIVES_IN_PLACE"),
                                         list, inPlace, environment(L"KIV_VOLUME_IMAGES"), volumes));
}

// argc includes the program name: 1 prints the report, "send" alone gives 2 and so the usage text,
// and "send" with an address gives 3 and an empty message. The command is compared
// case-sensitively.
int Run(int argc, wchar_t** argv) {
    // Start-up: the settings are read here, once, before any work.
    const std::wstring reportServer = ReportServerSetting();
    ApplyDiskSettings();

    CReportWriter console(stdout);
    if (argc <= 1) {
        WriteReport(console);
    } else if (std::wstring(argv[1]) != L"send" || argc < 3) {
        console.Write(UsageText(ToolVersion()));
    } else {
        SendReport(console, reportServer, argv[2], argc > 3 ? argv[3] : L"");
    }
    (void)console.Flush();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Nothing may escape wmain. The bad_alloc handler must come before the general one, and both
    // print fixed text, which needs no string to be built.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        fputs("Not enough memory for the report.\n", stderr);
    } catch (...) {
        fputs("The report tool failed.\n", stderr);
    }
    return 0;
}
