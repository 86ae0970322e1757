#pragma once
// Colour management through the colour engine (Little CMS): pixels described by an embedded ICC profile
// taken to sRGB, the colour space every decoded picture is read in.
#include <cstdint>
#include <string_view>
#include <vector>

namespace lum::os {

// Converts straight RGBA pixels (width × height, tight rows) from the profile's colours to sRGB in place,
// alpha kept. False, with the pixels untouched, when the profile cannot be read or is not an RGB profile.
bool convertToSrgb(std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height,
                   std::string_view profile);

}  // namespace lum::os
