// Command tables and menu item updates.
#include "cmdtarget.h"

// Looks up command ids in two handler tables, one to run commands and one to report their state,
// and writes a reported state straight into a menu item. The base CCmdUI records the enabled and
// checked state as well, so the code that routed the query can read it back.
void CMenuCmdUI::Enable(bool on) {
    CCmdUI::Enable(on);
    EnableMenuItem(menu_, index_, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void CMenuCmdUI::SetCheck(int state) {
    CCmdUI::SetCheck(state);
    CheckMenuItem(menu_, index_, MF_BYPOSITION | (state ? MF_CHECKED : MF_UNCHECKED));
}

void CMenuCmdUI::SetText(const std::wstring& text) {
    MENUITEMINFOW info{sizeof info};
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<wchar_t*>(text.c_str());
    SetMenuItemInfoW(menu_, index_, TRUE, &info);
}

bool CCmdTarget::OnCmdMsg(UINT id, CCmdUI* ui) {
    if (!ui) {
        auto it = commands_.find(id);
        if (it == commands_.end()) return false;
        it->second();
        return true;
    }
    if (auto it = updates_.find(id); it != updates_.end()) {
        // Enabled first, so an update handler that only sets a check mark leaves the item usable.
        ui->Enable(true);
        it->second(*ui);
        ui->handled = true;
        return true;
    }
    if (commands_.count(id)) {
        ui->Enable(true);
        ui->handled = true;
        return true;
    }
    return false;
}

void CCmdTarget::MapCommand(UINT id, std::function<void()> handler) {
    // Mapping an id again replaces its handler.
    commands_[id] = std::move(handler);
}

void CCmdTarget::MapUpdate(UINT id, std::function<void(CCmdUI&)> handler) {
    updates_[id] = std::move(handler);
}
