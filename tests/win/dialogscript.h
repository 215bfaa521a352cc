// Drives the modal windows that a command opens, from a timer of this thread
// (their modal loops run it), one step after the other:
// - a plain step is handed the next new visible dialog ("#32770") of the
//   process; the search progress window (no caption, a progress bar) goes
//   only to a step made by DialogScript::OnProgress;
// - a step with a find acts on the window its find returns, once visible
//   (a dialog by caption, a popup menu, a help popup); a caption alone
//   finds the dialog of that caption;
// - a step made by DialogScript::Again acts once more on the window handed to
//   the step before, while that stays visible ("OK" refused, then "Cancel").
// A step reads its window, fills it, closes it or leaves it to the next one.
// Patience: when no step can act for about 5 seconds while a dialog or menu
// of this thread is open (also after the last step), the menus are ended and
// the dialogs cancelled, so a broken command fails its test instead of
// holding it for ever; done() then tells how far the script came.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class DialogScript {
public:
    using Act = std::function<void(HWND window)>;
    using Find = std::function<HWND()>;

    struct Step {
        // Acts on the next new dialog.
        template <typename F, typename = std::enable_if_t<std::is_invocable_v<F&, HWND>>>
        Step(F f) : run(std::move(f)) {}
        // Acts on the window find returns, once it is visible.
        Step(Find where, Act act) : run(std::move(act)), find(std::move(where)) {}
        // Acts on the dialog of this caption, once it is visible.
        Step(const wchar_t* caption, Act act) : Step(Dialog(caption), std::move(act)) {}
        Act run;
        Find find;
        bool progress = false;
        bool again = false;
    };
    static Step OnProgress(Act f) {
        Step step(std::move(f));
        step.progress = true;
        return step;
    }
    static Step Again(Act f) {
        Step step(std::move(f));
        step.again = true;
        return step;
    }

    explicit DialogScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        previous_ = active_;
        active_ = this;
        timer_ = SetTimer(nullptr, 0, 30, &Tick);
    }
    ~DialogScript() {
        KillTimer(nullptr, timer_);
        active_ = previous_;
    }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    size_t done() const { return next_; }          // steps that acted
    size_t size() const { return steps_.size(); }  // steps in all
    std::vector<std::wstring> captions;            // of the windows handed to steps (Again adds none)
    int cancelled = 0;                             // dialogs and menus the patience ended

    // Finds for steps: a visible window of the process with this class (and
    // this caption, when one is given).
    static Find Window(std::wstring className, std::wstring caption = L"") {
        return [className, caption] { return FindVisible(className, caption); };
    }
    static Find Dialog(std::wstring caption) { return Window(L"#32770", std::move(caption)); }
    static Find PopupMenu() { return Window(L"#32768"); }

    // Items of a dialog.
    static std::wstring Text(HWND dialog, int id) {
        HWND item = GetDlgItem(dialog, id);
        std::wstring text(size_t(GetWindowTextLengthW(item)) + 1, L'\0');
        text.resize(size_t(GetWindowTextW(item, text.data(), int(text.size()))));
        return text;
    }
    static void SetText(HWND dialog, int id, const std::wstring& text) { SetDlgItemTextW(dialog, id, text.c_str()); }
    // Characters typed at the end of an edit, one WM_CHAR each, as the keyboard
    // sends them (so the edit's filters see them).
    static void Type(HWND dialog, int id, const std::wstring& chars) {
        HWND edit = GetDlgItem(dialog, id);
        for (wchar_t c : chars) {
            SendMessageW(edit, EM_SETSEL, 0x7FFF, 0x7FFF);
            SendMessageW(edit, WM_CHAR, c, 0);
        }
    }
    // The dialog told that a button was clicked; the button's state stays.
    static void Click(HWND dialog, int id) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    // The button clicked as by the mouse (BM_CLICK): an automatic radio button
    // or check box changes its state, then tells the dialog.
    static void MouseClick(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
    // A radio button or check box as a user sets it: checked, then clicked.
    static void Choose(HWND dialog, int id) {
        SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_CHECKED, 0);
        Click(dialog, id);
    }
    static bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
    static bool IsProgress(HWND dialog) {
        wchar_t name[32] = {};
        HWND bar = GetDlgItem(dialog, 1023);
        return bar && GetClassNameW(bar, name, 32) && _wcsicmp(name, L"msctls_progress32") == 0;
    }

private:
    static constexpr ULONGLONG kPatience = 5000;  // milliseconds

    static bool IsClass(HWND window, const wchar_t* className) {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        return _wcsicmp(name, className) == 0;
    }
    static bool OfThisProcess(HWND window) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        return pid == GetCurrentProcessId();
    }
    // Visible top-level windows of the process, in z-order.
    static std::vector<HWND> VisibleWindows() {
        std::vector<HWND> windows;
        EnumWindows(
            [](HWND window, LPARAM out) -> BOOL {
                if (OfThisProcess(window) && IsWindowVisible(window))
                    reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        return windows;
    }
    static HWND FindVisible(const std::wstring& className, const std::wstring& caption) {
        for (HWND window : VisibleWindows()) {
            if (!IsClass(window, className.c_str())) continue;
            if (caption.empty()) return window;
            wchar_t text[256] = {};
            GetWindowTextW(window, text, 256);
            if (caption == text) return window;
        }
        return nullptr;
    }

    // The window the next step acts on, or null while there is none.
    HWND Target(const Step& step) const {
        if (step.again) return last_ && IsWindowVisible(last_) ? last_ : nullptr;
        if (step.find) {
            HWND window = step.find();
            return window && window != last_ && IsWindowVisible(window) ? window : nullptr;
        }
        for (HWND window : VisibleWindows())
            if (window != last_ && IsClass(window, L"#32770") && IsProgress(window) == step.progress) return window;
        return nullptr;
    }

    // Ends the menus and cancels the dialogs of this thread; false when none is open.
    bool EndThreadWindows(bool end) {
        std::vector<HWND> dialogs;
        bool menu = false;
        for (HWND window : VisibleWindows()) {
            if (GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) continue;
            if (IsClass(window, L"#32770")) dialogs.push_back(window);
            if (IsClass(window, L"#32768")) menu = true;
        }
        if (end) {
            if (menu && EndMenu()) ++cancelled;
            for (HWND dialog : dialogs) {
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                ++cancelled;
            }
        }
        return menu || !dialogs.empty();
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        DialogScript* self = active_;
        if (!self || self->busy_) return;
        if (self->next_ < self->steps_.size()) {
            const Step& step = self->steps_[self->next_];
            if (HWND window = self->Target(step)) {
                if (!step.again) {
                    self->last_ = window;
                    wchar_t caption[256] = {};
                    GetWindowTextW(window, caption, 256);
                    self->captions.push_back(caption);
                }
                self->waiting_ = 0;
                self->busy_ = true;  // a step's own message boxes run this timer too
                ++self->next_;
                step.run(window);
                self->busy_ = false;
                return;
            }
        }
        // Nothing to act on: wait, but not for ever while a window holds the thread.
        if (!self->EndThreadWindows(false)) {
            self->waiting_ = 0;
            return;
        }
        const ULONGLONG now = GetTickCount64();
        if (!self->waiting_) {
            self->waiting_ = now;
        } else if (now - self->waiting_ >= kPatience) {
            self->waiting_ = 0;
            self->EndThreadWindows(true);
        }
    }

    static inline DialogScript* active_ = nullptr;
    DialogScript* previous_ = nullptr;
    std::vector<Step> steps_;
    size_t next_ = 0;
    HWND last_ = nullptr;
    bool busy_ = false;
    ULONGLONG waiting_ = 0;  // when the wait with a window open began
    UINT_PTR timer_ = 0;
};
