#include "os/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace lum::os {

bool redirectLog(const std::string& path) {
  const bool outAway = std::freopen("/dev/null", "w", stdout) != nullptr;
  const bool errAway = std::freopen("/dev/null", "w", stderr) != nullptr;
  bool ok = false;
  if (!path.empty()) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file >= 0 && outAway && errAway) {
      ok = ::dup2(file, STDOUT_FILENO) >= 0 && ::dup2(file, STDERR_FILENO) >= 0;
    }
    if (file >= 0) ::close(file);
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  return ok;
}

}  // namespace lum::os
