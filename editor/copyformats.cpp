// Clipboard text formats.
#include "copyformats.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// a x b + c within kMaxCopyBuffer.
bool Sized(uint64_t a, uint64_t b, uint64_t c, uint64_t& out) {
    // Dividing first keeps the product and the sum from overflowing; c must not exceed the limit.
    // Were the limit 100, b = 4 and c = 1 would allow a up to 24, giving 97. On false, out is left
    // as it was.
    if (b != 0 && a > (kMaxCopyBuffer - c) / b) return false;
    out = a * b + c;
    return true;
}

// Sizing and writing both go through here, so their lengths agree. The longest header, with a
// 20-digit count, is 45 characters and fits the callers' 64.
int CppHeader(uint64_t n, char* out, size_t capacity) {
    return std::snprintf(out, capacity, "unsigned char data[%" PRIu64 "] = { ", n);
}

}  // namespace

// The -1 marks formats that CCopyTextWriter produces; MakeCopyText relies on it to refuse the
// others.
int DumpFormatFlags(CopyFormat format) {
    switch (format) {
    case CopyFormat::Display:
        return 0;
    case CopyFormat::MiddleArea:
        return 2;
    case CopyFormat::RightArea:
        return 4;
    default:
        return -1;
    }
}

const char* CopyMessageText(CopyStatus status) {
    return status == CopyStatus::TooBig ? "You have select too big amount of data" : "";
}

CopyStatus CopyBufferBytes(CopyFormat format, uint64_t n, uint64_t& bytes) {
    bool ok = false;
    switch (format) {
    case CopyFormat::Cpp: {
        char header[64];
        // Each byte takes 6 characters, as in "0x4F, ". For one byte or more, Finish drops one
        // character and adds "};" and the terminator, a net 2: for n = 3, 26 + 18 + 2 = 46.
        ok = Sized(n, 6, uint64_t(CppHeader(n, header, sizeof header)) + 2, bytes);
        break;
    }
    case CopyFormat::Text:
        ok = Sized(n, 1, 1, bytes);
        break;
    case CopyFormat::Values:
        ok = Sized(n, 4, 1, bytes);
        break;
    default:
        break;
    }
    return ok ? CopyStatus::Ok : CopyStatus::TooBig;
}

CopyStatus DumpBufferBytes(uint64_t offset, uint64_t n, int digits, int bytesPerLine, uint64_t& bytes) {
    if (bytesPerLine < 1 || digits < 0) return CopyStatus::TooBig;
    const uint64_t b = uint64_t(bytesPerLine);
    const uint64_t first = offset / b;
    const uint64_t last = n ? (n - 1 > UINT64_MAX - offset ? UINT64_MAX : offset + (n - 1)) / b : first;
    const uint64_t lines = n ? last - first + 1 : 0;
    uint64_t perLine = 0;
    if (!Sized(b, 4, uint64_t(digits) + 4, perLine) || !Sized(lines, perLine, 1, bytes)) return CopyStatus::TooBig;
    return CopyStatus::Ok;
}

// The buffer must have the size CopyBufferBytes gives for the same total, as no write here is
// checked against it.
CCopyTextWriter::CCopyTextWriter(CopyFormat format, uint64_t total, char* out)
    : format_(format), total_(total), out_(out) {
    if (format_ == CopyFormat::Cpp) {
        char header[64];
        const int length = CppHeader(total_, header, sizeof header);
        std::memcpy(out_, header, size_t(length));
        at_ = uint64_t(length);
    }
}

void CCopyTextWriter::Append(const uint8_t* data, size_t count) {
    switch (format_) {
    case CopyFormat::Cpp:
        for (size_t i = 0; i < count; ++i) {
            char* p = out_ + at_;
            p[0] = '0', p[1] = 'x', p[2] = kHex[data[i] >> 4], p[3] = kHex[data[i] & 15], p[4] = ',', p[5] = ' ';
            at_ += 6;
        }
        break;
    case CopyFormat::Text:
        // A zero byte would end the clipboard text, so copying stops there, for later calls too;
        // CopyAs checks Ended to quit reading.
        for (size_t i = 0; i < count && !ended_; ++i) {
            if (data[i] == 0)
                ended_ = true;
            else
                out_[at_++] = char(data[i]);
        }
        break;
    case CopyFormat::Values:
        for (size_t i = 0; i < count; ++i) {
            char* p = out_ + at_;
            const unsigned v = data[i];
            p[0] = char('0' + v / 100), p[1] = char('0' + v / 10 % 10), p[2] = char('0' + v % 10), p[3] = ' ';
            at_ += 4;
        }
        break;
    default:
        break;
    }
}

uint64_t CCopyTextWriter::Finish() {
    // For the single byte 4F, at_ goes from 32 to 31, the comma at 30 becomes a space and "}"
    // lands on 31.
    if (format_ == CopyFormat::Cpp) {
        // The last ", " becomes " " (with no bytes the header's own space stays).
        if (total_ > 0) out_[--at_ - 1] = ' ';
        out_[at_++] = '}';
        out_[at_++] = ';';
    }
    out_[at_] = 0;
    return at_;
}

CopyStatus MakeCopyText(CopyFormat format, const uint8_t* data, uint64_t n, std::string& text) {
    uint64_t bytes = 0;
    if (DumpFormatFlags(format) >= 0 || CopyBufferBytes(format, n, bytes) != CopyStatus::Ok)
        return CopyStatus::TooBig;
    try {
        text.assign(size_t(bytes), '\0');
    } catch (const std::bad_alloc&) {
        return CopyStatus::TooBig;
    } catch (const std::length_error&) {
        return CopyStatus::TooBig;
    }
    CCopyTextWriter writer(format, n, text.data());
    writer.Append(data, size_t(n));
    // The text can be shorter than its buffer: the bytes "AB", 0, "C" get 5 characters and end as
    // "AB".
    text.resize(size_t(writer.Finish()));
    return CopyStatus::Ok;
}
