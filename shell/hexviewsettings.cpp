// The bytes-per-row and column-header settings and their View menu commands.
#include "hexviewsettings.h"

#include "app.h"
#include "hexctl.h"
#include "profile.h"
#include "resource.h"

#include <iterator>

namespace {

// Keeps two display settings in the profile and carries them to the hex controls. The profile is
// the single place they are held: commands and check marks load them afresh each time. A command
// loads both, edits one, stores both and then applies them to the hex controls below the frame.
constexpr wchar_t kSection[] = L"Settings";
constexpr wchar_t kBytesPerRow[] = L"BytesPerRow";
constexpr wchar_t kColumnHeader[] = L"ColumnHeader";

// Also the list of accepted values: a stored number that is not here is ignored on loading.
constexpr struct {
    UINT id;
    int bytes;
} kRowChoices[] = {{ID_VIEW_ROW_FIT, 0}, {ID_VIEW_ROW_8, 8}, {ID_VIEW_ROW_16, 16}, {ID_VIEW_ROW_32, 32}};

BOOL CALLBACK ApplyToChild(HWND child, LPARAM lp) {
    wchar_t name[32] = {};
    // Called for descendants at every depth, most of them other controls. Window class names
    // ignore case, hence lstrcmpiW. Returning TRUE keeps the enumeration going; FALSE would end
    // it.
    if (!GetClassNameW(child, name, int(std::size(name))) || lstrcmpiW(name, kHexClassName) != 0) return TRUE;
    const auto& settings = *reinterpret_cast<const HexViewSettings*>(lp);
    SendMessageW(child, HXM_SETLINEBYTES, 0, settings.bytesPerRow);
    SendMessageW(child, HXM_SETHEADER, 0, settings.columnHeader ? 1 : 0);
    return TRUE;
}

void Store(const HexViewSettings& settings, HWND frame) {
    const CProfile& profile = CFwApp::Get()->Profile();
    LONG status = profile.WriteInt(kSection, kBytesPerRow, uint32_t(settings.bytesPerRow));
    // The second value is written only after the first succeeded, so at most one message appears.
    if (status == ERROR_SUCCESS) status = profile.WriteInt(kSection, kColumnHeader, settings.columnHeader ? 1 : 0);
    if (status != ERROR_SUCCESS) FwMessageBox(frame, SystemErrorText(DWORD(status)));
}

}  // namespace

HexViewSettings LoadHexViewSettings(const CProfile& profile) {
    HexViewSettings settings;
    const int bytes = int(profile.GetInt(kSection, kBytesPerRow, 0));
    for (const auto& choice : kRowChoices)
        if (choice.bytes == bytes) settings.bytesPerRow = bytes;
    settings.columnHeader = profile.GetInt(kSection, kColumnHeader, 0) != 0;
    return settings;
}

void ApplyHexViewSettings(HWND top, const HexViewSettings& settings) {
    // The enumeration finishes before this returns, so passing the address of the caller's
    // settings is enough.
    if (top) EnumChildWindows(top, &ApplyToChild, reinterpret_cast<LPARAM>(&settings));
}

std::vector<ViewSettingCommand> HexViewSettingCommands(std::function<HWND()> frame) {
    // Turns an edit of the settings into a complete menu command. Loading first keeps the setting
    // that the edit does not touch. The frame is a function because its window is asked for when
    // the command runs, not when the list is built.
    auto change = [frame](auto edit) {
        return [frame, edit] {
            HexViewSettings settings = LoadHexViewSettings(CFwApp::Get()->Profile());
            edit(settings);
            Store(settings, frame());
            // Runs even after a failed store, so the windows change although the profile may not
            // have.
            ApplyHexViewSettings(frame(), settings);
        };
    };
    std::vector<ViewSettingCommand> commands;
    for (const auto& choice : kRowChoices) {
        const int bytes = choice.bytes;
        commands.push_back({choice.id, change([bytes](HexViewSettings& s) { s.bytesPerRow = bytes; }),
                            [bytes](CCmdUI& ui) {
                                ui.Enable();
                                // Compares with the loaded value, so exactly one row choice is
                                // checked if that value is one of the four.
                                ui.SetCheck(LoadHexViewSettings(CFwApp::Get()->Profile()).bytesPerRow == bytes);
                            }});
    }
    // A toggle: the edit inverts the value just loaded, so it needs no state of its own.
    commands.push_back({ID_VIEW_COLUMN_HEADER, change([](HexViewSettings& s) { s.columnHeader = !s.columnHeader; }),
                        [](CCmdUI& ui) {
                            ui.Enable();
                            ui.SetCheck(LoadHexViewSettings(CFwApp::Get()->Profile()).columnHeader);
                        }});
    return commands;
}
