#pragma once
// The sizes a painting's pictures were kept at besides the size it traces now, nearest first: a window made larger
// or smaller, or full screen, starts from the nearest of them carried to the new size rather than from nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rays/FilmSize.h"

namespace lum {

// The size a kept folder's name gives ("1280x800"): decimal digits, an "x", decimal digits, each side 1 to 16384;
// nothing for any other name.
std::optional<RaysSize> sizeOfTag(std::string_view tag);

// The kept sizes of the same shape as width by height (within a pixel), found as folders in `folder`, without that
// size itself: the nearest in scale first, a larger before a smaller as near. At most `most` of them.
std::vector<RaysSize> keptSizesNearest(const std::string& folder, std::uint32_t width, std::uint32_t height,
                                       std::size_t most);

}  // namespace lum
