// The small progress window of a save that takes longer than a moment: a bar
// and a "Stop" button, owned by the saving window. The whole program is
// modal while the save runs: no command, key or close reaches any view.
#pragma once

#include "docview.h"
#include "handles.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CSaveProgress {
public:
    // Disables the owner's top-level window at once; the window itself
    // appears only when the save is still running after a moment.
    CSaveProgress(HWND owner, std::wstring text, uint64_t total);
    ~CSaveProgress();
    CSaveProgress(const CSaveProgress&) = delete;
    CSaveProgress& operator=(const CSaveProgress&) = delete;

    // Reports the bytes done and lets waiting messages run. False once Stop
    // was pressed (or the window closed).
    [[nodiscard]] bool Step(uint64_t done);

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Show();

    HWND owner_;
    std::optional<CModalWork> modal_;
    std::wstring text_;
    uint64_t total_;
    ULONGLONG started_;
    ULONGLONG lastReport_ = 0;
    HWND window_ = nullptr;
    HWND bar_ = nullptr;
    CFontHandle font_;  // the dialog font at the owner's DPI
    bool stopped_ = false;
};

// Test seams: show the window from the first step on, and hand it to a hook
// when it appears (the hook may press its Stop button, id IDCANCEL).
void SetSaveProgressForTests(bool showAtOnce, std::function<void(HWND window)> shown);
