// The data operations and checksums in a file editor of the running
// application: the value and fill dialogs answered from a timer, each
// operation one edit that one Undo takes back, the size refusals, the
// Checksum Result dialog with its copy buttons and "Go There", and SRC-32
// of a 3 GiB selection read in constant memory.
#include "checksum.h"
#include "commands.h"
#include "editors.h"
#include "dialogscript.h"
#include "editorfixture.h"
#include "gotoids.h"
#include "operationres.h"

#include <psapi.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Types the text into an emptied edit of the dialog as the user would (the
// edit tells its dialog, which filters the text).
void Retype(HWND dialog, int id, const std::wstring& text) {
    // Emptying the edit first makes the typed characters its whole content; without that they
    // would join the text the dialog opened with, such as "00".
    DialogScript::SetText(dialog, id, L"");
    DialogScript::Type(dialog, id, text);
}

// Leaves a known text behind, so a later read shows whether a copy button replaced it. ASSERT_TRUE
// returns from this helper alone: a failed OpenClipboard marks the test as failed, but the caller
// goes on.
void PutOnClipboard(const char* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard takes movable memory, and CF_TEXT data ends at a null character, hence the
    // extra byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
    memcpy(GlobalLock(block), text, strlen(text) + 1);
    GlobalUnlock(block);
    // Once this call succeeds the block belongs to the system, so it is not freed here.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// The peak is a high-water mark for the whole process and does not fall when memory is released,
// so the difference of two readings shows how far the work between them raised it. The zeroed
// counters make a failed query return 0.
SIZE_T PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

// A sparse file of the given size with a few bytes written at some offsets.
std::wstring SparseFile(const std::wstring& path, uint64_t size,
                        const std::vector<std::pair<uint64_t, std::string>>& writes) {
    // Share mode 0 keeps others out while the file is being built, so the handle has to be closed
    // before the editor opens the path.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    DWORD ignored = 0;
    // The result is not checked, as the flag affects the disk space taken and not the contents:
    // the gaps read as zeros either way.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(size);
    // The size is set by moving the file pointer and cutting or extending the file there, without
    // writing the bytes between. The writes below then land inside the finished size, provided
    // offset plus length stays within it.
    EXPECT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    for (const auto& [offset, bytes] : writes) {
        at.QuadPart = LONGLONG(offset);
        DWORD written = 0;
        EXPECT_TRUE(SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
                    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr));
    }
    CloseHandle(file);
    return path;
}

}  // namespace

// The using declaration matters: the overload for Bytes would otherwise hide the inherited
// OpenFile, and the call with a std::string inside it would not compile. Tests can thus give the
// contents either as a string or as a byte list.
class OperationsTest : public EditorTest {
protected:
    using EditorTest::OpenFile;
    CFileEditor* OpenFile(const std::wstring& name, const Bytes& bytes) {
        return OpenFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // Fetches the whole contents out of the control, which suits the small files; the tests with
    // files of several GiB read single blocks instead.
    static Bytes Data(HWND hex) { return Contents<Bytes>(hex); }
};

// Runs the commands that need no typed value one after another on the same file. Each case depends
// on the undo of the case before it having restored the original bytes.
TEST_F(OperationsTest, EachOperationIsOneEditThatOneUndoTakesBack) {
    const Bytes original = {0xFF, 0xFF, 0x01, 0x00, 0x07, 0x80, 0x00, 0x7F};
    CFileEditor* editor = OpenFile(L"ops.bin", original);
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    // Both offsets are inclusive, and units are little-endian. For example, the left shift over
    // offsets 4 to 7 reads 07 80 00 7F as 0x7F008007, doubles it to 0xFE01000E with the top bit
    // falling off, and stores 0E 00 01 FE. The right shift of the byte 0x80 gives 0x40, so the
    // sign bit is not copied.
    struct Case {
        UINT command;
        uint64_t start, end;
        Bytes result;
    } cases[] = {
        // Words over an odd selection: the last byte is no whole word and stays.
        {ID_WORDS_ADD_ONE, 0, 4, {0x00, 0x00, 0x02, 0x00, 0x07, 0x80, 0x00, 0x7F}},
        {ID_OPERATIONS_INVERT, 5, 7, {0xFF, 0xFF, 0x01, 0x00, 0x07, 0x7F, 0xFF, 0x80}},
        {ID_WORDS_RIGHT_SHIFT, 5, 6, {0xFF, 0xFF, 0x01, 0x00, 0x07, 0x40, 0x00, 0x7F}},
        {ID_BYTES_RIGHT_SHIFT, 5, 5, {0xFF, 0xFF, 0x01, 0x00, 0x07, 0x40, 0x00, 0x7F}},
        {ID_DWORDS_LEFT_SHIFT, 4, 7, {0xFF, 0xFF, 0x01, 0x00, 0x0E, 0x00, 0x01, 0xFE}},
        {ID_QWORDS_SUBTRACT_ONE, 0, 7, {0xFE, 0xFF, 0x01, 0x00, 0x07, 0x80, 0x00, 0x7F}},
        {ID_BYTES_ADD_ONE, 7, 3, {0xFF, 0xFF, 0x01, 0x01, 0x08, 0x81, 0x01, 0x80}},  // backwards
    };
    for (const Case& c : cases) {
        SetSelection(hex, c.start, c.end);
        ASSERT_TRUE(Enabled(c.command)) << c.command;
        Command(c.command);
        EXPECT_EQ(Data(hex), c.result) << c.command;
        const HexSelection selection = SelectionOf(hex);
        EXPECT_EQ(selection.mode, 3u);
        // Comparing the lower ends leaves open which end comes first, as the last case selects
        // from 7 back to 3.
        EXPECT_EQ(std::min(selection.start, selection.end), std::min(c.start, c.end)) << c.command;
        // An assertion that stops the test, since the next case would otherwise start from changed
        // bytes and fail for a misleading reason.
        ASSERT_EQ(SendMessageW(hex, HXM_UNDO, 0, 0), 1);
        EXPECT_EQ(Data(hex), original) << c.command;
        // An operation recorded as two edits would still have one to undo here, even if the bytes
        // already looked right.
        EXPECT_EQ(SendMessageW(hex, HXM_CANUNDO, 0, 0), 0) << c.command;  // it was one edit
    }
    // The wider units need as many selected bytes.
    SetSelection(hex, 0, 0);
    EXPECT_TRUE(Enabled(ID_BYTES_ADD_ONE));
    EXPECT_FALSE(Enabled(ID_WORDS_ADD_ONE));
    // Seven bytes hold one whole dword but not the eight bytes of a qword, so the two commands
    // differ in state over the same selection.
    SetSelection(hex, 0, 6);
    EXPECT_TRUE(Enabled(ID_DWORDS_XOR));
    EXPECT_FALSE(Enabled(ID_QWORDS_XOR));
}

// Checks the path from the typed text through the edit's filter to the changed bytes, along with
// the texts the dialog shows for each kind of operation.
TEST_F(OperationsTest, TypedValuesGoThroughTheValueDialog) {
    const Bytes original = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    CFileEditor* editor = OpenFile(L"typed.bin", original);
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    // The typed value is hexadecimal and is applied to each whole little-endian unit. ANDing words
    // with 0F turns 01 02, the word 0x0201, into 0x0001, so the high byte is cleared; ORing with
    // 8000 touches just the high byte, 02 becoming 82. Adding -1 to bytes lowers each by one.
    struct Case {
        UINT command;
        const wchar_t* typed;
        const wchar_t* shown;  // after the edit's filter
        const wchar_t* title;
        const wchar_t* description;
        Bytes result;
    } cases[] = {
        {ID_BYTES_XOR, L"ff", L"FF", L"Apply XOR operation", L"Apply exclusive OR (XOR) operation",
         {0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9}},
        {ID_BYTES_ADD, L"-1", L"-1", L"Add the selected values to..", L"Add the selected range of data and the hex value below:",
         {0x00, 0x01, 0x02, 0x03, 0x04, 0x05}},
        {ID_WORDS_AND, L"0Fx", L"0F", L"AND ( & ) operation",
         L"The AND ( && ) operation will be done. Enter the value to use for this operation.",
         {0x01, 0x00, 0x03, 0x00, 0x05, 0x00}},
        // XOR Dwords over 6 bytes: the first 4 only.
        {ID_DWORDS_XOR, L"01010101", L"01010101", L"Apply XOR operation", L"Apply exclusive OR (XOR) operation",
         {0x00, 0x03, 0x02, 0x05, 0x05, 0x06}},
        {ID_WORDS_OR, L"8000", L"8000", L"OR ( | ) operation",
         L"The OR ( | ) operation will be done. Enter the value to use for this operation.",
         {0x01, 0x82, 0x03, 0x84, 0x05, 0x86}},
    };
    for (const Case& c : cases) {
        SetSelection(hex, 0, 5);
        std::wstring title, description, opening, filtered;
        {
            // The script has to exist before the command is sent, because Command does not return
            // until the dialog has closed. What the step reads is kept in variables outside the
            // block and compared after the dialog is gone.
            DialogScript script({[&](HWND dialog) {
                description = DialogScript::Text(dialog, IDC_OPERATION_TEXT);
                opening = DialogScript::Text(dialog, IDC_HEX_VALUE);
                Retype(dialog, IDC_HEX_VALUE, c.typed);
                filtered = DialogScript::Text(dialog, IDC_HEX_VALUE);
                DialogScript::Click(dialog, IDOK);
            }});
            MessageBoxRecorder boxes;
            Command(c.command);
            EXPECT_TRUE(boxes.texts.empty());
            // Stops the test if the dialog did not come, which also protects the access to
            // captions[0] below.
            ASSERT_EQ(script.done(), 1u);
            EXPECT_EQ(script.cancelled, 0);  // no other dialog came
            title = script.captions[0];
        }
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(description, c.description);
        // The box opens with the same text in each round, so a value typed for one command is not
        // offered to the next.
        EXPECT_EQ(opening, L"00");
        EXPECT_EQ(filtered, c.shown);
        EXPECT_EQ(Data(hex), c.result) << c.command;
        ASSERT_EQ(SendMessageW(hex, HXM_UNDO, 0, 0), 1);
        EXPECT_EQ(SendMessageW(hex, HXM_CANUNDO, 0, 0), 0);
    }
    // Too many characters for the unit: told, and the dialog stays; Cancel changes nothing.
    SetSelection(hex, 0, 5);
    {
        // Three digits exceed the two that a byte can hold. The second step works on the same
        // dialog, still open after the message, so two completed steps with one message show that
        // the refusal did not close it.
        DialogScript script({[](HWND dialog) {
                                 Retype(dialog, IDC_HEX_VALUE, L"123");
                                 DialogScript::Click(dialog, IDOK);
                             },
                             DialogScript::Again([](HWND dialog) { DialogScript::Click(dialog, IDCANCEL); })});
        MessageBoxRecorder boxes;
        Command(ID_BYTES_OR);
        EXPECT_EQ(script.done(), 2u);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], L"Enter no more than 2 characters.");
    }
    EXPECT_EQ(Data(hex), original);
    // With nothing to undo, the cancelled dialog has not even recorded an edit that leaves the
    // bytes as they were.
    EXPECT_EQ(SendMessageW(hex, HXM_CANUNDO, 0, 0), 0);
}

// Goes through the fill dialog with a typed pattern, no pattern and random values, then the zero
// fill, which is sent without a dialog script. The random bytes are not undone, so they are the
// background for the last part.
TEST_F(OperationsTest, FillRepeatsThePatternAndRefusesAnEmptyOne) {
    const Bytes original(600, 0x11);
    CFileEditor* editor = OpenFile(L"fill.bin", original);
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    SetSelection(hex, 2, 6);
    {
        // Three digits make an odd count, so the pattern gets a leading zero: abc becomes 0A BC.
        // Over the five bytes at 2 to 6 it repeats as 0A BC 0A BC 0A, cut off in the middle of the
        // third round.
        DialogScript script({[](HWND dialog) {
            Retype(dialog, IDC_HEX_VALUE, L"abc");
            DialogScript::Click(dialog, IDOK);
        }});
        Command(ID_SELECTION_FILL_VALUES);
        EXPECT_EQ(script.done(), 1u);
    }
    Bytes expected = original;
    const uint8_t filled[] = {0x0A, 0xBC, 0x0A, 0xBC, 0x0A};
    std::copy(std::begin(filled), std::end(filled), expected.begin() + 2);
    EXPECT_EQ(Data(hex), expected);
    ASSERT_EQ(SendMessageW(hex, HXM_UNDO, 0, 0), 1);
    EXPECT_EQ(SendMessageW(hex, HXM_CANUNDO, 0, 0), 0);

    // An empty pattern is refused with the dialog kept; Cancel then ends it.
    {
        // OK is clicked with the edit untouched. The second step finds the dialog still open and
        // cancels it.
        DialogScript script({[](HWND dialog) { DialogScript::Click(dialog, IDOK); },
                             DialogScript::Again([](HWND dialog) { DialogScript::Click(dialog, IDCANCEL); })});
        MessageBoxRecorder boxes;
        Command(ID_SELECTION_FILL_VALUES);
        EXPECT_EQ(script.done(), 2u);
        EXPECT_EQ(boxes.texts, std::vector<std::wstring>{L"You have forgot to enter the data"});
    }
    EXPECT_EQ(Data(hex), original);

    // Random values: the edit is disabled, and 256 bytes repeat over the selection.
    SetSelection(hex, 0, 599);
    bool editDisabled = false;
    {
        DialogScript script({[&](HWND dialog) {
            DialogScript::Choose(dialog, IDC_FILL_RANDOM);
            // Read right after the choice and while the dialog still exists; the result is checked
            // once it has closed.
            editDisabled = !DialogScript::Enabled(dialog, IDC_HEX_VALUE);
            DialogScript::Click(dialog, IDOK);
        }});
        Command(ID_SELECTION_FILL_VALUES);
    }
    EXPECT_TRUE(editDisabled);
    const Bytes random = Data(hex);
    EXPECT_NE(random, original);
    // Compares bytes 256 apart, so i runs from 0 to 343 for the 600 bytes. The last, partial round
    // is covered too: byte 599 has to equal byte 343.
    for (size_t i = 0; i + 256 < random.size(); ++i) ASSERT_EQ(random[i], random[i + 256]) << i;

    // Fill With Zero.
    SetSelection(hex, 10, 19);
    Command(ID_SELECTION_FILL_ZERO);
    const Bytes zeroed = Data(hex);
    // The selection 10 to 19 includes both ends, which makes ten bytes. The neighbours at 9 and 20
    // are checked next, as an error of one at either end would show there.
    EXPECT_EQ(Bytes(zeroed.begin() + 10, zeroed.begin() + 20), Bytes(10, 0));
    EXPECT_EQ(zeroed[9], random[9]);
    EXPECT_EQ(zeroed[20], random[20]);
    ASSERT_EQ(SendMessageW(hex, HXM_UNDO, 0, 0), 1);
    // One Undo takes back the zero fill alone and leaves the random fill, an earlier edit, in
    // place.
    EXPECT_EQ(Data(hex), random);
}

// Checks that each refusal comes before a dialog opens and before the file is changed. The sparse
// file supplies the size without the test having to write 4 GiB.
TEST_F(OperationsTest, SelectionsTooLargeForMemoryAreRefused) {
    // Sixteen bytes above 4 GiB, so the length of a full selection does not fit in 32 bits. Cut to
    // 32 bits it would look like 16 bytes and pass a size check.
    const uint64_t size = (uint64_t(4) << 30) + 16;
    Open(SparseFile(dir.path() + L"\\big.bin", size, {}));
    auto* editor = dynamic_cast<CFileEditor*>(Frame().GetActiveView());
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    const std::wstring tooBig = L"You have select too big amount of data";
    // The end is inclusive and the start is 0, so 0x1000000 selects 0x1000001 bytes, one more than
    // 16 MiB. The texts are the messages in order; the byte checksum shows the same one twice.
    struct Case {
        UINT command;
        uint64_t end;
        std::vector<std::wstring> texts;
    } cases[] = {
        {ID_BYTES_XOR, size - 1, {tooBig}},     // 2^32 bytes and more: no value is asked for
        {ID_BYTES_ADD_ONE, size - 1, {tooBig}},
        {ID_CHECKSUM_BYTES, 0x1000000, {tooBig, tooBig}},  // one byte past the sums' limit
        {ID_SELECTION_MOVE_TO, size - 1, {tooBig}},         // said before the offset is asked for
        {ID_SELECTION_EXCHANGE, size - 1, {tooBig}},
    };
    for (const Case& c : cases) {
        SetSelection(hex, 0, c.end);
        // This step is not expected to run. It is there to cancel a dialog that opens by mistake,
        // so that the test fails on the count below instead of waiting for input.
        DialogScript script({[](HWND dialog) { DialogScript::Click(dialog, IDCANCEL); }});
        MessageBoxRecorder boxes;
        Command(c.command);
        EXPECT_EQ(boxes.texts, c.texts) << c.command;
        EXPECT_EQ(script.done(), 0u) << c.command;
    }
    EXPECT_EQ(SendMessageW(hex, HXM_ISMODIFIED, 0, 0), 0);
}

// The sum doubles as a file offset: the dialog shows the sum in hexadecimal and, beside it, the
// unit stored at that position. The cases cover both readable offsets and sums that lie beyond the
// 64 bytes.
TEST_F(OperationsTest, ChecksumResultShowsTheSumAndTheValueStoredThere) {
    Bytes data(64, 0);
    const uint8_t head[] = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                            0xFF, 0x01, 0x00, 0x00, 0x00, 0x80, 0x80, 0x80, 0x00, 0x08, 0x08};
    std::copy(std::begin(head), std::end(head), data.begin());
    const char digits[] = "123456789";
    // Copies nine characters and leaves out the terminating null, so the digits fill offsets 40 to
    // 48, the range selected for the SRC-32 case.
    std::copy(digits, digits + 9, data.begin() + 40);
    CFileEditor* editor = OpenFile(L"sums.bin", data);
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    // For words at 0 to 4 the sum is 1 + 2 = 3, and the bytes 00 03 at offset 3 read as 0x0300,
    // shown as 300. For the dwords at 8 to 15, FFFFFFFF + 1 wraps to 0, where 01 00 02 00 reads as
    // 20001. Three bytes of 80 add up to 0x180, of which 80 remains.
    struct Case {
        UINT command;
        uint64_t start, end;
        const wchar_t* result;
        const wchar_t* value;  // null: not a readable offset
    } cases[] = {
        {ID_CHECKSUM_WORDS, 0, 4, L"3", L"300"},            // the odd last byte is ignored
        {ID_CHECKSUM_DWORDS, 8, 15, L"0", L"20001"},        // wraps at 32 bits
        {ID_CHECKSUM_BYTES, 16, 18, L"80", nullptr},         // wraps at 8 bits; 0x80 is past the end
        {ID_CHECKSUM_BYTES, 20, 21, L"10", L"80"},           // the byte stored at 0x10
        {ID_CHECKSUM_QWORDS, 8, 15, L"1FFFFFFFF", nullptr},
        {ID_CHECKSUM_SRC32, 40, 48, L"45D7469E", nullptr},
        {ID_CHECKSUM_SRC32, 5, 5, L"0", L"20001"},           // of a single zero byte
        {ID_CHECKSUM_DWORDS, 62, 63, nullptr, nullptr},      // fewer than 4 bytes: disabled
    };
    for (const Case& c : cases) {
        SetSelection(hex, c.start, c.end);
        // A null result marks a selection shorter than one unit, for which the command has to be
        // disabled and no dialog can be tested.
        if (!c.result) {
            EXPECT_FALSE(Enabled(c.command));
            continue;
        }
        ASSERT_TRUE(Enabled(c.command)) << c.command;
        std::wstring title, result, value;
        bool valueEnabled = false, goThereEnabled = false, copyEnabled = false;
        {
            DialogScript script({[&](HWND dialog) {
                result = DialogScript::Text(dialog, IDC_CHECKSUM_RESULT);
                value = DialogScript::Text(dialog, IDC_CHECKSUM_VALUE);
                valueEnabled = DialogScript::Enabled(dialog, IDC_CHECKSUM_VALUE);
                goThereEnabled = DialogScript::Enabled(dialog, IDC_CHECKSUM_GO_THERE);
                copyEnabled = DialogScript::Enabled(dialog, IDC_CHECKSUM_COPY_VALUE);
                DialogScript::Click(dialog, IDCANCEL);
            }});
            MessageBoxRecorder boxes;
            Command(c.command);
            EXPECT_TRUE(boxes.texts.empty());
            ASSERT_EQ(script.done(), 1u);
            title = script.captions[0];
        }
        EXPECT_EQ(title, L"Checksum Result");
        EXPECT_EQ(result, c.result) << c.command;
        EXPECT_EQ(value, c.value ? c.value : L"The offset is not valid") << c.command;
        // The value box and its two buttons go together: all three are enabled exactly when the
        // sum is an offset that can be read.
        for (bool enabled : {valueEnabled, goThereEnabled, copyEnabled}) EXPECT_EQ(enabled, c.value != nullptr);
        const HexSelection selection = SelectionOf(hex);  // Cancel moves nothing
        EXPECT_EQ(selection.start, c.start);
        EXPECT_EQ(selection.end, c.end);
    }
    EXPECT_EQ(SendMessageW(hex, HXM_ISMODIFIED, 0, 0), 0);
}

TEST_F(OperationsTest, CopyButtonsPutTheirTextsOnTheClipboard) {
    Bytes data(32, 0);
    data[0x10] = 0xAB;
    data[20] = data[21] = 0x08;
    CFileEditor* editor = OpenFile(L"copy.bin", data);
    ASSERT_NE(editor, nullptr);
    SetSelection(editor->hex(), 20, 21);
    // Starting from a foreign text makes sure that the first expected copy cannot be left over
    // from an earlier run.
    PutOnClipboard("before");
    std::string afterResult, afterValue, afterPart;
    {
        DialogScript script({[&](HWND dialog) {
            // Nothing selected in the edit: the whole text.
            SendDlgItemMessageW(dialog, IDC_CHECKSUM_RESULT, EM_SETSEL, 0, 0);
            DialogScript::Click(dialog, IDC_CHECKSUM_COPY_RESULT);
            afterResult = ClipboardText();
            SendDlgItemMessageW(dialog, IDC_CHECKSUM_VALUE, EM_SETSEL, 0, 0);
            DialogScript::Click(dialog, IDC_CHECKSUM_COPY_VALUE);
            afterValue = ClipboardText();
            // A selected part: that part.
            SendDlgItemMessageW(dialog, IDC_CHECKSUM_VALUE, EM_SETSEL, 1, 2);
            // Characters 1 to 2 of AB are the B alone, which differs from the full text copied
            // just before.
            DialogScript::Click(dialog, IDC_CHECKSUM_COPY_VALUE);
            afterPart = ClipboardText();
            DialogScript::Click(dialog, IDCANCEL);
        }});
        Command(ID_CHECKSUM_BYTES);
        EXPECT_EQ(script.done(), 1u);
    }
    EXPECT_EQ(afterResult, "10");
    EXPECT_EQ(afterValue, "AB");
    EXPECT_EQ(afterPart, "B");
}

// Follows a sum to its target: the selected word is 0x8000, so the button has to select the two
// bytes there, as wide as the unit summed, and bring them into view.
TEST_F(OperationsTest, GoThereSelectsTheUnitAtTheResultAndScrollsToIt) {
    // At 64 KiB the file is large enough for the target in its middle to lie well away from the
    // start, where the selection is.
    Bytes data(64 * 1024, 0);
    data[0] = 0x00;
    data[1] = 0x80;  // the word 0x8000
    data[0x8000] = 0x34;
    data[0x8001] = 0x12;
    CFileEditor* editor = OpenFile(L"there.bin", data);
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    SetSelection(hex, 0, 1);
    std::wstring value;
    {
        DialogScript script({[&](HWND dialog) {
            value = DialogScript::Text(dialog, IDC_CHECKSUM_VALUE);
            DialogScript::Click(dialog, IDC_CHECKSUM_GO_THERE);
        }});
        Command(ID_CHECKSUM_WORDS);
        EXPECT_EQ(script.done(), 1u);
    }
    EXPECT_EQ(value, L"1234");
    const HexSelection selection = SelectionOf(hex);
    EXPECT_EQ(selection.mode, 3u);
    EXPECT_EQ(selection.start, 0x8000u);
    EXPECT_EQ(selection.end, 0x8001u);
    uint64_t top = 0;
    SendMessageW(hex, HXM_GETTOP, 0, reinterpret_cast<LPARAM>(&top));
    uint16_t pageBytes = 0;
    SendMessageW(hex, HXM_GETPAGEBYTES, 0, reinterpret_cast<LPARAM>(&pageBytes));
    EXPECT_LE(top, 0x8000u);
    // Together with the check above, this places the target between the first visible byte and the
    // end of the page, without fixing the row it appears in.
    EXPECT_GT(top + pageBytes, 0x8000u);
    // The info panel has to have followed the scrolling as well, showing the new top offset.
    EXPECT_EQ(editor->panel()->Text(CInfoPanel::PageOffset), PanelSigned(int64_t(top), PanelRadix::Hex));
}

TEST_F(OperationsTest, Src32OfA3GiBSelectionIsComputedWholeInConstantMemory) {
    const uint64_t size = uint64_t(3) << 30;
    const std::string head = "123456789", tail = "abc";
    Open(SparseFile(dir.path() + L"\\huge.bin", size, {{0, head}, {size - tail.size(), tail}}));
    auto* editor = dynamic_cast<CFileEditor*>(Frame().GetActiveView());
    ASSERT_NE(editor, nullptr);
    SetSelection(editor->hex(), 0, size - 1);

    // The same bytes, streamed here without the control.
    CSrc32 expected;
    // The reference is fed in three parts, head, zeros and tail, matching the layout of the sparse
    // file. Its result must not depend on how the bytes are split.
    expected.Update(reinterpret_cast<const uint8_t*>(head.data()), head.size());
    const Bytes zeros(1 << 20, 0);
    for (uint64_t left = size - head.size() - tail.size(); left > 0;) {
        // The gap is 3 GiB less 12 bytes: 3071 full pieces of 1 MiB and a last one of 1048564
        // bytes.
        const size_t piece = size_t(std::min<uint64_t>(left, zeros.size()));
        expected.Update(zeros.data(), piece);
        left -= piece;
    }
    expected.Update(reinterpret_cast<const uint8_t*>(tail.data()), tail.size());
    wchar_t text[16];
    swprintf(text, 16, L"%X", expected.Value());

    // Taken after the reference sum, so the zero buffer used there is already part of the
    // baseline.
    const SIZE_T before = PeakWorkingSet();
    std::wstring result;
    {
        DialogScript script({[&](HWND dialog) {
            result = DialogScript::Text(dialog, IDC_CHECKSUM_RESULT);
            DialogScript::Click(dialog, IDCANCEL);
        }});
        MessageBoxRecorder boxes;
        Command(ID_CHECKSUM_SRC32);
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(script.done(), 1u);
    }
    const SIZE_T after = PeakWorkingSet();
    EXPECT_EQ(result, text);
    // A failed query returns 0, and 0 - 0 would pass the limit below without having measured
    // anything.
    ASSERT_GT(before, 0u);
    EXPECT_LT(after - before, SIZE_T(64) << 20);  // blocks, never the selection
}

// Move To costs what the block costs: 4 bytes moved to the end of a 5 GiB
// file are read and edited alone, never the gigabytes between, and one Undo
// takes the move back.
TEST_F(OperationsTest, MoveToAcrossAHugeFileEditsOnlyTheBlock) {
    const uint64_t size = uint64_t(5) << 30;  // 0x140000000
    const std::string head = "ABCDefgh", tail = "wxyz";
    Open(SparseFile(dir.path() + L"\\huge.bin", size, {{0, head}, {size - tail.size(), tail}}));
    auto* editor = dynamic_cast<CFileEditor*>(Frame().GetActiveView());
    ASSERT_NE(editor, nullptr);
    HWND hex = editor->hex();
    // Asks the control for a small range, which shows the edited contents without fetching 5 GiB.
    // The string has to stay alive during the message, as the block points into it.
    auto read = [&](uint64_t offset, size_t count) {
        std::string bytes(count, '\0');
        HexDataBlock block{count, HexSourceKind::Memory, 0, offset, bytes.data()};
        EXPECT_EQ(SendMessageW(hex, HXM_READ, 0, reinterpret_cast<LPARAM>(&block)), 0);
        return bytes;
    };
    SetSelection(hex, 0, 3);
    const SIZE_T before = PeakWorkingSet();
    {
        // The offset typed is the file size in hexadecimal, the position just after the last byte.
        DialogScript script({{L"Move Data", [](HWND dialog) {
                                  DialogScript::SetText(dialog, IDC_MOVE_OFFSET, L"140000000");
                                  DialogScript::MouseClick(dialog, IDOK);
                              }}});
        MessageBoxRecorder boxes;
        Command(ID_SELECTION_MOVE_TO);
        EXPECT_EQ(boxes.texts, std::vector<std::wstring>{});
        EXPECT_EQ(script.done(), 1u);
    }
    // Messages still waiting are handled before the peak is read, so memory used by their handlers
    // counts as well.
    PumpMessages();
    EXPECT_LT(PeakWorkingSet() - before, SIZE_T(64) << 20);
    EXPECT_EQ(SizeOf(hex), size);
    EXPECT_EQ(read(0, 4), "efgh");
    // Taking out ABCD shifts everything behind it down by four: wxyz moves from size - 4 to size -
    // 8, and the block lands after it. The size stays the same, and the selection follows the
    // block to its new place.
    EXPECT_EQ(read(size - 8, 8), "wxyzABCD");
    const HexSelection moved = SelectionOf(hex);
    EXPECT_EQ(moved.start, size - 4);
    EXPECT_EQ(moved.end, size - 1);

    ASSERT_EQ(SendMessageW(hex, HXM_UNDO, 0, 0), 1);
    EXPECT_EQ(read(0, 8), head);
    EXPECT_EQ(read(size - 4, 4), tail);
    // The removal and the insertion count as a single edit, so nothing is left to undo.
    EXPECT_EQ(SendMessageW(hex, HXM_CANUNDO, 0, 0), 0);
}
