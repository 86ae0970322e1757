#include "os/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace lum::os {
namespace {

class FileHandle {
 public:
  explicit FileHandle(int descriptor) : descriptor_(descriptor) {}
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

std::optional<std::string> readUpTo(const std::string& path, std::size_t limit) {
  if (path.empty()) return std::nullopt;
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  std::string text(limit, '\0');
  const long long got = readFully(file.get(), text.data(), limit);
  if (got < 0) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::vector<std::byte> readAll(const std::string& path, std::size_t maxBytes) {
  if (path.empty()) return {};
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return {};
  struct stat facts {};
  if (::fstat(file.get(), &facts) != 0 || facts.st_size <= 0 || static_cast<std::size_t>(facts.st_size) > maxBytes)
    return {};
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  std::vector<std::byte> bytes(static_cast<std::size_t>(facts.st_size));
  const long long got = readFully(file.get(), reinterpret_cast<char*>(bytes.data()), bytes.size());
  if (got != static_cast<long long>(bytes.size())) return {};
  return bytes;
}

std::optional<std::uint64_t> regularFileSize(const std::string& path) {
  struct stat facts {};
  if (path.empty() || ::stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(facts.st_size);
}

ReplaceResult replaceWhole(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".new";
  FileHandle file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.valid()) return {ReplaceResult::Step::create, errno};
  if (!writeFully(file.get(), bytes)) return {ReplaceResult::Step::write, errno != 0 ? errno : EIO};
  if (::fsync(file.get()) != 0) return {ReplaceResult::Step::flush, errno};
  if (file.close() != 0) return {ReplaceResult::Step::flush, errno};
  if (::rename(temporary.c_str(), path.c_str()) != 0) return {ReplaceResult::Step::move, errno};
  return {};
}

int makeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return 0;
  return errno;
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

int lastError() { return errno; }

}  // namespace lum::os
