// The copy formats of a selection on the system clipboard as ANSI text: "Copy
// C++", "Copy Text" and "Copy Values" read through the control in pieces into
// a text of the exact size; "Copy Display", "Copy Middle Area" and "Copy Right
// Area" rendered by the control into a buffer sized for its line layout.
#include "copycommands.h"

#include "app.h"
#include "clipboard.h"
#include "commands.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint64_t kPiece = 1 << 20;

}  // namespace

CCopyCommands::CCopyCommands(IEditorHost& host) : CEditorCommands(host) {
    MapTableCommand(ID_COPY_CPP, [this] { CopyAs(CopyFormat::Cpp); });
    MapTableCommand(ID_COPY_TEXT, [this] { CopyAs(CopyFormat::Text); });
    MapTableCommand(ID_COPY_VALUES, [this] { CopyAs(CopyFormat::Values); });
    MapTableCommand(ID_COPY_DISPLAY, [this] { CopyDump(CopyFormat::Display); });
    MapTableCommand(ID_COPY_MIDDLE_AREA, [this] { CopyDump(CopyFormat::MiddleArea); });
    MapTableCommand(ID_COPY_RIGHT_AREA, [this] { CopyDump(CopyFormat::RightArea); });
}

void CCopyCommands::CopyAs(CopyFormat format) {
    const HexSelection selection = host_.Selection();
    if (selection.mode != 3) return;
    const uint64_t start = std::min(selection.start, selection.end);
    const uint64_t count = std::max(selection.start, selection.end) - start + 1;
    uint64_t size = 0;
    HGLOBAL block = nullptr;
    if (CopyBufferBytes(format, count, size) != CopyStatus::Ok || size > SIZE_MAX ||
        !(block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(size)))) {
        FwMessageBox(host_.Owner(), L"You have select too big amount of data");
        return;
    }
    char* out = static_cast<char*>(GlobalLock(block));
    CCopyTextWriter writer(format, count, out);
    std::vector<uint8_t> piece(size_t(std::min(count, kPiece)));
    DWORD error = 0;
    for (uint64_t done = 0; done < count && !writer.Ended();) {
        HexDataBlock read{std::min<uint64_t>(piece.size(), count - done), HexSourceKind::Memory, 0, start + done,
                          piece.data()};
        const uint64_t asked = read.count;
        if (host_.Send(HXM_READ, 0, reinterpret_cast<LPARAM>(&read)) != 0 || read.count != asked) {
            error = read.reserved ? read.reserved : ERROR_READ_FAULT;
            break;
        }
        writer.Append(piece.data(), size_t(read.count));
        done += read.count;
    }
    if (error == 0) writer.Finish();
    GlobalUnlock(block);
    if (error != 0) {
        // The clipboard keeps what it had: nothing half-read goes on it.
        GlobalFree(block);
        host_.ShowSystemError(error);
        return;
    }
    PutOnClipboard(block);
}

void CCopyCommands::CopyDump(CopyFormat format) {
    const HexSelection selection = host_.Selection();
    if (selection.mode != 3) return;
    const uint64_t start = std::min(selection.start, selection.end);
    const uint64_t count = std::max(selection.start, selection.end) - start + 1;
    // The buffer fits the lines exactly as the control lays them out now:
    // the control writes its whole text into it.
    uint16_t bytesPerLine = 0, digits = 0;
    host_.Send(HXM_GETLINEBYTES, reinterpret_cast<WPARAM>(&digits), reinterpret_cast<LPARAM>(&bytesPerLine));
    uint64_t size = 0;
    HGLOBAL block = nullptr;
    if (DumpBufferBytes(start, count, digits, bytesPerLine, size) != CopyStatus::Ok || size > SIZE_MAX ||
        !(block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(size)))) {
        FwMessageBox(host_.Owner(), L"You have select too big amount of data");
        return;
    }
    char* out = static_cast<char*>(GlobalLock(block));
    if (!out) {
        host_.ShowSystemError(GetLastError());
        GlobalFree(block);
        return;
    }
    out[0] = 0;
    HexDataBlock dump{count, HexSourceKind::Memory, 0, start, out};
    const LRESULT error = host_.Send(HXM_FORMATSEL, WPARAM(DumpFormatFlags(format)), reinterpret_cast<LPARAM>(&dump));
    GlobalUnlock(block);
    if (error != 0) {
        GlobalFree(block);
        if (error == ERROR_NOT_ENOUGH_MEMORY)
            FwMessageBox(host_.Owner(), L"You have select too big amount of data");
        else
            host_.ShowSystemError(DWORD(error));
        return;
    }
    PutOnClipboard(block);
}

void CCopyCommands::PutOnClipboard(HGLOBAL text) {
    CClipboardSource source;
    source.CacheGlobalData(CF_TEXT, text);
    if (const DWORD failed = source.SetClipboard(host_.Owner())) host_.ShowSystemError(failed);
}
