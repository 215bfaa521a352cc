// The system clipboard beside the shared one: what a copy puts there, and
// what another program put there that a paste takes.
#include "hexcliptext.h"
#include "hexcontrol.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Copies larger than this put only a note on the system clipboard.
constexpr uint64_t kSystemCopyLimit = 16u << 20;
// The system clipboard's sequence number after the process's last copy.
DWORD g_lastCopySequence = 0;

UINT BinaryFormat() {
    static const UINT format = RegisterClipboardFormatW(kHexClipboardFormat);
    return format;
}

UINT CodePageOf(int charset) {
    switch (charset) {
    case OEM_CHARSET: return CP_OEMCP;
    case MAC_CHARSET: return CP_MACCP;
    default: return CP_ACP;
    }
}

HGLOBAL GlobalCopy(const void* data, size_t size, const void* prefix = nullptr, size_t prefixSize = 0) {
    HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, prefixSize + size);
    if (!global) return nullptr;
    auto* at = static_cast<uint8_t*>(GlobalLock(global));
    if (prefixSize) memcpy(at, prefix, prefixSize);
    if (size) memcpy(at + prefixSize, data, size);
    GlobalUnlock(global);
    return global;
}

HGLOBAL GlobalText(const std::wstring& text) {
    return GlobalCopy(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// Hands the blocks to the open clipboard; one it does not take is freed.
void Put(UINT format, HGLOBAL global) {
    if (global && !SetClipboardData(format, global)) GlobalFree(global);
}

// Another program put something on the clipboard since the process's last
// copy. The process's own other writes (the editor's copy formats) are not
// taken back; nor is what a window that is gone left there, since whose it
// was cannot be told.
bool OtherProgramsData() {
    if (GetClipboardSequenceNumber() == g_lastCopySequence) return false;
    if (HWND window = GetClipboardOwner()) {
        DWORD owner = 0;
        if (!IsWindow(window) || (GetWindowThreadProcessId(window, &owner), owner == GetCurrentProcessId())) return false;
    }
    return IsClipboardFormatAvailable(BinaryFormat()) || IsClipboardFormatAvailable(CF_UNICODETEXT);
}

}  // namespace

std::wstring CHexControl::ClipboardCharacters(const uint8_t* bytes, size_t count) const {
    if (count == 0) return {};
    const UINT codePage = CodePageOf(fontCharset_);
    const int n = MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes), int(count), nullptr, 0);
    std::wstring text(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes), int(count), text.data(), n);
    return text;
}

void CHexControl::PutOnSystemClipboard(const uint8_t* bytes, uint64_t count, uint64_t offset) {
    if (!OpenClipboard(hwnd_)) return;  // the shared clipboard still has the copy
    EmptyClipboard();
    if (bytes && count <= kSystemCopyLimit) {
        const uint64_t length = count;
        Put(BinaryFormat(), GlobalCopy(bytes, size_t(count), &length, sizeof length));
        const std::string pairs = activeArea_ == 2 ? std::string() : HexPairsText(bytes, size_t(count));
        Put(CF_UNICODETEXT, GlobalText(activeArea_ == 2 ? ClipboardCharacters(bytes, size_t(count))
                                                        : std::wstring(pairs.begin(), pairs.end())));
    } else {
        wchar_t at[32];
        swprintf(at, 32, L"0x%llX", static_cast<unsigned long long>(offset));
        Put(CF_UNICODETEXT, GlobalText(std::to_wstring(count) + L" bytes copied in Kiv from " + sourceName_ +
                                       L" at offset " + at + L": paste them in Kiv."));
    }
    CloseClipboard();
    g_lastCopySequence = GetClipboardSequenceNumber();
}

bool CHexControl::SystemClipboardHasData() const { return OtherProgramsData(); }

int CHexControl::TakeSystemClipboard() {
    if (!clipboard_ || !OtherProgramsData() || !OpenClipboard(hwnd_)) return 0;
    std::vector<uint8_t> bytes;
    bool refused = false;
    if (HANDLE data = GetClipboardData(BinaryFormat())) {
        const auto* at = static_cast<const uint8_t*>(GlobalLock(data));
        uint64_t length = 0;
        const SIZE_T size = GlobalSize(data);
        if (at && size >= sizeof length) {
            memcpy(&length, at, sizeof length);
            if (length <= size - sizeof length) bytes.assign(at + sizeof length, at + sizeof length + length);
        }
        if (at) GlobalUnlock(data);
    } else if (HANDLE text = GetClipboardData(CF_UNICODETEXT)) {
        const auto* chars = static_cast<const wchar_t*>(GlobalLock(text));
        const std::wstring wide = chars ? std::wstring(chars, wcsnlen(chars, GlobalSize(text) / sizeof(wchar_t))) : L"";
        if (chars) GlobalUnlock(text);
        if (activeArea_ == 2) {
            const UINT codePage = CodePageOf(fontCharset_);
            const int n = WideCharToMultiByte(codePage, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
            bytes.resize(size_t(n > 0 ? n : 0));
            if (n > 0)
                WideCharToMultiByte(codePage, 0, wide.c_str(), int(wide.size()), reinterpret_cast<char*>(bytes.data()),
                                    n, nullptr, nullptr);
        } else {
            std::string narrow;
            for (wchar_t c : wide) narrow += c < 0x80 ? char(c) : '?';  // '?' is refused as any other stranger
            refused = !ParseHexPairs(narrow, bytes);
        }
    }
    CloseClipboard();
    if (refused) {
        MessageBoxW(hwnd_,
                    L"The text on the clipboard is not hex pairs (such as \"48 65 6C\"), so it cannot be pasted "
                    L"in the hex area. Nothing was pasted.",
                    L"Paste", MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    if (bytes.empty()) return 0;
    void* held = malloc(bytes.size());
    if (!held) return 0;
    memcpy(held, bytes.data(), bytes.size());
    // Taken once: the next paste repeats it from the shared clipboard.
    free(clipboard_->block.data);
    HexClipboardSource().reset();
    clipboard_->block.data = held;
    clipboard_->block.count = bytes.size();
    clipboard_->block.kind = HexSourceKind::Memory;
    clipboard_->block.offset = 0;
    clipboard_->path[0] = 0;
    g_lastCopySequence = GetClipboardSequenceNumber();
    return 1;
}
