// Writes a window's picture as a PNG (stored deflate blocks: no compression
// library needed), so tests can leave screenshots as artifacts.
#pragma once

#include <windows.h>

#include <string>

// Captures the window's client area (or the whole window with its frame and
// caption) and writes it to path; false on failure.
bool SaveWindowPng(HWND hwnd, const std::wstring& path, bool wholeWindow = false);
// Writes w x h pixels, 4 bytes each in blue, green, red, unused order, top
// row first (a 32-bit top-down DIB's bits); false on failure.
bool SavePixelsPng(const void* bgra, int w, int h, const std::wstring& path);

// Where a test leaves a picture: the "artifacts" folder beside the test
// program (in the build folder, whatever the current directory), made on
// first use.
std::wstring ArtifactPath(const std::wstring& name);
