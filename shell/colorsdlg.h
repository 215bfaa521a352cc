// Customize Colors: edits the application's colour table in place, with a
// sample picture whose columns can be clicked, and stores it on OK.
#pragma once

#include "colors.h"
#include "dialog.h"

class CColorsDlg : public CDialog {
public:
    // Works on `colors` directly: a colour chosen with "Change" is in the
    // table at once, whether the dialog ends with OK or Cancel.
    CColorsDlg(ColorTable& colors, HWND parent);

    // The swatch that shows the selected entry's colour, in client pixels.
    RECT SwatchRect() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void PlaceControls();
    int SelectedTableIndex() const;
    void Select(int position);
    void OnChange();
    void OnUseDefaults();
    void OnPaint();

    ColorTable& colors_;
};
