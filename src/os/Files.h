#pragma once
// Plain file operations over the operating system. Errors are the system's error numbers (0 for none), so that
// callers can name them in their own log lines. Every file is opened without waiting and taken only when it is
// a regular file: a named pipe, a device or a folder in a file's place is refused at once, never waited on.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lum::os {

// The error of a path that names something other than a regular file (a named pipe, a device, a folder).
inline constexpr int notRegularFile = -1;

// Opens the path with the system's open flags, without waiting, and keeps it only when it is a regular file:
// answers its descriptor, made blocking again and closed on exec, or -1 with the error.
int openRegularFile(const std::string& path, int flags, int& error);

// Reads at most `limit` bytes from the start of the file; nothing when it cannot be opened or read, with the
// reason in `error` when given.
std::optional<std::string> readUpTo(const std::string& path, std::size_t limit, int* error = nullptr);

// Reads the whole file when its size is between 1 and maxBytes and it can be read whole; otherwise empty, with
// the reason in `error` when given and the file could not be opened or read (0 for a size out of bounds).
std::vector<std::byte> readAll(const std::string& path, std::size_t maxBytes, int* error = nullptr);

// The size of a regular file, told without opening it; nothing for a missing path or anything but a file.
std::optional<std::uint64_t> regularFileSize(const std::string& path);

// Writes the bytes to a new file beside the path (the path with `temporarySuffix` appended), flushes it to the
// disk and moves it over the path; a temporary file left half written by a failed step is removed. The temporary
// is always created afresh: a plain file left by an earlier write is cleared first, a link or anything else in
// its place refuses the write. The result tells which step failed and with which error.
struct ReplaceResult {
  enum class Step { done, create, write, flush, move } failed = Step::done;
  int error = 0;
};
ReplaceResult replaceWhole(const std::string& path, std::string_view bytes,
                           std::string_view temporarySuffix = ".new");

// Makes one folder level; answers 0, or the error (an existing folder answers 0 too; anything else already
// there answers ENOTDIR).
int makeFolder(const std::string& path);
// Makes an absolute folder and every missing folder above it; answers 0, or the first error.
int makeFolders(const std::string& path);

bool exists(const std::string& path);

// Moves a file to another name in the same folder, replacing what has that name; answers 0, or the error.
int moveFile(const std::string& from, const std::string& to);

// The last system error number, as the platform reports it.
int lastError();

// The system's own words for an error number ("Permission denied"), or "not a regular file".
std::string errorText(int error);

}  // namespace lum::os
