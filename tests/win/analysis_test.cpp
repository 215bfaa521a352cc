// The analysis view inside the real application: a file and a partition of
// an image drive counted to the end with the bars drawn and the hover
// values, "Cancel" during a count, and how the count's threads wait their turn.
#include "analysisview.h"
#include "apprunner.h"
#include "cutfile.h"
#include "disk.h"
#include "dpi.h"
#include "gptfixture.h"
#include "handles.h"
#include "kivdoc.h"
#include "mainfrm.h"
#include "png.h"
#include "resource.h"
#include "system.h"
#include "turnlock.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class AnalysisViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { CKivApp::startupTip = false; }

    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tovin\\Kiv");
        ASSERT_TRUE(StartApp(app, L""));
        ASSERT_TRUE(app->OpenItem(dir.WriteFile(L"a.bin")));
    }
    void TearDown() override {
        StopApp(app);
        SetDiskConfig({});
    }

    CAnalysisView* Open(const std::wstring& item) {
        if (!app->OpenItem(item)) return nullptr;
        return dynamic_cast<CAnalysisView*>(app->Frame()->GetActiveView());
    }

    // Pumps messages until the count has ended (bounded, so a hang fails the test).
    static bool WaitForCount(CAnalysisView* view) {
        for (int i = 0; i < 3000 && !view->Done(); ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            PumpMessages();
        }
        return view->Done();
    }

    static HoverValues HoverAt(CAnalysisView* view, int x) {
        const RECT r = view->ClientRect();
        SendMessageW(view->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, r.bottom / 2));
        return view->Hover();
    }

    static COLORREF PixelAt(CAnalysisView* view, int x, int y) {
        RedrawWindow(view->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(view->hwnd());
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(view->hwnd(), dc);
        return colour;
    }

    std::unique_ptr<CKivApp> app;
    TempDir dir;
};

TEST_F(AnalysisViewTest, AFileOfEachValueOnceEndsWithEqualBarsAndHoverValues) {
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i) bytes[size_t(i)] = char(i);
    ASSERT_TRUE(app->OpenItem(dir.WriteFile(L"each.bin", bytes)));
    SendMessageW(app->Frame()->hwnd(), WM_COMMAND, ID_TOOLS_ANALYSIS, 0);
    auto* view = dynamic_cast<CAnalysisView*>(app->Frame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(app->Document()->GetEntryName(), L"ANALYSIS:each.bin");
    ASSERT_TRUE(WaitForCount(view));
    EXPECT_FALSE(IsWindowVisible(view->ProgressBar()));
    ASSERT_NE(view->Job(), nullptr);
    EXPECT_EQ(view->Job()->range.length, 256u);
    EXPECT_EQ(view->Job()->range.block, 65535u);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(view->Counter(i), 1u) << i;

    // All bars are full height: just above the chart's bottom edge is bar colour.
    const RECT r = view->ClientRect();
    const ChartArea chart = AnalysisChartArea(r.right, r.bottom, WindowDpi(view->hwnd()));
    EXPECT_EQ(PixelAt(view, (chart.left + chart.right) / 2, chart.bottom - 2), RGB(50, 120, 150));
    EXPECT_EQ(PixelAt(view, (chart.left + chart.right) / 2, chart.top + 2), RGB(50, 120, 150));

    const HoverValues left = HoverAt(view, 15);
    EXPECT_EQ(left.byte, L"0x00");
    EXPECT_EQ(left.matches, L"0x1");
    EXPECT_EQ(left.percent, L"0.390625");
    EXPECT_EQ(HoverAt(view, r.right - 91).byte, L"0xFF");
    HoverAt(view, 15);
    EXPECT_TRUE(SaveWindowPng(app->Frame()->hwnd(), ArtifactPath(L"analysis.png"), true));
}

TEST_F(AnalysisViewTest, AFileOfManyBlocksIsCountedExactly) {
    // Blocks are shared out between two threads; every byte is counted once,
    // the short last block too.
    std::string bytes(40 * 65535 + 17, '\0');
    uint64_t expected[256] = {};
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = uint8_t((i * 7 + i / 65535) % 251);
        bytes[i] = char(b);
        ++expected[b];
    }
    CAnalysisView* view = Open(L"\\\\.\\ANALYSIS: FILE: many.bin\\-1\\-1\\" + dir.WriteFile(L"many.bin", bytes));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForCount(view));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(view->Counter(i), expected[i]) << i;
}

TEST_F(AnalysisViewTest, AnEmptyFileEndsAtOnceWithoutBars) {
    CAnalysisView* view = Open(L"\\\\.\\ANALYSIS: FILE: empty.bin\\-1\\-1\\" + dir.WriteFile(L"empty.bin", ""));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForCount(view));
    const RECT r = view->ClientRect();
    const ChartArea chart = AnalysisChartArea(r.right, r.bottom, WindowDpi(view->hwnd()));
    EXPECT_EQ(PixelAt(view, (chart.left + chart.right) / 2, chart.bottom - 2), RGB(255, 255, 255));
    EXPECT_EQ(HoverAt(view, 20).percent, L"0.000000");
}

TEST_F(AnalysisViewTest, APartitionOfAnImageDriveCountsOnlyItsOwnBytes) {
    // Partition 1: sectors 64 to 575, all 0x41 but one 0x42; the rest of the image is 0xEE.
    std::string image(1024 * 1024, char(0xEE));
    std::fill(image.begin() + 64 * 512, image.begin() + 576 * 512, 'A');
    image[64 * 512 + 5] = 'B';
    char* slot = &image[446];
    std::fill(image.begin() + 446, image.begin() + 510, '\0');
    slot[4] = 0x07;
    const uint32_t lba = 64, sectors = 512;
    memcpy(slot + 8, &lba, 4);
    memcpy(slot + 12, &sectors, 4);
    image[510] = char(0x55);
    image[511] = char(0xAA);
    SetDiskConfig(DiskConfig{{{dir.WriteFile(L"drive.img", image), 512}}, true});

    CAnalysisView* view = Open(L"\\\\.\\ANALYSIS: HDD:1 PART:1\\0\\1\\\\\\.\\PhysicalDrive0");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForCount(view));
    ASSERT_NE(view->Job(), nullptr);
    EXPECT_EQ(view->Job()->range.start, 64u * 512);
    EXPECT_EQ(view->Job()->range.length, 512u * 512);
    EXPECT_EQ(view->Job()->range.block, 51200u);
    EXPECT_EQ(view->Counter('A'), 512u * 512 - 1);
    EXPECT_EQ(view->Counter('B'), 1u);
    EXPECT_EQ(view->Counter(0xEE), 0u);

    const RECT r = view->ClientRect();
    const ChartArea chart = AnalysisChartArea(r.right, r.bottom, WindowDpi(view->hwnd()));
    const ChartBar a = ChartBarRect('A', chart.left, chart.top, chart.right - chart.left, chart.bottom - chart.top, 1, 1);
    EXPECT_EQ(PixelAt(view, (a.left + a.right) / 2, chart.top + 2), RGB(50, 120, 150));
    const ChartBar e = ChartBarRect(0xEE, chart.left, chart.top, chart.right - chart.left, chart.bottom - chart.top, 1, 1);
    EXPECT_EQ(PixelAt(view, (e.left + e.right) / 2, chart.bottom - 2), RGB(255, 255, 255));

    // 'A' is 0x41: its hover value is on the strip at 0x41 / 256 of its width.
    const int x = 15 + (0x41 * (r.right - 105) + 255) / 256;
    const HoverValues v = HoverAt(view, x);
    EXPECT_EQ(v.byte, L"0x41");
    EXPECT_EQ(v.matches, L"0x3FFFF");
    EXPECT_EQ(v.percent, L"99.999619");
}

TEST_F(AnalysisViewTest, AGptPartitionIsCountedOverItsOwnRange) {
    const std::wstring image = CopyGptImage(dir.path(), 4096);
    ASSERT_FALSE(image.empty());
    SetDiskConfig(DiskConfig{{{image, 4096}}, true});
    const std::vector<GptListed> listed = ReadGptList(4096);
    ASSERT_EQ(listed.size(), 4u);
    CAnalysisView* view = Open(L"\\\\.\\ANALYSIS: HDD:1 PART:2\\0\\2\\\\\\.\\PhysicalDrive0");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForCount(view));
    ASSERT_NE(view->Job(), nullptr);
    EXPECT_EQ(view->Job()->range.start, listed[1].first * 4096);
    EXPECT_EQ(view->Job()->range.length, (listed[1].last - listed[1].first + 1) * 4096);
}

TEST_F(AnalysisViewTest, CancelStopsTheCountAndClosesTheTab) {
    // Large enough that the count is still running when "Cancel" comes, on
    // any machine: 16 GiB of zeros, made by setting the end of an empty file
    // (sparse, so nothing is written).
    constexpr uint64_t kBig = uint64_t(16) << 30;
    const std::wstring big = dir.WriteFile(L"big.bin", "");
    {
        CHandle file(CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER end{};
        end.QuadPart = LONGLONG(kBig);
        ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get()));
    }
    CAnalysisView* view = Open(L"\\\\.\\ANALYSIS: FILE: big.bin\\-1\\-1\\" + big);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(app->Document()->EntryCount(), 2u);
    SendMessageW(view->hwnd(), WM_COMMAND, MAKEWPARAM(CAnalysisView::kCancelButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(view->CancelButton()));
    // The worker has ended before the button returns: it stopped short of the end.
    EXPECT_FALSE(view->Counting() && view->Job()->stop.load() == false);
    EXPECT_LT(view->Counter(0), kBig);
    PumpMessages();
    EXPECT_EQ(app->Document()->EntryCount(), 1u);
    EXPECT_EQ(app->Document()->GetEntryName(), L"FILE: a.bin");
}

// Another program cuts the file short while it is counted: the count ends
// with the system's text for bytes that are gone and an empty chart (the
// counts of part of the file are no answer), without a crash.
TEST_F(AnalysisViewTest, AFileCutShortDuringTheCountEndsWithTheSystemsText) {
    constexpr uint64_t kBig = uint64_t(8) << 30;  // sparse: nothing is written
    const std::wstring big = dir.WriteFile(L"cut.bin", "");
    {
        CHandle file(CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER end{};
        end.QuadPart = LONGLONG(kBig);
        ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get()));
    }
    MessageBoxRecorder boxes;
    CAnalysisView* view = Open(L"\\\\.\\ANALYSIS: FILE: cut.bin\\-1\\-1\\" + big);
    ASSERT_NE(view, nullptr);
    // Cut once the count has begun.
    for (int i = 0; i < 3000 && SendMessageW(view->ProgressBar(), PBM_GETPOS, 0, 0) == 0 && !view->Done(); ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        PumpMessages();
    }
    ASSERT_FALSE(view->Done()) << "the count ended before the cut";
    if (!TruncateFromAnotherProgram(big, 4096)) GTEST_SKIP() << "no other program can cut the file here";
    ASSERT_TRUE(WaitForCount(view));
    PumpMessages();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], SystemErrorText(ERROR_HANDLE_EOF));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(view->Counter(i), 0u) << i;
}

TEST_F(AnalysisViewTest, ASourceThatCannotBeOpenedEndsWithAnEmptyChart) {
    CAnalysisView* view = Open(L"\\\\.\\ANALYSIS: FILE: gone.bin\\-1\\-1\\" + dir.path() + L"\\gone.bin");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForCount(view));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(view->Counter(i), 0u);
}

// Processor time the calling thread has used, in milliseconds.
double ThreadMilliseconds() {
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return -1;
    auto ms = [](const FILETIME& t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4; };
    return ms(kernel) + ms(user);
}

// The threads of a count take turns at the source's reads. While one read
// lasts long (a USB stick, a CD), the others wait without keeping a core busy.
TEST(AnalysisTurns, WaitersSleepThroughASlowRead) {
    // The clock this test relies on moves for a thread that works.
    const double start = ThreadMilliseconds();
    const ULONGLONG giveUp = GetTickCount64() + 10000;
    while (ThreadMilliseconds() - start < 20 && GetTickCount64() < giveUp) {
    }
    ASSERT_GE(ThreadMilliseconds() - start, 20) << "no thread times";

    CTurnLock turn;
    turn.lock();
    std::atomic<int> started{0};
    double used[3] = {};
    std::vector<std::thread> waiters;
    for (double& u : used)
        waiters.emplace_back([&] {
            ++started;
            turn.lock();
            u = ThreadMilliseconds();
            turn.unlock();
        });
    while (started < 3) Sleep(1);
    Sleep(500);  // the slow read
    turn.unlock();
    for (std::thread& waiter : waiters) waiter.join();
    for (double u : used) EXPECT_LT(u, 100);
}

}  // namespace
