#pragma once
// The display's eight nozzles and its twelve shots: where each nozzle aims in each shot, how the next shot is
// picked from the list that suits the music's energy, and the launch records a frame's burst fires from.
#include <array>
#include <cstdint>
#include <span>

#include "places/vol3/lilywater/SpoutRecords.h"

namespace lum {

enum class SpoutShot : std::uint32_t {
  daisy = 0,
  doubleDaisy = 1,
  pointed = 2,
  ring = 3,
  identity = 4,
  sweep = 5,
  cascade = 6,
  volley = 7,
  crossfire = 8,
  fan = 9,
  pinwheel = 10,
  whisper = 11,
};

struct SpoutAim {
  float x = 0, z = 0;  // the target on the water plane
  float height = 0.52f;  // how high the arc stands over its length
};

struct SpoutPoint {
  float x = 0, z = 0;
};

inline constexpr std::array<SpoutPoint, 8> kSpoutNozzles = {{{3.04f, 0.59f},
                                                             {1.74f, 2.57f},
                                                             {-0.59f, 3.04f},
                                                             {-2.57f, 1.74f},
                                                             {-3.04f, -0.59f},
                                                             {-1.74f, -2.57f},
                                                             {0.59f, -3.04f},
                                                             {2.57f, -1.74f}}};

const char* spoutShotName(std::uint32_t shot);
// Where nozzle `nozzle` (0 to 7) aims in `shot`; a shot outside the twelve aims every nozzle at itself.
SpoutAim spoutTarget(std::uint32_t shot, std::uint32_t nozzle, std::uint32_t beatsSinceChange);

struct SpoutThrows {
  float least = 0, greatest = 0;
};
// The shortest and longest throw over the eight nozzles, a sweep taken at its first step.
SpoutThrows spoutThrows(std::uint32_t shot);

// The shots that suit a mean energy, and the list's name ("loud", "groove", "quiet").
struct SpoutShotList {
  const char* name = "";
  std::span<const SpoutShot> shots;
};
SpoutShotList spoutShotList(float meanEnergy);
// The next shot from `list`: the first of eight seeded candidates that is not `current`, else `current`.
std::uint32_t pickSpoutShot(const SpoutShotList& list, std::uint32_t current, std::uint64_t bursts,
                            std::uint32_t pondSeed);

// What aiming reads of the show this frame.
struct SpoutAimInput {
  double burstRemaining = 0, burstLength = 0, burstTotal = 0;
  std::uint32_t shot = 0;
  std::uint64_t bursts = 0;
  std::uint32_t pondSeed = 0;
  float drive = 1;
  std::uint32_t beatsSinceChange = 0;
};
// Which nozzles fire this frame, in order.
struct SpoutActive {
  std::array<std::uint32_t, 8> nozzles{};
  std::uint32_t count = 0;
};
SpoutActive activeSpoutNozzles(const SpoutAimInput& input);
// Writes the launch records of the nozzles that fire and the state's nozzle count; with no burst running the
// count is 0 and the records keep what they held.
SpoutActive aimSpoutNozzles(const SpoutAimInput& input, SpoutState& state);
// One nozzle's launch record: an arc that rises `height` × drive × its length, passing 0.3 to one side of the
// target.
SpoutNozzle launchRecord(std::uint32_t nozzle, const SpoutAim& aim, float drive);

}  // namespace lum
