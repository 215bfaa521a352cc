// The hex edit control "drux_hex": class registration (the records and the
// message numbers join this header as the control grows).
#pragma once

#include <windows.h>

// Registers "drux_hex" once per process for platform code 1, 2 or 4; any
// other code registers nothing and returns 0. Returns 0 on success (also when
// already registered), else the system error code.
DWORD HexRegisterClass(DWORD platform);
// Unregisters the class and frees what the registration created.
void HexUnregisterClass();
LRESULT CALLBACK HexWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

constexpr wchar_t kHexClassName[] = L"drux_hex";
