#pragma once
// The toy shop's ten worn tin clockwork toys and the snow behind its window. Nine of the toys can be let move or
// sent back to their baked pose (toy 4 always plays); while let move each follows one part of the music, every
// four bars one toy hands over to another, and a stopped spinner eases forward to its next full turn.
#include <array>
#include <cstdint>
#include <span>

#include "painting/PaintingRows.h"
#include "places/vol8/FestiveFrame.h"

namespace lum {

struct Framing;

struct ToyEase {
  bool easing = false;
  double startAngle = 0, distance = 0, startSpeed = 0, duration = 1, elapsed = 0;
};

struct ToyHit {
  double since = 1e9, value = 0;
};

struct ToyShopHeard;

struct ToyShopToys {
  static constexpr int kToys = 10;

  std::array<std::uint8_t, kToys> letMove{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::array<ToyEase, kToys> eases{};
  std::int32_t allowed = 9;
  bool started = false;
  std::int32_t reserved = -1;
  double lastChangeBar = -1e9;
  std::uint32_t picking = 0x2545F491;
  std::array<double, kToys> activity{};
  std::array<double, 8> bandPeaks{0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001};
  std::array<double, 8> bands{};
  double levelPeak = 0.0001, level = 0;
  double lastBeats = 0;
  bool beatSeen = false;
  double melodyCentre = 60, windUp = 1, lean = 0;
  double drive2 = 0;
  double swingVelocity = 0, swing = 0;
  std::array<ToyHit, 2> hits0{};
  ToyHit hit1, hit6;
  bool toggle0 = false;
  std::array<double, kToys> angles{}, steps{};  // used by the spinners 3, 5, 7 and 9
  double previousRate7 = 0;
  std::array<double, 8> wobbles{};
  double beatStep = 0, midMix = 0, highMix = 0;

  void seed(std::uint32_t seed);
  void step(const ToyShopHeard& heard, double dt);
  bool settledAsAllowed() const;
  bool atRest(int toy) const;
  double fade(int toy) const;
  int letMoveCount() const;
  void writeValues(const ToyShopHeard& heard, float* values, std::uint32_t count) const;

 private:
  void schedule(bool newBeat, double beats);
  int pick(bool stopping);
  void stop(int toy, bool eases);
  void stepSpinners(double a);
  void stepSwing(double a);
  void stepMelody(const ToyShopHeard& heard, double a, bool silent);
};

struct ToyShopSnow {
  float fallClock = 0, drift = 0, level = 0, tilt = 0;
  float loudPeak = 0.0001f, midsPeak = 0.0001f, highsPeak = 0.0001f, midsFollow = 0, highsFollow = 0;
  float fallSpeed = 0.15f, silence = 0.5f;
  HeldSpans spans{62.98f, 0, 0, 0};

  void step(const ToyShopHeard& heard, double dt);
};

struct ToyShopHeard {
  ToyShopToys* toys = nullptr;
  ToyShopSnow* snow = nullptr;
  double dt = 0, beats = 0, rate = 0;
  float loudness = 0;
  bool kick = false, midOnset = false, highOnset = false, onset = false, section = false, melody = false;
  float note = 0;
  std::array<float, 8> eighths{};
  std::uint32_t variant = 1;
  mutable bool ran = false;
};

// The toy shop's record while its hearing runs, else none.
extern thread_local const ToyShopHeard* toyShopHeard;

// The band levels in eight equal runs of count / 8 bands, each the mean of its run; all 0 below eight bands.
std::array<float, 8> bandEighths(std::span<const float> bands);
// The toy shop's loudness: the root mean square of all its samples, those not finite counting as 0.
float toyShopLoudness(std::span<const float> samples);
// How many toys stand off their baked pose in a frame's values.
int toysOffBakedPose(std::span<const float> values);
void toyshopLive(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing& framing);
ScreenBox toyshopBox(const Framing& framing, float aspect, float pad);

}  // namespace lum
