// Saving the edited data of a hex control: files (a new file and an atomic
// replace, or in place), drives and partitions (whole changed sectors) and
// process memory. Each function shows its own message boxes (owner = the
// given window, the system's text for every failure) and returns true only
// when everything was written.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Writes the control's edited data to `path` (its own file for Save, or a new
// name for Save As): a new file in the same folder, then an atomic replace
// that moves the original aside first, so that the original stays whole if
// anything fails. In place only when `path` is the file the control has
// open, the size is unchanged and every changed range is held in memory (then
// only those ranges are written, after HexPreserveSourceBytes, and put back
// if the write fails). On success the control reopens `path` keeping the
// selection and the top offset, and reports unmodified.
bool SaveFile(HWND owner, HWND hex, const std::wstring& path);
// Drive or partition: asks a confirmation naming `deviceName` (No writes
// nothing and returns false); a logical volume ("\\.\X:") is locked and
// dismounted first (refused with a message when the lock fails); writes only
// the changed sectors as whole sectors, after HexPreserveSourceBytes for
// them; reopens the control keeping selection and top.
bool SaveDevice(HWND owner, HWND hex, const std::wstring& devicePath, const std::wstring& deviceName);
// Process memory: WriteProcessMemory of the changed ranges at base + offset
// (a page that is not writable is made writable for the write and
// restored); every failed range is reported; then the control is reopened
// with a fresh copy of [base, base + size) keeping selection and top.
bool SaveProcessMemory(HWND owner, HWND hex, DWORD pid, uint64_t base, uint64_t size);
// The whole edited data, or [offset, offset + count) of it, to a new file
// written safely as SaveFile does; the control is unchanged.
bool SaveDataAs(HWND owner, HWND hex, const std::wstring& newPath, uint64_t offset = 0, uint64_t count = UINT64_MAX);
// The standard Save As dialog (overwrite prompt on); empty on Cancel.
std::wstring AskSaveAsPath(HWND owner, const std::wstring& suggested);

// Test seam: once `afterBytes` bytes of a save were written, the next writes
// fail with `error` (afterBytes 0: the new file cannot even be created).
// Stays until called again; error 0 turns it off.
void SetSaveWriteFaultForTests(uint64_t afterBytes, DWORD error);
