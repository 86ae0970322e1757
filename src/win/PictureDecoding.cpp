/*
 * Both decodes give os::loadPicture a size callback that checks the stored sides and picks the
 * size the loader makes. The fitted decode also gives an exact size once the orientation is known,
 * then converts an embedded profile to sRGB, turns the pixels upright and makes linear half
 * floats. decodePictureHalf converts decodePixels8's bytes as stored. A failure turns the loader's
 * fault into words: a size fault prefers the callback's own refusal, and other faults name the
 * loaders.
 */
#include "win/PictureDecoding.h"

#include <algorithm>
#include <cmath>

#include "os/ColourProfile.h"
#include "os/PictureLoader.h"
#include "win/PicturePixels.h"

namespace lum::win {
namespace {

constexpr std::uint32_t plainSideLimit = 16384;
constexpr std::uint32_t fittedSideLimit = 65535;
// This limit is checked against the size the loader will decode at, not the stored size, so a huge
// stored picture passes when its reduction is small enough.
constexpr std::uint64_t fittedPixelLimit = 268435456;

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

std::string sizeReason(std::uint32_t width, std::uint32_t height) {
  return "its size, " + std::to_string(width) + " by " + std::to_string(height) + ", is not one this reads";
}

bool sidesWithin(std::uint32_t width, std::uint32_t height, std::uint32_t limit) {
  return width >= 1 && height >= 1 && width <= limit && height <= limit;
}

// The stored picture reduced so that, shown upright, it is 2 × `height` tall; `turned` when the orientation
// turns it a quarter, so that its stored width is the height it shows.
Size fittedSize(std::uint32_t width, std::uint32_t height, std::uint32_t asked, bool turned) {
  const std::uint32_t shown = turned ? width : height;
  // Asked 540 for a picture that shows 1000 tall: 1080 ≥ 1000, so it keeps its stored size; asking
  // 0 also keeps it.
  if (asked == 0 || 2.0 * asked >= shown) return {width, height};
  // Stored 4000 by 3000 upright, asked 540: scale 1080 / 3000 = 0.36, giving 1440 by 1080; turned,
  // scale 1080 / 4000 = 0.27, giving 1080 by 810.
  const double scale = 2.0 * asked / shown;
  const auto side = [scale](std::uint32_t stored) {
    // Each side is rounded to the nearest whole pixel and kept at least 1, so a very thin picture
    // never reduces to a zero side.
    return static_cast<std::uint32_t>(std::max(1L, std::lround(scale * stored)));
  };
  return {side(width), side(height)};
}

// An open fault gets the caller's advice appended; every other fault starts with the caller's
// pixels text and the loader's detail in brackets.
std::string loaderReason(os::LoadFault fault, const std::string& detail, const char* openAdvice,
                         const char* pixelsStart) {
  if (fault == os::LoadFault::open) {
    return "the picture loaders could not open it as a picture (" + detail + "): " + openAdvice;
  }
  return std::string(pixelsStart) + " (" + detail + ")";
}

}  // namespace

DecodedImage decodePictureFitted(const std::string& path, std::uint32_t height, std::string& reason) {
  std::string refusal;
  os::PictureSizes sizes;
  // The orientation is known only once the pixels are read, so the loader decodes at the larger of the two
  // fitted sizes and the picture is brought to the exact one after.
  sizes.load = [&](std::uint32_t w, std::uint32_t h, std::uint32_t& loadWidth, std::uint32_t& loadHeight) {
    if (!sidesWithin(w, h, fittedSideLimit)) {
      refusal = sizeReason(w, h);
      return false;
    }
    const Size upright = fittedSize(w, h, height, false);
    const Size turned = fittedSize(w, h, height, true);
    // Both candidates scale the same stored picture, so the one with the taller stored height has
    // the larger scale and is at least as large on both sides. In the 4000 by 3000 case this is
    // 1440 by 1080, and handOver later asks 1080 by 810 for a turned orientation.
    const Size first = upright.height >= turned.height ? upright : turned;
    // The product is taken in 64 bits; two sides of up to 65,535 would overflow 32.
    if (std::uint64_t{first.width} * first.height > fittedPixelLimit) {
      refusal = "it is " + std::to_string(w) + " by " + std::to_string(h) + " pixels, too large to show whole";
      return false;
    }
    loadWidth = first.width;
    loadHeight = first.height;
    return true;
  };
  sizes.handOver = [height](std::uint32_t w, std::uint32_t h, int orientation, std::uint32_t& outWidth,
                            std::uint32_t& outHeight) {
    // Orientations 5 to 8 swap the sides, matching orientPixels, so the shown height is measured
    // on the stored width.
    const Size exact = fittedSize(w, h, height, orientation >= 5);
    outWidth = exact.width;
    outHeight = exact.height;
  };
  os::LoadFault fault = os::LoadFault::none;
  std::string detail;
  os::LoadedPicture picture = os::loadPicture(path, sizes, fault, detail);
  if (fault != os::LoadFault::none) {
    // A size fault reported without the callback having refused leaves refusal empty, and the
    // loader's own detail is used instead.
    reason = fault == os::LoadFault::size
                 ? (refusal.empty() ? detail : refusal)
                 : loaderReason(fault, detail, "it may be missing, damaged, or of a kind they cannot open",
                                "the picture loaders could not read its pixels");
    return {};
  }
  // A profile the colour engine cannot use is passed over: the picture is then taken as sRGB.
  if (!picture.colourProfile.empty()) {
    os::convertToSrgb(picture.rgba, picture.width, picture.height, picture.colourProfile);
  }
  std::uint32_t uprightWidth = 0;
  std::uint32_t uprightHeight = 0;
  // A packed stride of width × 4 is passed, so the loaded rgba is read as rows without padding.
  const std::vector<std::uint8_t> upright = orientPixels(picture.rgba, picture.width, picture.height,
                                                         std::size_t{picture.width} * 4, picture.orientation,
                                                         uprightWidth, uprightHeight);
  // Only this decode clears reason on success; decodePictureHalf leaves it as the caller had it.
  reason.clear();
  return rgba8ToLinearHalves(upright, uprightWidth, uprightHeight, std::size_t{uprightWidth} * 4);
}

std::vector<std::uint8_t> decodePixels8(const std::string& path, std::uint32_t& width, std::uint32_t& height,
                                        std::string& reason) {
  // Zeroed first so that every failure path leaves a 0 by 0 size.
  width = 0;
  height = 0;
  std::string refusal;
  os::PictureSizes sizes;
  sizes.load = [&](std::uint32_t w, std::uint32_t h, std::uint32_t& loadWidth, std::uint32_t& loadHeight) {
    if (!sidesWithin(w, h, plainSideLimit)) {
      refusal = sizeReason(w, h);
      return false;
    }
    // No reduction here: the loader decodes at the stored size.
    loadWidth = w;
    loadHeight = h;
    return true;
  };
  os::LoadFault fault = os::LoadFault::none;
  std::string detail;
  os::LoadedPicture picture = os::loadPicture(path, sizes, fault, detail);
  if (fault != os::LoadFault::none) {
    reason = fault == os::LoadFault::size ? (refusal.empty() ? detail : refusal)
                                          : loaderReason(fault, detail, "it may be missing, or not a picture",
                                                         "the picture loaders opened it but could not read its pixels");
    return {};
  }
  // Neither the orientation nor a colour profile is applied; these are the bytes as stored.
  width = picture.width;
  height = picture.height;
  return std::move(picture.rgba);
}

DecodedImage decodePictureHalf(const std::string& path, std::string& reason) {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::vector<std::uint8_t> pixels = decodePixels8(path, width, height, reason);
  // An empty result is the failure case, and decodePixels8 has already written the reason.
  if (pixels.empty()) return {};
  return rgba8ToLinearHalves(pixels, width, height, std::size_t{width} * 4);
}

}  // namespace lum::win
