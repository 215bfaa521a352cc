// The one host of the hex control tests: a top-level window that records
// every notification its controls send or post, reading the pointed-to values
// at once, as an editor view would receive them; and the fixture that
// registers the control's class for a suite and gives each test its host.
#pragma once

#include "hexctl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

struct Notification {
    UINT message;
    HexSelection selection{};
    uint64_t offset = 0;      // HXN_SCROLLED top, HXN_HOVER offset, HXN_FOUND match
    uint16_t pageBytes = 0;   // HXN_SCROLLED
    uint8_t hoveredByte = 0;  // HXN_HOVER
    uint64_t count = 0;       // HXN_FOUND / HXN_SEARCHDONE after HXM_FINDNEXT
    WPARAM percent = 0;       // HXN_PROGRESS; HXN_MODIFIED its state; HXN_CARET data changed
    uint32_t error = 0;       // HXN_SEARCHDONE: the read error the search passed over
};

extern std::vector<Notification> g_notes;
// HXN_CARET apart: it follows nearly every message the tests send.
extern std::vector<Notification> g_carets;
// The answer the host gives to HXN_PROGRESS (nonzero cancels the search).
extern LRESULT g_progressAnswer;
// Called with each HXN_PROGRESS's percent before the answer, when set.
extern std::function<void(WPARAM percent)> g_onProgress;

// A recording host window of width x height, destroyed (and the messages its
// end causes pumped) with the object.
class CHexHost {
public:
    CHexHost(int width, int height, bool visible);
    ~CHexHost();
    CHexHost(const CHexHost&) = delete;
    CHexHost& operator=(const CHexHost&) = delete;
    HWND hwnd() const { return hwnd_; }
    // A visible hex control child at (x, y) of width x height with this id.
    HWND AddControl(int x, int y, int width, int height, int id = 101) const;

private:
    HWND hwnd_;
};

// The control's class registered for the suite; each test starts with no
// notifications and a host that lets searches run.
class HexHostTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(HexRegisterClass(2), 0u); }
    static void TearDownTestSuite() { HexUnregisterClass(); }
    void SetUp() override;
    void TearDown() override { hostWindow_.reset(); }

    // The test's host window (one per test).
    HWND CreateHost(int width, int height, bool visible = true);
    // Destroys the host and its controls before the test ends.
    void DestroyHost() { hostWindow_.reset(); }
    HWND AddControl(int x, int y, int width, int height, int id = 101) const {
        return hostWindow_->AddControl(x, y, width, height, id);
    }

    HWND host = nullptr;

private:
    std::unique_ptr<CHexHost> hostWindow_;
};
