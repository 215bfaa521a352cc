// The analysis view: counts how often each byte value occurs in a file, a
// drive or a partition on a worker thread and draws the counts as a chart.
#pragma once

#include "analysis.h"
#include "disk.h"
#include "formview.h"
#include "worker.h"

#include <atomic>
#include <memory>
#include <string>

// The worker's messages to the view: the count has ended (lParam = the job),
// a block was counted (wParam = blocks done).
constexpr UINT WM_ANALYSIS_DONE = 1106;
constexpr UINT WM_ANALYSIS_BLOCK = 1108;

// One count, shared by the view and its worker: the worker (with helper
// threads it joins before it ends) adds to the counters and reads the stop
// flag; the view does the opposite.
struct AnalysisJob {
    std::wstring path;
    AnalysisRange range;
    bool sectors = false;  // a device: whole-sector reads
    uint32_t sectorSize = 512;
    CDiskDevice device;    // opened once for the sizing and the whole count
    std::atomic<uint64_t> counters[256] = {};
    std::atomic<bool> stop{false};
    // Set when the file turned out cut short during the count (and stop with
    // it): the system's error code, which the view shows.
    std::atomic<DWORD> error{0};
};

class CAnalysisView : public CFormView {
public:
    static constexpr int kProgressBar = 118;
    static constexpr int kCancelButton = IDCANCEL;

    CAnalysisView(std::wstring path, int sourceKind, int part);
    ~CAnalysisView() override;

    // The first update sizes the source and starts the count (once).
    void OnInitialUpdate() override;

    HWND ProgressBar() const { return Control(kProgressBar); }
    HWND CancelButton() const { return Control(kCancelButton); }
    // True once the count has ended and the chart is final.
    bool Done() const { return done_; }
    bool Counting() const { return worker_.Joinable() && !done_; }
    const AnalysisJob* Job() const { return job_.get(); }
    uint64_t Counter(int value) const { return job_ ? job_->counters[value].load() : 0; }
    // What the hover strip shows, empty before the first hover.
    const HoverValues& Hover() const { return hover_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    bool OnCreateForm() override;
    void OnPaint(HDC dc, const RECT& client) override;
    void OnCancel() override;
    void OnDestroyForm() override { StopWorker(); }
    void OnMouseMove(int x, int y);
    void OnDone(LPARAM job);
    // Sets the stop flag and waits for the worker to end.
    void StopWorker();
    void DrawChart(HDC dc, const RECT& client);
    void DrawHover(HDC dc, const RECT& client);

    std::wstring path_;
    int sourceKind_;
    int part_;
    bool started_ = false;
    bool done_ = false;
    bool hovered_ = false;
    HoverValues hover_;
    std::unique_ptr<AnalysisJob> job_;
    CWorker worker_;
};
