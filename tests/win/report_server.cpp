// The tests' report server: one connection at a time, "Connection: close".
#include "report_server.h"

// The address leaves its port at 0, so bind takes a free one and getsockname reads back which, for
// Setting(). The thread starts last, once the socket listens and port_ is set, so a client may
// connect as soon as the constructor returns.
CReportServer::CReportServer() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
}

CReportServer::~CReportServer() {
    stop_ = true;
    // Serve() uses the listener until its loop ends, so the join must come before the socket is
    // closed.
    thread_.join();
    closesocket(listener_);
    WSACleanup();
}

void CReportServer::Refuse(uint32_t packet, int times) {
    std::lock_guard<std::mutex> hold(lock_);
    // Adds to what is still left: two calls with 1 refuse two requests.
    refusals_[packet] += times;
}

std::vector<std::string> CReportServer::Targets() const {
    std::lock_guard<std::mutex> hold(lock_);
    return targets_;
}

void CReportServer::Serve() {
    // Waits in short slices so that it notices the end of the test.
    while (!stop_) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(listener_, &ready);
        timeval slice{0, 50 * 1000};
        if (select(0, &ready, nullptr, nullptr, &slice) <= 0) continue;
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        Answer(client);
        shutdown(client, SD_BOTH);
        closesocket(client);
    }
}

void CReportServer::Answer(SOCKET client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const int got = recv(client, buffer, sizeof buffer, 0);
        // A client that closes before the blank line ending its headers is neither recorded nor
        // answered.
        if (got <= 0) return;
        request.append(buffer, size_t(got));
    }
    const std::string line = request.substr(0, request.find("\r\n"));
    // "GET /r?packet=7 HTTP/1.1" gives "/r?packet=7"; a line with fewer than two spaces is kept
    // whole.
    const size_t first = line.find(' '), last = line.rfind(' ');
    const std::string target = first != last ? line.substr(first + 1, last - first - 1) : line;
    bool refuse = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Recorded before the answer goes out, so a client that has its answer finds its target in
        // Targets().
        targets_.push_back(target);
        const std::string packet = QueryField(target, "packet");
        if (!packet.empty()) {
            int& left = refusals_[uint32_t(std::stoul(packet))];
            if (left > 0) {
                --left;
                refuse = true;
            }
        }
    }
    // The lock is released by now, so the callback may call Targets() or Refuse() without a
    // deadlock. This request's answer is already decided.
    if (beforeAnswer) beforeAnswer(target);
    const std::string answer = refuse ? "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                                      : "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
    send(client, answer.data(), int(answer.size()), 0);
}

std::string QueryField(const std::string& target, const std::string& name) {
    const size_t query = target.find('?');
    if (query == std::string::npos) return {};
    size_t start = query + 1;
    while (start <= target.size()) {
        size_t end = target.find('&', start);
        if (end == std::string::npos) end = target.size();
        const std::string field = target.substr(start, end - start);
        // The "=" belongs to the match, so "pack" does not find "packet=7". The value is returned
        // undecoded.
        if (field.rfind(name + "=", 0) == 0) return field.substr(name.size() + 1);
        start = end + 1;
    }
    return {};
}

std::string DecodeReportField(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" without two characters after it is copied as it stands.
        if (text[i] != '%' || i + 2 >= text.size()) {
            out += text[i];
            continue;
        }
        const std::string code = text.substr(i + 1, 2);
        if (code == "10") out += '\n';
        else if (code == "11") out += '\t';
        else out += char(std::stoi(code, nullptr, 16));
        i += 2;
    }
    return out;
}
