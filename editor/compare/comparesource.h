// Where the compare view's bytes come from: each item's range read from its
// file, its drive or partition in whole sectors, a process module's memory,
// or an open tab's edited data asked of its hex control.
#pragma once

#include "compare.h"
#include "compareitem.h"
#include "disk.h"

#include <windows.h>

#include <string>

class CItemCompareReader : public CCompareReader {
public:
    enum class SourceKind : uint8_t { File, Sectors, Process, Control };

    // Opens both items on the window thread. edited[side], when not null, is
    // the hex control of a tab that shows the item with unsaved edits: that
    // side is then read from it (answered on the window thread, so that
    // thread must handle sent messages while a reader works: WaitForPass).
    // 0, or the system's code of the first side that cannot be opened (side).
    [[nodiscard]] DWORD Open(const CompareItem& item, const HWND edited[2], int& side);

    SourceKind Kind(int side) const { return kind_[side]; }
    // Where the compared range starts in the item's own offsets (a
    // partition's and a module's count from their first byte), as its pane
    // shows them.
    uint64_t Origin(int side) const { return origin_[side]; }
    uint64_t Size(int side) const override { return size_[side]; }
    // What to add to the side's offsets for its editor: a partition's editor
    // shows the whole drive.
    uint64_t EditorBase(int side) const { return path_[side].empty() ? 0 : base_[side]; }
    CompareBytes Read(const CompareRequest& request) override;

    // Window thread: shows the side's data in a pane, as the comparison sees
    // it. An edited tab's data is copied in when its edits hold few enough
    // bytes; otherwise the pane shows the item as saved and `note` says so.
    // 0, or the system's code.
    [[nodiscard]] DWORD ShowInPane(HWND pane, int side, std::wstring& note) const;

private:
    CompareBytes ReadFile(int side, uint64_t at, const CompareRequest& request);
    CompareBytes ReadProcess(int side, uint64_t at, const CompareRequest& request);
    CompareBytes ReadControl(int side, uint64_t at, const CompareRequest& request);

    std::wstring item_[2];
    SourceKind kind_[2] = {SourceKind::File, SourceKind::File};
    CDiskDevice device_[2];
    std::wstring path_[2];
    CHandle process_[2];
    DWORD processId_[2] = {0, 0};
    HWND control_[2] = {nullptr, nullptr};
    uint32_t sectorSize_[2] = {512, 512};
    uint64_t base_[2] = {0, 0};    // the data's first byte: a partition's in its drive, a module's address
    uint64_t whole_[2] = {0, 0};   // the item's bytes from base
    uint64_t origin_[2] = {0, 0};  // the range's first byte in the item (and in what its pane shows)
    uint64_t size_[2] = {0, 0};
    uint64_t position_[2] = {UINT64_MAX, UINT64_MAX};
};
