// The content view factory: the view each kind of entry gets.
#include "contentview.h"

#include "analysisview.h"
#include "bugreport.h"
#include "editorview.h"
#include "hexviewsettings.h"
#include "kivapp.h"
#include "kivdoc.h"
#include "mainfrm.h"
#include "menubar.h"
#include "proppage.h"
#include "splitfile.h"
#include "unifyfile.h"

#include <algorithm>

namespace {

EditorServices MakeEditorServices(CKivApp* app) {
    EditorServices services;
    if (app) {
        std::copy_n(app->Colors().begin(), kHexColorCount, services.colors.colors);
        services.changedText = app->Colors()[kClrChangedText];
        const HexViewSettings view = LoadHexViewSettings(app->Profile());
        services.bytesPerRow = view.bytesPerRow;
        services.columnHeader = view.columnHeader;
    }
    services.trackMenu = [](HMENU popup, HWND owner, POINT screen) {
        COwnerDrawMenu drawn(MainMenuImages());
        return TrackOwnerDrawnMenu(drawn, popup, owner, screen);
    };
    services.fileRenamed = [app](CContentView& view, const std::wstring& path) {
        if (CKivDoc* doc = app ? app->Document() : nullptr) doc->RenameEntry(view, path);
    };
    services.showBookmarks = [app](const void* owner, const std::vector<std::wstring>& names) {
        if (CMainFrame* frame = app ? app->Frame() : nullptr) frame->ShowBookmarks(owner, names);
    };
    services.changesMarked = [app](CContentView&) {
        if (CKivDoc* doc = app ? app->Document() : nullptr) doc->ChangesMarked();
    };
    services.withdrawBookmarks = [app](const void* owner) {
        if (CMainFrame* frame = app ? app->Frame() : nullptr) frame->WithdrawBookmarks(owner);
    };
    return services;
}

}  // namespace

std::unique_ptr<CContentView> MakeContentView(const CDocEntry& entry) {
    ContentKind kind = ChooseContentKind(entry);
    if (kind == ContentKind::None) return nullptr;
    if (kind == ContentKind::BugReport) return std::make_unique<CBugReport>();
    auto* app = dynamic_cast<CKivApp*>(CFwApp::Get());
    auto open = [app](const std::wstring& pseudoPath) {
        if (app) app->OpenItem(pseudoPath);
    };
    if (auto page = MakePropertyView(entry, open)) return page;
    if (kind == ContentKind::Analysis)
        return std::make_unique<CAnalysisView>(entry.path, AnalysisSourceKind(entry), entry.part);
    if (kind == ContentKind::SplitFile) return std::make_unique<CSplitFile>();
    if (kind == ContentKind::UnifyFile) return std::make_unique<CUnifyFile>();
    return MakeEditorView(kind, entry, MakeEditorServices(app));
}
