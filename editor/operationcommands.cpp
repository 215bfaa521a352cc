// The Operations and Selection menus' commands that change the selected
// bytes in place: the unit operations, Invert, Fill With Values and Fill
// With Zero. Each reads the selection, computes in memory and writes the
// result back as one edit, so one Undo takes it back.
#include "operationcommands.h"

#include "app.h"
#include "commands.h"
#include "operationdialogs.h"
#include "operations.h"
#include "selectiondata.h"

#include <memory>

namespace {

// Runs the menu commands that rewrite the selected bytes, most of them driven by one table row
// each. The constructor binds every row to RunOperation, which finds the selection, checks its
// size, gets a buffer, asks for a value if the row has none, reads the bytes, applies the
// operation and hands the result to WriteBack. Fill With Values shares the buffer and WriteBack
// steps but takes its bytes from a dialog's pattern. Fill With Zero needs no buffer here and sends
// the control a single message.
struct OperationCommand {
    UINT id;
    unsigned unit;
    OperationCode code;
    uint64_t value;  // 0: typed in the value dialog
};

// Adding all ones subtracts one once the sum is cut to the unit: for a byte, 05 + FF = 104, which
// keeps 04. One constant therefore serves all four widths.
constexpr uint64_t kMinusOne = ~uint64_t(0);

// Must outlive the command handlers, which keep references to these rows. A fixed operand has to
// be nonzero, since 0 opens the value dialog. Invert is 255 - x on bytes, which flips every bit:
// 0F becomes F0.
const OperationCommand kOperationCommands[] = {
    {ID_OPERATIONS_INVERT, 1, OperationCode::SubtractFrom, 255},
    {ID_BYTES_OR, 1, OperationCode::Or, 0},
    {ID_BYTES_AND, 1, OperationCode::And, 0},
    {ID_BYTES_XOR, 1, OperationCode::Xor, 0},
    {ID_BYTES_LEFT_SHIFT, 1, OperationCode::ShiftLeft, 1},
    {ID_BYTES_RIGHT_SHIFT, 1, OperationCode::ShiftRight, 1},
    {ID_BYTES_ADD_ONE, 1, OperationCode::Add, 1},
    {ID_BYTES_SUBTRACT_ONE, 1, OperationCode::Add, kMinusOne},
    {ID_BYTES_ADD, 1, OperationCode::Add, 0},
    {ID_WORDS_OR, 2, OperationCode::Or, 0},
    {ID_WORDS_AND, 2, OperationCode::And, 0},
    {ID_WORDS_XOR, 2, OperationCode::Xor, 0},
    {ID_WORDS_LEFT_SHIFT, 2, OperationCode::ShiftLeft, 1},
    {ID_WORDS_RIGHT_SHIFT, 2, OperationCode::ShiftRight, 1},
    {ID_WORDS_ADD_ONE, 2, OperationCode::Add, 1},
    {ID_WORDS_SUBTRACT_ONE, 2, OperationCode::Add, kMinusOne},
    {ID_WORDS_ADD, 2, OperationCode::Add, 0},
    {ID_DWORDS_OR, 4, OperationCode::Or, 0},
    {ID_DWORDS_AND, 4, OperationCode::And, 0},
    {ID_DWORDS_XOR, 4, OperationCode::Xor, 0},
    {ID_DWORDS_LEFT_SHIFT, 4, OperationCode::ShiftLeft, 1},
    {ID_DWORDS_RIGHT_SHIFT, 4, OperationCode::ShiftRight, 1},
    {ID_DWORDS_ADD_ONE, 4, OperationCode::Add, 1},
    {ID_DWORDS_SUBTRACT_ONE, 4, OperationCode::Add, kMinusOne},
    {ID_DWORDS_ADD, 4, OperationCode::Add, 0},
    {ID_QWORDS_OR, 8, OperationCode::Or, 0},
    {ID_QWORDS_AND, 8, OperationCode::And, 0},
    {ID_QWORDS_XOR, 8, OperationCode::Xor, 0},
    {ID_QWORDS_LEFT_SHIFT, 8, OperationCode::ShiftLeft, 1},
    {ID_QWORDS_RIGHT_SHIFT, 8, OperationCode::ShiftRight, 1},
    {ID_QWORDS_ADD_ONE, 8, OperationCode::Add, 1},
    {ID_QWORDS_SUBTRACT_ONE, 8, OperationCode::Add, kMinusOne},
    {ID_QWORDS_ADD, 8, OperationCode::Add, 0},
};

void ShowStatus(HWND owner, OperationStatus status) { ShowEditorMessage(owner, OperationMessageText(status)); }

void ShowSystemText(HWND owner, DWORD error) { FwMessageBox(owner, SystemErrorText(error), MB_OK | MB_ICONERROR); }

// The new bytes as one edit over [start, start + count), then the range
// selected again, which repaints it and tells the panel.
void WriteBack(HWND owner, HWND hex, uint64_t start, uint64_t count, const uint8_t* bytes) {
    // The range's end is inclusive: start 16 and count 4 give 16 to 19. A count of 0 would put the
    // end before the start, so callers pass at least one byte.
    HexSelection range{3, 0, start, start + count - 1};
    // The block borrows the caller's buffer. SendMessageW returns only after the control has
    // handled the message, so the buffer outlives the call.
    HexDataBlock block{count, HexSourceKind::Memory, 0, 0, const_cast<uint8_t*>(bytes)};
    const LRESULT result =
        SendMessageW(hex, HXM_REPLACE, reinterpret_cast<WPARAM>(&range), reinterpret_cast<LPARAM>(&block));
    // The answer is an error code, 0 for success. Lack of memory gets the program's own message,
    // other codes the system's text.
    if (result == ERROR_NOT_ENOUGH_MEMORY)
        ShowStatus(owner, OperationStatus::TooBig);
    else if (result != 0)
        ShowSystemText(owner, DWORD(result));
    // Sent after a failed replace too, so the same range ends up selected either way.
    SendMessageW(hex, HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

// Every early return comes before WriteBack, so a refused, cancelled or failed command leaves the
// data as it was.
void RunOperation(HWND owner, HWND hex, const OperationCommand& command) {
    uint64_t start = 0, count = 0;
    if (!SelectedRange(hex, start, count)) return;
    // Checked before the dialog opens, so nobody types a value for a selection that is then
    // refused.
    if (CheckOperationSize(count) != OperationStatus::Ok) return ShowStatus(owner, OperationStatus::TooBig);
    std::unique_ptr<uint8_t[]> data = AllocateBytes(count);
    if (!data) return ShowStatus(owner, OperationStatus::TooBig);
    uint64_t value = command.value;
    // Tests the row's value, not the typed one: a 0 entered in the dialog is applied as 0, which
    // for And clears the selection.
    if (value == 0) {
        COperationValueDlg dialog(owner, command.unit, command.code);
        if (dialog.DoModal() != IDOK) return;
        value = dialog.value();
    }
    // Fills the buffer only once the dialog is closed, and must succeed before the operation runs,
    // which works on the buffer in place.
    if (const DWORD error = ReadHexData(hex, start, data.get(), count)) return ShowSystemText(owner, error);
    ApplyOperation(data.get(), size_t(count), command.unit, command.code, value);
    WriteBack(owner, hex, start, count, data.get());
}

// The dialog comes first here, and the selection is looked up after OK.
void FillWithValues(HWND owner, HWND hex) {
    CFillDlg dialog(owner);
    if (dialog.DoModal() != IDOK) return;
    uint64_t start = 0, count = 0;
    if (!SelectedRange(hex, start, count)) return;
    std::unique_ptr<uint8_t[]> data = AllocateBytes(count);
    if (!data) return ShowStatus(owner, OperationStatus::NoMemory);
    // The buffer begins at the selection's first byte, hence position 0 and a pattern that starts
    // with its own first byte. The dialog accepts OK only with a pattern that is not empty.
    if (FillWithPattern(data.get(), size_t(count), 0, dialog.pattern()) != OperationStatus::Ok) return;
    WriteBack(owner, hex, start, count, data.get());
}

void FillWithZero(HWND owner, HWND hex) {
    const LRESULT result = SendMessageW(hex, HXM_WRITE, 0, 0);
    // The control writes the zeros itself; it answers 8 when it cannot hold them.
    if (result == ERROR_NOT_ENOUGH_MEMORY)
        ShowStatus(owner, OperationStatus::TooBig);
    else if (result != 0)
        ShowSystemText(owner, DWORD(result));
}

}  // namespace

COperationCommands::COperationCommands(IEditorHost& host) : CEditorCommands(host) {
    // The lambda's reference reaches the table row itself, not a loop copy, so it stays valid
    // after the constructor ends. The window handles are asked from the host each time a command
    // runs.
    for (const OperationCommand& command : kOperationCommands)
        MapTableCommand(command.id, [this, &command] { RunOperation(host_.Owner(), host_.Hex(), command); });
    MapTableCommand(ID_SELECTION_FILL_VALUES, [this] { FillWithValues(host_.Owner(), host_.Hex()); });
    MapTableCommand(ID_SELECTION_FILL_ZERO, [this] { FillWithZero(host_.Owner(), host_.Hex()); });
}
