// The unify tool's window: its form, and the log of an append.
#include "unifyfile.h"

#include "toolform.h"
#include "unifyappend.h"

#include <commdlg.h>

namespace {

constexpr const wchar_t* kSuccessLine = L"The operation complete successful";
constexpr const wchar_t* kFailureLine = L"The operation don not complete successful";

// Each button's id is what OnButton switches on, and each box's id is what Browse, Log and Append
// look it up by, so a row and its handler must share the constant.
constexpr FormControl kControls[] = {
    {WS_EX_CLIENTEDGE, L"EDIT", L"", kToolEdit, CUnifyFile::kTargetBox, ToolPathBox<30>},
    {0, L"BUTTON", L"Brawse", kToolButton, CUnifyFile::kTargetBrowse, ToolBrowseButton<30>},
    {WS_EX_CLIENTEDGE, L"EDIT", L"", kToolEdit, CUnifyFile::kSourceBox, ToolPathBox<80>},
    {0, L"BUTTON", L"Brawse", kToolButton, CUnifyFile::kSourceBrowse, ToolBrowseButton<80>},
    {WS_EX_CLIENTEDGE, L"LISTBOX", L"", kToolLog, CUnifyFile::kLogBox, ToolLogBox<120, 45>},
    {0, L"BUTTON", L"Do It", kToolButton, CUnifyFile::kDoItButton, ToolActionButton},
    {0, L"BUTTON", L"Cancel", kToolButton, CUnifyFile::kCancelButton, ToolCancelButton},
};

// Both lambdas ignore their arguments, so the labels stay at fixed positions.
constexpr FormLabel kLabels[] = {
    {L"The name and path to the new file", [](int, int) { return FormBox{20, 15}; }},
    {L"File to be added to the new file", [](int, int) { return FormBox{20, 65}; }},
};

}  // namespace

CUnifyFile::CUnifyFile() : CFormView(ContentKind::UnifyFile, kControls, kLabels, kToolFormFont) {}

// Destroying the window here, while the object is still a CUnifyFile, lets messages sent during
// destruction reach its overrides; once this body ends, virtual calls resolve to the base class.
CUnifyFile::~CUnifyFile() { DestroyWindow(); }

void CUnifyFile::Browse(int box, bool mustExist) {
    // The dialog reads `file` as the initial name, so it must start out zeroed. The sizes count
    // characters including the terminator: a path of 256 or more makes the call fail, and the box
    // keeps its text, as it does on cancel.
    wchar_t file[256] = {}, title[256] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd();
    ofn.lpstrFile = file;
    ofn.nMaxFile = 256;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 256;
    ofn.lpstrTitle = L"Select file";
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | (mustExist ? OFN_FILEMUSTEXIST : 0);
    if (GetOpenFileNameW(&ofn)) SetWindowTextW(Control(box), file);
}

void CUnifyFile::Log(const std::wstring& line) {
    SendMessageW(Control(kLogBox), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void CUnifyFile::Append() {
    const std::wstring target = Text(kTargetBox);
    const std::wstring source = Text(kSourceBox);
    SendMessageW(Control(kLogBox), LB_SETHORIZONTALEXTENT, WPARAM(TextWidth(target) + Scaled(250)), 0);
    const DWORD error = AppendFile(target, source, [this](const std::wstring& line) { Log(line); });
    Log(error ? kFailureLine : kSuccessLine);
}

void CUnifyFile::OnButton(int id) {
    switch (id) {
    // The target may be a new name, since AppendFile creates it; the source has to exist.
    case kTargetBrowse: Browse(kTargetBox, false); break;
    case kSourceBrowse: Browse(kSourceBox, true); break;
    case kDoItButton: Append(); break;
    default: CFormView::OnButton(id); break;
    }
}
