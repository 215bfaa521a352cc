// The information panel below the hex control of the file and drive editors:
// four group boxes ("page", "selection", "mouse", "interpretation"), nine
// labelled values and the four radix buttons 121 to 124.
#pragma once

#include "editortext.h"
#include "handles.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CInfoPanel {
public:
    static constexpr int kFirstRadixButton = 121;  // "bin", "oct", "dec", "hex"
    enum Value { PageOffset, PageSector, PageLength, SelStart, SelEnd, SelLength, MouseOffset, MouseWord, MouseDword };

    CInfoPanel() = default;
    ~CInfoPanel();
    CInfoPanel(const CInfoPanel&) = delete;
    CInfoPanel& operator=(const CInfoPanel&) = delete;

    // Creates the controls as children of `parent`; false when one cannot be made.
    [[nodiscard]] bool Create(HWND parent);
    // Places the controls for a client of w x h; the drive editor's groups
    // start 2 pixels (at 96 DPI) further right.
    void Layout(int w, int h, bool driveEditor);
    // The font for the window's DPI, given to every control (then Layout).
    void ApplyDpi();

    // "sector:" text for a top offset (the file editor shows "n\a").
    std::function<std::wstring(uint64_t top, PanelRadix radix)> sectorText;

    void OnScrolled(uint16_t pageBytes, uint64_t top);
    void OnSelection(const HexSelection& selection);
    void OnHover(uint64_t offset, uint16_t word, uint32_t dword);
    // A radix button was clicked: every value is written again from the last ones.
    void SetRadix(PanelRadix radix);
    PanelRadix radix() const { return radix_; }
    void CheckRadixButton() const;

    std::wstring Text(Value value) const;
    HWND Window(Value value) const { return values_[value]; }

private:
    void Show();
    void SetText(Value value, const std::wstring& text) const;

    CFontHandle font_;
    std::array<HWND, 4> groups_{};
    std::array<HWND, 9> labels_{};
    std::array<HWND, 9> values_{};
    std::array<HWND, 4> radios_{};
    PanelRadix radix_ = PanelRadix::Hex;
    // The last values, so that a change of radix needs nothing from the control.
    uint64_t top_ = 0;
    uint16_t pageBytes_ = 0;
    HexSelection selection_{};
    uint64_t hovered_ = 0;
    uint16_t word_ = 0;
    uint32_t dword_ = 0;
};
