// The windows at the display scale this run is given (96, 144 or 192 DPI,
// set for the whole prefix by tests/win/dpi-run): every control inside its
// parent, no text clipped, the hex view's cell scaled, a click on a byte
// selecting that byte; at 96 DPI every position as recorded in
// layout96.txt; and the frame moved to a monitor of another scale.
#include "analysisview.h"
#include "commands.h"
#include "compareview.h"
#include "dialogscript.h"
#include "disk.h"
#include "dpi.h"
#include "editorfixture.h"
#include "findids.h"
#include "hexctl.h"
#include "mbrimage.h"
#include "png.h"
#include "proptext.h"
#include "resource.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

int RunDpi() {
    wchar_t text[16] = {};
    return GetEnvironmentVariableW(L"KIV_TEST_DPI", text, 16) ? _wtoi(text) : kBaseDpi;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? char(c) : '?';
    return out;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    const int n = GetWindowTextLengthW(window);
    std::wstring text(size_t(n) + 1, L'\0');
    GetWindowTextW(window, text.data(), n + 1);
    text.resize(wcslen(text.c_str()));
    return text;
}

RECT RectIn(HWND window, HWND parent) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::vector<HWND> Descendants(HWND root) {
    std::vector<HWND> all;
    EnumChildWindows(
        root,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

bool Shown(HWND window, HWND root) {
    for (HWND w = window; w && w != root; w = GetParent(w))
        if (!(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE)) return false;
    return true;
}

// One line per shown window below root: its class, id and rectangle in the
// root's client area, in creation order.
std::vector<std::string> LayoutLines(const std::string& scene, HWND root) {
    std::vector<std::string> lines;
    int index = 0;
    for (HWND child : Descendants(root)) {
        if (!Shown(child, root)) continue;
        const RECT r = RectIn(child, root);
        std::ostringstream line;
        line << scene << ' ' << index++ << ' ' << Narrow(ClassOf(child)) << ' ' << GetDlgCtrlID(child) << ' ' << r.left
             << ' ' << r.top << ' ' << r.right - r.left << ' ' << r.bottom - r.top;
        lines.push_back(line.str());
    }
    return lines;
}

std::wstring SourcePath(const char* path) {
    std::wstring wide(L"Z:");
    for (const char* p = path; *p; ++p) wide += *p == '/' ? L'\\' : wchar_t(*p);
    return wide;
}

std::vector<std::string> RecordedLines(const std::string& scene) {
    std::ifstream in(std::filesystem::path(SourcePath(KIV_LAYOUT96)));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(scene + ' ', 0) == 0) lines.push_back(line);
    return lines;
}

// At 96 DPI the layout is the recorded one (KIV_RECORD_LAYOUT names a file
// to which a run appends the layouts instead, to record them anew).
void ExpectRecordedLayout(const std::string& scene, HWND root) {
    const std::vector<std::string> lines = LayoutLines(scene, root);
    wchar_t record[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"KIV_RECORD_LAYOUT", record, MAX_PATH)) {
        std::ofstream out(std::filesystem::path(record), std::ios::app);
        for (const std::string& line : lines) out << line << '\n';
        return;
    }
    const std::vector<std::string> recorded = RecordedLines(scene);
    ASSERT_FALSE(recorded.empty()) << scene << " is not recorded";
    EXPECT_EQ(lines, recorded) << scene;
}

bool Clipped(HWND control, std::string& why) {
    const std::wstring cls = ClassOf(control);
    const std::wstring text = TextOf(control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const bool button = cls == L"Button";
    const bool label = cls == L"Static" && (style & SS_TYPEMASK) <= SS_RIGHT;
    if (text.empty() || (!button && !label)) return false;
    const LONG kind = style & BS_TYPEMASK;
    if (button && kind == BS_GROUPBOX) return false;  // its caption sits on the frame
    RECT client{};
    GetClientRect(control, &client);
    CWindowDC dc(control);
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    CSelectObject chosen(dc.Get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    const CDpiScale scale(control);
    int width = client.right;
    if (button && (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
                   kind == BS_AUTORADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE))
        width -= scale(13) + scale(3);  // the box and its gap
    else if (button)
        width -= 2 * scale(2);  // the button's edge
    RECT need{0, 0, std::max(width, 1), 0};
    const UINT format = DT_CALCRECT | (label && !(style & SS_LEFTNOWORDWRAP) ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextW(dc.Get(), text.c_str(), -1, &need, format | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0));
    // The internal leading is blank space above the letters: a box that cuts
    // into it clips nothing.
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    if (need.right <= width && need.bottom - metrics.tmInternalLeading <= client.bottom) return false;
    why = Narrow(cls + L" \"" + text + L"\"") + " needs " + std::to_string(need.right) + "x" +
          std::to_string(need.bottom) + " in " + std::to_string(width) + "x" + std::to_string(client.bottom);
    return true;
}

// Every shown window below root lies inside its parent's client area, and
// every label's and button's text fits its rectangle.
void ExpectLaidOut(const std::string& scene, HWND root) {
    for (HWND child : Descendants(root)) {
        if (!Shown(child, root)) continue;
        HWND parent = GetParent(child);
        // A rebar shows what of a band fits and clips the rest, by design.
        if (ClassOf(parent) == REBARCLASSNAMEW) continue;
        RECT inner{};
        GetClientRect(parent, &inner);
        // The client area: a control may push its border out of sight.
        RECT r{};
        GetClientRect(child, &r);
        MapWindowPoints(child, parent, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= inner.right && r.bottom <= inner.bottom)
            << scene << ": " << Narrow(ClassOf(child)) << " " << GetDlgCtrlID(child) << " \"" << Narrow(TextOf(child))
            << "\" at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom << " in "
            << Narrow(ClassOf(parent)) << " " << inner.right << "x" << inner.bottom;
        std::string why;
        EXPECT_FALSE(Clipped(child, why)) << scene << ": " << why;
    }
}

SIZE CellOf(HWND hex) {
    CWindowDC dc(hex);
    auto font = reinterpret_cast<HFONT>(SendMessageW(hex, WM_GETFONT, 0, 0));
    CSelectObject chosen(dc.Get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    SIZE cell{};
    GetTextExtentPoint32W(dc.Get(), L"A", 1, &cell);
    return cell;
}

// The cell of the default hex font (16 pixels Courier New) at 96 DPI.
SIZE BaseCell() {
    CWindowDC dc(nullptr);
    CFontHandle font(CreateFontW(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Courier New"));
    CSelectObject chosen(dc.Get(), font.Get());
    SIZE cell{};
    GetTextExtentPoint32W(dc.Get(), L"A", 1, &cell);
    return cell;
}

class DpiTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        dpi = RunDpi();
        ASSERT_EQ(SystemDpi(), dpi) << "the prefix's LogPixels did not take";
        prefix = "dpi" + std::to_string(dpi) + "-";
    }

    // The scene's checks, and its picture in the build folder.
    void Check(const std::string& scene, HWND root, HWND picture = nullptr) {
        PumpMessages();
        ExpectLaidOut(scene, root);
        if (dpi == kBaseDpi) ExpectRecordedLayout(scene, root);
        const std::wstring name = std::wstring(L"dpi") + std::to_wstring(dpi) + L"-" +
                                  std::wstring(scene.begin(), scene.end()) + L".png";
        EXPECT_TRUE(SaveWindowPng(picture ? picture : Frame().hwnd(), ArtifactPath(name), true));
    }

    // Handles messages until done() holds (a view's worker has ended), for
    // at most about five seconds.
    template <typename Done>
    static bool PumpUntil(Done done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            PumpMessages();
        }
        return done();
    }

    std::string bytes = std::string(70000, 'k');
    int dpi = kBaseDpi;
    std::string prefix;
};

TEST_F(DpiTest, TheFrameAndAFileEditorWithItsPanel) {
    Check("frame", Frame().hwnd());
    CFileEditor* editor = OpenFile(L"scaled.bin", bytes);
    ASSERT_NE(editor, nullptr);
    Check("editor", Frame().hwnd());

    // The hex view's cell follows the scale (within a pixel).
    const SIZE base = BaseCell(), cell = CellOf(editor->hex());
    EXPECT_NEAR(cell.cx, base.cx * dpi / double(kBaseDpi), 1.0);
    EXPECT_NEAR(cell.cy, base.cy * dpi / double(kBaseDpi), 1.0);
}

TEST_F(DpiTest, AClickOnAByteSelectsThatByte) {
    CFileEditor* editor = OpenFile(L"click.bin", bytes);
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    SendMessageW(hex, HXM_SETHEADER, 0, 1);
    PumpMessages();
    const SIZE cell = CellOf(hex);
    uint16_t perLine = 0, digits = 0;
    SendMessageW(hex, HXM_GETLINEBYTES, reinterpret_cast<WPARAM>(&digits), reinterpret_cast<LPARAM>(&perLine));
    ASSERT_GT(perLine, 6);
    struct Case {
        bool characters;
        int row, byte;
    };
    for (const Case c : {Case{false, 0, 0}, Case{false, 2, 5}, Case{true, 3, 6}, Case{false, 1, perLine - 1}}) {
        const int column = c.characters ? digits + 3 * perLine + 3 + c.byte : digits + 2 + 3 * c.byte;
        // The middle of the character: a cell rounded the wrong way lands a byte off.
        const int x = column * cell.cx + cell.cx / 2;
        const int y = cell.cy /* the header */ + c.row * cell.cy + cell.cy / 2;
        SendMessageW(hex, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(hex, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        PumpMessages();
        HexSelection s{};
        SendMessageW(hex, HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&s));
        EXPECT_EQ(s.start, uint64_t(c.row) * perLine + uint64_t(c.byte)) << c.row << "," << c.byte;
    }
}

TEST_F(DpiTest, TheFindDialog) {
    ASSERT_NE(OpenFile(L"find.bin", bytes), nullptr);
    bool checked = false;
    {
        DialogScript script({[&](HWND dialog) {
            ExpectLaidOut("find", dialog);
            if (dpi == kBaseDpi) ExpectRecordedLayout("find", dialog);
            EXPECT_TRUE(SaveWindowPng(dialog, ArtifactPath(L"dpi" + std::to_wstring(dpi) + L"-find.png"), true));
            checked = true;
            DialogScript::Click(dialog, IDCANCEL);
        }});
        Command(ID_FIND_HEX);
        EXPECT_EQ(script.done(), 1u);
    }
    EXPECT_TRUE(checked);
}

TEST_F(DpiTest, TheToolViews) {
    ASSERT_NE(OpenFile(L"tools.bin", bytes), nullptr);
    Command(ID_TOOLS_ANALYSIS);
    auto* analysis = dynamic_cast<CAnalysisView*>(Frame().GetActiveView());
    ASSERT_NE(analysis, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return analysis->Done(); }));
    Check("analysis", Frame().hwnd());

    Command(ID_TOOLS_SPLIT);
    Check("split", Frame().hwnd());

    Command(ID_HELP_BUG_REPORT);
    Check("bugreport", Frame().hwnd());
}

TEST_F(DpiTest, TheCompareSetUpAndView) {
    const std::wstring first = dir.WriteFile(L"first.bin", bytes);
    std::string changed = bytes;
    changed[100] = 'x';
    const std::wstring second = dir.WriteFile(L"second.bin", changed);
    Command(ID_TOOLS_COMPARE);
    ASSERT_NE(dynamic_cast<CCompareSetup*>(Frame().GetActiveView()), nullptr);
    Check("comparesetup", Frame().hwnd());

    CompareItem item;
    item.item[0] = first;
    item.item[1] = second;
    Open(ComparePseudoPath(item));
    auto* view = dynamic_cast<CCompareView*>(Frame().GetActiveView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return view->Finished(); }));
    EXPECT_EQ(view->Count(), 1u);
    Check("compare", Frame().hwnd());
}

TEST_F(DpiTest, APropertyPageWithItsPictureAndBar) {
    std::string image;
    WriteMbrTable(image, 0, {{0x0C, 64, 2000, 0x80}, {0x07, 2064, 6000}}, 0x12345678);
    image.resize(4 * 1024 * 1024, '\0');
    SetDiskConfig(DiskConfig{{{dir.WriteFile(L"drive.img", image), 512}}, true});
    Open(L"\\\\.\\PROPERTIES: HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0");
    ASSERT_NE(Frame().GetActiveView(), nullptr);
    HWND page = Frame().GetActiveView()->hwnd();
    UpdateWindow(page);
    Check("drivepage", Frame().hwnd());
    // The hard disk is drawn for the scale, not at its 100 % size: its
    // grey case ends at column and row 44 of 48 (45 of 48 with its board).
    RECT client{};
    GetClientRect(page, &client);
    const PagePoint at = PicturePosition(client.right, client.bottom);
    const double scale = dpi / double(kBaseDpi);
    const int reach = int(50 * scale) + 4;
    HDC screen = GetDC(page);
    int right = -1, bottom = -1;
    for (int y = 0; y < reach; ++y)
        for (int x = 0; x < reach; ++x)
            if ((GetPixel(screen, at.x + x, at.y + y) & 0xFFFFFF) != 0xFFFFFF) right = std::max(right, x), bottom = std::max(bottom, y);
    ReleaseDC(page, screen);
    EXPECT_NEAR(right + 1, 45 * scale, 2.0);
    EXPECT_NEAR(bottom + 1, 43 * scale, 2.0);
    SetDiskConfig({});
}

// A frame dragged to a monitor of another scale (half as large again, or
// half from 192 DPI): WM_DPICHANGED with the new DPI and the suggested
// rectangle, as the system sends it.
TEST_F(DpiTest, TheFrameMovedToAMonitorOfAnotherScale) {
    CFileEditor* editor = OpenFile(L"moved.bin", bytes);
    ASSERT_NE(editor, nullptr);
    const bool up = dpi * 3 / 2 <= 288;
    const int target = up ? dpi * 3 / 2 : dpi / 2;
    if (up) {
        // Small enough that the scaled frame still fits this one screen.
        const int screenX = GetSystemMetrics(SM_CXSCREEN), screenY = GetSystemMetrics(SM_CYSCREEN);
        SetWindowPos(Frame().hwnd(), nullptr, 0, 0, screenX * 2 / 3 - 8, screenY * 2 / 3 - 8,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        PumpMessages();
    }
    RECT frame{};
    GetWindowRect(Frame().hwnd(), &frame);
    RECT suggested{frame.left, frame.top, frame.left + MulDiv(frame.right - frame.left, target, dpi),
                   frame.top + MulDiv(frame.bottom - frame.top, target, dpi)};
    SendMessageW(Frame().hwnd(), WM_DPICHANGED, MAKEWPARAM(target, target), reinterpret_cast<LPARAM>(&suggested));
    PumpMessages();
    EXPECT_EQ(WindowDpi(editor->hex()), target);
    RECT now{};
    GetWindowRect(Frame().hwnd(), &now);
    EXPECT_EQ(now.right - now.left, suggested.right - suggested.left);
    const SIZE base = BaseCell(), after = CellOf(editor->hex());
    EXPECT_NEAR(after.cx, base.cx * target / double(kBaseDpi), 1.0);
    EXPECT_NEAR(after.cy, base.cy * target / double(kBaseDpi), 1.0);
    ExpectLaidOut("moved", Frame().hwnd());
    EXPECT_TRUE(SaveWindowPng(Frame().hwnd(), ArtifactPath(L"dpi" + std::to_wstring(dpi) + L"-moved.png"), true));
}

// Every dialog of the program's resources, as its template lays it out at
// this DPI (the dialogs scale through their font): nothing outside, nothing
// clipped.
INT_PTR CALLBACK PlainDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(DpiTest, EveryDialogOfTheResources) {
    std::vector<std::wstring> names;
    EnumResourceNamesW(
        GetModuleHandleW(nullptr), RT_DIALOG,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) {
            reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(
                IS_INTRESOURCE(name) ? std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&names));
    ASSERT_GE(names.size(), 17u);
    for (const std::wstring& name : names) {
        const wchar_t* id = iswdigit(name[0]) ? MAKEINTRESOURCEW(_wtoi(name.c_str())) : name.c_str();
        HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), id, Frame().hwnd(), PlainDialog, 0);
        ASSERT_NE(dialog, nullptr) << Narrow(name);
        ShowWindow(dialog, SW_SHOWNA);
        PumpMessages();
        const std::string scene = "dialog" + Narrow(name);
        ExpectLaidOut(scene, dialog);
        EXPECT_TRUE(SaveWindowPng(
            dialog, ArtifactPath(L"dpi" + std::to_wstring(dpi) + L"-dialog" + name + L".png"), true));
        DestroyWindow(dialog);
    }
}

}  // namespace
