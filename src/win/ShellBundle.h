#pragma once
// The program's one app bundle, made by the shell at start and kept until its run ends. Radiance pictures
// (".hdr" or ".HDR") are read whole and handed to the Radiance reader; every other picture goes to the picture
// decoder. A path that fails is logged once a run, whatever its later reasons.
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <span>
#include <string>

#include "win/AppBundle.h"

namespace lum::win {

using PictureFileDecoder = std::function<DecodedImage(const std::string& path, std::string& reason)>;
using RadianceDecoder = std::function<DecodedImage(std::span<const std::uint8_t> bytes, std::string& reason)>;

class ShellBundle final : public AppBundle {
 public:
  // Nothing is checked or made on disk; either folder may be empty, and either decoder absent.
  ShellBundle(std::string resourcesFolder, std::string cachesFolder, PictureFileDecoder decoder,
              RadianceDecoder radiance);

  std::string resourcesFolder() const override { return resourcesFolder_; }
  std::string cachesFolder() const override { return cachesFolder_; }
  // Nothing is kept between runs: a place given no kept folder keeps nothing.
  std::string keptFolder() const override { return {}; }
  DecodedImage decodePicture(const std::string& path) override;

  // The most bytes a Radiance file may have: a picture at the reader's largest size with room for its header.
  static constexpr std::uint64_t radianceFileLimit = (std::uint64_t{1} << 29) + (std::uint64_t{1} << 20);

 private:
  DecodedImage decodeRadianceFile(const std::string& path, std::string& reason) const;
  void reportOnce(const std::string& path, const std::string& reason);

  const std::string resourcesFolder_;
  const std::string cachesFolder_;
  const PictureFileDecoder decoder_;
  const RadianceDecoder radiance_;
  std::mutex reportedLock_;
  std::set<std::string> reported_;
};

// True for a path whose last four bytes are exactly ".hdr" or exactly ".HDR".
bool isRadiancePath(const std::string& path);

}  // namespace lum::win
