// The hex edit control "drux_hex": class registration, the records
// (hexdefs.h), every message a host sends and every notification it gets,
// and the process-wide clipboard record. Numbers never change once published.
//
// A host creates the window as a child (WS_CHILD; the control adds its own
// styles), optionally sends the colours and font, opens a source, works, and
// to save reads the edited data back (HXM_READ or HXM_GETDATA), writes it and
// opens the source again. The control never writes to its source. Every
// message is sent (SendMessage) unless it says otherwise. Offsets in
// selections and data blocks count from the first byte of the data; the base
// offset (a memory image's address) is added only where a message says so.
// A missing pointer answers 87 (ERROR_INVALID_PARAMETER) and changes
// nothing. Error codes are the system's: 8 out of memory, 87 invalid
// parameter, 232 no data, 234 more data, or one passed through from a read.
#pragma once

#include "hexdefs.h"

#include <windows.h>

// Registers "drux_hex" once per process for platform code 1, 2 or 4 (any
// other code registers nothing and returns 0) and creates the shared
// clipboard. Returns 0 on success, else the system error code.
DWORD HexRegisterClass(DWORD platform);
// Unregisters the class and frees the shared clipboard.
void HexUnregisterClass();
LRESULT CALLBACK HexWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

constexpr wchar_t kHexClassName[] = L"drux_hex";

// A data block with the path of the source that holds its bytes: the shared
// clipboard and replacement blocks.
struct HexPathBlock {
    HexDataBlock block;
    wchar_t path[kHexPathChars];
};
static_assert(offsetof(HexPathBlock, path) == sizeof(HexDataBlock));

// The clipboard shared by every control of the process (copy in one, paste
// in another); nullptr while the class is not registered.
HexPathBlock* HexSharedClipboard();

// The search request of HXM_FIND (the control reads from, to, the pattern
// and the mode; the report window is the one named by wParam).
struct HexSearch {
    const wchar_t* sourceName;
    uint32_t sourceNameLength;
    uint64_t from;
    uint64_t to;  // exclusive
    const uint8_t* pattern;
    uint32_t patternLength;
    uint32_t flags;  // 1 match case, 2 ignore case, plus 4 for UTF-16 text
    HWND reportWindow;
};
static_assert(offsetof(HexSearch, from) == 2 * sizeof(void*) && offsetof(HexSearch, to) == offsetof(HexSearch, from) + 8);

// ---- requests

// Opens a copy of a memory image. lParam: HexDataBlock* {count = size (0 is
// taken as 1), kind = Ram or Heap, offset = base address, data}. The bytes are
// copied before the message returns. Result 0, or 87 without block or data.
constexpr unsigned HXM_OPENMEMORY = 2023;
// Copies the whole edited data. lParam: HexDataBlock* {count = capacity, data}.
// Result 0 with count = size and offset = base offset; 234 with the same when
// the buffer is too small (nothing copied); 232 when the data is empty (the
// buffer's first byte becomes 0); or the system's code of a failed read (count
// = the bytes copied before it).
constexpr unsigned HXM_GETDATA = 2024;
// Opens a file or device by path. lParam: the path (wide text). A file is held
// open, sharing reads, writes and deletes, for as long as any edit, undo
// record or virtual copy refers to it; a missing file is not created (error
// 2). Result 0 or the system's error code; after a failure the control has no
// source and looks as a new one.
constexpr unsigned HXM_OPENPATH = 2026;
constexpr unsigned HXM_OPEN = 2027;  // the same as HXM_OPENPATH
// Opens a stretch of a file or device as the data, from its first byte (a
// partition of a drive shown with its own offsets). lParam: HexPathBlock*
// {block.count = the stretch's bytes, block.offset = its first byte in the
// source, path}. The stretch keeps the source's kind (a device's stays fixed
// in length); reads and writes stay inside it. Result 0, the system's error
// code of the open, or 87 without the record, for a count of 0 or a stretch
// that passes the source's end; after a failure the control has no source.
constexpr unsigned HXM_OPENRANGE = 2039;
// Copies the selection. lParam: HexSelection* (out). Result 0.
constexpr unsigned HXM_GETSEL = 2028;
// Sets the selection; start and end at or beyond the size become size - 1.
// wParam: nonzero = quiet (no repaint, no notification). lParam:
// HexSelection*. Result 0; unless quiet, repaints and posts HXN_SELCHANGED.
constexpr unsigned HXM_SETSEL = 2029;
// Makes the line holding an absolute offset (base included) the top line,
// keeping the last page full. Laid out again (a new size or font), the line
// holding that offset stays the top line until the page is moved otherwise.
// lParam: uint64_t*. Result 0; 87 when the offset lies outside
// [base, base + size] (not checked for Ram images).
constexpr unsigned HXM_SETTOP = 2030;
// lParam: uint64_t* (out) the offset of the top line's first byte. Result 0.
constexpr unsigned HXM_GETTOP = 2031;
// lParam: uint64_t* (out) the size of the edited data. Result 0.
constexpr unsigned HXM_GETSIZE = 2032;
// Reads bytes of the edited data. lParam: HexDataBlock* {count, offset, data =
// buffer}. count becomes the bytes read (short at the end of the data).
// Result 0; 1 when a read failed: count is then the bytes read before the
// failure and `reserved` receives the system's error code.
constexpr unsigned HXM_READ = 2033;
// Overwrites bytes and selects them. lParam: HexDataBlock* {count, offset,
// data}, or none to overwrite the selected bytes with zeros. Result 0; 87 when
// offset + count passes the size or count is 0; 8 when the edit cannot be
// recorded. Repaints; posts nothing.
constexpr unsigned HXM_WRITE = 2034;
// Places the caret at offset and inserts count bytes of data (zeros without
// data). wParam: nonzero = quiet. lParam: HexDataBlock*. Result 0; 8 when the
// insert fails (also a fixed-length source, after the control's own message
// boxes).
constexpr unsigned HXM_INSERT = 2035;
// Writes dump text of a range. wParam: 2 hex column, 4 character column, 0
// both. lParam: HexDataBlock* {count, offset, data = text buffer of at least
// lines x (digits + 3 + 4 x bytes per line + 1) + 1 bytes, the lines being
// those the range touches and digits and bytes per line as HXM_GETLINEBYTES
// answers}. Result 0; 8 out of memory; the system's code when the range
// cannot be read (the text is empty).
constexpr unsigned HXM_FORMATSEL = 2036;
// Replaces a range. wParam: HexSelection* range. lParam: the replacement, a
// HexDataBlock {count, kind = Memory, data} or, for a reference, a
// HexPathBlock {count, kind, offset in the named source, path}. Overwrites on
// fixed-length sources. Result 0 (also when there is nothing to do: no data,
// count 0, a range starting at or beyond the size); 8 out of memory; the
// system's code when the named source cannot be opened; 87 when the edit is
// refused. Nothing is repainted or posted.
constexpr unsigned HXM_REPLACE = 2038;
// Starts a search. wParam: the window that gets the reports. lParam:
// HexSearch*. The search runs inside the call, reporting HXN_PROGRESS and
// HXN_FOUND (sent) and HXN_SEARCHDONE (posted). Unreadable stretches are
// passed over. Result not used.
constexpr unsigned HXM_FIND = 3024;
// Continues behind the last match, or where a cancelled step stopped; a step
// that reaches the range's end without a match ends the search. wParam: the
// report window. Without a search, posts HXN_SEARCHDONE at once.
constexpr unsigned HXM_FINDNEXT = 3025;
// Replace All: puts the block's bytes in place of the match last reported by
// HXN_FOUND (if the search has one) and of every further match up to the
// search's range end, as ONE edit that one HXM_UNDO takes back, reading the
// rest of the range once. wParam: the report window. lParam: HexDataBlock*
// {count, kind = Memory, data}; on success its offset becomes the offset of
// the last replacement in the edited data. Reports HXN_PROGRESS (sent; a
// nonzero answer stops the search and the matches found until then are
// replaced) and then posts HXN_SEARCHDONE as HXM_FINDNEXT does, with the
// count of all matches of the search; the search ends. Result 0 (also with
// nothing to replace); 87 without a block, its data or a search, or for a
// length change of a fixed-length source; 8 when the edit cannot be held
// (then nothing is replaced). Repaints.
constexpr unsigned HXM_REPLACEALL = 3028;
// Passed on to the running search's report window; result its answer.
constexpr unsigned HXM_PROGRESS = 3027;
constexpr unsigned HXM_RESERVED1 = 4024;  // no operation, result 0
constexpr unsigned HXM_RESERVED2 = 4025;  // no operation, result 0
// Result 1 when at least one edit is applied, else 0.
constexpr unsigned HXM_ISMODIFIED = 4026;
// The ranges a save must write: those of the edited data whose bytes do not
// come from the opened source at the same offset, merged and in order, each
// flagged inMemory when all its bytes are held in memory (HexChange). A
// shorter data has no range for its lost tail: compare the sizes. wParam:
// capacity (entries). lParam: HexChange* array, or none (then nothing is
// written whatever the capacity). Result: the total number of ranges, of
// which the first `capacity` are written; (LRESULT)-1 out of memory.
constexpr unsigned HXM_GETCHANGES = 4027;
// lParam: HexColors* (19 colours). Result 0; shown from the next repaint.
constexpr unsigned HXM_SETCOLORS = 5024;
// Font setters take the value in lParam and answer the previous value;
// getters answer the value. Heights and gaps are pixels at 96 DPI: the
// control scales them by its window's DPI (and again on
// WM_DPICHANGED_AFTERPARENT); WM_GETFONT answers the font it draws with.
constexpr unsigned HXM_SETFONTHEIGHT = 5025;
constexpr unsigned HXM_GETFONTHEIGHT = 5026;
constexpr unsigned HXM_SETFONTWEIGHT = 5027;  // 400 normal, 700 bold
constexpr unsigned HXM_GETFONTWEIGHT = 5028;
constexpr unsigned HXM_SETITALIC = 5029;
constexpr unsigned HXM_GETITALIC = 5030;
constexpr unsigned HXM_SETCHAREXTRA = 5031;  // pixels between characters
constexpr unsigned HXM_GETCHAREXTRA = 5032;
constexpr unsigned HXM_SETCHARSET = 5033;  // 0 ANSI, 255 OEM, 77 MAC
constexpr unsigned HXM_GETCHARSET = 5034;
// Replaces the marked ranges by copies. wParam: count (at least 1). lParam:
// HexSelection array. Result 0; 87 for no array or count 0; 8 out of memory.
constexpr unsigned HXM_SETMARKS = 5035;
// The text colour of changed bytes (the ranges of HXM_GETCHANGES), in both
// the hex and the character area, over the normal background; marks and the
// selection draw over it. lParam: 0x00BBGGRR, or kHexNoColor (CLR_NONE) to
// draw changed bytes as the others. Result: the previous value. The control
// starts with kHexNoColor. Repaints.
constexpr unsigned HXM_SETCHANGEDCOLOR = 5036;
constexpr uint32_t kHexNoColor = 0xFFFFFFFF;
// Ranges of bytes that differ from another source (a compare), drawn in their
// own text colour over the normal background in both areas; changed bytes,
// marks and the selection draw over them. Meant for the page on show: a host
// sets the ranges that meet the page after each scroll, so the control
// holds few. wParam: unused. lParam: HexDifferences*; count 0 clears.
// Result 0; 87 without the record, or with a count but no ranges; 8 out of
// memory (the ranges are then cleared). Repaints.
struct HexDifferences {
    uint32_t color;       // 0x00BBGGRR
    uint32_t count;
    const HexSelection* ranges;  // start and end inclusive, offsets from the first byte
};
constexpr unsigned HXM_SETDIFFERENCES = 5037;
constexpr unsigned HXM_CANUNDO = 6025;  // 1 when an edit can be undone
// Undoes the last edit, or the whole group of the last HXM_APPLYEDITS, and
// selects the range of its (first) edit. Result 1 done, 0 nothing to undo, 8
// out of memory (the data is then unchanged).
constexpr unsigned HXM_UNDO = 6026;
constexpr unsigned HXM_CANREDO = 6027;  // 1 when an undone edit can be redone
// As HXM_UNDO, the other way; a group's last edit gives the range selected.
constexpr unsigned HXM_REDO = 6028;
// Applies a list of edits as ONE step of the edit log, which one HXM_UNDO
// takes back and one HXM_REDO puts back: the way to make an edit that is
// several changes (a block moved or exchanged, several fields written in
// place). Its cost grows with the edits, not with the data between them (an
// overwrite adds only its own bytes to HXM_GETCHANGES). wParam: the number of
// edits (at least 1). lParam: HexEdit array, applied in order, each offset
// counted in the data as the edits before it left it. operation: Insert (count
// bytes before offset, offset up to the size), Delete (count bytes), Overwrite
// (count bytes) or Replace (count bytes by newLength bytes). The new bytes are
// those at data when sourceKind is Memory (none means zeros; copied before the
// message returns), else newLength (Replace) or count bytes from sourceOffset
// of the source named by path, of kind sourceKind (the shared clipboard's own
// copy when path is the clipboard's path, else the path opened now).
// sectorSize and reserved are not used. All or nothing: result 0; 87 without
// an array, for a count of 0, or when an edit is refused (count 0, a range
// outside the data, a length change of a fixed-length source, new bytes
// outside their source, no path); 8 out of memory; the system's code when a
// named source cannot be opened. On failure nothing changes. The selection
// stays (cut to the new size as HXM_SETSEL cuts it); repaints; posts nothing.
constexpr unsigned HXM_APPLYEDITS = 6029;
// Copies the selection to the clipboard shared by every control of the
// process. A selection too large for memory is kept as a reference to what the
// range holds now ("The data was copied virtually."); bytes that cannot be
// read are refused with the system's text, leaving the clipboard as it was.
// The system clipboard gets the bytes too (up to 16 MiB): in the registered
// format kHexClipboardFormat, and as CF_UNICODETEXT, hex pairs ("48 65 6C")
// when copied in the hex area, else the characters in the control's
// character set; a larger or virtual copy puts only a short text there
// saying what was copied. Result 1.
constexpr unsigned HXM_COPY = 7029;
// Pastes at the selection (replacing a range; inserting at a caret;
// overwriting on fixed-length sources): what another program put on the
// system clipboard after the process's last HXM_COPY, else the shared
// clipboard. From the system clipboard: kHexClipboardFormat as its bytes;
// else text, in the hex area as hex pairs (blanks, line ends and "0x"
// ignored; anything else is refused with a message and nothing changes), in
// the character area as its characters in the control's character set. What
// is taken from there becomes the shared clipboard. Result 1 done, 0 failed
// (after the control's message boxes).
constexpr unsigned HXM_PASTE = 7030;
// 1 when HXM_PASTE has something to paste (the shared clipboard, or another
// program's data or text on the system clipboard).
constexpr unsigned HXM_CANPASTE = 7031;
// The registered clipboard format of the copied bytes: a uint64_t count, then
// the bytes.
constexpr wchar_t kHexClipboardFormat[] = L"Kiv Binary Data";
// Deletes the selected bytes. wParam: nonzero = quiet. Result 0 done, 1 failed
// (a fixed-length source or no memory, after the control's message boxes).
constexpr unsigned HXM_DELETE = 7032;
// lParam: uint16_t* (out) bytes per page (rows x bytes per line). Result 0.
constexpr unsigned HXM_GETPAGEBYTES = 8028;
// The shape of a dump line, for sizing HXM_FORMATSEL's buffer. lParam:
// uint16_t* (out) bytes per line. wParam: uint16_t* (out, optional) the
// offset column's digits. Both as the control lays out its lines now. Result
// 0; 87 without lParam.
constexpr unsigned HXM_GETLINEBYTES = 8029;
// Fixes the bytes per line. lParam: 1 to 256 bytes, laid out whatever the
// width (a horizontal scroll bar shows when the window is narrower than a
// line), or 0 for as many as the width holds (the start value). Result 0; 87
// above 256 (nothing changes). Relayouts, keeping the top offset's line on
// top, and posts HXN_SCROLLED (the page holds other bytes); HXM_GETLINEBYTES
// answers the count.
constexpr unsigned HXM_SETLINEBYTES = 8031;
// Shows (lParam nonzero) or hides (0) the column header: one row above the
// page with each column's offset within the line ("00 01 ... 0F"), in the
// offset column's colours, scrolling sideways with the page; the page has a
// row less, told by HXN_SCROLLED. Hidden at start. Result: the previous state
// (1 or 0).
constexpr unsigned HXM_SETHEADER = 8032;

// ---- saving

// Call before writing to a file or device: every live source object of the
// process (in any control, undo record or virtual copy) that reads that same
// file (same volume serial and file index, whatever the spelling) or device
// (same device after resolving image drives to their image files) copies the
// bytes of [offset, offset + count) into memory, so that every control keeps
// showing what it showed. 0, or the system's code: 8 when the copy cannot be
// held (the caller must then not write), or that of a read that failed.
DWORD HexPreserveSourceBytes(const wchar_t* path, uint64_t offset, uint64_t count);
// True when the control's opened source is the file that `path` names now
// (the same file identity, not the same spelling).
bool HexIsOpenedFile(HWND hex, const wchar_t* path);

// ---- notifications
// Pointers in notifications point into the control. A sent notification's
// pointers are valid while it is handled. A posted one's point at the
// control's current values (the selection or top offset as they are when the
// host reads them, not as they were when posted) and are valid while the
// control window exists: a host that destroys the control discards what is
// still queued for it.

// Posted to the parent after every scroll action. wParam: uint16_t* bytes per
// page. lParam: uint64_t* top offset.
constexpr unsigned HXN_SCROLLED = 8025;
// Posted to the parent after a gesture ends (button up, Shift released) and a
// non-quiet HXM_SETSEL. lParam: HexSelection*.
constexpr unsigned HXN_SELCHANGED = 8026;
// Sent to the parent on mouse moves over data and caret moves by the arrow
// keys, and again when the bytes at the hovered offset change while it is on
// the page (typing, undo, a replace). wParam: pointer to the hovered byte in
// the page buffer; a word or dword read there stays inside the buffer (8 zero
// bytes follow the page).
// lParam: uint64_t* hovered offset.
constexpr unsigned HXN_HOVER = 8027;
// Posted to the parent when the answer of HXM_ISMODIFIED changes (an edit,
// an undo back to the saved state, a save). wParam: the new answer (1 or 0).
constexpr unsigned HXN_MODIFIED = 8030;
// Sent to the parent after the caret or the selection changed, whatever
// changed it (keys, mouse, HXM_SETSEL quiet or not, undo and redo, typing,
// a replace, opening a source), and after every change of the data (the
// bytes at the caret may differ though the caret stayed). The control posts
// itself a step on the first change and sends this from that step, so a run
// of changes handled before it (a held arrow key's queued repeats, a command
// that selects several times) gives one notification with the last state,
// and a change while the host handles it gives another. wParam: 1 when the
// data changed since the last HXN_CARET, else 0. lParam: HexSelection* (the
// selection now; valid while handled).
constexpr unsigned HXN_CARET = 8033;
// 8034 is the control's own step behind HXN_CARET, posted to itself.

// Sent to the report window on a match. wParam: 0 after HXM_FIND, after
// HXM_FINDNEXT a uint64_t* count of matches so far. lParam: uint64_t* offset.
constexpr unsigned HXN_FOUND = 3026;
// Sent to the report window before each block a search reads. wParam: percent.
// A nonzero answer cancels the search.
constexpr unsigned HXN_PROGRESS = 3027;
// Posted to the report window when a search ends without a further match or
// is cancelled. wParam: as HXN_FOUND. lParam: 0, or the system's code of the
// first read that failed (those bytes were passed over, not searched).
constexpr unsigned HXN_SEARCHDONE = 3029;
