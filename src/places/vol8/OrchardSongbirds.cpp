// The orchard's songbirds on the near trees: robins peck on the hats, one after another, and hop to another apple
// of their tree every sixth peck; waxwings flit on the onsets, now and then to another near tree.
#include <cmath>

#include "places/vol8/OrchardAnimals.h"
#include "places/vol8/OrchardWorld.h"

namespace lum {
namespace {

using orchard::Point;

constexpr float kPi = 3.14159265f;
constexpr Point kUp{0, 1, 0, 0};

}  // namespace

void OrchardAnimals::stepSongbirds(const OrchardAnimalsHeard& heard, float d, const OrchardPerchLookup& perch) {
  if (heard.hat) {
    // Robins are songbirds 0 to 2, taken in turn on each hat. A robin still flying or pecking lets
    // the hat pass, but the turn still moves on.
    OrchardSongbird& robin = songbirds[robinTurn++ % 3];
    if (robin.flight < 0 && robin.peck < 0) {
      robin.peck = 0;
      ++robinPecks;
      // Every sixth peck of one robin sends it to another spot of the same tree, because far is
      // false.
      if (++robin.pecks % 6 == 0) choosePerch(robin, false, perch);
    }
  }
  if (heard.onset) {
    // Waxwings are songbirds 3 to 5. A waxwing flits only after sitting 1.5 s, and with a draw
    // below 0.3 it tries a far tree.
    OrchardSongbird& waxwing = songbirds[3 + waxwingTurn++ % 3];
    if (waxwing.flight < 0 && waxwing.perchedTime >= 1.5f) {
      choosePerch(waxwing, draw() < 0.3f, perch);
      // choosePerch can find no spot and leave flight below zero, so only flights actually started
      // are counted.
      if (waxwing.flight >= 0) ++waxwingFlits;
    }
  }
  for (OrchardSongbird& bird : songbirds) {
    if (bird.peck >= 0) {
      // A peck lasts 0.2 s: at d = 0.05 it reaches 1 after four frames and is reset to -1.
      bird.peck += d / 0.2f;
      if (bird.peck >= 1) bird.peck = -1;
    }
    if (bird.flight < 0) {
      bird.perchedTime += d;
      // A perched bird is reseated each frame so it follows its branch's sway.
      seat(bird, perch);
    } else {
      fly(bird, d, perch);
    }
  }
}

// A flight lasts 0.4 s, rising 0.25 at its middle, and lands where the swaying branch holds the target now.
void OrchardAnimals::fly(OrchardSongbird& bird, float d, const OrchardPerchLookup& perch) {
  bird.flight = std::min(bird.flight + d / 0.4f, 1.0f);
  // A bird bound for row -1 sits on the +z side of the spot, any other row on -z. The side is
  // stored on landing and sets the facing in songbirdBlobs.
  const float side = bird.toRow < 0 ? 1.0f : -1.0f;
  const OrchardPerch target = perch(bird.toColumn, bird.toRow, bird.toSpot);
  // A target with no perch (size 0) lands the bird where it took off. Otherwise it lands 0.01
  // above the perch and sideways by the perch size plus 0.075.
  const Point end = target.size > 0 ? target.position + Point{0, 0.01f, (0.075f + target.size) * side, 0} : bird.from;
  const float s = orchard::ease(bird.flight);
  bird.position = bird.from + (end - bird.from) * s;
  // The sine lift is 0 at both ends and peaks at 0.25 mid-flight.
  bird.position.y += 0.25f * std::sin(kPi * bird.flight);
  if (bird.flight >= 1) {
    bird.perchedTime = 0;
    bird.flight = -1;
    bird.column = bird.toColumn;
    bird.row = bird.toRow;
    bird.spot = bird.toSpot;
    bird.side = side;
  }
}

void OrchardAnimals::choosePerch(OrchardSongbird& bird, bool far, const OrchardPerchLookup& perch) {
  std::int32_t column = bird.column;
  std::int32_t row = bird.row;
  if (far) {
    const float u1 = draw();
    const float u2 = draw();
    // A far perch lies in columns 4 to 6 and in row -1 or 0, each with even chance.
    column = 4 + static_cast<std::int32_t>(3 * u1);
    row = u2 < 0.5f ? -1 : 0;
  }
  // Tries up to 48 random spots, skipping any without a perch and the bird's own spot. If every
  // attempt fails, the bird stays where it is.
  for (int attempt = 0; attempt < 48; ++attempt) {
    const auto spot = static_cast<std::int32_t>(48 * draw());
    const bool current = column == bird.column && row == bird.row && spot == bird.spot;
    if (perch(column, row, spot).size > 0 && !current) {
      bird.from = bird.position;
      bird.toColumn = column;
      bird.toRow = row;
      bird.toSpot = spot;
      // Starting a flight cancels any peck in progress.
      bird.peck = -1;
      bird.flight = 0;
      return;
    }
  }
}

void OrchardAnimals::songbirdBlobs(const OrchardSongbird& bird) {
  using namespace orchard;
  // A bird below a height of -1 is not drawn.
  if (bird.position.y < -1) return;
  // Waxwings are drawn at three quarters of a robin's size.
  const float g = bird.robin ? 1.0f : 0.75f;
  float facingAngle = bird.side > 0 ? -kPi / 2 : kPi / 2;
  // For the first half of a flight the bird faces the opposite way.
  if (bird.flight >= 0 && bird.flight < 0.5f) facingAngle += kPi;
  const Point forward{std::cos(facingAngle), 0, std::sin(facingAngle), 0};
  const Point side{-std::sin(facingAngle), 0, std::cos(facingAngle), 0};
  // q rises from 0 to 1 and back over a peck. At mid-peck it pushes the head 0.04 forward and 0.04
  // down, scaled by g.
  const float q = bird.peck >= 0 ? std::sin(kPi * bird.peck) : 0.0f;
  const Point p = bird.position;
  const Point head = p + (0.1f + 0.04f * q) * g * forward + (0.06f - 0.04f * q) * g * kUp;
  const OrchardColour body = bird.robin ? kRobinBack : kWaxwingBody;
  addBox(p, 0.1f * g * forward, 0.065f * g * kUp, 0.055f * g * side, body);
  addBox(p + 0.03f * g * forward - 0.02f * g * kUp, 0.07f * g * forward, 0.05f * g * kUp, 0.05f * g * side,
         bird.robin ? kRobinBreast : kWaxwingBreast);
  addBox(head, 0.045f * g * forward, 0.04f * g * kUp, 0.038f * g * side, body);
  addSegment(head + 0.03f * g * forward, head + 0.07f * g * forward, 0.0048f, 0.008f,
             bird.robin ? kRobinBeak : kWaxwingMask);
  addBox(p - 0.13f * g * forward, 0.07f * g * forward + 0.02f * g * kUp, 0.01f * g * kUp, 0.03f * g * side, body);
  if (bird.robin) return;
  // A swept-back crest, a black mask and a yellow tip to the tail.
  addBox(head - 0.02f * forward + 0.03f * kUp, 0.03f * kUp - 0.02f * forward, 0.015f * forward, 0.012f * side,
         kWaxwingBody);
  addBox(head + 0.02f * forward, 0.02f * forward, 0.012f * kUp, 0.04f * side, kWaxwingMask);
  addBox(p - 0.18f * g * forward, 0.012f * forward, 0.01f * kUp, 0.026f * side, kWaxwingTailTip);
}

}  // namespace lum
