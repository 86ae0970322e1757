#include "os/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lum::os {
namespace {

class FileHandle {
 public:
  explicit FileHandle(int descriptor) : descriptor_(descriptor) {}
  FileHandle(FileHandle&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { close(); }
  int get() const { return descriptor_; }
  bool valid() const { return descriptor_ >= 0; }
  int close() {
    if (descriptor_ < 0) return 0;
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    return result;
  }

 private:
  int descriptor_;
};

FileHandle openRegular(const std::string& path, int flags, int& error) {
  return FileHandle(openRegularFile(path, flags, error));
}

// Reads until `size` bytes have arrived or the file ends; answers the count read, or -1 on an error.
long long readFully(int descriptor, char* into, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t now = ::read(descriptor, into + got, size - got);
    if (now < 0 && errno == EINTR) continue;
    if (now < 0) return -1;
    if (now == 0) break;
    got += static_cast<std::size_t>(now);
  }
  return static_cast<long long>(got);
}

bool writeFully(int descriptor, std::string_view bytes) {
  std::size_t put = 0;
  while (put < bytes.size()) {
    const ssize_t now = ::write(descriptor, bytes.data() + put, bytes.size() - put);
    if (now < 0 && errno == EINTR) continue;
    if (now <= 0) return false;
    put += static_cast<std::size_t>(now);
  }
  return true;
}

}  // namespace

// Without waiting: a named pipe with no writer, or no reader, would otherwise hold the caller for ever.
int openRegularFile(const std::string& path, int flags, int& error) {
  const int file = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (file < 0) {
    // A named pipe opened for writing with no reader answers "no such device" rather than what it is.
    error = errno == ENXIO ? notRegularFile : errno;
    return -1;
  }
  struct stat facts {};
  const bool read = ::fstat(file, &facts) == 0;
  if (!read || !S_ISREG(facts.st_mode)) {
    error = read ? notRegularFile : errno;
    ::close(file);
    return -1;
  }
  ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
  error = 0;
  return file;
}

std::optional<std::string> readUpTo(const std::string& path, std::size_t limit, int* error) {
  int failure = ENOENT;
  std::optional<std::string> text;
  if (!path.empty()) {
    FileHandle file = openRegular(path, O_RDONLY, failure);
    if (file.valid()) {
      text.emplace(limit, '\0');
      const long long got = readFully(file.get(), text->data(), limit);
      if (got >= 0) {
        text->resize(static_cast<std::size_t>(got));
      } else {
        failure = errno;
        text.reset();
      }
    }
  }
  if (error != nullptr) *error = text ? 0 : failure;
  return text;
}

std::vector<std::byte> readAll(const std::string& path, std::size_t maxBytes, int* error) {
  int failure = ENOENT;
  if (error != nullptr) *error = 0;
  FileHandle file = path.empty() ? FileHandle(-1) : openRegular(path, O_RDONLY, failure);
  struct stat facts {};
  if (!file.valid() || ::fstat(file.get(), &facts) != 0) {
    if (error != nullptr) *error = file.valid() ? errno : failure;
    return {};
  }
  if (facts.st_size <= 0 || static_cast<std::size_t>(facts.st_size) > maxBytes) return {};
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  std::vector<std::byte> bytes(static_cast<std::size_t>(facts.st_size));
  const long long got = readFully(file.get(), reinterpret_cast<char*>(bytes.data()), bytes.size());
  if (got == static_cast<long long>(bytes.size())) return bytes;
  if (error != nullptr) *error = got < 0 ? errno : EIO;
  return {};
}

std::optional<std::uint64_t> regularFileSize(const std::string& path) {
  struct stat facts {};
  if (path.empty() || ::stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(facts.st_size);
}

namespace {

ReplaceResult writeAndMove(FileHandle& file, const std::string& temporary, const std::string& path,
                           std::string_view bytes) {
  if (!writeFully(file.get(), bytes)) return {ReplaceResult::Step::write, errno != 0 ? errno : EIO};
  if (::fsync(file.get()) != 0) return {ReplaceResult::Step::flush, errno};
  if (file.close() != 0) return {ReplaceResult::Step::flush, errno};
  if (::rename(temporary.c_str(), path.c_str()) != 0) return {ReplaceResult::Step::move, errno};
  return {};
}

// What stands under the temporary's name when creating it found something: 0 for a plain file, else the error
// that names the obstacle (a folder, or anything else that is not a file of its own, links included).
int obstacleError(const std::string& path) {
  struct stat facts {};
  if (::lstat(path.c_str(), &facts) != 0) return errno;
  if (S_ISREG(facts.st_mode)) return 0;
  return S_ISDIR(facts.st_mode) ? EISDIR : notRegularFile;
}

// The temporary is created afresh, never opened where something already has its name: a link left there would
// carry the bytes into whatever file it names. A plain file by that name is what a write cut short (the program
// killed half way) left behind; it is removed and the creation tried once more. Anything else refuses the write.
FileHandle createTemporary(const std::string& temporary, int& error) {
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL;
  FileHandle file = openRegular(temporary, flags, error);
  if (file.valid() || error != EEXIST) return file;
  if (error = obstacleError(temporary); error != 0) return file;
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
    error = errno;
    return FileHandle(-1);
  }
  return openRegular(temporary, flags, error);
}

}  // namespace

ReplaceResult replaceWhole(const std::string& path, std::string_view bytes, std::string_view temporarySuffix) {
  const std::string temporary = path + std::string(temporarySuffix);
  int error = 0;
  FileHandle file = createTemporary(temporary, error);
  if (!file.valid()) return {ReplaceResult::Step::create, error};
  const ReplaceResult result = writeAndMove(file, temporary, path, bytes);
  if (result.failed != ReplaceResult::Step::done) {
    file.close();
    ::unlink(temporary.c_str());
  }
  return result;
}

int makeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0) return 0;
  if (errno != EEXIST) return errno;
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0) return errno;
  return S_ISDIR(facts.st_mode) ? 0 : ENOTDIR;
}

int makeFolders(const std::string& path) {
  if (path.empty() || path.front() != '/') return EINVAL;
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    if (const int error = makeFolder(path.substr(0, slash)); error != 0) return error;
  }
  return path.back() == '/' ? 0 : makeFolder(path);
}

bool exists(const std::string& path) {
  struct stat facts {};
  return !path.empty() && ::stat(path.c_str(), &facts) == 0;
}

int moveFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int lastError() { return errno; }

std::string errorText(int error) {
  if (error == notRegularFile) return "not a regular file";
  char words[256] = {};
  // The GNU form answers its own words, which need not be in the buffer.
  return ::strerror_r(error, words, sizeof words);
}

}  // namespace lum::os
