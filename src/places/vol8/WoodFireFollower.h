#pragma once
// What the hearth hears, boiled down each frame, and how it follows it with its own clock: slow levels (how much
// the fire burns), fast envelopes (the breath of a kick on the coals) and events held apart in time (pops and jets
// at the logs, chestnuts hopping and splitting, the kettle lid knocking, the cones taking the melody's colour).
#include <cstdint>

namespace lum {

struct Hearing;

// One frame of hearing as the hearth uses it.
struct WoodFireHeard {
  double dt = 0;
  bool paused = false;
  float low = 0;         // mean of the lowest quarter of the bands
  float level = 0;       // mean of all bands
  float brightness = 0;  // the bands' centre of weight, 0..1
  bool kick = false;
  float kickStrength = 0;
  bool onset = false;
  bool snare = false;
  float snareStrength = 0;
  bool hat = false;
  float hatStrength = 0;
  std::int32_t section = 0;
  float rate = 0;
  bool melody = false;
  float note = 0;
};

WoodFireHeard woodFireHeard(const Hearing& hearing);

// A value followed towards its target.
struct Followed {
  float value = 0;
  float rise = 0;
  float fall = 0;
};

class WoodFireFollower {
 public:
  const WoodFireFollower& follow(const WoodFireHeard& heard);

  float fuel = 0.78f;
  float lift = 1.0f;
  float glow = 0.5f;
  Followed life{0, 2.5f, 6.0f};
  Followed swell{0, 2.0f, 7.0f};
  float sparkRate = 2.5f;
  float draught = 0.6f;
  Followed kickGlow{0, 0.025f, 0.05f};
  float afterglow = 0;
  float breath = 0;
  bool pop = false;
  float popStrength = 0;
  bool snarePop = false;
  bool hop = false;
  float hopStrength = 0;
  bool split = false;
  float lean = 0;
  float presence = 0;
  bool noteStruck = false;
  std::int32_t pitchClass = 0;
  Followed lowLevel{0, 0.06f, 0.45f};
  float knock = 0;
  bool flare = false;
  float bassPeak = 0;
  float levelPeak = 0;
  float kickEnvelope = 0;
  float afterglowSum = 0;
  Followed leanState{0, 0.3f, 0.3f};
  Followed presenceState{0, 0.4f, 2.5f};
  Followed smoothedNote{0, 6.0f, 6.0f};
  bool noteStarted = false;
  double time = 0;
  double lastPop = -1'000'000, lastHop = -1'000'000, lastSplit = -1'000'000, lastKnock = -1'000'000,
         lastNote = -1'000'000;
  double lastFlare = -70;
  std::int32_t lastNoteNumber = -1000;
  std::uint32_t hatCount = 0;

 private:
  void clearEvents();
  void followLevels(const WoodFireHeard& heard, float d);
  float followKick(const WoodFireHeard& heard, float d);
  void followDrums(const WoodFireHeard& heard);
  void followMelody(const WoodFireHeard& heard, float d);
};

}  // namespace lum
