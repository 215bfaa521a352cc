// WinINet wrapper; failures carry the system's text, which for WinINet's own
// codes lives in wininet.dll.
#include "inet.h"

#include "app.h"

#include <vector>

namespace {

// Performs an HTTP GET through a chain of WinINet handles: a session opens a connection, the
// connection opens a request, and the request is sent, asked for its status and read to its end.
// Each object owns its handle until Close or destruction. Failed calls are mostly turned into a
// CInternetError built from the thread's last error, while QueryStatusCode and StatusText give an
// empty result instead. Send has to come before the status and body calls.
[[noreturn]] void ThrowLast() {
    // Read first, because the calls that look up the text may replace the thread's last error.
    DWORD code = GetLastError();
    throw CInternetError(code, SystemErrorText(code, GetModuleHandleW(L"wininet.dll")));
}

// Works per UTF-16 unit, so "für" becomes "f?r" and a surrogate pair becomes two question marks.
// The full text stays available through message().
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? char(c) : '?';
    return out;
}

}  // namespace

CInternetError::CInternetError(DWORD code, const std::wstring& message)
    : std::runtime_error(Narrow(message)), code_(code), message_(message) {}

CInternetSession::CInternetSession(const std::wstring& agent)
    : handle_(InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0)) {
    if (!handle_) ThrowLast();
}

CHttpConnection CInternetSession::Connect(const std::wstring& host, INTERNET_PORT port) {
    if (!handle_) throw CInternetError(ERROR_INVALID_HANDLE, L"The Internet session is closed.");
    HINTERNET h = InternetConnectW(static_cast<HINTERNET>(handle_.get()), host.c_str(),
                                   port ? port : INTERNET_DEFAULT_HTTP_PORT, nullptr, nullptr,
                                   INTERNET_SERVICE_HTTP, 0, 0);
    if (!h) ThrowLast();
    return CHttpConnection(InternetHandle(h));
}

// The target goes to WinINet as it stands, and nothing reaches the server until Send.
CHttpRequest CHttpConnection::OpenGet(const std::wstring& target) {
    if (!handle_) throw CInternetError(ERROR_INVALID_HANDLE, L"The HTTP connection is closed.");
    // The framework's defaults: the existing connection reused, context 1.
    HINTERNET h = HttpOpenRequestW(static_cast<HINTERNET>(handle_.get()), L"GET", target.c_str(),
                                   nullptr, nullptr, nullptr, INTERNET_FLAG_EXISTING_CONNECT, 1);
    if (!h) ThrowLast();
    return CHttpRequest(InternetHandle(h));
}

DWORD_PTR CHttpRequest::Context() const {
    DWORD_PTR context = 0;
    DWORD size = sizeof context;
    if (!handle_ || !InternetQueryOptionW(static_cast<HINTERNET>(handle_.get()), INTERNET_OPTION_CONTEXT_VALUE,
                                          &context, &size))
        ThrowLast();
    return context;
}

void CHttpRequest::Send() {
    if (!handle_ || !HttpSendRequestW(static_cast<HINTERNET>(handle_.get()), nullptr, 0, nullptr, 0))
        ThrowLast();
}

DWORD CHttpRequest::StatusCode() const {
    DWORD status = 0, size = sizeof status;
    if (!handle_ || !HttpQueryInfoW(static_cast<HINTERNET>(handle_.get()),
                                    HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                                    nullptr))
        ThrowLast();
    return status;
}

std::optional<DWORD> CHttpRequest::QueryStatusCode() const {
    DWORD status = 0, size = sizeof status;
    if (!handle_ || !HttpQueryInfoW(static_cast<HINTERNET>(handle_.get()),
                                    HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                                    nullptr))
        return std::nullopt;
    return status;
}

std::wstring CHttpRequest::StatusText() const {
    if (!handle_) return {};
    DWORD size = 0;
    // With no buffer the call cannot deliver the text; it is made only for the byte count it
    // leaves in size. Its result is ignored, and a size still at 0 means there is no text.
    HttpQueryInfoW(static_cast<HINTERNET>(handle_.get()), HTTP_QUERY_STATUS_TEXT, nullptr, &size, nullptr);
    if (size == 0) return {};
    // The size is in bytes: 44 bytes give 22 characters plus one spare, and the spare zero keeps
    // the text terminated.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    if (!HttpQueryInfoW(static_cast<HINTERNET>(handle_.get()), HTTP_QUERY_STATUS_TEXT, text.data(), &size, nullptr))
        return {};
    return std::wstring(text.data());
}

std::string CHttpRequest::ReadAll() {
    std::string body;
    std::vector<char> chunk(8192);
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(static_cast<HINTERNET>(handle_.get()), chunk.data(), DWORD(chunk.size()), &got))
            ThrowLast();
        // A successful read of 0 bytes marks the end of the body. A shorter chunk than asked for
        // does not, so the loop goes on after one.
        if (got == 0) return body;
        // Appending by count keeps zero bytes inside the body.
        body.append(chunk.data(), got);
    }
}
