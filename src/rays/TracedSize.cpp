/*
 * Maps a picture size to the size it bakes at by matching its shape within 0.02, keeps a larger
 * earlier traced size of the same shape, and builds the plate folder from an environment variable.
 */
#include "rays/TracedSize.h"

#include <cmath>
#include <cstdlib>

#include "rays/KeptKey.h"

namespace lum {

PixelSize tracedPictureSize(PixelSize picture, bool superWide) {
  // A height of 0 gives aspect 0, which matches no shape, so the picture is returned. 2560×1440
  // maps to 3840×2160.
  const double aspect = picture.height == 0 ? 0.0 : double(picture.width) / double(picture.height);
  if (std::abs(aspect - 16.0 / 9.0) < 0.02) return {3840, 2160};
  if (std::abs(aspect - 1.6) < 0.02) return {3840, 2400};
  if (superWide && std::abs(aspect - 32.0 / 9.0) < 0.02) return {7680, 2160};
  return picture;
}

PixelSize keptTracedSize(PixelSize picture, PixelSize traced) {
  if (picture.empty() || traced.empty() || picture.width > traced.width || picture.height > traced.height) {
    return picture;
  }
  const double across = double(traced.width) * double(picture.height);
  const double skew = std::abs(double(traced.height) * double(picture.width) - across);
  // Cross products compare shapes: picture 1920×1080 against traced 3840×2160 gives 4,147,200 on
  // both sides, so the skew is 0 and the traced size is kept.
  return skew <= 0.01 * across ? traced : picture;
}

std::string plateFolder(const std::string& set, const std::string& place, RaysSize traced) {
  const char* root = std::getenv("LUM_RAYS_PLATE");
  if (root == nullptr || *root == '\0') return {};
  return std::string(root) + "/" + set + "/" + place + "/" + sizeTag(traced.width, traced.height);
}

}  // namespace lum
