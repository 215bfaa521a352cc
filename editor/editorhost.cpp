// The host's reads of the control and the families' command mapping.
#include "editorhost.h"

// Reads the hex control by messages that fill a zeroed local through its address, and ties the
// families' commands to the host's enabling rules.
HexSelection IEditorHost::Selection() const {
    HexSelection selection{};
    Send(HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    return selection;
}

uint64_t IEditorHost::Top() const {
    uint64_t top = 0;
    Send(HXM_GETTOP, 0, reinterpret_cast<LPARAM>(&top));
    return top;
}

uint64_t IEditorHost::DataSize() const {
    uint64_t size = 0;
    Send(HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size;
}

void IEditorHost::SelectAndShow(uint64_t start, uint64_t end) {
    HexSelection selection{3, 0, start, end};
    Send(HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    SetTop(start);
}

void CEditorCommands::MapTableCommand(UINT id, std::function<void()> handler) {
    const auto rule = EditorCommandRule(id, host_.Variant());
    if (!rule) return;
    MapCommand(id, std::move(handler));
    // The rule is copied, but the host is asked at each update, so enabling follows its current
    // state; the host must outlive these handlers.
    MapUpdate(id, [this, r = *rule](CCmdUI& ui) { ui.Enable(host_.Allows(r)); });
}
