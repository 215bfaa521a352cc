// Caret, selection and scrolling rules of the hex control, apart from its
// window: the state, a key or mouse gesture and the modifiers go in; the new
// state and what the window must carry out come out. Portable.
#pragma once

#include "hexdefs.h"
#include "hexlayout.h"

#include <cstdint>

// Everything the rules read; they change the selection, the active area,
// the top line and the gesture flag.
struct HexNavState {
    HexSelection selection{};
    int activeArea = 0;         // 0 none, 1 hex area, 2 character area
    HexLayout layout;           // bytes per line, rows, line count, top line
    uint64_t size = 0;          // bytes of data
    bool open = false;          // a source is open
    bool shiftGesture = false;  // a selection by shifted keys is under way
    int cellWidth = 8;          // pixels of a character cell
    int cellHeight = 16;
    int clientHeight = 0;       // pixels; a drag near an edge scrolls
};

// What the window carries out after a rule, in this order. When the edit
// fails, the window keeps its old state and carries out nothing else.
struct HexNavActions {
    uint64_t zeroOffset = 0;  // overwrite zeroCount bytes from zeroOffset with zeros
    uint64_t zeroCount = 0;
    bool scrolled = false;    // the top line changed: set the scroll box
    bool repaint = false;     // repaint the page
    int scrollNotes = 0;      // post HXN_SCROLLED this many times (one per scroll-bar step)
    bool hover = false;       // send HXN_HOVER for hoverOffset
    uint64_t hoverOffset = 0;
    bool selectionChanged = false;  // post HXN_SELCHANGED
};

enum class HexNavKey { Left, Right, Up, Down, PageUp, PageDown, Home, End, Delete, Backspace };

// A key pressed. Nothing happens without a source or with Ctrl held (Ctrl
// combinations belong to the host). With Shift the moving end of a selection
// moves; Delete and Backspace work the same with or without Shift.
HexNavActions HexNavKeyDown(HexNavState& state, HexNavKey key, bool shift, bool ctrl);

// Shift released: ends a selection made with shifted keys, as a button release at its end.
HexNavActions HexNavShiftUp(HexNavState& state);

// The caret one digit (hex area) or one byte to the right, never past the
// append position; the view follows it. Used by the Right key and by typing.
HexNavActions HexNavCaretRight(HexNavState& state);

// The left button pressed, the pointer moved, the button released; points
// in pixels of the client area.
HexNavActions HexNavButtonDown(HexNavState& state, int x, int y);
HexNavActions HexNavMouseMove(HexNavState& state, int x, int y, bool leftButton);
HexNavActions HexNavButtonUp(HexNavState& state, int x, int y);

// A wheel turn: up three lines for a positive delta, else down three lines.
HexNavActions HexNavWheel(HexNavState& state, int delta);

// A scroll bar action (numbered as HexScroll) with the bar's thumb position,
// maximum and page, as ScrolledTop takes them.
HexNavActions HexNavScroll(HexNavState& state, int action, uint64_t trackPos, uint64_t trackMax,
                           uint64_t trackPage);
