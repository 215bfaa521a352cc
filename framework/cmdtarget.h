// Command targets: the handler tables behind menu, toolbar and accelerator
// commands, and the update-handler object that enables and checks items.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <unordered_map>

// Asks one command's state: the routing calls update handlers with it, and
// the menu or toolbar item applies the answer.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : id_(id) {}
    virtual ~CCmdUI() = default;
    UINT id() const { return id_; }
    virtual void Enable(bool on = true) { enabled_ = on; }
    virtual void SetCheck(int state = 1) { checked_ = state; }
    virtual void SetText(const std::wstring&) {}
    bool enabled() const { return enabled_; }
    int checked() const { return checked_; }
    bool handled = false;  // set once some handler answered

private:
    UINT id_;
    bool enabled_ = false;
    int checked_ = 0;
};

// Applies an update to one item of a menu that is about to open.
class CMenuCmdUI : public CCmdUI {
public:
    CMenuCmdUI(HMENU menu, UINT index, UINT id) : CCmdUI(id), menu_(menu), index_(index) {}
    void Enable(bool on = true) override;
    void SetCheck(int state = 1) override;
    void SetText(const std::wstring& text) override;

private:
    HMENU menu_;
    UINT index_;
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // With ui == nullptr runs the command; otherwise runs its update handler
    // (a command with a handler but no update handler is enabled). True when
    // this target took it.
    virtual bool OnCmdMsg(UINT id, CCmdUI* ui);

protected:
    void MapCommand(UINT id, std::function<void()> handler);
    void MapUpdate(UINT id, std::function<void(CCmdUI&)> handler);

private:
    std::unordered_map<UINT, std::function<void()>> commands_;
    std::unordered_map<UINT, std::function<void(CCmdUI&)>> updates_;
};
