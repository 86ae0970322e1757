#pragma once
// The dinosaur at its lake: a long-necked dinosaur whose body rocks with the bass on the two-beat phase, whose
// neck and tail ripple with the middle band, whose head follows the melody's pitch, which nods and chomps on
// kicks and wades in and out of the lake as the music changes sections. Around it ripples spread, three things
// float, one of four visitors keeps it company and the day moves on. Scene units: the picture is 2 / fit high,
// x = 0 in its middle, y up; the lake is the ellipse about (1.3, -0.8).
#include <array>
#include <cstdint>

#include "places/vol7/DinosaurInput.h"

namespace lum {

// A level scaled against its recent peak, which decays but never below its floor, so the scale never divides
// by 0.
struct DinosaurPeak {
  double decay = 12;
  double floor = 0.004;
  double peak = 0.004;
  float level(float x, float dt);
};

// A critically damped spring, stepped exactly.
struct DinosaurSpring {
  float position = 0;
  float velocity = 0;
  void toward(float target, float omega, float dt);
};

struct DinosaurRipple {
  float x = 0;
  float y = 0;
  float age = 0;  // the ring's radius
  float strength = 0;  // 0: the slot is empty
  bool byVisitor = false;
};

struct DinosaurState {
  static constexpr std::size_t kGroups = 61;
  static constexpr std::size_t kFloats = kGroups * 4;
  static constexpr float kWaterLine = -0.84f;  // where the jumper leaves and enters the lake
  // Where the three floating things rest on the lake.
  static constexpr std::array<std::array<float, 2>, 3> kFloaterRest = {{{0.95f, -0.96f}, {1.45f, -0.74f}, {1.85f, -0.92f}}};

  DinosaurPeak lowPeak{12, 0.004, 0.004};
  DinosaurPeak midPeak{12, 0.001, 0.001};
  DinosaurPeak highPeak{12, 0.0005, 0.0005};
  DinosaurPeak rmsPeak{12, 0.01, 0.01};
  float quietSeconds = 10;
  float presence = 0;
  float low = 0, mid = 0, high = 0, swell = 0;
  float chompPulse = 0, nodPulse = 0;
  float sinceNod = 10;
  float nodStrength = 0;
  float sinceChomp = 10;
  float chompStrength = 0;
  float lean = 0;
  double lastChompBeat = -100;
  float walkDirection = 1;
  float sinceHighOnset = 10;
  float sinceBlink = 10;
  DinosaurSpring sway, perk, lift;
  std::array<DinosaurSpring, 3> waves{};
  float melodyAverage = 60;
  bool melodySeen = false;
  float centroidAverage = 0.3f;
  float wade = 0, wadeTarget = 0;
  float stridePhase = 0;
  float walking = 0;
  std::array<float, 4> footLift{};
  float frontFootX = 0, frontFootY = -0.66f, frontFootWet = 0;
  float drift = 0;
  float rest = 1;
  float look = 0;
  float call = 0;
  float musicSinceNewThing = 20;
  double lastBeats = 0;
  std::array<DinosaurRipple, 6> ripples{};
  std::uint32_t chomps = 0, footfalls = 0, sectionsHeard = 0, newThings = 0;
  float timeOfDay = 1;
  float dayBudget = 0;
  float variant = 0;
  float phaseA = 0;
  std::int32_t visitor = 0;
  bool met = false;
  std::array<DinosaurSpring, 4> visitorSprings{};
  std::array<float, 4> visitorLevels{};
  float phaseB = 0, phaseC = 0;
  float leap = -1;
  float leapX = 1.1f;
  float leapDirection = -1;
  std::int32_t kicksToLeap = 0;
  std::array<DinosaurSpring, 3> floaterX{}, floaterY{};
  float swayPhase = 0;
  float swayLevel = 0;
  float swayAngle = 0;
  std::uint32_t random = 0x44494E4Fu;  // "DINO"
  bool seeded = false;
  std::array<std::int32_t, 4> visitorDeck{0, 1, 2, 3};
  std::int32_t deckPosition = 4;  // 4: the deck is used up
  std::int32_t variantOffset = 0;
  double beatOffset = 0;
  float glint = 0;
  DinosaurSpring lift2;
  // What the picture is drawn from; group 0 is left for the view.
  std::array<float, kFloats> drawing{};

  // The default state, posed: what a new place starts with.
  DinosaurState() { pose(); }

  // The default state; a seed other than 0 draws the first visitor, the time of day, the side of the lake, the
  // jumper's way, the phases and the beat offset anew.
  void reset(std::uint32_t seed);
  // One frame; nothing at all while paused.
  void step(const DinosaurInput& input);
  // Fills the drawing from the state, starts ripples where wet feet come down and keeps the front foot.
  void pose();
  // Shuffles the visitors' deck so that it does not begin with `avoid`.
  void dealVisitors(std::int32_t avoid);
  // Starts a ring in the weakest slot.
  void splash(float x, float y, float strength, bool byVisitor);
  // The next of the state's draws, in 0..1.
  float draw();

 private:
  void listen(const DinosaurInput& in, float dt);
  void react(const DinosaurInput& in, float dt, double beats);
  void leanAndLook(const DinosaurInput& in, float dt, double beats);
  void newThing(std::int32_t section);
  void moveWorld(const DinosaurInput& in, float dt);
  void moveJumper(bool kick, float dt);
  void wadeAndSway(float dt, double beats, float twoBeatAngle);
  void fadeRipples(float dt);
  void pushFloaters(float dt);
};

}  // namespace lum
