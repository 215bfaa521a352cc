// Names of well-known GPT partition type GUIDs and of the entry attribute bits.
#pragma once

#include "gpt.h"

#include <cstdint>
#include <string>
#include <vector>

// The name of a type GUID; a GUID without a row is named by its registry form.
std::string GptTypeName(const Guid& type);

// The names of the attribute bits set, lowest bit first. Bits 60 to 63 have names only for
// Microsoft basic data partitions; any other bit set is named "bit N".
std::vector<std::string> GptAttributeNames(uint64_t attributes, const Guid& type);
