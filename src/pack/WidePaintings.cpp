/*
 * Answers whether a slug is one of a fixed list of eighteen paintings by scanning that list in
 * order.
 */
#include "pack/WidePaintings.h"

#include <array>

namespace lum::win {

bool hasWidePicture(std::string_view slug) {
  static constexpr std::array<std::string_view, 18> wide = {
      "cabin",     "plunge",    "advent",     "kitchen",    "baytree",     "toyshop",
      "village",   "parasol",   "workshop",   "dutchlace",  "snowglobe",   "delftroom",
      "longwater", "windowseat", "bayarizona", "spanishlace", "nightoffice", "copperkitchen"};
  // The comparison is whole and case-sensitive, so an empty slug or one with other case or spacing
  // matches nothing.
  for (const std::string_view one : wide) {
    if (one == slug) return true;
  }
  return false;
}

}  // namespace lum::win
