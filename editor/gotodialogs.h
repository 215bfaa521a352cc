// The dialogs of Go To Offset, Select Data, Go To Sector, Select Sectors, and
// the Move Data dialog of Move To and Exchange. Each checks what was typed on
// OK, shows the refusal's message and stays open, or ends with the result.
#pragma once

#include "editordialog.h"
#include "gotocalc.h"
#include "operations.h"

#include <functional>
#include <string>

class CGoToOffsetDialog : public CEditorDialog {
public:
    CGoToOffsetDialog(HWND parent, uint64_t size, uint64_t top);
    // After IDOK: the byte to select and scroll to.
    const GotoOutcome& outcome() const { return outcome_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    uint64_t size_, top_;
    GotoOutcome outcome_;
};

class CSelectDataDialog : public CEditorDialog {
public:
    CSelectDataDialog(HWND parent, uint64_t size, uint64_t top);
    const GotoOutcome& outcome() const { return outcome_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    uint64_t size_, top_;
    GotoOutcome outcome_;
};

// What the sector dialogs know of the drive.
struct SectorDialogData {
    SectorUnits units;
    bool physicalOffered = false;
    uint64_t size = 0;
    uint64_t top = 0;
    uint64_t selectionStart = 0;  // Select Sectors: the selection's first and last byte
    uint64_t selectionEnd = 0;
};

// The sector dialogs' shared part: the "Logical"/"Phisical" radios enable
// their own fields and labels only; without physical addressing "Phisical"
// and its fields stay disabled.
class CSectorDialog : public CEditorDialog {
public:
    // The edits of one address: the logical sector and cylinder, track, sector.
    struct Fields {
        int logical, cylinder, track, sector;
    };

protected:
    CSectorDialog(UINT templateId, HWND parent, SectorDialogData data) : CEditorDialog(templateId, parent), data_(data) {}

    void InitAddressing(std::vector<Fields> groups, std::vector<int> logicalLabels, std::vector<int> physicalLabels);
    void ShowAddress(const Fields& fields, uint64_t offset);
    SectorInput ReadAddress(const Fields& fields) const;
    bool OnCommand(UINT id, UINT code, HWND control) override;

    SectorDialogData data_;
    GotoOutcome outcome_;

private:
    void ChooseAddressing(bool physical);

    std::vector<Fields> groups_;
    std::vector<int> logicalLabels_, physicalLabels_;
};

class CGoToSectorDialog : public CSectorDialog {
public:
    CGoToSectorDialog(HWND parent, SectorDialogData data);
    const GotoOutcome& outcome() const { return outcome_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

class CSelectSectorsDialog : public CSectorDialog {
public:
    CSelectSectorsDialog(HWND parent, SectorDialogData data);
    const GotoOutcome& outcome() const { return outcome_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// "Move Data" (Move To) or "Exchange Binary Data" (Exchange): one offset.
// plan answers what the typed offset gives; OffsetNotValid keeps the dialog
// open with its message, anything else ends it.
class CMoveDataDialog : public CEditorDialog {
public:
    using Planner = std::function<OperationStatus(FieldNumber offset)>;
    CMoveDataDialog(HWND parent, bool exchange, Planner plan);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    bool exchange_;
    Planner plan_;
};

// Sets a dialog's title-bar icon from the program's resources.
void SetDialogIcon(HWND dialog, UINT iconId);
