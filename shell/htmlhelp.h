// The HTML Help viewer, loaded on first use: Help Topics and the context help
// of the editor's dialogs show their pages through it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

using HtmlHelpEntry = HWND(WINAPI*)(HWND owner, LPCWSTR file, UINT command, DWORD_PTR data);

// The viewer's wide entry (HtmlHelpW) from the library registered for the
// HTML Help control, else from "hhctrl.ocx". A failure is remembered:
// nullptr then and at every later call, without a new attempt.
HtmlHelpEntry LoadHtmlHelp();

// Calls the viewer; nothing happens when it cannot be loaded.
void ShowHtmlHelp(HWND owner, const std::wstring& file, UINT command, DWORD_PTR data);

// Tests see the call instead of the viewer, with the entry that was loaded.
using HtmlHelpHook =
    std::function<void(HtmlHelpEntry entry, HWND owner, const std::wstring& file, UINT command, DWORD_PTR data)>;
void SetHtmlHelpHook(HtmlHelpHook hook);
