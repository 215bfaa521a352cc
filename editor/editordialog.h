// The base of the editors' dialogs that take numbers: number fields in hex or
// decimal that follow the "Hex"/"Decimal" radios, and "What's this?" help on
// a right-clicked control.
#pragma once

#include "dialog.h"
#include "dialogids.h"
#include "numberfield.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What "What's this?" shows for a control without a help text.
constexpr wchar_t kNoHelpTopic[] = L"The assosiated help topic can not be not found";
// The help pop-up's window class; its window text is the text shown.
constexpr wchar_t kHelpPopupClass[] = L"KivHelpPopup";

// Tests count the number fields' beeps through this (null: the system's beep).
void SetNumberFieldBeepForTests(void (*beep)());

// Shows a help text in a small pop-up at a screen point; it closes at the
// next click or key. Returns the pop-up.
HWND ShowHelpPopup(HWND owner, const std::wstring& text, POINT screen);

class CEditorDialog : public CDialog {
protected:
    CEditorDialog(UINT templateId, HWND parent) : CDialog(templateId, parent) {}

    // The edits that hold numbers in the chosen system. In hex they take any
    // character, are upper-cased as they change, lose a non-hex character
    // typed before the caret and are cut to hexChars, each with a beep (an
    // emptied field beeps too); in decimal they take digits only, at most
    // decimalChars (0: no limit of our own).
    void SetNumberFields(std::vector<int> ids, size_t hexChars = 16, size_t decimalChars = 0);
    // The string table entry "What's this?" shows for each control.
    void SetHelpTexts(std::vector<std::pair<int, UINT>> texts) { helpTexts_ = std::move(texts); }

    NumberSystem system() const { return system_; }
    // Checks the system's radio and sets the fields' typing rules; with
    // rewrite, every number field's text is converted to the new system.
    void SetSystem(NumberSystem system, bool rewrite);
    FieldNumber ReadNumber(int id) const { return ParseNumberField(ItemText(id), system_); }
    void WriteNumber(int id, uint64_t value) { SetItemText(id, FormatNumberField(value, system_)); }
    // A control's text as single bytes (characters beyond Latin-1 read as '?').
    std::string ItemText(int id) const;
    void SetItemText(int id, std::string_view text);
    void EnableItem(int id, bool enable) const { EnableWindow(GetDlgItem(hwnd(), id), enable); }
    bool Checked(int id) const { return IsDlgButtonChecked(hwnd(), id) == BST_CHECKED; }
    void SetChecked(int id, bool checked) const { CheckDlgButton(hwnd(), id, checked ? BST_CHECKED : BST_UNCHECKED); }

    // Handles the system radios and the number fields' changes; a subclass
    // calls it first for commands it does not take itself.
    bool OnCommand(UINT id, UINT code, HWND control) override;
    INT_PTR DialogProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void OnNumberFieldChanged(int id);
    void OnContextMenu(HWND clicked, POINT screen);
    void ApplyTypingRules() const;

    std::vector<int> numberFields_;
    size_t hexChars_ = 16;
    size_t decimalChars_ = 0;
    std::vector<std::pair<int, UINT>> helpTexts_;
    NumberSystem system_ = NumberSystem::Hex;
    bool rewriting_ = false;  // our own text changes are not filtered again
};
