#pragma once
// A pair of spats that visits the band: they side-step in from one edge of the floor to the front centre,
// line-dance there for a phrase (turns between three facings, toe taps, heel drops on kicks, stamps on mid-band
// hits, toe flicks on hi-hats, up on their toes while the melody holds a note) and side-step out at the other
// edge. They come only when allowed.
#include <cstdint>
#include <vector>

#include "places/vol2/FeetBand.h"

namespace lum {

struct FeetSpatsInput {
  double beats = 0;
  double clock = 0;
  double dt = 0;               // 0 while paused
  bool bandSounding = false;   // the band is formed and the sound is on
  bool section = false;
  bool kick = false;
  bool midHit = false;         // an event of the 1.5–6 kHz band
  bool hat = false;
  bool voiced = false;         // a melody note sounds
  float note = 0;              // in semitones
  double aspect = 0;
};

// Whether a setting's value lets the spats come: the whole number at its start (blanks and a sign before it,
// anything after it ignored, no digits reading as 0) is 1. An unset setting (null) does not.
bool spatsSettingAllows(const char* value);

enum class FeetSpatsState : std::uint8_t { away = 0, walkingIn = 1, dancing = 2, walkingOut = 3 };

// Three smoothings in a row of an on-or-off target, each with a time constant of 80 ms.
struct FeetCascade {
  double first = 0, second = 0, third = 0;
  void follow(double target, double rate);
};

class FeetSpats {
 public:
  static constexpr std::int32_t kWalkerId = -32768;
  static constexpr std::int32_t kKind = 7;

  void allow(bool allowed) { forcedByEnvironment_ = allowed; }
  // Listens, moves the visit on and poses the two shoes; a beat position or clock that is not a number changes
  // nothing.
  void step(const FeetSpatsInput& input);

  const std::vector<FeetShoePose>& poses() const { return poses_; }
  FeetSpatsState state() const { return state_; }
  double start() const { return start_; }
  double exitBeat() const { return exitBeat_; }
  double side() const { return side_; }
  std::int32_t walkBeats() const { return walkBeats_; }
  std::uint64_t visits() const { return visits_; }

 private:
  void listen(const FeetSpatsInput& input);
  void moveOn(const FeetSpatsInput& input);
  void pose(double beats);

  FeetSpatsState state_ = FeetSpatsState::away;
  double start_ = 0;
  double xStart_ = 0, xEnd_ = 0;
  std::int32_t walkBeats_ = 0;
  double side_ = -1;
  double exitBeat_ = -1;
  bool sectionSeen_ = false;
  bool forcedByEnvironment_ = false;
  double now_ = 0;
  double lastKick_ = -1e9, lastMid_ = -1e9, lastHat_ = -1e9;
  FeetCascade kick_, mid_, presence_, hold_;
  double heldNote_ = -1000, heldFor_ = 0;
  std::uint64_t visits_ = 0;
  std::vector<FeetShoePose> poses_;
};

}  // namespace lum
