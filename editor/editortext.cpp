// Panel numbers, position keys and change prompts of the editor views.
#include "editortext.h"

#include "hextext.h"
#include "imagedrives.h"

#include <cwchar>
#include <cwctype>

namespace {

// Turns numbers, drive paths and selections into the text and keys the editors show or store,
// without a window and without keeping state. Panel numbers go through one digit routine, with the
// base picked by radix, while drive keys and drive prompts share the path test and the number
// parser. The table below is indexed by PanelRadix, so its order must match that enum.
constexpr unsigned kBases[] = {2, 8, 10, 16};

// Takes digits from the low end and inserts each in front: 254 in base 16 gives E, then F, so FE.
// Zero would skip the loop and leave an empty text, hence its own return.
std::wstring Digits(uint64_t value, unsigned base) {
    if (value == 0) return L"0";
    std::wstring text;
    while (value) {
        const unsigned digit = unsigned(value % base);
        text.insert(text.begin(), wchar_t(digit < 10 ? L'0' + digit : L'A' + digit - 10));
        value /= base;
    }
    return text;
}

}  // namespace

std::wstring PanelSigned(int64_t value, PanelRadix radix) {
    // Negating as unsigned also holds for the lowest int64_t, where a plain minus would overflow.
    if (radix == PanelRadix::Decimal && value < 0) return L"-" + Digits(0 - uint64_t(value), 10);
    return Digits(uint64_t(value), kBases[int(radix)]);
}

std::wstring PanelUnsigned(uint64_t value, PanelRadix radix) { return Digits(value, kBases[int(radix)]); }

int64_t SelectionLength(const HexSelection& selection) {
    const int64_t start = int64_t(selection.start);
    const int64_t end = int64_t(selection.end);
    return (end >= start ? end - start : start - end) + 1;
}

SourceKey FileSourceKey(int32_t sourceIndex) { return {L"file list", sourceIndex}; }

bool IsPhysicalDrivePath(const std::wstring& path) { return StartsWithNoCase(path, L"\\\\.\\Physical"); }

namespace {

int32_t DriveNumber(const std::wstring& path) { return int32_t(PhysicalDriveNumber(path).value_or(0)); }

}  // namespace

SourceKey DriveSourceKey(const std::wstring& path, int32_t sourceIndex) {
    if (sourceIndex < 0 && !IsPhysicalDrivePath(path)) {
        // The letter follows a four-character prefix; a shorter path counts as A, index 0.
        const wchar_t letter = path.size() > 4 ? path[4] : L'A';
        return {L"lgdrive list", int32_t(towupper(letter) - L'A')};
    }
    return {L"phdrive list", DriveNumber(path)};
}

std::wstring PositionValueName(int32_t index, const wchar_t* suffix) {
    return L"sr" + std::to_wstring(index) + L"." + suffix;
}

std::wstring FileChangePrompt(const std::wstring& path) {
    return L"The file " + path + L" was changed. Would you like to save it?";
}

std::wstring DriveChangePrompt(const std::wstring& path, int32_t sourceIndex) {
    if (IsPhysicalDrivePath(path)) {
        // Shown numbers start at 1: PhysicalDrive0 reads as Drive 1, while its key keeps 0.
        const std::wstring drive = std::to_wstring(DriveNumber(path) + 1);
        if (sourceIndex > 0)
            return L"The Partition " + std::to_wstring(sourceIndex) + L" in Drive " + drive +
                   L" was changed. Would you like to save it?";
        return L"The Drive " + drive + L" was changed. Would you like to save it?";
    }
    // The size check keeps substr from throwing on a path shorter than the prefix.
    return L"The Drive " + path.substr(path.size() >= 4 ? 4 : path.size()) +
           L" was changed. Would you like to save it?";
}

std::wstring MemoryChangePrompt(uint32_t processId) {
    return L"The memory of process ID " + std::to_wstring(int32_t(processId)) +
           L" was changed. Would you like to save the changes?";
}
