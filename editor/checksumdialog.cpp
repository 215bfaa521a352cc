// Checksum Result dialog.
#include "checksumdialog.h"

#include "app.h"
#include "clipboard.h"
#include "operationres.h"

#include <algorithm>
#include <vector>

// Shows two texts prepared by the caller and reports through DoModal whether the user asked to
// jump; it neither calculates nor navigates. The constructor stores the texts, OnInitDialog fills
// the edits and disables what needs a readable value, and OnCommand serves the buttons. The
// assertion keeps the result code, which the header writes as a plain number, equal to the
// button's id.
static_assert(CChecksumDlg::kGoThere == IDC_CHECKSUM_GO_THERE);

namespace {

constexpr int kEditChars = 16;

std::wstring SelectedOrAllText(HWND edit) {
    std::wstring text = WindowText(edit);
    DWORD from = 0, to = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    // The selection is fetched separately from the text, so both ends are held to the text's
    // length; substr throws when its start lies beyond the end.
    from = std::min<DWORD>(from, DWORD(text.size()));
    to = std::min<DWORD>(to, DWORD(text.size()));
    // A "Copy" with nothing selected means the whole value.
    return from < to ? text.substr(from, to - from) : text;
}

}  // namespace

CChecksumDlg::CChecksumDlg(HWND parent, std::wstring result, std::wstring value, bool valueValid)
    : CDialog(IDD_CHECKSUM_RESULT, parent), result_(std::move(result)), value_(std::move(value)),
      valueValid_(valueValid) {}

bool CChecksumDlg::OnInitDialog() {
    // Sixteen characters hold any 64-bit number in hex. The limit binds typing only, so the longer
    // "The offset is not valid" still appears whole when set from code.
    SendDlgItemMessageW(hwnd(), IDC_CHECKSUM_RESULT, EM_LIMITTEXT, kEditChars, 0);
    SendDlgItemMessageW(hwnd(), IDC_CHECKSUM_VALUE, EM_LIMITTEXT, kEditChars, 0);
    SetDlgItemTextW(hwnd(), IDC_CHECKSUM_RESULT, result_.c_str());
    SetDlgItemTextW(hwnd(), IDC_CHECKSUM_VALUE, value_.c_str());
    if (!valueValid_)
        for (int id : {IDC_CHECKSUM_VALUE, IDC_CHECKSUM_GO_THERE, IDC_CHECKSUM_COPY_VALUE})
            EnableWindow(GetDlgItem(hwnd(), id), FALSE);
    return true;
}

bool CChecksumDlg::OnCommand(UINT id, UINT code, HWND) {
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_CHECKSUM_COPY_RESULT:
        CopyEdit(IDC_CHECKSUM_RESULT);
        return true;
    case IDC_CHECKSUM_COPY_VALUE:
        CopyEdit(IDC_CHECKSUM_VALUE);
        return true;
    case IDC_CHECKSUM_GO_THERE:
        EndDialog(kGoThere);
        return true;
    }
    return false;
}

void CChecksumDlg::CopyEdit(int id) {
    const std::wstring text = SelectedOrAllText(GetDlgItem(hwnd(), id));
    // The length -1 makes the count include the terminating zero that CF_TEXT needs. Empty text
    // therefore still counts 1, and 0 means the conversion failed.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The clipboard takes movable global memory, hence the lock around the second conversion.
    HGLOBAL block = bytes > 0 ? GlobalAlloc(GMEM_MOVEABLE, SIZE_T(bytes)) : nullptr;
    if (!block) {
        FwMessageBox(hwnd(), SystemErrorText(ERROR_NOT_ENOUGH_MEMORY), MB_OK | MB_ICONERROR);
        return;
    }
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, static_cast<char*>(GlobalLock(block)), bytes, nullptr, nullptr);
    GlobalUnlock(block);
    CClipboardSource source;
    source.CacheGlobalData(CF_TEXT, block);
    if (const DWORD error = source.SetClipboard(hwnd())) FwMessageBox(hwnd(), SystemErrorText(error), MB_OK | MB_ICONERROR);
}
