// Tip of the Day and Customize Colors, shown by the real application and
// operated from a thread timer while their modal loops run, under Wine.
#include "apprunner.h"
#include "colorchoice.h"
#include "colorsdlg.h"
#include "dialogscript.h"
#include "kivapp.h"
#include "mainfrm.h"
#include "png.h"
#include "resource.h"
#include "test_support.h"
#include "tipdlg.h"
#include "tips.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

namespace {

// Every test of this program starts the application; none but those below
// wants a modal tip at each start.
[[maybe_unused]] const bool kNoStartupTip = [] {
    // The lambda runs while the program's globals are initialized, so the flag is already off when
    // the first SetUp starts the application. It returns a value only because the constant needs
    // an initializer.
    CKivApp::startupTip = false;
    return true;
}();

using Step = DialogScript::Step;

// Runs `open`, which shows a modal dialog, with the steps acting on it; the
// number of steps that found no window.
size_t RunModal(std::vector<Step> steps, const std::function<void()>& open) {
    // The script must exist before `open` is called: its constructor sets the timer, and `open`
    // does not return until the modal loop that serves this timer has ended. A result of 0 means
    // each step got its window; with one step and no dialog the result is 1 - 0 = 1.
    DialogScript script(std::move(steps));
    open();
    return script.size() - script.done();
}

// Leaves a picture of the dialog with the tests' artifacts.
void SaveArtifact(HWND dlg, const wchar_t* name) {
    // Paints what is still invalid first, so the picture shows the current state of the dialog.
    UpdateWindow(dlg);
    EXPECT_TRUE(SaveWindowPng(dlg, ArtifactPath(name)));
}

// Binary mode keeps "\r\n" as two bytes, so offsets into the result equal offsets in the file. A
// file that cannot be opened gives an empty string.
std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Default passed to GetInt, so a missing value can be told from a stored 0. No colour can equal
// it, since RGB leaves the top byte 0.
constexpr uint32_t kAbsent = 0xDEADBEEF;

// Gives each test an application started on an empty registry tree, so a value found there
// afterwards was written during that test. Start and Stop stand apart from SetUp and TearDown
// because one test restarts the application midway.
class DialogsTest : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
        Start();
    }

    void TearDown() override { Stop(); }

    // ASSERT_TRUE returns from the function it stands in, which must return void. When it fails
    // inside SetUp, the test body is skipped.
    void Start() { ASSERT_TRUE(StartApp(app, L"")); }
    void Stop() { StopApp(app); }

    HWND Frame() const { return app->MainFrame()->hwnd(); }
    // Sent, not posted: the call returns only once the command has been handled, which for a
    // dialog command means after its modal loop. RunModal relies on this.
    void Command(UINT id) { SendMessageW(Frame(), WM_COMMAND, id, 0); }

    CProfile Profile() const { return CProfile(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv"); }
    uint32_t Stored(const wchar_t* section, const wchar_t* name) const { return Profile().GetInt(section, name, kAbsent); }

    // A tips file made at the given time: its creation time is what tells one
    // tips file from another (Wine keeps it with the write time).
    std::wstring WriteTips(const std::string& contents, WORD year) const {
        std::wstring path = dir.WriteFile(L"tips.txt", contents);
        // Noon on the first of January; the third field, the day of the week, is ignored by the
        // conversion. Only the year tells one test file from another.
        SYSTEMTIME when{year, 1, 0, 1, 12, 0, 0, 0};
        FILETIME time{};
        SystemTimeToFileTime(&when, &time);
        HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(SetFileTime(file, &time, nullptr, &time));
        CloseHandle(file);
        return path;
    }

    std::unique_ptr<CKivApp> app;
    TempDir dir;
};

// ---- Tip of the Day

const std::string kTips = "; tips of a test\n\nfirst\n second is no tip\n\tnor this\nsecond\r\n;\nthird";
// The first 16 characters, their newline and the empty line put "first" at byte 18, so this is 18
// + 6 = 24, the start of the line after it. Lines that are empty or begin with a semicolon, space
// or tab are not tips.
const uint32_t kAfterFirst = uint32_t(kTips.find("first\n") + 6);

TEST_F(DialogsTest, TipsRunThroughTheFileAndWrapAfterTheLastTip) {
    const std::wstring path = WriteTips(kTips, 2001);
    std::vector<std::wstring> shown;
    bool checked = false, nextEnabled = false;
    LOGFONTW font{};
    size_t left = RunModal({{L"Tip of the Day", [&](HWND dlg) {
                                 checked = IsDlgButtonChecked(dlg, IDC_TIP_STARTUP) == BST_CHECKED;
                                 nextEnabled = IsWindowEnabled(GetDlgItem(dlg, IDC_TIP_NEXT));
                                 // The font's description is copied while the dialog is open,
                                 // because its controls can no longer be asked once DoModal has
                                 // returned.
                                 auto hfont = reinterpret_cast<HFONT>(SendDlgItemMessageW(dlg, IDC_TIP_TEXT, WM_GETFONT, 0, 0));
                                 GetObjectW(hfont, sizeof font, &font);
                                 shown.push_back(DialogScript::Text(dlg, IDC_TIP_TEXT));
                                 SaveArtifact(dlg, L"tipdlg.png");
                                 // The dialog opens on "first"; three clicks lead to "second", to
                                 // "third", which has no newline after it, and round to "first"
                                 // again.
                                 for (int i = 0; i < 3; ++i) {
                                     DialogScript::Click(dlg, IDC_TIP_NEXT);
                                     shown.push_back(DialogScript::Text(dlg, IDC_TIP_TEXT));
                                 }
                                 // Closing other than with "&Close" stores no choice.
                                 CheckDlgButton(dlg, IDC_TIP_STARTUP, BST_UNCHECKED);
                                 PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
                             }}},
                           [&] { CTipDlg(Frame(), path).DoModal(); });
    // The values below are filled in by the step alone, so comparing them makes sense only if it
    // ran.
    ASSERT_EQ(left, 0u);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"first", L"second", L"third", L"first"}));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(nextEnabled);
    EXPECT_EQ(font.lfHeight, 14);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"MS Shell Dlg");
    EXPECT_EQ(Stored(L"Tip", L"StartUp"), kAbsent);
    // Four tips were shown, but the last was "first" again, so the stored position is back at 24.
    EXPECT_EQ(Stored(L"Tip", L"FilePos"), kAfterFirst);
    EXPECT_NE(Profile().GetString(L"Tip", L"TimeStamp"), L"");
}

TEST_F(DialogsTest, ANewTipsFileRestartsAtItsFirstLine) {
    WriteTips(kTips, 2001);
    const std::wstring path = dir.path() + L"\\tips.txt";
    // Each dialog object uses up one tip, shown or not.
    EXPECT_EQ(CTipDlg(Frame(), path).Tip(), L"first");
    // A new object goes on where the previous one stopped; the two share nothing but the position
    // kept in the registry.
    EXPECT_EQ(CTipDlg(Frame(), path).Tip(), L"second");
    const std::wstring stamp = Profile().GetString(L"Tip", L"TimeStamp");

    ASSERT_TRUE(DeleteFileW(path.c_str()));
    // The same path with another year: the new creation time must change the stored stamp and send
    // reading back to the start. The object after that continues normally, with "new two".
    WriteTips("new one\nnew two\n", 2002);
    EXPECT_EQ(CTipDlg(Frame(), path).Tip(), L"new one");
    EXPECT_NE(Profile().GetString(L"Tip", L"TimeStamp"), stamp);
    EXPECT_EQ(CTipDlg(Frame(), path).Tip(), L"new two");
}

TEST_F(DialogsTest, TipsFileWithoutTipsOrMissingOrUnreachable) {
    struct Case {
        const char* what;
        std::optional<std::string> contents;  // nullopt: no file
        bool negativePosition;                // a stored position no seek reaches
        const wchar_t* message;
    };
    const Case cases[] = {
        {"missing", std::nullopt, false, L"Tips file does not exist in the prescribed directory"},
        {"no tip line", std::string("; only\n  comments\n\n"), false, nullptr},
        {"empty", std::string(), false, nullptr},
        {"negative position", kTips, true, L"Trouble reading the tips file"},
    };
    const std::wstring path = dir.path() + L"\\tips.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(path.c_str());
        // Removes the stamp and position left by the previous case, which would otherwise decide
        // where this one starts reading.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv\\Tip");
        if (c.contents) WriteTips(*c.contents, 2003);
        if (c.negativePosition) {
            { CTipDlg first(Frame(), path); }  // stores the file's time stamp
            // The stamp has to be stored before this. Without a matching one the file would count
            // as new and reading would restart at its beginning, so the bad position would never
            // be used.
            ASSERT_EQ(Profile().WriteInt(L"Tip", L"FilePos", 0xFFFFFFFF), ERROR_SUCCESS);
        }
        // Made before the dialog object, so that a message shown during construction is recorded
        // as well as one shown while the dialog runs.
        MessageBoxRecorder boxes;
        std::vector<std::wstring> texts;
        bool nextEnabled = true;
        auto dialog = std::make_unique<CTipDlg>(Frame(), path);
        ASSERT_EQ(RunModal({{L"Tip of the Day", [&](HWND dlg) {
                                 nextEnabled = IsWindowEnabled(GetDlgItem(dlg, IDC_TIP_NEXT));
                                 texts.push_back(DialogScript::Text(dlg, IDC_TIP_TEXT));
                                 if (nextEnabled) DialogScript::Click(dlg, IDC_TIP_NEXT);  // must not loop for ever
                                 texts.push_back(DialogScript::Text(dlg, IDC_TIP_TEXT));
                                 PostMessageW(dlg, WM_COMMAND, IDOK, 0);
                             }}},
                           [&] { dialog->DoModal(); }),
                  0u);
        // Destroys the dialog object before the registry is read, so anything its destructor
        // stores is included in the checks.
        dialog.reset();
        EXPECT_EQ(boxes.texts, c.message ? std::vector<std::wstring>{c.message} : std::vector<std::wstring>{});
        EXPECT_EQ(nextEnabled, c.contents.has_value());
        // With the bad position the first read fails and the placeholder is shown, yet Next
        // recovers from the start of the file: "first" appears and 24 is stored. In the other
        // cases the placeholder stays.
        const std::wstring afterNext = c.negativePosition ? L"first" : L"The tips will be here soon";
        EXPECT_EQ(texts, (std::vector<std::wstring>{L"The tips will be here soon", afterNext}));
        // The position is kept only while there is a file, and a bad one is replaced.
        EXPECT_EQ(Stored(L"Tip", L"FilePos"),
                  !c.contents ? kAbsent : c.negativePosition ? kAfterFirst : 0u);
    }
}

TEST_F(DialogsTest, UncheckingShowTipsStopsTheTipAtStartUp) {
    // The real tips file next to the program, and the real start-up hook.
    const std::string tips = ReadBytes(CTipDlg::DefaultTipsFile());
    // Works out the expected tips independently of the dialog: each search begins at the offset
    // where the one before ended. The same offsets are later compared with the stored FilePos.
    auto first = NextTip(tips, 0);
    ASSERT_TRUE(first);
    auto second = NextTip(tips, first->next);
    auto third = NextTip(tips, second->next);
    ASSERT_TRUE(second && third);
    // Ends the instance SetUp started, which ran with the start-up tip off and used up no tip. The
    // flag must be set before the next Start to have an effect.
    Stop();
    CKivApp::startupTip = true;
    // A failed ASSERT leaves the test early, and the flag is static, so it is reset by a
    // destructor; otherwise later tests would meet a modal tip at each start.
    struct Restore {
        ~Restore() { CKivApp::startupTip = false; }
    } restore;

    std::wstring shown;
    ASSERT_EQ(RunModal({{L"Tip of the Day", [&](HWND dlg) {
                             shown = DialogScript::Text(dlg, IDC_TIP_TEXT);
                             // BM_CLICK makes the check box change its own state, here from
                             // checked to unchecked. DialogScript::Click would only notify the
                             // dialog and leave the box as it was.
                             SendDlgItemMessageW(dlg, IDC_TIP_STARTUP, BM_CLICK, 0, 0);
                             PostMessageW(dlg, WM_COMMAND, IDOK, 0);  // "&Close"
                         }}},
                       [&] { Start(); }),
              0u);
    EXPECT_EQ(Narrow(shown), first->text);
    // The value is inverted against the box: 1 is stored when the box is unchecked, and it keeps
    // the tip away at the next start.
    EXPECT_EQ(Stored(L"Tip", L"StartUp"), 1u);
    EXPECT_EQ(Stored(L"Tip", L"FilePos"), uint32_t(first->next));

    // The next start shows nothing but still uses up a tip.
    Stop();
    // The step is here to catch a dialog that should not come. It cancels one if it does, so the
    // start is not held up, and the expected result of 1 says that it never ran.
    bool appeared = false;
    EXPECT_EQ(RunModal({{L"Tip of the Day", [&](HWND dlg) {
                             appeared = true;
                             PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
                         }}},
                       [&] { Start(); }),
              1u);
    EXPECT_FALSE(appeared);
    EXPECT_EQ(Stored(L"Tip", L"FilePos"), uint32_t(second->next));

    // The command shows the dialog whatever the setting, with the box unchecked.
    bool checked = true;
    ASSERT_EQ(RunModal({{L"Tip of the Day", [&](HWND dlg) {
                             shown = DialogScript::Text(dlg, IDC_TIP_TEXT);
                             checked = IsDlgButtonChecked(dlg, IDC_TIP_STARTUP) == BST_CHECKED;
                             PostMessageW(dlg, WM_COMMAND, IDOK, 0);
                         }}},
                       [&] { Command(ID_TIP_OF_THE_DAY); }),
              0u);
    // The silent start used up the second tip, so the command shows the third.
    EXPECT_EQ(Narrow(shown), third->text);
    EXPECT_FALSE(checked);
    EXPECT_EQ(Stored(L"Tip", L"StartUp"), 1u);
}

// ---- Customize Colors

std::wstring SelectedName(HWND dlg) {
    // CB_GETCURSEL gives -1 when nothing is selected, which becomes an empty name. CB_GETLBTEXT is
    // not told the buffer's size, so the names in the list must stay below 64 characters.
    HWND list = GetDlgItem(dlg, IDC_COLORS_LIST);
    const int position = int(SendMessageW(list, CB_GETCURSEL, 0, 0));
    if (position < 0) return L"";
    wchar_t text[64] = {};
    SendMessageW(list, CB_GETLBTEXT, WPARAM(position), LPARAM(text));
    return text;
}

// Clicks the dialog at a client point where the user would: on whatever window lies there.
HWND ClickAt(HWND dlg, int x, int y) {
    // The point goes from the dialog's client area to the screen and then to the client area of
    // the window hit, since mouse messages carry coordinates relative to their receiver. The
    // returned window lets the caller see whether a child took the click.
    POINT point{x, y};
    ClientToScreen(dlg, &point);
    HWND target = WindowFromPoint(point);
    ScreenToClient(target, &point);
    SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    SendMessageW(target, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    return target;
}

// Samples one pixel at the middle of the swatch, after pending painting is done. A client area of
// 400 by 200, for example, gives x = (225 + 392) / 2 = 308 and y = (30 + 75) / 2 = 52.
COLORREF SwatchColor(HWND dlg) {
    UpdateWindow(dlg);
    RECT client{};
    GetClientRect(dlg, &client);
    // The swatch: the client area inset by 225, 30, 8 and 125 pixels.
    const int x = (client.left + 225 + client.right - 8) / 2, y = (client.top + 30 + client.bottom - 125) / 2;
    HDC dc = GetDC(dlg);
    const COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(dlg, dc);
    return color;
}

TEST_F(DialogsTest, ClicksOnTheSamplePickNames) {
    struct Click {
        int x, y;
        const wchar_t* name;  // selected after the click
    };
    // The order matters: the last click hits no column and expects the name chosen by the click
    // before it.
    const Click clicks[] = {
        {100, 130, L"Middle Backgrawnd"},  // near the bottom of the middle column
        {20, 40, L"Left Foregrawnd"},      {20, 135, L"Left Backgrawnd"},
        {100, 50, L"Middle Foregrawnd"},   {180, 40, L"Right Foregrawnd"},
        {180, 130, L"Right Backgrawnd"},   {28, 60, L"Right Backgrawnd"},  // between columns: unchanged
    };
    // A colour set by the test, so that finding it in the swatch shows the dialog paints from the
    // application's table. The names in the list and the table are numbered differently: this one
    // is list position 3 but table index 6.
    app->Colors()[6] = RGB(10, 200, 30);  // "Middle Backgrawnd"
    std::wstring initial;
    std::vector<std::wstring> names;
    bool icon = false, clicksReachDialog = true;
    int count = 0;
    COLORREF middleBackground = 0;
    POINT sample{};
    ASSERT_EQ(RunModal({{L"Customize Colors", [&](HWND dlg) {
                             icon = SendMessageW(dlg, WM_GETICON, ICON_BIG, 0) != 0;
                             count = int(SendDlgItemMessageW(dlg, IDC_COLORS_LIST, CB_GETCOUNT, 0, 0));
                             initial = SelectedName(dlg);
                             RECT r{};
                             GetWindowRect(GetDlgItem(dlg, IDC_COLORS_SAMPLE), &r);
                             sample = {r.left, r.top};
                             ScreenToClient(dlg, &sample);
                             for (const Click& c : clicks) {
                                 // `&=` does not short-circuit, so the click is made even after an
                                 // earlier one has missed the dialog.
                                 clicksReachDialog &= ClickAt(dlg, c.x, c.y) == dlg;
                                 names.push_back(SelectedName(dlg));
                                 // Only after the first click is "Middle Backgrawnd" selected, the
                                 // one name whose colour was set above.
                                 if (names.size() == 1) {
                                     middleBackground = SwatchColor(dlg);
                                     SaveArtifact(dlg, L"colorsdlg.png");
                                 }
                             }
                             PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
                         }}},
                       [&] { Command(ID_TOOLS_CUSTOMIZE); }),
              0u);
    EXPECT_TRUE(icon);
    EXPECT_EQ(count, kColorChoiceCount);
    EXPECT_EQ(initial, L"Left Foregrawnd");
    EXPECT_EQ(sample.x, 10);
    EXPECT_EQ(sample.y, 24);
    EXPECT_TRUE(clicksReachDialog);  // the picture lets clicks through
    ASSERT_EQ(names.size(), std::size(clicks));
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], clicks[i].name) << "click " << i;
    EXPECT_EQ(middleBackground, RGB(10, 200, 30));
}

TEST_F(DialogsTest, ChangeThenEndWithCancelOkOrUseDefaults) {
    enum class End { Cancel, Ok, UseDefaults };
    const COLORREF chosen = RGB(1, 2, 3);
    for (End end : {End::Cancel, End::Ok, End::UseDefaults}) {
        SCOPED_TRACE(int(end));
        // One application serves all three rounds, so the stored colours are removed and the table
        // reloaded; otherwise a round would start with the colour chosen in the one before.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv\\settings");
        app->LoadColors();
        const ColorTable before = app->Colors();
        COLORREF swatch = 0;
        std::vector<Step> steps = {
            {L"Customize Colors",
             [](HWND dlg) {
                 // CB_SETCURSEL does not notify the parent, so the selection change is sent by
                 // hand; without it the dialog would not learn of the new choice.
                 SendDlgItemMessageW(dlg, IDC_COLORS_LIST, CB_SETCURSEL, 3, 0);  // "Middle Backgrawnd"
                 SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_COLORS_LIST, CBN_SELCHANGE),
                              LPARAM(GetDlgItem(dlg, IDC_COLORS_LIST)));
                 // This must be posted. Sent, it would open the colour dialog inside this step,
                 // while the script is marked busy and its timer ignores every tick, so no step
                 // could ever close that dialog.
                 PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_COLORS_CHANGE, BN_CLICKED),
                              LPARAM(GetDlgItem(dlg, IDC_COLORS_CHANGE)));
             }},
            // The system colour dialog: red, green and blue typed into its fields.
            {L"Color",
             [](HWND color) {
                 SetDlgItemTextW(color, 706, L"1");
                 SetDlgItemTextW(color, 707, L"2");
                 SetDlgItemTextW(color, 708, L"3");
                 PostMessageW(color, WM_COMMAND, IDOK, 0);
             }},
            {L"Customize Colors",
             [&](HWND dlg) {
                 // The script can take this dialog a second time because the last window handed
                 // out was the colour dialog. Posted messages come before timer messages, so that
                 // dialog's OK has been handled by the time this step runs.
                 swatch = SwatchColor(dlg);
                 const int id = end == End::Cancel ? IDCANCEL : end == End::Ok ? IDOK : IDC_COLORS_DEFAULTS;
                 PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dlg, id)));
             }},
        };
        ASSERT_EQ(RunModal(steps, [&] { Command(ID_TOOLS_CUSTOMIZE); }), 0u);
        EXPECT_EQ(swatch, chosen);

        // Cancel does not undo the colour: the running application keeps it in all but the
        // defaults case, and Cancel only leaves the registry without values. Use Defaults replaces
        // the whole table and stores the result.
        ColorTable expected = before;
        expected[6] = chosen;
        if (end == End::UseDefaults) expected = UseDefaultsColorTable(CurrentSystemColors());
        EXPECT_EQ(app->Colors(), expected);
        for (int i = 0; i < kStoredColors; ++i)
            EXPECT_EQ(Stored(L"settings", kColorValueNames[i]), end == End::Cancel ? kAbsent : expected[size_t(i)])
                << Narrow(kColorValueNames[i]);
    }
    EXPECT_EQ(app->Colors()[18], 0x8C955Au);  // for this run only: it is never stored
}

TEST_F(DialogsTest, TheChangedBytesColourIsRedUntilChangedAndStoredBesideTheOthers) {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv\\settings");
    app->LoadColors();
    // A COLORREF holds red in its lowest byte, so 0x0000FF is pure red.
    EXPECT_EQ(app->Colors()[kClrChangedText], 0x0000FFu);
    std::wstring name;
    std::vector<Step> steps = {
        {L"Customize Colors",
         [&](HWND dlg) {
             // Position 14 in the list; the name read back below confirms that it is the intended
             // entry.
             SendDlgItemMessageW(dlg, IDC_COLORS_LIST, CB_SETCURSEL, 14, 0);
             SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_COLORS_LIST, CBN_SELCHANGE),
                          LPARAM(GetDlgItem(dlg, IDC_COLORS_LIST)));
             name = SelectedName(dlg);
             PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_COLORS_CHANGE, BN_CLICKED),
                          LPARAM(GetDlgItem(dlg, IDC_COLORS_CHANGE)));
         }},
        {L"Color",
         [](HWND color) {
             SetDlgItemTextW(color, 706, L"4");
             SetDlgItemTextW(color, 707, L"5");
             SetDlgItemTextW(color, 708, L"6");
             PostMessageW(color, WM_COMMAND, IDOK, 0);
         }},
        {L"Customize Colors", [](HWND dlg) { PostMessageW(dlg, WM_COMMAND, IDOK, 0); }},
    };
    ASSERT_EQ(RunModal(steps, [&] { Command(ID_TOOLS_CUSTOMIZE); }), 0u);
    EXPECT_EQ(name, L"Changed Bytes Text");
    EXPECT_EQ(app->Colors()[kClrChangedText], RGB(4, 5, 6));
    EXPECT_EQ(Stored(L"settings", L"clr_chtxt"), RGB(4, 5, 6));
    // Reads the table again from the registry, which shows that the stored colour, and not just
    // the one in memory, is used from now on.
    app->LoadColors();
    EXPECT_EQ(app->Colors()[kClrChangedText], RGB(4, 5, 6));
}

}  // namespace
