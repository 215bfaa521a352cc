// The upload's packet loop against a scripted server: order, retries, the
// end of an upload, errors and cancelling.
#include "uploadloop.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Answers each request from a script: by packet number and attempt, a status
// (nothing: no status at all); 200 for everything not in the script.
class CScriptedChannel : public IUploadChannel {
public:
    // The packet number and the last flag are read back out of the target, so the tests see what
    // would reach the server rather than what the loop meant to send.
    struct Request {
        uint32_t packet;
        bool last;
        std::string target;
    };
    using Answer = std::optional<uint32_t>;

    // Packet number -> the answers to its attempts in order.
    std::map<uint32_t, std::vector<Answer>> script;
    // Gets the request just opened; when left empty, Send succeeds.
    std::function<void(const Request&)> failSend;  // may throw
    bool failConnect = false;

    std::vector<Request> requests;
    // connects counts successful connections only. openRequests rises in Open and falls in
    // CloseRequest, so 0 after an upload means no request was left open.
    int connects = 0, disconnects = 0, openRequests = 0;

    void Connect() override {
        // Thrown before the count, so a failed connection leaves connects at 0.
        if (failConnect) throw UploadChannelError(L"The server name could not be resolved");
        ++connects;
    }
    void Open(const std::string& target) override {
        Request r{};
        r.target = target;
        const size_t at = target.find("&packet=");
        // "&packet=" is 8 characters long, so at + 8 is the first digit, and stoul stops at the
        // next '&': "&packet=12&email=" gives 12. The target must hold this field.
        r.packet = uint32_t(std::stoul(target.substr(at + 8)));
        r.last = target.find("&last=1") != std::string::npos;
        requests.push_back(r);
        ++openRequests;
    }
    void Send() override {
        if (failSend) failSend(requests.back());
    }
    std::optional<uint32_t> Status() override {
        // The answer belongs to the request opened last, so Open must have run before: back() on
        // an empty list is undefined.
        const uint32_t packet = requests.back().packet;
        // For a packet not in the script, operator[] adds an empty list, which leads to the 200
        // below.
        std::vector<Answer>& answers = script[packet];
        // Attempts are counted per packet from 0. With {3: {500}}, the first try of packet 3 gets
        // index 0 and 500; the second gets index 1, past the end of the list, and so 200.
        const size_t attempt = attempts_[packet]++;
        return attempt < answers.size() ? answers[attempt] : Answer(200);
    }
    std::wstring StatusText() override { return L"Internal Server Error"; }
    void CloseRequest() noexcept override {
        // Stops at 0, so a close with nothing open doesn't hide a later request that stays open.
        if (openRequests > 0) --openRequests;
    }
    void Disconnect() noexcept override { ++disconnects; }

    std::vector<uint32_t> Packets() const {
        std::vector<uint32_t> packets;
        for (const Request& r : requests) packets.push_back(r.packet);
        return packets;
    }

private:
    // Counts calls of Status, not of Open: an attempt whose Send throws uses up no answer unless
    // Status is asked as well.
    std::map<uint32_t, size_t> attempts_;
};

// Records the events as short words.
class CRecorder : public IUploadObserver {
public:
    std::vector<std::string> events;
    // Gets the recorder itself, so a test can cancel on the progress made so far; when empty, the
    // upload is never cancelled.
    std::function<bool(const CRecorder&)> cancelWhen;

    // The first test is needed because calling an empty std::function throws.
    bool Cancelled() const override { return cancelWhen && cancelWhen(*this); }
    void OnPacket(uint32_t p, bool last) override { Add((last ? "final " : "packet ") + std::to_string(p)); }
    void OnOpened(uint32_t) override { Add("opened"); }
    void OnSent(uint32_t) override { Add("sent"); }
    void OnConfirmed(uint32_t p) override { Add("ok " + std::to_string(p)); }
    void OnRefused(uint32_t p, uint32_t status, const std::wstring& text, int failures) override {
        // CScriptedChannel has this one text for every status, so the check shows that the loop
        // hands the channel's text on unchanged.
        EXPECT_EQ(text, L"Internal Server Error");
        Add("refused " + std::to_string(p) + " " + std::to_string(status) + " #" + std::to_string(failures));
    }
    void OnNoStatus(uint32_t p, int failures) override {
        Add("no status " + std::to_string(p) + " #" + std::to_string(failures));
    }
    void OnChannelError(const std::wstring& message) override {
        error = message;
        Add("error");
    }
    std::wstring error;
    int confirmed = 0;

private:
    void Add(std::string e) {
        // rfind with position 0 matches only at the start of the word: "ok 1" counts, "opened"
        // does not. CancelStopsAtTheNextCheck relies on this count.
        if (e.rfind("ok", 0) == 0) ++confirmed;
        events.push_back(std::move(e));
    }
};

// The letter r needs no escape, so the report is cut into exactly this many full pieces. The final
// packet's number then equals `pieces`: 5 pieces give data packets 0 to 4 and final packet 5.
UploadPlan PlanOfPieces(size_t pieces) {
    return PlanEditorUpload(std::wstring(pieces * kReportPieceSize, L'r'), L"a@b.cd", L"message");
}

TEST(UploadLoop, AReportOf1300CharactersIsOneDataPacketThenTheFinalPacket) {
    CScriptedChannel channel;
    CRecorder recorder;
    EXPECT_EQ(RunUpload(PlanOfPieces(1), 42, channel, recorder), UploadOutcome::Confirmed);
    ASSERT_EQ(channel.requests.size(), 2u);
    EXPECT_EQ(channel.requests[0].target,
              "/cgi-bin/reports.svr?sesion=42&packet=0&data=" + std::string(kReportPieceSize, 'r'));
    EXPECT_EQ(channel.requests[1].target,
              "/cgi-bin/reports.svr?sesion=42&packet=1&email=a@b.cd&message=message&software=Kiv&last=1");
    const std::vector<std::string> events = {"packet 0", "opened", "sent", "ok 0", "final 1", "opened", "sent", "ok 1"};
    EXPECT_EQ(recorder.events, events);
    EXPECT_EQ(channel.connects, 1);
    EXPECT_EQ(channel.disconnects, 1);
    EXPECT_EQ(channel.openRequests, 0);
}

TEST(UploadLoop, EmptyReports) {
    // The editor goes straight to the final packet; the tool sends packet 0 with empty data first.
    CScriptedChannel editor;
    // Shared by both runs below, so its events pile up; only the outcomes and requests are checked
    // here.
    CRecorder recorder;
    EXPECT_EQ(RunUpload(PlanEditorUpload(L"", L"a@b.cd", L"m"), 1, editor, recorder), UploadOutcome::Confirmed);
    ASSERT_EQ(editor.requests.size(), 1u);
    EXPECT_TRUE(editor.requests[0].last);
    EXPECT_EQ(editor.requests[0].packet, 0u);

    CScriptedChannel tool;
    EXPECT_EQ(RunUpload(PlanToolUpload(L"", L"a@b.cd", L"m"), 1, tool, recorder), UploadOutcome::Confirmed);
    ASSERT_EQ(tool.requests.size(), 2u);
    EXPECT_EQ(tool.requests[0].target, "/cgi-bin/reports.svr?sesion=1&packet=0&data=");
    EXPECT_TRUE(tool.requests[1].last);
    EXPECT_EQ(tool.requests[1].packet, 1u);
}

TEST(UploadLoop, RetryRuleAgainstScriptedAnswers) {
    using A = CScriptedChannel::Answer;
    struct Case {
        const char* name;
        std::map<uint32_t, std::vector<A>> script;
        UploadOutcome outcome;
        std::vector<uint32_t> packets;  // the packet numbers of the requests in order
        // Whether the last request made was the final packet, confirmed or not.
        bool finalSent;
    };
    // Each case uploads five pieces, so packet 5 is the final one. In the reset case four attempts
    // fail in all, but packet 1 succeeds after two of them, so the count never reaches three and
    // the upload goes on. The final packet has no such allowance: one failure ends the upload.
    const Case cases[] = {
        {"500 on packet 3 repeats packet 3", {{3, {A(500)}}}, UploadOutcome::Confirmed, {0, 1, 2, 3, 3, 4, 5}, true},
        {"three failures in a row stop", {{3, {A(500), A(500), A(500)}}}, UploadOutcome::Failed, {0, 1, 2, 3, 3, 3},
         false},
        {"a success resets the count",
         {{1, {A(500), A(500)}}, {2, {A(404), A(503)}}},
         UploadOutcome::Confirmed,
         {0, 1, 1, 1, 2, 2, 2, 3, 4, 5},
         true},
        {"no status counts as a failure", {{0, {A(), A(), A()}}}, UploadOutcome::Failed, {0, 0, 0}, false},
        {"a failed final packet is not sent again", {{5, {A(500)}}}, UploadOutcome::Failed, {0, 1, 2, 3, 4, 5}, true},
    };
    for (const Case& c : cases) {
        CScriptedChannel channel;
        channel.script = c.script;
        CRecorder recorder;
        EXPECT_EQ(RunUpload(PlanOfPieces(5), 9, channel, recorder), c.outcome) << c.name;
        EXPECT_EQ(channel.Packets(), c.packets) << c.name;
        // The check for an empty list keeps back() valid if the loop made no request.
        EXPECT_EQ(!channel.requests.empty() && channel.requests.back().last, c.finalSent) << c.name;
        EXPECT_EQ(channel.disconnects, 1) << c.name;
        EXPECT_EQ(channel.openRequests, 0) << c.name;
    }
}

TEST(UploadLoop, RepeatedPacketCarriesTheSamePieceAndFailuresAreCounted) {
    CScriptedChannel channel;
    // The first try of packet 1 is refused, the second gets no status, and the third runs past the
    // script and gets 200.
    channel.script[1] = {500, std::nullopt};
    CRecorder recorder;
    // Each letter fills one piece of 1300, so packet 1 must hold only b and a repeat that moved on
    // in the report would show.
    const UploadPlan plan = PlanEditorUpload(std::wstring(1300, L'a') + std::wstring(1300, L'b'), L"a@b.cd", L"m");
    EXPECT_EQ(RunUpload(plan, 3, channel, recorder), UploadOutcome::Confirmed);
    // Packet 0 once, packet 1 three times and the final packet 2 once.
    ASSERT_EQ(channel.requests.size(), 5u);
    EXPECT_EQ(channel.requests[1].target, channel.requests[2].target);
    EXPECT_EQ(channel.requests[2].target, channel.requests[3].target);
    EXPECT_NE(channel.requests[1].target.find("data=bbb"), std::string::npos);
    // A refusal and a missing status share one count: the refusal is #1 and the missing status
    // after it #2.
    const std::vector<std::string> events = {
        "packet 0", "opened", "sent", "ok 0",
        "packet 1", "opened", "sent", "refused 1 500 #1",
        "packet 1", "opened", "sent", "no status 1 #2",
        "packet 1", "opened", "sent", "ok 1",
        "final 2",  "opened", "sent", "ok 2"};
    EXPECT_EQ(recorder.events, events);
}

TEST(UploadLoop, ChannelErrorsEndTheUploadWithTheirMessage) {
    CScriptedChannel channel;
    // Throws from Send, when the request is already open, so the loop has to close it on the way
    // out.
    channel.failSend = [](const CScriptedChannel::Request& r) {
        if (r.packet == 1) throw UploadChannelError(std::wstring(300, L'x'));
    };
    CRecorder recorder;
    EXPECT_EQ(RunUpload(PlanOfPieces(3), 1, channel, recorder), UploadOutcome::Failed);
    // Unlike a refused packet, a packet that meets a channel error is not tried again.
    EXPECT_EQ(channel.Packets(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(recorder.events.back(), "error");
    // Of the 300 characters thrown, the observer gets the first 256.
    EXPECT_EQ(recorder.error, std::wstring(256, L'x'));
    EXPECT_EQ(channel.openRequests, 0);  // the open request is closed
    EXPECT_EQ(channel.disconnects, 1);

    CScriptedChannel unreachable;
    unreachable.failConnect = true;
    CRecorder second;
    EXPECT_EQ(RunUpload(PlanOfPieces(1), 1, unreachable, second), UploadOutcome::Failed);
    EXPECT_TRUE(unreachable.requests.empty());
    EXPECT_EQ(second.error, L"The server name could not be resolved");
}

TEST(UploadLoop, CancelStopsAtTheNextCheck) {
    CScriptedChannel channel;
    CRecorder recorder;
    // Becomes true once packet 1 is confirmed, so packet 2 must not be opened.
    recorder.cancelWhen = [](const CRecorder& r) { return r.confirmed == 2; };
    EXPECT_EQ(RunUpload(PlanOfPieces(5), 1, channel, recorder), UploadOutcome::Cancelled);
    EXPECT_EQ(channel.Packets(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(channel.openRequests, 0);
    EXPECT_EQ(channel.disconnects, 1);

    CScriptedChannel never;
    CRecorder before;
    before.cancelWhen = [](const CRecorder&) { return true; };
    EXPECT_EQ(RunUpload(PlanOfPieces(1), 1, never, before), UploadOutcome::Cancelled);
    // A cancel that is already set is seen before the connection is made, so the observer hears of
    // no packet either.
    EXPECT_EQ(never.connects, 0);
    EXPECT_TRUE(before.events.empty());
}

}  // namespace
