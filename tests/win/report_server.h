// A report server on 127.0.0.1 for the tests: answers every GET on a thread
// of its own, records each request target in order, and answers 500 to the
// attempts it is told to refuse. It stops with the object.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CReportServer {
public:
    CReportServer();
    ~CReportServer();
    CReportServer(const CReportServer&) = delete;
    CReportServer& operator=(const CReportServer&) = delete;

    // The setting that names this server ("127.0.0.1:port").
    std::wstring Setting() const { return L"127.0.0.1:" + std::to_wstring(port_); }
    // Answers 500 to the next `times` requests of this packet number.
    void Refuse(uint32_t packet, int times);
    // Runs on the server thread before each answer (set before the first request).
    std::function<void(const std::string& target)> beforeAnswer;

    std::vector<std::string> Targets() const;

private:
    void Serve();
    void Answer(SOCKET client);

    SOCKET listener_ = INVALID_SOCKET;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<std::string> targets_;
    std::map<uint32_t, int> refusals_;
    std::thread thread_;
};

// A request target's query field ("packet", "data", ...); empty when absent.
std::string QueryField(const std::string& target, const std::string& name);
// Decodes a field as the report server does: "%10" is a line end ("\n"),
// "%11" a tab, any other %XX that byte (UTF-8 for text outside ASCII).
std::string DecodeReportField(const std::string& text);
