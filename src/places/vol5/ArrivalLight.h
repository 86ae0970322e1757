#pragma once
// What the 1906 arrival's light passes are given each frame: the 352-byte frame block (the view, the deck's
// roll and pitch on the beat, the harbour's margin and the nine flyers crossing the sky), the margin that the
// deck's motion can reveal around the harbour's picture, and the room of the list of pixels left to walk.
#include <array>
#include <cstdint>

namespace lum::ArrivalLight {

constexpr std::size_t kFrameBlockBytes = 352;
constexpr int kFlyers = 9;
constexpr float kHalfHeight = 0.42f;  // the tangent of half the vertical field of view
constexpr float kEyeHeight = 1.74f;
constexpr float kTilt = 0.055f;
constexpr std::uint32_t kSkipWholeList = 8;

struct Flyer {
  std::array<float, 4> place{};  // across, up, size, flap
  std::array<float, 4> pose{};   // lean, facing, own value, 0
};

// The roll and pitch of the deck at beat count b (0 when b is not finite).
float roll(double beats);
float pitch(double beats);
Flyer flyer(int i, double beats);
// Pixels the picture's edge can move under the deck's roll and pitch, rounded up, plus 2.
float harbourMargin(float aspect, std::uint32_t height);
std::array<std::uint8_t, kFrameBlockBytes> frameBlock(float aspect, std::uint32_t height, double beats,
                                                      std::uint32_t skip);
// One pixel in four (every pixel with the whole-list bit of skip), at least 1.
std::uint32_t pixelListCapacity(std::uint32_t width, std::uint32_t height, std::uint32_t skip);
// The size of the quarter-light picture.
std::array<std::uint32_t, 2> quarterSize(std::uint32_t width, std::uint32_t height);

}  // namespace lum::ArrivalLight
