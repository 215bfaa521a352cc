// What the value and fill dialogs make of the typed text (the hex filters of
// their edits, the value's length limit) and the value dialog's title and
// description for each operation. Portable.
#pragma once

#include "operations.h"

#include <cstddef>
#include <string>
#include <string_view>

// An edit's text after a filter, with where the caret goes and whether the
// user hears a beep.
struct FilteredText {
    std::string text;
    size_t caret = 0;
    bool beep = false;
};

// The value edit: upper case; a "-" is kept only as the first character,
// every other character that is not a hex digit goes (with a beep); more
// than 16 characters are cut (with a beep); an empty field beeps.
FilteredText FilterValueText(std::string_view text, size_t caret);
constexpr size_t kValueTextLimit = 16;

// The fill edit: upper case, only hex digits stay (others go with a beep).
// The edit itself takes at most kFillTextLimit characters.
FilteredText FilterFillText(std::string_view text, size_t caret);
constexpr size_t kFillTextLimit = 255;

// How many characters the value may have on OK: 2, 4, 8 or 16 for bytes,
// words, dwords and qwords.
size_t OperationValueChars(unsigned unit);

struct ValueDialogText {
    const char* title;
    const char* description;
};
// The value dialog's title and description for Add, Xor, And and Or (the
// other codes take no typed value; they get Add's).
ValueDialogText ValueDialogTexts(OperationCode code);
