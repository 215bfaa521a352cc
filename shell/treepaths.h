// What the device tree opens: the pseudo-path of a tree item for Open,
// Properties and Analysis, and the recent-files list. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class TreeAction { Open, Properties, Analysis };

// An item as the tree sees it: its text, its parent's text, and what it
// carries when it is a recent file (1-based position and full path) or a
// module (the process id of its parent).
struct TreeItem {
    std::wstring text;
    std::wstring parentText;
    bool isRecentFile = false;
    int recentPosition = 0;
    std::wstring recentPath;
    bool isModule = false;
    uint32_t processId = 0;
};

// The pseudo-path to open for the item, or empty when the action gives
// nothing for it (categories, processes; Properties and Analysis of modules).
std::wstring TreePseudoPath(const TreeItem& item, TreeAction action);

// The tree pane's width at the first start (none stored): what its item
// names need, at least `minimum`, at most a third of the window.
int FirstTreeWidth(int namesWidth, int windowWidth, int minimum);

// The recent files, in list order. Only absolute file paths are added: not
// devices, bare names (a process module) or paths already listed (in any
// letter case).
class CRecentList {
public:
    bool Add(const std::wstring& path);
    void Remove(size_t index);
    const std::vector<std::wstring>& Paths() const { return paths_; }
    bool Contains(const std::wstring& path) const;

private:
    std::vector<std::wstring> paths_;
};
