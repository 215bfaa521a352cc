// The Hashes window in the editors of the running application: the seven
// digests against hashlib's and zlib's (hash_expected.h, made by
// hash_expected.py) for the whole data, a selection and unsaved edits, the
// digests of nothing, Stop and Close during a pass, a read that fails, and
// "Compare with", "Copy All", upper case and the remembered choice.
#include "commands.h"
#include "dialogscript.h"
#include "editorfixture.h"
#include "hash_expected.h"
#include "hashes.h"
#include "hashids.h"
#include "system.h"
#include "test_support.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kDataSize = size_t(5) << 20;

// The bytes hash_expected.py hashes: xorshift64 states, 8 bytes each, least
// significant first.
std::string HashTestData() {
    std::string data(kDataSize, '\0');
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < kDataSize; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        for (int b = 0; b < 8; ++b) data[i + size_t(b)] = char(x >> (8 * b));
    }
    return data;
}

std::string Hex(const std::string& bytes) {
    std::string text;
    char pair[3];
    for (char c : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", unsigned(uint8_t(c)));
        text += pair;
    }
    return text;
}

std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool Running(HWND dialog) { return DialogScript::Enabled(dialog, IDC_HASH_STOP); }

// Ticks exactly the algorithms of set, as a user clicks them.
void TickOnly(HWND dialog, HashSet set) {
    for (HashAlgorithm a : kAllHashes)
        if (DialogScript::Checked(dialog, IDC_HASH_TICK + int(a)) != ((set & HashBit(a)) != 0))
            DialogScript::MouseClick(dialog, IDC_HASH_TICK + int(a));
}

// Clicks Start and handles messages until the pass has ended; false when it
// runs for more than two minutes.
bool RunPass(HWND dialog) {
    DialogScript::Click(dialog, IDC_HASH_START);
    const ULONGLONG until = GetTickCount64() + 120000;
    while (Running(dialog)) {
        if (GetTickCount64() > until) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    return true;
}

// The seven value fields, in the window's order.
std::vector<std::wstring> Values(HWND dialog) {
    std::vector<std::wstring> values;
    for (HashAlgorithm a : kAllHashes) values.push_back(DialogScript::Text(dialog, IDC_HASH_VALUE + int(a)));
    return values;
}

std::vector<std::wstring> Expected(const char* const (&digests)[7]) {
    std::vector<std::wstring> values;
    for (const char* digest : digests) values.push_back(Wide(digest));
    return values;
}

class HashesTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Every test starts from the defaults of a fresh profile.
        (void)app->Profile().DeleteSection(L"Hashes");
    }

    // Opens the window from the menu command and runs act in it; false
    // when no window came.
    bool InWindow(const DialogScript::Act& act) {
        DialogScript script({DialogScript::Step(L"Hashes", act)});
        Command(ID_CHECKSUM_HASHES);
        return script.done() == 1;
    }

    // The seven digests of the editor's selection (or whole data) and the
    // scope line, through the window; the window closes after.
    std::vector<std::wstring> AllDigests(std::wstring* scope = nullptr) {
        std::vector<std::wstring> values;
        EXPECT_TRUE(InWindow([&](HWND dialog) {
            TickOnly(dialog, kAllHashBits);
            EXPECT_TRUE(RunPass(dialog));
            values = Values(dialog);
            if (scope) *scope = DialogScript::Text(dialog, IDC_HASH_SCOPE);
            DialogScript::Click(dialog, IDCANCEL);
        }));
        return values;
    }
};

}  // namespace

TEST_F(HashesTest, SevenDigestsEqualHashlibsForTheWholeDataASelectionAndUnsavedEdits) {
    const std::string data = HashTestData();
    ASSERT_EQ(Hex(data.substr(data.size() - 8)), kExpectedTail8);  // the same bytes as the script's
    CFileEditor* editor = OpenFile(L"random.bin", data);
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    ASSERT_TRUE(Enabled(ID_CHECKSUM_HASHES));  // also with nothing selected

    std::wstring scope;
    EXPECT_EQ(AllDigests(&scope), Expected(kDigestsWhole));
    EXPECT_EQ(scope, L"The whole data (nothing is selected): 0x0-0x4FFFFF (5242880 bytes)");

    // Starts and ends inside a block of the pass, in different blocks.
    SetSelection(hex, 4444444, 1234567);
    EXPECT_EQ(AllDigests(&scope), Expected(kDigestsSelection));
    EXPECT_EQ(scope, L"The selection: 0x12D687-0x43D11C (3209878 bytes)");

    // Edits the data as shown, not as on disk.
    HexDataBlock overwrite{4, HexSourceKind::Memory, 0, 3000000, const_cast<char*>("Kiv!")};
    ASSERT_EQ(SendMessageW(hex, HXM_WRITE, 0, reinterpret_cast<LPARAM>(&overwrite)), 0);
    HexDataBlock insert{3, HexSourceKind::Memory, 0, 5000000, const_cast<char*>("abc")};
    ASSERT_EQ(SendMessageW(hex, HXM_INSERT, 1, reinterpret_cast<LPARAM>(&insert)), 0);
    HexSelection caret{1, 0, 0, 0};
    SendMessageW(hex, HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    PumpMessages();
    EXPECT_EQ(AllDigests(), Expected(kDigestsEdited));
    EXPECT_EQ(ReadAll(file), data);  // nothing was saved
}

TEST_F(HashesTest, EmptyDataGivesTheDigestsOfNothing) {
    ASSERT_NE(OpenFile(L"empty.bin", ""), nullptr);
    std::wstring scope;
    EXPECT_EQ(AllDigests(&scope), Expected(kDigestsEmpty));
    EXPECT_EQ(scope, L"The whole data (nothing is selected): empty (0 bytes)");
}

TEST_F(HashesTest, StopAndCloseEndThePassWithNoResult) {
    // Large enough that the pass is still running when Stop comes, on any
    // machine: 16 GiB of zeros in a sparse file.
    const std::wstring big = dir.WriteFile(L"big.bin", "");
    {
        CHandle file(CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER end{};
        end.QuadPart = LONGLONG(16) << 30;
        ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get()));
    }
    ASSERT_TRUE(Open(big));
    // Stop: the window stays, idle, without a result.
    EXPECT_TRUE(InWindow([&](HWND dialog) {
        TickOnly(dialog, HashBit(HashAlgorithm::Sha256) | HashBit(HashAlgorithm::Md5));
        DialogScript::Click(dialog, IDC_HASH_START);
        ASSERT_TRUE(Running(dialog));
        const ULONGLONG until = GetTickCount64() + 300;
        while (GetTickCount64() < until) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
        }
        EXPECT_NE(DialogScript::Text(dialog, IDC_HASH_STATUS).find(L" %"), std::wstring::npos);  // progress shown
        DialogScript::Click(dialog, IDC_HASH_STOP);
        EXPECT_FALSE(Running(dialog));  // ended before the click returned
        EXPECT_TRUE(DialogScript::Enabled(dialog, IDC_HASH_START));
        EXPECT_EQ(DialogScript::Text(dialog, IDC_HASH_STATUS), L"Stopped: no result.");
        Pump();  // a late message of the stopped pass shows nothing
        EXPECT_EQ(Values(dialog), std::vector<std::wstring>(kHashAlgorithms));
        EXPECT_FALSE(DialogScript::Enabled(dialog, IDC_HASH_COPY_ALL));
        DialogScript::Click(dialog, IDCANCEL);
    }));
    // Close while the pass runs: the window goes and the worker is joined.
    EXPECT_TRUE(InWindow([&](HWND dialog) {
        DialogScript::Click(dialog, IDC_HASH_START);
        EXPECT_TRUE(Running(dialog));
        DialogScript::Click(dialog, IDCANCEL);
    }));
    EXPECT_FALSE(IsWindow(DialogScript::Dialog(L"Hashes")()));
}

TEST_F(DriveEditorTest, HashesOfADriveCutShortShowTheSystemsTextAndNoResult) {
    Open(L"\\\\.\\HDD: 1\\0\\-1\\\\\\.\\PhysicalDrive0");
    auto* editor = Active<CDriveEditor>();
    ASSERT_NE(editor, nullptr);
    {
        // The image loses its second half behind the editor's back.
        CHandle image(CreateFileW(drive.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(image);
        LARGE_INTEGER end{};
        end.QuadPart = 2 << 20;
        ASSERT_TRUE(SetFilePointerEx(image.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(image.Get()));
    }
    std::vector<std::wstring> values;
    std::wstring status;
    MessageBoxRecorder boxes;
    DialogScript script({DialogScript::Step(L"Hashes", [&](HWND dialog) {
        TickOnly(dialog, kDefaultHashes);
        EXPECT_TRUE(RunPass(dialog));
        values = Values(dialog);
        status = DialogScript::Text(dialog, IDC_HASH_STATUS);
        DialogScript::Click(dialog, IDCANCEL);
    })});
    Command(ID_CHECKSUM_HASHES);
    ASSERT_EQ(script.done(), 1u);
    ASSERT_EQ(boxes.texts.size(), 1u);
    // The system's own text for the code the drive answered.
    bool systemText = false;
    for (DWORD code = 1; code < 2000 && !systemText; ++code) systemText = boxes.texts[0] == SystemErrorText(code);
    EXPECT_TRUE(systemText) << Narrow(boxes.texts[0]);
    EXPECT_EQ(values, std::vector<std::wstring>(kHashAlgorithms));
    EXPECT_EQ(status, L"The data could not be read: no result.");
}

TEST_F(HashesTest, CompareWithMarksTheMatchingRowAndTheChoiceIsRemembered) {
    ASSERT_NE(OpenFile(L"abc.bin", "abc"), nullptr);
    const std::wstring sha1 = L"a9993e364706816aba3e25717850c26c9cd0d89d";
    std::wstring copied, markSha1, markMd5, matched, unmatched, upperValue;
    std::vector<std::wstring> untickedBoxes;
    EXPECT_TRUE(InWindow([&](HWND dialog) {
        EXPECT_EQ(DialogScript::Text(dialog, IDC_HASH_COMPARE_RESULT), L"");
        DialogScript::SetText(dialog, IDC_HASH_COMPARE, L"a9993e36");
        EXPECT_EQ(DialogScript::Text(dialog, IDC_HASH_COMPARE_RESULT), L"No digest has been computed yet.");
        {
            // Nothing ticked: Start says so and starts nothing.
            MessageBoxRecorder boxes;
            TickOnly(dialog, 0);
            DialogScript::Click(dialog, IDC_HASH_START);
            untickedBoxes = boxes.texts;
            EXPECT_FALSE(Running(dialog));
        }
        TickOnly(dialog, HashBit(HashAlgorithm::Crc32) | HashBit(HashAlgorithm::Md5) | HashBit(HashAlgorithm::Sha1));
        ASSERT_TRUE(RunPass(dialog));
        EXPECT_EQ(DialogScript::Text(dialog, IDC_HASH_VALUE + int(HashAlgorithm::Sha1)), sha1);
        // Pasted in upper case, in groups, with a line end.
        DialogScript::SetText(dialog, IDC_HASH_COMPARE, L" A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D\r\n");
        markSha1 = DialogScript::Text(dialog, IDC_HASH_MARK + int(HashAlgorithm::Sha1));
        markMd5 = DialogScript::Text(dialog, IDC_HASH_MARK + int(HashAlgorithm::Md5));
        matched = DialogScript::Text(dialog, IDC_HASH_COMPARE_RESULT);
        DialogScript::SetText(dialog, IDC_HASH_COMPARE, L"a9993e364706816aba3e25717850c26c9cd0d89e");
        unmatched = DialogScript::Text(dialog, IDC_HASH_COMPARE_RESULT);
        EXPECT_EQ(DialogScript::Text(dialog, IDC_HASH_MARK + int(HashAlgorithm::Sha1)), L"");
        DialogScript::MouseClick(dialog, IDC_HASH_UPPER);
        upperValue = DialogScript::Text(dialog, IDC_HASH_VALUE + int(HashAlgorithm::Crc32));
        DialogScript::Click(dialog, IDC_HASH_COPY_ALL);
        copied = Wide(ClipboardText().c_str());
        DialogScript::Click(dialog, IDCANCEL);
    }));
    EXPECT_EQ(untickedBoxes, std::vector<std::wstring>{L"Tick at least one algorithm."});
    EXPECT_EQ(markSha1, L"Match");
    EXPECT_EQ(markMd5, L"");
    EXPECT_EQ(matched, L"The digest matches SHA-1.");
    EXPECT_EQ(unmatched, L"None of the digests matches it.");
    EXPECT_EQ(upperValue, L"352441C2");
    EXPECT_EQ(copied,
              L"CRC-32 352441C2 0x0-0x2 (3 bytes)\r\n"
              L"MD5 900150983CD24FB0D6963F7D28E17F72 0x0-0x2 (3 bytes)\r\n"
              L"SHA-1 A9993E364706816ABA3E25717850C26C9CD0D89D 0x0-0x2 (3 bytes)\r\n");

    // The next window ticks the same and shows upper case; one row's Copy.
    std::vector<bool> ticks;
    bool upper = false;
    std::wstring rowCopy;
    EXPECT_TRUE(InWindow([&](HWND dialog) {
        for (HashAlgorithm a : kAllHashes) ticks.push_back(DialogScript::Checked(dialog, IDC_HASH_TICK + int(a)));
        upper = DialogScript::Checked(dialog, IDC_HASH_UPPER);
        ASSERT_TRUE(RunPass(dialog));
        DialogScript::Click(dialog, IDC_HASH_COPY + int(HashAlgorithm::Md5));
        rowCopy = Wide(ClipboardText().c_str());
        DialogScript::Click(dialog, IDCANCEL);
    }));
    EXPECT_EQ(ticks, (std::vector<bool>{true, false, true, true, false, false, false}));
    EXPECT_TRUE(upper);
    EXPECT_EQ(rowCopy, L"900150983CD24FB0D6963F7D28E17F72");
}
