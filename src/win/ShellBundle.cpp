/*
 * Sends each picture request to one of two decoder functions by its file name and logs a failing
 * path at most once for the bundle's life. decodePicture picks the Radiance function for a ".hdr"
 * or ".HDR" name and the general decoder otherwise, and uses a fixed reason when that function is
 * absent. reportOnce keeps the logged paths in a set behind a mutex, so calls from several threads
 * log a path once.
 */
#include "win/ShellBundle.h"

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
                         PictureFileDecoder radiance)
    : resourcesFolder_(std::move(resourcesFolder)),
      cachesFolder_(std::move(cachesFolder)),
      decoder_(std::move(decoder)),
      radiance_(std::move(radiance)) {}

DecodedImage ShellBundle::decodePicture(const std::string& path) {
  std::string reason;
  DecodedImage image;
  if (isRadiancePath(path)) {
    if (radiance_) {
      image = radiance_(path, reason);
    } else {
      reason = noReader;
    }
  } else if (decoder_) {
    image = decoder_(path, reason);
  } else {
    reason = noReader;
  }
  // Every empty image is reported, even one that came back with no reason; the log then says that
  // none was given.
  if (image.empty()) reportOnce(path, reason);
  return image;
}


void ShellBundle::reportOnce(const std::string& path, const std::string& reason) {
  bool first = false;
  {
    const std::lock_guard<std::mutex> hold(reportedLock_);
    // insert reports true only for a path not yet in the set; the log call itself runs after the
    // lock is released.
    first = reported_.insert(path).second;
  }
  if (first) {
    logErr("Sonorelume: %s is not read: %s, so the place goes without it (and says what that costs it).\n",
           path.c_str(), reason.empty() ? "no reason given" : reason.c_str());
  }
}

}  // namespace lum::win
