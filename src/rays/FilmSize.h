#pragma once
// The size a bake traces its film at for a picture size: the picture divided by a divisor of 1 to 4, given by
// the owner or chosen from the pixel count so that a film holds about 1.3 million pixels at most.
#include <cstdint>

namespace lum {

struct RaysSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t divisor = 1;
  friend bool operator==(const RaysSize&, const RaysSize&) = default;
};

// `divisor` below 1 chooses it; a zero side gives 0 by 0 with divisor 1.
RaysSize filmSizeFor(std::uint32_t width, std::uint32_t height, std::int32_t divisor);

}  // namespace lum
