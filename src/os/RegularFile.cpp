#include "os/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

namespace lum::os {
namespace {

using Outcome = RegularFileRead::Outcome;

RegularFileRead outcome(Outcome what) { return RegularFileRead{what, {}}; }

// Reads until the buffer is full or the file ends; the count read, or nothing on an error.
std::optional<std::size_t> readInto(int descriptor, std::byte* into, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t now = ::read(descriptor, into + got, size - got);
    if (now < 0 && errno == EINTR) continue;
    if (now < 0) return std::nullopt;
    if (now == 0) break;
    got += static_cast<std::size_t>(now);
  }
  return got;
}

RegularFileRead readOpened(int descriptor, std::size_t maxBytes) {
  struct stat facts {};
  if (::fstat(descriptor, &facts) != 0) return outcome(Outcome::unreadable);
  if (!S_ISREG(facts.st_mode)) return outcome(Outcome::notRegular);
  if (facts.st_size < 0 || static_cast<std::uint64_t>(facts.st_size) > maxBytes) return outcome(Outcome::tooLarge);
  // One byte more than the size tells a file that grew since it was measured.
  RegularFileRead read{Outcome::read, std::vector<std::byte>(static_cast<std::size_t>(facts.st_size) + 1)};
  const std::optional<std::size_t> got = readInto(descriptor, read.bytes.data(), read.bytes.size());
  if (!got) return outcome(Outcome::unreadable);
  if (*got > maxBytes) return outcome(Outcome::tooLarge);
  read.bytes.resize(*got);
  return read;
}

}  // namespace

RegularFileRead readRegularFile(const std::string& path, std::size_t maxBytes) {
  if (path.empty()) return outcome(Outcome::unopened);
  // Not blocking, so that opening a pipe with no writer does not wait; a regular file reads the same either way.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return outcome(Outcome::unopened);
  RegularFileRead read = readOpened(descriptor, maxBytes);
  ::close(descriptor);
  return read;
}

}  // namespace lum::os
