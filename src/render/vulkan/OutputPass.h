#pragma once
// The output pass: the last render pass of every presented frame. It draws the picture the frame answered onto
// the screen image, converting linear Display P3 to sRGB-encoded values, fitting the picture into each repeat
// tile with its aspect kept (black bars around it), stretching a picture drawn smaller than asked with a
// Catmull-Rom filter, and clearing to opaque black wherever no picture is drawn. The shader functions are the
// built-in "lumPresentVertex" and "lumPresentFragment". The stretch costs what the picture's size costs where it
// can: a pass before it filters the picture across at the picture's height ("lumStretchAcrossFragment"), and the
// output pass filters that down, so the screen's pixels read four texels each rather than nine bilinear samples.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/Geometry.h"
#include "render/Resources.h"

namespace lum::vulkan {

class Frame;

namespace detail {

class OutputPipelines;

// The block each draw of the pass reads (std430).
struct PresentBlock {
  // Linear Display P3 to linear sRGB, one row of four per output channel; the fourth float is not read.
  std::array<float, 12> toScreen{};
  // The picture's width and height, 1 when it is stretched with the Catmull-Rom filter, and the first row of the
  // area's band in the stretch's band target (0 when not stretched).
  std::array<std::uint32_t, 4> picture{};
  // x, y, width and height in screen pixels of the rectangle the picture fills; a width of 0 copies texels one
  // to one from the top-left corner.
  std::array<float, 4> area{};
};
static_assert(sizeof(PresentBlock) == 80 && offsetof(PresentBlock, picture) == 48 && offsetof(PresentBlock, area) == 64,
              "the shader reads the block's three parts at bytes 0, 48 and 64 of 80");

// The colour matrix every block carries (both spaces with the D65 white).
extern const std::array<float, 12> kDisplayP3ToSrgb;

// Both fill `into` in place of what it held, so that a list kept from the last frame is refilled.
// The tiles cut at the screen's edges, in order; a tile wholly outside is dropped.
void clipTiles(const std::vector<PixelRect>& tiles, PixelSize screen, std::vector<PixelRect>& into);
// One block per clipped tile, or one for the whole screen without tiles.
void presentBlocks(PixelSize picture, PixelSize asked, const std::vector<PixelRect>& clipped, bool scalesUp,
                   std::vector<PresentBlock>& into);

// Adds the pass that draws `picture` (may be empty: the screen is only cleared) onto `screen`, and before it the
// stretch's pass across when the picture is stretched; `tiles` are the repeat tiles in screen pixels, not yet
// clipped. When the device refuses the stretch's band target the screen is only cleared.
void addOutputPass(Frame& frame, RenderTarget& screen, OutputPipelines& pipelines,
                   const std::shared_ptr<RenderTarget>& picture, PixelSize asked, const std::vector<PixelRect>& tiles,
                   bool scalesUp);

}  // namespace detail
}  // namespace lum::vulkan
