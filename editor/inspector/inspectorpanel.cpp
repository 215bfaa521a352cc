// The data inspector's panel: reading the bytes at the caret through the
// control, the list of rows, typing a value over a cell, copying, the local
// time tooltip and the resizing grip.
#include "inspectorpanel.h"

#include "app.h"
#include "clipboard.h"
#include "dpi.h"
#include "hexctl.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>

namespace {

// Reads the bytes at the hex control's caret, shows them as a list of typed rows and writes typed
// values back. RequestUpdate merges caret moves into one pending message or timer, which leads to
// Update; that reads position, size and bytes from the control and hands each row's text to
// SetCell. An edit runs from BeginEdit, which lays a box over a cell, to CommitEdit or CancelEdit,
// and a successful commit reads the data again. texts_ holds what the list shows, and copying and
// editing start from it rather than from the list.
constexpr int kListId = 1;
constexpr int kEditId = 2;
constexpr UINT kMenuEdit = 1, kMenuCopy = 2, kMenuCopyAll = 3;
constexpr UINT kUpdateMessage = WM_APP + 1;
constexpr UINT_PTR kUpdateTimer = 1;

std::wstring EditText(HWND hwnd) {
    // One character more than the length, for the terminator GetWindowTextW writes; the second
    // resize cuts the text to what was really copied.
    std::wstring text(size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return text;
}

UINT CodePageOf(int charset) {
    switch (charset) {
    case OEM_CHARSET: return CP_OEMCP;
    case MAC_CHARSET: return CP_MACCP;
    default: return CP_ACP;
    }
}

}  // namespace

// The box a value is typed into: Enter writes, Escape or leaving it cancels.
class CInspectorPanel::CEditBox : public CWnd {
public:
    explicit CEditBox(CInspectorPanel& panel) : panel_(panel) {}

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        switch (msg) {
        case WM_GETDLGCODE:
            // Claims Enter and Escape, which a dialog-style message loop would otherwise take for
            // itself.
            return DLGC_WANTALLKEYS | Default(msg, wp, lp);
        case WM_KEYDOWN:
            if (wp == VK_RETURN) {
                panel_.CommitEdit();
                return 0;
            }
            if (wp == VK_ESCAPE) {
                panel_.CancelEdit();
                return 0;
            }
            break;
        case WM_CHAR:
            if (wp == L'\r' || wp == 27) return 0;  // no beep for the keys taken above
            break;
        case WM_KILLFOCUS:
            // The message box of a refused value takes the focus too; inBox_ keeps the edit open
            // then, so the typed text can be corrected.
            if (!panel_.inBox_) panel_.CancelEdit();
            break;
        }
        return Default(msg, wp, lp);
    }

private:
    CInspectorPanel& panel_;
};

// The list, watched for the pointer's cell (the tooltip's text follows it).
class CInspectorPanel::CList : public CWnd {
public:
    explicit CList(CInspectorPanel& panel) : panel_(panel) {}

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_MOUSEMOVE) panel_.OnListMouseMove({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return Default(msg, wp, lp);
    }

private:
    CInspectorPanel& panel_;
};

CInspectorPanel::CInspectorPanel(HWND hex, HWND owner) : hex_(hex), owner_(owner) {}

CInspectorPanel::~CInspectorPanel() {
    // The children go with the panel; their objects must not outlive it unbound.
    DestroyWindow();
}

bool CInspectorPanel::Create(HWND parent) {
    if (!CWnd::Create(0, nullptr, nullptr, WS_CHILD | WS_CLIPCHILDREN, RECT{}, parent, 0)) return false;
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr,
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | LVS_REPORT | LVS_SINGLESEL |
                                LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                            0, 0, 0, 0, hwnd(), reinterpret_cast<HMENU>(INT_PTR(kListId)),
                            GetModuleHandleW(nullptr), nullptr);
    if (!list_) return false;
    listWnd_ = std::make_unique<CList>(*this);
    if (!listWnd_->Subclass(list_)) return false;
    font_ = CreateGuiFont(WindowDpi(hwnd()));
    const auto font = reinterpret_cast<WPARAM>(font_ ? static_cast<HGDIOBJ>(font_.Get()) : GetStockObject(DEFAULT_GUI_FONT));
    SendMessageW(list_, WM_SETFONT, font, FALSE);
    SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const wchar_t* const headings[] = {L"Type", L"Little-endian", L"Big-endian"};
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(headings[i]);
        column.cx = ScaleToDpi(100, WindowDpi(hwnd()));
        column.iSubItem = i;
        SendMessageW(list_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    const auto rows = InspectorRows();
    texts_.assign(rows.size(), {});
    for (size_t i = 0; i < rows.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = int(i);
        item.pszText = const_cast<wchar_t*>(rows[i].name);
        SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        texts_[i][NameColumn] = rows[i].name;
    }
    edit_ = CreateWindowExW(0, L"EDIT", nullptr, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 0, 0, list_,
                            reinterpret_cast<HMENU>(INT_PTR(kEditId)), GetModuleHandleW(nullptr), nullptr);
    if (!edit_) return false;
    SendMessageW(edit_, WM_SETFONT, font, FALSE);
    editBox_ = std::make_unique<CEditBox>(*this);
    if (!editBox_->Subclass(edit_)) return false;

    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                           0, hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (tip_) {
        TTTOOLINFOW tool{sizeof tool};
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd();
        tool.uId = reinterpret_cast<UINT_PTR>(list_);
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, ScaleToDpi(400, WindowDpi(hwnd())));
    }
    SetCurrent(0, LittleColumn);
    return true;
}

void CInspectorPanel::ApplyDpi() {
    font_ = CreateGuiFont(WindowDpi(hwnd()));
    if (!font_) return;
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), TRUE);
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    Layout();
}

void CInspectorPanel::Layout() {
    const CDpiScale scale(hwnd());
    const RECT r = ClientRect();
    const int grip = scale(kGrip);
    const int w = std::max(0, int(r.right) - grip);
    MoveWindow(list_, grip, 0, w, r.bottom, TRUE);
    RECT inside{};
    GetClientRect(list_, &inside);
    const int least = scale(60);
    const int usable = std::max(least, int(inside.right) - 2);
    const int name = std::max(least, usable * 3 / 10);
    const int value = std::max(least, (usable - name) / 2);
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, NameColumn, name);
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, LittleColumn, value);
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, BigColumn, usable - name - value);
    if (Editing()) CancelEdit();
}

// Fills the table that turns bytes into characters, and does so again only when the control
// reports another character set.
void CInspectorPanel::ReadCharset() {
    const int charset = int(SendMessageW(hex_, HXM_GETCHARSET, 0, 0));
    if (charset == charset_) return;
    charset_ = charset;
    const UINT codePage = CodePageOf(charset);
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        wchar_t wide[2] = {};
        // One byte is converted at a time. With MB_ERR_INVALID_CHARS a byte that is no character
        // alone, such as the lead byte of a double-byte code page, fails and is stored as 0.
        const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &byte, 1, wide, 2);
        charsetTable_[size_t(b)] = n == 1 ? char32_t(wide[0]) : 0;
    }
}

void CInspectorPanel::Update() {
    // A direct call also serves the waiting request: the timer is stopped, and a message already
    // posted finds the flag cleared and does nothing.
    if (updatePending_) {
        updatePending_ = false;
        KillTimer(hwnd(), kUpdateTimer);
    }
    lastUpdate_ = GetTickCount64();
    HexSelection selection{};
    SendMessageW(hex_, HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    uint64_t size = 0;
    SendMessageW(hex_, HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    ReadCharset();
    InspectorBytes bytes{};
    // The selection may have been made in either direction; the rows read from its lower end.
    offset_ = std::min(selection.start, selection.end);
    // At offset 90 of 100 bytes 10 are available; at offset 100 none are, nothing is read and the
    // rows come out empty.
    bytes.available = offset_ < size ? unsigned(std::min<uint64_t>(bytes.bytes.size(), size - offset_)) : 0;
    if (bytes.available) {
        HexDataBlock block{bytes.available, HexSourceKind::Memory, 0, offset_, bytes.bytes.data()};
        SendMessageW(hex_, HXM_READ, 0, reinterpret_cast<LPARAM>(&block));
        // A failed read leaves count at the bytes read before the failure.
        bytes.readable = unsigned(std::min<uint64_t>(block.count, bytes.available));
    }
    // Kept for the tooltip, which works out its time from the same bytes the rows show.
    bytes_ = bytes;
    read_ = true;
    const auto rows = InspectorRows();
    for (size_t i = 0; i < rows.size() && i < texts_.size(); ++i) {
        SetCell(int(i), LittleColumn, FormatInspectorValue(rows[i].type, bytes_, false, charsetTable_));
        SetCell(int(i), BigColumn,
                rows[i].ordered ? FormatInspectorValue(rows[i].type, bytes_, true, charsetTable_) : std::wstring());
    }
}

// Keeps at most one update waiting, however many caret moves arrive. If the last update is at
// least kUpdateInterval ago a message is posted at once; otherwise a timer covers the rest of the
// interval, and the update then reads the caret's latest place.
void CInspectorPanel::RequestUpdate() {
    if (updatePending_) return;
    const uint64_t since = GetTickCount64() - lastUpdate_;
    if (since >= kUpdateInterval)
        updatePending_ = PostMessageW(hwnd(), kUpdateMessage, 0, 0) != FALSE;
    else
        updatePending_ = SetTimer(hwnd(), kUpdateTimer, UINT(kUpdateInterval - since), nullptr) != 0;
    if (!updatePending_) Update();  // the queue is full: late rather than never
}

void CInspectorPanel::SetCell(int row, Column column, const std::wstring& text) {
    std::wstring& shown = texts_[size_t(row)][column];
    // An unchanged text is not sent, so a caret move touches only the cells that differ.
    if (shown == text) return;
    shown = text;
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(shown.c_str());
    SendMessageW(list_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

// The range check matters for columns cast from a hit test, which gives -1 outside the cells.
std::wstring CInspectorPanel::CellText(int row, Column column) const {
    if (row < 0 || row >= RowCount() || column < NameColumn || column > BigColumn) return {};
    return texts_[size_t(row)][column];
}

// The common test before a cell is edited, copied or given a tip: the name column holds no value,
// and the big-endian column holds one only in ordered rows.
bool CInspectorPanel::ShowsValue(int row, Column column) const {
    if (row < 0 || row >= RowCount()) return false;
    return column == LittleColumn || (column == BigColumn && InspectorRows()[size_t(row)].ordered);
}

std::wstring CInspectorPanel::LocalTimeTip(int row, Column column) const {
    if (!read_ || !ShowsValue(row, column)) return {};
    const auto ticks = InspectorFileTime(InspectorRows()[size_t(row)].type, bytes_, column == BigColumn);
    // Ticks before 1601 are negative and would become huge once cast to unsigned.
    if (!ticks || *ticks < 0) return {};
    const auto value = uint64_t(*ticks);
    const FILETIME utc{DWORD(value), DWORD(value >> 32)};
    SYSTEMTIME universal{}, local{};
    FILETIME localTime{};
    // The zone's rule for that date, not today's daylight saving.
    if (!FileTimeToSystemTime(&utc, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) ||
        !SystemTimeToFileTime(&local, &localTime))
        return {};
    // SYSTEMTIME stops at milliseconds, so the ticks below one are added back: of a fraction of
    // 1234567 ticks the conversion keeps 123 ms, and the remaining 4567 ticks come from here.
    const uint64_t localTicks = (uint64_t(localTime.dwHighDateTime) << 32 | localTime.dwLowDateTime) + value % 10000;
    return L"Local time: " + FormatIsoTime(int64_t(localTicks));
}

// The focused row, else the selected one, else -1, which callers must expect.
int CInspectorPanel::CurrentRow() const {
    int row = int(SendMessageW(list_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    if (row < 0) row = int(SendMessageW(list_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    return row;
}

void CInspectorPanel::SetCurrent(int row, Column column) {
    if (row < 0 || row >= RowCount()) return;
    // The name column counts as the little-endian one, since there is no value in it to edit or
    // copy.
    column_ = column == NameColumn ? LittleColumn : column;
    LVITEMW item{};
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    item.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(list_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
    SendMessageW(list_, LVM_ENSUREVISIBLE, row, FALSE);
}

bool CInspectorPanel::HasFocus() const {
    const HWND focus = GetFocus();
    // IsChild also finds deeper descendants, so the edit box inside the list counts.
    return focus && (focus == hwnd() || IsChild(hwnd(), focus));
}

// Opens the box over a cell with its shown text selected. Returns false and opens nothing when the
// cell shows no value or has no rectangle; an edit already open is cancelled, not written.
bool CInspectorPanel::BeginEdit(int row, Column column) {
    if (column == NameColumn) column = LittleColumn;
    if (!ShowsValue(row, column)) return false;
    if (Editing()) CancelEdit();
    SetCurrent(row, column);
    RECT cell{};
    // LVM_GETSUBITEMRECT takes its input in the rectangle itself: the column in top and the wanted
    // part in left. Both are overwritten by the result.
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    if (!SendMessageW(list_, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell))) return false;
    // CommitEdit parses for this row and column, not for whatever cell is current by then.
    editRow_ = row;
    editColumn_ = column;
    SetWindowTextW(edit_, texts_[size_t(row)][column].c_str());
    MoveWindow(edit_, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top + 2, TRUE);
    ::ShowWindow(edit_, SW_SHOW);
    SetFocus(edit_);
    SendMessageW(edit_, EM_SETSEL, 0, -1);
    return true;
}

void CInspectorPanel::CancelEdit() {
    if (!Editing()) return;
    // Cleared first: moving the focus or hiding the box can send WM_KILLFOCUS, whose handler calls
    // CancelEdit again, and that inner call has to find no edit open.
    editRow_ = -1;
    const bool hadFocus = GetFocus() == edit_;
    ::ShowWindow(edit_, SW_HIDE);
    // Only when the box had the focus; after a click elsewhere the focus stays where the user put
    // it.
    if (hadFocus) SetFocus(list_);
}

// Parses the box's text and overwrites the data at the caret. Returns true once the bytes are
// written and the box is closed; on a refusal or a failed write it reports the reason, leaves the
// box open and returns false.
bool CInspectorPanel::CommitEdit() {
    if (!Editing()) return false;
    const InspectorRowInfo& row = InspectorRows()[size_t(editRow_)];
    const InspectorParse parsed = ParseInspectorValue(row.type, EditText(edit_), editColumn_ == BigColumn,
                                                      charsetTable_);
    std::wstring refusal = parsed.error;
    // The position is asked anew, because offset_ dates from the last Update and may lag behind
    // the caret.
    HexSelection selection{};
    SendMessageW(hex_, HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    const uint64_t offset = std::min(selection.start, selection.end);
    uint64_t size = 0;
    SendMessageW(hex_, HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    if (refusal.empty() && parsed.bytes.empty()) refusal = L"The value cannot be written.";
    // The offset is compared first so that size - offset cannot wrap. With 100 bytes, 4 bytes at
    // offset 98 are refused because 2 remain, while 4 at offset 96 just fit.
    if (refusal.empty() && (offset > size || parsed.bytes.size() > size - offset))
        refusal = L"The value needs " + std::to_wstring(parsed.bytes.size()) + L" bytes; only " +
                  std::to_wstring(offset < size ? size - offset : 0) + L" remain before the end of the data.";
    LRESULT result = 0;
    if (refusal.empty()) {
        // Overwritten in place, never inserted: drives and memory images keep their size.
        HexEdit edit{};
        edit.operation = HexEditOp::Overwrite;
        edit.offset = offset;
        edit.count = parsed.bytes.size();
        edit.newLength = edit.count;
        edit.sourceKind = HexSourceKind::Memory;
        // Points into parsed, which lives until this method returns; the message is sent, not
        // posted, so the bytes exist while it is handled.
        edit.data = parsed.bytes.data();
        result = SendMessageW(hex_, HXM_APPLYEDITS, 1, reinterpret_cast<LPARAM>(&edit));
    }
    if (!refusal.empty() || result != 0) {
        inBox_ = true;
        if (!refusal.empty())
            FwMessageBox(owner_, refusal, MB_OK | MB_ICONERROR);
        else
            ShowSystemError(owner_, DWORD(result));
        inBox_ = false;
        // The message box runs a message loop of its own, so the edit may have been cancelled
        // meanwhile, for instance by a new layout.
        if (Editing()) {
            SetFocus(edit_);
            SendMessageW(edit_, EM_SETSEL, 0, -1);
        }
        return false;
    }
    CancelEdit();
    // The rows are filled from the control again, so they show what the data now holds rather than
    // what was typed.
    Update();
    return true;
}

std::wstring CInspectorPanel::ValueText() const {
    const int row = CurrentRow();
    if (row < 0 || row >= RowCount()) return {};
    // column_ outlives a change of row: after Right on an ordered row and a move to one without a
    // big-endian value, the little-endian text is taken instead of an empty cell.
    const Column column = ShowsValue(row, column_) ? column_ : LittleColumn;
    return texts_[size_t(row)][column];
}

// One line per row, its columns separated by tabs; a row without a big-endian value keeps its last
// tab, so the columns still line up when pasted.
std::wstring CInspectorPanel::AllText() const {
    std::wstring text;
    for (const auto& row : texts_) text += row[NameColumn] + L'\t' + row[LittleColumn] + L'\t' + row[BigColumn] + L"\r\n";
    return text;
}

void CInspectorPanel::PutOnClipboard(const std::wstring& text) const {
    // CF_UNICODETEXT needs the terminator as well: "abc" takes 4 characters, 8 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* target = block ? GlobalLock(block) : nullptr;
    if (!target) {
        if (block) GlobalFree(block);
        ShowSystemError(owner_, ERROR_NOT_ENOUGH_MEMORY);
        return;
    }
    memcpy(target, text.c_str(), bytes);
    // A block has to be unlocked before it goes to the clipboard.
    GlobalUnlock(block);
    CClipboardSource source;
    source.CacheGlobalData(CF_UNICODETEXT, block);
    if (const DWORD error = source.SetClipboard(hwnd())) ShowSystemError(owner_, error);
}

void CInspectorPanel::CopyValue() const { PutOnClipboard(ValueText()); }
void CInspectorPanel::CopyAll() const { PutOnClipboard(AllText()); }

void CInspectorPanel::ForwardToEdit(UINT message) const {
    // EM_SETSEL needs 0 and -1 to select everything; with two zeros it would only put the caret at
    // the start. The other forwarded messages take no parameters.
    if (message == EM_SETSEL)
        SendMessageW(edit_, EM_SETSEL, 0, -1);
    else
        SendMessageW(edit_, message, 0, 0);
}

void CInspectorPanel::OnContextMenu(POINT screen) {
    int row = CurrentRow();
    if (screen.x == -1 && screen.y == -1) {  // from the keyboard: under the current row
        RECT r{};
        r.left = LVIR_BOUNDS;
        SendMessageW(list_, LVM_GETITEMRECT, std::max(row, 0), reinterpret_cast<LPARAM>(&r));
        screen = {r.left + ScaleToDpi(20, WindowDpi(hwnd())), r.bottom};
        ClientToScreen(list_, &screen);
    } else {
        LVHITTESTINFO hit{};
        hit.pt = screen;
        ScreenToClient(list_, &hit.pt);
        if (SendMessageW(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) >= 0 && hit.iItem >= 0) {
            row = hit.iItem;
            SetCurrent(row, Column(hit.iSubItem));
        }
    }
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, MF_STRING | (row >= 0 ? 0 : MF_GRAYED), kMenuEdit, L"&Edit Value\tF2");
    AppendMenuW(menu, MF_STRING | (row >= 0 ? 0 : MF_GRAYED), kMenuCopy, L"&Copy\tCtrl+C");
    AppendMenuW(menu, MF_STRING, kMenuCopyAll, L"Copy &All");
    const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd(), nullptr));
    DestroyMenu(menu);
    if (chosen == kMenuEdit) BeginEdit(row, column_);
    if (chosen == kMenuCopy) CopyValue();
    if (chosen == kMenuCopyAll) CopyAll();
}

void CInspectorPanel::OnListMouseMove(POINT client) {
    LVHITTESTINFO hit{};
    hit.pt = client;
    SendMessageW(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // Outside the rows the hit test gives -1, so leaving them counts as a change too, while
    // movement within one cell leaves the tip alone.
    if (hit.iItem == tipRow_ && hit.iSubItem == tipColumn_) return;
    tipRow_ = hit.iItem;
    tipColumn_ = hit.iSubItem;
    // Another cell: the tip shown (or none) is taken away, asked again on the next pause.
    if (tip_) SendMessageW(tip_, TTM_POP, 0, 0);
}

std::wstring CInspectorPanel::TipForPointer() const {
    // The tooltip's request carries no position, so the pointer is looked up at that moment.
    POINT p{};
    GetCursorPos(&p);
    LVHITTESTINFO hit{};
    hit.pt = p;
    ScreenToClient(list_, &hit.pt);
    if (SendMessageW(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 || hit.iItem < 0) return {};
    return LocalTimeTip(hit.iItem, Column(hit.iSubItem));
}

LRESULT CInspectorPanel::OnNotify(const NMHDR* header) {
    if (header->hwndFrom == tip_ && header->code == TTN_GETDISPINFOW) {
        static thread_local std::wstring tipText;  // read by the tooltip after the notification returns
        tipText = TipForPointer();
        auto* info = const_cast<NMTTDISPINFOW*>(reinterpret_cast<const NMTTDISPINFOW*>(header));
        // Without a text the tooltip does not appear, as over cells that hold no time.
        info->lpszText = tipText.empty() ? nullptr : tipText.data();
        info->szText[0] = 0;
        return 0;
    }
    if (header->hwndFrom != list_) return 0;
    switch (header->code) {
    case NM_CLICK:
    case NM_DBLCLK: {
        const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
        LVHITTESTINFO hit{};
        hit.pt = activate->ptAction;
        if (SendMessageW(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 || hit.iItem < 0) return 0;
        SetCurrent(hit.iItem, Column(hit.iSubItem));
        // By now the first click has made the cell current; a double click on the name edits the
        // little-endian value, as BeginEdit maps that column.
        if (header->code == NM_DBLCLK) BeginEdit(hit.iItem, Column(hit.iSubItem));
        return 0;
    }
    case LVN_KEYDOWN: {
        const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
        if (key->wVKey == VK_F2) BeginEdit(CurrentRow(), column_);
        // GetKeyState is negative while the key is down.
        if (key->wVKey == 'C' && GetKeyState(VK_CONTROL) < 0) CopyValue();
        // Left and Right only choose the column that F2 and Copy will use; the row stays with the
        // list.
        if (key->wVKey == VK_LEFT) column_ = LittleColumn;
        if (key->wVKey == VK_RIGHT) column_ = BigColumn;
        return 0;
    }
    }
    return 0;
}

LRESULT CInspectorPanel::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_ERASEBKGND: {
        RECT r = ClientRect();
        FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    case kUpdateMessage:
        // The flag drops a message whose request a direct Update has already served; the timer
        // below is checked the same way.
        if (updatePending_) Update();
        return 0;
    case WM_TIMER:
        if (wp == kUpdateTimer && updatePending_) Update();
        return 0;
    case WM_NOTIFY:
        return OnNotify(reinterpret_cast<const NMHDR*>(lp));
    case WM_CONTEXTMENU:
        OnContextMenu({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return 0;
    case WM_SETFOCUS:
        // The panel handles no keys itself, so the focus goes on to the box while editing and
        // otherwise to the list.
        SetFocus(Editing() ? edit_ : list_);
        return 0;
    case WM_SETCURSOR:
        // The list covers everything but the strip of kGrip pixels at the left, so the pointer
        // over the panel's own window is over the grip.
        if (LOWORD(lp) == HTCLIENT && reinterpret_cast<HWND>(wp) == hwnd()) {
            SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        dragging_ = true;
        grabX_ = GET_X_LPARAM(lp);
        SetCapture(hwnd());
        return 0;
    case WM_MOUSEMOVE:
        // Positions count from the panel's left edge: at a width of 420, grabbed at 2 and pulled
        // to -28, the wanted width is 420 + 30 = 450. Once the panel has that width the grip is
        // under the pointer again and the difference returns to 0.
        if (dragging_) {
            // The right edge stays; the grip follows the pointer.
            if (resizing) resizing(int(ClientRect().right) - (GET_X_LPARAM(lp) - grabX_));
        }
        return 0;
    case WM_LBUTTONUP:
        if (dragging_) {
            // Cleared before the release, which itself sends WM_CAPTURECHANGED. The final width is
            // then reported once.
            dragging_ = false;
            ReleaseCapture();
            if (resized) resized(int(ClientRect().right));
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the drag ends without calling resized, so this width is
        // not stored.
        dragging_ = false;
        return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
}
