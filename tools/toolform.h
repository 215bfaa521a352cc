// What the split and unify forms share: a path box with its "Brawse" button
// on one row, the log box, and the action and "Cancel" buttons at the bottom.
#pragma once

#include "formview.h"

constexpr DWORD kToolEdit = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kToolButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kToolLog = WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT;

// The path box at height y takes the width but for the button's 120 pixels.
template <int y>
FormBox ToolPathBox(int cx, int) {
    return {20, y, cx - 120, 20};
}
template <int y>
FormBox ToolBrowseButton(int cx, int) {
    return {cx - 85, y, 70, 23};
}
// The log box from height y to `below` pixels above the bottom.
template <int y, int below>
FormBox ToolLogBox(int cx, int cy) {
    return {20, y, cx - 35, cy - y - below};
}
inline FormBox ToolActionButton(int cx, int cy) { return {cx - cx / 10 - 180, cy - 35, 80, 23}; }
inline FormBox ToolCancelButton(int cx, int cy) { return {cx - cx / 10 - 80, cy - 35, 80, 23}; }
