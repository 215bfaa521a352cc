// The tab view: one tab per open entry, each with its own content view,
// kept parallel to the document's entry list.
#pragma once

#include "contentview.h"
#include "docview.h"

#include <memory>
#include <vector>

class CKivDoc;

// Holds at most kMaxOpenEntries tabs and views, one per open entry.
class CEntryTabs : public CWnd {
public:
    [[nodiscard]] bool CreateTabs(HWND parent);
    int Count() const;
    int Selected() const;
    int Focused() const;
    CContentView* View(int index) const;
    RECT DisplayArea() const;
    // Places a view in the display area, shows it on top and activates it.
    void ShowView(CContentView* view);

    void Append(std::unique_ptr<CContentView> view, const std::wstring& caption);
    void Remove(int index);
    void SetCaption(int index, const std::wstring& caption);
    void Select(int index);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    std::vector<std::unique_ptr<CContentView>> views_;
};

class CKivView : public CView {
public:
    ~CKivView() override;
    [[nodiscard]] bool CreateTabView(HWND parent, const RECT& rect, CDocument* document);
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint) override;
    CEntryTabs& Tabs() { return tabs_; }
    // The system's menu font changed (the tabs use it).
    void OnMenuFontChange();

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    CKivDoc* Doc() const;
    void AddTab(const std::wstring& caption);
    void Layout();  // the tab control fills the view
    void OnTabRightClick();

    CEntryTabs tabs_;
};
