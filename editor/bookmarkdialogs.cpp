// The Bookmark Name and Edit Bookmarks dialogs.
#include "bookmarkdialogs.h"

#include "app.h"
#include "bookmarkids.h"

#include <algorithm>
#include <iterator>

// The name is cut here because the edit control's text limit holds back typing, not text set by
// the program. The offset is kept only as text to show; the caller holds on to the number.
CBookmarkNameDlg::CBookmarkNameDlg(HWND parent, uint64_t offset, std::wstring name)
    : CDialog(IDD_BOOKMARK_NAME, parent), offset_(BookmarkOffsetForDialog(offset)),
      name_(name.substr(0, kMaxBookmarkName)) {}

bool CBookmarkNameDlg::OnInitDialog() {
    // One character short of the 255-byte slot, so the name keeps its zero.
    SendDlgItemMessageW(hwnd(), IDC_BOOKMARK_NAME, EM_LIMITTEXT, kMaxBookmarkName, 0);
    CDialog::OnInitDialog();
    HWND name = GetDlgItem(hwnd(), IDC_BOOKMARK_NAME);
    SetFocus(name);
    // Selects the whole name, so typing at once replaces the suggested one.
    SendMessageW(name, EM_SETSEL, 0, -1);
    return false;  // the focus is set
}

void CBookmarkNameDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, IDC_BOOKMARK_OFFSET, offset_);
    DDX_Text(dx, IDC_BOOKMARK_NAME, name_);
}

// The dialog works on its own copy. Renames and deletions touch only the list control, and rows_
// stays as given until OnOK replaces it, so cancelling loses nothing of the caller's table.
CEditBookmarksDlg::CEditBookmarksDlg(HWND parent, std::vector<Bookmark> rows)
    : CDialog(IDD_EDIT_BOOKMARKS, parent), rows_(std::move(rows)) {}

HWND CEditBookmarksDlg::List() const { return GetDlgItem(hwnd(), IDC_BOOKMARK_LIST); }

bool CEditBookmarksDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    HWND list = List();
    // The first value is a mask: just the full-row bit is changed and other extended styles stay.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client{};
    GetClientRect(list, &client);
    const int half = (client.right - client.left) / 2;
    const wchar_t* titles[] = {L"name", L"offset"};
    // Together the columns take twice the half plus one: a client width of 301 gives a half of 150
    // and columns of 155 and 146.
    const int widths[] = {half + 5, half - 4};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(titles[i]);
        column.cx = widths[i];
        column.iSubItem = i;
        SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = int(i);
        item.pszText = const_cast<wchar_t*>(rows_[i].name.c_str());
        // The list answers with the row the item really got, and the offset must go to that row
        // rather than to i.
        const int row = int(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // OnOK parses this text back into a number, so its format must stay one that
        // ParseBookmarkOffset reads.
        const std::wstring offset = BookmarkOffsetForList(rows_[i].offset);
        item.iItem = row;
        item.iSubItem = 1;
        item.pszText = const_cast<wchar_t*>(offset.c_str());
        SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    }
    return true;
}

std::wstring CEditBookmarksDlg::CellText(int row, int column) const {
    // Holds the longest name and its zero with one character to spare. It starts zeroed, so a cell
    // that cannot be read comes back empty.
    wchar_t text[kMaxBookmarkName + 2] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = int(std::size(text));
    SendMessageW(List(), LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

bool CEditBookmarksDlg::OnCommand(UINT id, UINT code, HWND) {
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDC_BOOKMARK_RENAME:
        Rename();
        return true;
    case IDC_BOOKMARK_DELETE:
        DeleteSelected();
        return true;
    case IDC_BOOKMARK_DELETE_ALL:
        DeleteAll();
        return true;
    default:
        return false;
    }
}

void CEditBookmarksDlg::Rename() {
    const LRESULT selected = SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0);
    if (selected > 1) {
        FwMessageBox(hwnd(), L"Can not rename more than one item");
        return;
    }
    // Starting from -1 includes row 0 in the search for the selected row.
    const int row = int(SendMessageW(List(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (selected == 0 || row < 0) {
        FwMessageBox(hwnd(), L"Please select a bookmark.");
        return;
    }
    // The click on the button took the focus, and the list must have it before it will edit a
    // label. Nothing is marked as changed yet; OnEndLabelEdit does that if the edit is kept.
    SetFocus(List());
    SendMessageW(List(), LVM_EDITLABELW, WPARAM(row), 0);
}

void CEditBookmarksDlg::DeleteSelected() {
    if (SendMessageW(List(), LVM_GETSELECTEDCOUNT, 0, 0) == 0) {
        FwMessageBox(hwnd(), L"Please select a bookmark(s).");
        return;
    }
    // From the last selected row up, so the indexes still to come stay valid.
    for (int row = int(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0)) - 1; row >= 0; --row)
        if (SendMessageW(List(), LVM_GETITEMSTATE, WPARAM(row), LVIS_SELECTED) & LVIS_SELECTED)
            SendMessageW(List(), LVM_DELETEITEM, WPARAM(row), 0);
    changed_ = true;
}

void CEditBookmarksDlg::DeleteAll() {
    SendMessageW(List(), LVM_DELETEALLITEMS, 0, 0);
    changed_ = true;
}

// The edit control exists only while a label is being edited, so its limit is set at the start of
// each edit and cannot be set once in OnInitDialog.
LRESULT CEditBookmarksDlg::OnBeginLabelEdit() {
    if (HWND edit = reinterpret_cast<HWND>(SendMessageW(List(), LVM_GETEDITCONTROL, 0, 0)))
        SendMessageW(edit, EM_LIMITTEXT, kMaxBookmarkName, 0);
    return FALSE;  // the edit goes ahead
}

LRESULT CEditBookmarksDlg::OnEndLabelEdit(const NMLVDISPINFOW* info) {
    if (!info->item.pszText) return FALSE;  // cancelled
    // The new text is not compared with the old, so confirming an unaltered name also counts as a
    // change.
    changed_ = true;
    return TRUE;  // the row takes the text
}

void CEditBookmarksDlg::OnOK() {
    // An unchanged table ends like a cancel, which spares the caller assigning and showing the
    // same rows again.
    if (!changed_) {
        EndDialog(IDCANCEL);
        return;
    }
    // The list control holds the current state, so the rows are rebuilt from its cells: column 1
    // is parsed as the offset, column 0 is the name. An emptied list gives no rows.
    const int count = int(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0));
    std::vector<Bookmark> rows;
    for (int row = 0; row < count; ++row)
        rows.push_back(Bookmark{ParseBookmarkOffset(CellText(row, 1)), CellText(row, 0)});
    rows_ = std::move(rows);
    EndDialog(IDOK);
}

INT_PTR CEditBookmarksDlg::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        if (header->idFrom == IDC_BOOKMARK_LIST &&
            (header->code == UINT(LVN_BEGINLABELEDITW) || header->code == UINT(LVN_ENDLABELEDITW))) {
            const LRESULT answer = header->code == UINT(LVN_BEGINLABELEDITW)
                                       ? OnBeginLabelEdit()
                                       : OnEndLabelEdit(reinterpret_cast<const NMLVDISPINFOW*>(lp));
            // The return value of a dialog procedure only says that the message was handled; the
            // list reads its answer from this slot. Without it the TRUE of OnEndLabelEdit would be
            // lost and the row would keep its old name.
            SetWindowLongPtrW(hwnd(), DWLP_MSGRESULT, answer);
            return TRUE;
        }
    }
    return CDialog::DialogProc(msg, wp, lp);
}
