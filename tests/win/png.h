// Writes a window's picture as a PNG (stored deflate blocks: no compression
// library needed), so tests can leave screenshots as artifacts.
#pragma once

#include <windows.h>

#include <string>

// Captures the window's client area (or the whole window with its frame and
// caption) and writes it to path; false on failure.
bool SaveWindowPng(HWND hwnd, const std::wstring& path, bool wholeWindow = false);
