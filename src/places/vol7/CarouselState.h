#pragma once
// The little carousel's simulation: it turns only as the beat clock advances (one turn in 32 beats at full
// speed), faster when the music is louder, and coasts to a stop when the music stops. Four riders answer the
// four quarters of the band levels, and a bounce follows the melody's leaps (the loudness without a melody).
#include <array>
#include <cstdint>
#include <span>

namespace lum {

struct CarouselInput {
  double dt = 0;
  double beats = 0;
  bool paused = false;
  float loudness = 0;
  std::span<const float> bands;
  bool melodyVoiced = false;
  float melodyNote = 0;
};

// A running peak that falls away with its time constant and never drops below its floor.
struct CarouselPeak {
  double seconds = 6;
  double floor = 0.02;
  double peak = 0.02;
  // The value relative to the peak after following it, within 0..1.
  float follow(double value, double dt);
};

class CarouselState {
 public:
  static constexpr std::size_t kBlockFloats = 32;

  explicit CarouselState(std::uint32_t seed);

  void step(const CarouselInput& input);
  // Floats 3 onward of the block; the view frame (0..2) is the caller's.
  void fillBlock(std::span<float, kBlockFloats> block) const;

  float angle() const { return angle_; }
  float speed() const { return speed_; }
  float playing() const { return playing_; }
  float bounce() const { return bounce_; }
  float melodyMotion() const { return melodyMotion_; }
  double beatTotal() const { return beatTotal_; }
  const std::array<float, 4>& levels() const { return levels_; }
  const CarouselPeak& loudnessPeak() const { return loudnessPeak_; }

 private:
  void followQuarters(std::span<const float> bands, double dt);
  void followMelody(const CarouselInput& input, double dt);

  std::array<float, 4> levels_{};
  std::array<CarouselPeak, 4> quarterPeaks_{};
  CarouselPeak loudnessPeak_{8, 0.02, 0.02};
  double beatTotal_ = 0;
  double lastBeats_ = 0;
  bool haveBeats_ = false;
  float loudness_ = 0;
  float playing_ = 0;
  float speed_ = 0;
  float angle_ = 0;
  float melodyMotion_ = 0;
  float lastNote_ = 0;
  bool lastVoiced_ = false;
  float bounce_ = 0;
};

}  // namespace lum
