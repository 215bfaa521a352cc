// The bug report view: the user's e-mail address and message, the system
// report that pelk prints, and the upload of all three with its log and
// progress bar.
#pragma once

#include "bugreportupload.h"
#include "formview.h"

#include <memory>
#include <string>

// The three texts of a report, held once for the whole application.
struct BugReportTexts {
    std::wstring report;
    std::wstring email;
    std::wstring message;
};
BugReportTexts& SharedBugReportTexts();

class CBugReport : public CFormView {
public:
    // Control ids.
    static constexpr int kEmailBox = 127;
    static constexpr int kMessageBox = 1064;
    static constexpr int kReportBox = 1044;
    static constexpr int kLogBox = 128;
    static constexpr int kSendButton = IDOK;
    static constexpr int kCancelButton = IDCANCEL;
    static constexpr int kRebuildButton = 125;
    static constexpr int kCleanButton = 126;

    // Sets the shared texts to those of a new report.
    CBugReport();
    ~CBugReport() override;

    // The first update builds the report.
    void OnInitialUpdate() override;

    HWND ProgressBar() const { return progress_; }
    const std::wstring& LogText() const { return log_; }
    // While an upload runs; and whether the view has told it to stop.
    bool Uploading() const { return job_ != nullptr; }
    bool StopRequested() const { return job_ && worker_.StopRequested(); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    bool OnCreateForm() override;
    void OnPaint(HDC dc, const RECT& client) override;
    bool ErasesBackground() const override { return true; }
    void OnDestroyForm() override;
    void OnButton(int id) override;

    void Clean();
    void Rebuild();
    void Send();

    // The read-only boxes from the texts; the editable ones into the texts.
    void ShowReport(const std::wstring& text);
    void ShowLog();
    void ReadEditableBoxes();

    void OnUploadLines();
    void OnUploadDone();
    // Tells a running worker to stop and waits for it.
    void StopUpload();

    HWND progress_ = nullptr;
    std::string reportBytes_;  // the tool's output as read, in the system's code page
    std::wstring log_;
    bool built_ = false;
    std::unique_ptr<BugReportUploadJob> job_;
    CWorker worker_;
};
