// The report upload: data packets in order, then the final packet, each
// retried while the server refuses it, over an HTTP channel that the caller
// provides. Portable; both senders say what happens in their own words
// through an observer.
#pragma once

#include "uploadpackets.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// A failure of the HTTP client; it ends the upload. The message is what the
// sender shows.
class UploadChannelError : public std::runtime_error {
public:
    explicit UploadChannelError(std::wstring message)
        : std::runtime_error("report upload channel error"), message_(std::move(message)) {}
    const std::wstring& message() const { return message_; }

private:
    std::wstring message_;
};

// One request at a time to the report server. Every member but the closing
// ones may throw UploadChannelError.
class IUploadChannel {
public:
    virtual ~IUploadChannel() = default;
    // The Internet session and the connection to the server.
    virtual void Connect() = 0;
    // A GET request for the target.
    virtual void Open(const std::string& target) = 0;
    virtual void Send() = 0;
    // The answer's status code; nothing when the answer has none.
    virtual std::optional<uint32_t> Status() = 0;
    // The answer's status text (empty when there is none).
    virtual std::wstring StatusText() = 0;
    virtual void CloseRequest() noexcept = 0;
    virtual void Disconnect() noexcept = 0;
};

// What a sender sees of the upload. Cancelled() is asked before and after
// every step; once it answers true the upload stops at that point.
class IUploadObserver {
public:
    virtual ~IUploadObserver() = default;
    virtual bool Cancelled() const { return false; }
    // Before the request of a packet is opened.
    virtual void OnPacket(uint32_t packet, bool last) {}
    virtual void OnOpened(uint32_t packet) {}
    // After the request was sent, before its status is read.
    virtual void OnSent(uint32_t packet) {}
    virtual void OnConfirmed(uint32_t packet) {}
    // A status other than 200; failures counts this packet's failed attempts
    // in a row, this one included.
    virtual void OnRefused(uint32_t packet, uint32_t status, const std::wstring& statusText, int failures) {}
    virtual void OnNoStatus(uint32_t packet, int failures) {}
    // A failure of the HTTP client (its message, at most 256 characters).
    virtual void OnChannelError(const std::wstring& message) {}
};

// A packet that fails this many times in a row ends the upload.
constexpr int kUploadAttempts = 3;

enum class UploadOutcome {
    Confirmed,  // the final packet was confirmed
    Failed,
    Cancelled,
};

// Runs one upload: the data packets of the plan, then the final packet. A
// packet is confirmed by status 200, which moves on to the next one and
// resets the failure count; any other answer sends the same packet again,
// until it has failed three times in a row. The final packet is sent once.
// The channel is connected first and disconnected at the end in every case.
UploadOutcome RunUpload(const UploadPlan& plan, uint32_t session, IUploadChannel& channel,
                        IUploadObserver& observer);
