#pragma once
// How much room a folder's volume has left.
#include <cstdint>
#include <optional>
#include <string>

namespace lum::os {

// The bytes an ordinary user may still write on the folder's volume; nothing when that cannot be asked.
std::optional<std::uint64_t> freeBytes(const std::string& folder);

}  // namespace lum::os
