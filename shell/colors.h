// The editor's colour table: 19 COLORREF values (0x00BBGGRR) in the order the
// hex control expects, their registry names and their start-up defaults.
#pragma once

#include "hexcolors.h"

#include <array>
#include <cstdint>

// The control's table, then the application's own entries.
constexpr int kClrChangedText = kHexColorCount;  // changed bytes' text
constexpr int kClrDifferentText = kHexColorCount + 1;  // differing bytes' text (the compare view)
constexpr int kColorTableSize = kHexColorCount + 2;
using ColorTable = std::array<uint32_t, kColorTableSize>;
using SystemColors = HexSystemColors;

// Entries 0..17 are settings; kClrInsertCaret is fixed.
constexpr int kStoredColors = kClrInsertCaret;
// The insert-mode caret background the application gives every control.
constexpr uint32_t kInsertCaretColor = 0x3A8276;
constexpr uint32_t kChangedTextColor = 0x0000FF;
constexpr uint32_t kDifferentTextColor = 0xC000C0;

// Registry value names (section "settings") of entries 0..17.
extern const wchar_t* const kColorValueNames[kStoredColors];
// The changed bytes' text colour, stored beside them.
extern const wchar_t* const kChangedTextValueName;
extern const wchar_t* const kDifferentTextValueName;

ColorTable ToColorTable(const HexColors& colors);

// The defaults used when a value is not stored: the control's defaults, with
// the active colours of the hex and character areas following the system
// (the highlight lightened, the window text) and the application's own
// insert-mode caret colour.
ColorTable DefaultColorTable(const SystemColors& system);
