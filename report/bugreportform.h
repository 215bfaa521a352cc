// The bug report view's rules without its window: where its controls go, the
// checks before sending, the progress range of an upload and its texts.
// Portable.
#pragma once

#include <cstddef>

struct FormRect {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool operator==(const FormRect&) const = default;
};

// The controls for a client area of cx by cy pixels (integer divisions).
struct BugReportLayout {
    FormRect email, message, report, log;
    FormRect progress;
    FormRect send, cancel, rebuild, clean;
    // The two painted texts, as left, top, right, bottom.
    int noticeLeft, noticeTop, noticeRight, noticeBottom;
    int promptLeft, promptTop, promptRight, promptBottom;
};
BugReportLayout LayOutBugReport(int cx, int cy);

// What "Send" says about the e-mail address and the message (lengths in characters).
enum class SendCheck { Ok, EmailTooShort, MessageTooShort, MessageTooLong };
SendCheck CheckSendTexts(size_t emailLength, size_t messageLength);
// The message box text of a refusal (nullptr for Ok).
const wchar_t* SendCheckText(SendCheck check);

// A report shorter than this is built again before it is sent.
constexpr size_t kMinReportLength = 50;

// The upper end of the upload's progress range: one step per 1300
// characters of the escaped texts plus four.
int UploadProgressRange(size_t emailLength, size_t messageLength, size_t reportLength);

// The texts of a new view.
constexpr const wchar_t* kPlaceholderEmail = L"name@example.com";
constexpr const wchar_t* kInitialMessage = L"Hello! An error occur when I ...";
constexpr const wchar_t* kToolMissingText = L"The bug-report tool is not installed.\nTo fix the problen reinstall the program.";
