// A host window for hex control tests: it records every notification the
// control sends or posts, reading the pointed-to values at once.
#pragma once

#include "hexctl.h"

#include <vector>

struct Notification {
    UINT message;
    HexSelection selection{};
    uint64_t offset = 0;      // HXN_SCROLLED top, HXN_HOVER offset, HXN_FOUND match
    uint16_t pageBytes = 0;   // HXN_SCROLLED
    uint8_t hoveredByte = 0;  // HXN_HOVER
    uint64_t count = 0;       // HXN_FOUND / HXN_SEARCHDONE after HXM_FINDNEXT
    WPARAM percent = 0;       // HXN_PROGRESS; HXN_MODIFIED its state
};

extern std::vector<Notification> g_notes;
// The answer the host gives to HXN_PROGRESS (nonzero cancels the search).
extern LRESULT g_progressAnswer;

// Registers the host class "KivTestHost" once.
void RegisterHostClass();
