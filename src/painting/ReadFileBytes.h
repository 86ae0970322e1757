#pragma once
// A whole file's bytes for the models' reading: empty when it cannot be opened or holds nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace lum {

std::vector<std::uint8_t> readFileBytes(const std::string& path);

}  // namespace lum
