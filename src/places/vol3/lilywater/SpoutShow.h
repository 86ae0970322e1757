#pragma once
// The display's story on the processor: it follows the music's energy, starts a burst of water on every beat,
// changes the shot when the music asks for it, counts the droplets each frame launches and circles the camera
// around the pond. No graphics: the place hands what it decides to its shaders.
#include <array>
#include <cstdint>

#include "places/vol3/lilywater/SpoutNozzles.h"
#include "places/vol3/lilywater/SpoutRecords.h"

namespace lum {

// What the show reads of one frame's hearing.
struct SpoutHeard {
  double dt = 0;
  bool paused = false;
  bool beat = false;
  bool onset = false;
  bool kick = false;
  double rate = 0;   // beats a second
  double tempo = 0;  // beats a minute
  float low = 0, mid = 0, high = 0;
};

// A shot change this frame, for the log.
struct SpoutShotChange {
  bool changed = false;
  const char* list = "";
  bool onSurge = false;
};

struct SpoutCamera {
  std::array<float, 3> eye{}, right{}, up{}, forward{};
};

class SpoutShow {
 public:
  static constexpr double kDefaultRate = 12000;  // droplets a second a nozzle while none is decided

  explicit SpoutShow(std::uint32_t pondSeed) : pondSeed_(pondSeed) {}

  // One frame; `dropletRate` is the decided droplets a second a nozzle, 0 while none is.
  void step(const SpoutHeard& heard, double dropletRate);
  // The frame's camera, launch and aim written into the state block.
  void fillState(SpoutState& state) const;

  double time() const { return time_; }
  double dt() const { return dt_; }
  float meanEnergy() const { return mean_; }
  bool surge() const { return surge_; }
  double noteBeats() const { return note_; }
  double burstLength() const { return burstLength_; }
  double burstRemaining() const { return burstRemaining_; }
  std::uint32_t shot() const { return shot_; }
  std::uint32_t beatsSinceChange() const { return beatsSinceChange_; }
  std::uint64_t bursts() const { return bursts_; }
  std::uint64_t launched() const { return launched_; }
  std::uint32_t launchCount() const { return launchCount_; }
  std::uint32_t cursor() const { return cursor_; }
  const char* mode() const;
  double orbit() const { return orbit_; }
  const SpoutCamera& camera() const { return camera_; }
  const SpoutActive& active() const { return active_; }
  const SpoutShotChange& shotChange() const { return change_; }

 private:
  void follow(const SpoutHeard& heard);
  void onBeat(const SpoutHeard& heard);
  void changeShot();
  void launch(double dropletRate);
  void circle();

  std::uint32_t pondSeed_ = 0;
  double time_ = 0, dt_ = 0;
  float mean_ = 0;
  bool surge_ = false, surgeSeen_ = false;
  float drive_ = 1;
  double note_ = 0.0625;
  std::uint32_t shot_ = 0;
  std::uint32_t beatsSinceChange_ = 0;
  std::uint64_t bursts_ = 0;
  double burstLength_ = 0, burstTotal_ = 0, burstRemaining_ = 0;
  double carry_ = 0;
  std::uint32_t launchFirst_ = 0, launchCount_ = 0, cursor_ = 0;
  std::uint64_t launched_ = 0;
  bool haveBeat_ = false, quiet_ = false;
  double lastBeat_ = 0, orbit_ = 0;
  SpoutCamera camera_;
  SpoutActive active_;
  SpoutShotChange change_;
  SpoutState aimed_;
};

}  // namespace lum
