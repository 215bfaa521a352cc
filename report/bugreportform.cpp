// Layout arithmetic and send checks of the bug report view.
#include "bugreportform.h"

#include "uploadpackets.h"

// Places the form's controls by plain arithmetic on the client size, and holds the text length
// rules of a send, their refusal texts and the upper end of the progress range, with no state
// between calls.
BugReportLayout LayOutBugReport(int cx, int cy) {
    BugReportLayout l{};
    const int width = cx - 20;
    l.email = {10, 40, width, cy * 5 / 100};
    // The extra 16 pixels above this box make room for the painted prompt: at cy 400 the e-mail
    // box ends at 60, the prompt starts at 61 and this box at 76.
    l.message = {10, cy * 5 / 100 + 56, width, cy * 18 / 100};
    l.report = {10, cy * 23 / 100 + 59, width, cy * 38 / 100};
    l.log = {10, cy * 61 / 100 + 62, width, cy * 12 / 100};
    l.progress = {10, cy - 22, cx - 340, 14};
    const int y = cy - 25;
    l.cancel = {cx - 80, y, 70, 21};
    l.send = {cx - 160, y, 70, 21};
    l.rebuild = {cx - 240, y, 70, 21};
    l.clean = {cx - 320, y, 70, 21};
    l.noticeLeft = 15;
    l.noticeTop = 8;
    l.noticeRight = cx - 20;
    l.noticeBottom = 35;
    l.promptLeft = 15;
    l.promptTop = cy * 5 / 100 + 41;
    l.promptRight = cx - 20;
    l.promptBottom = cy;
    return l;
}

SendCheck CheckSendTexts(size_t emailLength, size_t messageLength) {
    if (emailLength < 8) return SendCheck::EmailTooShort;
    if (messageLength < 8) return SendCheck::MessageTooShort;
    // Exactly 1024 characters still pass.
    if (messageLength > 1024) return SendCheck::MessageTooLong;
    return SendCheck::Ok;
}

const wchar_t* SendCheckText(SendCheck check) {
    switch (check) {
    case SendCheck::EmailTooShort: return L"Please enter a valid email.";
    case SendCheck::MessageTooShort: return L"What abvout the message?";
    case SendCheck::MessageTooLong: return L"The message should be up to 1024 characters";
    case SendCheck::Ok: break;
    }
    return nullptr;
}

int UploadProgressRange(size_t emailLength, size_t messageLength, size_t reportLength) {
    // The lengths are summed before dividing, so 20, 600 and 3000 give 3620 / 1300 + 4 = 6.
    return int((emailLength + messageLength + reportLength) / kReportPieceSize + 4);
}
