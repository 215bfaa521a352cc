// Writes a window's picture as a PNG (stored deflate blocks: no compression
// library needed), so tests can leave screenshots as artifacts.
#pragma once

#include <windows.h>

#include <string>

// Captures the window's client area and writes it to path; false on failure.
bool SaveWindowPng(HWND hwnd, const std::wstring& path);
