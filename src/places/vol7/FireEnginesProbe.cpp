// Which moving things of the fire engines' scene touch which parts, for the frame log: the gap between a part's
// boxes and the drops, splash rings, puffs, the ladder, the engine, the pumper's ladder, the firefighter and the
// other bobbing toys, and whether a touching thing is drawn in front of the part.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol7/FireEnginesRig.h"

namespace lum {
namespace {

constexpr double kDropMargin = 0.004725;
// The hose's drops fly behind the shelf, the trucks and the toys (layer 5); the rest as drawn.
constexpr int kKindLayers[9] = {5, 80, 40, 100, 70, 60, 20, 30, 0};
constexpr int kPartLayers[8] = {60, 60, 10, 30, 20, 95, 96, 97};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A disc's gap to a set: the least signed distance at its centre, less the boxes' and its own radius.
double discGap(const RoundedBoxSet& set, double x, double y, double r) {
  double least = 1e9;
  for (std::uint64_t i = 0; i < set.count; ++i) {
    least = std::min(least, roundedBoxCoreDistance(set.boxes[i], x, y) - set.boxes[i].radius - r);
  }
  return least;
}

template <std::size_t N>
double dropsGap(const RoundedBoxSet& set, const std::array<FireDrop, N>& drops) {
  double least = 1e9;
  for (const FireDrop& drop : drops) {
    if (drop.live) least = std::min(least, discGap(set, drop.x, drop.y, drop.radius + kDropMargin));
  }
  return least;
}

}  // namespace

RoundedBoxSet FireEnginesRig::kindShapes(std::uint8_t kind) const {
  switch (kind) {
    case 4: return ladderShapes(elevation.value, length.value, squash.value);
    case 5: return ladderEngineShapes();
    case 6: return partShapes(kPumperLadder);
    case 7: return partShapes(kFirefighter);
    default: return {};
  }
}

double FireEnginesRig::probeGap(std::uint8_t part, std::uint8_t kind) const {
  const RoundedBoxSet set = partShapes(part);
  if (set.empty()) return 1e9;
  double least = 1e9;
  switch (kind) {
    case 0: return dropsGap(set, drops);
    case 1: return dropsGap(set, pumperDrops);
    case 2:
      // The splash ring as drawn: its radius grows with the puddle's age.
      for (const FirePuddle& puddle : puddles) {
        if (!puddle.live) continue;
        const double b = 2 * puddle.age * 0.065 + 0.012, c = 0.34 * b;
        for (int k = 0; k < 24; ++k) {
          const double a = 2 * std::numbers::pi * k / 24;
          least = std::min(least, discGap(set, puddle.x + b * std::cos(a), puddle.y + c * std::sin(a),
                                          0.14 * b + 0.005 * b / c));
        }
      }
      return least;
    case 3:
      for (const FirePuff& puff : puffs) {
        if (!puff.live) continue;
        const double shown = clamp01(puff.travelled / 0.05) * clamp01((1.02 - puff.y) / 0.1) *
                             clamp01((puff.reach - puff.travelled) / 0.1);
        if (shown <= 0) continue;
        const double sway = clamp01(puff.travelled / 0.2) * 0.03 *
                            std::sin(2 * std::numbers::pi * puff.phase + 6 * puff.travelled);
        least = std::min(least, discGap(set, puff.x + sway, puff.y, puff.size + 0.004));
      }
      return least;
    case 4:
    case 5:
    case 6:
    case 7: return roundedSetGap(set, kindShapes(kind));
    case 8:
      if (part == kToyMiddle) {
        return std::min(roundedSetGap(set, partShapes(kToyLarge)), roundedSetGap(set, partShapes(kToySmall)));
      }
      return part == kToyLarge ? roundedSetGap(set, partShapes(kToySmall)) : 1e9;
    default: return 1e9;
  }
}

void FireEnginesRig::contactMasks(std::array<std::uint32_t, 8>& across, std::array<std::uint32_t, 8>& touching) const {
  across.fill(0);
  touching.fill(0);
  for (std::uint8_t part = 0; part < 8; ++part) {
    for (std::uint8_t kind = 0; kind < 9; ++kind) {
      // The firefighter and the pumper's ladder are parts themselves.
      if ((part == kFirefighter || part == kPumperLadder) && (kind == 6 || kind == 7)) continue;
      if (!(probeGap(part, kind) < 0)) continue;
      touching[part] |= 1u << kind;
      if (kind == 8) break;
      if (kKindLayers[kind] > kPartLayers[part]) across[part] |= 1u << kind;
    }
  }
}

}  // namespace lum
