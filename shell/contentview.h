// Content views: the views that show an open entry under its tab (editors,
// property pages, tools). Until a kind has its real view, a placeholder
// names what it will show.
#pragma once

#include "docentry.h"
#include "docview.h"

#include <memory>

class CContentView : public CView {
public:
    ContentKind kind() const { return kind_; }
    // The entry the view shows (empty for the tools that need none).
    const CDocEntry& entry() const { return entry_; }

protected:
    explicit CContentView(ContentKind kind, CDocEntry entry = {}) : kind_(kind), entry_(std::move(entry)) {}

private:
    ContentKind kind_;
    CDocEntry entry_;
};

class CPlaceholderView : public CContentView {
public:
    CPlaceholderView(ContentKind kind, CDocEntry entry) : CContentView(kind, std::move(entry)) {}
    // The hex control that shows a file's or a drive's bytes, if this view has one.
    HWND hex() const { return hex_; }
    void OnInitialUpdate() override;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    HWND hex_ = nullptr;
    bool opened_ = false;
};

// Makes the content view for an entry (nullptr for a kind without one).
std::unique_ptr<CContentView> MakeContentView(const CDocEntry& entry);
