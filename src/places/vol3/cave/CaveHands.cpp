/*
 * Each call picks a hand stencil's placement from a hash of the counter. Up to eight candidates
 * are tried, each scored by its scaled distance to the nearest remembered place, and the search
 * stops at the first candidate that is a full unit clear. The winner goes to the front of a
 * four-slot history, the oldest slot falls off, and the counter moves on so that the next call
 * draws fresh candidates.
 */
#include "places/vol3/cave/CaveHands.h"

#include <algorithm>
#include <cmath>

#include "places/vol3/cave/CaveDraws.h"

namespace lum {
namespace {

constexpr int kCandidates = 8;
constexpr std::uint32_t kCandidateStride = 405030;

int handKind(double draw) {
  if (draw < 0.34) return 0;
  if (draw < 0.54) return 1;
  if (draw < 0.71) return 2;
  return draw < 0.87 ? 3 : 4;
}

CaveHandPlacement candidate(std::uint32_t b, int i, double pitch) {
  const std::uint32_t n = b + kCandidateStride * static_cast<std::uint32_t>(i);
  const double h0 = caveHash01(n, kSaltHandMirror), h1 = caveHash01(n, kSaltHandSide);
  // Early candidates lean toward the melody's height and later ones are purely random. The weight
  // is 0.5 for i = 0, so y = 1 + 1.3·clamp(0.5·pitch + 0.5·hash), and it reaches 1.0 by i = 3,
  // where 0.5 + 0.51 is capped.
  const double weight = std::min(0.5 + 0.17 * i, 1.0);
  CaveHandPlacement place;
  place.y = 1 + 1.3 * std::clamp((1 - weight) * pitch + weight * caveHash01(n, kSaltHandY), 0.0, 1.0);
  const double x = 1.45 + 1.2 * caveHash01(n, kSaltHandX);
  place.x = h1 < 0.5 ? -x : x;
  place.scale = 1 + 0.25 * (2 * caveHash01(n, kSaltHandScale) - 1);
  place.angle = 0.32 * (2 * caveHash01(n, kSaltHandAngle) - 1);
  // On the right side a hand is mirrored when h0 < 0.65, and on the left when h0 ≥ 0.65. Right
  // hands are therefore mirrored 65% of the time and left hands 35%.
  place.mirrored = (h0 < 0.65) != (h1 < 0.5);
  return place;
}

// This is the larger of the two axis gaps, in units of 0.38 vertically and 0.55 horizontally, to
// the nearest place. With no places it stays 1e9, so the first candidate wins at once.
double score(const CaveHandPlacement& place, const CaveHandPlaces& places) {
  double nearest = 1e9;
  for (std::uint32_t j = 0; j < places.count; ++j) {
    const double dy = std::abs(place.y - places.places[j][1]) / 0.38;
    const double dx = std::abs(place.x - places.places[j][0]) / 0.55;
    nearest = std::min(nearest, std::max(dy, dx));
  }
  return nearest;
}

}  // namespace

CaveHandPlacement caveHandPlace(std::uint32_t& counter, CaveHandPlaces& places, double pitch) {
  // Unsigned multiplication wraps modulo 2³², which spreads neighbouring counter values far apart.
  const std::uint32_t b = counter * 0x9E3779B1u;
  CaveHandPlacement best;
  double bestScore = -1;
  for (int i = 0; i < kCandidates; ++i) {
    const CaveHandPlacement place = candidate(b, i, pitch);
    const double placeScore = score(place, places);
    if (placeScore > bestScore) {
      best = place;
      bestScore = placeScore;
    }
    if (placeScore >= 1) break;
  }
  // The kind is hashed from the base value, not from the winning candidate, so it does not depend
  // on which candidate was chosen.
  best.kind = handKind(caveHash01(b, kSaltHandKind));
  // This shifts every entry down one slot, dropping the fourth, so the newest place always sits at
  // index 0.
  std::move_backward(places.places.begin(), places.places.end() - 1, places.places.end());
  places.places[0] = {static_cast<float>(best.x), static_cast<float>(best.y)};
  places.count = std::min<std::uint32_t>(places.count + 1, 4);
  ++counter;
  return best;
}

}  // namespace lum
