// Go To Offset, Select Bytes, Go To Sector, Select Sectors, the MFT jump,
// Move To and Exchange: the dialogs run with what the view knows, and their
// results handed to the control.
#include "gotocommands.h"

#include "app.h"
#include "commands.h"
#include "disk.h"
#include "editortext.h"
#include "gotodialogs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace {

void ShowMessage(HWND owner, OperationStatus status) {
    const char* text = OperationMessageText(status);
    FwMessageBox(owner, std::wstring(text, text + strlen(text)));
}

constexpr wchar_t kErrorDetected[] = L"An error was detected";

}  // namespace

CGotoCommands::CGotoCommands(IEditorHost& host, std::function<std::optional<uint64_t>()> mftStart)
    : CEditorCommands(host), mftStart_(std::move(mftStart)) {
    MapTableCommand(ID_GOTO_OFFSET, [this] {
        CGoToOffsetDialog dialog(host_.Owner(), host_.DataSize(), host_.Top());
        if (dialog.DoModal() == IDOK) host_.SelectAndShow(dialog.outcome().start, dialog.outcome().end);
    });
    MapTableCommand(ID_SELECT_BYTES, [this] {
        CSelectDataDialog dialog(host_.Owner(), host_.DataSize(), host_.Top());
        if (dialog.DoModal() == IDOK) host_.SelectAndShow(dialog.outcome().start, dialog.outcome().end);
    });
    MapTableCommand(ID_GOTO_SECTOR, [this] { RunSectorDialog(false); });
    MapTableCommand(ID_SELECT_SECTORS, [this] { RunSectorDialog(true); });
    MapTableCommand(ID_GOTO_MFT_RECORD, [this] {
        // The view moves; the selection stays where it was.
        if (const auto start = mftStart_ ? mftStart_() : std::nullopt) host_.SetTop(*start);
    });
    MapTableCommand(ID_SELECTION_MOVE_TO, [this] { MoveOrExchange(false); });
    MapTableCommand(ID_SELECTION_EXCHANGE, [this] { MoveOrExchange(true); });
}

void CGotoCommands::RunSectorDialog(bool selectSectors) {
    const std::wstring& path = host_.SourcePath();
    DriveInfo info{};
    const bool answered = GetDriveGeometry(path.c_str(), info);
    SectorGeometry geometry;
    geometry.cylinders = info.Cylinders > 0 ? uint64_t(info.Cylinders) : 0;
    geometry.tracksPerCylinder = info.TracksPerCylinder;
    geometry.sectorsPerTrack = info.SectorsPerTrack;
    geometry.bytesPerSector = info.BytesPerSector;
    SectorDialogData data;
    data.units = SectorUnitsFor(answered, geometry);
    // A logical drive's removable or CD medium has a physical layout worth addressing too.
    bool removableOrCd = false;
    if (!IsPhysicalDrivePath(path) && path.size() >= 6) {
        const UINT type = DiskGetDriveType((path.substr(4, 2) + L"\\").c_str());
        removableOrCd = type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
    }
    data.physicalOffered = OffersPhysical(path, removableOrCd, data.units);
    data.size = host_.DataSize();
    data.top = host_.Top();
    const HexSelection selection = host_.Selection();
    data.selectionStart = std::min(selection.start, selection.end);
    data.selectionEnd = std::max(selection.start, selection.end);
    if (selectSectors) {
        CSelectSectorsDialog dialog(host_.Owner(), data);
        if (dialog.DoModal() == IDOK) host_.SelectAndShow(dialog.outcome().start, dialog.outcome().end);
    } else {
        CGoToSectorDialog dialog(host_.Owner(), data);
        if (dialog.DoModal() == IDOK) host_.SelectAndShow(dialog.outcome().start, dialog.outcome().end);
    }
}

void CGotoCommands::MoveOrExchange(bool exchange) {
    const HexSelection selection = host_.Selection();
    if (selection.mode != 3) return;
    const uint64_t start = std::min(selection.start, selection.end);
    const uint64_t end = std::max(selection.start, selection.end);
    // The block is held in memory (twice for an exchange): too big is said before any dialog.
    if (CheckOperationSize(end - start + 1) != OperationStatus::Ok) {
        ShowMessage(host_.Owner(), OperationStatus::TooBig);
        return;
    }
    const uint64_t size = host_.DataSize();
    BlockEdit edit;
    OperationStatus planned = OperationStatus::Nothing;
    CMoveDataDialog dialog(host_.Owner(), exchange, [&](FieldNumber offset) {
        planned = exchange ? PlanExchange(start, end, offset, size, edit) : PlanMove(start, end, offset, size, edit);
        return planned;
    });
    if (dialog.DoModal() != IDOK || planned != OperationStatus::Ok) return;

    // Only the block and the bytes it trades places with are read and
    // edited, as one step of the control's log that one Undo takes back.
    std::vector<uint8_t> block, other;
    try {
        block.resize(size_t(edit.length));
        if (edit.exchange) other.resize(size_t(edit.length));
    } catch (const std::bad_alloc&) {
        ShowMessage(host_.Owner(), OperationStatus::NoMemory);
        return;
    }
    auto read = [&](uint64_t offset, std::vector<uint8_t>& bytes) {
        HexDataBlock request{edit.length, HexSourceKind::Memory, 0, offset, bytes.data()};
        return host_.Send(HXM_READ, 0, reinterpret_cast<LPARAM>(&request)) == 0 && request.count == edit.length;
    };
    if (!read(edit.block, block) || (edit.exchange && !read(edit.other, other))) {
        FwMessageBox(host_.Owner(), kErrorDetected);
        return;
    }
    const std::array<HexEdit, 2> edits = BlockEditList(edit, block.data(), other.data());
    if (host_.Send(HXM_APPLYEDITS, edits.size(), reinterpret_cast<LPARAM>(edits.data())) != 0) {
        FwMessageBox(host_.Owner(), kErrorDetected);
        return;
    }
    HexSelection moved{3, 0, edit.selStart, edit.selEnd};
    host_.Send(HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&moved));
}
