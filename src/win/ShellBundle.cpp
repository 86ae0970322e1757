#include "win/ShellBundle.h"

#include <filesystem>
#include <optional>

#include "os/Files.h"
#include "os/Log.h"

namespace lum::win {
namespace {

constexpr const char* noReader = "this program has no reader for such pictures";

}  // namespace

bool isRadiancePath(const std::string& path) {
  if (path.size() < 4) return false;
  const std::string_view tail = std::string_view(path).substr(path.size() - 4);
  return tail == ".hdr" || tail == ".HDR";
}

ShellBundle::ShellBundle(std::string resourcesFolder, std::string cachesFolder, PictureFileDecoder decoder,
                         RadianceDecoder radiance)
    : resourcesFolder_(std::move(resourcesFolder)),
      cachesFolder_(std::move(cachesFolder)),
      decoder_(std::move(decoder)),
      radiance_(std::move(radiance)) {}

DecodedImage ShellBundle::decodePicture(const std::string& path) {
  std::string reason;
  DecodedImage image;
  if (isRadiancePath(path)) {
    image = decodeRadianceFile(path, reason);
  } else if (decoder_) {
    image = decoder_(path, reason);
  } else {
    reason = noReader;
  }
  if (image.empty()) reportOnce(path, reason);
  return image;
}

// Only a regular file is read, and only up to the limit: a device or a pipe named like a picture would never
// end, and an endless file would take the memory of the whole computer.
DecodedImage ShellBundle::decodeRadianceFile(const std::string& path, std::string& reason) const {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) {
    reason = "it could not be opened (it may be missing)";
    return {};
  }
  if (!std::filesystem::is_regular_file(status)) {
    reason = "it is not a file (it may be a folder)";
    return {};
  }
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && size > radianceFileLimit) {
    reason = "it is larger than 513 MiB, more than a Radiance picture this reads can hold";
    return {};
  }
  // The size seen now is what is read: a file that grows meanwhile is taken as it was.
  const std::optional<std::string> bytes = error ? std::nullopt : os::readUpTo(path, size);
  if (!bytes) {
    reason = "it could not be opened (it may be missing)";
    return {};
  }
  if (!radiance_) {
    reason = noReader;
    return {};
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
  return radiance_(std::span<const std::uint8_t>(data, bytes->size()), reason);
}

void ShellBundle::reportOnce(const std::string& path, const std::string& reason) {
  bool first = false;
  {
    const std::lock_guard<std::mutex> hold(reportedLock_);
    first = reported_.insert(path).second;
  }
  if (first) {
    logErr("Sonorelume: %s is not read: %s, so the place goes without it (and says what that costs it).\n",
           path.c_str(), reason.empty() ? "no reason given" : reason.c_str());
  }
}

}  // namespace lum::win
