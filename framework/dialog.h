// Modal dialogs from resource templates, with data exchange between the
// controls and members on opening and on OK.
#pragma once

#include "cmdtarget.h"

#include <windows.h>

#include <string>

class CDialog;

// One pass of data exchange: to the controls (save == false) or from them
// with validation (save == true). A failed field stops the pass.
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool save) : dialog_(dialog), save_(save) {}
    bool saving() const { return save_; }
    bool failed() const { return failed_; }
    HWND Control(int id) const;
    // Reports a validation failure on a control and marks the pass failed.
    void Fail(int id, const std::wstring& message);

private:
    CDialog* dialog_;
    bool save_;
    bool failed_ = false;
};

void DDX_Text(CDataExchange& dx, int id, std::wstring& value);
void DDX_Text(CDataExchange& dx, int id, int& value);
void DDX_Check(CDataExchange& dx, int id, int& value);

class CDialog : public CCmdTarget {
public:
    CDialog(UINT templateId, HWND parent) : templateId_(templateId), parent_(parent) {}
    virtual ~CDialog() = default;

    // Runs the dialog; IDOK, IDCANCEL, another end code, or -1 when the
    // template cannot be loaded.
    INT_PTR DoModal();
    HWND hwnd() const { return hwnd_; }
    // Exchanges data; false when a field did not validate.
    bool UpdateData(bool save);

protected:
    virtual void DoDataExchange(CDataExchange& dx) {}
    // Returns true to let the system set the focus.
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Commands of the dialog's own controls; true when handled.
    virtual bool OnCommand(UINT id, UINT code, HWND control) { return false; }
    virtual INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp);
    void EndDialog(INT_PTR result) { ::EndDialog(hwnd_, result); }

private:
    static INT_PTR CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    UINT templateId_;
    HWND parent_;
    HWND hwnd_ = nullptr;
};
