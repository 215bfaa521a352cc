// The value and fill dialogs: hex edits filtered while typing.
#include "operationdialogs.h"

#include "app.h"
#include "operationinput.h"
#include "operationres.h"

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// The edit's text one byte a character: hex input is ASCII, anything else
// becomes a character the filters drop.
std::string EditText(HWND edit) {
    std::string text;
    for (wchar_t c : WindowText(edit)) text.push_back(c < 0x80 ? char(c) : '?');
    return text;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Applies a filter to what was typed: the text changes only when the filter
// changed it, so the edit's own undo and caret stay otherwise.
void FilterEdit(HWND edit, FilteredText (*filter)(std::string_view, size_t)) {
    const std::string text = EditText(edit);
    DWORD caret = 0;
    SendMessageW(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    const FilteredText out = filter(text, caret);
    if (out.text != text) {
        SetWindowTextW(edit, Wide(out.text).c_str());
        SendMessageW(edit, EM_SETSEL, out.caret, out.caret);
    }
    if (out.beep) MessageBeep(MB_OK);
}

}  // namespace

COperationValueDlg::COperationValueDlg(HWND parent, unsigned unit, OperationCode code)
    : CDialog(IDD_OPERATION_VALUE, parent), unit_(unit), code_(code) {}

bool COperationValueDlg::OnInitDialog() {
    const ValueDialogText texts = ValueDialogTexts(code_);
    SetWindowTextW(hwnd(), Wide(texts.title).c_str());
    SetDlgItemTextW(hwnd(), IDC_OPERATION_TEXT, Wide(texts.description).c_str());
    filtering_ = true;  // the opening text is no typing
    SetDlgItemTextW(hwnd(), IDC_HEX_VALUE, L"00");
    filtering_ = false;
    return true;
}

bool COperationValueDlg::OnCommand(UINT id, UINT code, HWND control) {
    if (id != IDC_HEX_VALUE || code != EN_CHANGE || filtering_) return false;
    filtering_ = true;
    FilterEdit(control, &FilterValueText);
    filtering_ = false;
    return true;
}

void COperationValueDlg::OnOK() {
    HWND edit = GetDlgItem(hwnd(), IDC_HEX_VALUE);
    if (!ParseOperationValue(EditText(edit), unit_, value_)) {
        FwMessageBox(hwnd(), L"Enter no more than " + std::to_wstring(OperationValueChars(unit_)) + L" characters.");
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return;
    }
    EndDialog(IDOK);
}

CFillDlg::CFillDlg(HWND parent, std::function<int()> draw) : CDialog(IDD_FILL_VALUES, parent), draw_(std::move(draw)) {}

bool CFillDlg::OnInitDialog() {
    SendDlgItemMessageW(hwnd(), IDC_HEX_VALUE, EM_LIMITTEXT, kFillTextLimit, 0);
    return true;
}

bool CFillDlg::OnCommand(UINT id, UINT code, HWND control) {
    if (id == IDC_FILL_RANDOM && code == BN_CLICKED) {
        const bool random = IsDlgButtonChecked(hwnd(), IDC_FILL_RANDOM) == BST_CHECKED;
        EnableWindow(GetDlgItem(hwnd(), IDC_HEX_VALUE), !random);
        return true;
    }
    if (id != IDC_HEX_VALUE || code != EN_CHANGE || filtering_) return false;
    filtering_ = true;
    FilterEdit(control, &FilterFillText);
    filtering_ = false;
    return true;
}

void CFillDlg::OnOK() {
    if (IsDlgButtonChecked(hwnd(), IDC_FILL_RANDOM) == BST_CHECKED) {
        if (!draw_) {
            srand(unsigned(time(nullptr)));
            draw_ = [] { return rand(); };
        }
        pattern_ = RandomFillPattern(draw_);
    } else {
        pattern_ = FillPatternFromHex(EditText(GetDlgItem(hwnd(), IDC_HEX_VALUE)));
    }
    if (pattern_.empty()) {
        // Nothing to repeat: the user is asked again instead of a fill that does nothing.
        FwMessageBox(hwnd(), Wide(OperationMessageText(OperationStatus::EmptyPattern)));
        SetFocus(GetDlgItem(hwnd(), IDC_HEX_VALUE));
        return;
    }
    EndDialog(IDOK);
}
