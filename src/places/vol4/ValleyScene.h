#pragma once
// Everything of the valley that moves, on the processor: the land's flocks and dogs, the biplanes, the balloon
// sky and the clouds' phase, stepped once a frame from what was heard. The valley effect owns one and turns it
// into pictures; the two places differ only in their settings.
#include <cstdint>
#include <string>

#include "places/vol4/ValleyAirShow.h"
#include "places/vol4/ValleyBalloonWatch.h"
#include "places/vol4/ValleyBalloons.h"
#include "places/vol4/ValleyLand.h"
#include "places/vol4/ValleySettings.h"

namespace lum {

struct Hearing;

class ValleyScene {
 public:
  static constexpr const char* kTag = "ValleyEffect 1.0";

  // Builds the land's layout and a first balloon sky (seed 0) at the narrowest spread.
  explicit ValleyScene(const ValleySettings& settings);

  // The run's own valley: the balloon sky from the launch, and unless seeds are fixed the flocks redrawn and
  // the planes and clouds started somewhere along their way. `cloudPhase` is the phase asked for.
  void start(std::uint32_t launch, bool seedsFixed, double cloudPhase);
  // One frame: the clouds' phase, the air show, the planes as the animals see them, the balloons (at dawn)
  // and the land.
  void hear(const Hearing& hearing);

  // The air show is seen (and heard by the animals) only by day and when not switched off.
  bool planesShown() const { return settings_.airShowOff <= 0 && settings_.variant == 0; }

  const ValleySettings& settings() const { return settings_; }
  const ValleyLand& land() const { return land_; }
  const ValleyAirShow& airShow() const { return airShow_; }
  const ValleyBalloons& balloons() const { return balloons_; }
  double cloudPhase() const { return cloudPhase_; }
  double lastBeats() const { return lastBeats_; }

 private:
  void advanceClouds(double beats, bool paused);
  void placeLookPoints(double beats);
  void stepBalloons(const Hearing& hearing);

  ValleySettings settings_;
  ValleyLand land_;
  ValleyAirShow airShow_;
  ValleyBalloons balloons_;
  bool balloonsMade_ = false;
  double cloudPhase_ = 0;
  double lastBeats_ = 0;
  bool hasLastBeats_ = false;
  bool watching_ = false;
  ValleyBalloonWatch watch_;
  std::string watchLine_;
};

}  // namespace lum
