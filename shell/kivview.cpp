// Tabs and content views: adding, selecting and removing them in step with
// the document.
#include "kivview.h"

#include "kivdoc.h"
#include "odmenu.h"
#include "resource.h"

#include <commctrl.h>

// ---- CEntryTabs

bool CEntryTabs::CreateTabs(HWND parent) {
    return Create(0, WC_TABCONTROLW, nullptr, WS_CHILD | WS_CLIPCHILDREN | TCS_TOOLTIPS,
                  RECT{0, 0, 0, 0}, parent, 0);
}

int CEntryTabs::Count() const { return int(SendMessageW(hwnd(), TCM_GETITEMCOUNT, 0, 0)); }
int CEntryTabs::Selected() const { return int(SendMessageW(hwnd(), TCM_GETCURSEL, 0, 0)); }
int CEntryTabs::Focused() const { return int(SendMessageW(hwnd(), TCM_GETCURFOCUS, 0, 0)); }

CContentView* CEntryTabs::View(int index) const {
    return index >= 0 && size_t(index) < views_.size() ? views_[size_t(index)].get() : nullptr;
}

RECT CEntryTabs::DisplayArea() const {
    RECT r = ClientRect();
    SendMessageW(hwnd(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

void CEntryTabs::ShowView(CContentView* view) {
    if (!view || !view->hwnd()) return;
    RECT r = DisplayArea();
    SetWindowPos(view->hwnd(), HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
    if (CFrameWnd* frame = view->GetParentFrame()) frame->SetActiveView(view);
}

void CEntryTabs::Append(std::unique_ptr<CContentView> view, const std::wstring& caption) {
    const int n = Count();
    if (size_t(n) >= kMaxOpenEntries) return;  // the document refuses entries beyond this
    if (views_.size() < size_t(n) + 1) views_.resize(size_t(n) + 1);
    // The tab comes first: the first one adds the tab row, and a view made
    // before it would open its data in a taller area than it keeps.
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(caption.c_str());
    SendMessageW(hwnd(), TCM_INSERTITEMW, WPARAM(n), reinterpret_cast<LPARAM>(&item));
    if (view) {
        CDocument* document = nullptr;
        if (auto* owner = dynamic_cast<CView*>(CWnd::FromHandle(GetParent(hwnd()))))
            document = owner->GetDocument();
        // The tab is added even when the view's window cannot be made.
        if (!view->CreateView(hwnd(), DisplayArea(), 0, document)) view.reset();
    }
    views_[size_t(n)] = std::move(view);
    if (n == 0) PostMessageW(hwnd(), WM_SIZE, 0, 0);  // lay out and activate once sized
}

void CEntryTabs::SetCaption(int index, const std::wstring& caption) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(caption.c_str());
    SendMessageW(hwnd(), TCM_SETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item));
}

void CEntryTabs::Remove(int index) {
    if (index < 0 || size_t(index) >= views_.size()) return;
    views_.erase(views_.begin() + index);  // the document already destroyed its window
    SendMessageW(hwnd(), TCM_DELETEITEM, WPARAM(index), 0);
}

void CEntryTabs::Select(int index) {
    if (CContentView* focused = View(Focused())) focused->ShowWindow(SW_HIDE);
    // The tab is selected before its view comes up: a relayout meanwhile (the
    // bars changing height) shows the selected tab's view, not the old one.
    SendMessageW(hwnd(), TCM_SETCURSEL, WPARAM(index), 0);
    if (index >= 0) ShowView(View(index));
}

LRESULT CEntryTabs::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE) {
        LRESULT result = Default(msg, wp, lp);
        ShowView(View(Selected()));
        return result;
    }
    if (msg == WM_COMMAND && lp == 0) {
        // Menu commands sent here act like the main menu's.
        if (HWND main = GetAncestor(hwnd(), GA_ROOT)) PostMessageW(main, WM_COMMAND, wp, 0);
        return 0;
    }
    return Default(msg, wp, lp);
}

// ---- CKivView

CKivView::~CKivView() {
    DestroyWindow();
}

bool CKivView::CreateTabView(HWND parent, const RECT& rect, CDocument* document) {
    if (!CreateView(parent, rect, 0, document, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN,
                    WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME))
        return false;
    if (!tabs_.CreateTabs(hwnd())) return false;
    SendMessageW(tabs_.hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(MenuFont()), FALSE);
    Layout();
    return true;
}

void CKivView::OnMenuFontChange() {
    // The previous font is gone: the tabs take the new one at once.
    SendMessageW(tabs_.hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(MenuFont()), TRUE);
    tabs_.ShowView(tabs_.View(tabs_.Selected()));  // the tab row may have changed its height
}

void CKivView::Layout() {
    RECT r = ClientRect();
    SetWindowPos(tabs_.hwnd(), HWND_TOP, 0, 0, r.right, r.bottom, SWP_SHOWWINDOW);
}

CKivDoc* CKivView::Doc() const { return dynamic_cast<CKivDoc*>(GetDocument()); }

void CKivView::AddTab(const std::wstring& caption) {
    CKivDoc* doc = Doc();
    if (!doc || !doc->Current()) return;
    tabs_.Append(MakeContentView(*doc->Current()), caption);
}

void CKivView::OnInitialUpdate() {
    CKivDoc* doc = Doc();
    if (doc && !doc->GetEntryPath().empty()) AddTab(doc->GetTitle());
    CView::OnInitialUpdate();
}

void CKivView::OnUpdate(CView*, LPARAM hint) {
    if (hint == kHintEntryRenamed || hint == kHintChangesMarked) {
        if (CKivDoc* doc = Doc())
            for (int i = 0; i < tabs_.Count() && size_t(i) < doc->EntryCount(); ++i) {
                const CContentView* view = tabs_.View(i);
                tabs_.SetCaption(i, doc->Entry(size_t(i)).name + (view && view->HasChanges() ? L"*" : L""));
            }
        return;
    }
    if (hint > 0) {
        tabs_.Remove(int(hint - 1));
        return;
    }
    CKivDoc* doc = Doc();
    if (!doc) return;
    const int index = doc->CurrentIndex();
    if (index >= 0 && index != tabs_.Selected()) tabs_.Select(index);
}

void CKivView::OnTabRightClick() {
    POINT screen{};
    GetCursorPos(&screen);
    TCHITTESTINFO hit{};
    hit.pt = screen;
    ScreenToClient(tabs_.hwnd(), &hit.pt);
    const int i = int(SendMessageW(tabs_.hwnd(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (i < 0) return;
    if (i == tabs_.Focused()) {
        if (CContentView* view = tabs_.View(i))
            if (CFrameWnd* frame = view->GetParentFrame()) frame->SetActiveView(view);
    } else {
        // The clicked tab becomes current before its menu shows.
        if (CContentView* focused = tabs_.View(tabs_.Focused())) focused->ShowWindow(SW_HIDE);
        if (CKivDoc* doc = Doc()) doc->SelectEntry(i);
        tabs_.ShowView(tabs_.View(i));
    }
    // The main menu's File popup without its last separator and Exit.
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    HMENU file = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!file) {
        if (menu) DestroyMenu(menu);
        return;
    }
    const int count = GetMenuItemCount(file);
    if (count >= 2 && GetMenuItemID(file, count - 1) == ID_APP_EXIT) {
        DeleteMenu(file, count - 1, MF_BYPOSITION);
        DeleteMenu(file, count - 2, MF_BYPOSITION);
    }
    // An editor's item can be compared with another.
    if (CContentView* view = tabs_.View(i); view && (view->kind() == ContentKind::FileEditor ||
                                                     view->kind() == ContentKind::DriveEditor ||
                                                     view->kind() == ContentKind::RamEditor)) {
        // After "Save As...", with the other commands on the tab's item.
        const int saveAs = [&] {
            for (int k = 0; k < GetMenuItemCount(file); ++k)
                if (GetMenuItemID(file, k) == ID_FILE_SAVE_AS) return k;
            return -1;
        }();
        InsertMenuW(file, UINT(saveAs + 1), MF_BYPOSITION | MF_STRING, ID_FILE_COMPARE, L"Co&mpare...");
    }
    if (CFrameWnd* frame = GetParentFrame()) frame->UpdateMenuItems(file);
    COwnerDrawMenu drawn({{IDR_MAINFRAME, RGB(192, 192, 192)}});
    const UINT command = TrackOwnerDrawnMenu(drawn, file, hwnd(), screen);
    DestroyMenu(menu);
    if (command)
        if (HWND main = GetAncestor(hwnd(), GA_ROOT)) PostMessageW(main, WM_COMMAND, command, 0);
}

LRESULT CKivView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE: {
        LRESULT result = Default(msg, wp, lp);
        if (tabs_.hwnd()) Layout();
        return result;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        if (header->hwndFrom != tabs_.hwnd()) break;
        if (header->code == TCN_SELCHANGING) {
            if (CContentView* view = tabs_.View(tabs_.Focused())) view->ShowWindow(SW_HIDE);
            return FALSE;
        }
        if (header->code == TCN_SELCHANGE) {
            const int i = tabs_.Focused();
            if (CKivDoc* doc = Doc()) doc->SelectEntry(i);
            tabs_.ShowView(tabs_.View(i));
            return 0;
        }
        if (header->code == NM_RCLICK) {
            OnTabRightClick();
            return 1;
        }
        break;
    }
    }
    return CView::WindowProc(msg, wp, lp);
}
