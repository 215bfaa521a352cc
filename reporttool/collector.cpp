// The report's sections, each from its own system source; a failing source
// gives its section a "Filed" footer and the report goes on.
#include "collector.h"

#include "app.h"
#include "disk.h"
#include "handles.h"
#include "parttypes.h"
#include "reporttext.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#ifndef KIV_TOOL_VERSION
// Writes a plain-text report about the machine: system version, installed products, processors,
// drives, services and processes. WriteReport calls one function per section, and each writes a
// heading, its lines and a footer through the same CReportWriter. A section that cannot read its
// source says so in the footer or leaves lines out, and the next one still runs. Write errors are
// kept in the writer and come out through Flush. This version text applies only when the build
// defines none.
#define KIV_TOOL_VERSION "0.0.00"
#endif

namespace {

// The products whose versions the integrity section shows: registry name
// under Software\Tovin and program file name.
struct Product {
    const wchar_t* registryName;
    const wchar_t* program;
};
constexpr Product kProducts[] = {{L"Ravel", L"ravel.exe"}, {L"Kiv", L"kiv.exe"}};

constexpr size_t kErrorTextLength = 260;

// The system's text, at most as long as the report's line for it.
std::wstring ErrorText(DWORD code) { return SystemErrorText(code).substr(0, kErrorTextLength); }

std::wstring Widen(const char* text) {
    std::wstring out;
    // The cast to unsigned char prevents sign extension: byte 0xE9 becomes U+00E9 and not U+FFE9.
    for (; *text; ++text) out += wchar_t(static_cast<unsigned char>(*text));
    return out;
}

// A registry key opened for reading, and its values.
class CKeyReader {
public:
    CKeyReader(HKEY root, const std::wstring& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) key_.Reset(key);
    }
    explicit operator bool() const { return bool(key_); }

    // Asks for the size first, then for the text. A maxBytes of 0 means no limit; otherwise a
    // value that is too long is refused as a whole, not cut.
    std::optional<std::wstring> String(const wchar_t* name, DWORD maxBytes = 0) const {
        DWORD size = 0;
        if (RegGetValueW(key_.Get(), nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        if (maxBytes && size > maxBytes) return std::nullopt;
        // Size is in bytes, and one zeroed element more than needed keeps the text terminated.
        std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
        if (RegGetValueW(key_.Get(), nullptr, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS)
            return std::nullopt;
        return std::wstring(text.data());
    }
    std::optional<DWORD> Number(const wchar_t* name) const {
        DWORD value = 0, size = sizeof value;
        if (RegGetValueW(key_.Get(), nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }

private:
    CRegKey key_;
};

// ---- version

void WriteVersion(CReportWriter& out) {
    out.Write(SectionHeading(L"Vesrion Info:", 103));
    OSVERSIONINFOW info{};
    // The structure's size has to be filled in before the call, since GetVersionExW uses it to
    // tell which form of the structure it was given.
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info)) {
        // GetLastError is read here, before any further system call could replace the code.
        out.Write(SectionFooter(55, L"Vesrion Info Test: - Filed: " + ErrorText(GetLastError())));
        return;
    }
    out.Write(L"OS Platform: " + std::wstring(PlatformName(info.dwPlatformId)) + L" " + info.szCSDVersion + L"\n");
    out.Write(L"OS Version Number: " + std::to_wstring(info.dwMajorVersion) + L"." +
              std::to_wstring(info.dwMinorVersion) + L" build: " + std::to_wstring(int(info.dwBuildNumber)) + L"\n");
    out.Write(SectionFooter(55, L"Vesrion Info Test: - OK"));
}

// ---- program integrity

// The version lines of a program file; true when its version resource was read.
bool WriteFileVersion(CReportWriter& out, const std::wstring& file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    // Zero means that the file is absent or has no version resource; the caller may then try
    // another path.
    if (size == 0) return false;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return false;
    auto value = [&](const wchar_t* name) -> std::optional<std::wstring> {
        void* text = nullptr;
        UINT length = 0;
        // Only the string table 040904b0 is searched. A file whose strings are in another table
        // yields no lines, yet the function still returns true because its resource was read.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        if (!VerQueryValueW(block.data(), query.c_str(), &text, &length) || !text) return std::nullopt;
        // VerQueryValueW returns a pointer into block, so the text is copied out before block goes
        // away.
        return std::wstring(static_cast<const wchar_t*>(text));
    };
    const std::optional<std::wstring> version = value(L"ProductVersion");
    const std::optional<std::wstring> build = value(L"SpecialBuild");
    if (version) out.Write(L"Product Version: " + *version + L"\t");
    if (build) out.Write(L"Build: " + *build + L"\n");
    else if (version) out.Write(L"\n");  // the line ends even without a build
    return true;
}

// The release number comes from the machine's key, the file version from the program in an install
// folder. The user's InstallPath is tried first; the machine's is used when the user has no such
// key or value, or when that program's version cannot be read.
void WriteProduct(CReportWriter& out, const Product& product) {
    const std::wstring key = std::wstring(L"Software\\Tovin\\") + product.registryName;
    const CKeyReader machine(HKEY_LOCAL_MACHINE, key);
    // A key without a usable Version value still gets its line, with 0.
    if (machine) out.Write(L"Release Version:\t" + std::to_wstring(machine.Number(L"Version").value_or(0)) + L"\n");
    const CKeyReader user(HKEY_CURRENT_USER, key);
    if (user) {
        // A true result ends the function, so the version lines of one product are not written
        // twice.
        if (auto path = user.String(L"InstallPath"); path && WriteFileVersion(out, *path + L"\\" + product.program))
            return;
    }
    if (machine) {
        if (auto path = machine.String(L"InstallPath")) (void)WriteFileVersion(out, *path + L"\\" + product.program);
    }
}

void WriteIntegrity(CReportWriter& out) {
    DriveIdentity identity{};
    // Queried ahead of the heading, and only the result code is used: it decides the footer below.
    // Missing products or versions do not change that footer.
    const DWORD identified = IdentifyDrive(L"\\\\.\\PHYSICALDRIVE0", identity);
    out.Write(SectionHeading(L"Program Integrity:", 56));
    bool first = true;
    for (const Product& product : kProducts) {
        // Puts an empty line between products, with none before the first.
        if (!first) out.Write(L"\n");
        first = false;
        WriteProduct(out, product);
    }
    out.Write(SectionFooter(54, identified == 0 ? std::wstring(L"Program Integrity Test: - OK")
                                                : L"Program Integrity Test: - Filed: " + std::to_wstring(int(identified))));
}

// ---- processors

void WriteProcessors(CReportWriter& out) {
    out.Write(SectionHeading(L"CPU Info:", 54));
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    out.Write(L"Number of processors: " + std::to_wstring(int(info.dwNumberOfProcessors)) + L"\n");
    // One bit per processor: a mask of 0xF stands for processors 0 to 3.
    out.Write(L"Active Processor Mask: " + BinaryDigits(uint64_t(info.dwActiveProcessorMask)) + L"\n");
    // The limit is in bytes and includes the terminator: 512 bytes hold 255 characters and the
    // closing zero.
    constexpr DWORD kNameBytes = 256 * sizeof(wchar_t);
    for (DWORD i = 0; i < info.dwNumberOfProcessors; ++i) {
        const CKeyReader cpu(HKEY_LOCAL_MACHINE,
                             L"Hardware\\Description\\System\\CentralProcessor\\" + std::to_wstring(i));
        // A processor without a registry key is skipped alone; the later ones are still listed.
        if (!cpu) continue;
        // Registry keys count from 0 and the report from 1, so key 0 appears as "Processor 1".
        out.Write(L"Processor " + std::to_wstring(i + 1) + L"\n" + AsteriskLine(64));
        if (auto name = cpu.String(L"ProcessorNameString", kNameBytes)) out.Write(L"CPU Name: " + *name + L"\n");
        if (auto speed = cpu.Number(L"~MHz")) out.Write(L"CPU Speed: " + std::to_wstring(int(*speed)) + L" MHZ\n");
        if (auto id = cpu.String(L"Identifier", kNameBytes)) out.Write(L"CPU Identifier: " + *id + L"\n");
        if (auto vendor = cpu.String(L"VendorIdentifier", kNameBytes))
            out.Write(L"CPU Manifacturer: " + *vendor + L"\n");
        out.Write(AsteriskLine(52));
    }
    out.Write(L"Processor Type: " + std::to_wstring(int(info.dwProcessorType)) + L"\n");
    out.Write(L"Processor Architecture: " + std::to_wstring(int(info.wProcessorArchitecture)) + L"\n");
    out.Write(L"Processor Revision: " + std::to_wstring(int(info.wProcessorRevision)) + L"\n");
    out.Write(L"Processor Level: " + std::to_wstring(int(info.wProcessorLevel)) + L"\n");
    const std::pair<const wchar_t*, DWORD> features[] = {
        {L"Floating-Point Precision Error : ", PF_FLOATING_POINT_PRECISION_ERRATA},
        {L"Floating-Point Emulation : ", PF_FLOATING_POINT_EMULATED},
        {L"Compare and Exchange Double Operation: ", PF_COMPARE_EXCHANGE_DOUBLE},
        {L"MMX Instruction: ", PF_MMX_INSTRUCTIONS_AVAILABLE},
        {L"Alpha Byte Load and Byte Store Instructions: ", PF_ALPHA_BYTE_INSTRUCTIONS},
    };
    for (const auto& [label, feature] : features)
        out.Write(label + std::to_wstring(IsProcessorFeaturePresent(feature) ? 1 : 0) + L"\n");
    out.Write(L"Page File Size: " + std::to_wstring(int(info.dwPageSize)) + L"\n");
    out.Write(L"Minimum Application Address: " +
              HexAddress(reinterpret_cast<uintptr_t>(info.lpMinimumApplicationAddress)) + L"\n");
    out.Write(L"Maximum Application Address: " +
              HexAddress(reinterpret_cast<uintptr_t>(info.lpMaximumApplicationAddress)) + L"\n");
    out.Write(SectionFooter(54, L"CPU Info Test: - OK"));
}

// ---- drives

void WriteLogicalDrives(CReportWriter& out, const std::vector<std::wstring>& roots) {
    out.Write(SectionHeading(L"Logical Drives:", 55));
    for (const std::wstring& root : roots) {
        const UINT type = DiskGetDriveType(root.c_str());
        std::wstring line = root + L" " + std::wstring(LogicalDriveTypeText(type));
        ULARGE_INTEGER available{}, total{}, free{};
        // Free space is asked for fixed drives only; other roots get just their type, as does a
        // fixed one whose query fails. The call returns the user's share first, but the line
        // prints total, free and then that share.
        if (type == DRIVE_FIXED && DiskGetDiskFreeSpaceEx(root.c_str(), &available, &total, &free)) {
            line += L"Total: " + FormatGigabytes(total.QuadPart) + L" GB\t";
            line += L"Free: " + FormatGigabytes(free.QuadPart) + L" GB\t";
            line += L"User Available: " + FormatGigabytes(available.QuadPart) + L" GB\t";
        }
        out.Write(line + L"\n");
    }
    out.Write(SectionFooter(54, L"Logical Drives Test: - OK"));
}

// Two lists in one section: first the drive roots whose type has a text here, then the hard disks
// by number with their partitions.
void WritePhysicalDevices(CReportWriter& out, const std::vector<std::wstring>& roots) {
    out.Write(SectionHeading(L"Physical Devices:", 56));
    for (const std::wstring& root : roots) {
        const std::wstring_view text = PhysicalRootTypeText(DiskGetDriveType(root.c_str()));
        // An empty text marks a drive type that does not belong in this section.
        if (text.empty()) continue;
        std::wstring upper = root;
        // Works in place on a copy, since the root list is shared and const.
        CharUpperBuffW(upper.data(), DWORD(upper.size()));
        out.Write(upper + std::wstring(text) + L"\n");
    }
    for (int n = 0;; ++n) {
        const std::wstring path = L"\\\\.\\PHYSICALDRIVE" + std::to_wstring(n);
        DriveLayoutEx layout;
        // The number of disks is not known beforehand: the first number whose layout cannot be
        // read ends the list and the loop.
        if (!GetDriveLayoutEx(path.c_str(), layout)) break;
        DriveIdentity identity{};
        // The model is optional: when the drive does not identify itself, its partitions are still
        // listed under "Unknown".
        const std::wstring model = IdentifyDrive(path.c_str(), identity) == 0 ? Widen(identity.Model) : L"Unknown";
        out.Write(L"Hard Drive " + std::to_wstring(n + 1) + L"\t[Model: " + model + L"]\n" + AsteriskLine(58));
        // GPT partitions take the MBR lines' form: the type GUID's name stands for the type byte's.
        for (const PartitionEntryEx& partition : layout.partitions) {
            // Layouts of MBR disks also contain unused table slots; these carry the number 0.
            if (partition.partitionNumber == 0) continue;
            const PartitionNames names = NamesOfPartition(partition);
            out.Write(PartitionLine(partition.partitionNumber, names.shortName, uint64_t(partition.partitionLength),
                                    names.longName));
        }
    }
    out.Write(SectionFooter(54, L"Physical Devices Test: - OK"));
}

// ---- services and processes

void WriteServices(CReportWriter& out) {
    out.Write(SectionHeading(L"Services:", 56));
    SC_HANDLE manager = OpenSCManagerW(nullptr, SERVICES_ACTIVE_DATABASEW, GENERIC_READ);
    if (!manager) {
        out.Write(SectionFooter(54, L"Services Test: - Filed: " + ErrorText(GetLastError())));
        return;
    }
    std::vector<ENUM_SERVICE_STATUSW> buffer(256);
    // Lives outside the loop because each call continues from where the one before stopped;
    // resetting it would list the same services again.
    DWORD resume = 0;
    for (;;) {
        DWORD needed = 0, count = 0;
        const DWORD bytes = DWORD(buffer.size() * sizeof buffer[0]);
        const BOOL done = EnumServicesStatusW(manager, SERVICE_DRIVER | SERVICE_WIN32, SERVICE_STATE_ALL, buffer.data(),
                                              bytes, &needed, &count, &resume);
        // Saved at once, because writing the lines below may change the thread's last error.
        const DWORD error = done ? ERROR_SUCCESS : GetLastError();
        for (DWORD i = 0; i < count; ++i) {
            // The name pointers lead into buffer, so each batch has to be written before the next
            // call overwrites it.
            const ENUM_SERVICE_STATUSW& service = buffer[i];
            out.Write(L"Name: " + std::wstring(service.lpServiceName ? service.lpServiceName : L"") + L"\tStatus: " +
                      ServiceStateName(service.ServiceStatus.dwCurrentState) + L"\tType: " +
                      ServiceTypeName(service.ServiceStatus.dwServiceType) + L"\n");
        }
        if (done || error != ERROR_MORE_DATA) break;
        // More data but no entry means that not even one fits. The buffer then grows to what the
        // call asked for, rounded up: with 48-byte entries, 12300 needed bytes give 257 entries,
        // or 12336 bytes.
        if (count == 0) {
            if (needed <= bytes) break;  // no progress possible
            buffer.resize(needed / sizeof buffer[0] + 1);
        }
    }
    CloseServiceHandle(manager);
    out.Write(SectionFooter(54, L"Services Test: - OK"));
}

void WriteModules(CReportWriter& out, DWORD processId) {
    std::vector<ModuleEntry> modules;
    // A process whose modules cannot be read keeps its own line and simply has no module lines
    // below it.
    if (ProcessModules(processId, modules) != 0) return;
    for (const ModuleEntry& module : modules)
        out.Write(L"\tAddress: " + HexAddress(module.base) + L" Path: " + module.path + L"\n");
}

void WriteProcesses(CReportWriter& out) {
    out.Write(SectionHeading(L"Working Processes:", 52));
    std::vector<ProcessEntry> processes;
    // A nonzero result is the error code itself, so it goes straight to the footer without
    // GetLastError.
    if (const DWORD error = OpenableProcesses(processes)) {
        out.Write(SectionFooter(54, L"Working Processes: - Filed: " + ErrorText(error)));
        return;
    }
    for (const ProcessEntry& process : processes) {
        std::wstring name = process.exeFile;
        // Lower-cases the copy, so the entry from the process list stays as it was read.
        CharLowerBuffW(name.data(), DWORD(name.size()));
        out.Write(L"Process ID: " + std::to_wstring(process.id) + L"\tName: " + name + L"\tThreads: " +
                  std::to_wstring(int(process.threads)) + L"\tFlags: " + HexAddress(process.flags) + L"\n");
        // Modules follow directly under their process; the tab that starts each module line shows
        // the nesting.
        WriteModules(out, process.id);
    }
    out.Write(SectionFooter(52, L"Working Processes Test: - OK"));
}

}  // namespace

// Converts to the system's code page and appends to the stream. The first failure sets failed_,
// after which later calls do nothing; callers can write a whole report without checks and ask
// Flush at the end.
void CReportWriter::Write(std::wstring_view text) {
    if (text.empty() || failed_) return;
    // The length is passed explicitly, so no terminator is counted or written. The byte count can
    // exceed the text's length in double-byte code pages, hence the separate sizing call.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        failed_ = true;
        return;
    }
    std::string converted(size_t(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), converted.data(), bytes, nullptr, nullptr);
    if (fwrite(converted.data(), 1, converted.size(), stream_) != converted.size()) failed_ = true;
}

bool CReportWriter::Flush() {
    // Output is buffered, so a full disk may show up only here. The result covers earlier writes
    // too: false if anything failed since the writer began.
    if (fflush(stream_) != 0) failed_ = true;
    return !failed_;
}

// The empty wide literal joins with the macro's narrow one into a single wide literal, so
// KIV_TOOL_VERSION must be a quoted string. The view refers to static storage and stays valid.
std::wstring_view ToolVersion() { return L"" KIV_TOOL_VERSION; }

void WriteReport(CReportWriter& out) {
    out.Write(ReportHeader(ToolVersion()));
    WriteVersion(out);
    WriteIntegrity(out);
    WriteProcessors(out);
    // Read once and passed to both drive sections, so a drive that appears in between cannot make
    // them disagree about the roots.
    const std::vector<std::wstring> roots = DiskLogicalDriveRoots();  // volume images included
    WriteLogicalDrives(out, roots);
    WritePhysicalDevices(out, roots);
    WriteServices(out);
    WriteProcesses(out);
}
