// The Find and Replace dialogs and the search progress window. The dialogs
// turn what the user typed into byte patterns and a range; the progress
// window drives the control's search and keeps the program responsive.
#pragma once

#include "editordialog.h"
#include "hexctl.h"
#include "patterns.h"

#include <cstdint>
#include <string>
#include <vector>

// What the Find dialog is opened with and what it answers on "Find".
struct FindOptions {
    SearchType type = SearchType::Text;
    // Filled by the view before the dialog opens.
    uint64_t size = 0;
    uint64_t top = 0;
    HexSelection selection{};
    std::vector<uint8_t> initial;  // the selected bytes, when fewer than 254
    // Kept between openings of the same dialog object.
    SearchWhere where = SearchWhere::WholeFile;
    NumberSystem system = NumberSystem::Hex;
    bool matchCase = true;
    bool unicode = false;
    bool bigEndian = false;
    std::wstring text;      // the data edit as typed last (shown when nothing is selected)
    bool negative = false;  // its sign
    // The answer.
    std::vector<uint8_t> pattern;
    uint64_t from = 0;  // the From and To fields
    uint64_t to = 0;
};

class CFindDialog : public CEditorDialog {
public:
    CFindDialog(HWND parent, FindOptions& options, UINT templateId = 132);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

    // Encodes the data edit (and its sign) into a pattern; false after the
    // message when it is refused.
    bool EncodeField(int editId, bool negative, std::vector<uint8_t>& pattern);
    // The range fields checked and read; false after the message.
    bool ReadRange(bool replaceDialog);
    // The type's limits and filters on a data edit's change.
    void OnDataChanged(int editId);
    void ShowWhere(SearchWhere where);
    void ToggleSign(int buttonId, bool& negative);
    void SetUpDataEdit(int editId, int signId, bool negative);
    void TakeChoices();

    FindOptions& options_;
    bool negative_ = false;
    bool filtering_ = false;
};

// The Replace dialog object lives in the view between commands, so that a
// Replace command opens with the last options.
struct ReplaceOptions : FindOptions {
    enum class Action { Find, FindNext, Replace, ReplaceAll };
    Action action = Action::Find;
    bool fixedLength = false;  // the drive and memory editors keep the length
    bool matchShown = false;   // a match is selected: the other buttons are enabled
    uint64_t matchStart = 0, matchEnd = 0;
    std::vector<uint8_t> replacement;
    std::wstring replaceText;
    bool replaceNegative = false;
};

class CReplaceDialog : public CFindDialog {
public:
    CReplaceDialog(HWND parent, ReplaceOptions& options);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    bool Encode();

    ReplaceOptions& replace_;
    bool replaceNegative_ = false;
};

// What the progress window saw.
struct SearchOutcome {
    bool found = false;
    uint64_t match = 0;
    bool stopped = false;     // the user pressed Stop
    uint64_t matches = 0;     // the control's count of its search's matches, when it gave one
    bool counted = false;     // matches holds a count from the control
    uint32_t readError = 0;   // bytes passed over because they could not be read
    LRESULT replaceResult = 0;
    uint64_t lastReplacement = 0;
};

enum class ProgressMode { Start, Continue, ReplaceAll };

class CSearchProgress : public CDialog {
public:
    // Start runs the request, Continue the control's search from behind its
    // last match, ReplaceAll replaces the current match and every further one.
    CSearchProgress(HWND parent, HWND hex, ProgressMode mode, HexSearch* request, HexDataBlock* replacement);
    const SearchOutcome& outcome() const { return outcome_; }

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void Begin();
    LRESULT OnProgress(WPARAM percent);
    void Finish(INT_PTR result);

    HWND hex_;
    ProgressMode mode_;
    HexSearch* request_;
    HexDataBlock* replacement_;
    SearchOutcome outcome_;
    bool running_ = false;
    bool ended_ = false;
};
