// Per-user settings in the registry: Software\<company>\<application> under
// HKEY_CURRENT_USER, sections as subkeys, reads with defaults.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CProfile {
public:
    CProfile() = default;
    CProfile(HKEY root, std::wstring baseKey) : root_(root), base_(std::move(baseKey)) {}

    const std::wstring& BaseKey() const { return base_; }
    std::wstring SectionKey(const std::wstring& section) const { return base_ + L"\\" + section; }

    uint32_t GetInt(const std::wstring& section, const std::wstring& entry, uint32_t def) const;
    std::wstring GetString(const std::wstring& section, const std::wstring& entry,
                           const std::wstring& def = L"") const;
    std::optional<std::vector<uint8_t>> GetBinary(const std::wstring& section,
                                                  const std::wstring& entry) const;
    // Whether the value is stored at all, of any type.
    bool HasValue(const std::wstring& section, const std::wstring& entry) const;

    // Writes return the registry's error code (0 on success).
    [[nodiscard]] LONG WriteInt(const std::wstring& section, const std::wstring& entry, uint32_t value) const;
    [[nodiscard]] LONG WriteString(const std::wstring& section, const std::wstring& entry,
                                   const std::wstring& value) const;
    [[nodiscard]] LONG WriteBinary(const std::wstring& section, const std::wstring& entry,
                                   const void* data, size_t size) const;
    // The names of a section's values (none when it does not exist).
    std::vector<std::wstring> ValueNames(const std::wstring& section) const;
    // Removes one value; a value that is not there is no error.
    [[nodiscard]] LONG DeleteValue(const std::wstring& section, const std::wstring& entry) const;
    // Removes a section with all its values and subkeys.
    [[nodiscard]] LONG DeleteSection(const std::wstring& section) const;

private:
    LONG Query(const std::wstring& section, const std::wstring& entry, DWORD& type,
               std::vector<uint8_t>& bytes) const;
    LONG Set(const std::wstring& section, const std::wstring& entry, DWORD type, const void* data,
             DWORD size) const;

    HKEY root_ = HKEY_CURRENT_USER;
    std::wstring base_;
};
