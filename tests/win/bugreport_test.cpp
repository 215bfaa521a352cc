// The bug report view inside the real application: the report from pelk,
// the checks before sending, the upload to a loopback server with its log,
// "Clean", "Cancel", and closing the view during an upload.
#include "report_server.h"  // first: Winsock before <windows.h>
#include "apprunner.h"
#include "bugreport.h"
#include "bugreportform.h"
#include "kivdoc.h"
#include "mainfrm.h"
#include "png.h"
#include "reporttoolrun.h"
#include "resource.h"
#include "uploadpackets.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <richedit.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the bug report view of a running application through window messages and compares its
// boxes and log with the requests a loopback server received. The fixture points the application
// at the server through an environment variable; a test then opens the view, types, presses a
// button and pumps messages until the upload has ended. Pumping matters because the view lives on
// the test's own thread. PelkAway renames the report tool for the tests that need it missing or
// replaced.
std::wstring BoxText(HWND box) {
    const int n = GetWindowTextLengthW(box);
    // The extra character holds the terminator. The resize drops it again, with anything after the
    // first null if the control copied less than it announced.
    std::wstring text(size_t(n) + 1, L'\0');
    GetWindowTextW(box, text.data(), n + 1);
    text.resize(wcslen(text.c_str()));
    return text;
}

class BugReportTest : public testing::Test {
protected:
    static void SetUpTestSuite() { CKivApp::startupTip = false; }

    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
        // Set before the application starts, so the address is in place whenever it is read.
        SetEnvironmentVariableW(L"KIV_REPORT_SERVER", server.Setting().c_str());
        ASSERT_TRUE(StartApp(app, L""));
        // This file is the document's only entry, so the report view becomes the second; the tests
        // that close the view count on 2 going back to 1.
        ASSERT_TRUE(app->OpenItem(dir.WriteFile(L"a.bin")));
        PumpMessages();
    }
    void TearDown() override {
        StopApp(app);
        // A null value deletes the variable, so later tests in this process do not inherit the
        // address of a server that is gone.
        SetEnvironmentVariableW(L"KIV_REPORT_SERVER", nullptr);
    }

    // Help > Bug Report; the new view is the active one.
    CBugReport* OpenReport() {
        // SendMessageW returns once the command has been handled. If some other kind of view is
        // active afterwards, the cast gives null, which callers must check.
        SendMessageW(app->Frame()->hwnd(), WM_COMMAND, ID_HELP_BUG_REPORT, 0);
        PumpMessages();
        return dynamic_cast<CBugReport*>(app->Frame()->GetActiveView());
    }

    void Type(CBugReport* view, int box, const std::wstring& text) { SetWindowTextW(view->Control(box), text.c_str()); }

    // Sends the view the notification a clicked button sends its parent. The handler has finished
    // when this returns, so a test can check its effects at once.
    void Press(CBugReport* view, int button) {
        SendMessageW(view->hwnd(), WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(view->Control(button)));
    }

    // Pumps messages until the upload has ended (bounded, so a hang fails the test).
    bool WaitForUpload(CBugReport* view) {
        for (int i = 0; i < 3000 && view->Uploading(); ++i) {
            // With no handles to wait for, this returns on queued input or after 10 ms, so 3000
            // rounds wait 30 seconds at most.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            PumpMessages();
        }
        return !view->Uploading();
    }

    // Declared before app and therefore destroyed after it: the server outlasts the application
    // that talks to it.
    CReportServer server;
    TempDir dir;
    std::unique_ptr<CKivApp> app;
};

TEST_F(BugReportTest, OpeningRunsPelkAndShowsItsReport) {
    CBugReport* view = OpenReport();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(app->Document()->GetEntryName(), L"PELK:a.bin");
    const std::wstring report = BoxText(view->Control(CBugReport::kReportBox));
    // Searching backwards from position 0 can match only at 0, so this is a prefix test.
    EXPECT_EQ(report.rfind(L"Bug Repport Tool [Version: ", 0), 0u);
    EXPECT_NE(report.find(L"Working Processes Test: - OK"), std::wstring::npos);
    EXPECT_EQ(SharedBugReportTexts().report.rfind(L"Bug Repport Tool", 0), 0u);
    EXPECT_NE(SharedBugReportTexts().report.find(L"\r\n"), std::wstring::npos);
    EXPECT_EQ(BoxText(view->Control(CBugReport::kEmailBox)), kPlaceholderEmail);
    EXPECT_EQ(BoxText(view->Control(CBugReport::kMessageBox)), kInitialMessage);
    EXPECT_EQ(GetWindowLongW(view->Control(CBugReport::kReportBox), GWL_STYLE) & ES_READONLY, ES_READONLY);
    EXPECT_EQ(GetWindowLongW(view->Control(CBugReport::kLogBox), GWL_STYLE) & ES_READONLY, ES_READONLY);
    EXPECT_FALSE(IsWindowVisible(view->ProgressBar()));

    // The boxes' character format.
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    SendMessageW(view->Control(CBugReport::kReportBox), EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    EXPECT_STREQ(format.szFaceName, L"Verdana");
    // Heights are in twips, twentieths of a point: 150 is 7.5 points.
    EXPECT_EQ(format.yHeight, 150);
    // A COLORREF is 0x00BBGGRR, so this is red 0x0A, green 0xF0, blue 0x78.
    EXPECT_EQ(format.crTextColor, COLORREF(0x0078F00A));
    EXPECT_TRUE(format.dwEffects & CFE_BOLD);

    // The view as a user sees it.
    HWND frame = app->Frame()->hwnd();
    ShowWindow(frame, SW_RESTORE);
    SetWindowPos(frame, nullptr, 0, 0, 1000, 760, SWP_NOZORDER);
    PumpMessages();
    // RDW_UPDATENOW paints the frame and its children before the call returns, so the picture
    // shows them drawn at the new size.
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages();
    EXPECT_TRUE(SaveWindowPng(frame, ArtifactPath(L"bugreport.png"), true));

    // Every later open repeats the initial update; the report is not built again.
    SetWindowTextW(view->Control(CBugReport::kReportBox), L"kept");
    ASSERT_TRUE(app->OpenItem(dir.WriteFile(L"b.bin")));
    PumpMessages();
    EXPECT_EQ(BoxText(view->Control(CBugReport::kReportBox)), L"kept");
}

TEST_F(BugReportTest, SendRefusesShortAddressesAndMessagesOfTheWrongLength) {
    CBugReport* view = OpenReport();
    ASSERT_NE(view, nullptr);
    struct Case {
        std::wstring email, message;
        const wchar_t* refusal;  // nullptr: sent
    };
    // The cases sit on both sides of each limit: an address of 7 characters is refused and one of
    // 8 passes, even without an "@"; a message of 7 or 1025 is refused, one of 8 or 1024 goes out.
    // The refused messages come with an accepted address, so the refusal can only be about the
    // message.
    const Case cases[] = {
        {L"a@b.cde", L"long enough", L"Please enter a valid email."},
        {L"12345678", L"1234567", L"What abvout the message?"},
        {L"12345678", std::wstring(1025, L'm'), L"The message should be up to 1024 characters"},
        {L"12345678", L"12345678", nullptr},
        {L"a@b.cdef", std::wstring(1024, L'm'), nullptr},
    };
    size_t sent = 0;
    for (const Case& c : cases) {
        // A new recorder for each case, so a box from an earlier case cannot count for this one.
        MessageBoxRecorder boxes;
        Type(view, CBugReport::kEmailBox, c.email);
        Type(view, CBugReport::kMessageBox, c.message);
        Press(view, CBugReport::kSendButton);
        if (c.refusal) {
            EXPECT_EQ(boxes.texts, std::vector<std::wstring>{c.refusal});
            EXPECT_FALSE(view->Uploading());
        } else {
            EXPECT_TRUE(boxes.texts.empty());
            ASSERT_TRUE(WaitForUpload(view));
            ++sent;
            // The server's list grows over all cases; its last entry is the final packet of this
            // upload, the one that carries address and message.
            const std::vector<std::string> targets = server.Targets();
            ASSERT_FALSE(targets.empty());
            EXPECT_EQ(QueryField(targets.back(), "email"), EscapeReportField(c.email, LineEnds::CrLf));
            EXPECT_EQ(QueryField(targets.back(), "message"), EscapeReportField(c.message, LineEnds::CrLf));
        }
    }
    // One final packet for each accepted case: a refused one that still reached the server would
    // make the count too high.
    size_t finals = 0;
    for (const std::string& target : server.Targets()) finals += QueryField(target, "last") == "1";
    EXPECT_EQ(finals, sent);
}

TEST_F(BugReportTest, SendUploadsTheReportAndLogsEachStep) {
    CBugReport* view = OpenReport();
    ASSERT_NE(view, nullptr);
    Type(view, CBugReport::kEmailBox, L"user@example.com");
    // Holds what must be escaped: the line end becomes %10, the tab %11, and "&last=1" becomes
    // %26last%3D1. Unescaped, it would read as a field of its own and mark the packet as final.
    Type(view, CBugReport::kMessageBox, L"It broke\r\nwhen I\tsaved &last=1");
    Press(view, CBugReport::kSendButton);
    EXPECT_TRUE(view->Uploading());
    EXPECT_TRUE(IsWindowVisible(view->ProgressBar()));
    EXPECT_FALSE(IsWindowEnabled(view->Control(CBugReport::kSendButton)));
    ASSERT_TRUE(WaitForUpload(view));
    EXPECT_TRUE(IsWindowEnabled(view->Control(CBugReport::kSendButton)));

    const std::vector<std::string> targets = server.Targets();
    // At least one piece of the report and the final packet.
    ASSERT_GE(targets.size(), 2u);
    const std::string session = QueryField(targets[0], "sesion");
    std::string data;
    for (size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(QueryField(targets[i], "sesion"), session);
        EXPECT_EQ(QueryField(targets[i], "packet"), std::to_string(i));
        // The last request carries the form's fields instead of data: of three requests, 0 and 1
        // hold the report and 2 ends the upload.
        if (i + 1 < targets.size()) {
            // Pieces are measured and joined still escaped, then compared with the whole report
            // escaped in one go, so the result does not depend on where the cuts fall.
            const std::string piece = QueryField(targets[i], "data");
            EXPECT_LE(piece.size(), kReportPieceSize);
            data += piece;
        }
    }
    // The report as the view holds it: CR LF line ends became "%10".
    EXPECT_EQ(data, EscapeReportField(SharedBugReportTexts().report, LineEnds::CrLf));
    // Compares from the address on, since the session value before it is not known in advance.
    EXPECT_EQ(targets.back().substr(targets.back().find("&email=")),
              "&email=user@example.com&message=It%20broke%10when%20I%11saved%20%26last%3D1&software=Kiv&last=1");

    std::wstring expected = L"Connecting to 127.0.0.1 ...\tOK\n";
    for (size_t i = 0; i < targets.size(); ++i) expected += L"Sending packet Id: " + std::to_wstring(i) + L" ... \tOK\n";
    expected += L"The operation complete successfully.\nThank you.\n";
    EXPECT_EQ(view->LogText(), expected);
    // Every marked line stepped the bar; at the end it stands full.
    const int top = int(SendMessageW(view->ProgressBar(), PBM_GETRANGE, FALSE, 0));
    EXPECT_EQ(SendMessageW(view->ProgressBar(), PBM_GETPOS, 0, 0), top);
}

TEST_F(BugReportTest, RefusedPacketsAreLoggedAndTheUploadGivesUp) {
    // Packet 0 is refused three times, which uses up the attempts: three requests arrive, all for
    // packet 0, and no final packet follows.
    server.Refuse(0, 3);
    CBugReport* view = OpenReport();
    ASSERT_NE(view, nullptr);
    // The address box keeps its placeholder, which is long enough to pass the check.
    Type(view, CBugReport::kMessageBox, L"a message");
    Press(view, CBugReport::kSendButton);
    ASSERT_TRUE(WaitForUpload(view));
    EXPECT_EQ(server.Targets().size(), 3u);
    EXPECT_EQ(view->LogText(),
              L"Connecting to 127.0.0.1 ...\tOK\n"
              L"Sending packet Id: 0 ... \tInternal Server Error.  Starting attempt 2 ....\n"
              L"Sending packet Id: 0 ... \tInternal Server Error.  Starting attempt 3 ....\n"
              L"Sending packet Id: 0 ... \tInternal Server Error\n"
              L"The operation filed.\nThank you.\n");
}

TEST_F(BugReportTest, CleanEmptiesTheReportAndSendBuildsItAgain) {
    CBugReport* view = OpenReport();
    ASSERT_NE(view, nullptr);
    Type(view, CBugReport::kMessageBox, L"typed by the user");
    Press(view, CBugReport::kCleanButton);
    EXPECT_EQ(BoxText(view->Control(CBugReport::kReportBox)), L"");
    // "Clean" has to empty the shared text as well as the box, because the upload takes the report
    // from there.
    EXPECT_TRUE(SharedBugReportTexts().report.empty());
    EXPECT_EQ(BoxText(view->Control(CBugReport::kMessageBox)), L"typed by the user");

    Press(view, CBugReport::kSendButton);
    // The report is back in the box when Press returns, before the test pumps any message.
    EXPECT_EQ(BoxText(view->Control(CBugReport::kReportBox)).rfind(L"Bug Repport Tool", 0), 0u);
    ASSERT_TRUE(WaitForUpload(view));
    const std::vector<std::string> targets = server.Targets();
    ASSERT_GE(targets.size(), 2u);
    EXPECT_EQ(DecodeReportField(QueryField(targets[0], "data")).rfind("Bug Repport Tool", 0), 0u);
}

// Moves pelk.exe aside for the life of the object.
class PelkAway {
public:
    // MoveFileW does not overwrite, so this fails if an ".away" file is already there; tests check
    // moved() before going on.
    PelkAway() : path_(OwnProgramFolder() + L"\\pelk.exe") { moved_ = MoveFileW(path_.c_str(), (path_ + L".away").c_str()); }
    ~PelkAway() {
        // After a failed move, pelk.exe may still be the real tool and must not be deleted.
        if (!moved_) return;
        DeleteFileW(path_.c_str());  // a stand-in put in its place
        MoveFileW((path_ + L".away").c_str(), path_.c_str());
    }
    bool moved() const { return moved_ != FALSE; }

private:
    std::wstring path_;
    BOOL moved_;
};

TEST_F(BugReportTest, WithoutPelkTheReportBoxSaysSoAndSendTriesAgain) {
    PelkAway away;
    ASSERT_TRUE(away.moved());
    CBugReport* view = OpenReport();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(BoxText(view->Control(CBugReport::kReportBox)),
              L"The bug-report tool is not installed.\r\nTo fix the problen reinstall the program.");
    // The notice is only in the box; the shared report stays empty, so the notice is not uploaded
    // as if it were a report.
    EXPECT_TRUE(SharedBugReportTexts().report.empty());
    Type(view, CBugReport::kMessageBox, L"a message");
    Press(view, CBugReport::kSendButton);
    ASSERT_TRUE(WaitForUpload(view));
    // Still no report: the editor goes straight to the final packet.
    const std::vector<std::string> targets = server.Targets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(QueryField(targets[0], "last"), "1");
}

// The report is read on the interface thread: a tool that hangs is ended
// after the time limit, and what it printed is the report.
TEST(ReportTool, AToolThatHangsIsEndedAtTheTimeLimit) {
    PelkAway away;
    ASSERT_TRUE(away.moved());
    const std::wstring folder = OwnProgramFolder();
    ASSERT_TRUE(CopyFileW((folder + L"\\kiv_hanging_tool.exe").c_str(), (folder + L"\\pelk.exe").c_str(), FALSE));
    std::string report;
    // Ending the tool at the limit still counts as success. The process must really be gone,
    // because Windows does not delete the file of a running program and PelkAway could not put the
    // real one back.
    EXPECT_TRUE(RunReportTool([&](std::string_view piece) { report.append(piece); }, 500));
    EXPECT_EQ(report, "Bug Repport Tool, stuck\r\n");
}

TEST_F(BugReportTest, CancelClosesTheView) {
    ASSERT_NE(OpenReport(), nullptr);
    ASSERT_EQ(app->Document()->EntryCount(), 2u);
    Press(dynamic_cast<CBugReport*>(app->Frame()->GetActiveView()), CBugReport::kCancelButton);
    PumpMessages();
    EXPECT_EQ(app->Document()->EntryCount(), 1u);
    EXPECT_EQ(app->Document()->GetEntryName(), L"FILE: a.bin");
}

TEST_F(BugReportTest, ClosingDuringAnUploadStopsTheWorkerAtItsNextCheck) {
    CBugReport* view = OpenReport();
    ASSERT_NE(view, nullptr);
    HWND frame = app->Frame()->hwnd();
    // While packet 1 is being answered, the user closes the view; the answer
    // goes out only once the view has told its worker to stop.
    server.beforeAnswer = [&](const std::string& target) {
        if (QueryField(target, "packet") != "1") return;
        // Posted, not sent: the callback goes on to its own wait instead of being held until the
        // close has been handled, while the worker still waits for this answer.
        PostMessageW(frame, WM_COMMAND, ID_FILE_CLOSE, 0);
        for (int i = 0; i < 2000 && !view->StopRequested(); ++i) Sleep(5);
    };
    Type(view, CBugReport::kMessageBox, L"a message");
    Press(view, CBugReport::kSendButton);
    // Watches the document's entries, not the view, because the view may be destroyed while
    // messages are pumped.
    for (int i = 0; i < 3000 && app->Document()->EntryCount() == 2; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages();
    }
    server.beforeAnswer = nullptr;
    EXPECT_EQ(app->Document()->EntryCount(), 1u);
    std::vector<std::string> packets;
    for (const std::string& target : server.Targets()) packets.push_back(QueryField(target, "packet"));
    // Packet 1 was already on its way when the close came; nothing may follow it, not even a final
    // packet.
    EXPECT_EQ(packets, (std::vector<std::string>{"0", "1"}));
}

}  // namespace
