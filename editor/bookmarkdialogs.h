// The bookmark dialogs: "Bookmark Name" (template 209) names a new bookmark
// at the offset it shows; "Edit Bookmarks" (template 211) renames and
// deletes the rows of a copy of a view's table.
#pragma once

#include "bookmarkvalues.h"
#include "dialog.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

class CBookmarkNameDlg : public CDialog {
public:
    // The offset is shown as "0x" and lower-case hex digits; the name is
    // offered selected, at most 254 characters.
    CBookmarkNameDlg(HWND parent, uint64_t offset, std::wstring name);
    const std::wstring& name() const { return name_; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;

private:
    std::wstring offset_;
    std::wstring name_;
};

class CEditBookmarksDlg : public CDialog {
public:
    CEditBookmarksDlg(HWND parent, std::vector<Bookmark> rows);
    // Ends with IDOK only when the table was changed; rows() then holds the
    // list's rows in order, read back from their texts.
    const std::vector<Bookmark>& rows() const { return rows_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    HWND List() const;
    std::wstring CellText(int row, int column) const;
    void Rename();
    void DeleteSelected();
    void DeleteAll();
    // The list's label-edit notifications; the answer for DWLP_MSGRESULT.
    LRESULT OnBeginLabelEdit();
    LRESULT OnEndLabelEdit(const NMLVDISPINFOW* info);

    std::vector<Bookmark> rows_;
    bool changed_ = false;
};
