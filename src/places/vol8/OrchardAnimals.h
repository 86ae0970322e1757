#pragma once
// The orchard's animals, each moved by its own part of the music: three deer in the meadow beyond the trees
// follow the melody, four wild turkeys step on the beat clock, five crows hop between the rows, robins and
// waxwings sit on the apples of the trees, and two foxes cross the far field in a hush. Every frame they move
// and are rebuilt into a list of blobs (stretched spheres) the place draws. All random draws come from one
// shared xorshift state in a fixed order, so the same seed and music move them the same way.
#include <array>
#include <cstdint>
#include <functional>

#include "places/vol8/OrchardColours.h"
#include "places/vol8/OrchardVector.h"

namespace lum {

struct OrchardPerch;

// What the animals take from a frame of the world's step.
struct OrchardAnimalsHeard {
  double beats = 0;
  double dt = 0;
  bool silent = true;
  bool snare = false;
  bool hat = false;
  bool onset = false;
  bool melodyVoiced = false;
  float melodyNote = 0;
  float loudness = 0;
  std::int32_t section = 0;
};

// Where a perch is: the apple `spot` of the tree in cell (column, row).
using OrchardPerchLookup = std::function<OrchardPerch(std::int32_t column, std::int32_t row, std::int32_t spot)>;

// A deer's hoof or a turkey's foot, and the ends of its swing.
struct OrchardHoof {
  orchard::Point now, from, to;
  bool moving = false;
};

struct OrchardDeer {
  float x = 60, z = 0;
  float heading = 0;
  float alert = 0;  // 0 grazing, 1 head up
  float alertTarget = 0;
  double alertHold = 0;
  double idleTime = 0;
  bool walking = false;
  float stepProgress = 0;
  std::array<float, 2> stepFrom{}, stepTo{};
  std::int32_t stepCount = 0;
  std::array<OrchardHoof, 4> hooves{};  // front -S, front +S, hind -S, hind +S
};

struct OrchardTurkey {
  float x = 30, z = 6.5f;
  float heading = 0;
  bool stepping = false;
  bool pecking = false;
  float progress = 0;
  std::array<float, 2> stepFrom{}, stepTo{};
  float headingFrom = 0, headingTo = 0;
  bool easeIn = true;
  bool easeOut = true;
  bool peckedLast = false;
  double startBeat = 0;
  float stepBeats = 1;
  double nextBeat = 0;
  std::int32_t stepCount = 0;
  std::array<OrchardHoof, 2> feet{};
};

struct OrchardCrow {
  orchard::Point position{15, 0, 0, 0};
  float heading = 0;
  float hop = -1;  // 0 to 1 through a hop
  float flight = -1;  // 0 to 1 through a flight
  float wingPhase = 0;
  orchard::Point from, to;
  float circlePhase = 0;
};

struct OrchardSongbird {
  std::int32_t column = 1, row = 0, spot = 0;
  float side = 1;
  float peck = -1;
  float flight = -1;  // -1 perched
  std::int32_t pecks = 0;
  orchard::Point position{0, -10, 0, -10};  // below -1: not yet on a perch, not drawn
  orchard::Point from;
  std::int32_t toSpot = 0, toColumn = 1, toRow = 0;
  bool robin = true;
  float perchedTime = 0;
};

struct OrchardFox {
  bool running = false;
  float lane = 40;  // the world x of its run
  float along = 0;  // its world z
  float alongEnd = 0;
  float direction = 1;
  float gaitPhase = 0;
  double restTime = 1e9;
};

struct OrchardBlob {
  float centreX, centreY, centreZ, red;
  float axis1X, axis1Y, axis1Z, green;
  float axis2X, axis2Y, axis2Z, blue;
  float axis3X, axis3Y, axis3Z, shading;
};
static_assert(sizeof(OrchardBlob) == 64);

class OrchardAnimals {
 public:
  static constexpr std::size_t kMostBlobs = 256;

  // The start state; `mixed` is the world's hashed seed.
  void reset(std::uint32_t mixed);
  void step(const OrchardAnimalsHeard& heard, const OrchardPerchLookup& perch);
  void makeBlobs();

  float draw();
  void startDeerStep(OrchardDeer& deer);
  // Begins the turkey's next beat slot: a step, or on every fourth slot of its own a peck.
  void startTurkeySlot(OrchardTurkey& turkey, int index, double beats);
  void seat(OrchardSongbird& bird, const OrchardPerchLookup& perch) const;
  // Starts a flight of the bird to another hanging apple of its tree, or when `far` of a near tree drawn anew.
  void choosePerch(OrchardSongbird& bird, bool far, const OrchardPerchLookup& perch);

  void addBox(orchard::Point centre, orchard::Point a1, orchard::Point a2, orchard::Point a3, OrchardColour colour,
              float shading = 0);
  void addSegment(orchard::Point p, orchard::Point q, float pad, float radius, OrchardColour colour,
                  float shading = 0);

  std::uint32_t rng = 1;
  bool placed = false;
  double lastBeats = 0;
  double beatPeriod = 0.5;
  bool noteRangeSet = false;
  float noteLow = 60, noteHigh = 72;
  double unvoicedTime = 1e9;
  std::uint64_t robinTurn = 0;
  std::uint64_t waxwingTurn = 0;
  double crowBeat = -1;
  std::array<OrchardDeer, 3> deer{};
  std::array<OrchardTurkey, 4> turkeys{};
  std::array<OrchardCrow, 5> crows{};
  std::array<OrchardSongbird, 6> songbirds{};  // 0 to 2 robins, 3 to 5 waxwings
  std::array<OrchardFox, 2> foxes{};
  double slowLoudness = 0;
  double hushTime = 0;
  std::array<OrchardBlob, kMostBlobs> blobs{};
  std::uint64_t blobCount = 0;
  std::uint64_t deerSteps = 0, turkeySteps = 0, crowHops = 0, crowFlights = 0, robinPecks = 0, waxwingFlits = 0,
                foxRuns = 0;

 private:
  void seatAll(const OrchardPerchLookup& perch);
  void stepDeer(const OrchardAnimalsHeard& heard, float d);
  int pickDeer(const OrchardAnimalsHeard& heard, float d);
  void deerBlobs(const OrchardDeer& deer, bool stag);
  void stepTurkeys(const OrchardAnimalsHeard& heard);
  void moveTurkey(OrchardTurkey& turkey, double beats);
  void turkeyBlobs(const OrchardTurkey& turkey);
  void stepCrows(const OrchardAnimalsHeard& heard, float d);
  void hopOnTheBeat(const OrchardAnimalsHeard& heard);
  void flyCrow(OrchardCrow& crow, float d);
  void crowBlobs(const OrchardCrow& crow);
  void stepSongbirds(const OrchardAnimalsHeard& heard, float d, const OrchardPerchLookup& perch);
  void fly(OrchardSongbird& bird, float d, const OrchardPerchLookup& perch);
  void songbirdBlobs(const OrchardSongbird& bird);
  void stepFoxes(const OrchardAnimalsHeard& heard, float d);
  void startFox(std::size_t index);
  void foxBlobs(const OrchardFox& fox);
};

namespace orchard {
// The clamped smoothstep the animals ease with.
inline float ease(float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * (3 - 2 * t);
}
}  // namespace orchard

}  // namespace lum
