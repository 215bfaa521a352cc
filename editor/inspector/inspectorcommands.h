// View > Data Inspector and the inspector's share of the editor's commands:
// the panel shown or hidden as the profile says, its width, its updates
// after the control's HXN_CARET, and the clipboard and edit commands while
// it has the keyboard.
#pragma once

#include "editorhost.h"
#include "inspectorpanel.h"

#include <functional>
#include <memory>

class CInspectorCommands : public CEditorCommands {
public:
    static constexpr int kDefaultWidth = 420;
    static constexpr int kSmallestWidth = 120;

    // relayout places the view's windows again (the panel's width changed).
    CInspectorCommands(IEditorHost& host, std::function<void()> relayout);
    ~CInspectorCommands() override;

    // While the panel's edit box is open every command waits but the
    // clipboard's, undo and select-all, which go to the box; Copy takes the
    // panel's value while the panel has the keyboard.
    bool OnCmdMsg(UINT id, CCmdUI* ui) override;

    // Shows or hides the panel as the profile says now (another editor may
    // have changed it while this one was hidden).
    void Sync();
    // The width the panel takes of a client `clientWidth` wide (0 hidden),
    // and its place there.
    int Width(int clientWidth) const;
    // The panel's fonts and columns after the window's DPI changed.
    void ApplyDpi();
    void Place(int x, int y, int width, int height);
    // HXN_CARET: one update is posted to the panel until it runs.
    void OnCaret();

    // The panel while shown, else null.
    CInspectorPanel* panel() const { return shown_ ? panel_.get() : nullptr; }

private:
    void Toggle();
    void Show(bool on, int width);

    std::function<void()> relayout_;
    std::unique_ptr<CInspectorPanel> panel_;
    bool shown_ = false;
    int width_ = kDefaultWidth;
};

// The profile's values ("Settings": "DataInspector" 1 or 0 and "DataInspectorWidth").
bool InspectorShownSetting();
int InspectorWidthSetting();
