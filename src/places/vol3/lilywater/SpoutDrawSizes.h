#pragma once
// How much of the pond a frame draws. A lily is drawn with 1,056 vertices and a thing at the rim with 480, of
// which their vertex functions use at most 276 and 168, and the pond is painted in 49,152 dabs, each of whose
// corners reads the pond picture three times. A device that draws with the processor runs every vertex itself,
// so it asks for only the vertices the lilies and the rim use, and only as many of them as the flower kernel found
// (the same picture), and paints with dabs on a grid half as fine each way, each about 1.4 times as long and wide
// (half the blended pixels, the smooth pond showing where strokes part): the same painted pond in coarser strokes.
#include <cstdint>

namespace lum {

// The most lilies and things at the rim the flower kernel lists.
inline constexpr std::uint32_t kSpoutLilies = 512, kSpoutRims = 1024;

struct SpoutDrawSizes {
  std::uint32_t lilyVertices = 1056;
  std::uint32_t rimVertices = 480;
  std::uint32_t dabs = 256 * 192;
  const char* dabVertex = "spoutDabVertex";
  bool countedFlowers = false;  // the lilies and rim things drawn as many as were found, read back
};

constexpr SpoutDrawSizes spoutDrawSizes(bool processor) {
  return processor ? SpoutDrawSizes{276, 168, 128 * 96, "spoutDabCoarseVertex", true} : SpoutDrawSizes{};
}

}  // namespace lum
