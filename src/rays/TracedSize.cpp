#include "rays/TracedSize.h"

#include <cmath>
#include <cstdlib>

#include "rays/KeptKey.h"

namespace lum {

PixelSize tracedPictureSize(PixelSize picture) {
  const double aspect = picture.height == 0 ? 0.0 : double(picture.width) / double(picture.height);
  if (std::abs(aspect - 16.0 / 9.0) < 0.02) return {3840, 2160};
  if (std::abs(aspect - 1.6) < 0.02) return {3840, 2400};
  return picture;
}

std::string plateFolder(const std::string& set, const std::string& place, RaysSize traced) {
  const char* root = std::getenv("LUM_RAYS_PLATE");
  if (root == nullptr || *root == '\0') return {};
  return std::string(root) + "/" + set + "/" + place + "/" + sizeTag(traced.width, traced.height);
}

}  // namespace lum
