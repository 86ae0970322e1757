#include "testing/NamedPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace lum::testing {

bool makeNamedPipe(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

bool endsWithin(double seconds, const std::string& pipe, const std::function<void()>& work) {
  std::future<void> done = std::async(std::launch::async, work);
  if (done.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready) return true;
  // A writer released here may find its reader gone; that must not end the test program.
  ::signal(SIGPIPE, SIG_IGN);
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    const int other = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (other >= 0) ::close(other);
  }
  return false;
}

}  // namespace lum::testing
