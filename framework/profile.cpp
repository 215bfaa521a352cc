// Registry-backed profile values.
#include "profile.h"

#include <iterator>

#include <cstring>

// Reads and writes typed registry values below a root and base key, with each section as a subkey.
// The typed getters go through Query, which fetches raw bytes and their type, and then reject a
// type they do not expect; the writers go through Set. A key is opened and closed within each
// call, so no handle outlives it. Reads answer a failure with a default or an empty result, while
// writes and deletions hand back the registry's code.
LONG CProfile::Query(const std::wstring& section, const std::wstring& entry, DWORD& type,
                     std::vector<uint8_t>& bytes) const {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(root_, SectionKey(section).c_str(), 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD size = 0;
    // Without a buffer this reports only the type and the size in bytes.
    rc = RegQueryValueExW(key, entry.c_str(), nullptr, &type, nullptr, &size);
    // The value may grow between the two calls; retry until it fits.
    while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
        bytes.resize(size);
        // If the value grew from 10 to 24 bytes, this answers ERROR_MORE_DATA and sets size to 24,
        // and the next pass has room for it.
        rc = RegQueryValueExW(key, entry.c_str(), nullptr, &type, bytes.data(), &size);
        if (rc == ERROR_SUCCESS) {
            // The value may also have shrunk since it was measured, so the buffer is cut to the
            // bytes really read.
            bytes.resize(size);
            break;
        }
    }
    RegCloseKey(key);
    return rc;
}

LONG CProfile::Set(const std::wstring& section, const std::wstring& entry, DWORD type,
                   const void* data, DWORD size) const {
    HKEY key = nullptr;
    // Creates the section's key, with missing parents, when it is not there yet, so a first write
    // needs no setup.
    LONG rc = RegCreateKeyExW(root_, SectionKey(section).c_str(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExW(key, entry.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return rc;
}

// A missing value, another type or a length other than 4 bytes all give def, so the caller cannot
// tell them apart; HasValue tells whether something is stored.
uint32_t CProfile::GetInt(const std::wstring& section, const std::wstring& entry, uint32_t def) const {
    DWORD type = 0;
    std::vector<uint8_t> bytes;
    if (Query(section, entry, type, bytes) != ERROR_SUCCESS || type != REG_DWORD || bytes.size() != 4)
        return def;
    uint32_t value;
    memcpy(&value, bytes.data(), 4);
    return value;
}

std::wstring CProfile::GetString(const std::wstring& section, const std::wstring& entry,
                                 const std::wstring& def) const {
    DWORD type = 0;
    std::vector<uint8_t> bytes;
    if (Query(section, entry, type, bytes) != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return def;
    // The byte count is halved to characters, and an odd last byte is dropped: 7 bytes give 3
    // characters. A REG_EXPAND_SZ value comes back with its %variables% unexpanded.
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    // Stored strings normally carry their terminator; a value written without one is kept whole.
    if (size_t nul = text.find(L'\0'); nul != std::wstring::npos) text.resize(nul);
    return text;
}

std::optional<std::vector<uint8_t>> CProfile::GetBinary(const std::wstring& section,
                                                        const std::wstring& entry) const {
    DWORD type = 0;
    std::vector<uint8_t> bytes;
    if (Query(section, entry, type, bytes) != ERROR_SUCCESS || type != REG_BINARY) return std::nullopt;
    return bytes;
}

bool CProfile::HasValue(const std::wstring& section, const std::wstring& entry) const {
    DWORD type = 0;
    std::vector<uint8_t> bytes;
    return Query(section, entry, type, bytes) == ERROR_SUCCESS;
}

LONG CProfile::WriteInt(const std::wstring& section, const std::wstring& entry, uint32_t value) const {
    return Set(section, entry, REG_DWORD, &value, sizeof value);
}

LONG CProfile::WriteString(const std::wstring& section, const std::wstring& entry,
                           const std::wstring& value) const {
    // The size counts bytes and includes the terminator: "abc" is stored as 8 bytes.
    return Set(section, entry, REG_SZ, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t)));
}

LONG CProfile::WriteBinary(const std::wstring& section, const std::wstring& entry, const void* data,
                           size_t size) const {
    // Set takes a DWORD; without this check a 64-bit size would be cut to its low 32 bits and a
    // fragment stored as if whole.
    if (size > MAXDWORD) return ERROR_INVALID_PARAMETER;
    return Set(section, entry, REG_BINARY, data, DWORD(size));
}

std::vector<std::wstring> CProfile::ValueNames(const std::wstring& section) const {
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root_, SectionKey(section).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];  // the longest value name the registry allows
        // Set anew on each pass, since the call takes the buffer's capacity here and returns the
        // name's length without its terminator.
        DWORD length = DWORD(std::size(name));
        // Running out of values ends the loop, and so does any other error; the names gathered so
        // far are returned.
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return names;
}

LONG CProfile::DeleteValue(const std::wstring& section, const std::wstring& entry) const {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(root_, SectionKey(section).c_str(), 0, KEY_SET_VALUE, &key);
    // With no section there is no value either, which is the state the caller wants.
    if (rc == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegDeleteValueW(key, entry.c_str());
    RegCloseKey(key);
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

LONG CProfile::DeleteSection(const std::wstring& section) const {
    LONG rc = RegDeleteTreeW(root_, SectionKey(section).c_str());
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}
