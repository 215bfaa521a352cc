// Bookmark table and its registry encodings.
#include "bookmarkvalues.h"

#include "utf16le.h"

namespace {

// Keeps a capped list of offset and name pairs and converts it to and from two byte blocks that
// are tied together only by position: string i belongs to offset i. Add and Assign, the two ways
// entries get in, both pass names through Cut, so the limits hold whichever way is used. Decoding
// builds plain rows first and hands them to Assign, which puts stored data under the same limits.
// The remaining functions turn offsets into hex text and back.
std::wstring Cut(std::wstring_view name) {
    return std::wstring(name.substr(0, kMaxBookmarkName));
}

std::wstring Hex(uint64_t value, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::wstring text;
    // The body runs once even for zero, which gives "0x0". Digits come out lowest first, so each
    // goes in front: 26 yields A, then 1 before it.
    do {
        text.insert(text.begin(), wchar_t(digits[value & 15]));
        value >>= 4;
    } while (value);
    return L"0x" + text;
}

}  // namespace

const char* BookmarkMessageText(BookmarkStatus status) {
    return status == BookmarkStatus::Full ? "The supported boookmarks count is up to 255" : "";
}

BookmarkStatus CBookmarkTable::Add(uint64_t offset, std::wstring_view name) {
    if (items_.size() >= kMaxBookmarks) return BookmarkStatus::Full;
    items_.push_back(Bookmark{offset, Cut(name)});
    return BookmarkStatus::Ok;
}

void CBookmarkTable::Assign(std::vector<Bookmark> rows) {
    if (rows.size() > kMaxBookmarks) rows.resize(kMaxBookmarks);
    for (Bookmark& b : rows) b.name = Cut(b.name);
    items_ = std::move(rows);
}

std::wstring CBookmarkTable::NextDefaultName() const {
    return L"Bookmark No." + std::to_wstring(items_.size() + 1);
}

bool CBookmarkTable::IndexOfCommand(unsigned command, size_t& index) const {
    // The lower bound is tested first because the unsigned subtraction would wrap for smaller ids.
    // With three bookmarks 52925 to 52927 pass and 52928 fails; index is left untouched on
    // failure.
    if (command < kFirstBookmarkCommand || command - kFirstBookmarkCommand >= items_.size()) return false;
    index = command - kFirstBookmarkCommand;
    return true;
}

std::vector<uint8_t> EncodeBookmarkNames(const CBookmarkTable& table) {
    std::vector<uint8_t> out;
    if (table.Count() == 0) return out;
    for (const Bookmark& b : table.Items()) {
        AppendUtf16Le(out, b.name);
        AppendUtf16Unit(out, 0);
    }
    return out;
}

std::vector<uint8_t> EncodeBookmarkOffsets(const CBookmarkTable& table) {
    std::vector<uint8_t> out;
    out.reserve(table.Count() * 8);
    for (const Bookmark& b : table.Items())
        for (int i = 0; i < 8; ++i) out.push_back(uint8_t(b.offset >> (8 * i)));
    return out;
}

CBookmarkTable DecodeBookmarks(const uint8_t* names, size_t namesBytes, const uint8_t* offsets, size_t offsetsBytes) {
    CBookmarkTable table;
    if (!offsets) offsetsBytes = 0;
    if (!names) namesBytes = 0;
    if (offsetsBytes % 8 != 0) return table;
    const size_t count = offsetsBytes / 8;

    // The zero-ended strings of the names, the last one possibly unended.
    std::vector<std::vector<uint16_t>> strings;
    std::vector<uint16_t> current;
    // Tells a string cut off by the end of the data from one already closed by its zero, so a
    // properly ended list gains no extra empty string.
    bool open = false;
    for (size_t i = 0; i + 1 < namesBytes; i += 2) {
        const uint16_t unit = uint16_t(names[i] | names[i + 1] << 8);
        if (unit == 0) {
            strings.push_back(std::move(current));
            // A moved-from vector has no guaranteed content, so it is emptied before the next
            // string starts.
            current.clear();
            open = false;
        } else {
            current.push_back(unit);
            open = true;
        }
    }
    if (open) strings.push_back(std::move(current));
    if (strings.size() < count) return table;
    // Lets through the extra closing zero of an ordinary REG_MULTI_SZ, which decodes here as one
    // more empty string.
    for (size_t i = count; i < strings.size(); ++i)
        if (!strings[i].empty()) return table;

    std::vector<Bookmark> rows(count);
    for (size_t i = 0; i < count; ++i) {
        for (int b = 0; b < 8; ++b) rows[i].offset |= uint64_t(offsets[8 * i + b]) << (8 * b);
        rows[i].name = WideFromUtf16Units(strings[i]);
    }
    table.Assign(std::move(rows));
    return table;
}

std::wstring BookmarkOffsetForDialog(uint64_t offset) { return Hex(offset, false); }
std::wstring BookmarkOffsetForList(uint64_t offset) { return Hex(offset, true); }

uint64_t ParseBookmarkOffset(std::wstring_view text) {
    if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) text.remove_prefix(2);
    uint64_t value = 0;
    // Sixteen digits fill the 64 bits exactly, so the shift below never pushes a digit out. Empty
    // text, or a bare "0x", skips the loop and gives 0.
    for (wchar_t c : text.substr(0, 16)) {
        unsigned digit = 0;
        if (c >= L'0' && c <= L'9')
            digit = unsigned(c - L'0');
        else if (c >= L'A' && c <= L'F')
            digit = unsigned(c - L'A' + 10);
        else if (c >= L'a' && c <= L'f')
            digit = unsigned(c - L'a' + 10);
        else
            return 0;
        value = value << 4 | digit;
    }
    return value;
}
