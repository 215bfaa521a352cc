// Content views: the views that show an open entry under its tab (editors,
// property pages, tools).
#pragma once

#include "docentry.h"
#include "docview.h"

#include <functional>
#include <memory>

class CContentView : public CView {
public:
    ContentKind kind() const { return kind_; }
    // The entry the view shows (empty for the tools that need none).
    const CDocEntry& entry() const { return entry_; }
    // Asked before the view is closed (Close, Close All, Exit); false keeps
    // it open (an editor whose changes could not be saved, or whose change
    // prompt was cancelled).
    virtual bool CanClose() { return true; }
    // A close it agreed to did not happen (another view refused): it asks
    // again next time.
    virtual void CloseCancelled() {}
    // The view holds changes not yet saved (its tab and the caption show "*").
    virtual bool HasChanges() const { return false; }
    // The entry now names another item (an editor saved under a new name).
    void SetEntry(CDocEntry entry) { entry_ = std::move(entry); }

protected:
    explicit CContentView(ContentKind kind, CDocEntry entry = {}) : kind_(kind), entry_(std::move(entry)) {}

private:
    ContentKind kind_;
    CDocEntry entry_;
};

// The registry of view kinds: the application registers one factory per kind
// at start; MakeContentView makes the view an entry's kind gets (nullptr for
// a kind without a registered factory, or when the factory makes none).
using ContentViewFactory = std::function<std::unique_ptr<CContentView>(const CDocEntry& entry)>;
void RegisterContentView(ContentKind kind, ContentViewFactory factory);
std::unique_ptr<CContentView> MakeContentView(const CDocEntry& entry);
