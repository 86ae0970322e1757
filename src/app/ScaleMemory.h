#pragma once
// What each place settled at, per picture size, for the rest of the run: returning to a place at the same size
// begins at the scale it settled at (or whole, when scaling was given up for it there).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "app/PictureScale.h"

namespace lum::win {

using ScaleMemory = std::map<std::string, RememberedScale, std::less<>>;

// "slug@WIDTHxHEIGHT"
std::string scaleKey(std::string_view slug, std::uint32_t width, std::uint32_t height);

// The remembered state; {5, false} when nothing is remembered.
RememberedScale rememberedScale(const ScaleMemory& memory, std::string_view slug, std::uint32_t width,
                                std::uint32_t height);
void rememberScale(ScaleMemory& memory, std::string_view slug, std::uint32_t width, std::uint32_t height,
                   RememberedScale state);

}  // namespace lum::win
