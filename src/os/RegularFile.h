#pragma once
// Reads a whole file only when it is a regular file of at most a given size: a pipe, a device or a folder is
// refused without waiting on it, and a file larger than the caller will hold is refused before its bytes are.
#include <cstddef>
#include <string>
#include <vector>

namespace lum::os {

struct RegularFileRead {
  enum class Outcome { read, unopened, notRegular, tooLarge, unreadable } outcome = Outcome::unopened;
  std::vector<std::byte> bytes;  // the whole file when read (possibly none)
};

RegularFileRead readRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace lum::os
