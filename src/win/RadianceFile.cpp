#include "os/Files.h"
#include "win/RadianceReader.h"

namespace lum {

DecodedImage readRadianceFile(const std::string& path, std::string& reason) {
  // The size is told before anything is opened, so that a pipe is never waited on and a huge file never read.
  const std::optional<std::uint64_t> size = os::regularFileSize(path);
  if (!size) {
    reason = os::exists(path) ? "it is not a regular file" : "it could not be opened (it may be missing)";
    return {};
  }
  if (*size > kMostRadianceFileBytes) {
    reason = "it is larger than " + std::to_string(kMostRadianceFileBytes) + " bytes, more than any picture needs";
    return {};
  }
  int error = 0;
  const std::vector<std::byte> bytes = *size > 0 ? os::readAll(path, kMostRadianceFileBytes, &error)
                                                 : std::vector<std::byte>{};
  if (bytes.empty() && *size > 0) {
    reason = "it could not be read";
    return {};
  }
  return readRadiance(bytes, reason);
}

}  // namespace lum
