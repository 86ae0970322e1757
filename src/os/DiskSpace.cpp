/*
 * Asks statvfs about the volume holding a folder and multiplies its block counts by the
 * fundamental block size to answer bytes.
 */
#include "os/DiskSpace.h"

#include <sys/statvfs.h>

namespace lum::os {

std::optional<std::uint64_t> freeBytes(const std::string& folder) {
  struct statvfs facts {};
  if (folder.empty() || ::statvfs(folder.c_str(), &facts) != 0) return std::nullopt;
  // Widened before the product, which is then taken in 64 bits.
  return static_cast<std::uint64_t>(facts.f_bavail) * facts.f_frsize;
}

std::optional<VolumeSize> volumeSize(const std::string& folder) {
  struct statvfs facts {};
  if (folder.empty() || ::statvfs(folder.c_str(), &facts) != 0) return std::nullopt;
  return VolumeSize{static_cast<std::uint64_t>(facts.f_blocks) * facts.f_frsize,
                    static_cast<std::uint64_t>(facts.f_bavail) * facts.f_frsize};
}

}  // namespace lum::os
