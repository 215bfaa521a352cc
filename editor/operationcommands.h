// The Operations and Selection menus' commands that change the selected
// bytes in place: the unit operations, Invert, Fill With Values and Fill
// With Zero.
#pragma once

#include "editorhost.h"

class COperationCommands : public CEditorCommands {
public:
    explicit COperationCommands(IEditorHost& host);
};
