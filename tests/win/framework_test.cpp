// The framework layer: profile values, the document template and command
// routing, dialogs with data exchange, the clipboard hand-over, the HTTP
// session against a loopback server and the worker thread.
#include "app.h"
#include "clipboard.h"
#include "dialog.h"
#include "fwids.h"
#include "handles.h"
#include "inet.h"
#include "system.h"
#include "test_support.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

// The profile test deletes this key's tree by a spelled-out literal at its end, so a new name has
// to be changed there as well.
constexpr wchar_t kTestCompany[] = L"TovinTest";

// ---- profile

TEST(Profile, RoundTripsValuesAndDefaults) {
    CFwApp app(L"Kiv");
    app.SetRegistryKey(kTestCompany);
    const CProfile& p = app.Profile();
    EXPECT_EQ(p.BaseKey(), L"Software\\TovinTest\\Kiv");
    // Clears what a run that stopped half way may have left, so that the reads below really meet
    // missing values. The assertion also demands success when the section does not exist yet.
    ASSERT_EQ(p.DeleteSection(L"s"), ERROR_SUCCESS);

    EXPECT_EQ(p.GetInt(L"s", L"n", 77), 77u);
    EXPECT_EQ(p.GetString(L"s", L"t", L"dflt"), L"dflt");
    EXPECT_FALSE(p.GetBinary(L"s", L"b").has_value());

    // The top bit is set, so a detour through a signed or clamped integer would show: as a signed
    // 32-bit number this is -2.
    ASSERT_EQ(p.WriteInt(L"s", L"n", 0xFFFFFFFE), ERROR_SUCCESS);
    ASSERT_EQ(p.WriteString(L"s", L"t", L"C:\\d\u00e9j\u00e0\\a.bin"), ERROR_SUCCESS);
    // A stored empty string is not a missing one: the read further down must give the empty text
    // and not its default "x".
    ASSERT_EQ(p.WriteString(L"s", L"empty", L""), ERROR_SUCCESS);
    // Zeros at both ends and in a value of odd length: code that treated the bytes as a string
    // would lose some of them.
    const uint8_t bytes[] = {0, 1, 2, 0xFF, 0};
    ASSERT_EQ(p.WriteBinary(L"s", L"b", bytes, sizeof bytes), ERROR_SUCCESS);

    EXPECT_EQ(p.GetInt(L"s", L"n", 0), 0xFFFFFFFEu);
    EXPECT_EQ(p.GetString(L"s", L"t"), L"C:\\d\u00e9j\u00e0\\a.bin");
    EXPECT_EQ(p.GetString(L"s", L"empty", L"x"), L"");
    EXPECT_EQ(*p.GetBinary(L"s", L"b"), std::vector<uint8_t>(bytes, bytes + sizeof bytes));
    // A value of another type reads as missing.
    EXPECT_EQ(p.GetInt(L"s", L"t", 5), 5u);
    // The same rule the other way round: a number is not converted to text, the default is
    // returned.
    EXPECT_EQ(p.GetString(L"s", L"n", L"d"), L"d");

    // Values are real registry values under the section's subkey.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\TovinTest\\Kiv\\s", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"n", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    RegCloseKey(key);

    ASSERT_EQ(p.DeleteSection(L"s"), ERROR_SUCCESS);
    EXPECT_EQ(p.GetInt(L"s", L"n", 3), 3u);
    // Removes the whole company tree, not just the section. A failed ASSERT returns before this
    // line, which is why the test also deletes the section at its start.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\TovinTest");
}

// ---- document template and routing

std::vector<std::string> g_log;

// Counts its initial updates and keeps the hint of each OnUpdate, so a test can tell which view
// was told what. Its name goes into the log: a view "second" that handles 101 writes "second:101".
class TestView : public CView {
public:
    explicit TestView(std::string name) : name_(std::move(name)) {}
    void OnInitialUpdate() override {
        ++initialUpdates;
        CView::OnInitialUpdate();
    }
    // The template test expects one hint of 0 for each initial update. No code in this class adds
    // those, they come from the framework's calls, so a change to the base class shows up here.
    void OnUpdate(CView*, LPARAM hint) override { hints.push_back(hint); }
    void Map(UINT id) {
        MapCommand(id, [this, id] { g_log.push_back(name_ + ":" + std::to_string(id)); });
    }
    int initialUpdates = 0;
    std::vector<LPARAM> hints;

private:
    std::string name_;
};

class TestDoc : public CDocument {
public:
    // The path is recorded before the verdict, so refused paths end up in the list too. Exactly
    // L"fail" is refused; any other string opens.
    bool OnOpenDocument(const std::wstring& path) override {
        opened.push_back(path);
        return path != L"fail";
    }
    void Map(UINT id) {
        MapCommand(id, [id] { g_log.push_back("doc:" + std::to_string(id)); });
    }
    std::vector<std::wstring> opened;
};

class TestFrame : public CFrameWnd {
public:
    // The views are plain members and live as long as the frame object. Their windows come later,
    // in OnCreateClient, once the frame has a window to be their parent.
    TestView first{"first"}, second{"second"};
    void Map(UINT id) {
        MapCommand(id, [id] { g_log.push_back("frame:" + std::to_string(id)); });
    }
    int idleUpdates = 0;
    void OnIdleUpdate() override { ++idleUpdates; }

protected:
    bool OnCreateClient(CDocument* doc) override {
        // The two halves sit side by side, x from 0 to 50 and from 50 to 100. If the first cannot
        // be created the second is not tried, and the frame is told of the failure.
        return first.CreateView(hwnd(), RECT{0, 0, 50, 50}, 1, doc) &&
               second.CreateView(hwnd(), RECT{50, 0, 100, 50}, 2, doc);
    }
};

class TestApp : public CFwApp {
public:
    TestApp() : CFwApp(L"TestApp") {
        // The template gets factories instead of objects, so it can build a fresh document and
        // frame when it needs them, as after a first open that failed.
        AddDocTemplate(std::make_unique<CSingleDocTemplate>(
            1, [] { return std::make_unique<TestDoc>(); }, [] { return std::make_unique<TestFrame>(); }));
    }
    void Map(UINT id) {
        MapCommand(id, [id] { g_log.push_back("app:" + std::to_string(id)); });
    }
    // The cast holds because the template's factory builds nothing but TestDoc; the same goes for
    // TestFrame below. A null pointer stays null, which the tests rely on when they look for a
    // missing frame.
    TestDoc* Doc() { return static_cast<TestDoc*>(DocTemplate()->Document()); }
    TestFrame* Frame() { return static_cast<TestFrame*>(MainFrame()); }
    using CFwApp::MessageLoop;
};

TEST(DocTemplate, HandsTheStringUnchangedAndUpdatesEveryViewAfterEachOpen) {
    TestApp app;
    // Unescaped this reads \\.\HDD: 1\0\-1\\\.\PhysicalDrive0. The \0 in it is a backslash and a
    // digit, not a terminator. Path clean-up would rewrite the run of three backslashes, so
    // equality proves that none took place.
    const std::wstring pseudo = L"\\\\.\\HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0";
    ASSERT_NE(app.DocTemplate()->OpenDocumentFile(pseudo.c_str(), true), nullptr);
    TestFrame* frame = app.Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(app.Doc()->opened.back(), pseudo);
    EXPECT_EQ(app.Doc()->GetPathName(), pseudo);
    EXPECT_EQ(frame->first.initialUpdates, 1);
    EXPECT_EQ(frame->second.initialUpdates, 1);
    EXPECT_TRUE(IsWindowVisible(frame->hwnd()));

    // Opens into the same document and frame: the frame pointer fetched above stays in use and is
    // compared again after the failed open.
    ASSERT_NE(app.DocTemplate()->OpenDocumentFile(L"relative.bin", true), nullptr);
    EXPECT_EQ(app.Doc()->opened.back(), L"relative.bin");  // no full-path conversion
    EXPECT_EQ(frame->first.initialUpdates, 2);             // views that already had one too
    EXPECT_EQ(frame->second.initialUpdates, 2);

    // A failed open changes nothing and sends no update.
    EXPECT_EQ(app.DocTemplate()->OpenDocumentFile(L"fail", true), nullptr);
    EXPECT_EQ(frame->first.initialUpdates, 2);
    EXPECT_EQ(app.Frame(), frame);

    // The view passed as the sender is left out, so 7 reaches only the second view. The two zeros
    // before it belong to the two successful opens; a third would mean that the failed one had
    // sent an update.
    app.Doc()->UpdateAllViews(&frame->first, 7);
    EXPECT_TRUE(frame->first.hints == std::vector<LPARAM>({0, 0}));
    EXPECT_TRUE(frame->second.hints == std::vector<LPARAM>({0, 0, 7}));
}

TEST(DocTemplate, FailedFirstOpenDestroysTheNewFrame) {
    TestApp app;
    EXPECT_EQ(app.DocTemplate()->OpenDocumentFile(L"fail", true), nullptr);
    // Either outcome passes: no frame object at all, or one whose window is gone.
    EXPECT_TRUE(!app.Frame() || !app.Frame()->hwnd());
    // The next open builds a new frame.
    ASSERT_NE(app.DocTemplate()->OpenDocumentFile(L"ok", true), nullptr);
    EXPECT_TRUE(IsWindow(app.Frame()->hwnd()));
}

TEST(DocTemplate, TitleShowsInCaption) {
    TestApp app;
    // A null path asks for a new, untitled document, so the caption is the application's name
    // alone. Once a title is set it goes in front, joined by " - ".
    ASSERT_NE(app.DocTemplate()->OpenDocumentFile(nullptr, true), nullptr);
    wchar_t caption[100];
    GetWindowTextW(app.Frame()->hwnd(), caption, 100);
    EXPECT_STREQ(caption, L"TestApp");
    app.Doc()->SetTitle(L"FILE: a.bin");
    GetWindowTextW(app.Frame()->hwnd(), caption, 100);
    EXPECT_STREQ(caption, L"FILE: a.bin - TestApp");
}

TEST(CommandRouting, ActiveViewThenDocumentThenFrameThenApplication) {
    TestApp app;
    ASSERT_NE(app.DocTemplate()->OpenDocumentFile(nullptr, true), nullptr);
    TestFrame* frame = app.Frame();
    frame->SetActiveView(&frame->second);
    frame->first.Map(100);   // not active: never reached
    // Ids 101 to 103 are each mapped at two neighbouring stops, so the log shows which one wins:
    // 101 at view and document, 102 at document and frame, 103 at frame and application. 104 is
    // left to the application.
    frame->second.Map(101);
    app.Doc()->Map(101);
    app.Doc()->Map(102);
    frame->Map(102);
    frame->Map(103);
    app.Map(103);
    app.Map(104);
    // The log is shared by the tests of this program, so each one that reads it empties it first.
    g_log.clear();
    // SendMessageW returns after the handler has run, so the log is complete when the loop ends.
    // 100 leaves no entry, since only the inactive view maps it.
    for (UINT id = 100; id <= 104; ++id) SendMessageW(frame->hwnd(), WM_COMMAND, id, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"second:101", "doc:102", "frame:103", "app:104"}));

    // Update handlers: a handled command is enabled, one nobody handles is disabled.
    HMENU menu = CreatePopupMenu();
    for (UINT id = 100; id <= 104; ++id) AppendMenuW(menu, MF_STRING, id, L"item");
    // This is the message Windows sends before it shows a popup menu. Sent by hand, it runs the
    // update pass without opening a menu that would wait for a user.
    SendMessageW(frame->hwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    // The item at position i carries id 100 + i, so positions 1 to 4 are the commands 101 to 104
    // that somebody handles, and position 0 is the one nobody does.
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED) << i;
    // The menu belongs to no window, so nothing else would free it.
    DestroyMenu(menu);
}

// Handles command 200 and describes its state from two public fields. The fields are read at every
// update, so a test changes the command's state by assigning them, with no further call.
class UpdatingView : public TestView {
public:
    UpdatingView() : TestView("u") {
        MapCommand(200, [this] {
            // Calling an empty std::function throws, and the tests that look only at the menu set
            // no action.
            if (run) run();
        });
        MapUpdate(200, [this](CCmdUI& ui) {
            ui.Enable(enable);
            ui.SetCheck(check);
        });
    }
    void OnRun(std::function<void()> f) { run = std::move(f); }
    // Starts disabled but checked: the two states are independent, and a mix-up between them would
    // show at once.
    bool enable = false;
    int check = 1;
    std::function<void()> run;
};

TEST(CommandRouting, UpdateHandlersSetEnableAndCheck) {
    TestApp app;
    ASSERT_NE(app.DocTemplate()->OpenDocumentFile(nullptr, true), nullptr);
    UpdatingView view;
    // A third view beside the frame's own two. It is declared after the application and so is
    // destroyed before it.
    ASSERT_TRUE(view.CreateView(app.Frame()->hwnd(), RECT{0, 0, 10, 10}, 3, app.Doc()));
    app.Frame()->SetActiveView(&view);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 200, L"item");
    app.Frame()->UpdateMenuItems(menu);
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED);
    // Both fields flip, so the second pass has to clear the grey and the check mark that the first
    // one set, not merely add flags.
    view.enable = true;
    view.check = 0;
    app.Frame()->UpdateMenuItems(menu);
    EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED);
    DestroyMenu(menu);
    view.DestroyWindow();
    EXPECT_EQ(app.Frame()->GetActiveView(), nullptr);  // a destroyed view is no longer active
    // The frame's own two views remain: destroying the window also took the third one off the
    // document's list.
    EXPECT_EQ(app.Doc()->Views().size(), 2u);
}

TEST(Accelerators, OnlyEnabledCommandsTakeTheirKeys) {
    TestApp app;
    ASSERT_NE(app.DocTemplate()->OpenDocumentFile(nullptr, true), nullptr);
    UpdatingView view;
    ASSERT_TRUE(view.CreateView(app.Frame()->hwnd(), RECT{0, 0, 10, 10}, 3, app.Doc()));
    app.Frame()->SetActiveView(&view);
    int ran = 0;
    view.OnRun([&] { ++ran; });
    // Builds the message as the queue would deliver it to the view and returns whether it was
    // taken as an accelerator. Nothing is dispatched, so a refused key has no effect here.
    auto key = [&](UINT message, WPARAM code) {
        MSG msg{view.hwnd(), message, code, 0};
        return app.Frame()->TranslateAccelerators(msg);
    };
    // Disabled: the key goes on to the window that has the focus.
    EXPECT_FALSE(key(WM_KEYDOWN, VK_DELETE));
    EXPECT_EQ(ran, 0);
    view.enable = true;
    EXPECT_TRUE(key(WM_KEYDOWN, VK_DELETE));
    EXPECT_EQ(ran, 1);
    // Modifiers must match: Shift+Delete is another command, which nobody takes.
    BYTE keys[256] = {};
    ASSERT_TRUE(GetKeyboardState(keys));
    // In this table the high bit of an entry means that the key is down.
    keys[VK_SHIFT] = 0x80;  // the thread's key state, as the message that carried the key left it
    SetKeyboardState(keys);
    // The result is kept and checked only after Shift has been released again, so that the later
    // keys of this test do not start with it held down.
    const bool shifted = key(WM_KEYDOWN, VK_DELETE);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    EXPECT_FALSE(shifted);
    EXPECT_EQ(ran, 1);
    // A character accelerator matches the character typed, not the key.
    g_log.clear();
    app.Frame()->Map(201);
    EXPECT_FALSE(key(WM_KEYDOWN, VK_OEM_COMMA));
    // On a US keyboard '<' is typed with the comma key, but elsewhere it sits on other keys. The
    // key press alone is therefore refused, and the WM_CHAR that carries the character runs 201 at
    // the frame.
    EXPECT_TRUE(key(WM_CHAR, L'<'));
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame:201"}));
    view.DestroyWindow();
}

TEST(MessageLoop, RunsIdleUpdatesAndEndsOnQuit) {
    TestApp app;
    ASSERT_NE(app.DocTemplate()->OpenDocumentFile(nullptr, true), nullptr);
    // Drains what creating the windows left in the queue, so that the idle count starts from a
    // quiet state.
    PumpMessages();
    app.Frame()->idleUpdates = 0;
    // Idle work runs once the queue is empty, before the timer ends the loop.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(5); });
    // The loop returns the exit code given to PostQuitMessage. The timer has no window, so its
    // callback runs only if the loop dispatches messages with a null window too.
    EXPECT_EQ(app.MessageLoop(), 5);
    // A timer without a window is known by the id SetTimer returned, and it would keep firing
    // every 50 ms in later tests.
    KillTimer(nullptr, timer);
    EXPECT_GE(app.Frame()->idleUpdates, 1);
}

TEST(CommandLine, ItemAndSwitches) {
    // The quotes hold the path together across its space and are not part of the item.
    auto a = CFwApp::ParseCommandLine(L"\"C:\\My Files\\a.bin\"");
    EXPECT_EQ(a.item, L"C:\\My Files\\a.bin");
    EXPECT_FALSE(a.embedding);
    // COM passes this switch when it starts a program as an automation server. It must set the
    // flag and not be taken for a file name.
    auto b = CFwApp::ParseCommandLine(L"/Embedding");
    EXPECT_TRUE(b.item.empty());
    EXPECT_TRUE(b.embedding);
    // The quoted form of the device string from the template test. Backslashes in it are not
    // escapes: the run of three must come out as three.
    auto c = CFwApp::ParseCommandLine(L"\"\\\\.\\HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0\"");
    EXPECT_EQ(c.item, L"\\\\.\\HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0");
    EXPECT_TRUE(CFwApp::ParseCommandLine(L"").item.empty());
}

// ---- dialogs

class ExchangeDialog : public CDialog {
public:
    // Template 300 has to contain the text fields 1001 and 1002 and the check box 1003.
    // ThrowingDialog uses the same template.
    ExchangeDialog() : CDialog(300, nullptr) {}
    std::wstring text = L"start";
    int number = 5;
    int check = 1;
    std::wstring typedText, typedNumber;
    bool typeThenOk = true;

protected:
    // The one function serves both directions: it fills the controls when the dialog opens and
    // reads them back on OK.
    void DoDataExchange(CDataExchange& dx) override {
        DDX_Text(dx, 1001, text);
        DDX_Text(dx, 1002, number);
        DDX_Check(dx, 1003, check);
    }
    bool OnInitDialog() override {
        // Must come first, as it copies the members into the controls. What the controls show is
        // then noted, and only after that overwritten with the text a user would have typed.
        CDialog::OnInitDialog();
        wchar_t buffer[64];
        GetDlgItemTextW(hwnd(), 1001, buffer, 64);
        shownText = buffer;
        GetDlgItemTextW(hwnd(), 1002, buffer, 64);
        shownNumber = buffer;
        shownCheck = int(IsDlgButtonChecked(hwnd(), 1003));
        SetDlgItemTextW(hwnd(), 1001, typedText.c_str());
        SetDlgItemTextW(hwnd(), 1002, typedNumber.c_str());
        CheckDlgButton(hwnd(), 1003, BST_UNCHECKED);
        // Posted and not sent, so that the button press is handled after initialization has
        // finished and the dialog is running.
        PostMessageW(hwnd(), WM_COMMAND, typeThenOk ? IDOK : IDCANCEL, 0);
        return true;
    }
    void OnOK() override {
        ++okPresses;
        // When the input is refused nobody is there to correct it, and DoModal would not return.
        // The Cancel posted below ends the dialog; the counter keeps that to the first press.
        CDialog::OnOK();
        // A failed validation keeps the dialog open: give up with Cancel.
        if (okPresses == 1 && IsWindow(hwnd())) PostMessageW(hwnd(), WM_COMMAND, IDCANCEL, 0);
    }

public:
    std::wstring shownText, shownNumber;
    // Not a value a button state can have, so a dialog that never reached OnInitDialog is told
    // from an unchecked box.
    int shownCheck = -1;
    int okPresses = 0;
};

TEST(Dialog, ExchangesDataOnOpenAndOnOk) {
    ExchangeDialog dialog;
    dialog.typedText = L"typed";
    // Blanks around the number are allowed, and so is a sign: the member becomes -42.
    dialog.typedNumber = L" -42 ";
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.shownText, L"start");
    EXPECT_EQ(dialog.shownNumber, L"5");
    EXPECT_EQ(dialog.shownCheck, 1);
    EXPECT_EQ(dialog.text, L"typed");
    EXPECT_EQ(dialog.number, -42);
    // The box was shown checked and cleared by OnInitDialog, so 0 proves that the state was read
    // back.
    EXPECT_EQ(dialog.check, 0);
}

TEST(Dialog, InvalidNumberKeepsDialogOpenAndMembersUnchanged) {
    MessageBoxRecorder boxes;
    ExchangeDialog dialog;
    dialog.typedText = L"typed";
    // Starts with valid digits: a conversion that stops at the first bad character would accept it
    // as 12. The whole text has to be a number.
    dialog.typedNumber = L"12x";
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], L"Please enter an integer.");
    EXPECT_EQ(dialog.number, 5);
}

TEST(Dialog, CancelExchangesNothing) {
    ExchangeDialog dialog;
    dialog.typeThenOk = false;
    dialog.typedText = L"typed";
    dialog.typedNumber = L"1";
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The field already held "typed" when Cancel arrived, so this shows that the controls were not
    // read back.
    EXPECT_EQ(dialog.text, L"start");
}

TEST(Dialog, MissingTemplateFails) {
    CDialog dialog(9999, nullptr);
    // -1 means that the dialog could not be run, as with the system's own DialogBox functions, and
    // differs from each button id.
    EXPECT_EQ(dialog.DoModal(), -1);
}

// ---- nothing throws into the system's dispatcher

// Throws from the handlers a test names by message.
class ThrowingWnd : public CWnd {
public:
    // Read while WM_CREATE is handled, that is inside Create, so it has to be set before that
    // call.
    bool failCreate = false;
    int handled = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_CREATE && failCreate) throw std::bad_alloc();
        // WM_APP fails for lack of memory and WM_APP + 1 with another standard exception, as the
        // two are reported differently. WM_APP + 2 succeeds, with 42 as an answer that no default
        // handling would give.
        if (msg == WM_APP) throw std::bad_alloc();
        if (msg == WM_APP + 1) throw std::runtime_error("a handler failed");
        if (msg == WM_APP + 2) {
            ++handled;
            return 42;
        }
        return CWnd::WindowProc(msg, wp, lp);
    }
};

TEST(Window, AHandlersExceptionEndsItsMessageOnly) {
    MessageBoxRecorder boxes;
    ThrowingWnd window;
    ASSERT_TRUE(window.Create(0, nullptr, L"throwing", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0));
    // The exception does not reach this caller: a message whose handler threw is answered with 0.
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_APP, 0, 0), 0);
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_APP + 1, 0, 0), 0);
    PostMessageW(window.hwnd(), WM_APP, 0, 0);  // through the message loop's dispatch too
    // Posted messages keep their order, so this one is handled after the throw before it. The
    // count of 1 below shows that the loop survived.
    PostMessageW(window.hwnd(), WM_APP + 2, 0, 0);
    PumpMessages();
    EXPECT_EQ(window.handled, 1);
    EXPECT_EQ(SendMessageW(window.hwnd(), WM_APP + 2, 0, 0), 42);  // the window goes on
    window.DestroyWindow();
    // Each failure was told, running out of memory with the system's text for it.
    ASSERT_EQ(boxes.texts.size(), 3u);
    // The reports come in the order of the failures: the two sent messages first, then the posted
    // one. Out of memory keeps its own error code, any other exception becomes
    // ERROR_INTERNAL_ERROR.
    EXPECT_EQ(boxes.texts[0], SystemErrorText(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(boxes.texts[1], SystemErrorText(ERROR_INTERNAL_ERROR));
    EXPECT_EQ(boxes.texts[2], SystemErrorText(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(boxes.types[0] & MB_ICONERROR);
    // Starts the count afresh, so that the single report expected below belongs to the failed
    // creation.
    boxes.texts.clear();

    ThrowingWnd failing;  // a creation that fails leaves no window behind
    failing.failCreate = true;
    EXPECT_FALSE(failing.Create(0, nullptr, L"failing", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0));
    EXPECT_EQ(failing.hwnd(), nullptr);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], SystemErrorText(ERROR_NOT_ENOUGH_MEMORY));
}

class ThrowingDialog : public CDialog {
public:
    explicit ThrowingDialog(bool failInit) : CDialog(300, nullptr), failInit_(failInit) {}
    int failures = 0;

protected:
    bool OnInitDialog() override {
        if (failInit_) throw std::bad_alloc();
        // The click is handled first and throws; the Cancel queued behind it closes the dialog
        // only if the dialog still runs after that.
        PostMessageW(hwnd(), WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0);
        PostMessageW(hwnd(), WM_COMMAND, IDCANCEL, 0);
        return true;
    }
    bool OnCommand(UINT id, UINT, HWND) override {
        // False leaves the command to the dialog's default handling. Without that the Cancel would
        // be swallowed and DoModal would not return.
        if (id != 1003) return false;
        ++failures;
        throw std::runtime_error("a command failed");
    }

private:
    bool failInit_;
};

TEST(Dialog, ExceptionsStayInsideTheDialog) {
    MessageBoxRecorder boxes;
    ThrowingDialog failing(true);
    EXPECT_EQ(failing.DoModal(), -1);  // could not be set up: closed, not shown half made
    ThrowingDialog working(false);
    EXPECT_EQ(working.DoModal(), IDCANCEL);  // a failed command leaves the dialog running
    EXPECT_EQ(working.failures, 1);
    ASSERT_EQ(boxes.texts.size(), 2u);  // neither failure passed in silence
    EXPECT_EQ(boxes.texts[0], SystemErrorText(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(boxes.texts[1], SystemErrorText(ERROR_INTERNAL_ERROR));
}

TEST(SystemErrorText, OneHelperForSystemAndWinInetCodes) {
    const struct {
        DWORD code;
        bool wininet;
    } cases[] = {{ERROR_FILE_NOT_FOUND, false}, {ERROR_ACCESS_DENIED, false}, {ERROR_FILE_NOT_FOUND, true},
                 {ERROR_INTERNET_CANNOT_CONNECT, true}, {ERROR_INTERNET_NAME_NOT_RESOLVED, true}};
    // WinInet's own codes have no text in the system's table, so the library itself serves as the
    // source of their messages.
    HMODULE wininet = LoadLibraryW(L"wininet.dll");
    ASSERT_NE(wininet, nullptr);
    for (const auto& c : cases) {
        // The system codes are looked up with and without the library. A text that starts with
        // "Error " is the fallback for an unknown code, so none of these may give it.
        const std::wstring text = SystemErrorText(c.code, c.wininet ? wininet : nullptr);
        EXPECT_FALSE(text.empty()) << c.code;
        // The system's messages end in a line break, which has to be cut off before the text is
        // shown.
        EXPECT_NE(text.back(), L'\n') << c.code;
        // Codes of their own are found in the library, the system's everywhere.
        EXPECT_EQ(text.rfind(L"Error ", 0), std::wstring::npos) << c.code << ": " << Narrow(text);
    }
    // Naming the library only adds a place to look: a system code gives the same text either way.
    EXPECT_EQ(SystemErrorText(ERROR_FILE_NOT_FOUND, wininet), SystemErrorText(ERROR_FILE_NOT_FOUND));
    // Bit 29 marks codes reserved for applications, so the system has no text for this one.
    // 0x2FFFFFFF is 805306367 in decimal.
    EXPECT_EQ(SystemErrorText(0x2FFFFFFF), L"Error 805306367.");
}

// ---- clipboard

// ---- owned handles and the system's shared services

bool HandleIsOpen(HANDLE h) {
    DWORD flags = 0;
    // The query fails for a closed handle. The system may give the same value to a new handle, so
    // the answer counts only if it is asked for before another one is opened.
    return GetHandleInformation(h, &flags) != 0;
}

TEST(Handles, OwnersCloseOnceAndHandOverOnMove) {
    // An event is a cheap object to own. The plain handle value is kept so that it can be asked
    // about after its owner is gone.
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        CHandle owner(raw);
        CHandle moved(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(moved.Get(), raw);
        EXPECT_TRUE(HandleIsOpen(raw));
        CHandle other(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        // Noted beforehand, because after the assignment the owner no longer knows the handle it
        // closed.
        const HANDLE replaced = other.Get();
        other = std::move(moved);  // the handle it held is closed, the moved one kept
        EXPECT_FALSE(HandleIsOpen(replaced));
        EXPECT_TRUE(HandleIsOpen(raw));
    }
    // The block's end destroyed three owners, but only `other` still held a handle; the two that
    // were moved from had nothing left to close.
    EXPECT_FALSE(HandleIsOpen(raw));
    // A failed CreateFileW answers INVALID_HANDLE_VALUE: an empty owner.
    CHandle missing(CreateFileW(L"Z:\\no such folder\\none", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(missing);
    CHandle released(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const HANDLE kept = released.Release();
    // After Release the owner is empty, so Reset has nothing to close and the handle stays open.
    // From there on the test must close it itself.
    released.Reset();
    EXPECT_TRUE(HandleIsOpen(kept));
    CloseHandle(kept);
}

TEST(Handles, ASelectionIsUndoneBeforeItsObjectGoes) {
    CWindowDC screen(nullptr);
    ASSERT_TRUE(screen);
    CMemoryDC memory(CreateCompatibleDC(screen.Get()));
    ASSERT_TRUE(memory);
    const HGDIOBJ before = GetCurrentObject(memory.Get(), OBJ_FONT);
    {
        CFontHandle font(CreateFontW(20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial"));
        ASSERT_TRUE(font);
        // Declared after the font, so it is destroyed before it and puts the old font back first.
        // In the other order the font would be deleted while the device context still used it.
        CSelectObject selected(memory.Get(), font.Get());
        EXPECT_EQ(GetCurrentObject(memory.Get(), OBJ_FONT), font.Get());
    }
    EXPECT_EQ(GetCurrentObject(memory.Get(), OBJ_FONT), before);
}

TEST(System, WindowTextAndSnapshotsOfThisProcess) {
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    // Longer than a usual fixed buffer: the text must be read at its real length and not cut.
    const std::wstring longText(5000, L'x');
    SetWindowTextW(edit, longText.c_str());
    EXPECT_EQ(WindowText(edit), longText);
    DestroyWindow(edit);
    EXPECT_EQ(WindowText(nullptr), L"");

    std::vector<ProcessEntry> processes;
    ASSERT_EQ(OpenableProcesses(processes), 0u);
    const auto self = std::find_if(processes.begin(), processes.end(),
                                   [](const ProcessEntry& p) { return p.id == GetCurrentProcessId(); });
    ASSERT_NE(self, processes.end());
    EXPECT_GE(self->threads, 1u);
    std::vector<ModuleEntry> modules;
    ASSERT_EQ(ProcessModules(GetCurrentProcessId(), modules), 0u);
    ASSERT_FALSE(modules.empty());
    // The program itself comes first, at the base the loader gave it.
    EXPECT_EQ(modules[0].base, reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr)));
    // This is the file name of the test program, so renaming the build target breaks the test.
    EXPECT_EQ(modules[0].name, L"win_framework_tests.exe");
    EXPECT_NE(ProcessModules(0xFFFFFFF0u, modules), 0u);  // no such process: the system's error
}

TEST(Clipboard, HandsTheBlockToTheSystem) {
    // The size of the array includes the terminating zero, which CF_TEXT needs to mark the end of
    // the text.
    const char text[] = "0A 1B 2C";
    // The clipboard accepts only movable memory. Such a block is reached through GlobalLock, not
    // through the handle itself.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    ASSERT_NE(block, nullptr);
    memcpy(GlobalLock(block), text, sizeof text);
    GlobalUnlock(block);
    {
        CClipboardSource source;
        source.CacheGlobalData(CF_TEXT, block);
        ASSERT_EQ(source.SetClipboard(nullptr), 0u);
    }  // the source no longer owns the block: it must survive
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle still belongs to the clipboard, so the test unlocks it but does not free it.
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), text);
    GlobalUnlock(data);
    CloseClipboard();

    CClipboardSource empty;
    // With nothing cached there is nothing to hand over, and that is reported as an error, not as
    // success.
    EXPECT_EQ(empty.SetClipboard(nullptr), DWORD(ERROR_INVALID_PARAMETER));
}

// ---- HTTP

// A one-shot HTTP server on loopback that records the request line.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string response) : response_(std::move(response)) {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is 0, so the system picks a free one; getsockname then reports
        // which. Tests that run side by side do not collide on a fixed number.
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        int len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(listener_, 1);
        // Started last, when the socket already listens and the members that Serve uses are set. A
        // client can connect from here on, even before the thread reaches accept.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        // If no client ever came, the thread still waits in accept. Closing the socket makes that
        // call fail, so the join below can return; the other way round it would wait forever.
        closesocket(listener_);
        thread_.join();
        WSACleanup();
    }
    INTERNET_PORT port() const { return port_; }
    std::string requestLine;

private:
    void Serve() {
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        std::string request;
        char buffer[1024];
        // A request may arrive in several pieces, so reading goes on to the blank line that ends
        // the headers, or until the client closes or fails.
        while (request.find("\r\n\r\n") == std::string::npos) {
            int got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, size_t(got));
        }
        // Stored before the response goes out, so a test that has received its answer finds the
        // line here. If nothing arrived it is empty.
        requestLine = request.substr(0, request.find("\r\n"));
        send(client, response_.data(), int(response_.size()), 0);
        shutdown(client, SD_BOTH);
        closesocket(client);
    }
    std::string response_;
    SOCKET listener_;
    INTERNET_PORT port_ = 0;
    std::thread thread_;
};

TEST(Internet, GetReadsStatusAndBody) {
    LoopbackServer server("HTTP/1.0 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    CInternetSession session(L"KivTest");
    CHttpConnection connection = session.Connect(L"127.0.0.1", server.port());
    // The query is already escaped. The request line compared at the end shows that %20 was
    // neither decoded nor escaped a second time.
    CHttpRequest request = connection.OpenGet(L"/report?id=1&m=a%20b");
    EXPECT_EQ(request.Context(), DWORD_PTR(1));
    request.Send();
    EXPECT_EQ(request.StatusCode(), 200u);
    EXPECT_EQ(request.ReadAll(), "ok");
    // Closed from the inside out: the request, the connection it came from, then the session.
    request.Close();
    connection.Close();
    session.Close();
    EXPECT_EQ(server.requestLine, "GET /report?id=1&m=a%20b HTTP/1.1");
}

TEST(Internet, NotFoundIsAStatusNotAnError) {
    LoopbackServer server("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    CInternetSession session(L"KivTest");
    CHttpConnection connection = session.Connect(L"127.0.0.1", server.port());
    CHttpRequest request = connection.OpenGet(L"/x");
    // Must not throw: the exchange itself worked, and what the server thinks of the path is told
    // by StatusCode.
    request.Send();
    EXPECT_EQ(request.StatusCode(), 404u);
}

TEST(Internet, FailureThrowsOneErrorTypeWithAMessage) {
    INTERNET_PORT closedPort;
    {
        // The port is known to be closed later because this server held it and gives it up at the
        // end of the block. How the request in here ends does not matter, so its error is dropped.
        LoopbackServer server("");  // learn a free port, then let it close
        closedPort = server.port();
        CInternetSession session(L"KivTest");
        try {
            CHttpRequest r = session.Connect(L"127.0.0.1", server.port()).OpenGet(L"/");
            r.Send();  // consumes the one accept
        } catch (const CInternetError&) {
        }
    }
    CInternetSession session(L"KivTest");
    try {
        CHttpRequest request = session.Connect(L"127.0.0.1", closedPort).OpenGet(L"/");
        request.Send();
        // Reached only when Send did not throw. FAIL records the failure and returns, so the
        // handler below does not see it.
        FAIL() << "sending to a closed port succeeded";
    } catch (const CInternetError& error) {
        EXPECT_NE(error.code(), 0u);
        EXPECT_FALSE(error.message().empty());
    }
}

// ---- worker

constexpr UINT kAskMessage = WM_APP + 1;
// Both numbers lie at WM_APP or above, the range MessageWindow passes to its handler; lower ones
// go to the default procedure.
constexpr UINT kDoneMessage = WM_APP + 2;

// A message-only window of the test thread that hands what it gets to a
// handler, with whether it was sent from another thread.
class MessageWindow {
public:
    using Handler = std::function<void(UINT msg, WPARAM wp, bool sent)>;
    explicit MessageWindow(Handler handler) : handler_(std::move(handler)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KivWorkerTestWindow";
        RegisterClassW(&wc);  // fails harmlessly when already registered
        // Under HWND_MESSAGE the window is invisible and gets no broadcasts, so the handler sees
        // just what is addressed to it. The thread that creates it must also pump its messages.
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        // Set after the creation, so the messages sent during it find no object and take the
        // default path.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~MessageWindow() { DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }

    // Runs the test thread's messages until `until` holds.
    static void PumpUntil(const std::function<bool()>& until) {
        while (!until()) {
            // Sleeps until something arrives for this thread. The condition is tested again only
            // after that, so whatever makes it true must come with a message.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
            PumpMessages();
        }
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && msg >= WM_APP) {
            // InSendMessage is true only for a message sent from another thread, which would keep
            // that thread waiting. A posted message gives false.
            self->handler_(msg, wp, InSendMessage() != FALSE);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    Handler handler_;
    HWND hwnd_ = nullptr;
};

TEST(Worker, StopsAfterTheBlockInHand) {
    MessageWindow window([](UINT, WPARAM, bool) {});
    CHandle inBlock(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    // Manual reset: once set it stays set, so a second block would run straight through and raise
    // the count instead of hanging the test.
    CHandle finishBlock(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<int> blocks{0};
    CWorker worker;
    ASSERT_TRUE(worker.Start(window.hwnd(), [&](CWorker::Context& context) {
        while (!context.Stopped()) {
            SetEvent(inBlock.Get());
            WaitForSingleObject(finishBlock.Get(), INFINITE);  // a block that cannot be cut short
            ++blocks;
        }
    }));
    EXPECT_FALSE(worker.Start(window.hwnd(), [](CWorker::Context&) {}));  // one job at a time
    // Makes sure that the job is in the middle of its block before the stop is asked for.
    ASSERT_EQ(WaitForSingleObject(inBlock.Get(), INFINITE), WAIT_OBJECT_0);
    // Only asks and does not wait. If it waited for the job it would never return, as the event
    // that lets the block finish is set on the next line.
    worker.Stop();
    SetEvent(finishBlock.Get());
    worker.Join();
    EXPECT_EQ(blocks.load(), 1);
    EXPECT_FALSE(worker.Joinable());
    EXPECT_FALSE(worker.Failed());
}

TEST(Worker, DestructorStopsAndJoinsItsJob) {
    MessageWindow window([](UINT, WPARAM, bool) {});
    // Declared outside the block, because it is written by the job and read after the worker has
    // been destroyed.
    std::atomic<bool> ended{false};
    {
        CWorker worker;
        ASSERT_TRUE(worker.Start(window.hwnd(), [&](CWorker::Context& context) {
            // The job itself offers no other way out, so the test gets past the block only if the
            // destructor signals the stop.
            WaitForSingleObject(context.StopEvent(), INFINITE);
            ended = true;
        }));
    }
    EXPECT_TRUE(ended.load());
}

TEST(Worker, AJobThatThrowsEndsAndSaysSo) {
    MessageWindow window([](UINT, WPARAM, bool) {});
    CWorker worker;
    ASSERT_TRUE(worker.Start(window.hwnd(), [](CWorker::Context&) { throw std::bad_alloc(); }));
    worker.Join();
    // Read after the join, when the job has surely ended. The exception stayed in the worker's
    // thread and is left behind as this flag.
    EXPECT_TRUE(worker.Failed());
    // The worker serves another job after the join.
    ASSERT_TRUE(worker.Start(window.hwnd(), [](CWorker::Context&) {}));
    worker.Join();
    EXPECT_FALSE(worker.Failed());
}

TEST(Worker, AsksByAPostedMessageAndWaitsForTheAnswer) {
    CWorker worker;
    bool sent = false, done = false;
    DWORD handlerThread = 0;
    std::optional<std::wstring> seen, afterAnswer;
    WPARAM asked = 0;
    MessageWindow window([&](UINT msg, WPARAM wp, bool wasSent) {
        sent = sent || wasSent;
        handlerThread = GetCurrentThreadId();
        if (msg == kAskMessage) {
            asked = wp;
            seen = worker.Question(wp);
            // A wrong or missing text is answered with IDNO, which fails the check of the job's
            // result further down.
            worker.Answer(wp, seen == L"Replace?" ? IDYES : IDNO);
            afterAnswer = worker.Question(wp);
            worker.Answer(wp, IDNO);  // a second answer changes nothing
        } else if (msg == kDoneMessage) {
            done = true;
        }
    });
    std::optional<LRESULT> answer;
    ASSERT_TRUE(worker.Start(window.hwnd(), [&](CWorker::Context& context) {
        answer = context.Ask(kAskMessage, L"Replace?");
        context.Post(kDoneMessage);
    }));
    // The question needs this thread to serve its messages. Joining straight away would leave the
    // job waiting for an answer that could not come.
    MessageWindow::PumpUntil([&] { return done; });
    worker.Join();
    // Written by the job's thread without a lock, so it may be read only after the join.
    EXPECT_EQ(answer, std::optional<LRESULT>(IDYES));
    EXPECT_EQ(seen, std::optional<std::wstring>(L"Replace?"));
    EXPECT_FALSE(afterAnswer.has_value());
    EXPECT_FALSE(worker.Question(asked).has_value());
    // Were the question sent instead of posted, the job would be stuck inside SendMessage, where a
    // stop could not reach it.
    EXPECT_FALSE(sent);
    EXPECT_EQ(handlerThread, GetCurrentThreadId());
}

TEST(Worker, StopEndsAWaitForAnAnswer) {
    CWorker worker;
    WPARAM asked = 0;
    bool doneArrived = false;
    MessageWindow window([&](UINT msg, WPARAM wp, bool) {
        if (msg == kAskMessage) asked = wp;  // never answered
        if (msg == kDoneMessage) doneArrived = true;
    });
    // Starts with a value so that the empty result expected below can only come from Ask. For the
    // same reason `posted` starts as true.
    std::optional<LRESULT> answer = 0;
    std::atomic<bool> posted{true};
    ASSERT_TRUE(worker.Start(window.hwnd(), [&](CWorker::Context& context) {
        answer = context.Ask(kAskMessage, L"Replace?");
        posted = context.Post(kDoneMessage);
        // Once stopped, a question is not even asked.
        if (context.Ask(kAskMessage, L"Again?")) answer = 1;
    }));
    // Waits until the question has been delivered, so that the stop meets a job that is already
    // waiting. Zero stands for not asked yet.
    MessageWindow::PumpUntil([&] { return asked != 0; });
    EXPECT_EQ(worker.Question(asked), std::optional<std::wstring>(L"Replace?"));
    worker.Stop();
    worker.Join();  // no message is served meanwhile
    EXPECT_FALSE(answer.has_value());
    EXPECT_FALSE(posted.load());
    EXPECT_FALSE(worker.Question(asked).has_value());
    worker.Answer(asked, IDYES);  // too late: ignored
    // A message wrongly posted after the stop would still be in the queue. Serving it now makes
    // the last check mean something.
    PumpMessages();
    EXPECT_FALSE(doneArrived);
}

}  // namespace
