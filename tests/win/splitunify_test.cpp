// The split and unify tools inside the real application: a split and a
// unify round trip, the form's checks, a split cancelled part-way or closed
// within a large piece, a piece that is never replaced without asking or left
// short, unifies that fail or refuse without leaving a target behind and say
// why, and a unify onto a target that a tab holds open.
#include "app.h"
#include "apprunner.h"
#include "kivdoc.h"
#include "mainfrm.h"
#include "resource.h"
#include "splitfile.h"
#include "test_support.h"
#include "unifyfile.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives the split and unify views through messages to their controls, then judges them by the log
// box, the message boxes and the files on disk. A split works on its own thread and waits while
// the window thread adds its log lines, so a test presses the button and then pumps messages,
// through WaitForSplit or a loop of its own. The unify tests read their results as soon as Press
// returns. Tests that must act at an exact moment put WatchLog on the log box and set onLogLine,
// which runs while the worker is held at that line.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::wstring> Lines(HWND box) {
    std::vector<std::wstring> lines;
    const LRESULT n = SendMessageW(box, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, hence the extra
        // character; the resize below cuts it off again so that lines compare equal to plain
        // literals.
        std::wstring line(size_t(SendMessageW(box, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, L'\0');
        SendMessageW(box, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line.data()));
        line.resize(wcslen(line.c_str()));
        lines.push_back(line);
    }
    return lines;
}

// Gives the same bytes on each call, so a shorter pattern is a prefix of a longer one. The
// sequence is not a plain repeat, so pieces that are swapped, doubled or shifted show up when they
// are compared with the original.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 12345;
    for (char& c : bytes) {
        // The unsigned product wraps modulo 2^32, which is well defined. The top byte is taken
        // because the low bits of such a generator repeat after short periods; the first step
        // gives 0xD3DC167E, so the first byte is 0xD3.
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return bytes;
}

// Called for each line added to a log box (while the worker waits for it).
std::function<void(const std::wstring&)> onLogLine;

// Runs on the thread that owns the log box. The handler is called before DefSubclassProc, so the
// line is not yet in the box when it acts, and the sender stays blocked until both are done.
LRESULT CALLBACK WatchLog(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == LB_ADDSTRING && onLogLine) onLogLine(reinterpret_cast<const wchar_t*>(lp));
    return DefSubclassProc(hwnd, msg, wp, lp);
}

class ToolsTest : public testing::Test {
protected:
    // Runs once before the first test, so the flag is already false when SetUp starts the
    // application.
    static void SetUpTestSuite() { CKivApp::startupTip = false; }

    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
        ASSERT_TRUE(StartApp(app, L""));
        // Gives each test an open entry before a tool is added. The file also stays in the folder,
        // so a test that counts files must include it.
        ASSERT_TRUE(app->OpenItem(dir.WriteFile(L"a.bin")));
        PumpMessages();
    }
    void TearDown() override {
        // The handlers capture locals of the test body by reference, and those are gone by now,
        // even when a failed ASSERT left the body early. Clearing comes before StopApp so that a
        // late log line cannot reach them.
        onLogLine = nullptr;
        StopApp(app);
    }

    template <typename View>
    View* OpenTool(UINT command) {
        SendMessageW(app->Frame()->hwnd(), WM_COMMAND, command, 0);
        PumpMessages();
        // The result is null when the active view is of another type, for instance because the
        // command opened nothing, so callers check it before use.
        return dynamic_cast<View*>(app->Frame()->GetActiveView());
    }

    template <typename View>
    static void Type(View* view, int id, const std::wstring& text) {
        SetWindowTextW(view->Control(id), text.c_str());
    }

    template <typename View>
    static void Press(View* view, int id) {
        // Sends the parent the same notification that a clicked button would. SendMessageW returns
        // after the handler has run, so a form check has shown its box, and a unify has finished,
        // by the next line of the test.
        SendMessageW(view->hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(view->Control(id)));
    }

    static bool WaitForSplit(CSplitFile* view) {
        // Waits up to 3,000 rounds of at most 10 ms each, plus the time spent pumping, so a hung
        // worker fails the test instead of blocking it. The pumping is essential: the worker waits
        // for the window thread at each log line, and a plain sleep here would stall both.
        for (int i = 0; i < 3000 && view->Running(); ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            PumpMessages();
        }
        return !view->Running();
    }

    // Fills in the form but does not start the split, so that a test can first subclass the log
    // box or set a recorder. The unit is the index in the combo box: 0 counts bytes, 1 counts
    // 1,024 bytes and 2 counts 1,024,000 bytes.
    CSplitFile* StartSplit(const std::wstring& source, const std::wstring& folder, const std::wstring& name,
                           const std::wstring& size, int unit) {
        auto* view = OpenTool<CSplitFile>(ID_TOOLS_SPLIT);
        if (!view) return nullptr;
        Type(view, CSplitFile::kSourceBox, source);
        Type(view, CSplitFile::kFolderBox, folder);
        Type(view, CSplitFile::kNameBox, name);
        Type(view, CSplitFile::kSizeBox, size);
        SendMessageW(view->Control(CSplitFile::kUnitBox), CB_SETCURSEL, WPARAM(unit), 0);
        return view;
    }

    std::unique_ptr<CKivApp> app;
    TempDir dir;
};

TEST_F(ToolsTest, SplitAndUnifyGiveBackTheOriginalBytes) {
    const std::string original = Pattern(3000000);
    const std::wstring source = dir.WriteFile(L"data.bin", original);
    CreateDirectoryW((dir.path() + L"\\out").c_str(), nullptr);
    const std::wstring out = dir.path() + L"\\out";
    // 1.44 times 1,024,000 is 1,474,560 bytes a piece. Two full pieces take 2,949,120 of the
    // 3,000,000 bytes, which leaves 50,880 for the third.
    CSplitFile* split = StartSplit(source, out, L"data.bin", L"1.44", 2);
    ASSERT_NE(split, nullptr);
    Press(split, CSplitFile::kSplitButton);
    ASSERT_TRUE(WaitForSplit(split));
    // The two-digit number goes before the extension, so data.bin becomes data00.bin, and counting
    // starts at zero.
    const std::wstring pieces[] = {out + L"\\data00.bin", out + L"\\data01.bin", out + L"\\data02.bin"};
    EXPECT_EQ(Lines(split->Control(CSplitFile::kLogBox)),
              (std::vector<std::wstring>{L"Creating file " + pieces[0], L"Creating file " + pieces[1],
                                         L"Creating file " + pieces[2], L"The operation comlete succesful !"}));
    EXPECT_EQ(ReadFileOrMissing(pieces[0]).size(), 1474560u);
    EXPECT_EQ(ReadFileOrMissing(pieces[1]).size(), 1474560u);
    EXPECT_EQ(ReadFileOrMissing(pieces[2]).size(), 50880u);
    EXPECT_FALSE(Exists(out + L"\\data03.bin"));

    auto* unify = OpenTool<CUnifyFile>(ID_TOOLS_UNIFY);
    ASSERT_NE(unify, nullptr);
    const std::wstring all = dir.path() + L"\\all.bin";
    Type(unify, CUnifyFile::kTargetBox, all);
    // The target does not exist at first: the first press creates it and the later ones append, so
    // the order of the pieces decides the result.
    for (const std::wstring& piece : pieces) {
        Type(unify, CUnifyFile::kSourceBox, piece);
        Press(unify, CUnifyFile::kDoItButton);
    }
    EXPECT_TRUE(ReadFileOrMissing(all) == original);
    const std::vector<std::wstring> log = Lines(unify->Control(CUnifyFile::kLogBox));
    // Each press adds four lines and the earlier ones stay, so three pieces give 12 and the last
    // line of the third is at index 11.
    ASSERT_EQ(log.size(), 12u);
    EXPECT_EQ(log[0], L"Opening destanation file - " + all);
    EXPECT_EQ(log[1], L"Opening source file - " + pieces[0]);
    EXPECT_EQ(log[2], L"Writing file ........... ");
    EXPECT_EQ(log[3], L"The operation complete successful");
    EXPECT_EQ(log[11], L"The operation complete successful");
    // No file of the joining is left next to the target.
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((dir.path() + L"\\*.tmp").c_str(), &found);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

TEST_F(ToolsTest, SplitPieceSizesByUnitAndNamesWithoutADot) {
    const std::string original = Pattern(2500);
    const std::wstring source = dir.WriteFile(L"src.bin", original);
    // 2,500 bytes in pieces of 1,024 leave a last piece of 452. In pieces of 500 they divide
    // evenly into five, which checks that no empty sixth piece follows.
    const struct {
        const wchar_t* size;
        int unit;
        const wchar_t* name;
        std::vector<size_t> sizes;
        std::vector<const wchar_t*> files;
    } cases[] = {
        {L"1", 1, L"kb", {1024, 1024, 452}, {L"kb00", L"kb01", L"kb02"}},
        {L"500", 0, L"bt.x", {500, 500, 500, 500, 500}, {L"bt00.x", L"bt01.x", L"bt02.x", L"bt03.x", L"bt04.x"}},
    };
    for (const auto& c : cases) {
        CSplitFile* view = StartSplit(source, dir.path(), c.name, c.size, c.unit);
        ASSERT_NE(view, nullptr);
        Press(view, CSplitFile::kSplitButton);
        ASSERT_TRUE(WaitForSplit(view));
        std::string joined;
        for (size_t i = 0; i < c.files.size(); ++i) {
            const std::string piece = ReadFileOrMissing(dir.path() + L"\\" + c.files[i]);
            EXPECT_EQ(piece.size(), c.sizes[i]) << c.name << " " << i;
            joined += piece;
        }
        EXPECT_TRUE(joined == original) << c.name;
        // Builds the name of the piece after the last one. Both names have two characters before
        // the number, so inserting at 2 turns kb into kb03 and bt.x into bt05.x.
        EXPECT_FALSE(Exists(dir.path() + L"\\" + std::wstring(c.name).insert(2, L"0" + std::to_wstring(c.files.size()))));
    }
}

TEST_F(ToolsTest, SplitChecksTheFormBeforeStarting) {
    const std::wstring source = dir.WriteFile(L"src.bin", "0123456789");
    const struct {
        const wchar_t* source;
        const wchar_t* folder;
        const wchar_t* name;
        const wchar_t* size;
        const wchar_t* message;
    } cases[] = {
        {L"", L"x", L"n", L"1.44", L"You have forgot to select the file to split"},
        {source.c_str(), L"", L"n", L"1.44", L"The folder is not valid"},
        {source.c_str(), dir.path().c_str(), L"", L"1.44", L"The filename is not valid"},
        {source.c_str(), dir.path().c_str(), L"n", L"many", L"Please enter a number."},
        {source.c_str(), dir.path().c_str(), L"n", L"0.0000001", L"The files size must be one byte or more"},
        {source.c_str(), dir.path().c_str(), L"n", L"-1", L"The files size must be one byte or more"},
    };
    for (const auto& c : cases) {
        // A recorder for each row keeps the texts of one press apart, so the comparison below also
        // fails if a second box follows the first.
        MessageBoxRecorder boxes;
        CSplitFile* view = StartSplit(c.source, c.folder, c.name, c.size, 2);
        ASSERT_NE(view, nullptr);
        Press(view, CSplitFile::kSplitButton);
        EXPECT_FALSE(view->Running());
        EXPECT_EQ(boxes.texts, std::vector<std::wstring>{c.message});
    }
    // A source that cannot be opened is logged.
    CSplitFile* view = StartSplit(dir.path() + L"\\gone.bin", dir.path(), L"n", L"1", 0);
    Press(view, CSplitFile::kSplitButton);
    ASSERT_TRUE(WaitForSplit(view));
    EXPECT_EQ(Lines(view->Control(CSplitFile::kLogBox)),
              (std::vector<std::wstring>{L"Can not open the file to split", L"The operation do not comlete succesful !"}));
    EXPECT_FALSE(Exists(dir.path() + L"\\n00"));
}

TEST_F(ToolsTest, SplitCancelledPartWayKeepsTheWrittenPieces) {
    const std::string original = Pattern(10 * 1024);
    const std::wstring source = dir.WriteFile(L"src.bin", original);
    CSplitFile* view = StartSplit(source, dir.path(), L"p.bin", L"1", 1);
    ASSERT_NE(view, nullptr);
    SetWindowSubclass(view->Control(CSplitFile::kLogBox), &WatchLog, 1, 0);
    // "Cancel" while the second piece is being created: the worker stops before the third.
    onLogLine = [&](const std::wstring& line) {
        // The worker is held at this line, so the cancel arrives before the second piece is
        // filled. That piece is still completed, since 1,024 bytes are too few to be interrupted,
        // and eight of the ten pieces are never begun.
        if (line == L"Creating file " + dir.path() + L"\\p01.bin") Press(view, CSplitFile::kCancelButton);
    };
    Press(view, CSplitFile::kSplitButton);
    ASSERT_TRUE(WaitForSplit(view));
    EXPECT_EQ(ReadFileOrMissing(dir.path() + L"\\p00.bin"), original.substr(0, 1024));
    EXPECT_EQ(ReadFileOrMissing(dir.path() + L"\\p01.bin"), original.substr(1024, 1024));
    EXPECT_FALSE(Exists(dir.path() + L"\\p02.bin"));
    EXPECT_EQ(Lines(view->Control(CSplitFile::kLogBox)).back(), L"The operation do not comlete succesful !");
    // With no split running, "Cancel" closes the tool.
    const size_t entries = app->Document()->EntryCount();
    Press(view, CSplitFile::kCancelButton);
    PumpMessages();
    EXPECT_EQ(app->Document()->EntryCount(), entries - 1);
}

TEST_F(ToolsTest, SplitNeverReplacesAPieceWithoutAsking) {
    const std::wstring source = dir.WriteFile(L"src.bin", Pattern(300));
    // 300 bytes in pieces of 100 need q00, q01 and q02, so this file stands in the way of the
    // middle one.
    const std::wstring existing = dir.WriteFile(L"q01.bin", "keep me");
    CSplitFile* view = StartSplit(source, dir.path(), L"q.bin", L"100", 0);
    ASSERT_NE(view, nullptr);
    {
        MessageBoxRecorder boxes(IDNO);
        Press(view, CSplitFile::kSplitButton);
        ASSERT_TRUE(WaitForSplit(view));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find(existing), std::wstring::npos);
    }
    EXPECT_EQ(ReadFileOrMissing(existing), "keep me");
    // Answering no ends the whole split; it does not just skip the one piece and go on to the
    // next.
    EXPECT_FALSE(Exists(dir.path() + L"\\q02.bin"));
    EXPECT_EQ(Lines(view->Control(CSplitFile::kLogBox)).back(), L"The operation do not comlete succesful !");
    {
        MessageBoxRecorder boxes(IDYES);
        Press(view, CSplitFile::kSplitButton);
        ASSERT_TRUE(WaitForSplit(view));
        EXPECT_EQ(boxes.texts.size(), 1u);
    }
    EXPECT_EQ(ReadFileOrMissing(existing).size(), 100u);
    EXPECT_EQ(Lines(view->Control(CSplitFile::kLogBox)).back(), L"The operation comlete succesful !");
}

TEST_F(ToolsTest, ClosingDuringASplitStopsItsWorker) {
    const std::wstring source = dir.WriteFile(L"src.bin", Pattern(64 * 1024));
    // One byte a piece makes 65,536 pieces, c00.bin to c65535.bin, far more than can be written
    // before the close arrives.
    CSplitFile* view = StartSplit(source, dir.path(), L"c.bin", L"1", 0);
    ASSERT_NE(view, nullptr);
    SetWindowSubclass(view->Control(CSplitFile::kLogBox), &WatchLog, 1, 0);
    HWND frame = app->Frame()->hwnd();
    bool closed = false;
    onLogLine = [&](const std::wstring& line) {
        if (!closed && line.find(L"c03.bin") != std::wstring::npos) {
            closed = true;
            // Posted, not sent: a close handled inside this call would tear down the view while
            // the worker is still waiting for its log line. The posted command is handled by a
            // later pass of the loop below.
            PostMessageW(frame, WM_COMMAND, ID_FILE_CLOSE, 0);
        }
    };
    const size_t entries = app->Document()->EntryCount();
    Press(view, CSplitFile::kSplitButton);
    // Watches the entry count instead of view->Running(), because closing the entry destroys the
    // view and its pointer must not be used afterwards.
    for (int i = 0; i < 3000 && app->Document()->EntryCount() == entries; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages();
    }
    onLogLine = nullptr;
    EXPECT_EQ(app->Document()->EntryCount(), entries - 1);
    EXPECT_FALSE(CSplitFile::AnySplitRunning());
    // The last piece would carry this name, so its absence shows that the split was stopped and
    // did not simply run to its end.
    EXPECT_FALSE(Exists(dir.path() + L"\\c65535.bin"));
}

TEST_F(ToolsTest, ClosingDuringALargePieceStopsWithinABlock) {
    // 256 MiB in one piece; the source is sparse, cheap to make and to read.
    const std::wstring source = dir.path() + L"\\big.bin";
    HANDLE file = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    size.QuadPart = 256ll << 20;
    ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
    // 262,144 units of 1,024 bytes are exactly 256 MiB, so the whole source goes into big00.out. A
    // worker that looked for a stop between pieces alone would copy all of it first.
    CSplitFile* view = StartSplit(source, dir.path(), L"big.out", L"262144", 1);
    ASSERT_NE(view, nullptr);
    SetWindowSubclass(view->Control(CSplitFile::kLogBox), &WatchLog, 1, 0);
    const std::wstring piece = dir.path() + L"\\big00.out";
    HWND frame = app->Frame()->hwnd();
    ULONGLONG closedAt = 0;
    onLogLine = [&](const std::wstring& line) {
        // A zero closedAt also means that the close has not been posted yet, so the time is taken
        // once.
        if (!closedAt && line == L"Creating file " + piece) {
            closedAt = GetTickCount64();
            PostMessageW(frame, WM_COMMAND, ID_FILE_CLOSE, 0);
        }
    };
    const size_t entries = app->Document()->EntryCount();
    Press(view, CSplitFile::kSplitButton);
    for (int i = 0; i < 6000 && app->Document()->EntryCount() == entries; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages();
    }
    const ULONGLONG closing = GetTickCount64() - closedAt;
    onLogLine = nullptr;
    // Without the log line closedAt would still be zero and the measured time would be the whole
    // tick count, so this check comes before the limit of 2,000 ms.
    ASSERT_NE(closedAt, 0u);
    EXPECT_EQ(app->Document()->EntryCount(), entries - 1);
    EXPECT_LT(closing, 2000u);
    EXPECT_FALSE(CSplitFile::AnySplitRunning());
    // The piece that was cut short is not left under its name.
    EXPECT_FALSE(Exists(piece));
}

TEST_F(ToolsTest, SplitRemovesAPieceThatFailsPartWay) {
    const std::string original = Pattern(3000);
    const std::wstring source = dir.WriteFile(L"src.bin", original);
    CSplitFile* view = StartSplit(source, dir.path(), L"s.bin", L"2000", 0);
    ASSERT_NE(view, nullptr);
    SetWindowSubclass(view->Control(CSplitFile::kLogBox), &WatchLog, 1, 0);
    // The source loses its last 500 bytes while the second piece is created: its read comes up short.
    onLogLine = [&](const std::wstring& line) {
        if (line != L"Creating file " + dir.path() + L"\\s01.bin") return;
        // The split has the source open at this moment, so both sides must share access: this
        // handle allows its reading, and the split must allow this writing.
        HANDLE file = CreateFileW(source.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        LARGE_INTEGER at{};
        // The second piece was planned from byte 2,000 to 3,000. With the end moved to 2,500, 500
        // of its 1,000 bytes are left to read.
        at.QuadPart = 2500;
        EXPECT_TRUE(file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
                    SetEndOfFile(file));
        CloseHandle(file);
    };
    Press(view, CSplitFile::kSplitButton);
    ASSERT_TRUE(WaitForSplit(view));
    // The failure removes the unfinished piece alone; the one completed before it stays.
    EXPECT_EQ(ReadFileOrMissing(dir.path() + L"\\s00.bin"), original.substr(0, 2000));
    EXPECT_FALSE(Exists(dir.path() + L"\\s01.bin"));
    const std::vector<std::wstring> log = Lines(view->Control(CSplitFile::kLogBox));
    EXPECT_NE(std::find(log.begin(), log.end(), L"Can not read the file to split"), log.end());
    EXPECT_EQ(log.back(), L"The operation do not comlete succesful !");
}

TEST_F(ToolsTest, UnifyThatFailsPartWayLeavesNoTarget) {
    // The source is a pipe whose writer goes away after 3,000 bytes: the read after them fails.
    const std::wstring source = L"\\\\.\\pipe\\kiv-unify-" + std::to_wstring(GetCurrentProcessId());
    HANDLE pipe = CreateNamedPipeW(source.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0,
                                   nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    // The writer needs its own thread because Press blocks this one in the read of the pipe, while
    // connecting and flushing block until a reader is there.
    std::thread writer([pipe] {
        // The result is not needed: if the reader opened the pipe first, the call returns FALSE
        // with ERROR_PIPE_CONNECTED and the pipe works all the same.
        ConnectNamedPipe(pipe, nullptr);
        const std::string bytes = Pattern(3000);
        DWORD written = 0;
        WriteFile(pipe, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        // Waits until the reader has taken all 3,000 bytes, so the close meets the read after them
        // and the failure comes after some data was already copied.
        FlushFileBuffers(pipe);
        CloseHandle(pipe);
    });
    auto* unify = OpenTool<CUnifyFile>(ID_TOOLS_UNIFY);
    ASSERT_NE(unify, nullptr);
    const std::wstring target = dir.path() + L"\\new.bin";
    Type(unify, CUnifyFile::kTargetBox, target);
    Type(unify, CUnifyFile::kSourceBox, source);
    Press(unify, CUnifyFile::kDoItButton);
    writer.join();
    EXPECT_FALSE(Exists(target));
    const std::vector<std::wstring> log = Lines(unify->Control(CUnifyFile::kLogBox));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), L"The operation don not complete successful");
    EXPECT_NE(std::find(log.begin(), log.end(), L"Can not read the file to be added"), log.end());

    // An existing target stays as it was.
    dir.WriteFile(L"new.bin", "before");
    Type(unify, CUnifyFile::kSourceBox, dir.path() + L"\\gone.bin");
    Press(unify, CUnifyFile::kDoItButton);
    EXPECT_EQ(ReadFileOrMissing(target), "before");
    EXPECT_EQ(Lines(unify->Control(CUnifyFile::kLogBox)).back(), L"The operation don not complete successful");
}

TEST_F(ToolsTest, UnifyRefusesTheTargetAsItsOwnSource) {
    const std::wstring target = dir.WriteFile(L"t.bin", "0123");
    auto* unify = OpenTool<CUnifyFile>(ID_TOOLS_UNIFY);
    ASSERT_NE(unify, nullptr);
    Type(unify, CUnifyFile::kTargetBox, target);
    // The same file spelled another way, so comparing the two texts would not notice it. Appending
    // it to itself would give 01230123.
    Type(unify, CUnifyFile::kSourceBox, dir.path() + L"\\.\\t.bin");
    Press(unify, CUnifyFile::kDoItButton);
    EXPECT_EQ(ReadFileOrMissing(target), "0123");
    EXPECT_EQ(Lines(unify->Control(CUnifyFile::kLogBox)).back(), L"The operation don not complete successful");
    // An empty source creates the target and succeeds.
    const std::wstring fresh = dir.path() + L"\\fresh.bin";
    Type(unify, CUnifyFile::kTargetBox, fresh);
    Type(unify, CUnifyFile::kSourceBox, dir.WriteFile(L"empty.bin", ""));
    Press(unify, CUnifyFile::kDoItButton);
    // An absent file would read as <missing>, so the empty string also proves that the target was
    // created.
    EXPECT_EQ(ReadFileOrMissing(fresh), "");
    EXPECT_EQ(Lines(unify->Control(CUnifyFile::kLogBox)).back(), L"The operation complete successful");
    // "Cancel" closes the tool.
    const size_t entries = app->Document()->EntryCount();
    Press(unify, CUnifyFile::kCancelButton);
    PumpMessages();
    EXPECT_EQ(app->Document()->EntryCount(), entries - 1);
}

// The tab opened on the target stays open throughout, so the unify must get its result in place
// despite that handle. The 11 bytes already there come first, followed by the 5,000 new ones.
TEST_F(ToolsTest, UnifyAppendsToATargetThatATabHoldsOpen) {
    const std::wstring target = dir.WriteFile(L"all.bin", "first piece");
    ASSERT_TRUE(app->OpenItem(target));
    PumpMessages();
    const std::string next = Pattern(5000);
    const std::wstring source = dir.WriteFile(L"next.bin", next);
    auto* unify = OpenTool<CUnifyFile>(ID_TOOLS_UNIFY);
    ASSERT_NE(unify, nullptr);
    Type(unify, CUnifyFile::kTargetBox, target);
    Type(unify, CUnifyFile::kSourceBox, source);
    Press(unify, CUnifyFile::kDoItButton);
    EXPECT_EQ(Lines(unify->Control(CUnifyFile::kLogBox)).back(), L"The operation complete successful");
    EXPECT_TRUE(ReadFileOrMissing(target) == "first piece" + next);
}

TEST_F(ToolsTest, UnifyLogsWhyItFailed) {
    const std::wstring target = dir.WriteFile(L"t.bin", "0123");
    const std::wstring source = dir.WriteFile(L"s.bin", "4567");
    const std::wstring locked = dir.WriteFile(L"r.bin", "89");
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    // Each row spoils one side: a missing source with a good target, then a good source with a
    // read-only target. The expected error therefore tells which file was at fault.
    const struct {
        std::wstring target;
        std::wstring source;
        DWORD error;
    } cases[] = {
        {target, dir.path() + L"\\gone.bin", ERROR_FILE_NOT_FOUND},
        {locked, source, ERROR_ACCESS_DENIED},
    };
    auto* unify = OpenTool<CUnifyFile>(ID_TOOLS_UNIFY);
    ASSERT_NE(unify, nullptr);
    for (const auto& c : cases) {
        Type(unify, CUnifyFile::kTargetBox, c.target);
        Type(unify, CUnifyFile::kSourceBox, c.source);
        Press(unify, CUnifyFile::kDoItButton);
        const std::vector<std::wstring> log = Lines(unify->Control(CUnifyFile::kLogBox));
        ASSERT_GE(log.size(), 2u);
        // The reason is the line just before the closing one. Counting from the end keeps this
        // right while the log grows from row to row.
        EXPECT_EQ(log[log.size() - 2], SystemErrorText(c.error)) << c.error;
        EXPECT_EQ(log.back(), L"The operation don not complete successful");
    }
    EXPECT_EQ(ReadFileOrMissing(target), "0123");
    EXPECT_EQ(ReadFileOrMissing(locked), "89");
    EXPECT_EQ(FilesIn(dir.path()).size(), 4u);  // a.bin and the three above, no file of the joining
    // Cleared before the folder is removed with the fixture, so that the deletion does not meet a
    // read-only file.
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
