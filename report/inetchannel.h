// The report upload over the framework's Internet session classes, and the
// report server setting that both programs read.
#pragma once

#include "inet.h"
#include "uploadloop.h"

#include <optional>
#include <string>

class CInternetUploadChannel : public IUploadChannel {
public:
    // agent: the session's agent name; server: the setting's text.
    CInternetUploadChannel(std::wstring agent, std::wstring server)
        : agent_(std::move(agent)), server_(std::move(server)) {}

    void Connect() override;
    void Open(const std::string& target) override;
    void Send() override;
    std::optional<uint32_t> Status() override;
    std::wstring StatusText() override;
    void CloseRequest() noexcept override;
    void Disconnect() noexcept override;

private:
    std::wstring agent_;
    std::wstring server_;
    std::optional<CInternetSession> session_;
    std::optional<CHttpConnection> connection_;
    std::optional<CHttpRequest> request_;
};

// The report server setting: the environment variable KIV_REPORT_SERVER when
// it is set, else the profile value settings\ReportServer
// (HKEY_CURRENT_USER\Software\Tovin\Kiv), else the maker's server.
std::wstring ReportServerSetting();
// The host the setting names, for messages; the setting itself when it is not valid.
std::wstring ReportServerHost(const std::wstring& setting);
