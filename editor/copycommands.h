// The copy formats of a selection on the system clipboard as ANSI text.
#pragma once

#include "copyformats.h"
#include "editorhost.h"

class CCopyCommands : public CEditorCommands {
public:
    explicit CCopyCommands(IEditorHost& host);

private:
    void CopyAs(CopyFormat format);
    void CopyDump(CopyFormat format);
    // Hands a global block of ANSI text to the clipboard.
    void PutOnClipboard(HGLOBAL text);
};
