// The per-window object of "drux_hex": the source, the selection, the
// layout and the handlers behind the messages. Its members are split by
// concern over hexcontrol.cpp (opening, data, editing), hexpaint.cpp (font,
// layout, painting, caret) and hexinput.cpp (keys, mouse, scrolling).
#pragma once

#include "handles.h"
#include "hexctl.h"
#include "hexdata.h"
#include "hexlayout.h"
#include "hexnav.h"
#include "hexsearch.h"
#include "hexwinsource.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a virtual copy in the shared clipboard refers to: the copied range as
// it was when copied. The clipboard record itself carries only its name.
HexSourceRef& HexClipboardSource();

// The step behind HXN_CARET, which the control posts to itself.
constexpr UINT kHexCaretStep = 8034;

class CHexControl {
public:
    CHexControl(HWND hwnd, HexPathBlock* clipboard);
    ~CHexControl();

    // Handles one message; the window procedure finds the object and calls this.
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
    // Posts HXN_MODIFIED when the modified state differs from the one last told.
    void NotifyModified();
    // Posts the caret step when the selection or the data differ from what
    // the last HXN_CARET told (once until that step runs).
    void NotifyCaret();
    // The source as opened (null without one).
    const HexSourceRef& OpenedSource() const { return data_.source(); }

private:
    // ---- opening, data and editing (hexcontrol.cpp)
    void OnCreate(const CREATESTRUCTW* create);
    void OnDestroy();
    DWORD OnOpenPath(const wchar_t* path);
    DWORD OnOpenRange(const HexPathBlock* range);
    DWORD OnOpenMemory(const HexDataBlock* block);
    LRESULT OnRead(HexDataBlock* block);
    LRESULT OnGetData(HexDataBlock* block);
    LRESULT OnGetSize(uint64_t* size);
    LRESULT OnGetChanges(WPARAM capacity, HexChange* changes);
    LRESULT OnWrite(const HexDataBlock* block);
    LRESULT OnInsert(bool quiet, const HexDataBlock* block);
    LRESULT OnDelete(bool quiet);
    LRESULT OnUndoRedo(bool undo);
    LRESULT OnApplyEdits(WPARAM count, const HexEdit* edits);
    LRESULT OnSetSel(bool quiet, const HexSelection* selection);
    LRESULT OnSetMarks(WPARAM count, const HexSelection* marks);

    DWORD OpenSource(const std::wstring& path, const uint8_t* image, uint64_t count);
    void ResetView();
    void ClearView();  // as a control that never had a source
    // Says that bytes could not be read, with the system's text for the error.
    void ShowReadFailure(DWORD error) const;
    bool OverwriteAtCaret(const uint8_t* data, uint64_t count);
    bool InsertAtCaret(const uint8_t* data, uint64_t count, bool quiet);
    bool DeleteSelection(bool quiet);
    // Records an edit whose new bytes are held (data, or zeros without it).
    int Record(HexEditOp op, uint64_t offset, uint64_t count, const uint8_t* data, uint64_t newLength = 0);
    void ShowEditFailure(int error) const;

    // ---- font, layout and painting (hexpaint.cpp)
    void CreateControlFont();
    void MeasureCell();
    void Relayout();                 // layout for the client size, scroll bar, repaint
    void UpdateScrollBar(bool fromTop);
    void FillBackground();
    bool FormatCurrentPage();        // reads and formats the visible page
    void PaintPage();                // the whole content
    void PaintRange(uint64_t first, uint64_t last, int colorSet);
    void PaintSelection();
    void PaintChanges();
    void DrawCaret();
    LRESULT OnFontSetter(UINT msg, LPARAM value);
    LRESULT OnSetTop(const uint64_t* offset);
    LRESULT OnSetDifferences(const HexDifferences* differences);

    // ---- typing, replace, clipboard and dump text (hexedit.cpp)
    void OnChar(wchar_t ch);
    LRESULT OnReplace(const HexSelection* range, const HexDataBlock* block);
    LRESULT OnCopy();
    LRESULT OnPaste();
    bool CanPaste() const;
    LRESULT OnFormatSel(UINT flags, HexDataBlock* block);
    // ---- the system clipboard (hexclipboard.cpp)
    // The copy's bytes (none for a virtual copy) and a text for other programs.
    void PutOnSystemClipboard(const uint8_t* bytes, uint64_t count, uint64_t offset);
    std::wstring ClipboardCharacters(const uint8_t* bytes, size_t count) const;
    bool SystemClipboardHasData() const;
    // What another program put there since the last copy becomes the shared
    // clipboard: 1 taken, 0 nothing to take, -1 refused (after a message).
    int TakeSystemClipboard();

    int RecordReference(HexEditOp op, uint64_t offset, uint64_t count, uint64_t newLength, HexSourceKind kind,
                        HexSourceRef source, uint64_t sourceOffset);
    // The source a block names by kind and path: the clipboard's own copy when
    // it is that one, else the path opened now. 0 or the system error code.
    DWORD NamedSource(HexSourceKind kind, const wchar_t* path, HexSourceRef& source) const;

    // ---- search (hexfind.cpp)
    LRESULT OnFind(HWND report, const HexSearch* request);
    LRESULT OnFindNext(HWND report);
    LRESULT OnReplaceAll(HWND report, HexDataBlock* block);
    void RunSearchStep(bool next);

    // ---- keys, mouse and scrolling (hexinput.cpp; the rules are in hexnav.h)
    void OnKeyDown(UINT key);
    void OnKeyUp(UINT key);
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y, bool leftButton);
    void OnLButtonUp(int x, int y);
    void OnMouseWheel(int delta);
    void OnVScroll(int action);
    void OnHScroll(int action);
    // Scrolls sideways so that the caret's (the selection's moving end's) column shows.
    void ShowCaretColumn();
    // The horizontal scroll bar for the line width (fixed bytes per line only).
    void UpdateHorizontalBar();
    LRESULT OnSetLineBytes(LPARAM count);
    // Posts HXN_SCROLLED with the page as it is now.
    void ReportPage();
    void MoveRight();                // the caret after a typed digit or character
    HexNavState NavState() const;
    void CarryOut(const HexNavState& next, const HexNavActions& actions);
    void ScrollToTop(uint64_t top, bool notify);
    void SendHover(uint64_t offset);

    bool HasSource() const { return data_.IsOpen(); }
    // Reads for the control's own work; an error is shown to the user.
    bool ReadOrSay(uint64_t offset, uint8_t* buffer, uint64_t count) const;
    uint64_t Size() const { return data_.size(); }

    HWND hwnd_;
    HWND notify_ = nullptr;
    HDC dc_ = nullptr;
    uint64_t baseOffset_ = 0;
    HexPathBlock* clipboard_;
    HexColors colors_{};
    COLORREF changedColor_ = kHexNoColor;
    std::vector<HexSelection> differences_;  // HXM_SETDIFFERENCES
    COLORREF differenceColor_ = 0;
    bool modifiedTold_ = false;
    // What the last HXN_CARET told: the selection and the data's state (the
    // source and the edit log's position and length).
    struct DataState {
        const void* source = nullptr;
        size_t position = 0;
        size_t records = 0;
        bool operator==(const DataState&) const = default;
    };
    DataState DataNow() const;
    void SendCaret();
    HexSelection caretTold_{};
    DataState dataTold_{};
    bool caretPosted_ = false;
    bool destroyed_ = false;  // past WM_DESTROY: nothing more is told
    HexLayout layout_;
    // The offset last made the top by HXM_SETTOP, kept on the top line through
    // relayouts while the top line is still the one it gave (anchorLine_).
    std::optional<uint64_t> topAnchor_;
    uint64_t anchorLine_ = 0;
    uint64_t topOffset_ = 0;         // as last reported to the host
    uint16_t pageBytesReported_ = 0;
    int cellWidth_ = 8;
    int cellHeight_ = 16;
    int activeArea_ = 0;             // 0 none, 1 hex area, 2 character area
    bool header_ = false;            // the column header row is shown
    int scrollX_ = 0;                // pixels of the lines scrolled off to the left
    // Pixels above the page (the column header row).
    int HeaderHeight() const { return header_ && HasSource() ? cellHeight_ : 0; }

    int fontHeight_ = 16;
    int fontWeight_ = 400;
    int fontItalic_ = 0;
    int fontCharset_ = DEFAULT_CHARSET;
    int charExtra_ = 0;
    std::wstring fontFace_ = L"Courier New";
    CFontHandle font_;
    HGDIOBJ previousFont_ = nullptr;

    bool caretPhase_ = false;
    bool shiftGesture_ = false;
    HexSelection selection_{};
    std::vector<HexSelection> marks_;
    CHexData data_;
    std::wstring sourceName_;

    struct SearchState {
        uint64_t from = 0, to = 0, position = 0;
        std::unique_ptr<CPatternScanner> scanner;
        std::vector<uint8_t> pattern;
        HWND report = nullptr;
        uint32_t readError = 0;  // the first read that failed, passed over
        bool matched = false;    // the last step ended at a match (foundOffset_)
    };
    std::unique_ptr<SearchState> search_;
    uint64_t searchMatches_ = 0;  // kept apart from the state: posted pointers outlive it
    uint64_t foundOffset_ = 0;

    std::string pageText_;
    std::vector<uint8_t> pageBytes_;  // the page, with room behind it for word reads
    uint64_t pageDelivered_ = 0;
    uint64_t hoverOffset_ = 0;
    bool hovered_ = false;        // a hover was reported for this source
    uint8_t hoverBytes_[4] = {};  // the bytes it reported, to tell an edit under the pointer
};
