// The fixture of the shell's tests under Wine: the real application object
// started as the program starts it, with a fresh profile, and the checks that
// keep the entries, the tabs and the content views parallel.
#pragma once

#include "apprunner.h"
#include "contentview.h"
#include "kivapp.h"
#include "kivdoc.h"
#include "mainfrm.h"
#include "test_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

inline std::wstring Caption(HWND hwnd) {
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    return text;
}

inline std::wstring TabText(HWND tabs, int index) {
    wchar_t text[256] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(tabs, TCM_GETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
        Start(L"");
    }

    void TearDown() override {
        Stop();
    }

    void Start(const std::wstring& commandLine) { started = StartApp(app, commandLine); }
    void Stop() { StopApp(app); }

    CKivDoc& Doc() { return *app->Document(); }
    CMainFrame& Frame() { return *app->Frame(); }
    CEntryTabs& Tabs() { return Frame().TabView().Tabs(); }

    bool Open(const std::wstring& item) {
        bool ok = app->OpenItem(item);
        PumpMessages();
        return ok;
    }

    void Command(UINT id) {
        SendMessageW(Frame().hwnd(), WM_COMMAND, id, 0);
        PumpMessages();
    }

    // The entry names, the tab captions and the views' entries stay parallel.
    void ExpectTabs(std::initializer_list<const wchar_t*> names, int current) {
        ASSERT_EQ(Doc().EntryCount(), names.size());
        ASSERT_EQ(Tabs().Count(), int(names.size()));
        int i = 0;
        for (const wchar_t* name : names) {
            EXPECT_EQ(Doc().Entry(size_t(i)).name, name);
            EXPECT_EQ(TabText(Tabs().hwnd(), i), name);
            auto* view = dynamic_cast<CContentView*>(Tabs().View(i));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->entry().name, name);
            EXPECT_EQ(IsWindowVisible(view->hwnd()) != 0, i == current) << "view " << i;
            ++i;
        }
        EXPECT_EQ(Doc().CurrentIndex(), current);
        EXPECT_EQ(Tabs().Selected(), current);
        if (current >= 0) {
            EXPECT_EQ(Frame().GetActiveView(), Tabs().View(current));
            EXPECT_EQ(Doc().GetTitle(), Doc().Entry(size_t(current)).name);
        }
    }

    std::unique_ptr<CKivApp> app;
    bool started = false;
    TempDir dir;
};
