// Split planning and naming.
#include "split.h"

#include <cmath>
#include <cstdio>

const wchar_t* SplitUnitName(SplitUnit unit) {
    switch (unit) {
    case SplitUnit::Bytes: return L"BT";
    case SplitUnit::Kilobytes: return L"KB";
    case SplitUnit::Megabytes: return L"MB";
    }
    return L"";
}

uint64_t SplitPieceBytes(double value, SplitUnit unit) {
    const double factor = unit == SplitUnit::Bytes ? 1.0 : unit == SplitUnit::Kilobytes ? 1024.0 : 1024000.0;
    const double bytes = std::trunc(value * factor);
    if (!(bytes >= 1.0) || bytes >= 18446744073709551616.0) return 0;  // also NaN
    return uint64_t(bytes);
}

uint64_t SplitPieceCount(uint64_t sourceSize, uint64_t pieceSize) {
    if (pieceSize == 0) return 0;
    return sourceSize / pieceSize + (sourceSize % pieceSize ? 1 : 0);
}

uint64_t SplitPieceSize(uint64_t sourceSize, uint64_t pieceSize, uint64_t i) {
    if (pieceSize == 0 || i >= SplitPieceCount(sourceSize, pieceSize)) return 0;
    const uint64_t start = i * pieceSize;
    return sourceSize - start < pieceSize ? sourceSize - start : pieceSize;
}

std::wstring SplitPieceName(std::wstring_view firstName, uint64_t i) {
    wchar_t number[32];
    swprintf(number, 32, L"%02llu", static_cast<unsigned long long>(i));
    std::wstring name(firstName);
    const size_t dot = name.rfind(L'.');
    name.insert(dot == std::wstring::npos ? name.size() : dot, number);
    return name;
}

std::wstring JoinFolder(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    if (path.empty() || (path.back() != L'\\' && path.back() != L'/')) path += L'\\';
    return path + std::wstring(name);
}
