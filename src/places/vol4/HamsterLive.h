#pragma once
// What the hamsters' live draws read: the cage's moving things packed into one block, the screen rectangles
// they may cover (found by projecting boxes through the cage's camera), and the dust motes' block.
#include <array>
#include <cstdint>

#include "render/Geometry.h"

namespace lum {

struct HamsterCage;

// The 592-byte block of the live things, 148 words in the order the shaders read them (see kLive* below).
struct HamsterLiveValues {
  std::array<float, 148> words{};
};
static_assert(sizeof(HamsterLiveValues) == 592);

// Word offsets of the block's groups.
inline constexpr std::size_t kLivePellets = 17;  // four of (x, travel, size, live)
inline constexpr std::size_t kLiveLitter = 37;  // eight of (x, y, z, spin, wobble, size, alpha, 0)
inline constexpr std::size_t kLiveRects = 101;  // six of (left, top, right, bottom)
inline constexpr std::size_t kLiveTint = 125;
inline constexpr std::size_t kLiveDash = 133;  // floor x, lane, stride, amount, facing, inside, 2 as a whole number
inline constexpr std::size_t kLiveRegion = 140;  // the rectangle an upscale covers, or all zero

// The 672-byte block of the forty dust motes: a header, then (x, y, radius, brightness) a mote in picture
// coordinates and picture heights.
struct HamsterDustValues {
  std::array<float, 8> header{};  // aspect, height, the tint's three colours
  std::array<std::array<float, 4>, 40> motes{};
};
static_assert(sizeof(HamsterDustValues) == 672);

// A box in the cage's space, metres: x across, y up, z away from the eye.
struct HamsterBox {
  float x0, y0, z0;
  float x1, y1, z1;
};

// A rectangle in picture coordinates, 0 to 1, top left first.
struct HamsterRect {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
};

// A point of the cage in picture coordinates ((0, 0) top left) and its distance along the view; a point at or
// behind the eye gives a depth of 0 or less.
struct HamsterProjected {
  float x, y, depth;
};
HamsterProjected projectHamsterPoint(float x, float y, float z, float aspect);

// The box's corners' bounds on the picture, widened by `pad` pixels of a picture `height` high, within 0 to 1.
HamsterRect projectBounds(const HamsterBox& box, float aspect, float height, float pad);

// Half the blur a point at `distance` gets from the lens focused at 1.31 m, as a fraction of the view's height.
float hamsterBlur(float distance);

// The six screen rectangles: the wheel, the wanderer, the bowl (while a pellet rolls), the litter, the
// pendulum and the wheel hamster dashing across the cage floor.
std::array<HamsterRect, 6> hamsterRects(const HamsterCage& cage, float aspect, float height);
HamsterRect unionOf(const HamsterRect* rects, std::size_t count);
// The six rectangles as a filled block holds them.
std::array<HamsterRect, 6> liveRects(const HamsterLiveValues& block);

// The block for a picture of `size`, with the section's tint.
void fillLiveValues(HamsterLiveValues& block, const HamsterCage& cage, PixelSize size,
                    const std::array<float, 4>& tint);
void fillDustValues(HamsterDustValues& block, const HamsterCage& cage, PixelSize size,
                    const std::array<float, 4>& tint);

// The warm tint of the light at a new section, from the cage's section glow.
std::array<float, 4> hamsterTint(float glow);

// A layer of the picture drawn at 1/divisor each way, rounded up.
PixelSize hamsterLayerSize(PixelSize picture, std::uint32_t divisor);

// The band of bedroom rows baked this frame: a twelfth of the picture's height, rounded up, from `firstRow`.
std::uint32_t hamsterBandRows(std::uint32_t height, std::uint32_t firstRow);

}  // namespace lum
