// The Checksum Result dialog (template 179): the result, the value stored at
// the offset the result names, a "Copy" button for each, and "Go There".
#pragma once

#include "dialog.h"

#include <string>

class CChecksumDlg : public CDialog {
public:
    // DoModal's answer when the user chose "Go There".
    static constexpr INT_PTR kGoThere = 1058;

    // value: the value edit's text; without a valid value the value edit,
    // its "Copy" and "Go There" are disabled.
    CChecksumDlg(HWND parent, std::wstring result, std::wstring value, bool valueValid);

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    // The edit's selected text, or all of it when nothing is selected, on the
    // system clipboard as ANSI text.
    void CopyEdit(int id);

    std::wstring result_;
    std::wstring value_;
    bool valueValid_;
};
