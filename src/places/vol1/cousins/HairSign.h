#pragma once
// The cinema's sign: the program's name set as words and turned into a bevelled height field, whose letters'
// edges slope down over a few texels so that the sign's light can pick them out.
#include <cstdint>
#include <vector>

namespace lum {

struct TextPicture;

struct HairSignField {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t bevel = 0;  // texels
  std::vector<std::uint8_t> heights;

  bool empty() const { return heights.empty(); }
};

// The height field of set words: two rounds of a box blur of 2r + 1 texels, r = 2% of the height (at least 1),
// along the rows and then the columns, edges repeating. Empty for an empty picture.
HairSignField hairSignField(const TextPicture& words);

}  // namespace lum
