/*
 * Converts 8-bit RGBA pixels from an embedded ICC profile to sRGB using Little CMS. The transform
 * writes into a separate buffer that is swapped in only on success, so every failure leaves the
 * caller's pixels as they were.
 */
#include "os/ColourProfile.h"

#include <lcms2.h>

namespace lum::os {

bool convertToSrgb(std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height,
                   std::string_view profile) {
  const std::size_t count = std::size_t{width} * height;
  // The buffer must hold exactly four bytes a pixel; for example, 2 × 3 pixels must be 24 bytes,
  // or nothing is done.
  if (profile.empty() || count == 0 || rgba.size() != count * 4) return false;
  cmsHPROFILE source = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
  if (source == nullptr) return false;
  if (cmsGetColorSpace(source) != cmsSigRgbData) {
    cmsCloseProfile(source);
    return false;
  }
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  // cmsFLAGS_COPY_ALPHA carries the fourth byte through unchanged, because the colour transform
  // itself converts only the RGB channels.
  cmsHTRANSFORM transform = srgb != nullptr ? cmsCreateTransform(source, TYPE_RGBA_8, srgb, TYPE_RGBA_8,
                                                                 INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA)
                                            : nullptr;
  if (transform != nullptr) {
    std::vector<std::uint8_t> converted(rgba.size());
    cmsDoTransform(transform, rgba.data(), converted.data(), static_cast<cmsUInt32Number>(count));
    rgba.swap(converted);
    cmsDeleteTransform(transform);
  }
  if (srgb != nullptr) cmsCloseProfile(srgb);
  cmsCloseProfile(source);
  return transform != nullptr;
}

}  // namespace lum::os
