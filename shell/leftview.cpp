// The device tree: built once at creation from the drives, the disk layer's
// layouts, the process snapshot and the stored recent files.
#include "leftview.h"

#include "app.h"
#include "barimages.h"
#include "compareitem.h"
#include "disk.h"
#include "docentry.h"
#include "dpi.h"
#include "kivdoc.h"
#include "odmenu.h"
#include "resource.h"

#include <windowsx.h>

#include <vector>

namespace {

// These values index both categories_ and kCategoryNames, and Build inserts the folders in this
// order, so the enum, the names and the numbers callers pass to Category must change together.
enum { kRecent, kLogical, kPhysical, kProcesses };
const wchar_t* const kCategoryNames[4] = {L"Recent Files", L"Logical Drives", L"Physical Devices",
                                          L"Availible Processes"};
// Icon resource ids in image-list order. An icon's place here is the image index that the kImg
// values below name: kImgFloppy is 4 and picks resource 145, kImgDisk is 5 and picks 141.
// Inserting an id in the middle would shift the pictures of all later ones.
const int kTreeIcons[11] = {148, 134, 140, 144, 145, 141, 142, 147, 164, 183, 184};
enum { kImgComputer = 0, kImgFolder = 1, kImgFolderOpen = 2, kImgFloppy = 4, kImgDisk = 5, kImgCdrom = 6,
       kImgFile = 8, kImgProcess = 9 };

// What the tree shows for one drive type. The text starts with two spaces because it is appended
// directly to the drive letter, as in "C:  Hard Drive".
struct DriveKind {
    const wchar_t* text;
    int image;
    bool physical;  // listed under "Physical Devices" too
};

// Fills kind and returns true for a type the tree lists. Otherwise it returns false and leaves
// kind as it was, and the caller skips the drive.
bool DriveKindOf(UINT type, DriveKind& kind) {
    switch (type) {
    case DRIVE_UNKNOWN: kind = {L"  Unknown Drive", kImgDisk, true}; return true;
    case DRIVE_REMOVABLE: kind = {L"  Floppy Drive", kImgFloppy, true}; return true;
    case DRIVE_FIXED: kind = {L"  Hard Drive", kImgDisk, false}; return true;
    case DRIVE_REMOTE: kind = {L"  Remote Drive", kImgDisk, false}; return true;
    case DRIVE_CDROM: kind = {L"  CDROM Drive", kImgCdrom, true}; return true;
    case DRIVE_RAMDISK: kind = {L"  Ram Drive", kImgDisk, false}; return true;
    default: return false;  // no root directory
    }
}

// Takes its argument by value, so the in-place lowering works on a copy and the caller's string
// stays unchanged.
std::wstring Lower(std::wstring text) {
    CharLowerBuffW(text.data(), DWORD(text.size()));
    return text;
}

constexpr wchar_t kRecentSection[] = L"file list";

}  // namespace

CLeftView::CLeftView() {
    open = [](const std::wstring& path) {
        if (CFwApp* app = CFwApp::Get(); app && app->DocTemplate()) app->DocTemplate()->OpenDocumentFile(path.c_str(), true);
    };
    MapCommand(ID_TREE_OPEN_FILE, [this] { TreeView_SelectItem(tree_, contextItem_); });
    MapCommand(ID_TREE_OPEN_DRIVE, [this] { TreeView_SelectItem(tree_, contextItem_); });
    MapCommand(ID_TREE_OPEN_DEVICE, [this] { TreeView_SelectItem(tree_, contextItem_); });
    MapCommand(ID_TREE_OPEN_PROCESS, [this] { TreeView_SelectItem(tree_, contextItem_); });
    MapCommand(ID_TREE_DELETE, [this] { DeleteRecent(contextItem_); });
    MapCommand(ID_TREE_EXPAND, [this] { TreeView_Expand(tree_, contextItem_, TVE_EXPAND); });
    MapCommand(ID_TREE_COLLAPSE, [this] { TreeView_Expand(tree_, contextItem_, TVE_COLLAPSE); });
    MapCommand(ID_TREE_PROPERTIES, [this] { OpenItem(contextItem_, TreeAction::Properties); });
    MapCommand(ID_TREE_ANALYSIS, [this] { OpenItem(contextItem_, TreeAction::Analysis); });
    MapCommand(ID_TREE_COMPARE, [this] { SetUpCompare(contextItem_); });
}

// The window goes first, while this class's WindowProc and members still exist: WM_DESTROY saves
// the recent list. The image list follows, because a tree control does not free the list it was
// given.
CLeftView::~CLeftView() {
    DestroyWindow();
    if (images_) ImageList_Destroy(images_);
}

// Creates the view's own window, then the tree as its child, and fills the tree at once. On false
// the caller must not use the view; Build runs only when both windows exist.
bool CLeftView::CreateTreeView(HWND parent, const RECT& rect, CDocument* document) {
    if (!CreateView(parent, rect, 0, document, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN)) return false;
    tree_ = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME, WC_TREEVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                                TVS_SHOWSELALWAYS | TVS_SINGLEEXPAND,
                            0, 0, rect.right - rect.left, rect.bottom - rect.top, hwnd(), nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    if (!tree_) return false;
    Build();
    return true;
}

// Appends an item as the last child of parent and returns its handle. The meaning of data depends
// on the branch: a recent file carries its 1-based index in recent_, a process its id, and the
// other items 0.
HTREEITEM CLeftView::Insert(HTREEITEM parent, const std::wstring& text, int image, int selectedImage, LPARAM data) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    // The control copies the text during the insertion, so the cast to a writable pointer and the
    // string's short life do no harm.
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.lParam = data;
    return TreeView_InsertItem(tree_, &insert);
}

void CLeftView::ApplyDpi(int dpi) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    const int size = ImageSizeForDpi(dpi);
    HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR16 | ILC_MASK, 11, 0);
    if (!images) return;
    for (int id : kTreeIcons)
        if (HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0))) {
            ImageList_AddIcon(images, icon);
            DestroyIcon(icon);
        }
    TreeView_SetImageList(tree_, images, TVSIL_NORMAL);
    if (images_) ImageList_Destroy(images_);
    images_ = images;
}

void CLeftView::Build() {
    ApplyDpi(WindowDpi(tree_));

    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(name, &length);
    root_ = Insert(TVI_ROOT, std::wstring(name) + L" Computer", kImgComputer, kImgComputer);
    for (int i = 0; i < 4; ++i) categories_[i] = Insert(root_, kCategoryNames[i], kImgFolder, kImgFolderOpen);
    AddLogicalDrives();
    AddHardDrives();
    AddProcesses();
    AddRecentFiles();
    TreeView_Expand(tree_, root_, TVE_EXPAND);
    for (HTREEITEM category : categories_) TreeView_Expand(tree_, category, TVE_EXPAND);
    TreeView_SelectItem(tree_, root_);
    TreeView_Expand(tree_, root_, TVE_EXPAND);
}

void CLeftView::AddLogicalDrives() {
    // Volume images are listed with the machine's drives.
    const std::vector<std::wstring> roots = DiskLogicalDriveRoots();
    // Two walks in the system's order: every drive under "Logical Drives", then
    // the removable, CD and unknown ones under "Physical Devices".
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::wstring& root : roots) {
            DriveKind kind{};
            // The first pass takes each drive with a known type, the second only those marked
            // physical. A fixed C: is therefore listed once and a CD drive D: twice.
            if (!DriveKindOf(DiskGetDriveType(root.c_str()), kind) || (pass == 1 && !kind.physical)) continue;
            // Only the letter and colon are kept: the root "c:\" becomes "C:" and the item reads
            // "C:  Hard Drive". The root must have at least two characters, since two are
            // upper-cased in place.
            std::wstring text = root.substr(0, 2);
            CharUpperBuffW(text.data(), 2);
            Insert(categories_[pass == 0 ? kLogical : kPhysical], text + kind.text, kind.image, kind.image);
        }
    }
}

void CLeftView::AddHardDrives() {
    // Device numbers start at 0 and the labels at 1, so PHYSICALDRIVE0 appears as "Hard Drive 1".
    for (int k = 0;; ++k) {
        DriveLayoutEx layout;
        const std::wstring path = L"\\\\.\\PHYSICALDRIVE" + std::to_wstring(k);
        if (!GetDriveLayoutEx(path.c_str(), layout)) break;  // the first gap ends the drives
        HTREEITEM drive = Insert(categories_[kPhysical], L"Hard Drive " + std::to_wstring(k + 1), kImgDisk, kImgDisk);
        // GPT partitions are listed as MBR ones, by number and type name.
        for (const PartitionEntryEx& p : layout.partitions) {
            // A layout can hold entries that are no numbered partition, such as the unused slots
            // of an MBR table. They carry number 0 and get no item.
            if (p.partitionNumber == 0) continue;
            const std::string shortName = NamesOfPartition(p).shortName;
            Insert(drive, L"Partition " + std::to_wstring(p.partitionNumber) + L" " +
                              std::wstring(shortName.begin(), shortName.end()),
                   kImgDisk, kImgDisk);
        }
    }
}

// Lists each openable process with its modules as children. A nonzero result means failure: for
// the process list the folder stays empty, for one process's modules that process keeps an item
// without children.
void CLeftView::AddProcesses() {
    std::vector<ProcessEntry> processes;
    if (OpenableProcesses(processes) != 0) return;
    for (const ProcessEntry& process : processes) {
        // The process id travels as item data. A module item stores none of its own, and Describe
        // reads the id from the module's parent.
        HTREEITEM item =
            Insert(categories_[kProcesses], Lower(process.exeFile), kImgProcess, kImgProcess, LPARAM(process.id));
        std::vector<ModuleEntry> modules;
        if (ProcessModules(process.id, modules) != 0) continue;
        for (const ModuleEntry& module : modules) Insert(item, Lower(module.name), kImgProcess, kImgProcess);
    }
}

// Reads the stored values file1, file2 and so on until the first missing or empty one. SaveRecent
// must therefore number them without gaps, or the rest would be lost at the next start.
void CLeftView::AddRecentFiles() {
    const CProfile* profile = CFwApp::Get() ? &CFwApp::Get()->Profile() : nullptr;
    if (!profile) return;
    for (int i = 1;; ++i) {
        const std::wstring path = profile->GetString(kRecentSection, L"file" + std::to_wstring(i));
        if (path.empty()) break;
        // A path that the list does not take gets no item either, which keeps tree items and list
        // entries in step.
        if (!recent_.Add(path)) continue;
        // The list size after the addition is the new entry's 1-based index, which holds as long
        // as Add appends at the end. The item shows only the file name, so the full path has to be
        // found through this index.
        Insert(categories_[kRecent], std::wstring(FinalComponent(path)), kImgFile, kImgFile,
               LPARAM(recent_.Paths().size()));
    }
}

void CLeftView::OnInitialUpdate() {
    AddCurrentToRecent();
    CView::OnInitialUpdate();
}

// Reacts to a rename only; other hints leave the tree as it is.
void CLeftView::OnUpdate(CView*, LPARAM hint) {
    if (hint == kHintEntryRenamed) AddCurrentToRecent();
}

// Adds an item only when the list accepted the path, so a document already listed does not appear
// twice. A document of another class is ignored.
void CLeftView::AddCurrentToRecent() {
    auto* doc = dynamic_cast<CKivDoc*>(GetDocument());
    if (doc && recent_.Add(doc->GetEntryPath()))
        Insert(categories_[kRecent], std::wstring(FinalComponent(doc->GetEntryPath())), kImgFile, kImgFile,
               LPARAM(recent_.Paths().size()));
}

// Returns at most 511 characters, and an empty string when the item cannot be read, because the
// buffer starts zeroed.
std::wstring CLeftView::Text(HTREEITEM item) const {
    wchar_t text[512] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 512;
    TreeView_GetItem(tree_, &tv);
    return text;
}

// Gathers what TreePseudoPath needs to name the item. Texts are filled in for each item; recent
// files and modules also need data that their captions do not hold.
TreeItem CLeftView::Describe(HTREEITEM item) const {
    TreeItem info;
    info.text = Text(item);
    HTREEITEM parent = TreeView_GetParent(tree_, item);
    if (parent) info.parentText = Text(parent);
    if (parent == categories_[kRecent]) {
        // The item's place in the list: its position among the recent items.
        int position = 0;
        // Counts siblings up to and including the item, so the first recent file has position 1.
        // The path is not taken from this count but from the index stored with the item.
        for (HTREEITEM it = TreeView_GetChild(tree_, parent); it; it = TreeView_GetNextSibling(tree_, it)) {
            ++position;
            if (it == item) break;
        }
        TVITEMW tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = item;
        TreeView_GetItem(tree_, &tv);
        // Item data 0 wraps round to the largest size_t here, so the range check below rejects it
        // together with indexes past the end.
        const size_t index = size_t(tv.lParam) - 1;
        if (index < recent_.Paths().size()) {
            info.isRecentFile = true;
            info.recentPosition = position;
            info.recentPath = recent_.Paths()[index];
        }
    } else if (parent && TreeView_GetParent(tree_, parent) == categories_[kProcesses]) {
        // Only a module has the processes folder as its grandparent. The id is read from the
        // process item above it.
        TVITEMW tv{};
        tv.mask = TVIF_PARAM;
        tv.hItem = parent;
        TreeView_GetItem(tree_, &tv);
        info.isModule = true;
        info.processId = uint32_t(tv.lParam);
    }
    return info;
}

// Turns an item and an action into a pseudo-path and passes it to open. The root, an item that
// yields no path and an unset open callback all end here without effect.
void CLeftView::OpenItem(HTREEITEM item, TreeAction action) {
    if (!item || item == root_) return;
    const std::wstring path = TreePseudoPath(Describe(item), action);
    if (!path.empty() && open) open(path);
}

void CLeftView::SetUpCompare(HTREEITEM item) {
    if (!item || item == root_) return;
    const TreeItem described = Describe(item);
    // A recent file is named by its path, as the set-up's other items are.
    const std::wstring path = described.isRecentFile ? described.recentPath : TreePseudoPath(described, TreeAction::Open);
    if (!path.empty() && open) open(CompareSetupPath(path));
}

// Removes a recent file from the list and the tree, then renumbers the items behind it. Items
// outside the recent folder are left alone.
void CLeftView::DeleteRecent(HTREEITEM item) {
    if (!item || TreeView_GetParent(tree_, item) != categories_[kRecent]) return;
    TVITEMW tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    TreeView_GetItem(tree_, &tv);
    const size_t removed = size_t(tv.lParam) - 1;
    recent_.Remove(removed);
    TreeView_DeleteItem(tree_, item);
    // The handle is dead once the item is deleted, so a later command must not find it here.
    if (contextItem_ == item) contextItem_ = nullptr;
    // Later items refer to list positions one further down now.
    for (HTREEITEM it = TreeView_GetChild(tree_, categories_[kRecent]); it; it = TreeView_GetNextSibling(tree_, it)) {
        TVITEMW other{};
        other.mask = TVIF_PARAM;
        other.hItem = it;
        TreeView_GetItem(tree_, &other);
        // With four files and the second deleted, removed is 1: data 3 and 4 become 2 and 3, while
        // data 1 stays. Without this step later items would lead to the wrong path, or to none.
        if (size_t(other.lParam) - 1 > removed) {
            other.lParam -= 1;
            TreeView_SetItem(tree_, &other);
        }
    }
}

// Called on WM_DESTROY. Without an application or a base key there is nowhere to store the list,
// and nothing is written.
void CLeftView::SaveRecent() const {
    const CProfile* profile = CFwApp::Get() ? &CFwApp::Get()->Profile() : nullptr;
    if (!profile || profile->BaseKey().empty()) return;
    // The list's values are rewritten, numbered from 1 in list order. The
    // editors keep their position and bookmark values in the same section:
    // those stay, or no file would keep its place or bookmarks past an exit.
    for (const std::wstring& name : profile->ValueNames(kRecentSection)) {
        // Accepts "file" in any letter case followed by digits only: "file12" and "File3" match,
        // while "file" alone and "file1x" do not.
        const bool listValue = name.size() > 4 && _wcsnicmp(name.c_str(), L"file", 4) == 0 &&
                               name.find_first_not_of(L"0123456789", 4) == std::wstring::npos;
        if (listValue && profile->DeleteValue(kRecentSection, name) != ERROR_SUCCESS) return;
    }
    // Numbering is consecutive because AddRecentFiles stops at the first number without a value.
    int number = 1;
    for (const std::wstring& path : recent_.Paths())
        if (profile->WriteString(kRecentSection, L"file" + std::to_wstring(number++), path) != ERROR_SUCCESS) return;
}

// The handlers read contextItem_, so it has to be set before the command is routed.
void CLeftView::RunOnItem(HTREEITEM item, UINT command) {
    contextItem_ = item;
    OnCmdMsg(command, nullptr);
}

void CLeftView::OnContextMenu() {
    POINT screen{};
    GetCursorPos(&screen);
    TVHITTESTINFO hit{};
    hit.pt = screen;
    ScreenToClient(tree_, &hit.pt);
    HTREEITEM item = TreeView_HitTest(tree_, &hit);
    if (!item || item == root_) return;
    contextItem_ = item;
    HTREEITEM parent = TreeView_GetParent(tree_, item);
    HTREEITEM grandparent = parent ? TreeView_GetParent(tree_, parent) : nullptr;
    int popup = -1;
    if (parent == root_) popup = 4;
    else if (parent == categories_[kRecent]) popup = 0;
    else if (parent == categories_[kLogical]) popup = 1;
    else if (parent == categories_[kPhysical] || grandparent == categories_[kPhysical]) popup = 2;
    else if (parent == categories_[kProcesses] || grandparent == categories_[kProcesses]) popup = 3;
    if (popup < 0) return;
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TREE_MENU));
    if (!menu) return;
    HMENU sub = GetSubMenu(menu, popup);
    if (!sub) {
        DestroyMenu(menu);
        return;
    }
    // A process is no item to compare; its modules are.
    if (popup == 3 && !Describe(item).isModule) DeleteMenu(sub, ID_TREE_COMPARE, MF_BYCOMMAND);
    if (popup == 4) {
        const bool expanded = (TreeView_GetItemState(tree_, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        DeleteMenu(sub, expanded ? ID_TREE_EXPAND : ID_TREE_COLLAPSE, MF_BYCOMMAND);
        SetMenuDefaultItem(sub, 0, TRUE);
    }
    // The tree's icons come from toolbar 200, whose background is 0x808000.
    COwnerDrawMenu drawn({{IDR_TREE_BAR, RGB(0, 128, 128)}});
    const UINT command = TrackOwnerDrawnMenu(drawn, sub, hwnd(), screen);
    DestroyMenu(menu);
    if (command) OnCmdMsg(command, nullptr);
}

// Keeps the tree the size of the view, turns its notifications into opens and menus, routes menu
// commands, and stores the recent list when the window goes.
LRESULT CLeftView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE:
        // WM_SIZE also arrives while the view's window is being created, before there is a tree to
        // move.
        if (tree_) {
            LRESULT result = CView::WindowProc(msg, wp, lp);
            MoveWindow(tree_, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
            return result;
        }
        break;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        if (header->hwndFrom != tree_) break;
        if (header->code == TVN_SELCHANGEDW) {
            OpenItem(reinterpret_cast<NMTREEVIEWW*>(lp)->itemNew.hItem, TreeAction::Open);
            return 0;
        }
        if (header->code == NM_RCLICK) {
            OnContextMenu();
            return 1;  // handled: no WM_CONTEXTMENU follows
        }
        break;
    }
    case WM_COMMAND:
        // A zero lp means the command came from a menu or an accelerator, not from a control. A
        // command without a handler here goes on to the base class.
        if (lp == 0 && OnCmdMsg(LOWORD(wp), nullptr)) return 0;
        break;
    case WM_DESTROY:
        SaveRecent();
        break;
    }
    return CView::WindowProc(msg, wp, lp);
}
