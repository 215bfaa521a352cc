// The display-scale arithmetic alone (no windows.h), for portable layout
// code: a length written at 96 DPI at another DPI, rounded as MulDiv rounds.
#pragma once

constexpr int kBaseDpi = 96;

constexpr int ScaleToDpi(int length96, int dpi) {
    if (dpi <= 0) return length96;
    const long long product = static_cast<long long>(length96) * dpi;
    const long long half = kBaseDpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / kBaseDpi : -((-product + half) / kBaseDpi));
}

constexpr int UnscaleFromDpi(int length, int dpi) {
    if (dpi <= 0) return length;
    const long long product = static_cast<long long>(length) * kBaseDpi;
    const long long half = dpi / 2;
    return static_cast<int>(product >= 0 ? (product + half) / dpi : -((-product + half) / dpi));
}
