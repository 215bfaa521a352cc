// The bug report view's window: its controls, layout and painting, and the
// "Clean", "Rebuild", "Send" and "Cancel" buttons.
#include "bugreport.h"

#include "app.h"
#include "bugreportform.h"
#include "inetchannel.h"
#include "reporttoolrun.h"

#include <commctrl.h>
#include <richedit.h>

#include <vector>

namespace {

constexpr UINT_PTR kHideProgressTimer = 1;
constexpr COLORREF kBoxText = 0x0078F00A;
constexpr COLORREF kBoxBack = RGB(0, 0, 0);

constexpr const wchar_t* kNoticeText =
    L"Only the information below will be send. We do not collect your name, address, emails or any other form of "
    L"personally identifiable information. The report will be treated as confidential.";
constexpr const wchar_t* kPromptText = L"Please describe the bug below ( up to 1024 characters ).";

// The rich edit class lives in riched20.dll, loaded once for the process.
bool LoadRichEdit() {
    static const bool loaded = LoadLibraryW(L"riched20.dll") != nullptr;
    return loaded;
}

void SetBoxFormat(HWND box) {
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_FACE | CFM_BOLD | CFM_SIZE | CFM_COLOR | CFM_CHARSET;
    format.dwEffects = CFE_BOLD;
    format.yHeight = 150;
    format.crTextColor = kBoxText;
    format.bCharSet = 204;
    wcscpy_s(format.szFaceName, L"Verdana");
    SendMessageW(box, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    SendMessageW(box, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

void SetBoxText(HWND box, const std::wstring& text) {
    SetWindowTextW(box, text.c_str());
    SetBoxFormat(box);
}

// The box's text with CR LF line ends.
std::wstring BoxText(HWND box) {
    GETTEXTLENGTHEX length{GTL_USECRLF | GTL_NUMCHARS | GTL_PRECISE, 1200};
    const LRESULT n = SendMessageW(box, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
    if (n <= 0) return {};
    std::vector<wchar_t> text(size_t(n) + 1, L'\0');
    GETTEXTEX get{};
    get.cb = DWORD(text.size() * sizeof(wchar_t));
    get.flags = GT_USECRLF;
    get.codepage = 1200;
    SendMessageW(box, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

std::wstring FromCodePage(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), text.data(), n);
    return text;
}

void Draw3dRect(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    auto fill = [dc](int x, int y, int cx, int cy, COLORREF colour) {
        SetBkColor(dc, colour);
        const RECT line{x, y, x + cx, y + cy};
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &line, nullptr, 0, nullptr);
    };
    const int cx = r.right - r.left, cy = r.bottom - r.top;
    fill(r.left, r.top, cx - 1, 1, topLeft);
    fill(r.left, r.top, 1, cy - 1, topLeft);
    fill(r.right - 1, r.top, 1, cy, bottomRight);
    fill(r.left, r.bottom - 1, cx, 1, bottomRight);
}

FormBox Box(const FormRect& r) { return {r.x, r.y, r.cx, r.cy}; }

constexpr DWORD kBox = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                       ES_AUTOHSCROLL;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// The rich edit boxes keep their own format; only the buttons take the form's font.
constexpr FormControl kControls[] = {
    {WS_EX_CLIENTEDGE, RICHEDIT_CLASSW, nullptr, kBox, CBugReport::kEmailBox,
     [](int cx, int cy) { return Box(LayOutBugReport(cx, cy).email); }, false},
    {WS_EX_CLIENTEDGE, RICHEDIT_CLASSW, nullptr, kBox, CBugReport::kMessageBox,
     [](int cx, int cy) { return Box(LayOutBugReport(cx, cy).message); }, false},
    {WS_EX_CLIENTEDGE, RICHEDIT_CLASSW, nullptr, kBox | ES_READONLY, CBugReport::kReportBox,
     [](int cx, int cy) { return Box(LayOutBugReport(cx, cy).report); }, false},
    {WS_EX_CLIENTEDGE, RICHEDIT_CLASSW, nullptr, kBox | ES_READONLY, CBugReport::kLogBox,
     [](int cx, int cy) { return Box(LayOutBugReport(cx, cy).log); }, false},
    // Shown while an upload runs.
    {0, PROGRESS_CLASSW, nullptr, 0, 0, [](int cx, int cy) { return Box(LayOutBugReport(cx, cy).progress); }, false},
    {0, L"BUTTON", L"Send", kButton, CBugReport::kSendButton,
     [](int cx, int cy) { return Box(LayOutBugReport(cx, cy).send); }},
    {0, L"BUTTON", L"Cancel", kButton, CBugReport::kCancelButton,
     [](int cx, int cy) { return Box(LayOutBugReport(cx, cy).cancel); }},
    {0, L"BUTTON", L"Rebuild", kButton, CBugReport::kRebuildButton,
     [](int cx, int cy) { return Box(LayOutBugReport(cx, cy).rebuild); }},
    {0, L"BUTTON", L"Clean", kButton, CBugReport::kCleanButton,
     [](int cx, int cy) { return Box(LayOutBugReport(cx, cy).clean); }},
};
constexpr size_t kProgressRow = 4;

constexpr FormLabel kLabels[] = {
    {kNoticeText,
     [](int cx, int cy) {
         const BugReportLayout l = LayOutBugReport(cx, cy);
         return FormBox{l.noticeLeft, l.noticeTop, l.noticeRight - l.noticeLeft, l.noticeBottom - l.noticeTop};
     },
     true},
    {kPromptText,
     [](int cx, int cy) {
         const BugReportLayout l = LayOutBugReport(cx, cy);
         return FormBox{l.promptLeft, l.promptTop, l.promptRight - l.promptLeft, l.promptBottom - l.promptTop};
     },
     true},
};

constexpr FormFont kButtonFont{15, 500, L"MS Shell Dlg"};

}  // namespace

BugReportTexts& SharedBugReportTexts() {
    static BugReportTexts texts;
    return texts;
}

CBugReport::CBugReport() : CFormView(ContentKind::BugReport, kControls, kLabels, kButtonFont) {
    SharedBugReportTexts() = {L"", kPlaceholderEmail, kInitialMessage};
    // Its boxes are made with the window: without the library they fail, and so does the view.
    LoadRichEdit();
}

CBugReport::~CBugReport() {
    StopUpload();
    DestroyWindow();
}

bool CBugReport::OnCreateForm() {
    const BugReportTexts& texts = SharedBugReportTexts();
    const std::pair<int, const std::wstring*> boxes[] = {
        {kEmailBox, &texts.email}, {kMessageBox, &texts.message}, {kReportBox, nullptr}, {kLogBox, nullptr}};
    for (const auto& [id, text] : boxes) {
        HWND box = Control(id);
        SendMessageW(box, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
        SendMessageW(box, EM_SETBKGNDCOLOR, 0, kBoxBack);
        SetBoxText(box, text ? *text : std::wstring());
    }
    progress_ = ControlAt(kProgressRow);
    return true;
}

void CBugReport::OnPaint(HDC dc, const RECT& client) {
    Draw3dRect(dc, client, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DHILIGHT));
    const int inset = Scaled(4);
    const RECT inner{client.left + inset, client.top + inset, client.right - inset, client.bottom - inset};
    Draw3dRect(dc, inner, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DLIGHT));
    PaintLabels(dc, client);
}

void CBugReport::OnInitialUpdate() {
    CContentView::OnInitialUpdate();
    // Every later open repeats the initial update; the report is built once.
    if (built_) return;
    built_ = true;
    Rebuild();
}

void CBugReport::OnButton(int id) {
    switch (id) {
    case kCleanButton: Clean(); break;
    case kRebuildButton: Rebuild(); break;
    case kSendButton: Send(); break;
    default: CFormView::OnButton(id); break;
    }
}

void CBugReport::ShowReport(const std::wstring& text) { SetBoxText(Control(kReportBox), text); }

void CBugReport::ShowLog() {
    HWND box = Control(kLogBox);
    SetBoxText(box, log_);
    SendMessageW(box, WM_VSCROLL, SB_BOTTOM, 0);
}

void CBugReport::ReadEditableBoxes() {
    BugReportTexts& texts = SharedBugReportTexts();
    texts.email = BoxText(Control(kEmailBox));
    texts.message = BoxText(Control(kMessageBox));
}

void CBugReport::Clean() {
    SendMessageW(progress_, PBM_SETPOS, 0, 0);
    SharedBugReportTexts().report.clear();
    reportBytes_.clear();
    log_.clear();
    ShowReport(std::wstring());
    ShowLog();
}

void CBugReport::Rebuild() {
    Clean();
    HCURSOR oldCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const bool ran = RunReportTool([this](std::string_view piece) {
        reportBytes_.append(piece);
        SharedBugReportTexts().report = FromCodePage(reportBytes_);
        ShowReport(SharedBugReportTexts().report);
    });
    SetCursor(oldCursor);
    // The report text stays empty, so that "Send" tries again.
    if (!ran) ShowReport(kToolMissingText);
}

void CBugReport::Send() {
    if (job_) return;  // one upload at a time; the button is disabled meanwhile
    ReadEditableBoxes();
    BugReportTexts& texts = SharedBugReportTexts();
    const SendCheck check = CheckSendTexts(texts.email.size(), texts.message.size());
    if (check != SendCheck::Ok) {
        FwMessageBox(hwnd(), SendCheckText(check));
        SetFocus(Control(check == SendCheck::EmailTooShort ? kEmailBox : kMessageBox));
        return;
    }
    if (texts.report.size() < kMinReportLength) Rebuild();

    UploadPlan plan = PlanEditorUpload(texts.report, texts.email, texts.message);
    size_t reportLength = 0;
    for (const std::string& piece : plan.pieces) reportLength += piece.size();
    ::ShowWindow(progress_, SW_SHOW);
    KillTimer(hwnd(), kHideProgressTimer);
    SendMessageW(progress_, PBM_SETRANGE32, 0,
                 UploadProgressRange(plan.email.size(), plan.message.size(), reportLength));
    SendMessageW(progress_, PBM_SETSTEP, 1, 0);
    SendMessageW(progress_, PBM_SETPOS, 0, 0);

    job_ = std::make_unique<BugReportUploadJob>();
    BugReportUploadJob& job = *job_;
    const bool started = worker_.Start(hwnd(), [&job, plan = std::move(plan), server = ReportServerSetting()](
                                                   CWorker::Context& context) {
        RunBugReportUpload(context, job, plan, server);
    });
    if (!started) {
        job_.reset();
        FwMessageBox(hwnd(), L"The upload could not be started.");
        return;
    }
    EnableWindow(Control(kSendButton), FALSE);
}

void CBugReport::OnUploadLines() {
    if (!job_) return;
    const std::vector<BugReportUploadJob::Line> lines = job_->TakeLines();
    if (lines.empty()) return;
    HWND box = Control(kLogBox);
    for (const BugReportUploadJob::Line& line : lines) {
        log_ += line.text;
        const LONG end = LONG(GetWindowTextLengthW(box));
        CHARRANGE at{end + 1, end + 1};  // past the end: rich edit clamps it to the end
        SendMessageW(box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
        SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.text.c_str()));
        if (line.step) SendMessageW(progress_, PBM_STEPIT, 0, 0);
    }
    SendMessageW(box, WM_VSCROLL, SB_BOTTOM, 0);
}

void CBugReport::OnUploadDone() {
    OnUploadLines();
    worker_.Join();  // its last act was this message
    job_.reset();
    EnableWindow(Control(kSendButton), TRUE);
    SendMessageW(progress_, PBM_SETPOS, 100, 0);
    MessageBeep(MB_ICONINFORMATION);
    SetTimer(hwnd(), kHideProgressTimer, 1000, nullptr);
}

void CBugReport::StopUpload() {
    worker_.Stop();
    worker_.Join();
    job_.reset();
}

void CBugReport::OnDestroyForm() {
    KillTimer(hwnd(), kHideProgressTimer);
    StopUpload();
    // Lines and the end of an upload posted before it stopped are dropped with the window.
}

LRESULT CBugReport::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_TIMER:
        if (wp == kHideProgressTimer) {
            KillTimer(hwnd(), kHideProgressTimer);
            ::ShowWindow(progress_, SW_HIDE);
            return 0;
        }
        break;
    case WM_BUGREPORT_LINES:
        OnUploadLines();
        return 0;
    case WM_BUGREPORT_DONE:
        OnUploadDone();
        return 0;
    default:
        break;
    }
    return CFormView::WindowProc(msg, wp, lp);
}
