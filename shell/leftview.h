// The device tree on the left of the main window: computer, recent files,
// logical drives, physical devices with their partitions, and processes
// with their modules. Selecting an item opens it.
#pragma once

#include "docview.h"
#include "treepaths.h"

#include <commctrl.h>

#include <functional>
#include <string>

class CLeftView : public CView {
public:
    CLeftView();
    ~CLeftView() override;
    [[nodiscard]] bool CreateTreeView(HWND parent, const RECT& rect, CDocument* document);
    HWND Tree() const { return tree_; }
    // The tree's item images drawn for `dpi` (at creation the window's own).
    void ApplyDpi(int dpi);

    void OnInitialUpdate() override;  // the current file joins the recent list
    void OnUpdate(CView* sender, LPARAM hint) override;  // and a file saved under a new name
    const CRecentList& Recent() const { return recent_; }
    HTREEITEM Category(int index) const { return categories_[index]; }  // 0 recent .. 3 processes

    // Runs a context-menu command on an item, as the menu does after a right click.
    void RunOnItem(HTREEITEM item, UINT command);

    // Hands a pseudo-path to the application's open operation (replaced by tests).
    std::function<void(const std::wstring&)> open;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void Build();
    void AddLogicalDrives();
    void AddHardDrives();
    void AddProcesses();
    void AddRecentFiles();
    void AddCurrentToRecent();
    HTREEITEM Insert(HTREEITEM parent, const std::wstring& text, int image, int selectedImage, LPARAM data = 0);
    std::wstring Text(HTREEITEM item) const;
    TreeItem Describe(HTREEITEM item) const;
    void OpenItem(HTREEITEM item, TreeAction action);
    void OnContextMenu();
    void DeleteRecent(HTREEITEM item);
    // Opens the compare set-up with the item first.
    void SetUpCompare(HTREEITEM item);
    void SaveRecent() const;

    HWND tree_ = nullptr;
    HIMAGELIST images_ = nullptr;
    HTREEITEM root_ = nullptr;
    HTREEITEM categories_[4] = {};
    HTREEITEM contextItem_ = nullptr;
    CRecentList recent_;
};
