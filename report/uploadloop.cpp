// The packet loop of the report upload.
#include "uploadloop.h"

namespace {

// Sends an upload plan packet by packet through a channel and tells an observer about each stage.
// RunUpload connects once, then opens, sends and reads the status of one request at a time, asking
// for cancellation between the steps. Channel errors arrive as exceptions and become a Failed
// outcome, while ChannelGuard does the closing.
constexpr size_t kErrorMessageLength = 256;

// Closes the open request and the connection on every way out.
class ChannelGuard {
public:
    explicit ChannelGuard(IUploadChannel& channel) : channel_(channel) {}
    ~ChannelGuard() {
        channel_.CloseRequest();
        channel_.Disconnect();
    }
    ChannelGuard(const ChannelGuard&) = delete;
    ChannelGuard& operator=(const ChannelGuard&) = delete;

private:
    IUploadChannel& channel_;
};

}  // namespace

UploadOutcome RunUpload(const UploadPlan& plan, uint32_t session, IUploadChannel& channel,
                        IUploadObserver& observer) {
    // Declared outside the try block, so the channel is still connected while the catch handler
    // reports the error, and is closed after that.
    ChannelGuard guard(channel);
    try {
        if (observer.Cancelled()) return UploadOutcome::Cancelled;
        channel.Connect();
        size_t piece = 0;
        uint32_t packet = 0;
        int failures = 0;
        bool finalSent = false;
        bool finalConfirmed = false;
        while (!finalSent && failures < kUploadAttempts) {
            if (observer.Cancelled()) return UploadOutcome::Cancelled;
            // With two pieces, packets 0 and 1 carry data and packet 2 is the final one; with no
            // pieces, packet 0 is already final.
            const bool last = piece >= plan.pieces.size();
            const std::string target =
                last ? FinalPacketTarget(session, packet, plan) : DataPacketTarget(session, packet, plan.pieces[piece]);
            // Set before the request is opened, so the loop ends after this pass whatever the
            // server answers.
            if (last) finalSent = true;
            observer.OnPacket(packet, last);
            channel.Open(target);
            if (observer.Cancelled()) return UploadOutcome::Cancelled;
            observer.OnOpened(packet);
            channel.Send();
            if (observer.Cancelled()) return UploadOutcome::Cancelled;
            observer.OnSent(packet);
            const std::optional<uint32_t> status = channel.Status();
            if (observer.Cancelled()) return UploadOutcome::Cancelled;
            if (status && *status == 200) {
                observer.OnConfirmed(packet);
                if (last) finalConfirmed = true;
                // Piece and packet advance only on status 200; a repeated packet therefore keeps
                // its number and data.
                ++piece;
                ++packet;
                failures = 0;
            } else if (status) {
                ++failures;
                observer.OnRefused(packet, *status, channel.StatusText(), failures);
            } else {
                ++failures;
                observer.OnNoStatus(packet, failures);
            }
            channel.CloseRequest();
        }
        return finalConfirmed ? UploadOutcome::Confirmed : UploadOutcome::Failed;
    } catch (const UploadChannelError& error) {
        // An error that comes with a cancellation counts as the cancellation, and the observer is
        // not told about it.
        if (observer.Cancelled()) return UploadOutcome::Cancelled;
        observer.OnChannelError(error.message().substr(0, kErrorMessageLength));
        return UploadOutcome::Failed;
    }
}
