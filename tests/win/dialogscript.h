// Drives the modal dialogs that a command opens, from a timer of this thread
// (their modal loops run it): each new dialog of the process is handed to the
// next step, which reads it, fills it and closes it. The search progress
// window (no caption, a progress bar) is handed only to a step made by
// DialogScript::OnProgress.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class DialogScript {
public:
    struct Step {
        template <typename F>
        Step(F f) : run(std::move(f)) {}
        std::function<void(HWND dialog)> run;
        bool progress = false;
    };
    static Step OnProgress(std::function<void(HWND dialog)> f) {
        Step step(std::move(f));
        step.progress = true;
        return step;
    }
    explicit DialogScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        active_ = this;
        timer_ = SetTimer(nullptr, 0, 30, &Tick);
    }
    ~DialogScript() {
        KillTimer(nullptr, timer_);
        active_ = nullptr;
    }
    size_t done() const { return next_; }
    std::vector<std::wstring> captions;  // of the dialogs handed to steps

    static std::wstring Text(HWND dialog, int id) {
        wchar_t text[1024] = {};
        GetDlgItemTextW(dialog, id, text, 1024);
        return text;
    }
    static void SetText(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }
    static void Click(HWND dialog, int id) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    // A radio button or check box as a user sets it: checked, then clicked.
    static void Choose(HWND dialog, int id) {
        SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
        Click(dialog, id);
    }
    static bool IsProgress(HWND dialog) {
        wchar_t name[32] = {};
        HWND bar = GetDlgItem(dialog, 1023);
        return bar && GetClassNameW(bar, name, 32) && _wcsicmp(name, L"msctls_progress32") == 0;
    }

private:
    static BOOL CALLBACK Collect(HWND window, LPARAM out) {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid == GetCurrentProcessId() && IsWindowVisible(window) && std::wstring(name) == L"#32770")
            reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        DialogScript* self = active_;
        if (!self || self->busy_ || self->next_ >= self->steps_.size()) return;
        std::vector<HWND> dialogs;
        EnumWindows(&Collect, reinterpret_cast<LPARAM>(&dialogs));
        for (HWND dialog : dialogs) {
            if (dialog == self->last_) continue;
            if (IsProgress(dialog) != self->steps_[self->next_].progress) continue;
            self->last_ = dialog;
            wchar_t caption[256] = {};
            GetWindowTextW(dialog, caption, 256);
            self->captions.push_back(caption);
            self->busy_ = true;  // a step's own message boxes run this timer too
            self->steps_[self->next_++].run(dialog);
            self->busy_ = false;
            return;
        }
    }

    static inline DialogScript* active_ = nullptr;
    std::vector<Step> steps_;
    size_t next_ = 0;
    HWND last_ = nullptr;
    bool busy_ = false;
    UINT_PTR timer_ = 0;
};
