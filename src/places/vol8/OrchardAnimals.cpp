/*
 * OrchardAnimals places every animal from one xorshift stream seeded in reset, with draws taken in
 * a fixed order, so a seed always gives the same start. Each step then moves the animals from what
 * the frame heard. The first step records the beat count and seats the songbirds. Animals move
 * only while sound plays, beats advance and time passes; otherwise only the perched birds follow
 * their perches. Every step ends by rebuilding the blob list, capped at kMostBlobs boxes.
 */
#include "places/vol8/OrchardAnimals.h"

#include <algorithm>
#include <cmath>

#include "os/Random.h"
#include "places/vol8/OrchardWorld.h"

namespace lum {
namespace {

using orchard::Point;

constexpr float kPi = 3.14159265f;

Point facing(float heading) { return {std::cos(heading), 0, std::sin(heading), 0}; }
Point sideOf(float heading) { return {-std::sin(heading), 0, std::cos(heading), 0}; }

struct SongbirdStart {
  std::int32_t column, row;
  float side;
  bool robin;
};

// Three robins and three waxwings on the near trees either side of the eye's line.
constexpr std::array<SongbirdStart, 6> kSongbirdStarts = {
    {{4, -1, 1, true}, {5, 0, -1, true}, {6, -1, 1, true}, {4, 0, -1, false}, {5, -1, 1, false}, {6, 0, -1, false}}};

}  // namespace

// The top 24 bits over 2^24 give a float in [0, 1) that never rounds up to 1.
float OrchardAnimals::draw() { return static_cast<float>(xorshift32(rng) >> 8) / 16777216.0f; }

void OrchardAnimals::reset(std::uint32_t mixed) {
  // Zero is replaced with 1, since an xorshift state of zero never leaves zero.
  rng = mixed == 0 ? 1 : mixed;
  constexpr std::array<float, 3> firstX = {30, 30, 36};
  constexpr std::array<float, 3> bandZ = {-6.5f, 6.5f, 6.5f};
  constexpr std::array<float, 3> spreadZ = {1.2f, 0.6f, 1.2f};
  constexpr std::array<std::array<float, 2>, 4> hoofPlaces = {{{0.38f, -0.11f}, {0.38f, 0.11f}, {-0.44f, -0.11f},
                                                               {-0.44f, 0.11f}}};
  for (std::size_t i = 0; i < deer.size(); ++i) {
    OrchardDeer& one = deer[i];
    const float a = draw(), b = draw(), c = draw(), e = draw();
    // The herd places deer by index; c picks a heading near 0.75 or pi - 0.75, and e flips its
    // sign.
    one.x = firstX[i] + 10 * a;
    one.z = bandZ[i] + spreadZ[i] * (2 * b - 1);
    one.heading = c < 0.5f ? 0.75f : kPi - 0.75f;
    if (!(e < 0.5f)) one.heading = -one.heading;
    one.alert = 0;
    const Point at{one.x, 0, one.z, 0};
    for (std::size_t k = 0; k < 4; ++k) {
      // Front hooves stand 0.38 ahead and hind hooves 0.44 behind, each 0.11 to either side.
      one.hooves[k].now = at + hoofPlaces[k][0] * facing(one.heading) + hoofPlaces[k][1] * sideOf(one.heading);
      one.hooves[k].moving = false;
    }
  }
  for (OrchardTurkey& turkey : turkeys) {
    const float a = draw(), b = draw(), c = draw(), e = draw();
    turkey.x = 22 + 4 * a;
    turkey.z = 1.2f * (2 * b - 1);
    turkey.heading = (c < 0.5f ? 0.0f : kPi) + 0.8f * (e - 0.5f);
    const Point at{turkey.x, 0, turkey.z, 0};
    turkey.feet[0].now = at - 0.07f * sideOf(turkey.heading);
    turkey.feet[1].now = at + 0.07f * sideOf(turkey.heading);
    for (OrchardHoof& foot : turkey.feet) foot.moving = false;
  }
  for (OrchardCrow& crow : crows) {
    const float a = draw(), b = draw(), c = draw();
    // The first draw sets z and the second x; changing the draw order would change every later
    // placement.
    crow.position = {11.5f + 4 * b, 0, 1.6f * (2 * a - 1), 0};
    crow.heading = orchard::kTwoPi * c;
  }
  for (std::size_t i = 0; i < songbirds.size(); ++i) {
    OrchardSongbird& bird = songbirds[i];
    bird.column = kSongbirdStarts[i].column;
    bird.row = kSongbirdStarts[i].row;
    bird.side = kSongbirdStarts[i].side;
    bird.robin = kSongbirdStarts[i].robin;
    // Gives a spot from 0 to 39, since draw stays below 1.
    bird.spot = static_cast<std::int32_t>(40 * draw());
  }
  for (OrchardFox& fox : foxes) {
    fox.running = false;
    fox.lane = 40;
    fox.along = 0;
    fox.alongEnd = 0;
    fox.direction = 1;
    fox.gaitPhase = 0;
    fox.restTime = 1e9;
  }
  placed = false;
  slowLoudness = 0;
  hushTime = 0;
}

void OrchardAnimals::seat(OrchardSongbird& bird, const OrchardPerchLookup& perch) const {
  const OrchardPerch found = perch(bird.column, bird.row, bird.spot);
  // A missing perch (size 0) leaves the bird where it was; a found bird sits beside the apple at
  // 0.075 plus the apple's size, on its own side.
  if (found.size > 0) bird.position = found.position + Point{0, 0.01f, (0.075f + found.size) * bird.side, 0};
}

// The first frame seats every songbird on the first apple from its spot on that still hangs.
void OrchardAnimals::seatAll(const OrchardPerchLookup& perch) {
  for (OrchardSongbird& bird : songbirds) {
    // If none of the 48 spots holds a hanging apple, the bird keeps its start position below -1
    // and is not drawn.
    for (int attempt = 0; attempt < 48; ++attempt) {
      if (perch(bird.column, bird.row, bird.spot).size > 0) {
        seat(bird, perch);
        break;
      }
      bird.spot = (bird.spot + 1) % 48;
    }
  }
}

void OrchardAnimals::step(const OrchardAnimalsHeard& heard, const OrchardPerchLookup& perch) {
  // A non-finite dt counts as 0, so the animals hold still.
  const double dt = std::isfinite(heard.dt) ? heard.dt : 0;
  if (!placed) {
    placed = true;
    // Taking the first beat count as the baseline makes the first beatStep zero.
    lastBeats = heard.beats;
    seatAll(perch);
  }
  const double beatStep = heard.beats - lastBeats;
  lastBeats = heard.beats;
  // Clamped to 0.05 s so that a long stall moves the animals at most one short step.
  const auto d = static_cast<float>(std::clamp(dt, 0.0, 0.05));
  if (!heard.silent && beatStep > 0 && d > 0) {
    // Seconds per beat, clamped to 0.15 to 2 and eased over about 1.5 s: 0.02 s over 0.04 beats
    // aims at 0.5.
    const double target = std::clamp(static_cast<double>(d) / beatStep, 0.15, 2.0);
    beatPeriod += (target - beatPeriod) * std::min(static_cast<double>(d) / 1.5, 1.0);
    // The order is fixed because each stepper may draw from the shared stream.
    stepDeer(heard, d);
    stepTurkeys(heard);
    stepCrows(heard, d);
    stepSongbirds(heard, d, perch);
    stepFoxes(heard, d);
  } else {
    // Standing still, the perched birds still ride their swaying branches.
    for (OrchardSongbird& bird : songbirds) {
      if (bird.flight < 0) seat(bird, perch);
    }
  }
  makeBlobs();
}

void OrchardAnimals::makeBlobs() {
  blobCount = 0;
  // Only the first deer is drawn as the stag.
  for (std::size_t i = 0; i < deer.size(); ++i) deerBlobs(deer[i], i == 0);
  for (const OrchardTurkey& turkey : turkeys) turkeyBlobs(turkey);
  for (const OrchardCrow& crow : crows) crowBlobs(crow);
  for (const OrchardSongbird& bird : songbirds) songbirdBlobs(bird);
  for (const OrchardFox& fox : foxes) foxBlobs(fox);
}

void OrchardAnimals::addBox(Point centre, Point a1, Point a2, Point a3, OrchardColour colour, float shading) {
  // Boxes past kMostBlobs are dropped; colour and shading fill each row's fourth slot.
  if (blobCount >= kMostBlobs) return;
  blobs[blobCount++] = {centre.x, centre.y, centre.z, colour.red, a1.x, a1.y, a1.z, colour.green,
                        a2.x, a2.y, a2.z, colour.blue, a3.x, a3.y, a3.z, shading};
}

void OrchardAnimals::addSegment(Point p, Point q, float pad, float radius, OrchardColour colour, float shading) {
  const Point v = q - p;
  const float length = orchard::length(v);
  const Point u = length > 0.00001f ? v * (1 / length) : Point{0, 1, 0, 0};
  // The reference axis switches to x for near-vertical segments so that the cross product stays
  // nonzero; a zero-length segment points up.
  const Point reference = std::fabs(u.y) < 0.9f ? Point{0, 1, 0, 0} : Point{1, 0, 0, 0};
  const Point n = orchard::normalised(orchard::cross(u, reference));
  addBox((p + q) * 0.5f, u * (length / 2 + pad), n * radius, orchard::cross(u, n) * radius, colour, shading);
}

}  // namespace lum
