// WinINet under the upload loop: the framework's errors become the loop's.
#include "inetchannel.h"

#include <vector>

namespace {

// Carries the upload loop's requests over an Internet session, connection and request, and finds
// out which server to use. Connect, Open and Send must come in that order, because each uses the
// object that the step before stored in an optional. Translate turns CInternetError into
// UploadChannelError, the type the loop catches.
constexpr wchar_t kProfileKey[] = L"Software\\Tovin\\Kiv\\settings";

// Copies char by char, which is right for ASCII only; request targets qualify because their fields
// are escaped to ASCII first.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring EnvironmentValue(const wchar_t* name) {
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::vector<wchar_t> value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(name, value.data(), n);
    // The first call counts the terminator, the second does not: "abc" gives n = 4 and got = 3. A
    // value that grew between the calls gives got >= n and is treated as unset.
    return got > 0 && got < n ? std::wstring(value.data(), got) : std::wstring();
}

std::wstring ProfileValue(const wchar_t* name) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kProfileKey, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS ||
        size == 0)
        return {};
    // The size is in bytes; the extra zeroed element keeps the text terminated.
    std::vector<wchar_t> value(size / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, kProfileKey, name, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
        ERROR_SUCCESS)
        return {};
    return value.data();
}

template <typename Call>
auto Translate(Call call) -> decltype(call()) {
    try {
        return call();
    } catch (const CInternetError& error) {
        throw UploadChannelError(error.message());
    }
}

}  // namespace

void CInternetUploadChannel::Connect() {
    // The setting is parsed only here, so an invalid one surfaces as a channel error when the
    // upload starts, not when the channel is constructed.
    const std::optional<ReportServer> server = ParseReportServer(server_);
    if (!server)
        throw UploadChannelError(L"The report server \"" + server_ + L"\" is not valid: the setting reads host or host:port.");
    Translate([&] {
        session_.emplace(agent_);
        connection_.emplace(session_->Connect(server->host, server->port));
    });
}

void CInternetUploadChannel::Open(const std::string& target) {
    if (!connection_) throw UploadChannelError(L"The report server is not connected.");
    Translate([&] { request_.emplace(connection_->OpenGet(Widen(target))); });
}

void CInternetUploadChannel::Send() {
    if (!request_) throw UploadChannelError(L"No request is open.");
    Translate([&] { request_->Send(); });
}

std::optional<uint32_t> CInternetUploadChannel::Status() {
    if (!request_) return std::nullopt;
    const std::optional<DWORD> status = request_->QueryStatusCode();
    return status ? std::optional<uint32_t>(*status) : std::nullopt;
}

std::wstring CInternetUploadChannel::StatusText() { return request_ ? request_->StatusText() : std::wstring(); }

void CInternetUploadChannel::CloseRequest() noexcept { request_.reset(); }

void CInternetUploadChannel::Disconnect() noexcept {
    // Handles close from the innermost outwards: request, connection, session. Resetting an empty
    // optional does nothing, so this also works after a failed Connect.
    request_.reset();
    connection_.reset();
    session_.reset();
}

std::wstring ReportServerSetting() {
    std::wstring setting = EnvironmentValue(L"KIV_REPORT_SERVER");
    if (setting.empty()) setting = ProfileValue(L"ReportServer");
    if (setting.empty()) setting = kDefaultReportServer;
    return setting;
}

std::wstring ReportServerHost(const std::wstring& setting) {
    const std::optional<ReportServer> server = ParseReportServer(setting);
    return server ? server->host : setting;
}
