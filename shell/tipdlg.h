// Tip of the Day: one tip at a time from tips.txt next to the program, the
// reading position kept between runs, and whether to show itself at start-up.
#pragma once

#include "dialog.h"
#include "handles.h"

#include <cstdint>
#include <optional>
#include <string>

class CTipDlg : public CDialog {
public:
    // Reads the settings of section "Tip" and the next tip at once: a tip is
    // used up whenever the object is made, shown or not. tipsFile is a seam
    // for tests; the program always reads DefaultTipsFile().
    explicit CTipDlg(HWND parent, std::wstring tipsFile = DefaultTipsFile());
    // Stores the reading position when there is a tips file.
    ~CTipDlg() override;
    CTipDlg(const CTipDlg&) = delete;
    CTipDlg& operator=(const CTipDlg&) = delete;

    // "tips.txt" in the program's folder.
    static std::wstring DefaultTipsFile();

    bool ShowAtStartup() const { return showAtStartup_ != 0; }
    bool HasFile() const { return contents_.has_value(); }
    // The tip shown; empty while none was found (the template text stays).
    const std::wstring& Tip() const { return tip_; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void OpenTipsFile();
    void ReadNextTip();
    void DrawFrame(const DRAWITEMSTRUCT& item);

    std::wstring tipsFile_;
    int showAtStartup_ = 1;
    std::wstring tip_;
    std::optional<std::string> contents_;  // the tips file, while it is open
    uint64_t position_ = 0;                // where the next tip is read
    CFontHandle tipFont_;
    CFontHandle headingFont_;
};
