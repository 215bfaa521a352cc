// The Hashes window (template 240): the ticked algorithms computed over the
// selection, or over the whole data when nothing is selected, in one pass on
// a worker, with progress and "Stop", each digest with "Copy", "Copy All",
// "Upper case" and "Compare with".
//
// The window is modal over the editor, so the data takes no edit while a
// pass runs and the digests are those of one state of it; the worker reads
// through the control, which answers on the window thread.
#pragma once

#include "dialog.h"
#include "handles.h"
#include "hashes.h"
#include "hashpass.h"
#include "worker.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CHashesDlg : public CDialog {
public:
    // The range to hash: [start, start + count) of the control's data;
    // selection says whether it is the selection or the whole data.
    CHashesDlg(HWND parent, HWND hex, bool selection, uint64_t start, uint64_t count);
    ~CHashesDlg() override;

    // Posted by the pass (wParam, lParam: nothing).
    static constexpr UINT kProgressMessage = WM_APP + 40;
    static constexpr UINT kDoneMessage = WM_APP + 41;

protected:
    bool OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void OnCancel() override;
    INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void Start();
    // Tells the pass to stop and waits for it (within one block).
    void StopPass();
    void OnProgress();
    void OnDone();
    bool Running() const { return worker_.Joinable(); }
    // Enables the controls for a running or an idle window.
    void EnableControls();
    void ShowResults();
    void ShowCompare();
    void CopyText(const std::wstring& text);
    HashSet Ticked() const;
    void Remember() const;

    HWND hex_;
    bool selection_;
    uint64_t start_;
    uint64_t count_;
    bool upper_ = false;
    CHashProviders providers_;
    std::vector<HashResult> results_;
    std::shared_ptr<HashPassState> state_;
    CHandle passEnded_;
    ULONGLONG startedAt_ = 0;
    // Last: it goes first, before anything its job may still touch.
    CWorker worker_;
};
