// The per-window object of "drux_hex": the source, the selection, the view
// position and the handlers behind the messages.
#pragma once

#include "hexctl.h"
#include "hexdata.h"
#include "win32reader.h"

#include <string>

class CHexControl {
public:
    CHexControl(HWND hwnd, HexPathBlock* clipboard);
    ~CHexControl();

    // Handles one message; the window procedure finds the object and calls this.
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);

    const CHexData& Data() const { return data_; }
    const HexSelection& Selection() const { return selection_; }

private:
    // Messages
    LRESULT OnCreate(const CREATESTRUCTW* create);
    void OnDestroy();
    DWORD OnOpenPath(const wchar_t* path);
    DWORD OnOpenMemory(const HexDataBlock* block);
    LRESULT OnRead(HexDataBlock* block);
    LRESULT OnGetData(HexDataBlock* block);
    LRESULT OnGetSize(uint64_t* size);
    LRESULT OnWrite(const HexDataBlock* block);
    LRESULT OnInsert(bool quiet, const HexDataBlock* block);
    LRESULT OnDelete(bool quiet);
    LRESULT OnUndoRedo(bool undo);

    // Opening: the source named by path, with the image bytes for Ram and Heap.
    DWORD OpenSource(const std::wstring& path, const uint8_t* image, uint64_t count);
    void ResetView();

    // Editing at the caret; each shows its own failure boxes where it says so.
    bool OverwriteAtCaret(const uint8_t* data, uint64_t count);
    bool InsertAtCaret(const uint8_t* data, uint64_t count, bool quiet);
    bool DeleteSelection(bool quiet);
    int Record(HexEditOp op, uint64_t offset, uint64_t count, const uint8_t* data);
    void ShowEditFailure(int error) const;

    // View position (the full layout arrives with painting).
    void RecomputeLayout();
    void Repaint() const;

    HWND hwnd_;
    HWND notify_ = nullptr;
    HDC dc_ = nullptr;
    uint64_t baseOffset_ = 0;
    HexPathBlock* clipboard_;
    int rows_ = 1;
    int bytesPerLine_ = 16;
    uint64_t topLine_ = 0;
    uint64_t scrollDivisor_ = 1;
    int offsetDigits_ = 10;
    HexSelection selection_{};
    CWin32HexReader reader_;
    CHexData data_{reader_};
    std::wstring sourceName_;
};
