// The view each kind of entry gets, registered with the framework at start.
#include "contentview.h"

#include "analysisview.h"
#include "bugreport.h"
#include "compareview.h"
#include "editorview.h"
#include "hexctl.h"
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

// Connects the content views to the application by registering a factory for each kind of entry. A
// factory makes its view from the entry and, where needed, passes it function objects for actions
// outside the view, such as opening an item or renaming an entry. These capture the application
// pointer and check it before use, because the lookup gives null when the running application is
// not a CKivApp. Colours and hex view settings, in contrast, are copied when the view is made.
EditorServices MakeEditorServices(CKivApp* app) {
    EditorServices services;
    if (app) {
        // The application's table is longer than the control's, so just the control's part is
        // copied; the changed bytes' colour comes from its own entry.
        std::copy_n(app->Colors().begin(), kHexColorCount, services.colors.colors);
        services.changedText = app->Colors()[kClrChangedText];
        const HexViewSettings view = LoadHexViewSettings(app->Profile());
        services.bytesPerRow = view.bytesPerRow;
        services.columnHeader = view.columnHeader;
    }
    services.trackMenu = [](HMENU popup, HWND owner, POINT screen) {
        // Lives on the stack for the length of one menu, so it must not be needed after the
        // tracking call returns.
        COwnerDrawMenu drawn(MainMenuImages());
        return TrackOwnerDrawnMenu(drawn, popup, owner, screen);
    };
    services.fileRenamed = [app](CContentView& view, const std::wstring& path) {
        // The document is asked for at each call instead of being captured, so the call does
        // nothing while there is none. The frame is treated the same way below.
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

// The factories look the application up when they run, so one registration
// serves every application object a process makes.
void RegisterContentViews() {
    auto property = [](const CDocEntry& entry) {
        auto* app = dynamic_cast<CKivApp*>(CFwApp::Get());
        return MakePropertyView(entry, [app](const std::wstring& pseudoPath) {
            if (app) app->OpenItem(pseudoPath);
        });
    };
    for (ContentKind kind :
         {ContentKind::FileProp, ContentKind::LogicalProp, ContentKind::DriveProp, ContentKind::PartitionProp})
        RegisterContentView(kind, property);
    auto editor = [](const CDocEntry& entry) -> std::unique_ptr<CContentView> {
        return MakeEditorView(ChooseContentKind(entry), entry,
                              MakeEditorServices(dynamic_cast<CKivApp*>(CFwApp::Get())));
    };
    for (ContentKind kind : {ContentKind::FileEditor, ContentKind::DriveEditor, ContentKind::RamEditor})
        RegisterContentView(kind, editor);
    RegisterContentView(ContentKind::BugReport, [](const CDocEntry&) { return std::make_unique<CBugReport>(); });
    RegisterContentView(ContentKind::Analysis, [](const CDocEntry& entry) {
        return std::make_unique<CAnalysisView>(entry.path, AnalysisSourceKind(entry), entry.part);
    });
    RegisterContentView(ContentKind::SplitFile, [](const CDocEntry&) { return std::make_unique<CSplitFile>(); });
    RegisterContentView(ContentKind::UnifyFile, [](const CDocEntry&) { return std::make_unique<CUnifyFile>(); });
    RegisterContentView(ContentKind::Compare, [](const CDocEntry& entry) -> std::unique_ptr<CContentView> {
        // The prefix alone is the set-up; a full entry names the pair compared.
        auto* app = dynamic_cast<CKivApp*>(CFwApp::Get());
        if (entry.name != kCompareName) {
            CompareViewColors colors;
            if (app) {
                HexColors panes;
                std::copy_n(app->Colors().begin(), kHexColorCount, panes.colors);
                colors.panes = panes;
                colors.different = app->Colors()[kClrDifferentText];
            }
            CompareServices services;
            services.openAt = [app](const std::wstring& pseudoPath, uint64_t offset) {
                if (!app || !app->OpenItem(pseudoPath) || !app->Frame()) return;
                if (auto* editor = dynamic_cast<CEditorView*>(app->Frame()->GetActiveView())) {
                    HexSelection caret{1, 0, offset, offset};
                    SendMessageW(editor->hex(), HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&caret));
                    SetFocus(editor->hex());
                }
            };
            services.editedControl = [app](const std::wstring& pseudoPath) -> HWND {
                const CKivDoc* doc = app ? app->Document() : nullptr;
                if (!doc) return nullptr;
                const CDocEntry item = ParseEntry(pseudoPath);
                for (CView* view : doc->Views()) {
                    auto* editor = dynamic_cast<CEditorView*>(view);
                    if (editor && editor->HasChanges() && SameEntry(editor->entry(), item)) return editor->hex();
                }
                return nullptr;
            };
            return std::make_unique<CCompareView>(entry, colors, std::move(services));
        }
        CompareServices services;
        services.open = [app](const std::wstring& pseudoPath) {
            if (app) app->OpenItem(pseudoPath);
        };
        services.openItems = [app] {
            std::vector<std::wstring> items;
            const CKivDoc* doc = app ? app->Document() : nullptr;
            for (size_t i = 0; doc && i < doc->EntryCount(); ++i) {
                const CDocEntry& open = doc->Entry(i);
                // The editors' items: files, drives, partitions and modules.
                const ContentKind kind = ChooseContentKind(open);
                if (kind == ContentKind::FileEditor) {
                    items.push_back(open.path);
                } else if (kind == ContentKind::DriveEditor || kind == ContentKind::RamEditor) {
                    items.push_back(L"\\\\.\\" + open.name + L"\\" + std::to_wstring(open.number) + L"\\" +
                                    std::to_wstring(open.part) + L"\\" + open.path);
                }
            }
            return items;
        };
        return std::make_unique<CCompareSetup>(std::move(services), CompareSetupFirstItem(entry.path));
    });
}
