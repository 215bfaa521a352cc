// HTTP GET over WinINet: a session with an agent name, a connection to a
// host, a request for a target. Every failure throws CInternetError.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class CInternetError : public std::runtime_error {
public:
    CInternetError(DWORD code, const std::wstring& message);
    DWORD code() const { return code_; }
    const std::wstring& message() const { return message_; }

private:
    DWORD code_;
    std::wstring message_;
};

// Closes a WinINet handle once.
struct InternetHandleCloser {
    void operator()(void* handle) const { InternetCloseHandle(static_cast<HINTERNET>(handle)); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

class CHttpRequest {
public:
    explicit CHttpRequest(InternetHandle handle) : handle_(std::move(handle)) {}
    void Send();
    // The context value the request was opened with.
    DWORD_PTR Context() const;
    DWORD StatusCode() const;
    // The status code, or nothing when the answer carries none (no throw).
    std::optional<DWORD> QueryStatusCode() const;
    // The status text ("Internal Server Error"); empty when there is none.
    std::wstring StatusText() const;
    std::string ReadAll();
    void Close() { handle_.reset(); }

private:
    InternetHandle handle_;
};

class CHttpConnection {
public:
    explicit CHttpConnection(InternetHandle handle) : handle_(std::move(handle)) {}
    // A GET request for the target (path and query, already escaped).
    CHttpRequest OpenGet(const std::wstring& target);
    void Close() { handle_.reset(); }

private:
    InternetHandle handle_;
};

class CInternetSession {
public:
    explicit CInternetSession(const std::wstring& agent);
    // Port 0 means the default HTTP port.
    CHttpConnection Connect(const std::wstring& host, INTERNET_PORT port = 0);
    void Close() { handle_.reset(); }

private:
    InternetHandle handle_;
};
