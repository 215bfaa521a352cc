// Go To Offset, Select Bytes, Go To Sector, Select Sectors, the MFT jump,
// Move To and Exchange: the dialogs run with what the view knows, and their
// results handed to the control.
#include "editorview.h"

#include "app.h"
#include "commands.h"
#include "disk.h"
#include "editors.h"
#include "gotodialogs.h"

#include <algorithm>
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

void CEditorView::MapGotoCommands() {
    MapTableCommand(ID_GOTO_OFFSET, [this] {
        CGoToOffsetDialog dialog(hwnd(), DataSize(), Top());
        if (dialog.DoModal() == IDOK) SelectAndShow(dialog.outcome().start, dialog.outcome().end);
    });
    MapTableCommand(ID_SELECT_BYTES, [this] {
        CSelectDataDialog dialog(hwnd(), DataSize(), Top());
        if (dialog.DoModal() == IDOK) SelectAndShow(dialog.outcome().start, dialog.outcome().end);
    });
    MapTableCommand(ID_GOTO_SECTOR, [this] { RunSectorDialog(false); });
    MapTableCommand(ID_SELECT_SECTORS, [this] { RunSectorDialog(true); });
    MapTableCommand(ID_GOTO_MFT_RECORD, [this] {
        // The view moves; the selection stays where it was.
        if (const auto* drive = dynamic_cast<const CDriveEditor*>(this); drive && drive->ntfs())
            SetTop(drive->mftStart());
    });
    MapTableCommand(ID_SELECTION_MOVE_TO, [this] { MoveOrExchange(false); });
    MapTableCommand(ID_SELECTION_EXCHANGE, [this] { MoveOrExchange(true); });
}

void CEditorView::SelectAndShow(uint64_t start, uint64_t end) {
    HexSelection selection{3, 0, start, end};
    Send(HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    SetTop(start);
}

void CEditorView::RunSectorDialog(bool selectSectors) {
    DriveInfo info{};
    const bool answered = GetDriveGeometry(path_.c_str(), info);
    SectorGeometry geometry;
    geometry.cylinders = info.Cylinders > 0 ? uint64_t(info.Cylinders) : 0;
    geometry.tracksPerCylinder = info.TracksPerCylinder;
    geometry.sectorsPerTrack = info.SectorsPerTrack;
    geometry.bytesPerSector = info.BytesPerSector;
    SectorDialogData data;
    data.units = SectorUnitsFor(answered, geometry);
    // A logical drive's removable or CD medium has a physical layout worth addressing too.
    bool removableOrCd = false;
    if (!IsPhysicalDrivePath(path_) && path_.size() >= 6) {
        const UINT type = DiskGetDriveType((path_.substr(4, 2) + L"\\").c_str());
        removableOrCd = type == DRIVE_REMOVABLE || type == DRIVE_CDROM;
    }
    data.physicalOffered = OffersPhysical(path_, removableOrCd, data.units);
    data.size = DataSize();
    data.top = Top();
    const HexSelection selection = Selection();
    data.selectionStart = std::min(selection.start, selection.end);
    data.selectionEnd = std::max(selection.start, selection.end);
    if (selectSectors) {
        CSelectSectorsDialog dialog(hwnd(), data);
        if (dialog.DoModal() == IDOK) SelectAndShow(dialog.outcome().start, dialog.outcome().end);
    } else {
        CGoToSectorDialog dialog(hwnd(), data);
        if (dialog.DoModal() == IDOK) SelectAndShow(dialog.outcome().start, dialog.outcome().end);
    }
}

void CEditorView::MoveOrExchange(bool exchange) {
    const HexSelection selection = Selection();
    if (selection.mode != 3) return;
    const uint64_t start = std::min(selection.start, selection.end);
    const uint64_t end = std::max(selection.start, selection.end);
    const uint64_t size = DataSize();
    BlockEdit edit;
    OperationStatus planned = OperationStatus::Nothing;
    CMoveDataDialog dialog(hwnd(), exchange, [&](FieldNumber offset) {
        planned = exchange ? PlanExchange(start, end, offset, size, edit) : PlanMove(start, end, offset, size, edit);
        return planned;
    });
    if (dialog.DoModal() != IDOK || planned != OperationStatus::Ok) return;

    // One replacement of the whole span from the block to the other place:
    // one edit, which one Undo takes back. Its bytes are held in memory.
    if (CheckOperationSize(edit.length) != OperationStatus::Ok || edit.length > SIZE_MAX) {
        ShowMessage(hwnd(), OperationStatus::TooBig);
        return;
    }
    std::vector<uint8_t> region, replaced;
    try {
        region.resize(size_t(edit.length));
        replaced.resize(size_t(edit.length));
    } catch (const std::bad_alloc&) {
        ShowMessage(hwnd(), OperationStatus::TooBig);
        return;
    }
    HexDataBlock read{edit.length, HexSourceKind::Memory, 0, edit.offset, region.data()};
    if (Send(HXM_READ, 0, reinterpret_cast<LPARAM>(&read)) != 0 || read.count != edit.length) {
        FwMessageBox(hwnd(), kErrorDetected);
        return;
    }
    ComposeBlockEdit(edit, region.data(), replaced.data());
    HexSelection range{3, 0, edit.offset, edit.offset + edit.length - 1};
    HexDataBlock block{edit.length, HexSourceKind::Memory, 0, 0, replaced.data()};
    if (Send(HXM_REPLACE, reinterpret_cast<WPARAM>(&range), reinterpret_cast<LPARAM>(&block)) != 0) {
        FwMessageBox(hwnd(), kErrorDetected);
        return;
    }
    HexSelection moved{3, 0, edit.selStart, edit.selEnd};
    Send(HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&moved));
}
