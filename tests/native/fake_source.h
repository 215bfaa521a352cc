// A source over bytes the test holds, with switches that make it fail or
// come up short, as a vanished or truncated file would.
#pragma once

#include "hexsource.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class FakeSource : public CHexSource {
public:
    explicit FakeSource(std::vector<uint8_t> content, HexSourceKind kind = HexSourceKind::File,
                        std::wstring name = L"C:\\a.bin")
        : CHexSource(kind, std::move(name), content.size(), 512), bytes(std::move(content)) {}

    std::vector<uint8_t> bytes;  // cut it short to lose bytes behind the reader's back
    bool failing = false;
    mutable std::atomic<int> reads{0};  // a search reads from two threads

    HexReadResult Read(uint64_t offset, uint8_t* buffer, uint64_t count) const override {
        ++reads;
        if (failing) return {0, 31};  // ERROR_GEN_FAILURE
        if (offset >= bytes.size()) return {};
        const uint64_t n = std::min<uint64_t>(count, bytes.size() - offset);
        memcpy(buffer, bytes.data() + offset, size_t(n));
        return {n, 0};
    }
};

inline std::shared_ptr<FakeSource> MakeSource(std::vector<uint8_t> bytes, HexSourceKind kind = HexSourceKind::File,
                                              std::wstring name = L"C:\\a.bin") {
    return std::make_shared<FakeSource>(std::move(bytes), kind, std::move(name));
}
