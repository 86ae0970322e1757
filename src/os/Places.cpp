#include "os/Places.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "os/Files.h"

namespace lum::os {

// The data folder is made when it is missing, as a fresh account or a new XDG_DATA_HOME has none yet.
std::string localDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::string folder;
  if (data != nullptr && data[0] == '/') {
    folder = data;
  } else if (home != nullptr && home[0] == '/') {
    folder = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  makeFolders(folder);
  return folder;
}

std::string executablePath() {
  std::vector<char> buffer(32768);
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string executableFolder() {
  const std::string path = executablePath();
  const auto cut = path.find_last_of('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace lum::os
