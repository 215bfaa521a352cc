// The Checksum menu: the sums of bytes, words, dwords and qwords of the
// selection, and its SRC-32, read through the control in blocks so that a
// selection of any size is computed whole in constant memory. The result is
// shown in the Checksum Result dialog, whose "Go There" selects the unit
// stored at the offset the result names.
#include "checksumcommands.h"

#include "app.h"
#include "checksum.h"
#include "checksumdialog.h"
#include "commands.h"
#include "hashesdialog.h"
#include "selectiondata.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr uint64_t kSrc32Block = 1 << 20;
constexpr uint64_t kSumBlock = 1 << 20;  // a multiple of every unit

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The sum, or nothing after the failure's messages.
std::optional<uint64_t> SumOfSelection(HWND owner, HWND hex, unsigned unit) {
    uint64_t start = 0, count = 0;
    if (!SelectedRange(hex, start, count)) return std::nullopt;
    ChecksumStatus status = CheckChecksumSumSize(count);
    // Read a block at a time into one buffer: fresh memory for the whole
    // selection costs more to touch than the sum itself. Blocks are whole
    // qwords, so no unit is split between two.
    const uint64_t blockSize = std::min<uint64_t>(count, kSumBlock);
    // One block for every sum of the window thread, kept: a fresh megabyte
    // per command costs as much to map as a small selection costs to sum.
    static std::unique_ptr<uint8_t[]> kept;
    if (status == ChecksumStatus::Ok && !kept && !(kept = AllocateBytes(kSumBlock))) status = ChecksumStatus::NoMemory;
    uint8_t* const block = kept.get();
    uint64_t sum = 0;
    for (uint64_t done = 0; status == ChecksumStatus::Ok && done < count; done += blockSize) {
        const uint64_t n = std::min(blockSize, count - done);
        if (ReadHexData(hex, start + done, block, n) != 0)
            status = ChecksumStatus::ReadFailed;
        else
            sum += ChecksumSum(block, size_t(n), unit);
    }
    if (status != ChecksumStatus::Ok) {
        for (const char* text : ChecksumFailureMessages(status)) ShowEditorMessage(owner, text);
        return std::nullopt;
    }
    return unit == 8 ? sum : sum & ((uint64_t(1) << (8 * unit)) - 1);
}

// SRC-32 of the selection one block at a time, or nothing after the
// system's text for a read that failed (a CRC of part of the data is no
// answer).
std::optional<uint64_t> Src32OfSelection(HWND owner, HWND hex) {
    uint64_t start = 0, count = 0;
    if (!SelectedRange(hex, start, count)) return std::nullopt;
    std::vector<uint8_t> block;
    try {
        block.resize(size_t(std::min(count, kSrc32Block)));
    } catch (const std::bad_alloc&) {
        ShowEditorMessage(owner, "Not enougth vilrtual memory to perform the action");
        return std::nullopt;
    }
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    CSrc32 crc;
    DWORD error = 0;
    for (uint64_t done = 0; done < count && !error; done += block.size()) {
        const uint64_t piece = std::min<uint64_t>(block.size(), count - done);
        error = ReadHexData(hex, start + done, block.data(), piece);
        if (!error) crc.Update(block.data(), size_t(piece));
    }
    SetCursor(previous);
    if (error) {
        FwMessageBox(owner, SystemErrorText(error), MB_OK | MB_ICONERROR);
        return std::nullopt;
    }
    return crc.Value();
}

// The result in the dialog, with the unit stored at the offset it names;
// true when the user chose "Go There".
bool ShowResult(HWND owner, HWND hex, uint64_t result, unsigned unit) {
    uint8_t bytes[8] = {};
    const bool valid = ChecksumResultIsOffset(result) && ReadHexData(hex, result, bytes, unit) == 0;
    CChecksumDlg dialog(owner, Wide(ChecksumResultText(result)), Wide(ChecksumValueText(valid ? bytes : nullptr, unit)),
                        valid);
    return dialog.DoModal() == CChecksumDlg::kGoThere;
}

}  // namespace

CChecksumCommands::CChecksumCommands(IEditorHost& host) : CEditorCommands(host) {
    const struct {
        UINT id;
        unsigned unit;
    } sums[] = {{ID_CHECKSUM_BYTES, 1}, {ID_CHECKSUM_WORDS, 2}, {ID_CHECKSUM_DWORDS, 4}, {ID_CHECKSUM_QWORDS, 8}};
    for (const auto& sum : sums)
        MapTableCommand(sum.id, [this, unit = sum.unit] { Show(SumOfSelection(host_.Owner(), host_.Hex(), unit), unit); });
    MapTableCommand(ID_CHECKSUM_SRC32, [this] { Show(Src32OfSelection(host_.Owner(), host_.Hex()), 4); });
    MapTableCommand(ID_CHECKSUM_HASHES, [this] { ShowHashes(); });
}

void CChecksumCommands::ShowHashes() {
    uint64_t start = 0, count = 0;
    const bool selection = SelectedRange(host_.Hex(), start, count);
    if (!selection) start = 0, count = host_.DataSize();
    CHashesDlg dialog(host_.Owner(), host_.Hex(), selection, start, count);
    dialog.DoModal();
}

void CChecksumCommands::Show(std::optional<uint64_t> result, unsigned unit) {
    if (!result || !ShowResult(host_.Owner(), host_.Hex(), *result, unit)) return;
    host_.SelectAndShow(*result, *result + unit - 1);
}
