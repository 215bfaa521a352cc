// The compare view inside the real application: two files set up through
// Tools > Compare..., the list against the byte-by-byte differences,
// Stop, a list cut at its bound, the tab closed during a pass, and the two
// panes' carets, F6 and Go To moving both.
#include "apprunner.h"
#include "commands.h"
#include "comparesource.h"
#include "compareview.h"
#include "dialogscript.h"
#include "disk.h"
#include "editorview.h"
#include "gotoids.h"
#include "hexctl.h"
#include "kivdoc.h"
#include "leftview.h"
#include "mainfrm.h"
#include "resource.h"
#include "system.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <psapi.h>

#include <cstring>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Two 64 KiB files for the panes to move in: with insertions and deletions,
// the second has 0x40 bytes inserted at 0x200, lacks the first's bytes
// 0x4000 to 0x401F and has 8 bytes changed at the first's 0x8000.
struct PanePair {
    std::string first, second;
};

PanePair ShiftedPair() {
    std::mt19937 random(31);
    PanePair pair;
    pair.first.resize(0x10000);
    for (char& c : pair.first) c = char(random() & 0xFF);
    std::string changed = pair.first.substr(0x8000, 8);
    for (char& c : changed) c = char(~c);
    pair.second = pair.first.substr(0, 0x200) + std::string(0x40, char(0xA5)) + pair.first.substr(0x200, 0x3E00) +
                  pair.first.substr(0x4020, 0x3FE0) + changed + pair.first.substr(0x8008);
    return pair;
}

const std::vector<CompareDifference> kShiftedDifferences = {
    {0x200, 0, 0x200, 0x40, CompareKind::OnlyInSecond},
    {0x4000, 0x20, 0x4040, 0, CompareKind::OnlyInFirst},
    {0x8000, 8, 0x8020, 8, CompareKind::Changed},
};

class CompareViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { CKivApp::startupTip = false; }

    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
        ASSERT_TRUE(StartApp(app, L""));
        // A tab open first, as users have: the views opened after it become active.
        ASSERT_TRUE(app->OpenItem(dir.WriteFile(L"opened.bin")));
    }
    void TearDown() override {
        StopApp(app);
        SetDiskConfig({});
    }

    // Fills the set-up form and presses "Compare".
    CCompareView* Compare(const std::wstring& first, const std::wstring& second, bool resync = false,
                          const std::wstring& firstStart = L"0", const std::wstring& secondStart = L"0") {
        SendMessageW(app->Frame()->hwnd(), WM_COMMAND, ID_TOOLS_COMPARE, 0);
        auto* setup = dynamic_cast<CCompareSetup*>(app->Frame()->GetActiveView());
        if (!setup) return nullptr;
        SetWindowTextW(setup->Control(CCompareSetup::kFirstBox), first.c_str());
        SetWindowTextW(setup->Control(CCompareSetup::kSecondBox), second.c_str());
        SetWindowTextW(setup->Control(CCompareSetup::kFirstStart), firstStart.c_str());
        SetWindowTextW(setup->Control(CCompareSetup::kSecondStart), secondStart.c_str());
        CheckRadioButton(setup->hwnd(), CCompareSetup::kSameButton, CCompareSetup::kResyncButton,
                         resync ? CCompareSetup::kResyncButton : CCompareSetup::kSameButton);
        HWND button = setup->Control(CCompareSetup::kCompareButton);
        SendMessageW(setup->hwnd(), WM_COMMAND, MAKEWPARAM(CCompareSetup::kCompareButton, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        return dynamic_cast<CCompareView*>(app->Frame()->GetActiveView());
    }

    // The shifted pair compared with insertions and deletions, its pass ended.
    CCompareView* CompareShifted() {
        const PanePair pair = ShiftedPair();
        CCompareView* view =
            Compare(dir.WriteFile(L"first.bin", pair.first), dir.WriteFile(L"second.bin", pair.second), true);
        return view && WaitForEnd(view) && view->Differences() == kShiftedDifferences ? view : nullptr;
    }

    // Pumps messages until the pass has ended (bounded, so a hang fails the test).
    static bool WaitForEnd(CCompareView* view) {
        for (int i = 0; i < 6000 && !view->Finished(); ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            PumpMessages();
        }
        return view->Finished();
    }
    static bool WaitForDifferences(CCompareView* view) {
        for (int i = 0; i < 3000 && view->Count() == 0 && !view->Finished(); ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            PumpMessages();
        }
        return view->Count() > 0;
    }

    // Puts the caret of the first pane at offset and presses F6 (Shift+F6)
    // there; answers the difference gone to, once any search has ended.
    // Without a caret, from where the last F6 left it.
    static std::optional<CompareDifference> Go(CCompareView* view, std::optional<uint64_t> caret, bool next) {
        if (caret) {
            HexSelection selection{1, 0, *caret, *caret};
            SendMessageW(view->Pane(kCompareFirst), HXM_SETSEL, 1, reinterpret_cast<LPARAM>(&selection));
        }
        SetFocus(view->Pane(kCompareFirst));
        if (!next) SetKey(VK_SHIFT, true);
        SendMessageW(view->Pane(kCompareFirst), WM_KEYDOWN, VK_F6, 0);
        if (!next) SetKey(VK_SHIFT, false);
        for (int i = 0; i < 3000 && view->Searching(); ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            PumpMessages();
        }
        HexSelection first{}, second{};
        SendMessageW(view->Pane(kCompareFirst), HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&first));
        SendMessageW(view->Pane(kCompareSecond), HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&second));
        // The carets on the difference (cut to the last byte for a tail the first lacks).
        if (!view->Shown() || first.start != std::min(view->Shown()->firstOffset, Size(view, kCompareFirst) - 1) ||
            second.start != view->Shown()->secondOffset)
            return std::nullopt;
        return view->Shown();
    }
    static uint64_t Size(CCompareView* view, int side) {
        uint64_t size = 0;
        SendMessageW(view->Pane(side), HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
        return size;
    }
    // A modifier held or released, as GetKeyState reads it.
    static void SetKey(BYTE key, bool down) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[key] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    // A key pressed as the program's message loop takes it: the frame's
    // accelerators first.
    void Press(HWND window, UINT key) {
        MSG msg{window, WM_KEYDOWN, key, 0};
        if (!app->Frame()->TranslateAccelerators(msg)) SendMessageW(window, WM_KEYDOWN, key, 0);
        SendMessageW(window, WM_KEYUP, key, 0);
    }
    static HexSelection Selection(CCompareView* view, int side) {
        HexSelection selection{};
        SendMessageW(view->Pane(side), HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&selection));
        return selection;
    }
    static uint64_t Top(CCompareView* view, int side) {
        uint64_t top = 0;
        SendMessageW(view->Pane(side), HXM_GETTOP, 0, reinterpret_cast<LPARAM>(&top));
        return top;
    }
    // The byte is on the pane's page.
    static bool OnPage(CCompareView* view, int side, uint64_t offset) {
        uint16_t pageBytes = 0;
        SendMessageW(view->Pane(side), HXM_GETPAGEBYTES, 0, reinterpret_cast<LPARAM>(&pageBytes));
        const uint64_t top = Top(view, side);
        return offset >= top && offset < top + pageBytes;
    }

    static std::wstring Cell(HWND list, int row, int column) {
        wchar_t text[64] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
        return text;
    }

    std::unique_ptr<CKivApp> app;
    TempDir dir;
};

// What `cmp -l` lists: each differing byte of the common length; and the
// longer file's tail, which cmp reports as EOF on the shorter.
struct Expected {
    std::vector<uint64_t> bytes;
    uint64_t tail = 0;  // bytes the second has beyond the first
};

Expected ByteDifferences(const std::string& a, const std::string& b) {
    Expected e;
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) e.bytes.push_back(i);
    e.tail = b.size() - common;
    return e;
}

TEST_F(CompareViewTest, TwoFilesListEveryDifferingByteAndTheTail) {
    // 1 MiB and a bit: several read blocks, differences on their borders, at
    // the first byte, the last common byte, runs and single bytes.
    std::mt19937 random(7);
    std::string a(size_t(1) << 20, '\0');
    for (char& c : a) c = char(random() & 0xFF);
    std::string b = a + std::string(300, 'T');
    for (size_t at : {size_t(0), size_t(1), size_t(3), (size_t(256) << 10) - 1, size_t(256) << 10,
                      (size_t(512) << 10) + 5, a.size() - 1})
        b[at] = char(~b[at]);
    for (int i = 0; i < 150; ++i) {
        const size_t at = random() % (a.size() - 40), run = 1 + random() % 33;
        for (size_t k = 0; k < run; ++k) b[at + k] = char(b[at + k] ^ 0x5A);
    }
    const std::wstring first = dir.WriteFile(L"a.bin", a), second = dir.WriteFile(L"b.bin", b);
    CCompareView* view = Compare(first, second);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(app->Document()->GetEntryName(), L"COMPARE: a.bin | b.bin");
    ASSERT_TRUE(WaitForEnd(view));

    // Read back from the list view itself, as the user sees it.
    const Expected expected = ByteDifferences(a, b);
    HWND list = view->List();
    const int rows = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    ASSERT_EQ(size_t(rows), view->Differences().size());
    EXPECT_EQ(view->Count(), uint64_t(rows));
    std::vector<uint64_t> listed;
    uint64_t tail = 0;
    for (int row = 0; row < rows; ++row) {
        const uint64_t offset = std::stoull(Cell(list, row, 0), nullptr, 16);
        const uint64_t length = std::stoull(Cell(list, row, 2), nullptr, 16);
        const std::wstring kind = Cell(list, row, 3);
        EXPECT_EQ(std::stoull(Cell(list, row, 1), nullptr, 16), offset) << row;
        if (kind == L"only in the second") {
            EXPECT_EQ(offset, a.size());
            tail += length;
            continue;
        }
        EXPECT_EQ(kind, L"changed") << row;
        for (uint64_t k = 0; k < length; ++k) listed.push_back(offset + k);
    }
    EXPECT_EQ(listed, expected.bytes);
    EXPECT_EQ(tail, expected.tail);
    EXPECT_NE(view->StatusText().find(std::to_wstring(rows) + L" differences"), std::wstring::npos)
        << testing::PrintToString(view->StatusText());
    EXPECT_NE(view->StatusText().find(L"done"), std::wstring::npos);

    // F6 from the first byte walks every difference after it, Shift+F6
    // from beyond the end every one back to the first.
    const std::vector<CompareDifference> all = view->Differences();
    std::vector<CompareDifference> walked;
    for (std::optional<uint64_t> caret = 0; walked.size() <= all.size(); caret.reset()) {
        const auto shown = Go(view, caret, true);
        if (!shown || (!walked.empty() && *shown == walked.back())) break;
        walked.push_back(*shown);
    }
    EXPECT_EQ(walked, std::vector<CompareDifference>(all.begin() + 1, all.end()));
    EXPECT_NE(view->StatusText().find(L"No difference after the caret."), std::wstring::npos);
    // Back from the tail to the first.
    walked.clear();
    while (walked.size() <= all.size()) {
        const auto shown = Go(view, std::nullopt, false);
        if (!shown || (!walked.empty() && *shown == walked.back())) break;
        walked.push_back(*shown);
    }
    EXPECT_EQ(walked, std::vector<CompareDifference>(all.rbegin() + 1, all.rend()));
    EXPECT_NE(view->StatusText().find(L"No difference before the caret."), std::wstring::npos);
}

// The byte-by-byte differences in runs, as the copied list writes them.
std::wstring ExpectedText(const Expected& e, uint64_t commonSize) {
    std::wstring text;
    wchar_t line[96];
    for (size_t i = 0; i < e.bytes.size();) {
        size_t j = i + 1;
        while (j < e.bytes.size() && e.bytes[j] == e.bytes[j - 1] + 1) ++j;
        swprintf(line, 96, L"%llX %llX %llX changed\r\n", (unsigned long long)e.bytes[i], (unsigned long long)e.bytes[i],
                 (unsigned long long)(j - i));
        text += line;
        i = j;
    }
    if (e.tail) {
        swprintf(line, 96, L"%llX %llX %llX only in the second\r\n", (unsigned long long)commonSize,
                 (unsigned long long)commonSize, (unsigned long long)e.tail);
        text += line;
    }
    return text;
}

std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

TEST_F(CompareViewTest, TheListCopiedSavedAndOpenedInTheEditor) {
    std::mt19937 random(11);
    std::string a(300000, '\0');
    for (char& c : a) c = char(random() & 0xFF);
    std::string b = a.substr(0, a.size() - 77);
    for (int i = 0; i < 40; ++i) {
        const size_t at = random() % (b.size() - 10), run = 1 + random() % 9;
        for (size_t k = 0; k < run; ++k) b[at + k] = char(b[at + k] + 1);
    }
    b.back() = char(b.back() + 1);
    CCompareView* view = Compare(dir.WriteFile(L"long.bin", a), dir.WriteFile(L"short.bin", b));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForEnd(view));
    // The first is the longer here: its tail is "only in the first".
    Expected expected = ByteDifferences(b, a);
    std::wstring text = ExpectedText(expected, b.size());
    const size_t tail = text.rfind(L"only in the second");
    ASSERT_NE(tail, std::wstring::npos);
    text.replace(tail, 18, L"only in the first");

    SendMessageW(view->hwnd(), WM_COMMAND, MAKEWPARAM(CCompareView::kCopyList, BN_CLICKED),
                 reinterpret_cast<LPARAM>(view->Control(CCompareView::kCopyList)));
    EXPECT_EQ(ClipboardText(view->hwnd()), text);

    const std::wstring report = dir.path() + L"\\report.txt";
    ASSERT_EQ(view->SaveReport(report), 0u);
    EXPECT_EQ(ReadFileOrMissing(report), Narrow(text));
    EXPECT_NE(view->SaveReport(dir.path() + L"\\no such folder\\report.txt"), 0u);

    // "Open in Editor" at the third row: the first file's editor, caret on it.
    ListView_SetItemState(view->List(), 2, LVIS_SELECTED, LVIS_SELECTED);
    const CompareDifference third = view->Differences()[2];
    SendMessageW(view->hwnd(), WM_COMMAND, MAKEWPARAM(CCompareView::kOpenEditor, BN_CLICKED),
                 reinterpret_cast<LPARAM>(view->Control(CCompareView::kOpenEditor)));
    EXPECT_EQ(app->Document()->GetEntryName(), L"FILE: long.bin");
    auto* editor = dynamic_cast<CEditorView*>(app->Frame()->GetActiveView());
    ASSERT_NE(editor, nullptr);
    HexSelection caret{};
    SendMessageW(editor->hex(), HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    EXPECT_EQ(caret.start, third.firstOffset);
}

TEST_F(CompareViewTest, EqualFilesAndAMissingFile) {
    const std::string same(70000, 'x');
    CCompareView* view = Compare(dir.WriteFile(L"s1.bin", same), dir.WriteFile(L"s2.bin", same));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForEnd(view));
    EXPECT_EQ(view->Count(), 0u);
    EXPECT_EQ(SendMessageW(view->List(), LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(view->StatusText().rfind(L"0 differences", 0), 0u);

    CCompareView* missing = Compare(dir.WriteFile(L"s3.bin", same), dir.path() + L"\\gone.bin");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->Finished());
    EXPECT_NE(missing->StatusText().find(L"gone.bin"), std::wstring::npos);
}

TEST_F(CompareViewTest, AFileAgainstAPartitionOfAnImageDrive) {
    // Partition 1: sectors 64 to 575 of a 1 MiB image; the rest of the image is 0xEE.
    std::mt19937 random(5);
    std::string partition(512 * 512, '\0');
    for (char& c : partition) c = char(random() & 0xFF);
    std::string image(1024 * 1024, char(0xEE));
    std::copy(partition.begin(), partition.end(), image.begin() + 64 * 512);
    char* slot = &image[446];
    std::fill(image.begin() + 446, image.begin() + 510, '\0');
    slot[4] = 0x07;
    const uint32_t lba = 64, sectors = 512;
    memcpy(slot + 8, &lba, 4);
    memcpy(slot + 12, &sectors, 4);
    image[510] = char(0x55);
    image[511] = char(0xAA);
    SetDiskConfig(DiskConfig{{{dir.WriteFile(L"drive.img", image), 512}}, true});
    // The file: the partition's bytes with a few changed, the first and the last among them.
    std::string file = partition;
    for (size_t at : {size_t(0), size_t(511), size_t(512), size_t(100000), file.size() - 1}) file[at] = char(~file[at]);

    CCompareView* view = Compare(dir.WriteFile(L"copy.bin", file), L"\\\\.\\HDD:1 PART:1\\0\\1\\\\\\.\\PhysicalDrive0");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForEnd(view));
    EXPECT_EQ(view->StatusText().find(L"Cannot"), std::wstring::npos) << testing::PrintToString(view->StatusText());
    // The partition's own offsets, in the list and in its pane.
    const std::vector<CompareDifference> expected = {
        {0, 1, 0, 1, CompareKind::Changed},
        {511, 2, 511, 2, CompareKind::Changed},
        {100000, 1, 100000, 1, CompareKind::Changed},
        {file.size() - 1, 1, file.size() - 1, 1, CompareKind::Changed},
    };
    EXPECT_EQ(view->Differences(), expected);
    EXPECT_EQ(Size(view, kCompareSecond), partition.size());
    std::string head(16, '\0');
    HexDataBlock block{head.size(), HexSourceKind::Memory, 0, 0, head.data()};
    SendMessageW(view->Pane(kCompareSecond), HXM_READ, 0, reinterpret_cast<LPARAM>(&block));
    EXPECT_EQ(head, partition.substr(0, 16));
    // F6 from the start of the partition's pane goes to the second, in both panes.
    const auto shown = Go(view, 0, true);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, expected[1]);
    // The partition's editor shows the whole drive: it opens at the drive's offset.
    view = Compare(L"\\\\.\\HDD:1 PART:1\\0\\1\\\\\\.\\PhysicalDrive0", dir.path() + L"\\copy.bin");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForEnd(view));
    ASSERT_EQ(view->Differences().size(), expected.size());
    ListView_SetItemState(view->List(), 2, LVIS_SELECTED, LVIS_SELECTED);
    SendMessageW(view->hwnd(), WM_COMMAND, MAKEWPARAM(CCompareView::kOpenEditor, BN_CLICKED),
                 reinterpret_cast<LPARAM>(view->Control(CCompareView::kOpenEditor)));
    auto* editor = dynamic_cast<CEditorView*>(app->Frame()->GetActiveView());
    ASSERT_NE(editor, nullptr);
    HexSelection caret{};
    SendMessageW(editor->hex(), HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    EXPECT_EQ(caret.start, 64 * 512 + expected[2].firstOffset);
}

// "Compare..." in a tab's menu and in the tree's: the set-up opens with that
// item first.
TEST_F(CompareViewTest, TheTabsAndTheTreesCompareStartWithTheirItem) {
    const std::wstring opened = dir.path() + L"\\opened.bin";
    const std::wstring other = dir.WriteFile(L"other.bin");
    ASSERT_TRUE(app->OpenItem(other));
    auto firstBox = [&] {
        auto* setup = dynamic_cast<CCompareSetup*>(app->Frame()->GetActiveView());
        return setup ? setup->Text(CCompareSetup::kFirstBox) : L"(no set-up)";
    };
    auto secondBox = [&] {
        auto* setup = dynamic_cast<CCompareSetup*>(app->Frame()->GetActiveView());
        return setup ? setup->Text(CCompareSetup::kSecondBox) : L"(no set-up)";
    };
    // The tab's command: the active editor's item, against the other tab.
    SendMessageW(app->Frame()->hwnd(), WM_COMMAND, ID_FILE_COMPARE, 0);
    EXPECT_EQ(firstBox(), other);
    EXPECT_EQ(secondBox(), opened);
    EXPECT_EQ(app->Document()->GetEntryName(), L"COMPARE:");
    // No editor active (the set-up itself): nothing happens.
    const size_t tabs = app->Document()->EntryCount();
    SendMessageW(app->Frame()->hwnd(), WM_COMMAND, ID_FILE_COMPARE, 0);
    EXPECT_EQ(app->Document()->EntryCount(), tabs);

    // The tree's command on a recent file and on a logical drive.
    CLeftView& tree = app->Frame()->LeftView();
    HTREEITEM recent = nullptr;
    for (HTREEITEM it = TreeView_GetChild(tree.Tree(), tree.Category(0)); it; it = TreeView_GetNextSibling(tree.Tree(), it)) {
        wchar_t text[MAX_PATH] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = it;
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        TreeView_GetItem(tree.Tree(), &item);
        if (std::wstring(text).find(L"opened.bin") != std::wstring::npos) recent = it;
    }
    ASSERT_NE(recent, nullptr);
    tree.RunOnItem(recent, ID_TREE_COMPARE);
    EXPECT_EQ(firstBox(), opened);
    HTREEITEM drive = TreeView_GetChild(tree.Tree(), tree.Category(1));
    ASSERT_NE(drive, nullptr);
    tree.RunOnItem(drive, ID_TREE_COMPARE);
    EXPECT_EQ(firstBox().rfind(L"\\\\.\\DISK: ", 0), 0u) << testing::PrintToString(firstBox());
}

// Escape in any field of the set-up cancels it, as in a dialog.
TEST_F(CompareViewTest, EscapeInTheSetUpClosesIt) {
    for (int field : {CCompareSetup::kFirstBox, CCompareSetup::kLengthBox, CCompareSetup::kCompareButton}) {
        SendMessageW(app->Frame()->hwnd(), WM_COMMAND, ID_TOOLS_COMPARE, 0);
        auto* setup = dynamic_cast<CCompareSetup*>(app->Frame()->GetActiveView());
        ASSERT_NE(setup, nullptr);
        HWND target = setup->Control(field);
        COMBOBOXINFO info{sizeof info};
        if (GetComboBoxInfo(target, &info) && info.hwndItem) target = info.hwndItem;
        SendMessageW(target, WM_KEYDOWN, VK_ESCAPE, 0);
        PumpMessages();
        EXPECT_EQ(dynamic_cast<CCompareSetup*>(app->Frame()->GetActiveView()), nullptr) << field;
        EXPECT_EQ(app->Document()->GetEntryName(), L"FILE: opened.bin") << field;
    }
}

// A tab with unsaved edits is compared as it shows them, and its pane shows
// them too.
TEST_F(CompareViewTest, AnOpenTabIsComparedWithItsUnsavedEdits) {
    std::mt19937 random(23);
    std::string saved(200000, '\0');
    for (char& c : saved) c = char(random() & 0xFF);
    const std::wstring original = dir.WriteFile(L"original.bin", saved);
    ASSERT_TRUE(app->OpenItem(original));
    auto* editor = dynamic_cast<CEditorView*>(app->Frame()->GetActiveView());
    ASSERT_NE(editor, nullptr);
    std::string inserted(37, '\0'), written(10, '\0');
    for (char& c : inserted) c = char(random() & 0xFF);
    for (size_t i = 0; i < written.size(); ++i) written[i] = char(~saved[50000 - inserted.size() + i]);
    HexDataBlock insert{inserted.size(), HexSourceKind::Memory, 0, 1000, inserted.data()};
    ASSERT_EQ(SendMessageW(editor->hex(), HXM_INSERT, 1, reinterpret_cast<LPARAM>(&insert)), 0);
    HexDataBlock overwrite{written.size(), HexSourceKind::Memory, 0, 50000, written.data()};
    ASSERT_EQ(SendMessageW(editor->hex(), HXM_WRITE, 0, reinterpret_cast<LPARAM>(&overwrite)), 0);
    ASSERT_TRUE(editor->HasChanges());
    std::string edited = saved;
    edited.insert(1000, inserted);
    edited.replace(50000, written.size(), written);

    // Against the same edits on disk: nothing differs.
    CCompareView* view = Compare(original, dir.WriteFile(L"edited.bin", edited));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForEnd(view));
    EXPECT_EQ(view->Count(), 0u) << testing::PrintToString(view->StatusText());
    EXPECT_EQ(view->StatusText().find(L"Cannot"), std::wstring::npos) << testing::PrintToString(view->StatusText());
    EXPECT_EQ(Size(view, kCompareFirst), edited.size());
    std::string shown(64, '\0');
    HexDataBlock block{shown.size(), HexSourceKind::Memory, 0, 990, shown.data()};
    SendMessageW(view->Pane(kCompareFirst), HXM_READ, 0, reinterpret_cast<LPARAM>(&block));
    EXPECT_EQ(shown, edited.substr(990, 64));

    // Against the file as saved: the insert and the overwrite, each where it is.
    view = Compare(original, dir.WriteFile(L"copy.bin", saved), true);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForEnd(view));
    const std::vector<CompareDifference> expected = {
        {1000, inserted.size(), 1000, 0, CompareKind::OnlyInFirst},
        {50000, written.size(), 50000 - inserted.size(), written.size(), CompareKind::Changed},
    };
    EXPECT_EQ(view->Differences(), expected);
    // The tab itself is untouched by all this.
    EXPECT_TRUE(editor->HasChanges());
}

// The tree's pseudo-path of a module of this process.
std::wstring ModuleItem(const std::wstring& name) {
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());
    return L"\\\\.\\PID: " + pid + L"/" + name + L"\\" + pid + L"\\-1\\" + name;
}

TEST_F(CompareViewTest, AProcessModuleAgainstItselfAndAgainstItsFile) {
    // A library whose memory nothing here changes between the two reads.
    HMODULE module = LoadLibraryW(L"msimg32.dll");
    ASSERT_NE(module, nullptr);
    const std::wstring name = L"msimg32.dll";
    CCompareView* view = Compare(ModuleItem(name), ModuleItem(name));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(app->Document()->GetEntryName(), L"COMPARE: " + name + L" | " + name);
    ASSERT_TRUE(WaitForEnd(view));
    EXPECT_EQ(view->StatusText().find(L"Cannot"), std::wstring::npos) << testing::PrintToString(view->StatusText());
    EXPECT_EQ(view->Count(), 0u);
    // The pane shows the module from its first byte, as mapped.
    MODULEINFO info{};
    ASSERT_TRUE(GetModuleInformation(GetCurrentProcess(), module, &info, sizeof info));
    EXPECT_EQ(Size(view, kCompareFirst), info.SizeOfImage);
    std::string shown(2, '\0');
    HexDataBlock block{2, HexSourceKind::Memory, 0, 0, shown.data()};
    SendMessageW(view->Pane(kCompareSecond), HXM_READ, 0, reinterpret_cast<LPARAM>(&block));
    EXPECT_EQ(shown, "MZ");

    // The test program against its file: the headers agree, the sections
    // are laid out otherwise.
    wchar_t path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    view = Compare(ModuleItem(std::wstring(FinalComponent(path))), path);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForEnd(view));
    EXPECT_EQ(view->StatusText().find(L"Cannot"), std::wstring::npos) << testing::PrintToString(view->StatusText());
    ASSERT_FALSE(view->Differences().empty());
    EXPECT_GE(view->Differences().front().firstOffset, 0x40u);
}

// From offset `at` of the leading pane on, the other's offset is `shift` further.
struct Shift {
    uint64_t at;
    int64_t shift;
};

uint64_t Shifted(const std::vector<Shift>& shifts, uint64_t offset) {
    int64_t shift = 0;
    for (const Shift& s : shifts)
        if (offset >= s.at) shift = s.shift;
    return int64_t(offset) + shift < 0 ? 0 : uint64_t(int64_t(offset) + shift);
}

TEST_F(CompareViewTest, ACaretMoveInEitherPaneMovesTheOthersToTheCorrespondingOffset) {
    const PanePair shifted = ShiftedPair();
    // Shorter than the first: its pane shows its end where the first goes on.
    std::string changed = shifted.first.substr(0, 0xC000);
    for (size_t at : {size_t(0x10), size_t(0x3FF5), size_t(0x9000)}) changed[at] = char(~changed[at]);
    struct Case {
        const char* name;
        std::string second;
        bool resync;
        const wchar_t* starts[2];
        std::vector<Shift> toSecond, toFirst;
    } cases[] = {
        {"same offsets", changed, false, {L"0", L"0"}, {{0, 0}}, {{0, 0}}},
        // The ranges start 0x240 apart: so do the offsets that correspond.
        {"same offsets from other starts", shifted.first.substr(0, 0x240) + shifted.first, false, {L"0x100", L"0x340"},
         {{0, 0x240}}, {{0, -0x240}}},
        // Inside an insertion the other side goes on with the shift before it.
        {"with insertions and deletions", shifted.second, true, {L"0", L"0"},
         {{0, 0}, {0x200, 0x40}, {0x4020, 0x20}}, {{0, 0}, {0x240, -0x40}, {0x4040, -0x20}}},
    };
    // Each move acts on the leading pane: a caret put there and shown by
    // messages, a click on its third line, or a key. Page Down, Home and End
    // only scroll.
    struct Move {
        int side;
        std::optional<uint64_t> put;
        UINT key;  // 0: a click
    } moves[] = {
        {kCompareFirst, 0x3FF0, 0},     {kCompareFirst, {}, VK_DOWN},   {kCompareFirst, {}, 0},
        {kCompareFirst, {}, VK_RIGHT},  {kCompareFirst, {}, VK_RIGHT},  {kCompareFirst, {}, VK_NEXT},
        {kCompareFirst, {}, 0},         {kCompareFirst, {}, VK_END},    {kCompareFirst, {}, 0},
        {kCompareSecond, 0x210, 0},     {kCompareSecond, {}, VK_RIGHT}, {kCompareSecond, {}, VK_RIGHT},
        {kCompareSecond, {}, VK_DOWN},  {kCompareSecond, {}, VK_NEXT},  {kCompareSecond, {}, 0},
        {kCompareSecond, {}, VK_UP},    {kCompareSecond, {}, VK_HOME},  {kCompareSecond, {}, 0},
        {kCompareSecond, {}, VK_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring name = std::to_wstring(&c - cases);
        CCompareView* view = Compare(dir.WriteFile(L"first" + name + L".bin", shifted.first),
                                     dir.WriteFile(L"second" + name + L".bin", c.second), c.resync, c.starts[0],
                                     c.starts[1]);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitForEnd(view));
        if (c.resync) {
            ASSERT_EQ(view->Differences(), kShiftedDifferences);
        }
        PumpMessages();
        for (const Move& m : moves) {
            const int other = 1 - m.side;
            const std::vector<Shift>& shifts = m.side == kCompareFirst ? c.toSecond : c.toFirst;
            HWND pane = view->Pane(m.side);
            SCOPED_TRACE(testing::Message() << "side " << m.side << " key " << m.key);
            const HexSelection before[2] = {Selection(view, kCompareFirst), Selection(view, kCompareSecond)};
            const uint64_t topBefore = Top(view, m.side);
            SetFocus(pane);
            if (m.put) {
                HexSelection caret{1, 0, *m.put, *m.put};
                SendMessageW(pane, HXM_SETSEL, 1, reinterpret_cast<LPARAM>(&caret));
                uint64_t top = *m.put;
                SendMessageW(pane, HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
            } else if (m.key) {
                Press(pane, m.key);
            } else {
                SendMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 40));
                SendMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(150, 40));
            }
            const HexSelection moved = Selection(view, m.side);
            PumpMessages();
            const HexSelection led = Selection(view, m.side), followed = Selection(view, other);
            if (m.key == VK_NEXT || m.key == VK_HOME || m.key == VK_END) {
                // A scroll: the carets stay, the other page follows the top.
                ASSERT_NE(Top(view, m.side), topBefore) << "the key did not scroll";
                EXPECT_EQ(led.start, before[m.side].start);
                EXPECT_EQ(followed.start, before[other].start);
                EXPECT_TRUE(OnPage(view, other, std::min(Shifted(shifts, Top(view, m.side)), Size(view, other) - 1)))
                    << std::hex << "top 0x" << Top(view, m.side) << " and 0x" << Top(view, other);
                continue;
            }
            ASSERT_FALSE(moved.mode == before[m.side].mode && moved.start == before[m.side].start)
                << "the move did nothing";
            // The leading pane stays where the move put it; the other's caret
            // is at the corresponding offset, on its page.
            EXPECT_EQ(led.start, moved.start);
            EXPECT_EQ(led.mode, moved.mode);
            const uint64_t expected = std::min(Shifted(shifts, moved.start), Size(view, other) - 1);
            EXPECT_EQ(followed.mode, 3u);  // one byte, drawn without the focus
            EXPECT_EQ(followed.start, expected) << std::hex << "leading caret 0x" << moved.start;
            EXPECT_EQ(followed.end, expected);
            EXPECT_TRUE(OnPage(view, other, expected)) << std::hex << "top 0x" << Top(view, other);
        }
    }
}

// F6 selects a whole differing run in both panes and shows it there; the
// panes' notifications of it collapse neither selection.
TEST_F(CompareViewTest, F6SelectsWholeRunsInBothPanesAndShowsThem) {
    CCompareView* view = CompareShifted();
    ASSERT_NE(view, nullptr);
    struct Case {
        std::optional<uint64_t> caret;
        bool next;
        HexSelection first, second;
    } cases[] = {
        {0x5000, true, {3, 0, 0x8000, 0x8007}, {3, 0, 0x8020, 0x8027}},
        {{}, false, {3, 0, 0x4000, 0x401F}, {1, 0, 0x4040, 0x4040}},
        {{}, false, {1, 0, 0x200, 0x200}, {3, 0, 0x200, 0x23F}},
        {0xF000, false, {3, 0, 0x8000, 0x8007}, {3, 0, 0x8020, 0x8027}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "to 0x" << c.first.start);
        ASSERT_TRUE(Go(view, c.caret, c.next));
        PumpMessages();
        const HexSelection expected[2] = {c.first, c.second};
        for (int side = 0; side < 2; ++side) {
            const HexSelection selection = Selection(view, side);
            EXPECT_EQ(selection.mode, expected[side].mode) << side;
            EXPECT_EQ(selection.start, expected[side].start) << side;
            EXPECT_EQ(selection.end, expected[side].end) << side;
            EXPECT_TRUE(OnPage(view, side, expected[side].start)) << side;
        }
    }
}

// Go To Offset (Ctrl+G or the menu) in the pane with the focus; the other
// follows. Escape moves nothing.
TEST_F(CompareViewTest, GoToOffsetMovesThePaneWithTheFocusAndTheOtherFollows) {
    CCompareView* view = CompareShifted();
    ASSERT_NE(view, nullptr);
    auto enabled = [&](UINT id) {
        CCmdUI ui(id);
        return app->Frame()->RouteCommand(id, &ui) && ui.enabled();
    };
    EXPECT_TRUE(enabled(ID_GOTO_OFFSET));
    EXPECT_FALSE(enabled(ID_SELECT_BYTES));
    // Runs `command` with the Go To dialog answered by `answer`; the focus
    // is back where it was.
    auto goTo = [&](const std::function<void()>& command, const std::function<void(HWND)>& answer) {
        HWND focus = GetFocus();
        {
            DialogScript script({{L"Go To Offset", answer}});
            command();
            EXPECT_EQ(script.done(), script.size());
        }
        PumpMessages();
        EXPECT_EQ(GetFocus(), focus);
    };
    auto typed = [](const wchar_t* value) {
        return [value](HWND d) {
            DialogScript::SetText(d, IDC_GOTO_VALUE, value);
            DialogScript::MouseClick(d, IDOK);
        };
    };
    auto expect = [&](int side, uint32_t mode, uint64_t at) {
        const HexSelection selection = Selection(view, side);
        EXPECT_EQ(selection.mode, mode) << side;
        EXPECT_EQ(selection.start, at) << side;
        EXPECT_EQ(selection.end, at) << side;
        EXPECT_TRUE(OnPage(view, side, at)) << side;
    };

    // Ctrl+G in the first pane, through the frame's accelerators.
    SetFocus(view->Pane(kCompareFirst));
    ASSERT_EQ(GetFocus(), view->Pane(kCompareFirst));
    goTo(
        [&] {
            SetKey(VK_CONTROL, true);
            MSG key{view->Pane(kCompareFirst), WM_KEYDOWN, 'G', 0};
            EXPECT_TRUE(app->Frame()->TranslateAccelerators(key));
            SetKey(VK_CONTROL, false);
        },
        typed(L"5000"));
    expect(kCompareFirst, 3, 0x5000);
    expect(kCompareSecond, 3, 0x5020);

    // The menu's command with the focus in the second pane, inside its insertion.
    SetFocus(view->Pane(kCompareSecond));
    ASSERT_EQ(GetFocus(), view->Pane(kCompareSecond));
    auto menu = [&] { SendMessageW(app->Frame()->hwnd(), WM_COMMAND, ID_GOTO_OFFSET, 0); };
    goTo(menu, typed(L"210"));
    expect(kCompareSecond, 3, 0x210);
    expect(kCompareFirst, 3, 0x210);
    goTo(menu, typed(L"C000"));
    expect(kCompareSecond, 3, 0xC000);
    expect(kCompareFirst, 3, 0xBFE0);

    // Escape after typing: neither pane moves.
    const HexSelection selections[2] = {Selection(view, kCompareFirst), Selection(view, kCompareSecond)};
    const uint64_t tops[2] = {Top(view, kCompareFirst), Top(view, kCompareSecond)};
    goTo(menu, [](HWND d) {
        DialogScript::SetText(d, IDC_GOTO_VALUE, L"100");
        PostMessageW(GetDlgItem(d, IDC_GOTO_VALUE), WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_EQ(FindWindowW(L"#32770", L"Go To Offset"), nullptr);
    for (int side = 0; side < 2; ++side) {
        const HexSelection now = Selection(view, side);
        EXPECT_EQ(now.mode, selections[side].mode) << side;
        EXPECT_EQ(now.start, selections[side].start) << side;
        EXPECT_EQ(now.end, selections[side].end) << side;
        EXPECT_EQ(Top(view, side), tops[side]) << side;
    }
}

// A module whose process has ended behind the program: its pages cannot be
// read, and the reader says so with the system's code instead of bytes.
TEST(CompareSourceTest, AModuleOfAnEndedProcessIsAReadFailure) {
    // A child that waits on its input for as long as the test wants.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 0));
    CHandle readEnd(read), writeEnd(write);
    SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{sizeof startup};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read;
    PROCESS_INFORMATION child{};
    wchar_t command[] = L"cmd.exe /q /k";
    ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                               &child));
    CHandle process(child.hProcess), thread(child.hThread);
    const std::wstring pid = std::to_wstring(child.dwProcessId);
    CompareItem item;
    item.item[0] = item.item[1] = L"\\\\.\\PID: " + pid + L"/cmd.exe\\" + pid + L"\\-1\\cmd.exe";
    CItemCompareReader reader;
    const HWND none[2] = {nullptr, nullptr};
    int side = 0;
    DWORD opened = ERROR_NOT_FOUND;
    for (int i = 0; i < 200 && opened; ++i, Sleep(20)) opened = reader.Open(item, none, side);
    ASSERT_EQ(opened, 0u);
    ASSERT_GT(reader.Size(kCompareFirst), 0x1000u);
    std::vector<uint8_t> bytes(0x1000);
    CompareBytes answer = reader.Read({kCompareFirst, 0, bytes.size(), bytes.data()});
    EXPECT_EQ(answer.bytes, bytes.size());
    EXPECT_EQ(answer.error, 0u);
    EXPECT_EQ(bytes[0], 'M');

    ASSERT_TRUE(TerminateProcess(process.Get(), 3));
    ASSERT_EQ(WaitForSingleObject(process.Get(), 5000), WAIT_OBJECT_0);
    answer = reader.Read({kCompareFirst, 0, bytes.size(), bytes.data()});
    EXPECT_LT(answer.bytes, bytes.size());
    EXPECT_NE(answer.error, 0u);
    EXPECT_FALSE(SystemErrorText(answer.error).empty());
}

// Every other byte differs: a pass long enough to act during, and more
// differences than the list keeps.
class CompareViewLongPass : public CompareViewTest {
protected:
    void SetUp() override {
        CompareViewTest::SetUp();
        std::string zeros(size_t(24) << 20, '\0'), alternate = zeros;
        for (size_t i = 1; i < alternate.size(); i += 2) alternate[i] = 1;
        first = dir.WriteFile(L"zeros.bin", zeros);
        second = dir.WriteFile(L"alternate.bin", alternate);
    }
    std::wstring first, second;
};

TEST_F(CompareViewLongPass, StopEndsThePassAndKeepsWhatWasFound) {
    CCompareView* view = Compare(first, second);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForDifferences(view));
    HWND stop = view->Control(CCompareView::kStop);
    SendMessageW(view->hwnd(), WM_COMMAND, MAKEWPARAM(CCompareView::kStop, BN_CLICKED), reinterpret_cast<LPARAM>(stop));
    ASSERT_TRUE(WaitForEnd(view));
    EXPECT_EQ(view->Job()->result.status, CompareStatus::Stopped);
    EXPECT_LT(view->Count(), uint64_t(12) << 20);
    EXPECT_NE(view->StatusText().find(L"stopped"), std::wstring::npos);
    EXPECT_FALSE(IsWindowEnabled(stop));
    // What was found is listed, each a single byte at an odd offset.
    ASSERT_FALSE(view->Differences().empty());
    for (const CompareDifference& d : view->Differences()) {
        ASSERT_EQ(d.firstOffset % 2, 1u);
        ASSERT_EQ(d.firstLength, 1u);
    }
}

TEST_F(CompareViewLongPass, PastItsBoundTheListIsCutAndTheCountGoesOn) {
    CCompareView* view = Compare(first, second);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForEnd(view));
    EXPECT_EQ(view->Count(), uint64_t(12) << 20);
    EXPECT_EQ(view->Differences().size(), kCompareListRows);
    EXPECT_EQ(SendMessageW(view->List(), LVM_GETITEMCOUNT, 0, 0), LRESULT(kCompareListRows));
    EXPECT_EQ(view->Differences().back().firstOffset, 2 * kCompareListRows - 1);
    EXPECT_NE(view->StatusText().find(L"12,582,912 differences (the list is cut at 100,000)"), std::wstring::npos)
        << testing::PrintToString(view->StatusText());

    // F6 and Shift+F6 beyond the rows kept: searched for, found at their place.
    const uint64_t size = uint64_t(24) << 20;
    struct Case {
        uint64_t caret;
        bool next;
        uint64_t expected;
    } cases[] = {
        {2 * kCompareListRows - 1, true, 2 * kCompareListRows + 1},   // from the last row kept
        {2 * kCompareListRows + 1, false, 2 * kCompareListRows - 1},  // back into the list
        {size - 10, true, size - 9},
        {size - 10, false, size - 11},
        {size - 3, true, size - 1},  // the very last byte
        {5, false, 3},
    };
    for (const Case& c : cases) {
        const auto shown = Go(view, c.caret, c.next);
        ASSERT_TRUE(shown) << c.caret;
        EXPECT_EQ(shown->firstOffset, c.expected) << c.caret;
        EXPECT_EQ(shown->secondOffset, c.expected) << c.caret;
    }
    HexSelection last{1, 0, size - 1, size - 1};
    SendMessageW(view->Pane(kCompareFirst), HXM_SETSEL, 1, reinterpret_cast<LPARAM>(&last));
    SendMessageW(view->hwnd(), WM_COMMAND, MAKEWPARAM(CCompareView::kNext, BN_CLICKED),
                 reinterpret_cast<LPARAM>(view->Control(CCompareView::kNext)));
    for (int i = 0; i < 3000 && view->Searching(); ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages();
    }
    EXPECT_NE(view->StatusText().find(L"No further difference."), std::wstring::npos)
        << testing::PrintToString(view->StatusText());
}

TEST_F(CompareViewLongPass, ClosingTheTabDuringAPassEndsTheWorker) {
    CCompareView* view = Compare(first, second);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForDifferences(view));
    ASSERT_TRUE(view->Running());
    const std::weak_ptr<const CompareJob> job = view->SharedJob();
    SendMessageW(app->Frame()->hwnd(), WM_COMMAND, ID_FILE_CLOSE, 0);
    PumpMessages();
    // The view is gone and the worker has let go of the pass: it has ended.
    EXPECT_EQ(dynamic_cast<CCompareView*>(app->Frame()->GetActiveView()), nullptr);
    EXPECT_TRUE(job.expired());
}

// The edited tab closed while the pass reads it: the pass ends and says why.
TEST_F(CompareViewLongPass, ClosingTheEditedTabDuringAPassEndsItWithAReason) {
    ASSERT_TRUE(app->OpenItem(first));
    auto* editor = dynamic_cast<CEditorView*>(app->Frame()->GetActiveView());
    ASSERT_NE(editor, nullptr);
    HexDataBlock edit{1, HexSourceKind::Memory, 0, 0, const_cast<char*>("\x01")};
    ASSERT_EQ(SendMessageW(editor->hex(), HXM_WRITE, 0, reinterpret_cast<LPARAM>(&edit)), 0);
    CCompareView* view = Compare(first, second);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForDifferences(view));
    ASSERT_TRUE(view->Running());
    // Back to the editor's tab, closed without saving.
    for (size_t i = 0; i < app->Document()->EntryCount(); ++i)
        if (app->Document()->Entry(i).path == first) app->Document()->SelectEntry(int(i));
    ASSERT_EQ(app->Frame()->GetActiveView(), editor);
    {
        MessageBoxRecorder boxes(IDNO);
        SendMessageW(app->Frame()->hwnd(), WM_COMMAND, ID_FILE_CLOSE, 0);
    }
    ASSERT_TRUE(WaitForEnd(view));
    EXPECT_EQ(view->Job()->result.status, CompareStatus::ReadFailed);
    EXPECT_NE(view->StatusText().find(L"zeros.bin\" was closed"), std::wstring::npos)
        << testing::PrintToString(view->StatusText());
    EXPECT_GT(view->Count(), 0u);
}

// The compare tab closed while its worker waits for an edited tab's reads:
// the reads are still answered, and the worker ends.
TEST_F(CompareViewLongPass, ClosingTheCompareTabWhileItReadsAnEditedTab) {
    ASSERT_TRUE(app->OpenItem(second));
    auto* editor = dynamic_cast<CEditorView*>(app->Frame()->GetActiveView());
    ASSERT_NE(editor, nullptr);
    HexDataBlock edit{1, HexSourceKind::Memory, 0, 0, const_cast<char*>("\x02")};
    ASSERT_EQ(SendMessageW(editor->hex(), HXM_WRITE, 0, reinterpret_cast<LPARAM>(&edit)), 0);
    CCompareView* view = Compare(first, second);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForDifferences(view));
    ASSERT_TRUE(view->Running());
    const std::weak_ptr<const CompareJob> job = view->SharedJob();
    SendMessageW(app->Frame()->hwnd(), WM_COMMAND, ID_FILE_CLOSE, 0);
    PumpMessages();
    EXPECT_TRUE(job.expired());
    EXPECT_EQ(app->Frame()->GetActiveView() == editor || dynamic_cast<CCompareView*>(app->Frame()->GetActiveView()) == nullptr,
              true);
    EXPECT_TRUE(editor->HasChanges());
}

// The second file cut short by another program while the pass reads it:
// the pass ends there with the system's reason.
TEST_F(CompareViewLongPass, AFileCutShortDuringThePassEndsIt) {
    CCompareView* view = Compare(first, second);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForDifferences(view));
    ASSERT_TRUE(view->Running());
    {
        CHandle file(CreateFileW(second.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER end;
        end.QuadPart = 1 << 20;
        ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.Get()));
    }
    ASSERT_TRUE(WaitForEnd(view));
    ASSERT_EQ(view->Job()->result.status, CompareStatus::ReadFailed) << testing::PrintToString(view->StatusText());
    EXPECT_EQ(view->Job()->result.failedSide, kCompareSecond);
    EXPECT_NE(view->StatusText().find(L"Cannot read"), std::wstring::npos);
    EXPECT_NE(view->StatusText().find(SystemErrorText(ERROR_HANDLE_EOF)), std::wstring::npos)
        << testing::PrintToString(view->StatusText());
}

}  // namespace
