/*
 * Packs board state and view into 26 rows of four floats for the fragment shader. put writes one
 * row with unused lanes 0, and putChain lays eight chain points over rows 7 to 10 with their
 * padded box in row 11. fill clears the block first so lanes no row writes stay 0. It also swaps
 * non-finite or non-positive view values for defaults.
 */
#include "places/vol7/LatchBoardBlock.h"

#include <algorithm>
#include <cmath>

#include "places/vol7/LatchBoardState.h"

namespace lum {
namespace {

bool positiveFinite(float x) { return std::isfinite(x) && x > 0; }

void put(std::span<float, LatchBoardBlock::kFloats> block, std::size_t row, float a, float b = 0, float c = 0,
         float d = 0) {
  block[row * 4 + 0] = a;
  block[row * 4 + 1] = b;
  block[row * 4 + 2] = c;
  block[row * 4 + 3] = d;
}

void putChain(const LatchBoardChain& chain, std::span<float, LatchBoardBlock::kFloats> block) {
  // Eight x, y pairs fill 16 floats from row 7, that is rows 7 to 10.
  for (std::size_t i = 0; i < 8; ++i) {
    block[7 * 4 + 2 * i] = float(chain.x[i]);
    block[7 * 4 + 2 * i + 1] = float(chain.y[i]);
  }
  const auto [left, right] = std::minmax_element(chain.x.begin(), chain.x.end());
  const auto [bottom, top] = std::minmax_element(chain.y.begin(), chain.y.end());
  // The box is the eight points' extent widened by 0.07 on each side.
  put(block, 11, float(*left - 0.07), float(*bottom - 0.07), float(*right + 0.07), float(*top + 0.07));
}

}  // namespace

void LatchBoardBlock::fill(const LatchBoardState& s, const LatchBoardView& view, std::span<float, kFloats> block) {
  std::fill(block.begin(), block.end(), 0.0f);
  const float aspect = positiveFinite(view.aspect) ? view.aspect : 1.0f;
  // Zoom grows when the picture is narrower than 1.6: aspect 1.0 gives 1.6, while 16:9 keeps 1.
  // The third value is 2 * zoom / height, 2/1080 at 16:9; height is held at 1 or more so it never
  // divides by zero.
  const float zoom = std::max(1.0f, 1.6f / aspect);
  put(block, 0, aspect, zoom, 2 * zoom / float(std::max<std::uint32_t>(view.height, 1)), view.pictureShown ? 1.0f : 0.0f);
  using K = LatchBoardState::Kind;
  put(block, 1, float(s.latches[K::bolt].mover.position), float(0.006 * s.wobble(K::bolt)));
  put(block, 2, float(0.5 * s.latches[K::hook].mover.position), float(0.035 * s.wobble(K::hook)));
  put(block, 3, s.chainPoints.hooked && s.chainPoints.settled ? 1.0f : 0.0f);
  put(block, 4, float(M_PI * s.latches[K::hasp].mover.position), float(0.03 * s.wobble(K::hasp)));
  put(block, 5, float(s.gateLift), float(0.018 * s.wobble(K::gate)));
  // The button's position wraps modulo 4 and becomes a quarter turn per unit, so 4 units make a
  // full turn.
  put(block, 6, float(std::fmod(s.latches[K::button].mover.position, 4.0) * M_PI / 2), float(0.035 * s.wobble(K::button)));
  putChain(s.chainPoints, block);
  put(block, 12, float(s.knockerHeight), float(s.knockStrength), float(s.knockAge));
  // The mouse spot is floored at 0 and wrapped modulo 6.
  put(block, 13, float(s.bigDoor.position), float(std::fmod(std::max(0.0, s.mouseSpot.position), 6.0)));
  const float fade = std::isfinite(view.pictureFade) ? std::clamp(view.pictureFade, 0.0f, 1.0f) : 0.0f;
  const float current = positiveFinite(view.currentAspect) ? view.currentAspect : 1.5f;
  // A missing incoming aspect repeats the current one, and a missing current aspect becomes 1.5.
  put(block, 14, fade, current, positiveFinite(view.incomingAspect) ? view.incomingAspect : current);
  const float squash = float(s.hopStrength - 0.5 * std::min(1.0, std::fabs(s.hopSpeed) / 1.2));
  put(block, 15, float(s.hopHeight), squash, float(s.mouseLean.position), float(s.mouseOut.position));
  put(block, 16, float(s.playing), float(s.midSway));
  for (std::size_t i = 0; i < LatchBoardState::kLatches; ++i) {
    const LittleDoor& door = s.doors[i];
    put(block, 17 + i, float(door.mover.position), float(door.bobShown), float(std::clamp(door.smoothLevel, 0.0, 1.0)),
        float(door.idlePhase));
    // Friend numbers are packed one per lane from row 23, clamped to 0..5; doors past the fourth
    // land in row 24.
    block[23 * 4 + i] = float(std::clamp(door.friendNumber, 0, 5));
  }
  put(block, 25, float(view.friendShown), float(view.friendNext), float(std::clamp(view.friendFade, 0.0, 1.0)));
}

}  // namespace lum
