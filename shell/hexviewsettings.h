// View > Bytes per Row and View > Column Header: the choice kept in the
// profile and given to every hex control, open or opened later.
#pragma once

#include "cmdtarget.h"

#include <functional>
#include <vector>

class CProfile;

struct HexViewSettings {
    int bytesPerRow = 0;  // 0: fit to the window
    bool columnHeader = false;
};

// As stored ("Settings": "BytesPerRow" 0, 8, 16 or 32 and "ColumnHeader");
// another stored count reads as 0.
HexViewSettings LoadHexViewSettings(const CProfile& profile);

// Sends the settings to every hex control below a window.
void ApplyHexViewSettings(HWND top, const HexViewSettings& settings);

// The View menu's commands and their update handlers; frame gives the
// window whose hex controls follow a change.
struct ViewSettingCommand {
    UINT id;
    std::function<void()> run;
    std::function<void(CCmdUI&)> update;
};
std::vector<ViewSettingCommand> HexViewSettingCommands(std::function<HWND()> frame);
