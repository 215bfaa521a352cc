// The go-to, selection and Move Data dialogs: their opening state, the
// addressing radios of the sector dialogs, and the checks on OK.
#include "gotodialogs.h"

#include "app.h"
#include "gotoids.h"

namespace {

// Widens byte by byte, without a code page. The unsigned char cast keeps bytes above 127 from
// being sign-extended where char is signed. text must be a terminated string, not null.
std::wstring Wide(const char* text) {
    std::wstring wide;
    for (const char* c = text; *c; ++c) wide.push_back(wchar_t(static_cast<unsigned char>(*c)));
    return wide;
}

void Refuse(HWND dialog, const char* message) { FwMessageBox(dialog, Wide(message)); }

// Bytes is the fallback rather than a test of its own, so the multiplier is never 0 even if no
// radio is checked.
unsigned ChosenUnit(HWND dialog) {
    if (IsDlgButtonChecked(dialog, IDC_UNIT_WORDS) == BST_CHECKED) return 2;
    if (IsDlgButtonChecked(dialog, IDC_UNIT_DWORDS) == BST_CHECKED) return 4;
    if (IsDlgButtonChecked(dialog, IDC_UNIT_QWORDS) == BST_CHECKED) return 8;
    return 1;
}

const std::vector<std::pair<int, UINT>> kUnitHelp = {
    {IDC_UNIT_BYTES, IDS_HELP_BYTES},
    {IDC_UNIT_WORDS, IDS_HELP_WORDS},
    {IDC_UNIT_DWORDS, IDS_HELP_DWORDS},
    {IDC_UNIT_QWORDS, IDS_HELP_QWORDS},
};

// a is taken by value, so a dialog can pass its own entries as a braced list and get them back
// with the shared table b appended.
std::vector<std::pair<int, UINT>> Joined(std::vector<std::pair<int, UINT>> a, const std::vector<std::pair<int, UINT>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Sends two sizes, since Windows keeps a large and a small icon for each window. LR_SHARED leaves
// the handles to the system, so nothing here destroys them.
void SetDialogIcon(HWND dialog, UINT iconId) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    auto load = [&](int metricX, int metricY) {
        return reinterpret_cast<LPARAM>(LoadImageW(instance, MAKEINTRESOURCEW(iconId), IMAGE_ICON,
                                                   GetSystemMetrics(metricX), GetSystemMetrics(metricY), LR_SHARED));
    };
    SendMessageW(dialog, WM_SETICON, ICON_BIG, load(SM_CXICON, SM_CYICON));
    SendMessageW(dialog, WM_SETICON, ICON_SMALL, load(SM_CXSMICON, SM_CYSMICON));
}

// ---- Go To Offset

CGoToOffsetDialog::CGoToOffsetDialog(HWND parent, uint64_t size, uint64_t top)
    : CEditorDialog(IDD_GOTO_OFFSET, parent), size_(size), top_(top) {}

bool CGoToOffsetDialog::OnInitDialog() {
    CEditorDialog::OnInitDialog();
    SetDialogIcon(hwnd(), IDI_GOTO_OFFSET);
    // Hex is cut to 16 digits by the typing rule; the edit takes 32 characters.
    SetNumberFields({IDC_GOTO_VALUE}, 16, 32);
    SetHelpTexts(Joined({{IDC_ORIGIN_BEGINNING, IDS_HELP_BEGINNING},
                         {IDC_ORIGIN_END, IDS_HELP_END},
                         {IDC_ORIGIN_DOWN, IDS_HELP_DOWN_FROM_TOP},
                         {IDC_ORIGIN_UP, IDS_HELP_UP_FROM_TOP},
                         {IDC_SYSTEM_HEX, IDS_HELP_OFFSET_HEX},
                         {IDC_SYSTEM_DECIMAL, IDS_HELP_OFFSET_DECIMAL}},
                        kUnitHelp));
    SetSystem(NumberSystem::Hex, false);
    SetChecked(IDC_ORIGIN_BEGINNING, true);
    SetChecked(IDC_UNIT_BYTES, true);
    return true;
}

void CGoToOffsetDialog::OnOK() {
    // Beginning stands unless another origin radio is checked.
    GotoOrigin origin = GotoOrigin::Beginning;
    if (Checked(IDC_ORIGIN_END)) origin = GotoOrigin::End;
    if (Checked(IDC_ORIGIN_DOWN)) origin = GotoOrigin::DownFromTop;
    if (Checked(IDC_ORIGIN_UP)) origin = GotoOrigin::UpFromTop;
    // Works with the size and top given at construction; they are not read again while the dialog
    // is open. The outcome is stored before EndDialog, so the caller finds it once DoModal
    // returns. After a refusal it holds that refusal until the next OK, which is why callers look
    // at it only on IDOK.
    outcome_ = GoToOffset(ReadNumber(IDC_GOTO_VALUE), ChosenUnit(hwnd()), origin, size_, top_);
    if (outcome_.ok()) {
        EndDialog(IDOK);
        return;
    }
    Refuse(hwnd(), GotoMessageText(outcome_.message));
    // Only a zero value asks for this; after the other refusals the typed text stays to be
    // corrected.
    if (outcome_.clearField) SetItemText(IDC_GOTO_VALUE, "");
}

// ---- Select Data

CSelectDataDialog::CSelectDataDialog(HWND parent, uint64_t size, uint64_t top)
    : CEditorDialog(IDD_SELECT_DATA, parent), size_(size), top_(top) {}

bool CSelectDataDialog::OnInitDialog() {
    CEditorDialog::OnInitDialog();
    SetDialogIcon(hwnd(), IDI_SELECT);
    SetNumberFields({IDC_SELECT_FROM, IDC_SELECT_TO});
    SetHelpTexts(Joined({{IDC_SYSTEM_HEX, IDS_HELP_RANGE_HEX}, {IDC_SYSTEM_DECIMAL, IDS_HELP_RANGE_DECIMAL}}, kUnitHelp));
    SetSystem(NumberSystem::Hex, false);
    SetChecked(IDC_UNIT_BYTES, true);
    // The fields open as the range from the first shown byte to the end of the data. To is
    // exclusive, so size_ is the right value: top 0x200 and size 0x1000 select 0x200 to 0xFFF in
    // bytes.
    WriteNumber(IDC_SELECT_FROM, top_);
    WriteNumber(IDC_SELECT_TO, size_);
    return true;
}

void CSelectDataDialog::OnOK() {
    outcome_ = SelectData(ReadNumber(IDC_SELECT_FROM), ReadNumber(IDC_SELECT_TO), ChosenUnit(hwnd()), size_);
    if (outcome_.ok()) {
        EndDialog(IDOK);
        return;
    }
    Refuse(hwnd(), GotoMessageText(outcome_.message));
    // To keeps its text whichever of the two numbers was refused.
    if (outcome_.clearField) SetItemText(IDC_SELECT_FROM, "");
}

// ---- the sector dialogs

void CSectorDialog::InitAddressing(std::vector<Fields> groups, std::vector<int> logicalLabels,
                                   std::vector<int> physicalLabels) {
    // Called from the derived OnInitDialog, before ShowAddress fills the edits. The groups and
    // labels must be stored first, because ChooseAddressing below walks them.
    groups_ = std::move(groups);
    logicalLabels_ = std::move(logicalLabels);
    physicalLabels_ = std::move(physicalLabels);
    std::vector<int> numbers;
    // Flattens the groups into one id list: four edits for Go To Sector, eight for Select Sectors.
    for (const Fields& f : groups_) numbers.insert(numbers.end(), {f.logical, f.cylinder, f.track, f.sector});
    SetNumberFields(std::move(numbers));
    SetSystem(NumberSystem::Hex, false);
    // Physical addressing is the opening choice wherever it is offered.
    ChooseAddressing(data_.physicalOffered);
    // ChooseAddressing checks the radios but does not enable or disable them, so the physical one
    // is turned off here.
    if (!data_.physicalOffered) EnableItem(IDC_ADDRESS_PHYSICAL, false);
}

// Switches all groups together, so From and To always share one addressing. The edits that are
// turned off keep their numbers; nothing is converted between the two forms here.
void CSectorDialog::ChooseAddressing(bool physical) {
    SetChecked(IDC_ADDRESS_LOGICAL, !physical);
    SetChecked(IDC_ADDRESS_PHYSICAL, physical);
    for (const Fields& f : groups_) {
        EnableItem(f.logical, !physical);
        for (int id : {f.cylinder, f.track, f.sector}) EnableItem(id, physical);
    }
    for (int id : logicalLabels_) EnableItem(id, !physical);
    for (int id : physicalLabels_) EnableItem(id, physical);
}

// Fills both forms of the same address, so either radio starts from the same sector. An offset
// inside a sector shows the sector holding it: with 512 bytes, offset 1000 is logical sector 1.
void CSectorDialog::ShowAddress(const Fields& fields, uint64_t offset) {
    WriteNumber(fields.logical, LogicalSectorOf(offset, data_.units));
    if (!data_.physicalOffered) return;
    const PhysicalAddress address = PhysicalOf(offset, data_.units);
    WriteNumber(fields.cylinder, address.cylinder);
    WriteNumber(fields.track, address.track);
    WriteNumber(fields.sector, address.sector);
}

// Reads all four edits, disabled ones included. SectorOffset uses only those that the physical
// flag selects, so leftovers in the others do no harm.
SectorInput CSectorDialog::ReadAddress(const Fields& fields) const {
    SectorInput input;
    input.physical = Checked(IDC_ADDRESS_PHYSICAL);
    input.logical = ReadNumber(fields.logical);
    input.cylinder = ReadNumber(fields.cylinder);
    input.track = ReadNumber(fields.track);
    input.sector = ReadNumber(fields.sector);
    return input;
}

bool CSectorDialog::OnCommand(UINT id, UINT code, HWND control) {
    if (code == BN_CLICKED && (id == IDC_ADDRESS_LOGICAL || id == IDC_ADDRESS_PHYSICAL)) {
        // The second condition keeps the dialog logical even if a click on the physical radio
        // arrives while that addressing is not offered.
        ChooseAddressing(id == IDC_ADDRESS_PHYSICAL && data_.physicalOffered);
        return true;
    }
    // Everything but the two addressing radios goes on to the base class.
    return CEditorDialog::OnCommand(id, code, control);
}

namespace {

const std::vector<std::pair<int, UINT>> kAddressingHelp = {
    {IDC_ADDRESS_LOGICAL, IDS_HELP_LOGICAL},
    {IDC_ADDRESS_PHYSICAL, IDS_HELP_PHYSICAL},
};

}  // namespace

CGoToSectorDialog::CGoToSectorDialog(HWND parent, SectorDialogData data)
    : CSectorDialog(IDD_GOTO_SECTOR, parent, data) {}

bool CGoToSectorDialog::OnInitDialog() {
    CSectorDialog::OnInitDialog();
    SetHelpTexts(Joined({{IDC_SYSTEM_HEX, IDS_HELP_OFFSET_HEX}, {IDC_SYSTEM_DECIMAL, IDS_HELP_OFFSET_DECIMAL}},
                        kAddressingHelp));
    // The order is that of Fields: logical, cylinder, track, sector. OnOK builds the same set and
    // has to be kept in step with it.
    const Fields fields{IDC_SECTOR_LOGICAL, IDC_SECTOR_CYLINDER, IDC_SECTOR_TRACK, IDC_SECTOR_SECTOR};
    InitAddressing({fields}, {IDC_LABEL_LOGICAL}, {IDC_LABEL_CYLINDER, IDC_LABEL_TRACK, IDC_LABEL_SECTOR});
    // Opens on the sector holding the first shown byte. Accepting it unchanged goes to that
    // sector's start, so a top of 1000 leads to 512 with 512-byte sectors.
    ShowAddress(fields, data_.top);
    return true;
}

// No edit is emptied on a refusal, as GoToSector and SelectSectors never set clearField.
void CGoToSectorDialog::OnOK() {
    const Fields fields{IDC_SECTOR_LOGICAL, IDC_SECTOR_CYLINDER, IDC_SECTOR_TRACK, IDC_SECTOR_SECTOR};
    outcome_ = GoToSector(ReadAddress(fields), data_.units, data_.size);
    if (outcome_.ok())
        EndDialog(IDOK);
    else
        Refuse(hwnd(), GotoMessageText(outcome_.message));
}

namespace {

// Shared by OnInitDialog and OnOK below, so both work on the same edits.
constexpr CSectorDialog::Fields kFrom{IDC_FROM_LOGICAL, IDC_FROM_CYLINDER, IDC_FROM_TRACK, IDC_FROM_SECTOR};
constexpr CSectorDialog::Fields kTo{IDC_TO_LOGICAL, IDC_TO_CYLINDER, IDC_TO_TRACK, IDC_TO_SECTOR};

}  // namespace

CSelectSectorsDialog::CSelectSectorsDialog(HWND parent, SectorDialogData data)
    : CSectorDialog(IDD_SELECT_SECTORS, parent, data) {}

bool CSelectSectorsDialog::OnInitDialog() {
    CSectorDialog::OnInitDialog();
    SetDialogIcon(hwnd(), IDI_SELECT);
    SetHelpTexts(Joined({{IDC_SYSTEM_HEX, IDS_HELP_RANGE_HEX}, {IDC_SYSTEM_DECIMAL, IDS_HELP_RANGE_DECIMAL}},
                        kAddressingHelp));
    InitAddressing({kFrom, kTo}, {IDC_LABEL_FROM_LOGICAL, IDC_LABEL_TO_LOGICAL},
                   {IDC_LABEL_FROM_CYLINDER, IDC_LABEL_FROM_TRACK, IDC_LABEL_FROM_SECTOR, IDC_LABEL_TO_CYLINDER,
                    IDC_LABEL_TO_TRACK, IDC_LABEL_TO_SECTOR});
    // RunSectorDialog has already put the two ends in ascending order, whichever way the selection
    // was made.
    ShowAddress(kFrom, data_.selectionStart);
    ShowAddress(kTo, data_.selectionEnd);
    return true;
}

void CSelectSectorsDialog::OnOK() {
    // Both addresses read the same radio, so they are always of one kind.
    outcome_ = SelectSectors(ReadAddress(kFrom), ReadAddress(kTo), data_.units, data_.size);
    if (outcome_.ok())
        EndDialog(IDOK);
    else
        Refuse(hwnd(), GotoMessageText(outcome_.message));
}

// ---- Move Data

CMoveDataDialog::CMoveDataDialog(HWND parent, bool exchange, Planner plan)
    : CEditorDialog(IDD_MOVE_DATA, parent), exchange_(exchange), plan_(std::move(plan)) {}

bool CMoveDataDialog::OnInitDialog() {
    CEditorDialog::OnInitDialog();
    // The template's own title and text serve Move To; only an exchange replaces them.
    if (exchange_) {
        SetWindowTextW(hwnd(), L"Exchange Binary Data");
        SetItemText(IDC_MOVE_TEXT,
                    "The selected range of data will be exchanged with the data starting with the offset below.");
    }
    SetNumberFields({IDC_MOVE_OFFSET}, 16, 20);
    SetHelpTexts({{IDC_SYSTEM_HEX, IDS_HELP_OFFSET_HEX}, {IDC_SYSTEM_DECIMAL, IDS_HELP_OFFSET_DECIMAL}});
    SetSystem(NumberSystem::Hex, false);
    return true;
}

// The planner runs on each OK, and the caller's lambda keeps the status and plan of the latest
// run. IDOK therefore does not mean the plan succeeded: statuses other than OffsetNotValid also
// close the dialog, and MoveOrExchange checks for Ok itself. plan_ must hold a callable, since
// calling an empty std::function throws.
void CMoveDataDialog::OnOK() {
    if (plan_(ReadNumber(IDC_MOVE_OFFSET)) == OperationStatus::OffsetNotValid) {
        Refuse(hwnd(), OperationMessageText(OperationStatus::OffsetNotValid));
        return;
    }
    EndDialog(IDOK);
}
