/*
 * Turns the moving pieces into the float records the shaders read. A streamer's points leave its
 * own frame for picture places, the boat's fields gain a few derived shares, and the active
 * walkers are packed sorted by height. Each function writes only its own part of the block.
 */
#include "painting/CarpSceneBlock.h"

#include <algorithm>
#include <cstring>

namespace lum {
namespace {

// Point 0 is the mouth, so point i reads segment fill i - 1. The clamp keeps every fill the
// shaders see within 0 to 1.
float fillAt(const CarpStreamer& chain, int i) {
  return std::clamp(i == 0 ? chain.mouthFill : chain.segmentFill[static_cast<std::size_t>(i - 1)], 0.0f, 1.0f);
}

std::array<float, 24> walkerRecord(const CarpWalker& walker) {
  const CarpWalkerSprite sprite = walker.sprite();
  std::array<float, 24> record{};
  // The sprite's bytes are copied into the 24-float record as they lie. Slots 4 and 5 are then
  // replaced with float conversions.
  std::memcpy(record.data(), &sprite, sizeof sprite);
  // The shaders read the kind and variant as floats.
  record[4] = static_cast<float>(sprite.kind);
  record[5] = static_cast<float>(sprite.variant);
  return record;
}

}  // namespace

CarpChainRecord carpChainRecord(const CarpStreamer& chain, const CarpChainPlace& place) {
  CarpChainRecord r{};
  r.constants = {place.poleFoot[0], place.poleFoot[1], place.poleTop[0], place.poleTop[1],
                 place.thickness,   place.shade,       0.0f,             0.0f};
  for (int i = 0; i < kCarpPoints; ++i) {
    const auto& p = chain.points[static_cast<std::size_t>(i)];
    // Each point leaves the streamer's own frame through the place's anchor and scale. For
    // example, a scale of 0.2 turns a point at streamer x -0.5 into 0.1 places left of the anchor.
    r.x[static_cast<std::size_t>(i)] = place.anchor[0] + place.scale * p[0];
    r.y[static_cast<std::size_t>(i)] = place.anchor[1] + place.scale * p[1];
    r.fill[static_cast<std::size_t>(i)] = fillAt(chain, i);
  }
  return r;
}

CarpBoatRecord carpBoatRecord(const CarpBoat& boat) {
  // A speed of 0.06 gives a glide of 0.5, and any speed of 0.12 or more gives 1. Anything under
  // 0.001, negative speeds included, is written as 0.
  const float glide = std::min(boat.speed / 0.12f, 1.0f);
  // A negative direction writes facing 1, otherwise -1. A negative beat timer writes 0; otherwise
  // a third of it is written, with a floor of 0.001 so a timer at 0 still differs from none. For
  // example, 1.5 gives 0.5.
  return {boat.roll,
          boat.heave,
          boat.place[0],
          boat.place[1],
          boat.size,
          boat.direction < 0 ? 1.0f : -1.0f,
          boat.lean,
          boat.poleReach,
          boat.poleLift,
          glide < 0.001f ? 0.0f : glide,
          boat.poleFootX,
          boat.beatTimer < 0 ? 0.0f : std::max(boat.beatTimer / 3.0f, 0.001f)};
}

void packCarpWalkers(CarpSceneBlock& block, const std::array<CarpWalker, kCarpWalkers>& walkers) {
  std::array<std::pair<float, const CarpWalker*>, kCarpWalkers> order{};
  std::size_t n = 0;
  for (const CarpWalker& w : walkers) {
    if (w.active != 0) order[n++] = {carpPathAt(w.path, w.distance).y, &w};
  }
  // Y points up, so sorting by descending y puts the walkers higher in the picture first. Only the
  // first n entries are sorted and written.
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  block.walkerCount = static_cast<float>(n);
  // The three floats after the count are padding and are always zeroed.
  block.afterCount = {};
  for (std::size_t i = 0; i < n; ++i) block.walkers[i] = walkerRecord(*order[i].second);
}

}  // namespace lum
