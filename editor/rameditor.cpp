// The memory editor: a snapshot of one module of a running process; saving
// writes the changed ranges back into the process.
#include "editors.h"

#include "dpi.h"
#include "processmemory.h"
#include "saving.h"
#include "system.h"

#include <algorithm>
#include <cwctype>

CRamEditor::CRamEditor(CDocEntry entry, EditorServices services)
    : CEditorView(ContentKind::RamEditor, entry, std::move(services), EditorVariant::Memory, entry.path,
                  entry.number) {}

void CRamEditor::FirstUpdate() {
    if (index_ == 0) return;
    std::wstring name = path_;
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return wchar_t(towlower(c)); });
    ModuleImage module;
    DWORD error = FindProcessModule(DWORD(index_), name, module);
    std::vector<uint8_t> bytes;
    if (error == 0) error = ReadModuleImage(DWORD(index_), module, bytes);
    if (error != 0) {
        // Nothing was read: the control stays without data (it takes no
        // typing then), and the view says why in place of the bytes (a box
        // for every process that ended since the tree was built would only
        // be in the way).
        index_ = 0;
        ShowUnreadable(error);
        return;
    }
    base_ = module.base;
    size_ = module.size;
    HexDataBlock block{};
    block.kind = HexSourceKind::Ram;
    block.count = bytes.size();
    block.offset = base_;
    block.data = bytes.data();
    ::ShowWindow(hex(), SW_HIDE);
    if (const LRESULT result = Send(HXM_OPENMEMORY, 0, reinterpret_cast<LPARAM>(&block))) {
        ShowSystemError(DWORD(result));
        return;
    }
    ::ShowWindow(hex(), SW_SHOW);
}

void CRamEditor::ShowUnreadable(DWORD error) {
    unreadable_ = L"The memory of " + path_ + L" could not be read: " + SystemErrorText(error);
    ::ShowWindow(hex(), SW_HIDE);
    RECT r = ClientRect();
    const CDpiScale s(hwnd());
    message_ = CreateWindowExW(0, L"STATIC", unreadable_.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, s(8),
                               s(8), std::max<int>(r.right - s(16), s(100)), s(48), hwnd(), nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (message_) SendMessageW(message_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
}

std::wstring CRamEditor::ChangePrompt() const { return MemoryChangePrompt(uint32_t(index_)); }

bool CRamEditor::Save() {
    if (index_ == 0 || size_ == 0) return false;
    return SaveProcessMemory(hwnd(), hex(), DWORD(index_), base_, size_);
}

void CRamEditor::SaveAs() {
    const std::wstring chosen = AskSaveAsPath(hwnd(), path_);
    if (!chosen.empty()) SaveDataAs(hwnd(), hex(), chosen);
}
