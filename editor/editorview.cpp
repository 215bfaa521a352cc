// The editor view shared by the three editors: the control and the panel,
// their layout, the control's notifications, the small commands, the
// command table's enabling, the context menu, positions and the prompt.
#include "editorview.h"

#include "app.h"
#include "commands.h"
#include "dpi.h"
#include "editors.h"
#include "fwids.h"
#include "saving.h"

#include <algorithm>

#include <windowsx.h>

namespace {

// Hosts the hex control and keeps everything around it in step: the information panel, the
// inspector, the menu commands and the stored position. The control does the editing; this code
// sends it messages and passes its notifications on to the panel and the inspector. Commands try
// the inspector first, then the view's own map, then the command families. The control must exist
// before the first update, and it is still alive in WM_DESTROY, where the position is stored. One
// flag, asked_, is shared by the close path and WM_DESTROY so that an answered change prompt is
// not shown twice.
constexpr UINT kEditMenuResource = 128;
constexpr int kEditMenuIndex = 2;  // "&Edit", the third top-level menu
constexpr int kBoldWeight = 700;
constexpr int kNormalWeight = 400;
constexpr int kLargestFont = 19;
constexpr int kSmallestShrinkable = 14;

}  // namespace

// The command families are members, so they are built before this body runs, in the order of their
// declaration. The bookmark family's initialiser reads services_, which must therefore stay
// declared ahead of it. MapSmallCommands reads variant_ to decide which commands exist.
CEditorView::CEditorView(ContentKind kind, CDocEntry entry, EditorServices services, EditorVariant variant,
                         std::wstring path, int32_t index)
    : CContentView(kind, std::move(entry)), path_(std::move(path)), index_(index),
      services_(std::move(services)), variant_(variant) {
    MapSmallCommands();
    MapFontCommands();
}

CEditorView::~CEditorView() = default;

void CEditorView::ShowSystemError(DWORD error) const { ::ShowSystemError(hwnd(), error); }

void CEditorView::SetStatusText(const std::wstring& text) const {
    if (CFrameWnd* frame = GetParentFrame()) frame->SetMessageText(text);
}

void CEditorView::RestorePosition(const SourceKey& key) {
    const CProfile& profile = CFwApp::Get()->Profile();
    // A value that is missing or not exactly 8 bytes long reads as 0, so a damaged record falls
    // back to the start of the data.
    auto read = [&](const wchar_t* suffix) -> uint64_t {
        auto bytes = profile.GetBinary(key.section, PositionValueName(key.index, suffix));
        uint64_t value = 0;
        if (bytes && bytes->size() == sizeof value) memcpy(&value, bytes->data(), sizeof value);
        return value;
    };
    const uint64_t mode = read(L"bs");
    // A stored mode of 0 leaves the control's selection alone; the top offset is set in either
    // case.
    if (mode != 0) {
        HexSelection selection{uint32_t(mode), 0, read(L"os"), read(L"oe")};
        Send(HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    }
    SetTop(read(L"fvo"));
}

// Moves the control, then updates the panel by hand, since the control sends no scroll
// notification for this.
void CEditorView::SetTop(uint64_t offset) {
    Send(HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&offset));
    RefreshPage();
}

void CEditorView::RefreshPage() {
    // The control reports scrolling only for the user's own scroll actions;
    // moves the editor makes itself are shown here.
    if (!panel_ || !hex_) return;
    uint16_t pageBytes = 0;
    Send(HXM_GETPAGEBYTES, 0, reinterpret_cast<LPARAM>(&pageBytes));
    panel_->OnScrolled(pageBytes, Top());
}

bool CEditorView::Allows(EnableRule rule) const {
    return RuleAllows(rule, Selection(), find_.PatternRemembered(), ntfs_);
}

// Runs while the view is still being constructed, so it only stores lambdas. BookmarkKey is
// virtual and would not reach the derived editor yet; asking for the key later does. The view's
// own address serves as the owner mark that tells its names from another editor's. Services that
// are not set leave their shelf entries empty.
BookmarkShelf CEditorView::MakeBookmarkShelf() {
    BookmarkShelf shelf;
    if (services_.showBookmarks)
        shelf.show = [this](const std::vector<std::wstring>& names) { services_.showBookmarks(this, names); };
    if (services_.withdrawBookmarks) shelf.withdraw = [this] { services_.withdrawBookmarks(this); };
    shelf.key = [this] { return BookmarkKey(); };
    return shelf;
}

bool CEditorView::OnCmdMsg(UINT id, CCmdUI* ui) {
    // The inspector first: while it has the keyboard it takes Copy, and while
    // its edit box is open every command.
    if (inspector_.OnCmdMsg(id, ui)) return true;
    CCmdTarget* const families[] = {&tableCommands_, &find_, &goto_, &operations_, &checksums_, &copies_, &bookmarks_};
    bool taken = CContentView::OnCmdMsg(id, ui);
    // Once one target has taken the command, the short circuit keeps the remaining families from
    // seeing it.
    for (CCmdTarget* family : families) taken = taken || family->OnCmdMsg(id, ui);
    // A null ui means the command was run rather than queried for its menu state; queries change
    // nothing, so they skip the refresh.
    if (taken && !ui && panel_ && hex_) {
        RefreshPage();
        panel_->OnSelection(Selection());
    }
    return taken;
}

void CEditorView::StorePosition(const SourceKey& key) const {
    const CProfile& profile = CFwApp::Get()->Profile();
    const HexSelection selection = Selection();
    // Each value is widened to 64 bits and written as 8 bytes, the only size RestorePosition
    // accepts. The order must match the suffixes on the next line.
    const uint64_t values[] = {selection.start, selection.end, selection.mode, Top()};
    const wchar_t* const suffixes[] = {L"os", L"oe", L"bs", L"fvo"};
    for (int i = 0; i < 4; ++i)  // a failed write loses only a remembered place
        (void)profile.WriteBinary(key.section, PositionValueName(key.index, suffixes[i]), &values[i], 8);
}

void CEditorView::OnInitialUpdate() {
    // A call that comes before the control exists leaves the flag unset, so a later call can still
    // do the first update.
    if (initialised_ || !hex_) return;
    initialised_ = true;
    FirstUpdate();
}

// Answering No leaves the data modified but sets asked_, which keeps WM_DESTROY from asking again.
// If the close is then called off elsewhere, CloseCancelled clears the flag and the next close
// asks anew.
bool CEditorView::CanClose() {
    if (asked_ || !Modified()) return true;
    const int answer = FwMessageBox(hwnd(), ChangePrompt(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES && !Save()) return false;  // the changes stay, and so does the view
    asked_ = true;
    return true;
}

// Creates the control first, because the settings below are messages to it. The memory editor
// returns before the panel is made, so panel_ stays null there and other methods must test it.
bool CEditorView::OnCreate() {
    hex_ = CreateWindowExW(0, kHexClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd(),
                           reinterpret_cast<HMENU>(INT_PTR(kHexId)), GetModuleHandleW(nullptr), nullptr);
    if (!hex_) return false;
    Send(HXM_SETCOLORS, 0, reinterpret_cast<LPARAM>(&services_.colors));
    Send(HXM_SETCHANGEDCOLOR, 0, LPARAM(services_.changedText));
    Send(HXM_SETLINEBYTES, 0, services_.bytesPerRow);
    Send(HXM_SETHEADER, 0, services_.columnHeader ? 1 : 0);
    inspector_.Sync();
    if (variant_ == EditorVariant::Memory) return true;
    panel_ = std::make_unique<CInfoPanel>();
    if (!panel_->Create(hwnd())) return false;
    // Sector numbers mean nothing for a file, so the callback ignores the offset and the radix and
    // gives a fixed text.
    if (variant_ == EditorVariant::File) panel_->sectorText = [](uint64_t, PanelRadix) { return L"n\\a"; };
    return true;
}

void CEditorView::Relayout() {
    if (!hex_) return;
    const RECT r = ClientRect();
    OnSize(r.right, r.bottom);
}

void CEditorView::OnSize(int w, int h) {
    const CDpiScale s(hwnd());
    const int side = inspector_.Width(w);
    const int above = panel_ ? h - s(53) : h;  // the information panel's groups below
    inspector_.Place(w - side, 0, side, above);
    // The control's border is pushed out of sight.
    const int edge = GetSystemMetrics(SM_CXEDGE);
    if (!panel_) {
        MoveWindow(hex_, -edge, -edge, w - side + edge + 1, h + edge + 1, TRUE);
        return;
    }
    MoveWindow(hex_, -edge, -edge, w - side + edge + 1, h - s(48), TRUE);
    panel_->Layout(w, h, variant_ == EditorVariant::Drive);
    RefreshPage();
}

void CEditorView::OnNotifyScrolled(WPARAM wp, LPARAM lp) {
    // Both parameters are addresses, of the 16-bit page size and of the 64-bit top offset, and are
    // read only when neither is null.
    if (!panel_ || !wp || !lp) return;
    panel_->OnScrolled(*reinterpret_cast<const uint16_t*>(wp), *reinterpret_cast<const uint64_t*>(lp));
}

void CEditorView::OnContextMenu(POINT screen) {
    if (screen.x == -1 && screen.y == -1) {  // from the keyboard: at the view's corner
        screen = {0, 0};
        ClientToScreen(hwnd(), &screen);
    }
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kEditMenuResource));
    HMENU edit = menu ? GetSubMenu(menu, kEditMenuIndex) : nullptr;
    if (edit) {
        // Brings enabling and check marks up to date first, as this menu was freshly loaded from
        // the resource.
        if (CFrameWnd* frame = GetParentFrame()) frame->UpdateMenuItems(edit);
        const UINT command = services_.trackMenu
                                 ? services_.trackMenu(edit, hwnd(), screen)
                                 : UINT(TrackPopupMenu(edit, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                                                       hwnd(), nullptr));
        // The command is posted, not sent, so it runs after this handler has returned and the menu
        // is gone.
        if (command)
            if (CFrameWnd* frame = GetParentFrame()) PostMessageW(frame->hwnd(), WM_COMMAND, command, 0);
    }
    // Destroying the loaded menu also destroys the Edit submenu taken from it, so edit needs no
    // call of its own.
    if (menu) DestroyMenu(menu);
}

// Ties a command to a selection of mode 3, a range of bytes; in other modes its menu entry is
// greyed.
void CEditorView::EnableOnRange(UINT id, std::function<void()> handler) {
    MapCommand(id, std::move(handler));
    MapUpdate(id, [this](CCmdUI& ui) { ui.Enable(Selection().mode == 3); });
}

void CEditorView::MapSmallCommands() {
    EnableOnRange(ID_EDIT_COPY, [this] { Send(HXM_COPY); });
    // Cut and Clear shorten the data, which only a file allows; drives and process memory have a
    // fixed length.
    if (variant_ == EditorVariant::File) {
        EnableOnRange(ID_EDIT_CUT, [this] {
            // Copy has to come first, since the delete removes the selected bytes.
            Send(HXM_COPY);
            Send(HXM_DELETE);
        });
        EnableOnRange(ID_EDIT_CLEAR, [this] { Send(HXM_DELETE); });
    }
    MapCommand(ID_EDIT_PASTE, [this] { Send(HXM_PASTE); });
    MapUpdate(ID_EDIT_PASTE, [this](CCmdUI& ui) { ui.Enable(Send(HXM_CANPASTE) != 0); });
    MapCommand(ID_EDIT_UNDO, [this] {
        // A result of 0 is answered with a beep; Redo below does the same.
        if (Send(HXM_UNDO) == 0) MessageBeep(MB_OK);
    });
    MapUpdate(ID_EDIT_UNDO, [this](CCmdUI& ui) { ui.Enable(Send(HXM_CANUNDO) != 0); });
    MapCommand(ID_EDIT_REDO, [this] {
        if (Send(HXM_REDO) == 0) MessageBeep(MB_OK);
    });
    MapUpdate(ID_EDIT_REDO, [this](CCmdUI& ui) { ui.Enable(Send(HXM_CANREDO) != 0); });
    MapCommand(ID_EDIT_BEGINNING, [this] { SetTop(0); });
    MapCommand(ID_EDIT_END, [this] { SetTop(DataSize()); });
    MapCommand(ID_EDIT_SELECT_ALL, [this] {
        HexSelection all{3, 0, 0, DataSize() - 1};
        Send(HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&all));
    });
    MapCommand(ID_FILE_SAVE, [this] { Save(); });
    MapUpdate(ID_FILE_SAVE, [this](CCmdUI& ui) { ui.Enable(Modified()); });
    MapCommand(ID_FILE_SAVE_AS, [this] { SaveAs(); });
    tableCommands_.MapTableCommand(ID_SELECTION_SAVE_AS_FILE, [this] { SaveSelectionAsFile(); });
}

void CEditorView::SaveSelectionAsFile() {
    const HexSelection selection = Selection();
    if (selection.mode != 3) return;
    // The ends may come in either order and both belong to the selection: from 0x20 back to 0x10
    // gives start 0x10 and count 17.
    const uint64_t start = std::min(selection.start, selection.end);
    const uint64_t count = std::max(selection.start, selection.end) - start + 1;
    const std::wstring chosen = AskSaveAsPath(hwnd(), L"");
    // An empty path from the dialog means nothing is written.
    if (!chosen.empty()) SaveDataAs(hwnd(), hex_, chosen, start, count);
}

void CEditorView::MapFontCommands() {
    MapCommand(ID_FONT_BOLD, [this] {
        // Any weight from 700 up counts as bold, so a font of weight 800 is switched to 400, not
        // to 700.
        const bool bold = Send(HXM_GETFONTWEIGHT) >= kBoldWeight;
        Send(HXM_SETFONTWEIGHT, 0, bold ? kNormalWeight : kBoldWeight);
    });
    MapUpdate(ID_FONT_BOLD, [this](CCmdUI& ui) { ui.SetCheck(Send(HXM_GETFONTWEIGHT) >= kBoldWeight ? 1 : 0); });
    MapCommand(ID_FONT_ITALIC, [this] { Send(HXM_SETITALIC, 0, Send(HXM_GETITALIC) ? 0 : 1); });
    MapUpdate(ID_FONT_ITALIC, [this](CCmdUI& ui) { ui.SetCheck(Send(HXM_GETITALIC) ? 1 : 0); });
    MapCommand(ID_FONT_INCREASE, [this] {
        const LRESULT height = Send(HXM_GETFONTHEIGHT);
        // The handler repeats the limit that also greys the menu entry, so the height stays within
        // it however the command arrives. 18 can still grow to 19.
        if (height < kLargestFont) Send(HXM_SETFONTHEIGHT, 0, height + 1);
    });
    MapUpdate(ID_FONT_INCREASE, [this](CCmdUI& ui) { ui.Enable(Send(HXM_GETFONTHEIGHT) < kLargestFont); });
    MapCommand(ID_FONT_DECREASE, [this] {
        const LRESULT height = Send(HXM_GETFONTHEIGHT);
        // 14 may still shrink, which makes 13 the smallest height reached by this command.
        if (height >= kSmallestShrinkable) Send(HXM_SETFONTHEIGHT, 0, height - 1);
    });
    MapUpdate(ID_FONT_DECREASE, [this](CCmdUI& ui) { ui.Enable(Send(HXM_GETFONTHEIGHT) >= kSmallestShrinkable); });
    // Each of the two character set commands is greyed while its own set is already in use.
    MapCommand(ID_FONT_ANSI, [this] { Send(HXM_SETCHARSET, 0, 0); });
    MapUpdate(ID_FONT_ANSI, [this](CCmdUI& ui) { ui.Enable(Send(HXM_GETCHARSET) != 0); });
    MapCommand(ID_FONT_IBM, [this] { Send(HXM_SETCHARSET, 0, 255); });
    MapUpdate(ID_FONT_IBM, [this](CCmdUI& ui) { ui.Enable(Send(HXM_GETCHARSET) != 255); });
}

LRESULT CEditorView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        if (!OnCreate()) return -1;
        break;
    case WM_SIZE:
        OnSize(LOWORD(lp), HIWORD(lp));
        break;
    case WM_ERASEBKGND: {
        RECT r = ClientRect();
        FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    case WM_SETFOCUS:
        if (hex_) SetFocus(hex_);
        return 0;
    case WM_CONTEXTMENU:
        OnContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return 0;
    case WM_SHOWWINDOW:
        // A view shown while the frame is still hidden (an item named on the
        // command line) gets only this message, no position change.
        if (lp == 0) {
            if (wp) {
                inspector_.Sync();
                bookmarks_.OnShown();
            } else {
                bookmarks_.OnHidden();
            }
        }
        break;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
        if (pos->flags & SWP_SHOWWINDOW) {
            inspector_.Sync();
            bookmarks_.OnShown();
            OnShown();
        }
        if (pos->flags & SWP_HIDEWINDOW) {
            bookmarks_.OnHidden();
            OnHidden();
        }
        break;
    }
    case WM_COMMAND:
        if (panel_ && HIWORD(wp) == BN_CLICKED && LOWORD(wp) >= CInfoPanel::kFirstRadixButton &&
            LOWORD(wp) < CInfoPanel::kFirstRadixButton + 4) {
            panel_->SetRadix(PanelRadix(LOWORD(wp) - CInfoPanel::kFirstRadixButton));
            return 0;
        }
        break;
    case HXN_SCROLLED:
        OnNotifyScrolled(wp, lp);
        return 0;
    case HXN_CARET:
        inspector_.OnCaret();
        return 0;
    case HXN_MODIFIED:
        if (services_.changesMarked) services_.changesMarked(*this);
        return 0;
    case HXN_SELCHANGED:
        if (panel_ && lp) panel_->OnSelection(*reinterpret_cast<const HexSelection*>(lp));
        return 0;
    case HXN_HOVER:
        if (panel_ && wp && lp) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(wp);
            const uint16_t word = uint16_t(bytes[0] | bytes[1] << 8);
            const uint32_t dword = uint32_t(word) | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
            panel_->OnHover(*reinterpret_cast<const uint64_t*>(lp), word, dword);
        }
        return 0;
    case WM_DPICHANGED_AFTERPARENT:
        if (panel_) panel_->ApplyDpi();
        inspector_.ApplyDpi();
        Relayout();
        return 0;
    case WM_DESTROY:
        if (hex_) {
            StoreOnDestroy();
            // A view destroyed without the close path (the program ending) still asks.
            if (!asked_ && Modified() &&
                FwMessageBox(hwnd(), ChangePrompt(), MB_YESNO | MB_ICONQUESTION) == IDYES)
                Save();
            asked_ = true;
        }
        break;
    }
    return CContentView::WindowProc(msg, wp, lp);
}

// Every kind other than the three editors gives null, which callers must check for.
std::unique_ptr<CEditorView> MakeEditorView(ContentKind kind, const CDocEntry& entry, EditorServices services) {
    switch (kind) {
    case ContentKind::FileEditor: return std::make_unique<CFileEditor>(entry, std::move(services));
    case ContentKind::DriveEditor: return std::make_unique<CDriveEditor>(entry, std::move(services));
    case ContentKind::RamEditor: return std::make_unique<CRamEditor>(entry, std::move(services));
    default: return nullptr;
    }
}
