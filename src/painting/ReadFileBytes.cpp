#include "painting/ReadFileBytes.h"

#include <cstring>

#include "os/Files.h"

namespace lum {
namespace {

// A model file or map larger than this is no model's.
constexpr std::size_t kMostBytes = std::size_t{1} << 30;

}  // namespace

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
  const std::vector<std::byte> bytes = os::readAll(path, kMostBytes);
  std::vector<std::uint8_t> out(bytes.size());
  if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

}  // namespace lum
