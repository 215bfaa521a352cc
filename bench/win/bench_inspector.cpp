// inspector-follow: holding Down over a 100 GiB sparse file in the running
// application's file editor, each key a caret move and a repaint with the
// messages pumped (the data inspector's update among them), with the panel
// shown against the same with it hidden, in turns in one process.
#include "bench_util.h"
#include "editorview.h"
#include "hexctl.h"
#include "kivapp.h"
#include "mainfrm.h"
#include "resource.h"
#include "win_files.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kKeys = 150;

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Seconds per key of kKeys Down presses from the middle of the data.
double FollowSeconds(HWND hex) {
    uint64_t size = 0;
    SendMessageW(hex, HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    HexSelection caret{1, 0, size / 2, size / 2};
    SendMessageW(hex, HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    uint64_t top = size / 2;
    SendMessageW(hex, HXM_SETTOP, 0, reinterpret_cast<LPARAM>(&top));
    Pump();
    const double start = NowSeconds();
    for (int i = 0; i < kKeys; ++i) {
        SendMessageW(hex, WM_KEYDOWN, VK_DOWN, 0);
        Pump();
    }
    GdiFlush();
    return (NowSeconds() - start) / kKeys;
}

}  // namespace

int main() {
    const std::wstring huge = TempPath(L"kiv-bench-inspector-100g.bin");
    if (!MakeSparseFile(huge, uint64_t(100) << 30)) {
        std::printf("bench inspector-follow: could not create the test file\n");
        return 1;
    }
    CKivApp::startupTip = false;
    auto app = std::make_unique<CKivApp>();
    app->commandLine = L"\"" + huge + L"\"";
    bool ok = app->InitInstance();
    Pump();
    CMainFrame* frame = app->Frame();
    auto* view = frame ? dynamic_cast<CEditorView*>(frame->GetActiveView()) : nullptr;
    if (!ok || !view) {
        std::printf("bench inspector-follow: the file did not open in an editor\n");
        ok = false;
    } else {
        MoveWindow(frame->hwnd(), 0, 0, 1200, 800, TRUE);
        SendMessageW(view->hex(), HXM_SETLINEBYTES, 0, 16);
        Pump();
        const bool wasShown = view->inspector() != nullptr;
        // Hidden, the frame is narrower by the panel's width: the hex control
        // then paints the same area either way, and the figure is the panel's.
        int panelWidth = 0;
        auto show = [&](bool on) {
            if ((view->inspector() != nullptr) != on) SendMessageW(frame->hwnd(), WM_COMMAND, ID_VIEW_DATA_INSPECTOR, 0);
            Pump();
            if (CInspectorPanel* panel = view->inspector()) {
                RECT r{};
                GetWindowRect(panel->hwnd(), &r);
                panelWidth = r.right - r.left;
            }
            MoveWindow(frame->hwnd(), 0, 0, on ? 1200 : 1200 - panelWidth, 800, TRUE);
            Pump();
            SetFocus(view->hex());
            return (view->inspector() != nullptr) == on;
        };
        show(true);  // its width
        std::vector<double> hidden, shown;
        // In turns, so that both meet the same machine.
        for (int round = 0; round < 7 && ok; ++round) {
            ok = show(false);
            hidden.push_back(FollowSeconds(view->hex()));
            ok = ok && show(true);
            shown.push_back(FollowSeconds(view->hex()));
        }
        show(wasShown);  // the user's setting as it was
        if (!ok)
            std::printf("bench inspector-follow: the panel could not be shown or hidden\n");
        else
            ok = Report("inspector-follow", Median(shown) * 1e6, Median(hidden) * 1e6, "us per key", true, 1.3);
    }
    if (frame) frame->DestroyWindow();
    app->ExitInstance();
    app.reset();
    Pump();
    DeleteFileW(huge.c_str());
    return ok ? 0 : 1;
}
