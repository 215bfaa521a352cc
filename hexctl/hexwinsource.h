// Files and devices as sources of the control, each through one handle held
// for the source's life.
#pragma once

#include "hexsource.h"

#include <windows.h>

#include <string>

// Opens a path as the control opens its source: a device ("\\.\...", image
// drives included) with its geometry and size, or a file (created empty when
// it does not exist). 0 or the system error code.
// Every source opened here is registered (by weak reference) for
// HexPreserveSourceBytes (hexctl.h).
[[nodiscard]] DWORD OpenPathSource(const std::wstring& path, HexSourceRef& source);
// True when `source` was opened here and reads the file or device that
// `path` names now (file identity; image drives resolved to their images).
bool SourceReadsPath(const CHexSource& source, const std::wstring& path);
