// View > Data Inspector, the panel's place beside the hex control and the
// commands it takes while it has the keyboard.
#include "inspectorcommands.h"

#include "app.h"
#include "commands.h"
#include "dpi.h"
#include "fwids.h"
#include "profile.h"
#include "resource.h"

#include <algorithm>

namespace {

// Keeps the inspector panel's visibility and width in step with the profile and routes commands
// while the panel has the keyboard. Toggle stores the new state and Sync picks up a state stored
// elsewhere; both end in Show, which creates the panel on first use, shows or hides it and then
// asks for a new layout through relayout_. Width and Place give that layout the panel's share of
// the client area, and OnCaret passes caret moves on only while the panel is shown.
constexpr wchar_t kSection[] = L"Settings";
constexpr wchar_t kShown[] = L"DataInspector";
constexpr wchar_t kWidth[] = L"DataInspectorWidth";
// The hex control keeps room for about eight bytes a line at the default
// font: narrower, it cannot lay itself out and would keep a stale wide layout
// that the panel covers.
constexpr int kSmallestHexWidth = 320;

void StoreSetting(const wchar_t* entry, uint32_t value, HWND owner) {
    if (const LONG status = CFwApp::Get()->Profile().WriteInt(kSection, entry, value); status != ERROR_SUCCESS)
        ShowSystemError(owner, DWORD(status));
}

}  // namespace

bool InspectorShownSetting() { return CFwApp::Get()->Profile().GetInt(kSection, kShown, 0) != 0; }

int InspectorWidthSetting() {
    const uint32_t width = CFwApp::Get()->Profile().GetInt(kSection, kWidth, CInspectorCommands::kDefaultWidth);
    // Clamped while still unsigned, so a stored 0xFFFFFFFF becomes 4000 instead of a negative int.
    return int(std::clamp<uint32_t>(width, CInspectorCommands::kSmallestWidth, 4000));
}

CInspectorCommands::CInspectorCommands(IEditorHost& host, std::function<void()> relayout)
    : CEditorCommands(host), relayout_(std::move(relayout)) {
    MapCommand(ID_VIEW_DATA_INSPECTOR, [this] { Toggle(); });
    MapUpdate(ID_VIEW_DATA_INSPECTOR, [this](CCmdUI& ui) { ui.SetCheck(shown_ ? 1 : 0); });
}

CInspectorCommands::~CInspectorCommands() = default;

bool CInspectorCommands::OnCmdMsg(UINT id, CCmdUI* ui) {
    // shown_ is set only when panel_ exists, so testing it is enough before the panel is used,
    // here and below.
    if (shown_ && panel_->Editing() && GetFocus() == panel_->EditBox()) {
        // The box has the keys: "<", Delete or Home must not reach the data.
        const UINT forward = id == ID_EDIT_COPY        ? WM_COPY
                             : id == ID_EDIT_CUT        ? WM_CUT
                             : id == ID_EDIT_PASTE      ? WM_PASTE
                             : id == ID_EDIT_UNDO       ? EM_UNDO
                             : id == ID_EDIT_SELECT_ALL ? EM_SETSEL
                                                        : 0;
        if (ui) {
            ui->Enable(forward != 0);
            ui->handled = true;
        } else if (forward) {
            panel_->ForwardToEdit(forward);
        }
        // Returned for the disabled commands too, so the base class never runs them while a value
        // is being typed.
        return true;
    }
    if (id == ID_EDIT_COPY && shown_ && panel_->HasFocus()) {
        if (ui) {
            ui->Enable();
            ui->handled = true;
        } else {
            panel_->CopyValue();
        }
        return true;
    }
    return CEditorCommands::OnCmdMsg(id, ui);
}

void CInspectorCommands::Sync() {
    const bool on = InspectorShownSetting();
    const int width = InspectorWidthSetting();
    // A changed width matters only while the panel is shown; Toggle reads the width again before
    // showing it.
    if (on != shown_ || (on && width != width_)) Show(on, width);
}

void CInspectorCommands::Toggle() {
    const bool on = !shown_;
    StoreSetting(kShown, on ? 1 : 0, host_.Owner());
    Show(on, InspectorWidthSetting());
    if (on && panel_) SetFocus(panel_->List());
}

void CInspectorCommands::Show(bool on, int width) {
    width_ = width;
    if (on && !panel_) {
        auto panel = std::make_unique<CInspectorPanel>(host_.Hex(), host_.Owner());
        if (!panel->Create(host_.Owner())) {
            ShowSystemError(host_.Owner(), GetLastError() ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY);
            return;
        }
        panel->resizing = [this](int wanted) {
            // Kept at 96 DPI, as the profile keeps it.
            width_ = std::max(UnscaleFromDpi(wanted, WindowDpi(host_.Hex())), kSmallestWidth);
            if (relayout_) relayout_();
        };
        panel->resized = [this](int) {
            StoreSetting(kWidth, uint32_t(width_), host_.Owner());
        };
        panel_ = std::move(panel);
    }
    shown_ = on && panel_;
    if (panel_) {
        if (!shown_ && panel_->HasFocus()) SetFocus(host_.Hex());
        panel_->CancelEdit();
        ShowWindow(panel_->hwnd(), shown_ ? SW_SHOW : SW_HIDE);
        if (shown_) panel_->Update();
    }
    if (relayout_) relayout_();
}

int CInspectorCommands::Width(int clientWidth) const {
    if (!shown_) return 0;
    // The hex control keeps a strip however wide the panel was made.
    const CDpiScale scale(host_.Hex());
    const int most = std::max(scale(kSmallestWidth), clientWidth - scale(kSmallestHexWidth));
    return std::clamp(scale(width_), scale(kSmallestWidth), most);
}

void CInspectorCommands::Place(int x, int y, int width, int height) {
    if (shown_) MoveWindow(panel_->hwnd(), x, y, width, height, TRUE);
}

void CInspectorCommands::ApplyDpi() {
    if (panel_) panel_->ApplyDpi();
}

void CInspectorCommands::OnCaret() {
    if (shown_) panel_->RequestUpdate();
}
