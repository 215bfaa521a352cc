// The default colours of the hex control and the one formula that derives the
// selection and active shades from the system highlight colour. The control
// and the application both take their defaults from here. Portable.
#pragma once

#include "hexdefs.h"

#include <cstdint>

// The system colours the defaults follow, as 0x00BBGGRR.
struct HexSystemColors {
    uint32_t highlight;
    uint32_t highlightText;
    uint32_t window;
    uint32_t windowText;
};

// Each 8-bit component c alone, in double precision, truncated toward zero.
uint32_t HexDarkenColor(uint32_t color);   // c - c * 0.3
uint32_t HexLightenColor(uint32_t color);  // (255 - c) * 0.8 + c

// The control's colours until its host sends a block; also the table the
// Customize Colors dialog's "Use Defaults" sets.
HexColors HexDefaultColors(const HexSystemColors& system);
