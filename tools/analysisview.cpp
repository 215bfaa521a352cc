// The analysis view's window, its worker thread and the chart.
#include "analysisview.h"

#include "app.h"
#include "histogram.h"
#include "system.h"
#include "turnlock.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace {

constexpr COLORREF kBarColour = RGB(50, 120, 150);
constexpr COLORREF kValueColour = RGB(30, 80, 140);
constexpr COLORREF kLabelColour = RGB(0, 0, 0);

// Reads want bytes at position. A plain file is read through the handle's
// file pointer, moved only when the read does not follow the last one: under
// Wine a read at an explicit offset costs several times a plain read of a
// cached file. filePosition is where the pointer stands. The caller holds the
// queue's lock, so one thread reads at a time.
SectorRead ReadBlock(AnalysisJob* job, uint64_t position, uint32_t want, uint8_t* buffer, uint64_t& filePosition) {
    if (job->sectors) return ReadSectorAligned(job->device, job->sectorSize, position, buffer, want);
    if (job->device.IsImage()) return ReadAt(job->device, buffer, position, want);
    if (position != filePosition) {
        LARGE_INTEGER to;
        to.QuadPart = LONGLONG(position);
        if (!SetFilePointerEx(job->device.handle(), to, nullptr, FILE_BEGIN)) return {0, GetLastError()};
        filePosition = position;
    }
    DWORD got = 0;
    if (!ReadFile(job->device.handle(), buffer, want, &got, nullptr)) {
        const DWORD error = GetLastError();
        filePosition = UINT64_MAX;  // unknown after a failure: moved again before the next read
        return {got, error == ERROR_HANDLE_EOF ? 0 : error};
    }
    filePosition += got;
    return {got, 0};
}

// Blocks of a plain file read and counted at once: a read call costs as much
// under Wine as counting several kilobytes, so the count works on a megabyte
// at a time (the progress still moves in blocks).
constexpr uint32_t kFileBlocksPerRead = 16;

// The blocks of one count, shared by the worker and its helpers: each thread
// takes the next blocks, reads them (one read at a time, through the one
// handle) and counts them into its own counters while the others read or
// count. A thread waiting for its turn spins only briefly: on a slow
// source it sleeps until the turn is free.
class CBlockQueue {
public:
    explicit CBlockQueue(AnalysisJob* job) : job_(job), next_(job->range.start) {}

    // Counts blocks until the range is done, the stop flag is set or the file
    // turns out cut short; after each read, report(position of its first
    // block) when report is set.
    template <typename Report>
    void Count(Report report) {
        const AnalysisRange& range = job_->range;
        const uint64_t end = range.start + range.length;
        const bool plainFile = !job_->sectors && !job_->device.IsImage();
        const uint64_t step = uint64_t(range.block) * (plainFile ? kFileBlocksPerRead : 1);
        std::vector<uint8_t> buffer(step ? size_t(step) : 1);
        uint64_t counters[256] = {};
        for (unsigned reads = 1; !job_->stop.load(std::memory_order_relaxed); ++reads) {
            lock_.lock();
            const uint64_t position = next_;
            if (position >= end) {
                lock_.unlock();
                break;
            }
            const uint32_t want = uint32_t(std::min(step, end - position));
            next_ += want;
            const SectorRead read = ReadBlock(job_, position, want, buffer.data(), filePosition_);
            lock_.unlock();
            if (read.bytes) CountBytes(buffer.data(), read.bytes, counters);
            // A file shorter than when it was sized was cut by another
            // program: a count of part of it is no answer. Other sources
            // count what came back of a short or failed read and go on.
            if (plainFile && read.bytes < want) {
                Fail(read.error ? read.error : DWORD(ERROR_HANDLE_EOF));
                break;
            }
            // Published every 16 reads: an atomic add per counter per read
            // would cost a tenth of the count.
            if (reads % 16 == 0) Publish(counters);
            report(position);
        }
        Publish(counters);
    }

private:
    // Ends the count with the error.
    void Fail(DWORD error) {
        DWORD none = 0;
        job_->error.compare_exchange_strong(none, error);
        job_->stop.store(true);
    }
    void Publish(uint64_t counters[256]) {
        for (int i = 0; i < 256; ++i) {
            if (counters[i]) job_->counters[i].fetch_add(counters[i], std::memory_order_relaxed);
            counters[i] = 0;
        }
    }
    AnalysisJob* job_;
    CTurnLock lock_;
    uint64_t next_;                    // guarded by lock_
    uint64_t filePosition_ = UINT64_MAX;  // guarded by lock_
};

// Threads that help the worker: one per further processor (at least one),
// at most seven. The reads take turns, the counts run side by side: a count
// costs several times its read, so more cores keep the count up with the reads.
unsigned HelperCount() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return std::clamp<unsigned>(info.dwNumberOfProcessors, 2, 8) - 1;
}

// Counts the job's range with helper threads, which it joins before it ends.
void CountJob(CWorker::Context& context, AnalysisJob* job) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    const AnalysisRange& range = job->range;
    CBlockQueue queue(job);
    std::vector<std::thread> helpers;
    const uint64_t blocks = range.block ? (range.length + range.block - 1) / range.block : 0;
    const unsigned wanted = unsigned(std::min<uint64_t>(HelperCount(), blocks > 0 ? blocks - 1 : 0));
    for (unsigned i = 0; i < wanted; ++i) {
        try {
            helpers.emplace_back([&queue] {
                SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
                queue.Count([](uint64_t) {});
            });
        } catch (const std::system_error&) {
            break;  // fewer helpers: the threads there are share every block
        }
    }
    ULONGLONG lastReport = 0;
    queue.Count([&](uint64_t position) {
        // Reported at most every 30 ms: a message per block wakes the
        // interface thread (through the Wine server) and repaints the chart
        // for every 64 KiB counted.
        const ULONGLONG now = GetTickCount64();
        if (now - lastReport >= 30) {
            lastReport = now;
            context.Post(WM_ANALYSIS_BLOCK, WPARAM((position - range.start) / range.block));
        }
    });
    for (std::thread& helper : helpers) helper.join();
    if (job->stop.load() && !job->error.load()) return;
    context.Post(WM_ANALYSIS_DONE, 0, reinterpret_cast<LPARAM>(job));
}

constexpr FormControl kControls[] = {
    {0, PROGRESS_CLASSW, nullptr, WS_VISIBLE, CAnalysisView::kProgressBar,
     [](int cx, int cy) { return FormBox{15, cy - 30, cx - 105, 15}; }},
    {0, L"BUTTON", L"Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CAnalysisView::kCancelButton,
     [](int cx, int cy) { return FormBox{cx - 80, cy - 32, 70, 22}; }},
};

}  // namespace

CAnalysisView::CAnalysisView(std::wstring path, int sourceKind, int part)
    : CFormView(ContentKind::Analysis, kControls, {}, kToolFormFont),
      path_(std::move(path)),
      sourceKind_(sourceKind),
      part_(part) {}

CAnalysisView::~CAnalysisView() {
    StopWorker();
    DestroyWindow();
}

bool CAnalysisView::OnCreateForm() {
    SendMessageW(ProgressBar(), PBM_SETSTEP, 1, 0);
    SendMessageW(ProgressBar(), PBM_SETRANGE32, 0, 0);
    return true;
}

void CAnalysisView::OnInitialUpdate() {
    if (started_ || !hwnd()) return;
    started_ = true;
    auto job = std::make_unique<AnalysisJob>();
    job->path = path_;
    if (DWORD error = job->device.Open(path_.c_str()); error != ERROR_SUCCESS) {
        // Nothing to count: the count ends at once with an empty chart.
        job_ = std::move(job);
        PostMessageW(hwnd(), WM_ANALYSIS_DONE, 0, reinterpret_cast<LPARAM>(job_.get()));
        return;
    }
    if (sourceKind_ == kAnalysisFile) {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(job->device.handle(), &size)) size.QuadPart = 0;
        job->range = FileAnalysisRange(uint64_t(size.QuadPart));
    } else {
        // A source that cannot be sized is not counted: the chart stays empty.
        DriveInfo info{};
        if (!GetDriveGeometry(job->device, info) || info.BytesPerSector == 0) return;
        job->sectors = true;
        job->sectorSize = info.BytesPerSector;
        if (sourceKind_ == kAnalysisPartition) {
            // MBR and GPT partitions alike: only the number and the byte range count here.
            DriveLayoutEx layout;
            if (!GetDriveLayoutEx(job->device, layout)) return;
            std::vector<PartitionRecord> records;
            for (const PartitionEntryEx& p : layout.partitions)
                records.push_back(PartitionRecord{p.startingOffset, p.partitionLength, 0, p.partitionNumber, 0, 0, 0, 0});
            job->range = PartitionAnalysisRange(records.data(), uint32_t(records.size()), part_, info.BytesPerSector);
        } else {
            job->range = DriveAnalysisRange(info.Cylinders, info.TracksPerCylinder, info.SectorsPerTrack,
                                            info.BytesPerSector);
        }
    }
    // The range is set here, on the interface thread: the worker never sends
    // to a window of this thread (which may be waiting for it).
    SendMessageW(ProgressBar(), PBM_SETRANGE32, 0, LPARAM(std::min<uint64_t>(AnalysisSteps(job->range), 0x7FFFFFFF)));
    job_ = std::move(job);
    AnalysisJob* counted = job_.get();
    // Without a thread nothing is counted: the count ends at once with an empty chart.
    if (!worker_.Start(hwnd(), [counted](CWorker::Context& context) { CountJob(context, counted); }))
        PostMessageW(hwnd(), WM_ANALYSIS_DONE, 0, reinterpret_cast<LPARAM>(counted));
}

void CAnalysisView::StopWorker() {
    if (job_) job_->stop = true;
    worker_.Stop();
    worker_.Join();
}

void CAnalysisView::OnDone(LPARAM job) {
    if (reinterpret_cast<AnalysisJob*>(job) != job_.get() || done_) return;
    worker_.Join();  // it has posted its last message
    done_ = true;
    ::ShowWindow(ProgressBar(), SW_HIDE);
    InvalidateRect(hwnd(), nullptr, FALSE);
    // A file cut short during the count: the counts of part of it are no
    // answer, so the chart stays empty and the system says what happened.
    if (const DWORD error = job_->error.load()) {
        for (std::atomic<uint64_t>& counter : job_->counters) counter.store(0);
        FwMessageBox(hwnd(), SystemErrorText(error), MB_OK | MB_ICONERROR);
    }
}

void CAnalysisView::OnCancel() {
    StopWorker();
    CloseTab();
}

void CAnalysisView::DrawChart(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    const int inset = Scaled(5);
    RECT frame{client.left + inset, client.top + inset, client.right - inset, client.bottom - inset};
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&frame, -1, -1);
    FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const ChartArea a = AnalysisChartArea(client.right, client.bottom, Dpi());
    if (a.right <= a.left || a.bottom <= a.top) return;
    RECT chart{a.left, a.top, a.right, a.bottom};
    FillRect(dc, &chart, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT edge = chart;
    InflateRect(&edge, 2, 2);
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    if (!job_) return;
    uint64_t counters[256];
    for (int i = 0; i < 256; ++i) counters[i] = job_->counters[i].load(std::memory_order_relaxed);
    const uint64_t largest = LargestCounter(counters);
    if (largest == 0) return;
    const CBrushHandle bars(CreateSolidBrush(kBarColour));
    for (int i = 0; i < 256; ++i) {
        const ChartBar bar = ChartBarRect(i, a.left, a.top, a.right - a.left, a.bottom - a.top, counters[i], largest);
        const RECT r{bar.left, bar.top, bar.right, a.bottom};
        if (r.top < r.bottom && r.left < r.right) FillRect(dc, &r, bars.Get());
    }
}

void CAnalysisView::DrawHover(HDC dc, const RECT& client) {
    const RECT strip{Scaled(15), client.bottom - Scaled(32), client.right - Scaled(90), client.bottom - Scaled(10)};
    if (strip.right <= strip.left) return;
    FillRect(dc, &strip, GetSysColorBrush(COLOR_3DFACE));
    if (!hovered_) return;
    CSelectObject font(dc, Font() ? static_cast<HGDIOBJ>(Font()) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const std::pair<const wchar_t*, const std::wstring*> pairs[] = {
        {L"Byte", &hover_.byte}, {L"Matches", &hover_.matches}, {L"Percent", &hover_.percent}};
    const int third = (strip.right - strip.left) / 3;
    int x = strip.left;
    for (const auto& [label, value] : pairs) {
        SIZE size{};
        const std::wstring text = label;
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
        SetTextColor(dc, kLabelColour);
        TextOutW(dc, x, strip.top + Scaled(4), text.c_str(), int(text.size()));
        SetTextColor(dc, kValueColour);
        TextOutW(dc, x + size.cx + Scaled(6), strip.top + Scaled(4), value->c_str(), int(value->size()));
        x += third;
    }
}

void CAnalysisView::OnPaint(HDC dc, const RECT& client) {
    // Drawn off screen and copied at once: the chart is redrawn after every block.
    const CMemoryDC memory(CreateCompatibleDC(dc));
    const CBitmapHandle bitmap(
        CreateCompatibleBitmap(dc, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1)));
    const CSelectObject selected(memory.Get(), bitmap.Get());
    DrawChart(memory.Get(), client);
    if (done_) DrawHover(memory.Get(), client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory.Get(), 0, 0, SRCCOPY);
}

void CAnalysisView::OnMouseMove(int x, int y) {
    if (!done_ || !job_) return;
    const RECT client = ClientRect();
    const ChartArea a = AnalysisChartArea(client.right, client.bottom, Dpi());
    if (x < a.left || x >= a.right || y < a.top || y >= a.bottom) return;
    const int byte = HoverByte(x, client.right, Dpi());
    hover_ = FormatHover(byte, job_->counters[byte].load(), job_->range.length);
    hovered_ = true;
    const CWindowDC dc(hwnd());
    DrawHover(dc.Get(), client);
}

LRESULT CAnalysisView::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_MOUSEMOVE:
        OnMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_ANALYSIS_BLOCK:
        if (!done_) {
            SendMessageW(ProgressBar(), PBM_SETPOS, wp, 0);
            InvalidateRect(hwnd(), nullptr, FALSE);
        }
        return 0;
    case WM_ANALYSIS_DONE:
        OnDone(lp);
        return 0;
    default:
        break;
    }
    return CFormView::WindowProc(msg, wp, lp);
}
