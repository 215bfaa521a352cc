// What the editor's command families reach of the view around them: the hex
// control, the owner of their dialogs, the source and the enabling rules, and
// the base of the families, a command table whose commands follow the
// editors' command table.
#pragma once

#include "cmdtarget.h"
#include "commandtable.h"
#include "hexctl.h"

#include <functional>
#include <string>

class IEditorHost {
public:
    virtual HWND Hex() const = 0;
    // The owner of dialogs and message boxes.
    virtual HWND Owner() const = 0;
    virtual EditorVariant Variant() const = 0;
    // The file or device path (empty for a new document).
    virtual const std::wstring& SourcePath() const = 0;
    // HXM_SETTOP, with the panel's page values brought up to date.
    virtual void SetTop(uint64_t offset) = 0;
    virtual bool Allows(EnableRule rule) const = 0;
    // The system's text for an error code, in an error box.
    virtual void ShowSystemError(DWORD error) const = 0;
    // The frame's status bar says `text` (until the next prompt replaces it).
    virtual void SetStatusText(const std::wstring& text) const = 0;

    LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return SendMessageW(Hex(), msg, wp, lp); }
    HexSelection Selection() const;
    uint64_t Top() const;
    uint64_t DataSize() const;
    // Selects [start, end] and scrolls to start.
    void SelectAndShow(uint64_t start, uint64_t end);

protected:
    ~IEditorHost() = default;
};

class CEditorCommands : public CCmdTarget {
public:
    explicit CEditorCommands(IEditorHost& host) : host_(host) {}
    // Maps a command with its rule of the command table, if this editor takes
    // it (otherwise it stays disabled).
    void MapTableCommand(UINT id, std::function<void()> handler);

protected:
    IEditorHost& host_;
};
