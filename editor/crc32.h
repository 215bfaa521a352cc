// CRC-32 (the CRC of zip, PNG, Ethernet and zlib) and CRC-32C (Castagnoli),
// both reflected, starting from all ones and finished by inverting all bits.
#pragma once

#include <cstddef>
#include <cstdint>

enum class CrcKind {
    Crc32,   // polynomial 0x04C11DB7, reflected 0xEDB88320
    Crc32C,  // polynomial 0x1EDC6F41, reflected 0x82F63B78
};

constexpr uint32_t CrcReflectedPolynomial(CrcKind kind) {
    return kind == CrcKind::Crc32 ? 0xEDB88320u : 0x82F63B78u;
}

// How the bytes are consumed. Every kernel gives the same values.
enum class CrcKernel {
    Table,  // sixteen bytes a step from sixteen tables, on any processor
    Fold,   // 64-byte blocks folded by carry-less multiplication
};

// The register before any byte; after all bytes, CrcFinish gives the value.
constexpr uint32_t kCrcStart = 0xFFFFFFFF;
constexpr uint32_t CrcFinish(uint32_t state) { return ~state; }

// Continues the register over size bytes at any address. Feeding the data in
// consecutive pieces of any sizes gives the register of one call over all.
uint32_t CrcUpdate(CrcKind kind, uint32_t state, const uint8_t* data, size_t size);
// The same with a given kernel; Fold needs CrcFoldAvailable().
uint32_t CrcUpdateWith(CrcKernel kernel, CrcKind kind, uint32_t state, const uint8_t* data, size_t size);

// Whether this processor can run the Fold kernel (CrcUpdate then uses it).
bool CrcFoldAvailable();

// The finished CRC of size bytes.
inline uint32_t CrcOf(CrcKind kind, const uint8_t* data, size_t size) {
    return CrcFinish(CrcUpdate(kind, kCrcStart, data, size));
}

// A CRC in steps, for a caller reading the data in blocks.
class CCrc {
public:
    explicit CCrc(CrcKind kind) : kind_(kind) {}
    void Update(const uint8_t* data, size_t size) { state_ = CrcUpdate(kind_, state_, data, size); }
    // The CRC of the bytes so far; more may follow.
    uint32_t Value() const { return CrcFinish(state_); }
    void Reset() { state_ = kCrcStart; }

private:
    CrcKind kind_;
    uint32_t state_ = kCrcStart;
};
