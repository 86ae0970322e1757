#pragma once
// Pictures written through the toolkit's picture savers, for the tests and benchmarks that need real picture
// files of a kind the program reads (the program itself writes PNG grabs through its own writer).
#include <cstdint>
#include <string>
#include <vector>

namespace lum::os {

// Writes straight RGBA rows (top first, tight) as "png" or "jpeg" (alpha dropped), with the ICC profile
// embedded when one is given. False when the saver refuses.
bool writePictureFile(const std::string& path, const char* kind, const std::vector<std::uint8_t>& rgba,
                      std::uint32_t width, std::uint32_t height, const std::string& colourProfile = {});

// An ICC profile of linear-light RGB with sRGB's primaries and white, made by the colour engine.
std::string linearLightProfile();

}  // namespace lum::os
