// Document, view, frame and single-document template.
#include "docview.h"

#include "app.h"
#include "fwids.h"
#include "handles.h"

#include <algorithm>

// ---- CView

bool CView::CreateView(HWND parent, const RECT& rect, UINT id, CDocument* document, DWORD style,
                       DWORD exStyle) {
    // The view joins the document only after Create succeeds, so a failed creation leaves the
    // document's list unchanged.
    if (!Create(exStyle, nullptr, nullptr, style | WS_CHILD, rect, parent, id)) return false;
    if (document) document->AddView(this);
    return true;
}

CView::~CView() {
    DestroyWindow();  // while still a CView, so WM_DESTROY detaches it
    // Covers a view that was attached but had no window; after WM_DESTROY document_ is already
    // null.
    if (document_) document_->RemoveView(this);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0); }

CFrameWnd* CView::GetParentFrame() const {
    // Climbs through the parents because views can sit inside other views; the cast passes over
    // windows that are not frames.
    for (HWND h = GetParent(hwnd()); h; h = GetParent(h))
        if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(h))) return frame;
    return nullptr;
}

LRESULT CView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_FW_INITIALUPDATE:
        OnInitialUpdate();
        return 0;
    case WM_MOUSEACTIVATE: {
        // A click in a view makes it the frame's active view. The default
        // handling asks the parents first, and views inside views (an editor
        // inside the tab view) are among them: the view that was clicked
        // takes the place after them.
        const LRESULT result = Default(msg, wp, lp);
        if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this);
        return result;
    }
    case WM_DESTROY:
        // The frame holds a plain pointer, so it must let go before the view does. Passing false
        // leaves the focus alone.
        if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, false);
        if (document_) document_->RemoveView(this);
        break;
    }
    return Default(msg, wp, lp);
}

// ---- CDocument

CDocument::~CDocument() {
    // Views can outlive the document; a stale document_ would make ~CView call into a destroyed
    // object.
    for (CView* view : views_) view->document_ = nullptr;
}

void CDocument::SetTitle(const std::wstring& title) {
    title_ = title;
    if (frame_) frame_->UpdateFrameTitle();
}

void CDocument::SetPathName(const std::wstring& path, bool) { pathName_ = path; }

bool CDocument::OnNewDocument() {
    DeleteContents();
    pathName_.clear();
    return true;
}

bool CDocument::OnOpenDocument(const std::wstring& path) {
    // The check precedes DeleteContents, so a file that cannot be opened leaves the present
    // contents in place. Nothing is read from the file here.
    if (!CheckFileOpens(path)) return false;
    DeleteContents();
    return true;
}

void CDocument::OnCloseDocument() {
    DeleteContents();
    // Only the window goes: PostNcDestroy then unlinks the frame, while the template keeps the
    // document object for the next open.
    if (frame_) frame_->DestroyWindow();
}

bool CDocument::CheckFileOpens(const std::wstring& path) {
    // Sharing only reads makes the open fail while another program has the file open for writing.
    CHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        // Read at once, before building the message can change the last error.
        DWORD error = GetLastError();
        FwMessageBox(frame_ ? frame_->hwnd() : nullptr,
                     L"Cannot open \"" + path + L"\".\n" + SystemErrorText(error));
        return false;
    }
    return true;
}

void CDocument::AddView(CView* view) {
    // Adding a view twice does nothing, and a view of another document is moved, so it stands in
    // at most one list.
    if (view->document_ == this) return;
    if (view->document_) view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
}

void CDocument::RemoveView(CView* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
    if (view->document_ == this) view->document_ = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint) {
    // A view may detach others while it handles the hint: walk a copy, skipping the gone.
    std::vector<CView*> views = views_;
    // Membership is tested by pointer before the call, so a view destroyed meanwhile is not
    // dereferenced. A null sender skips nobody.
    for (CView* view : views)
        if (view != sender && std::find(views_.begin(), views_.end(), view) != views_.end())
            view->OnUpdate(sender, hint);
}

// ---- CFrameWnd

bool CFrameWnd::LoadFrame(UINT resourceId, CDocument* document) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(resourceId));
    accelerators_ = LoadAcceleratorsW(module, MAKEINTRESOURCEW(resourceId));
    if (accelerators_) {
        // The first call only counts the entries, the second copies them. TranslateAccelerators
        // does its own matching against this copy.
        accelTable_.resize(size_t(CopyAcceleratorTableW(accelerators_, nullptr, 0)));
        accelTable_.resize(size_t(CopyAcceleratorTableW(accelerators_, accelTable_.data(), int(accelTable_.size()))));
    }
    const wchar_t* title = CFwApp::Get() ? CFwApp::Get()->AppName().c_str() : L"";
    HWND hwnd = nullptr;
    if (!Create(0, nullptr, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                RECT{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0}, nullptr, 0)) {
        if (menu) DestroyMenu(menu);  // not yet the window's: nobody else frees it
        return false;
    }
    hwnd = this->hwnd();
    // From here the window owns the menu and destroys it along with itself.
    if (menu) SetMenu(hwnd, menu);
    if (HICON icon = LoadIconW(module, MAKEINTRESOURCEW(resourceId))) {
        SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    // Linked before OnCreateClient, so views made there find frame and document joined. If that
    // step fails, DestroyWindow undoes the link through PostNcDestroy.
    document_ = document;
    if (document) document->SetFrame(this);
    if (!OnCreateClient(document)) {
        DestroyWindow();
        return false;
    }
    RecalcLayout();
    UpdateFrameTitle();
    return true;
}

void CFrameWnd::SetActiveView(CView* view, bool focus) {
    activeView_ = view;
    if (view && focus && view->hwnd()) SetFocus(view->hwnd());
}

void CFrameWnd::UpdateFrameTitle() {
    if (!hwnd()) return;
    std::wstring caption = CFwApp::Get() ? CFwApp::Get()->AppName() : L"";
    if (document_ && !document_->GetTitle().empty()) caption = document_->FrameTitle() + L" - " + caption;
    SetWindowTextW(hwnd(), caption.c_str());
}

namespace {
void SendToDescendants(HWND parent, UINT msg) {
    // A window gets the message before its children. The next sibling is read after the child's
    // handler, so a handler that destroys its own window ends the walk at that level.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, msg, 0, 0);
        SendToDescendants(child, msg);
    }
}
}  // namespace

void CFrameWnd::InitialUpdateViews() {
    if (hwnd()) SendToDescendants(hwnd(), WM_FW_INITIALUPDATE);
}

// Asks the active view, the document, the frame and then the application; the first to take the id
// ends the search. Menu states are queried in the same order as commands run. During modal work
// commands are refused, but state queries still pass.
bool CFrameWnd::RouteCommand(UINT id, CCmdUI* ui) {
    if (!ui && CModalWork::Active()) return false;
    if (activeView_ && activeView_->OnCmdMsg(id, ui)) return true;
    if (document_ && document_->OnCmdMsg(id, ui)) return true;
    if (OnCmdMsg(id, ui)) return true;
    CFwApp* app = CFwApp::Get();
    return app && app->OnCmdMsg(id, ui);
}

bool CFrameWnd::TranslateAccelerators(const MSG& msg) {
    if (!hwnd()) return false;
    // Alt with a letter typed in a child window: the system looks for a menu
    // on that child and finds none, so the frame's menu bar takes it here.
    if (msg.message == WM_SYSCHAR && msg.wParam != L' ' && msg.hwnd != hwnd() && IsChild(hwnd(), msg.hwnd)) {
        SendMessageW(hwnd(), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(msg.wParam));
        return true;
    }
    if (accelTable_.empty()) return false;
    // After a false result the message loop calls TranslateMessage, which may turn the key into a
    // WM_CHAR that comes back here for the character entries.
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN && msg.message != WM_CHAR) return false;
    if (msg.hwnd != hwnd() && !IsChild(hwnd(), msg.hwnd)) return false;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& entry : accelTable_) {
        if (entry.fVirt & FVIRTKEY) {
            if (msg.message == WM_CHAR || entry.key != msg.wParam) continue;
            // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
            if (((entry.fVirt & FCONTROL) != 0) != control || ((entry.fVirt & FSHIFT) != 0) != shift ||
                ((entry.fVirt & FALT) != 0) != alt)
                continue;
        } else if (msg.message != WM_CHAR || entry.key != msg.wParam) {
            continue;  // a character accelerator matches the character typed
        }
        CCmdUI ui(entry.cmd);
        // A disabled command leaves the key to the window that has the focus. The first matching
        // entry decides; later ones are not tried.
        if (!RouteCommand(entry.cmd, &ui) || !ui.enabled()) return false;
        // The zero lParam makes WindowProc route this like a menu choice; the 1 in the high word
        // marks an accelerator.
        SendMessageW(hwnd(), WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        return true;
    }
    return false;
}

void CFrameWnd::UpdateMenuItems(HMENU popup) {
    // GetMenuItemCount gives -1 on failure, and the loop then does not run.
    int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        UINT id = GetMenuItemID(popup, i);
        if (id == 0 || id == UINT(-1)) continue;  // separators and submenus
        // The item is addressed by position, so an update handler that inserted or removed items
        // would shift the ones after it.
        CMenuCmdUI ui(popup, UINT(i), id);
        // Commands nobody handles are shown disabled.
        if (!RouteCommand(id, &ui)) ui.Enable(false);
    }
}

LRESULT CFrameWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        // Menu items and accelerators (no control window) go through routing.
        if (lp == 0 && RouteCommand(LOWORD(wp), nullptr)) return 0;
        break;
    case WM_INITMENUPOPUP:
        if (!HIWORD(lp)) UpdateMenuItems(reinterpret_cast<HMENU>(wp));
        return 0;
    case WM_SIZE:
        Default(msg, wp, lp);
        if (wp != SIZE_MINIMIZED) RecalcLayout();
        return 0;
    case WM_ACTIVATE:
        // Left for another window (a dialog it owns, another program): the
        // child with the keyboard is remembered.
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(hwnd(), focus)) lastFocus_ = focus;
        }
        break;
    case WM_SETFOCUS: {
        // Activated again (a dialog's end, a click on the caption): the
        // keyboard goes back to that child, else to the active view, not to
        // the frame itself.
        HWND back = lastFocus_ && IsChild(hwnd(), lastFocus_) && IsWindowVisible(lastFocus_) &&
                            IsWindowEnabled(lastFocus_)
                        ? lastFocus_
                        : activeView_ && activeView_->hwnd() ? activeView_->hwnd() : nullptr;
        lastFocus_ = nullptr;
        if (back) {
            ::SetFocus(back);
            return 0;
        }
        break;
    }
    case WM_CLOSE:
        // The close box is File > Exit, refused while the data is being written.
        if (!CModalWork::Active()) PostMessageW(hwnd(), WM_COMMAND, ID_APP_EXIT, 0);
        return 0;
    case WM_DESTROY:
        if (CFwApp* app = CFwApp::Get(); app && app->MainFrame() == this) PostQuitMessage(0);
        break;
    }
    return Default(msg, wp, lp);
}

CFrameWnd::~CFrameWnd() {
    // Done while this is still a CFrameWnd, so its WindowProc and PostNcDestroy run and unlink the
    // document.
    DestroyWindow();
}

void CFrameWnd::PostNcDestroy() {
    activeView_ = nullptr;
    // The document may be joined to another frame by now; only a link to this one is cut.
    if (document_ && document_->GetFrame() == this) document_->SetFrame(nullptr);
    document_ = nullptr;
}

// ---- CModalWork

namespace {
int g_modalWork = 0;  // the window thread's nesting depth
}

CModalWork::CModalWork(HWND any) {
    ++g_modalWork;
    root_ = any ? GetAncestor(any, GA_ROOT) : nullptr;
    // EnableWindow returns nonzero when the window was already disabled. A nested object thus
    // records false and leaves the root disabled on its way out; the outer one, which found it
    // enabled, enables it again.
    if (root_) rootWasEnabled_ = !EnableWindow(root_, FALSE);
}

CModalWork::~CModalWork() {
    if (root_ && rootWasEnabled_) EnableWindow(root_, TRUE);
    --g_modalWork;
}

bool CModalWork::Active() { return g_modalWork > 0; }

bool CModalWork::MayDispatch(const MSG& msg, HWND own) {
    const UINT m = msg.message;
    const bool input = (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
                       (m >= WM_NCMOUSEMOVE && m <= WM_NCXBUTTONDBLCLK);
    // Paints, timers and other messages that are not input go through, so windows keep drawing.
    // Keys and mouse pass only for own and its children; with a null own all input is refused.
    if (!input) return true;
    return own && msg.hwnd && (msg.hwnd == own || IsChild(own, msg.hwnd));
}

// ---- CSingleDocTemplate

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, DocFactory doc, FrameFactory frame)
    : resourceId_(resourceId), makeDoc_(std::move(doc)), makeFrame_(std::move(frame)) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    // Views detach from the document in WM_DESTROY, so the window and the frame must go while the
    // document still exists.
    if (frame_) frame_->DestroyWindow();
    frame_.reset();
    document_.reset();
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const wchar_t* path, bool makeVisible) {
    // The one document object is kept and refilled on later opens.
    if (!document_) document_ = makeDoc_();
    bool createdFrame = false;
    // A frame whose window is gone is replaced; its object lives until then, so
    // nothing frees an object whose window procedure may still be running.
    if (!frame_ || !frame_->hwnd()) {
        frame_ = makeFrame_();
        if (!frame_->LoadFrame(resourceId_, document_.get())) {
            frame_.reset();
            return nullptr;
        }
        createdFrame = true;
    }
    bool ok = path ? document_->OnOpenDocument(path) : document_->OnNewDocument();
    if (!ok) {
        // Only a window made by this call is closed again; a frame that was already open stays.
        if (createdFrame && frame_) frame_->DestroyWindow();
        return nullptr;
    }
    // Set only after a successful open, so a failed one keeps the old path.
    if (path) document_->SetPathName(path, true);
    // RouteCommand asks the active view first, so a frame without one gets the document's first
    // view, without moving the focus.
    if (CView* first = document_->Views().empty() ? nullptr : document_->Views().front();
        first && !frame_->GetActiveView())
        frame_->SetActiveView(first, false);
    // Sent on each successful open, also to views that were already there, so OnInitialUpdate must
    // bear repeated calls.
    frame_->InitialUpdateViews();
    frame_->UpdateFrameTitle();
    if (makeVisible && !IsWindowVisible(frame_->hwnd())) frame_->ActivateFrame(SW_SHOW);
    return document_.get();
}

void CSingleDocTemplate::CloseAllDocuments() {
    if (document_) document_->OnCloseDocument();
}

