#pragma once
// Plain file operations over the operating system. Errors are the system's error numbers (0 for none), so that
// callers can name them in their own log lines.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lum::os {

// Reads at most `limit` bytes from the start of the file; nothing when it cannot be opened or read.
std::optional<std::string> readUpTo(const std::string& path, std::size_t limit);

// Reads the whole file when its size is between 1 and maxBytes and it can be read whole; otherwise empty.
std::vector<std::byte> readAll(const std::string& path, std::size_t maxBytes);

// The size of a regular file, told without opening it; nothing for a missing path or anything but a file.
std::optional<std::uint64_t> regularFileSize(const std::string& path);

// Writes the bytes to a new file beside the path (the path with ".new" appended), flushes it to the disk and
// moves it over the path. The result tells which step failed and with which error.
struct ReplaceResult {
  enum class Step { done, create, write, flush, move } failed = Step::done;
  int error = 0;
};
ReplaceResult replaceWhole(const std::string& path, std::string_view bytes);

// Makes one folder level; answers 0, or the error (an existing folder answers 0 too).
int makeFolder(const std::string& path);
// Makes an absolute folder and every missing folder above it; answers 0, or the first error.
int makeFolders(const std::string& path);

bool exists(const std::string& path);

// The last system error number, as the platform reports it.
int lastError();

}  // namespace lum::os
