#pragma once
// The orchard's weather, stepped once a frame from what was heard: eight band envelopes, a wind whose strength
// follows the bass and the loudness, whose direction turns on some section changes and which sends a swell with
// a gust front across the orchard on a louder section, and eight springy band sways that lean and rock the rows
// of trees with their band. Arithmetic is in doubles; a value that stops being finite is replaced, so that one
// bad frame of sound cannot poison the weather.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

struct OrchardBandEnvelope {
  double envelope = 0;
  double peak = 0.02;  // a slowly falling maximum
  double norm = 0;  // envelope over peak, 0 to 1

  void step(double mean, double dt);
};

struct OrchardBandSway {
  double lean = 0, leanVelocity = 0;  // leans with the band's level
  double sway = 0, swayVelocity = 0;  // rocked by the level's rises
  double lastLevel = 0;

  static constexpr double kLimit = 0.035;
  void step(int index, double level, double dt);
};

struct OrchardWind {
  double strength = 0;
  double angle = 0;  // the direction is angle + 2.55
  double turnRate = 0;
  double targetAngle = 0;
  double driftX = 0, driftZ = 0;
  double slowDriftX = 0, slowDriftZ = 0;
  double farDriftX = 0, farDriftZ = 0;
  double travel = 0;
  double front = 0;  // the gust front along the wind, from -100
  double swell = 0;
  std::uint64_t turns = 0;
  std::array<double, 16> phases{};  // flutter

  static constexpr double kSwellStart = -100;

  void step(double bass, double loudness, std::int32_t section, bool silent, double dt, std::uint32_t seed);
  // The direction the wind blows toward, radians in the ground plane.
  double direction() const;
  // The wind felt at a ground point, 0 to 1.5.
  float localStrength(float x, float z) const;
  std::array<float, 16> phaseFloats() const;

 private:
  void turn(double dt);
  void moveSwell(double dt);
  void drift(double dt);
  void flutter(double dt);
};

// The means of eight equal groups of the band levels; a level not finite or not above 0 counts 0.
std::array<double, 8> orchardBandGroups(std::span<const float> bands);

}  // namespace lum
