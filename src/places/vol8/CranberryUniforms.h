#pragma once
// The one block both of the cranberry harvest's shaders read: the picture, the swell and heave, the boom and
// the crescent, the mist, the ring map's frame, the drift lanes, the rings, the raker's and the animals'
// figures and the flock. 2,752 bytes of floats.
#include <array>
#include <cstddef>

namespace lum {

class CranberryWorld;

using CranberryUniforms = std::array<float, 688>;

// Float indices of the block's parts.
namespace cranberry_block {
constexpr std::size_t kWidth = 0;
constexpr std::size_t kHeight = 1;
constexpr std::size_t kViewHalf = 3;
constexpr std::size_t kRingCount = 19;
constexpr std::size_t kMapSize = 24;
constexpr std::size_t kMapReach = 26;
constexpr std::size_t kMapNear = 27;
constexpr std::size_t kMapScale = 28;
constexpr std::size_t kMapStep = 29;
constexpr std::size_t kDrift = 32;
constexpr std::size_t kRings = 80;
constexpr std::size_t kRaker = 336;
constexpr std::size_t kRakerRadius = 399;
constexpr std::size_t kWildlife = 400;
constexpr std::size_t kFlock = 584;
}  // namespace cranberry_block

// Writes every part of the block the world owns; the picture's size and the ring map's frame are left as they
// are.
void packCranberry(CranberryUniforms& block, CranberryWorld& world);

}  // namespace lum
