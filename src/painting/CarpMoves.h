#pragma once
// Which tiles of the carp print must be drawn again this frame, and from which kept stage: the far streamers from
// nothing, the town's streamers, banners and clumps over the town, the boat and the walkers over the road, and the
// large carp in front over the whole still print. The still tiles come first; every list is one draw.
#include <array>
#include <cstdint>
#include <vector>

#include "painting/CarpSceneBlock.h"
#include "painting/CarpStageMap.h"

namespace lum {

inline constexpr std::size_t kCarpMoveLists = 5;  // still, from nothing, the town, the road, the print
inline constexpr std::size_t kCarpMoveBytes = 65536;

struct CarpMoveList {
  std::vector<std::array<float, 4>> rects;  // left, top, right, bottom in pixels
  std::array<std::uint32_t, kCarpMoveLists> first{};
  std::array<std::uint32_t, kCarpMoveLists> count{};
  std::array<double, kCarpMoveLists> share{};
  double movingShare = 1.0;
  bool drawWhole = false;
};

// The box a clump of the near bank may sway within (left, bottom, right, top in picture places).
std::array<float, 4> carpClumpBox(std::size_t clump);

// Marks what moves in `block` on a picture `width` by `height` (0 counted as 1) and gathers the lists into
// `list`, reusing its room and `map`'s. A list too long for the move buffer leaves the frame to be drawn whole.
void markCarpMoves(const CarpSceneBlock& block, std::uint32_t width, std::uint32_t height, CarpStageMap& map,
                   CarpMoveList& list);

}  // namespace lum
