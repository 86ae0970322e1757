#pragma once
// The paintings that have a wider picture for two monitors side by side, which the pack brings in.
#include <string_view>

namespace lum::win {

// True exactly for the eighteen slugs (whole text, case as written).
bool hasWidePicture(std::string_view slug);

}  // namespace lum::win
