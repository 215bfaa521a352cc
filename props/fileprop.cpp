// The file property page: the file's information and its cluster runs, with
// "Go There" that sends a run's byte range of the volume to the frame.
#include "proppage.h"

#include "app.h"
#include "commands.h"
#include "handles.h"
#include "resource.h"

#include <commctrl.h>
#include <winioctl.h>

#include <cwchar>

namespace {

// Gathers a file's times, size and cluster runs, and sends the place of a chosen run to the frame.
// Query first tries the path as a file in a volume image, then opens it through Windows and walks
// its extents; either way ends in FileLines and ShowRuns, which copies runs_ into the list view.
// OnCreatePage must have made that list before Query clears it. GoThere, reached from the list's
// context menu or a command message, reads the marked row back from the list, scales it to bytes
// and posts the range.
std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// A stamp in local time, in the long date and time form; empty outside the
// years the C library's time conversion covers (1970 to 3000).
std::string LongLocalTime(const FILETIME& utc) {
    FILETIME local{};
    SYSTEMTIME t{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) return {};
    // A zero stamp lies around the year 1601, so a time that was never recorded comes out empty.
    if (t.wYear < 1970 || t.wYear > 3000) return {};
    char date[128] = {}, time[64] = {};
    if (!GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &t, nullptr, date, sizeof date)) return {};
    if (!GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &t, nullptr, time, sizeof time)) return {};
    return std::string(date) + " " + time;
}

// One extent of a retrieval-pointers answer.
struct RunsAnswer {
    DWORD extentCount;
    LARGE_INTEGER startingVcn;
    struct {
        LARGE_INTEGER nextVcn;
        LARGE_INTEGER lcn;
    } extents[256];
};
// The struct has to match what the file system writes: 4 bytes of count, 4 of padding, 8 of
// starting cluster and 256 extents of 16 bytes, 4112 in all.
static_assert(sizeof(RunsAnswer) == 4112);

}  // namespace

CFileProp::CFileProp(const CDocEntry& entry, OpenPseudoPath open)
    : CPropPage(ContentKind::FileProp, entry, std::move(open)), path_(entry.path) {
    // C:\dir\a.txt gives C: without the backslash; the volume queries add it back, and the device
    // path is built without it.
    volume_ = path_.substr(0, path_.find(L'\\'));
}

std::wstring CFileProp::EditPath() const {
    wchar_t number[16];
    swprintf(number, 16, L"%d", entry().number);
    return L"\\\\.\\MRU: " + std::wstring(FinalComponent(path_)) + L"\\" + number + L"\\-1\\" + path_;
}

bool CFileProp::OnCreatePage() {
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr,
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 0, 0,
                                hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kRunList)),
                                GetModuleHandleW(nullptr), nullptr);
    // False makes WM_CREATE return -1, so the window is not created.
    if (!list) return false;
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    // These widths last until the first WM_SIZE, when OnSizePage gives the three columns equal
    // shares.
    const std::pair<const wchar_t*, int> columns[] = {
        {L"Virtual Cluster", 150}, {L"Logical Cluster", 250}, {L"Clusters Count", 250}};
    int i = 0;
    for (const auto& [name, width] : columns) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<wchar_t*>(name);
        column.cx = Px(width);
        SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(i++), reinterpret_cast<LPARAM>(&column));
    }
    return true;
}

void CFileProp::OnSizePage(int cx, int cy) {
    HWND list = RunList();
    // Top and height add up to about cy - 45 at 96 DPI, which leaves 10 pixels above the buttons
    // at cy - 35. The left edge lines up with the detail lines at a quarter of the width.
    MoveWindow(list, cx / 4, cy / 9 + Px(91), 3 * cx / 4 - Px(20), cy - cy / 9 - Px(136), TRUE);
    for (int i = 0; i < 3; ++i) SendMessageW(list, LVM_SETCOLUMNWIDTH, WPARAM(i), (3 * cx / 4 - Px(22)) / 3);
}

void CFileProp::Query() {
    opened_ = false;
    runs_.clear();
    SendMessageW(RunList(), LVM_DELETEALLITEMS, 0, 0);
    SetPicture(kFilePicture);
    title_ = "Properties for   " + Narrow(std::wstring(FinalComponent(path_)));
    // The page starts out in its failed state, so each early return below leaves a title, this
    // line and an empty list. FileLines replaces it on success.
    lines_ = {FileNotOpenedLine(Narrow(path_))};

    wchar_t fileSystem[64] = {};
    const std::wstring root = volume_ + L"\\";
    // If this query fails, ntfs_ keeps its initial false and GoThere posts nothing.
    if (DiskGetVolumeInformation(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, fileSystem, 64))
        ntfs_ = _wcsnicmp(fileSystem, L"NTFS", 4) == 0;

    // True also covers an image file that could not be read: its error has been shown, and the
    // path must not be tried a second time through Windows.
    if (QueryVolumeImageFile()) return;
    // Reads are shared too: the same file is often open in an editor tab.
    CHandle file(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_NO_BUFFERING, nullptr));
    if (!file) {
        FwMessageBox(hwnd(), SystemErrorText(GetLastError()));
        return;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file.Get(), &information)) {
        FwMessageBox(hwnd(), SystemErrorText(GetLastError()));
        return;
    }
    // Each call asks for the extent that holds cluster vcn. Beyond the last extent the request
    // fails, which is the normal end of the walk, so a file without clusters of its own gives an
    // empty list and is still shown as opened.
    runs_ = CollectClusterRuns([&file](int64_t vcn, RunAnswer& run) {
        RunsAnswer answer{};
        const DWORD error = DeviceControl(file.Get(), FSCTL_GET_RETRIEVAL_POINTERS, &vcn, sizeof vcn, &answer,
                                          sizeof answer);
        // More extents than the answer holds still delivers the first one,
        // which is all each query takes.
        if ((error != 0 && error != ERROR_MORE_DATA) || answer.extentCount == 0) return false;
        run = {answer.startingVcn.QuadPart, answer.extents[0].lcn.QuadPart, answer.extents[0].nextVcn.QuadPart};
        return true;
    });
    file.Reset();
    opened_ = true;
    const FileTimesText times{LongLocalTime(information.ftCreationTime), LongLocalTime(information.ftLastAccessTime),
                              LongLocalTime(information.ftLastWriteTime)};
    // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. High 1
    // and low 0 give 4294967296 bytes.
    lines_ = FileLines(Narrow(path_), times, (uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow);
    ShowRuns();
}

// A file inside a volume image is not reachable by its path: the volume is
// not mounted. Its record in the volume's own file table answers instead.
// False when the path is on no volume image.
bool CFileProp::QueryVolumeImageFile() {
    VolumeFile file;
    const DWORD error = FindVolumeImageFile(path_.c_str(), file);
    // This one code means that the path is on no image and sends Query on to CreateFileW. Other
    // errors are reported here and end the query.
    if (error == ERROR_INVALID_DRIVE) return false;
    if (error) {
        FwMessageBox(hwnd(), SystemErrorText(error));
        return true;
    }
    for (const VolumeRun& run : file.runs) runs_.push_back(ClusterRun{run.vcn, run.lcn, run.count});
    auto stamp = [](uint64_t time) {
        // FILETIME holds the 64-bit stamp as two halves, the low one first.
        FILETIME t{DWORD(time), DWORD(time >> 32)};
        return LongLocalTime(t);
    };
    opened_ = true;
    const FileTimesText times{stamp(file.creationTime), stamp(file.lastAccessTime), stamp(file.lastWriteTime)};
    lines_ = FileLines(Narrow(path_), times, file.size);
    ShowRuns();
    return true;
}

// Appends from row 0 and does not clear the list; Query has emptied it before.
void CFileProp::ShowRuns() {
    HWND list = RunList();
    int row = 0;
    for (const ClusterRun& run : runs_) {
        const int64_t values[] = {run.vcn, run.lcn, run.count};
        for (int column = 0; column < 3; ++column) {
            wchar_t text[32];
            // GoThere parses these texts back into numbers, so they must stay plain decimals
            // without grouping.
            swprintf(text, 32, L"%lld", static_cast<long long>(values[column]));
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.iSubItem = column;
            item.pszText = text;
            // Column 0 creates the row; the other columns can be set only on a row that exists.
            SendMessageW(list, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        ++row;
    }
}

void CFileProp::GoThere() {
    HWND list = RunList();
    const int row = int(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0));
    // The selection mark is -1 while no row has been chosen.
    if (row < 0) return;
    auto cell = [list, row](int column) {
        wchar_t text[32] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 32;
        SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
        return _wcstoi64(text, nullptr, 10);
    };
    const int64_t lcn = cell(1), count = cell(2);
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    const std::wstring root = volume_ + L"\\";
    if (!DiskGetDiskFreeSpace(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) return;
    if (lcn < 0) return;  // unallocated clusters have no place on the volume
    const ByteRange range = RunBytes(lcn, count, sectorsPerCluster, bytesPerSector);
    request_ = {3, 0, range.start, range.end};
    // The posted message carries pointers to goThereDevice_ and request_ and is handled after this
    // method has returned, which is why both are members and not locals.
    goThereDevice_ = L"\\\\.\\" + volume_;
    if (!ntfs_) return;
    // The frame opens the volume with the range selected.
    if (CFrameWnd* frame = GetParentFrame())
        PostMessageW(frame->hwnd(), kGoThereMessage, reinterpret_cast<WPARAM>(goThereDevice_.c_str()),
                     reinterpret_cast<LPARAM>(&request_));
}

LRESULT CFileProp::OnPageMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
    if (msg == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        if (header->idFrom == UINT_PTR(kRunList) && header->code == NM_RCLICK) {
            // Set before the menu is loaded, so the click counts as handled even when loading
            // fails.
            handled = true;
            HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_GO_THERE));
            if (!menu) return 0;
            POINT at{};
            GetCursorPos(&at);
            // TPM_RETURNCMD hands back the chosen id, or 0 when the menu is dismissed, and sends
            // no WM_COMMAND. GoThere therefore runs once, from here.
            const UINT id = TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0,
                                           hwnd(), nullptr);
            // Destroying the loaded menu takes its submenu along, so this has to wait until
            // tracking is over.
            DestroyMenu(menu);
            if (id == ID_GO_THERE) GoThere();
            return 0;
        }
    }
    if (msg == WM_COMMAND && LOWORD(wp) == ID_GO_THERE) {
        handled = true;
        GoThere();
        return 0;
    }
    return 0;
}
