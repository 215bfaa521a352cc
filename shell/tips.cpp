// Tip lines of the tips file.
#include "tips.h"

bool IsTipLine(std::string_view line) {
    return !line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != '\n' && line[0] != ';';
}

namespace {

// The first tip among the lines from `from` up to `to` (both at line starts, or
// `from` inside a line).
std::optional<TipLine> FirstTipIn(std::string_view contents, size_t from, size_t to) {
    while (from < to) {
        size_t end = contents.find('\n', from);
        const size_t next = end == std::string_view::npos ? contents.size() : end + 1;
        std::string_view line = contents.substr(from, (end == std::string_view::npos ? contents.size() : end) - from);
        // Files written on Windows end their lines with CR LF; text mode reads both as one line end.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (IsTipLine(line)) return TipLine{std::string(line.substr(0, kMaxTipLength)), next};
        from = next;
    }
    return std::nullopt;
}

}  // namespace

std::optional<TipLine> NextTip(std::string_view contents, uint64_t position) {
    const size_t start = position < contents.size() ? size_t(position) : contents.size();
    if (auto tip = FirstTipIn(contents, start, contents.size())) return tip;
    return FirstTipIn(contents, 0, contents.size());
}
