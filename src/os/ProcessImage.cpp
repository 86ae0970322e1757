/*
 * Reads a process's /proc exe link to name the program file it runs, and gives this process's own
 * id.
 */
#include "os/ProcessImage.h"

#include <unistd.h>

#include <array>

namespace lum::os {

std::string runningImage(std::uint32_t processId) {
  if (processId == 0) return {};
  const std::string link = "/proc/" + std::to_string(processId) + "/exe";
  std::array<char, 4096> path{};
  const ssize_t length = ::readlink(link.c_str(), path.data(), path.size());
  // A length that fills the whole buffer may mean a cut path, so the answer is empty rather than a
  // truncated path.
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  return std::string(path.data(), static_cast<std::size_t>(length));
}

std::uint32_t ownProcessId() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace lum::os
