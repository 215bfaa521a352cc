// Tip of the Day dialog.
#include "tipdlg.h"

#include "app.h"
#include "dpi.h"
#include "kivapp.h"
#include "resource.h"
#include "tips.h"

#include <sys/stat.h>

#include <cwctype>
#include <iterator>
#include <time.h>

namespace {

// Shows one tip at a time and remembers in the profile where the next one starts. The constructor
// loads the whole file, checks its creation stamp against the stored one and takes the first tip,
// so the dialog has its text before any window exists. ReadNextTip then moves tip_ and position_
// on together, at construction and at each click on the Next button. The destructor stores the
// position however the dialog was closed, while the start-up choice is stored only by OnOK.
constexpr wchar_t kSection[] = L"Tip";
// A tips file is a page of text; anything this large is not one.
constexpr LONGLONG kMaxTipsFileSize = 64LL << 20;

void ReportWrite(HWND owner, LONG status) {
    if (status != ERROR_SUCCESS) FwMessageBox(owner, SystemErrorText(DWORD(status)));
}

// The file's creation time as the C library's status record gives it, in the
// ctime form without its line end: a different file restarts the tips.
std::wstring CreationStamp(const std::wstring& path) {
    struct _stat64 status {};
    if (_wstat64(path.c_str(), &status) != 0) return L"";
    // The returned text lies in a buffer the C library reuses, so it is copied at once; an
    // unrepresentable time gives null and so an empty stamp.
    const wchar_t* text = _wctime64(&status.st_ctime);
    std::wstring stamp = text ? text : L"";
    while (!stamp.empty() && std::iswspace(stamp.back())) stamp.pop_back();
    return stamp;
}

// The whole file, or nullopt when it cannot be opened (opened == false) or read.
std::optional<std::string> ReadWholeFile(const std::wstring& path, bool& opened) {
    // The sharing flags let other programs keep the file open for writing, or rename and delete
    // it, during the read.
    CHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    opened = bool(file);
    if (!opened) return std::nullopt;
    std::optional<std::string> contents;
    LARGE_INTEGER size{};
    // The limit of 67,108,864 bytes also keeps the size within the DWORD that ReadFile takes.
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart <= kMaxTipsFileSize) {
        std::string bytes(size_t(size.QuadPart), '\0');
        DWORD read = 0;
        // An empty file counts as read and yields an empty string, which is not the same as
        // nullopt: HasFile() is then true although no tip is found.
        if (bytes.empty() || ReadFile(file.Get(), bytes.data(), DWORD(bytes.size()), &read, nullptr)) {
            // Cuts the buffer to what was really read, in case the file shrank after its size was
            // taken.
            bytes.resize(read);
            contents = std::move(bytes);
        }
    }
    return contents;
}

// Tips are text of the ANSI code page.
std::wstring FromAnsi(const std::string& text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return L"";
    // The first call only counts the wide characters, the second fills them in. As the length is
    // given, no terminator is counted.
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

}  // namespace

std::wstring CTipDlg::DefaultTipsFile() { return ProgramDirectory() + L"\\tips.txt"; }

CTipDlg::CTipDlg(HWND parent, std::wstring tipsFile) : CDialog(IDD_TIP, parent), tipsFile_(std::move(tipsFile)) {
    const CProfile& profile = CFwApp::Get()->Profile();
    // The stored value is inverted: 0 means show. A missing value also reads as 0, so the dialog
    // shows itself until the user turns it off.
    showAtStartup_ = profile.GetInt(kSection, L"StartUp", 0) == 0 ? 1 : 0;
    // Stored as a DWORD; a negative position is one no seek can reach.
    int64_t position = int32_t(profile.GetInt(kSection, L"FilePos", 0));

    bool opened = false;
    contents_ = ReadWholeFile(tipsFile_, opened);
    // Leaving here keeps contents_ empty, which disables the Next button and stops the destructor
    // from overwriting the stored position.
    if (!contents_) {
        FwMessageBox(parent, opened ? L"Trouble reading the tips file"
                                    : L"Tips file does not exist in the prescribed directory");
        return;
    }
    const std::wstring stamp = CreationStamp(tipsFile_);
    // A changed file makes the old position meaningless. This comes before the check for a
    // negative position, so a new file also clears a bad one.
    if (stamp != profile.GetString(kSection, L"TimeStamp")) {
        position = 0;
        ReportWrite(parent, profile.WriteString(kSection, L"TimeStamp", stamp));
    }
    // A stored 0xFFFFFFFF reads as -1 and ends here. position_ is still 0 and the contents are
    // loaded, so the destructor stores 0 and the next run starts at the top.
    if (position < 0) {
        FwMessageBox(parent, L"Trouble reading the tips file");
        return;
    }
    position_ = uint64_t(position);
    ReadNextTip();
}

// The position never exceeds the file size limit, so the cast to 32 bits loses nothing. A failed
// write is reported without an owner window.
CTipDlg::~CTipDlg() {
    if (contents_)
        ReportWrite(nullptr, CFwApp::Get()->Profile().WriteInt(kSection, L"FilePos", uint32_t(position_)));
}

// With the contents "A\nB\n" and position 0 the tip is "A" and the position becomes 2, then "B"
// and 4. As 4 is the end, the next call wraps round to "A".
void CTipDlg::ReadNextTip() {
    if (!contents_) return;
    // A file without any tip line leaves the template text and the position as they are.
    if (auto tip = NextTip(*contents_, position_)) {
        tip_ = FromAnsi(tip->text);
        position_ = tip->next;
    }
}

void CTipDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, IDC_TIP_STARTUP, showAtStartup_);
    // The tip goes only from the object to the control; nothing is read back when saving.
    if (!dx.saving() && !tip_.empty()) DDX_Text(dx, IDC_TIP_TEXT, tip_);
}

bool CTipDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!tipFont_)
        tipFont_ = CreateScaledFont(14, FW_BOLD, L"MS Shell Dlg", WindowDpi(hwnd()));
    SendDlgItemMessageW(hwnd(), IDC_TIP_TEXT, WM_SETFONT, reinterpret_cast<WPARAM>(tipFont_.Get()), FALSE);
    EnableWindow(GetDlgItem(hwnd(), IDC_TIP_NEXT), HasFile());
    return true;
}

void CTipDlg::OnOK() {
    // When the exchange fails, the dialog stays open and nothing is stored.
    if (!UpdateData(true)) return;
    ReportWrite(hwnd(), CFwApp::Get()->Profile().WriteInt(kSection, L"StartUp", showAtStartup_ ? 0 : 1));
    EndDialog(IDOK);
}

bool CTipDlg::OnCommand(UINT id, UINT code, HWND control) {
    if (id != IDC_TIP_NEXT || code != BN_CLICKED) return false;
    ReadNextTip();
    if (!tip_.empty()) SetDlgItemTextW(hwnd(), IDC_TIP_TEXT, tip_.c_str());
    return true;
}

INT_PTR CTipDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CTLCOLORSTATIC:
        if (GetDlgCtrlID(reinterpret_cast<HWND>(lp)) == IDC_TIP_TEXT) {
            SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
            // The returned brush paints the control's background and SetBkColor the area behind
            // its letters; both must be white to match the frame. A stock brush needs no deleting.
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        }
        break;
    case WM_DRAWITEM:
        if (wp == IDC_TIP_FRAME) {
            DrawFrame(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        }
        break;
    }
    return CDialog::DialogProc(msg, wp, lp);
}

// The frame: white, the bulb in its top-left corner and the embossed heading
// 40 pixels (at 96 DPI) right of and below that corner.
void CTipDlg::DrawFrame(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT& r = item.rcItem;
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (CBitmapHandle bulb{static_cast<HBITMAP>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_TIP_BULB), IMAGE_BITMAP, 0, 0, 0))}) {
        BITMAP info{};
        GetObjectW(bulb.Get(), sizeof info, &info);
        CMemoryDC memory(CreateCompatibleDC(dc));
        CSelectObject selected(memory.Get(), bulb.Get());
        BitBlt(dc, r.left, r.top, info.bmWidth, info.bmHeight, memory.Get(), 0, 0, SRCCOPY);
    }
    FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));

    const CDpiScale s(hwnd());
    if (!headingFont_)
        headingFont_.Reset(CreateFontW(s(-20), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       FIXED_PITCH | FF_MODERN, L"Courier New"));
    CSelectObject heading(dc, headingFont_.Get());
    SetBkMode(dc, TRANSPARENT);
    static constexpr wchar_t kHeading[] = L"Did you know...";
    const int x = r.left + s(40), y = r.top + s(40), n = int(std::size(kHeading) - 1);
    // Light above-left, dark below-right, the face between: raised letters.
    const struct {
        int dx, dy, color;
    } layers[] = {{-1, -1, COLOR_3DHILIGHT}, {1, 1, COLOR_3DDKSHADOW}, {0, 0, COLOR_3DFACE}};
    for (const auto& layer : layers) {
        SetTextColor(dc, GetSysColor(layer.color));
        TextOutW(dc, x + layer.dx, y + layer.dy, kHeading, n);
    }
}
