// A view's bookmark table and its registry values: "bk%d.nm" (REG_MULTI_SZ,
// the names as wide strings) and "bk%d.of" (REG_BINARY, the offsets as
// unsigned 64-bit little-endian numbers), and the texts the bookmark dialogs
// show and read back. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kMaxBookmarks = 255;
// A name slot holds 255 characters with the terminating zero.
constexpr size_t kMaxBookmarkName = 254;
// Bookmark i is the command 52925 + i; the range runs to 53180.
constexpr unsigned kFirstBookmarkCommand = 52925;
constexpr unsigned kLastBookmarkCommand = 53180;

struct Bookmark {
    uint64_t offset = 0;
    std::wstring name;
};

enum class BookmarkStatus {
    Ok,
    Full,  // "The supported boookmarks count is up to 255"
};
const char* BookmarkMessageText(BookmarkStatus status);  // "" for Ok

class CBookmarkTable {
public:
    size_t Count() const { return items_.size(); }
    const Bookmark& operator[](size_t i) const { return items_[i]; }
    const std::vector<Bookmark>& Items() const { return items_; }

    // Appends a bookmark, its name cut to 254 characters; Full at 255.
    [[nodiscard]] BookmarkStatus Add(uint64_t offset, std::wstring_view name);
    // Takes over the Edit Bookmarks rows: names cut to 254, at most 255 rows.
    void Assign(std::vector<Bookmark> rows);
    void Clear() { items_.clear(); }
    // "Bookmark No.%u" with count + 1: the name offered for the next one.
    std::wstring NextDefaultName() const;
    // The bookmark of a command id; false outside the table.
    bool IndexOfCommand(unsigned command, size_t& index) const;

private:
    std::vector<Bookmark> items_;
};

inline unsigned BookmarkCommand(size_t index) { return kFirstBookmarkCommand + unsigned(index); }

// The registry values of a table. Names: each name's UTF-16LE units and a
// zero unit; no further zero follows the last (the form other programs that
// read these values expect). Offsets: 8 bytes a bookmark. An empty table
// gives two empty values.
std::vector<uint8_t> EncodeBookmarkNames(const CBookmarkTable& table);
std::vector<uint8_t> EncodeBookmarkOffsets(const CBookmarkTable& table);

// The table of two stored values (either may be missing: null or empty).
// The offsets decide the count: their size must be a multiple of 8, and the
// names must hold at least as many strings (a missing last zero is
// tolerated, an odd last byte ignored), any further ones empty; otherwise the
// values do not belong together and the table is empty. Beyond 255 the
// first 255 are kept; longer names are cut to 254 characters.
CBookmarkTable DecodeBookmarks(const uint8_t* names, size_t namesBytes, const uint8_t* offsets, size_t offsetsBytes);

// "0x1a" in the Bookmark Name dialog, "0x1A" in the Edit Bookmarks list.
std::wstring BookmarkOffsetForDialog(uint64_t offset);
std::wstring BookmarkOffsetForList(uint64_t offset);
// The list's offset text read back: the hex digits after "0x", at most 16;
// any other character makes 0.
uint64_t ParseBookmarkOffset(std::wstring_view text);
