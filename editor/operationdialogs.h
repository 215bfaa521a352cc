// The value dialog of the operations that take a typed value (template 171)
// and the fill dialog of "&Fill With Values" (template 170).
#pragma once

#include "dialog.h"
#include "operations.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class COperationValueDlg : public CDialog {
public:
    // unit: 1, 2, 4 or 8 bytes; code: Add, Xor, And or Or (title and text).
    COperationValueDlg(HWND parent, unsigned unit, OperationCode code);
    // After OK: the value for the operation (the typed hex number, its sign applied).
    uint64_t value() const { return value_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    unsigned unit_;
    OperationCode code_;
    uint64_t value_ = 0;
    bool filtering_ = false;
};

class CFillDlg : public CDialog {
public:
    // draw: the random generator for "Fill with random values", seeded when
    // OK is pressed (the program's: the C runtime's rand after srand(time)).
    explicit CFillDlg(HWND parent, std::function<int()> draw = {});
    // After OK: the pattern to repeat over the selection (never empty).
    const std::vector<uint8_t>& pattern() const { return pattern_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    std::function<int()> draw_;
    std::vector<uint8_t> pattern_;
    bool filtering_ = false;
};
