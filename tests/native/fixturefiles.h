// The images the fixture scripts make at build time, read whole by name.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

inline const std::string kFixtures = KIV_VOLUME_FIXTURES;

// The file's bytes; empty when it is missing.
inline std::vector<uint8_t> ReadAll(const std::string& name) {
    std::ifstream in(kFixtures + "/" + name, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}
