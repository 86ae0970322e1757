#pragma once
// The fuzzers of readers that take a path: each input is written to one file of the process's own, which the
// reader then opens as it would open the user's.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace lum::fuzz {

// The process's file, removed when the fuzzer exits so that runs leave nothing behind.
struct FuzzFile {
  std::string path;
  ~FuzzFile() { std::remove(path.c_str()); }
};

inline const std::string& fuzzFilePath(const char* extension) {
  static const FuzzFile file{std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
                             "/lum-fuzz-" + std::to_string(::getpid()) + extension};
  return file.path;
}

inline void writeFuzzFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  std::fclose(file);
}

}  // namespace lum::fuzz
