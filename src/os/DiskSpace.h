#pragma once
// How much room a folder's volume has left.
#include <cstdint>
#include <optional>
#include <string>

namespace lum::os {

// The bytes an ordinary user may still write on the folder's volume; nothing when that cannot be asked.
std::optional<std::uint64_t> freeBytes(const std::string& folder);

struct VolumeSize {
  std::uint64_t totalBytes = 0;
  std::uint64_t freeBytes = 0;  // what an ordinary user may still write
};

// The size of the folder's volume and its room left; nothing when that cannot be asked.
std::optional<VolumeSize> volumeSize(const std::string& folder);

}  // namespace lum::os
