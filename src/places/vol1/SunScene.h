#pragma once
// Derizid Evi's star as the processor simulates it: spots born and fading with the music's activity and
// drifting with the star's differential rotation, flares breaking out of a facing spot on the kick, arches of
// glowing gas rising on strong onsets at the limb, a bass ring with its history, three planets and a slowly
// orbiting camera, and every few minutes a teapot visitor falling past on a path bent by the star's pull.
// Scene coordinates: the star is the unit sphere at the origin, Y up, the camera 6.4 out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "hearing/Hearing.h"

namespace lum {

using SunVector = std::array<double, 3>;

// The seven numbers a frame of music hands the scene.
struct SunHeard {
  float low = 0;
  float middle = 0;
  float high = 0;
  bool kick = false;
  float kickStrength = 0;
  bool onset = false;
  float onsetStrength = 0;
};

struct SunFollower {
  double position = 0;
  double velocity = 0;
};

struct SunPeak {
  double decay = 12;
  double floor = 0;
  double peak = 0;
};

struct SunSpot {
  bool active = false;
  double age = 0;
  double rise = 0;
  double hold = 0;
  double decay = 0;
  double latitude = 0;  // the base latitude the spot wobbles about
  double longitude = 0;
  double wobble = 0;
  double wobblePhase = 0;
  float size = 0;  // star radii
  float random = 0;
};

// A flare or an arch; directions are in the star's body frame.
struct SunBurst {
  bool active = false;
  float strength = 0;
  double age = 0;
  double rise = 0;
  double decay = 0;
  double life = 0;
  std::array<float, 3> direction{};
  std::array<float, 3> second{};  // a flare's surface tangent, an arch's base direction
  float size = 0;
  float random = 0;
  bool tall = false;
  float height = 0;
  float asymmetry = 0;
  float lean = 0;
  double inView = 0;
  double dismissedAt = -1;
};

struct SunVisitor {
  bool inFlight = false;
  SunVector position{};
  SunVector velocity{};
  SunVector spinAxis{0, 1, 0};
  double spinRate = 0;
  double spinAngle = 0;
  double countdown = 0;
};

// An arch's tube: 17 points (x, y, z, tube radius) and a bounding sphere (centre, radius), in scene coordinates.
struct SunArchPath {
  std::array<std::array<float, 4>, 17> points{};
  std::array<float, 4> bounds{};
};

// The visitor pipeline's vertex.
struct SunVertex {
  std::array<float, 4> position;
  std::array<float, 4> normal;
};

class SunScene {
 public:
  static constexpr std::size_t kSpots = 8;
  static constexpr std::size_t kFlares = 4;
  static constexpr std::size_t kArches = 6;
  static constexpr std::size_t kHistory = 128;
  static constexpr std::size_t kFeatureBytes = 3520;
  static constexpr std::uint32_t kVisitorVertices = 2976;

  void start(std::uint32_t seed);
  // Does nothing at all unless 0 < dt < 1.
  void step(const SunHeard& heard, double dt);
  void writeUniforms(FrameUniforms& block) const;

  int spotsAlive() const;
  int flaresAlive() const;
  int archesAlive() const;
  int archesInView() const;

  bool spotFacesCamera(int index) const;
  void spawnSpot(int slot);
  void launchFlare(float strength);
  void launchArch(float strength, bool tall);
  void dismissFaintestArch();

  // Fills the block (zeroed first) with the feature records, the arch paths and the ring history; answers the
  // number of records.
  std::uint32_t packFeatures(std::span<std::uint8_t, kFeatureBytes> block) const;
  void archPath(const SunBurst& arch, double rise, SunArchPath& out) const;
  bool launchVisitor();
  // kVisitorVertices when the visitor is in flight and `vertices` holds them all, else 0.
  std::uint32_t visitorMesh(std::span<SunVertex> vertices) const;

  // The camera's direction from the star at scene time `time`.
  static SunVector cameraDirection(double time);
  double spotBrightness(const SunSpot& spot) const;
  // A burst's brightness at its age: 1 at its peak, 0 at age 0, faded out over 0.4 s once dismissed.
  static double spikeBrightness(const SunBurst& burst);

  double time() const { return time_; }
  double rotation() const { return rotation_; }
  double orbit() const;
  const SunSpot& spot(std::size_t index) const { return spots_[index]; }
  const SunBurst& flare(std::size_t index) const { return flares_[index]; }
  const SunBurst& arch(std::size_t index) const { return arches_[index]; }
  const SunVisitor& visitor() const { return visitor_; }
  void setVisitorCountdown(double seconds) { visitor_.countdown = seconds; }
  double bass() const { return bass_.position; }
  double ring() const { return ring_.position; }
  double treble() const { return treble_.position; }
  double activity() const { return activity_.position; }
  double shortLoudness() const { return shortLoudness_.position; }
  double longLoudness() const { return longLoudness_.position; }
  std::uint32_t strongOnsets() const { return strongOnsets_; }
  std::uint32_t archesLaunched() const { return archesLaunched_; }
  std::uint32_t archesDismissed() const { return archesDismissed_; }
  std::uint32_t randomState() const { return random_; }

 private:
  double uniform();
  void stepFollowers(const SunHeard& heard, double dt);
  void stepRing(double bass, double dt);
  void stepSpots(double dt);
  void stepVisitor(double dt);
  void stepBursts(double dt);
  void hearEvents(const SunHeard& heard);
  int chooseFlareSpot();
  SunVector spotBodyPoint(const SunSpot& spot) const;
  SunVector toScene(const SunVector& body) const;
  SunVector toBody(const SunVector& scene) const;
  std::uint32_t packRecords(std::span<std::uint8_t, kFeatureBytes> block) const;

  std::uint32_t random_ = 1;
  double time_ = 0;
  double rotation_ = 0;
  double churnClock_ = 0;
  double sinceFlare_ = 1e9;
  double sinceArch_ = 1e9;
  std::uint32_t strongOnsets_ = 0;
  std::uint32_t archesLaunched_ = 0;
  std::uint32_t archesDismissed_ = 0;
  double spotCountdown_ = 0;
  std::array<double, 3> planets_{};
  SunFollower bass_, treble_, activity_, churnRate_, shortLoudness_, longLoudness_, ring_;
  double ringImpulse_ = 0;
  std::array<float, kHistory> history_{};
  std::int32_t historyIndex_ = 0;
  double historyClock_ = 0;
  std::int32_t flareSpot_ = -1;
  std::int32_t flaresInRow_ = 0;
  SunVisitor visitor_;
  SunPeak lowPeak_{12, 0.01, 0.01};
  SunPeak middlePeak_{12, 0.003, 0.003};
  SunPeak highPeak_{12, 0.001, 0.001};
  std::array<SunSpot, kSpots> spots_{};
  std::array<SunBurst, kFlares> flares_{};
  std::array<SunBurst, kArches> arches_{};
};

}  // namespace lum
