#include "os/LogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "os/Files.h"

namespace lum::os {
namespace {

// Another copy holds the file: the error that tells it apart.
constexpr int heldByAnother = EWOULDBLOCK;

// The log's path and the standard error the process was given, kept to say that the log cannot be written.
std::string heldPath;
int givenErrors = -1;
std::atomic<bool> unwritableTold{false};

// The log's descriptor, held and emptied; -1 with the error when it cannot be had. The file is opened without
// waiting and emptied only once it is held, so a named pipe cannot stall the start and a second copy leaves
// the first's lines whole.
int openHeldLog(const std::string& path, int& error) {
  const int file = openRegularFile(path, O_WRONLY | O_CREAT, error);
  if (file < 0) return -1;
  if (::flock(file, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(file, 0) == 0) return file;
  error = errno;
  ::close(file);
  return -1;
}

void tellNoLog(const std::string& path, int error) {
  if (error == heldByAnother) {
    std::fprintf(stderr, "log: %s is held by another copy of Sonorelume on the same folder, so this one logs nothing\n",
                 path.c_str());
    return;
  }
  std::fprintf(stderr, "log: %s could not be opened (%s), so nothing is logged\n", path.c_str(),
               errorText(error).c_str());
}

}  // namespace

bool redirectLog(const std::string& path) {
  int error = 0;
  const int file = path.empty() ? -1 : openHeldLog(path, error);
  if (!path.empty() && file < 0) tellNoLog(path, error);
  if (file >= 0) {
    heldPath = path;
    givenErrors = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  }
  const bool outAway = std::freopen("/dev/null", "w", stdout) != nullptr;
  const bool errAway = std::freopen("/dev/null", "w", stderr) != nullptr;
  bool ok = false;
  if (file >= 0 && outAway && errAway) {
    ok = ::dup2(file, STDOUT_FILENO) >= 0 && ::dup2(file, STDERR_FILENO) >= 0;
  }
  // The duplicates on the two streams keep the file, and its lock, for the process's life.
  if (file >= 0) ::close(file);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  return ok;
}

void tellLogUnwritable(int error) {
  if (givenErrors < 0 || unwritableTold.exchange(true)) return;
  ::dprintf(givenErrors, "log: %s could not be written (%s), so what follows is not logged\n", heldPath.c_str(),
            errorText(error).c_str());
}

}  // namespace lum::os
