#pragma once
// The program's one app bundle, made by the shell at start and kept until its run ends. Radiance pictures
// (".hdr" or ".HDR") go to the Radiance reader; every other picture goes to the picture decoder. A path that fails is logged once a run, whatever its later reasons.
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "win/AppBundle.h"

namespace lum::win {

using PictureFileDecoder = std::function<DecodedImage(const std::string& path, std::string& reason)>;

class ShellBundle final : public AppBundle {
 public:
  // Nothing is checked or made on disk; either folder may be empty, and either decoder absent.
  ShellBundle(std::string resourcesFolder, std::string cachesFolder, PictureFileDecoder decoder,
              PictureFileDecoder radiance);

  std::string resourcesFolder() const override { return resourcesFolder_; }
  std::string cachesFolder() const override { return cachesFolder_; }
  // Nothing is kept between runs: a place given no kept folder keeps nothing.
  std::string keptFolder() const override { return {}; }
  DecodedImage decodePicture(const std::string& path) override;

 private:
  void reportOnce(const std::string& path, const std::string& reason);

  const std::string resourcesFolder_;
  const std::string cachesFolder_;
  const PictureFileDecoder decoder_;
  const PictureFileDecoder radiance_;
  std::mutex reportedLock_;
  std::set<std::string> reported_;
};

// True for a path whose last four bytes are exactly ".hdr" or exactly ".HDR".
bool isRadiancePath(const std::string& path);

}  // namespace lum::win
