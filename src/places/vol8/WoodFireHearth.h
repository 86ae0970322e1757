#pragma once
// The small things around the hearth's fire that the music moves, kept on the processor: a pan of thirty chestnuts
// that hop and split, three pine cones that take the melody's colours, a kettle whose lid knocks and whose spout
// steams, the steam puffs, and the breath marks left on the logs. Each frame they step, and are handed to the
// shaders as one block.
#include <array>
#include <cstdint>

namespace lum {

struct WoodFireChestnut {
  std::array<float, 2> place{};  // x, z on the pan
  float spin = 0;
  float shade = 0;
  float height = 0;
  float rise = 0;
  std::array<float, 2> tilt{};
  std::array<float, 2> tiltRate{};
  float openness = 0;
  bool isSplit = false;
};

struct WoodFireCone {
  std::array<float, 3> target{};
  std::array<float, 3> shown{};
};

// A puff of steam; live while `age` is below `life`.
struct WoodFirePuff {
  std::array<float, 3> position{};
  float radius = 0;
  std::array<float, 3> velocity{};
  float opacity = 0;
  float age = 1;
  float life = 0;
  float growth = 0;
};

struct WoodFireBreath {
  std::array<float, 3> point{};
  float strength = 0;
};

// What the shaders read of the hearth each frame: cones, chestnuts, the live puffs and their bounds, the breath
// marks, the kettle lid and the clocks, as little-endian floats.
struct WoodFireScene {
  std::array<float, 24> cones{};
  std::array<float, 240> chestnuts{};
  std::array<float, 256> puffs{};
  std::array<float, 32> breaths{};
  std::array<float, 3> lid{};
  float livePuffs = 0;
  float clock = 0;
  float finer = 0;
  std::array<float, 2> spare{};
  std::array<float, 4> puffLow{};
  std::array<float, 4> puffHigh{};
};
static_assert(sizeof(WoodFireScene) == 2272);

// The linear colour a cone takes for a pitch class (0 to 11), all of the same brightness.
std::array<float, 3> woodFireNoteColour(std::int32_t pitchClass);

class WoodFireHearth {
 public:
  WoodFireHearth();

  // The next chestnut in the shuffled order that is still whole bursts open.
  void split();
  void step(double dt, float lowLevel);
  // A puff of steam from the kettle's spout, stronger and faster with `k` (0..1).
  void kettlePuff(float k);
  // A new puff in the ring's next slot, live or not.
  void addPuff(const WoodFirePuff& puff);
  void addBreath(const std::array<float, 3>& point, float strength);
  WoodFireScene sceneBlock(float finer) const;

  std::array<WoodFireChestnut, 30> chestnuts{};
  std::array<std::int32_t, 30> order{};
  std::array<WoodFireCone, 3> cones{};
  std::array<WoodFirePuff, 32> puffs{};
  std::array<WoodFireBreath, 8> breaths{};
  std::int32_t breathCursor = 0, hopCursor = 0, splitCursor = 0, coneCursor = 0, puffCursor = 0;
  std::uint32_t splits = 0, nutSeed = 0, knocks = 0, puffCount = 0, idleCount = 0;
  float steamDue = 0;
  float coalGlow = 0;
  float lidHeight = 0, lidRise = 0;
  std::array<float, 2> lidTilt{}, lidSpin{};
  double clock = 0;
  float idleDue = 0;

 private:
  void stepChestnuts(float d);
  void stepLid(float d);
  void stepSteam(float d, float lowLevel);
  void stepPuffs(float d);
};

}  // namespace lum
