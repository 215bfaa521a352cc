// The About box: program icon, name, version and build, and a sound.
#pragma once

#include "dialog.h"

#include <string>

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(HWND parent);
    // "version 1.26   build: 57"
    static std::wstring VersionLine();

protected:
    bool OnInitDialog() override;
};
