// The dialogs' hex filters and texts.
#include "operationinput.h"

#include "numberfield.h"

namespace {

// Cleans the text of the value and fill edits as it is typed and supplies the value dialog's
// limits and wording. Both public filters go through the Filter template with their own rule for
// which characters stay; the value filter then adds a length cut and a beep for an empty field.
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Keeps the characters `keep` accepts (by position in the result), moving the
// caret back over those that went before it.
template <typename Keep>
FilteredText Filter(std::string_view text, size_t caret, Keep keep) {
    FilteredText out;
    out.caret = caret;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = Upper(text[i]);
        // The rule sees the upper-cased character and its place in the result, not in the input.
        // With the value rule, "G-5" loses the G, so the "-" lands at place 0 and stays.
        if (keep(c, out.text.size())) {
            out.text.push_back(c);
        } else {
            out.beep = true;
            // Only characters dropped before the caret move it: "1G2" with the caret at 2 becomes
            // "12" with the caret at 1.
            if (i < caret) --out.caret;
        }
    }
    if (out.caret > out.text.size()) out.caret = out.text.size();
    return out;
}

}  // namespace

FilteredText FilterValueText(std::string_view text, size_t caret) {
    // The "-" that negates the value is typed too, in front.
    FilteredText out = Filter(text, caret, [](char c, size_t at) { return IsHexDigit(c) || (c == '-' && at == 0); });
    // A "-" counts towards the limit, leaving room for 15 digits after it.
    if (out.text.size() > kValueTextLimit) {
        out.text.resize(kValueTextLimit);
        if (out.caret > kValueTextLimit) out.caret = kValueTextLimit;
        out.beep = true;
    }
    if (out.text.empty()) out.beep = true;
    return out;
}

FilteredText FilterFillText(std::string_view text, size_t caret) {
    return Filter(text, caret, [](char c, size_t) { return IsHexDigit(c); });
}

// The sign takes one of these characters too, so a byte's "-5" fits and "-10" does not.
size_t OperationValueChars(unsigned unit) { return unit >= 8 ? 16 : unit >= 4 ? 8 : unit >= 2 ? 4 : 2; }

ValueDialogText ValueDialogTexts(OperationCode code) {
    switch (code) {
    case OperationCode::Xor:
        return {"Apply XOR operation", "Apply exclusive OR (XOR) operation"};
    case OperationCode::And:
        return {"AND ( & ) operation",
                "The AND ( && ) operation will be done. Enter the value to use for this operation."};
    case OperationCode::Or:
        return {"OR ( | ) operation", "The OR ( | ) operation will be done. Enter the value to use for this operation."};
    default:
        return {"Add the selected values to..", "Add the selected range of data and the hex value below:"};
    }
}
