#pragma once
// Fireknot's model on the processor: the followers of the sound (level, flare, low band, the high band's share,
// onset density and chaos, the melody's slope), the knot's shape and its melt over eight beats from one shape
// to the next, and the trail of strokes recorded thirty times a second of the place's own clock, newest first,
// in the block the shaders read.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hearing/Hearing.h"

namespace lum {

// The block the stroke, fire and show functions read (3,856 bytes): a header and 120 strokes of 8 floats.
struct EmberUniforms {
  float aspect = 1;
  float clock = 0;       // the place's clock modulo 4,096 s
  float lastStroke = 0;  // the newest stroke's time, from the same base
  float pitch = 1;       // how the melody bends the picture
  std::array<std::array<float, 8>, 120> strokes{};
};
static_assert(sizeof(EmberUniforms) == 3856);

struct EmberMelody {
  bool held = false;
  float mean = 60;
  float slope = 0;
  float presence = 0;
};

// A clock start from the environment: a finite number of seconds within a million either way, or nothing.
std::optional<double> emberClockStart(std::string_view text);

class EmberKnot {
 public:
  static constexpr int kStrokes = 120;
  static constexpr int kMostStrokesAFrame = 8;
  static constexpr double kStrokeSeconds = 1.0 / 30;

  // The five draws of the place's start, each in [0, 1): clock, three phases, shape.
  explicit EmberKnot(const std::array<double, 5>& draws);

  // Replaces the clock and the next stroke's time.
  void startClockAt(double seconds);
  // Logs the melt and half-second chaos lines when set.
  void setChaosLog(bool on) { chaosLog_ = on; }

  void hear(const Hearing& hearing);

  const EmberUniforms& uniforms() const { return uniforms_; }
  int strokeCount() const { return strokeCount_; }
  int shape() const { return shape_; }
  double clock() const { return clock_; }
  double nextStroke() const { return nextStroke_; }
  float busy() const { return busy_; }
  float chaos() const { return chaos_; }
  float flare() const { return flare_; }
  bool melting() const { return meltStart_ >= 0; }
  const EmberMelody& melody() const { return melody_; }

 private:
  void followLevel(const Hearing& hearing, float step);
  void followBands(const Hearing& hearing, float step);
  float melt(const Hearing& hearing, float step);
  float followChaos(const Hearing& hearing, float step, float regular);
  void recordStrokes(float meltShare, float regular);
  void followMelody(const Hearing& hearing, float step);
  void cleanFollowers();

  EmberUniforms uniforms_{};
  int strokeCount_ = 0;
  int shape_ = 0;
  double meltStart_ = -1;
  double clock_ = 0;
  double nextStroke_ = 0;
  double lastStroke_ = 0;
  double phaseA_ = 0, phaseB_ = 0, phaseC_ = 0;
  float peak_ = 0, smoothLevel_ = 0, level_ = 0, flare_ = 0.3f;
  EmberMelody melody_{};
  float lowPeak_ = 0, lowLevel_ = 0, shareLow_ = 1, shareHigh_ = 0;
  float busy_ = 0, busyLow_ = 0, busyHigh_ = 0, chaos_ = 0, lastOnsetAge_ = 0, sharePlace_ = 0;
  bool chaosLog_ = false;
};

}  // namespace lum
