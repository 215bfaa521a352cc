// Typing, paste and copy between controls, replace, dump text and search,
// driven by messages as the editor views drive them.
#include "cutfile.h"
#include "hexctl.h"
#include "hexhost.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class HexEditTest : public HexHostTest {
protected:
    void SetUp() override {
        HexHostTest::SetUp();
        CreateHost(900, 700);
        for (int i = 0; i < 2; ++i) hex[i] = AddControl(0, 320 * i, 800, 300, 101 + i);
        insertWasOn = (GetKeyState(VK_INSERT) & 1) != 0;
    }
    void TearDown() override {
        SetInsertMode(insertWasOn);
        HexHostTest::TearDown();
    }

    void SetInsertMode(bool on) {
        if (((GetKeyState(VK_INSERT) & 1) != 0) != on) {
            PhysicalKey(VK_INSERT, true);
            PhysicalKey(VK_INSERT, false);
        }
        ASSERT_EQ((GetKeyState(VK_INSERT) & 1) != 0, on);
    }
    LRESULT Send(int i, UINT msg, WPARAM wp = 0, const void* lp = nullptr) {
        return SendMessageW(hex[i], msg, wp, reinterpret_cast<LPARAM>(lp));
    }
    void OpenFile(int i, const std::string& bytes) {
        path[i] = dir.WriteFile(L"f" + std::to_wstring(i) + L".bin", bytes);
        ASSERT_EQ(Send(i, HXM_OPENPATH, 0, path[i].c_str()), 0);
    }
    void OpenRam(int i, const std::string& bytes) {
        HexDataBlock block{bytes.size(), HexSourceKind::Ram, 0, 0x10000, const_cast<char*>(bytes.data())};
        ASSERT_EQ(Send(i, HXM_OPENMEMORY, 0, &block), 0);
    }
    std::string Data(int i) {
        uint64_t size = 0;
        Send(i, HXM_GETSIZE, 0, &size);
        std::string bytes(size_t(size) + 1, '\0');
        HexDataBlock block{bytes.size(), HexSourceKind::Memory, 0, 0, bytes.data()};
        Send(i, HXM_GETDATA, 0, &block);
        bytes.resize(size_t(block.count));
        return bytes;
    }
    void Select(int i, uint32_t mode, uint64_t start, uint64_t end) {
        HexSelection s{mode, 0, start, end};
        Send(i, HXM_SETSEL, 1, &s);
    }
    // Opens a sparse terabyte file in control 0 with a 4-byte marker at 5 and
    // copies 5 to the end: too large for memory, so the copy is virtual.
    std::wstring CopyTerabyteVirtually(const char* marker) {
        const std::wstring big = dir.path() + L"\\big.bin";
        HANDLE file = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(1) << 40;
        SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        at.QuadPart = 5;
        SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
        DWORD written = 0;
        WriteFile(file, marker, 4, &written, nullptr);
        CloseHandle(file);
        EXPECT_EQ(Send(0, HXM_OPENPATH, 0, big.c_str()), 0);
        Select(0, 3, 5, (uint64_t(1) << 40) - 1);
        BoxCloser boxes;
        EXPECT_EQ(Send(0, HXM_COPY), 1);
        EXPECT_EQ(boxes.texts, std::vector<std::wstring>{L"The data was copied virtually."});
        EXPECT_EQ(boxes.captions, std::vector<std::wstring>{L"Copied data"});
        return big;
    }
    HexSelection Sel(int i) {
        HexSelection s{};
        Send(i, HXM_GETSEL, 0, &s);
        return s;
    }
    // A click on a byte of the first line, in the hex or the character area.
    void ClickOn(int i, bool characters, int byte) {
        HDC dc = GetDC(hex[i]);
        HFONT font = CreateFontW(16, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Courier New");
        HGDIOBJ old = SelectObject(dc, font);
        SIZE cell{};
        GetTextExtentPoint32W(dc, L"A", 1, &cell);
        SelectObject(dc, old);
        DeleteObject(font);
        ReleaseDC(hex[i], dc);
        uint16_t perLine = 0, digits = 0;
        Send(i, HXM_GETLINEBYTES, reinterpret_cast<WPARAM>(&digits), &perLine);
        const int column = characters ? digits + 3 * perLine + 3 + byte : digits + 2 + 3 * byte;
        const LPARAM point = MAKELPARAM(column * cell.cx + 1, 1);
        SendMessageW(hex[i], WM_LBUTTONDOWN, MK_LBUTTON, point);
        SendMessageW(hex[i], WM_LBUTTONUP, 0, point);
        PumpMessages();
    }
    void Type(int i, const char* text) {
        for (const char* c = text; *c; ++c) Send(i, WM_CHAR, WPARAM(uint8_t(*c)));
    }

    HWND hex[2] = {};
    std::wstring path[2];
    bool insertWasOn = false;
    TempDir dir;
};

// The system clipboard's Unicode text and the control's binary format.
std::wstring SystemText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) text = chars;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

std::string SystemBinary() {
    std::string bytes;
    if (!OpenClipboard(nullptr)) return bytes;
    if (HANDLE data = GetClipboardData(RegisterClipboardFormatW(kHexClipboardFormat))) {
        const auto* at = static_cast<const char*>(GlobalLock(data));
        uint64_t count = 0;
        if (at && GlobalSize(data) >= 8) {
            memcpy(&count, at, 8);
            bytes.assign(at + 8, size_t(count));
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

// Runs kiv_clip_put (next to the test program): another process puts text there.
bool OtherProgramPuts(const std::wstring& text) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring exe = self;
    exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"kiv_clip_put.exe";
    std::wstring command = L"\"" + exe + L"\" \"" + text + L"\"";
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info))
        return false;
    CloseHandle(info.hThread);
    DWORD code = 1;
    if (WaitForSingleObject(info.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return code == 0;
}

TEST_F(HexEditTest, ACopyPutsHexPairsOrCharactersAndTheBytesOnTheSystemClipboard) {
    OpenFile(0, "Hello");
    ClickOn(0, false, 0);
    Select(0, 3, 0, 2);
    EXPECT_EQ(Send(0, HXM_COPY), 1);
    EXPECT_EQ(SystemText(), L"48 65 6C");
    EXPECT_EQ(SystemBinary(), "Hel");
    ClickOn(0, true, 1);
    Select(0, 3, 1, 4);
    EXPECT_EQ(Send(0, HXM_COPY), 1);
    EXPECT_EQ(SystemText(), L"ello");
    EXPECT_EQ(SystemBinary(), "ello");
    // Our own copy is not taken back as another program's: the paste is the shared clipboard's.
    Select(0, 1, 4, 4);
    EXPECT_EQ(Send(0, HXM_PASTE), 1);
    EXPECT_EQ(Data(0), "Hellelloo");
    // A virtual copy says in words what it copied.
    CopyTerabyteVirtually("MARK");
    EXPECT_NE(SystemText().find(L"1099511627771 bytes copied in Kiv"), std::wstring::npos) << Narrow(SystemText());
    EXPECT_EQ(SystemBinary(), "");
}

TEST_F(HexEditTest, AnotherProgramsTextIsPastedInBothAreasAndBadHexIsRefused) {
    OpenFile(0, "abcdef");
    ASSERT_TRUE(OtherProgramPuts(L"41 42\r\n0x43"));
    ClickOn(0, false, 0);
    EXPECT_EQ(Send(0, HXM_CANPASTE), 1);
    EXPECT_EQ(Send(0, HXM_PASTE), 1);
    EXPECT_EQ(Data(0), "ABCabcdef");
    ASSERT_TRUE(OtherProgramPuts(L"xyz"));
    ClickOn(0, true, 0);
    EXPECT_EQ(Send(0, HXM_PASTE), 1);
    EXPECT_EQ(Data(0), "xyzBCabcdef");  // a click in the character area selects its byte
    // What was taken is pasted again from the shared clipboard, in the other control too.
    OpenFile(1, "12");
    Select(1, 1, 0, 0);
    EXPECT_EQ(Send(1, HXM_PASTE), 1);
    EXPECT_EQ(Data(1), "xyz12");
    {
        ASSERT_TRUE(OtherProgramPuts(L"41 4G"));
        ClickOn(0, false, 0);
        BoxCloser boxes;
        EXPECT_EQ(Send(0, HXM_PASTE), 0);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find(L"not hex pairs"), std::wstring::npos) << Narrow(boxes.texts[0]);
        EXPECT_EQ(Data(0), "xyzBCabcdef");  // nothing pasted
    }
}

TEST_F(HexEditTest, TypingDigitsInOverwriteMode) {
    OpenFile(0, std::string("\x10\xFF\x20", 3));
    SetInsertMode(false);
    Select(0, 1, 1, 1);
    Type(0, "4");
    EXPECT_EQ(Data(0), std::string("\x10\x4F\x20", 3));
    EXPECT_EQ(Sel(0).mode, 2u);
    Type(0, "1");
    EXPECT_EQ(Data(0), std::string("\x10\x41\x20", 3));
    EXPECT_EQ(Sel(0).start, 2u);
    EXPECT_EQ(Sel(0).mode, 1u);
    Type(0, "g");  // not a hex digit
    EXPECT_EQ(Data(0), std::string("\x10\x41\x20", 3));
}

TEST_F(HexEditTest, TypingDigitsInInsertModeAndAtTheEnd) {
    OpenFile(0, std::string("\x36\x37", 2));
    SetInsertMode(true);
    Select(0, 1, 1, 1);
    Type(0, "4");
    EXPECT_EQ(Data(0), std::string("\x36\x40\x37", 3));
    Type(0, "1");
    EXPECT_EQ(Data(0), std::string("\x36\x41\x37", 3));
    SetInsertMode(false);
    Select(0, 1, 3, 3);  // clamped to the last byte
    Select(0, 1, 2, 2);
    Send(0, WM_KEYDOWN, VK_RIGHT);
    Send(0, WM_KEYDOWN, VK_RIGHT);  // onto the append position
    EXPECT_EQ(Sel(0).start, 3u);
    Type(0, "a");
    EXPECT_EQ(Data(0), std::string("\x36\x41\x37\xA0", 4));  // grows by one byte
}

TEST_F(HexEditTest, PasteReplacesOnFilesAndOverwritesOnFixedLengthSources) {
    OpenFile(0, "0123456789ABCDEFGHIJ");
    Select(0, 3, 0, 9);
    EXPECT_EQ(Send(0, HXM_COPY), 1);
    EXPECT_EQ(Send(0, HXM_CANPASTE), 1);

    OpenFile(1, "abcdefghijklmnop");
    Select(1, 3, 2, 4);
    EXPECT_EQ(Send(1, HXM_PASTE), 1);  // copied in one control, pasted in the other
    EXPECT_EQ(Data(1), "ab0123456789fghijklmnop");  // 3 bytes replaced by 10: grows by 7
    HexSelection s = Sel(1);
    EXPECT_EQ(s.start, 2u);
    EXPECT_EQ(s.end, 11u);

    OpenRam(1, "abcdefghijklmnop");
    Select(1, 3, 2, 4);
    EXPECT_EQ(Send(1, HXM_PASTE), 1);
    EXPECT_EQ(Data(1), "ab0123456789mnop");  // the same paste overwrites 10 bytes
    Select(1, 3, 12, 13);
    EXPECT_EQ(Send(1, HXM_PASTE), 1);
    EXPECT_EQ(Data(1), "ab01234567890123");  // and never runs past the end
}

TEST_F(HexEditTest, PasteAtACaretOnAFixedLengthSourceFails) {
    OpenFile(0, "xy");
    Select(0, 3, 0, 1);
    Send(0, HXM_COPY);
    OpenRam(1, "abcd");
    Select(1, 1, 1, 1);
    BoxCloser boxes;
    EXPECT_EQ(Send(1, HXM_PASTE), 0);
    EXPECT_EQ(Data(1), "abcd");
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], L"Can not change length of the device.");
}

TEST_F(HexEditTest, CopyOfATooLargeSelectionIsVirtualAndPasteKeepsAReference) {
    const std::wstring big = CopyTerabyteVirtually("REF!");
    const HexPathBlock* clip = HexSharedClipboard();
    EXPECT_EQ(clip->block.kind, HexSourceKind::File);
    EXPECT_EQ(clip->block.offset, 5u);
    EXPECT_EQ(std::wstring(clip->path), big);

    // Pasting the reference over a range of a memory document reads the file.
    OpenRam(1, "abcdefgh");
    Select(1, 3, 1, 2);
    EXPECT_EQ(Send(1, HXM_PASTE), 1);
    EXPECT_EQ(Data(1), std::string("aREF!\0\0\0", 8));  // overwritten up to the end only
}

TEST_F(HexEditTest, AVirtualCopyKeepsTheBytesOfAFileReplacedOnDisk) {
    const std::wstring big = CopyTerabyteVirtually("OLD!");

    // Another file takes its name, as an atomic save does: the open file is
    // moved aside (a name held open cannot be renamed over), the new one
    // renamed into its place, and the old one deleted.
    const std::wstring other = dir.WriteFile(L"other.bin", "NEW-CONTENT");
    ASSERT_TRUE(MoveFileExW(big.c_str(), (big + L".old").c_str(), 0)) << GetLastError();
    ASSERT_TRUE(MoveFileExW(other.c_str(), big.c_str(), 0)) << GetLastError();
    ASSERT_TRUE(DeleteFileW((big + L".old").c_str())) << GetLastError();

    char bytes[4] = {};
    HexDataBlock read{4, HexSourceKind::Memory, 0, 5, bytes};
    EXPECT_EQ(Send(0, HXM_READ, 0, &read), 0);
    EXPECT_EQ(std::string(bytes, 4), "OLD!");  // the control still shows what it opened

    OpenFile(1, "abcdefgh");
    Select(1, 1, 2, 2);
    EXPECT_EQ(Send(1, HXM_PASTE), 1);  // inserted by reference: a terabyte, not held
    uint64_t size = 0;
    Send(1, HXM_GETSIZE, 0, &size);
    EXPECT_EQ(size, 8 + (uint64_t(1) << 40) - 5);
    char head[8] = {};
    HexDataBlock pasted{8, HexSourceKind::Memory, 0, 0, head};
    EXPECT_EQ(Send(1, HXM_READ, 0, &pasted), 0);
    EXPECT_EQ(std::string(head, 6), "abOLD!");

    // Opened again, the control shows the new file.
    ASSERT_EQ(Send(0, HXM_OPENPATH, 0, big.c_str()), 0);
    EXPECT_EQ(Data(0), "NEW-CONTENT");
}

TEST_F(HexEditTest, ReplaceSwapsTheSelectedRangeForTheBlock) {
    OpenFile(0, "hello world");
    HexSelection range{3, 0, 6, 10};
    std::string with = "there";
    HexDataBlock block{3, HexSourceKind::Memory, 0, 0, with.data()};
    EXPECT_EQ(SendMessageW(hex[0], HXM_REPLACE, reinterpret_cast<WPARAM>(&range), reinterpret_cast<LPARAM>(&block)), 0);
    EXPECT_EQ(Data(0), "hello the");
    HexSelection outside{3, 0, 50, 60};
    EXPECT_EQ(SendMessageW(hex[0], HXM_REPLACE, reinterpret_cast<WPARAM>(&outside), reinterpret_cast<LPARAM>(&block)), 0);
    EXPECT_EQ(Data(0), "hello the");
    EXPECT_EQ(Send(0, HXM_REPLACE), ERROR_INVALID_PARAMETER);
}

// Several edits by one message, each counted in the data the ones before it
// left: one step that one Undo takes back and one Redo puts back, or nothing
// at all when one of them cannot be made.
TEST_F(HexEditTest, ApplyEditsIsOneStepOfTheLog) {
    OpenFile(1, "REFERENCE");
    OpenFile(0, "0123456789");
    auto edit = [](HexEditOp op, uint64_t offset, uint64_t count, const char* data, uint64_t newLength = 0) {
        HexEdit e{};
        e.operation = op;
        e.offset = offset;
        e.count = count;
        e.newLength = newLength;
        e.sourceKind = HexSourceKind::Memory;
        e.data = reinterpret_cast<const uint8_t*>(data);
        return e;
    };
    HexEdit reference = edit(HexEditOp::Replace, 3, 2, nullptr, 4);  // "45" (after the delete) by "EREN"
    reference.sourceKind = HexSourceKind::File;
    reference.sourceOffset = 3;
    reference.path = path[1].c_str();
    const HexEdit edits[] = {
        edit(HexEditOp::Overwrite, 0, 2, "ab"),
        edit(HexEditOp::Delete, 2, 1, nullptr),
        reference,
        edit(HexEditOp::Insert, 11, 3, "xyz"),  // at the end of the data as it is by then
    };
    Select(0, 3, 8, 9);
    ASSERT_EQ(Send(0, HXM_APPLYEDITS, 4, edits), 0);
    const std::string edited = "ab3EREN6789xyz";
    EXPECT_EQ(Data(0), edited);
    EXPECT_EQ(Sel(0).start, 8u);  // the selection stays
    EXPECT_EQ(Sel(0).end, 9u);
    ASSERT_EQ(Send(0, HXM_UNDO), 1);
    EXPECT_EQ(Data(0), "0123456789");
    EXPECT_EQ(Sel(0).start, 0u);  // the first edit's range
    EXPECT_EQ(Sel(0).end, 1u);
    EXPECT_EQ(Send(0, HXM_CANUNDO), 0);
    ASSERT_EQ(Send(0, HXM_REDO), 1);
    EXPECT_EQ(Data(0), edited);
    EXPECT_EQ(Sel(0).start, 11u);  // the last edit's range
    EXPECT_EQ(Sel(0).end, 13u);
    EXPECT_EQ(Send(0, HXM_CANREDO), 0);

    // Refused whole: the second edit passes the end once the first took 4 bytes out.
    const HexEdit passing[] = {edit(HexEditOp::Delete, 0, 4, nullptr), edit(HexEditOp::Overwrite, 9, 2, "zz")};
    EXPECT_EQ(Send(0, HXM_APPLYEDITS, 2, passing), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Send(0, HXM_APPLYEDITS, 0, edits), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Send(0, HXM_APPLYEDITS, 1), ERROR_INVALID_PARAMETER);
    HexEdit unnamed = reference;
    unnamed.path = nullptr;
    EXPECT_EQ(Send(0, HXM_APPLYEDITS, 1, &unnamed), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Data(0), edited);
    ASSERT_EQ(Send(0, HXM_UNDO), 1);
    EXPECT_EQ(Data(0), "0123456789");

    // A shorter data cuts the selection; a fixed-length source takes overwrites only.
    Select(0, 3, 7, 9);
    ASSERT_EQ(Send(0, HXM_APPLYEDITS, 1, passing), 0);
    EXPECT_EQ(Sel(0).start, 5u);
    EXPECT_EQ(Sel(0).end, 5u);
    OpenRam(1, "abcdef");
    EXPECT_EQ(Send(1, HXM_APPLYEDITS, 2, passing), ERROR_INVALID_PARAMETER);
    const HexEdit exchange[] = {edit(HexEditOp::Overwrite, 0, 2, "ef"), edit(HexEditOp::Overwrite, 4, 2, "ab")};
    ASSERT_EQ(Send(1, HXM_APPLYEDITS, 2, exchange), 0);
    EXPECT_EQ(Data(1), "efcdab");
}

// Whatever moves the caret or changes the bytes, the host hears of it once
// per run of changes handled before the control's step, with the last state.
TEST_F(HexEditTest, EveryCaretMoveAndEveryEditIsToldOnceWithTheLastState) {
    OpenFile(0, "0123456789abcdef0123456789abcdef0123456789abcdef");
    PumpMessages();
    auto carets = [] {
        std::vector<Notification> told;
        told.swap(g_carets);
        return told;
    };
    ASSERT_EQ(carets().size(), 1u);  // the opened source: new data
    struct Step {
        const char* what;
        std::function<void()> act;
        uint64_t start, end;
        WPARAM dataChanged;
    };
    const std::vector<Step> steps = {
        {"a quiet HXM_SETSEL", [&] { Select(0, 1, 5, 5); }, 5, 5, 0},
        {"two quiet HXM_SETSELs in a row give the last",
         [&] {
             Select(0, 1, 7, 7);
             Select(0, 3, 8, 11);
         },
         8, 11, 0},
        {"a loud HXM_SETSEL",
         [&] {
             HexSelection s{1, 0, 2, 2};
             Send(0, HXM_SETSEL, 0, &s);
         },
         2, 2, 0},
        {"the right arrow (to the second digit)", [&] { SendMessageW(hex[0], WM_KEYDOWN, VK_RIGHT, 0); }, 2, 2, 0},
        {"three queued down arrows",
         [&] {
             for (int i = 0; i < 3; ++i) SendMessageW(hex[0], WM_KEYDOWN, VK_DOWN, 0);
         },
         0, 0, 0},  // checked against HXM_GETSEL below
        {"a typed digit", [&] { SendMessageW(hex[0], WM_CHAR, L'7', 0); }, 0, 0, 1},
        {"an undo", [&] { Send(0, HXM_UNDO); }, 0, 0, 1},
        {"an overwrite by HXM_APPLYEDITS that keeps the selection",
         [&] {
             HexEdit e{};
             e.operation = HexEditOp::Overwrite;
             e.count = 1;
             e.sourceKind = HexSourceKind::Memory;
             e.data = reinterpret_cast<const uint8_t*>("Z");
             Send(0, HXM_APPLYEDITS, 1, &e);
         },
         0, 0, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        PumpMessages();
        const std::vector<Notification> told = carets();
        ASSERT_EQ(told.size(), 1u);
        const HexSelection now = Sel(0);
        EXPECT_EQ(told[0].selection.start, now.start);
        EXPECT_EQ(told[0].selection.end, now.end);
        if (step.start || step.end) {
            EXPECT_EQ(now.start, step.start);
            EXPECT_EQ(now.end, step.end);
        }
        EXPECT_EQ(told[0].percent, step.dataChanged);
    }

    // The same selection again, or reading only, tells nothing.
    Select(0, 3, 4, 6);
    PumpMessages();
    ASSERT_EQ(carets().size(), 1u);
    Select(0, 3, 4, 6);
    uint8_t byte = 0;
    HexDataBlock read{1, HexSourceKind::Memory, 0, 0, &byte};
    Send(0, HXM_READ, 0, &read);
    PumpMessages();
    EXPECT_TRUE(carets().empty());

    // A click on the second line.
    Select(0, 1, 0, 0);
    PumpMessages();
    carets();
    const LPARAM point = MAKELPARAM(120, 24);
    SendMessageW(hex[0], WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(hex[0], WM_LBUTTONUP, 0, point);
    PumpMessages();
    const std::vector<Notification> told = carets();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_GT(Sel(0).start, 0u);
    EXPECT_EQ(told[0].selection.start, Sel(0).start);
}

TEST_F(HexEditTest, FormatSelWritesTheDumpTextOfASelection) {
    std::string bytes(40, 'a');
    OpenFile(0, bytes);
    uint16_t page = 0;
    Send(0, HXM_GETPAGEBYTES, 0, &page);
    char text[4096] = {};
    HexDataBlock block{3, HexSourceKind::Memory, 0, 1, text};
    EXPECT_EQ(Send(0, HXM_FORMATSEL, 2, &block), 0);
    const std::string line = text;
    EXPECT_EQ(line.substr(0, 6), "0000  ");
    EXPECT_EQ(line.substr(6, 12), "   61 61 61 ");
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
}

TEST_F(HexEditTest, FindAndFindNextFindContinueAndEnd) {
    std::string bytes(3000, '.');
    bytes.replace(100, 4, "Kiv!");
    bytes.replace(2000, 4, "KIV!");
    OpenFile(0, bytes);
    const std::string pattern = "kiv!";
    HexSearch request{nullptr, 0, 0, 3000, reinterpret_cast<const uint8_t*>(pattern.data()), 4, 2, nullptr};
    Send(0, HXM_FIND, reinterpret_cast<WPARAM>(host), &request);
    PumpMessages();
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(g_notes.front().message, UINT(HXN_PROGRESS));
    EXPECT_EQ(g_notes.back().message, UINT(HXN_FOUND));
    EXPECT_EQ(g_notes.back().offset, 100u);
    g_notes.clear();
    Send(0, HXM_FINDNEXT, reinterpret_cast<WPARAM>(host));
    PumpMessages();
    EXPECT_EQ(g_notes.back().message, UINT(HXN_FOUND));
    EXPECT_EQ(g_notes.back().offset, 2000u);
    EXPECT_EQ(g_notes.back().count, 2u);
    g_notes.clear();
    Send(0, HXM_FINDNEXT, reinterpret_cast<WPARAM>(host));
    PumpMessages();
    EXPECT_EQ(g_notes.back().message, UINT(HXN_SEARCHDONE));
    EXPECT_EQ(g_notes.back().count, 2u);
    g_notes.clear();
    Send(0, HXM_FINDNEXT, reinterpret_cast<WPARAM>(host));  // the series ended: done at once
    PumpMessages();
    ASSERT_EQ(g_notes.size(), 1u);
    EXPECT_EQ(g_notes[0].message, UINT(HXN_SEARCHDONE));

    request.flags = 1;  // match case: "kiv!" is not there
    g_notes.clear();
    Send(0, HXM_FIND, reinterpret_cast<WPARAM>(host), &request);
    PumpMessages();
    EXPECT_EQ(g_notes.back().message, UINT(HXN_SEARCHDONE));
}

TEST_F(HexEditTest, FindCancelledAtItsFirstProgressReport) {
    OpenFile(0, std::string(5000, 'z') + "needle");
    const std::string pattern = "needle";
    HexSearch request{nullptr, 0, 0, 5006, reinterpret_cast<const uint8_t*>(pattern.data()), 6, 1, nullptr};
    g_progressAnswer = 1;
    Send(0, HXM_FIND, reinterpret_cast<WPARAM>(host), &request);
    PumpMessages();
    ASSERT_EQ(g_notes.size(), 2u);
    EXPECT_EQ(g_notes[0].message, UINT(HXN_PROGRESS));
    EXPECT_EQ(g_notes[0].percent, 0u);
    EXPECT_EQ(g_notes[1].message, UINT(HXN_SEARCHDONE));
    // HXM_PROGRESS is handed on to the report window with its answer.
    EXPECT_EQ(Send(0, HXM_PROGRESS, 42), 1);
    EXPECT_EQ(g_notes.back().percent, 42u);
}

TEST_F(HexEditTest, FindNextCancelledKeepsTheSearch) {
    OpenFile(0, "needle" + std::string(5000, 'z') + "needle");
    const std::string pattern = "needle";
    HexSearch request{nullptr, 0, 0, 5012, reinterpret_cast<const uint8_t*>(pattern.data()), 6, 1, nullptr};
    Send(0, HXM_FIND, reinterpret_cast<WPARAM>(host), &request);
    PumpMessages();
    ASSERT_EQ(g_notes.back().message, UINT(HXN_FOUND));
    g_progressAnswer = 1;
    g_notes.clear();
    Send(0, HXM_FINDNEXT, reinterpret_cast<WPARAM>(host));
    PumpMessages();
    EXPECT_EQ(g_notes.back().message, UINT(HXN_SEARCHDONE));
    g_progressAnswer = 0;
    g_notes.clear();
    Send(0, HXM_FINDNEXT, reinterpret_cast<WPARAM>(host));  // goes on, not done at once
    PumpMessages();
    EXPECT_EQ(g_notes.back().message, UINT(HXN_FOUND));
    EXPECT_EQ(g_notes.back().offset, 5006u);
    EXPECT_EQ(g_notes.back().count, 2u);
}

// Another program cuts the file short while the search runs through it
// (the needle was at its very end): the search ends with the system's code
// for bytes that are gone and finds nothing; the same for the one-pass
// search behind Replace All, which then replaces nothing.
TEST_F(HexEditTest, ASearchOfAFileCutShortWhileItRunsEndsWithTheSystemsError) {
    const uint64_t size = uint64_t(80) << 20;
    const std::string pattern = "needle";
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "replace all" : "find");
        OpenFile(0, std::string(size - pattern.size(), 'z') + pattern);
        HexSearch request{nullptr, 0, 0, size, reinterpret_cast<const uint8_t*>(pattern.data()), 6, 1, nullptr};
        bool tried = false, cut = false;
        g_onProgress = [&](WPARAM percent) {
            if (tried || percent < 5) return;
            tried = true;
            cut = TruncateFromAnotherProgram(path[0], 4096);
        };
        g_notes.clear();
        if (all) {
            // The first step is cancelled at once; Replace All goes on from there.
            g_progressAnswer = 1;
            Send(0, HXM_FIND, reinterpret_cast<WPARAM>(host), &request);
            PumpMessages();
            g_progressAnswer = 0;
            const std::string with = "pin";
            HexDataBlock block{with.size(), HexSourceKind::Memory, 0, 0, const_cast<char*>(with.data())};
            g_notes.clear();
            Send(0, HXM_REPLACEALL, reinterpret_cast<WPARAM>(host), &block);
        } else {
            Send(0, HXM_FIND, reinterpret_cast<WPARAM>(host), &request);
        }
        PumpMessages();
        g_onProgress = nullptr;
        if (!cut) GTEST_SKIP() << "no other program can cut the file here";
        ASSERT_FALSE(g_notes.empty());
        EXPECT_EQ(g_notes.back().message, UINT(HXN_SEARCHDONE));
        EXPECT_EQ(g_notes.back().error, uint32_t(ERROR_HANDLE_EOF));
        for (const Notification& note : g_notes) EXPECT_NE(note.message, UINT(HXN_FOUND));
        uint64_t now = 0;
        Send(0, HXM_GETSIZE, 0, &now);
        EXPECT_EQ(now, size);  // nothing was replaced
        const std::wstring other = dir.WriteFile(L"other.bin", "x");
        EXPECT_EQ(Send(0, HXM_OPENPATH, 0, other.c_str()), 0);  // lets go of the cut file
    }
}

}  // namespace
