#pragma once
// The Shellfield's fountains on the beat: a beat whose sound has fresh energy starts up to five fountains of
// sparks from nodes across the view, each placed by the part of the spectrum that rose most (low sounds to one
// side, high to the other); a kick adds one at a fixed place. 64 records in a ring, all handed to the graphics
// every frame; the spark shader animates each from its start time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

struct ShellfieldFountain {
  float column = 0;  // absolute lattice node column
  float zero = 0;
  float row = 0;     // the window's first node row
  float start = -1000;  // the place's time when it started
  float strength = 0;
  float ones[3] = {0, 0, 0};
  float seed = 0;  // a uniform number × 4096
};
static_assert(sizeof(ShellfieldFountain) == 36);

struct ShellfieldSpray {
  std::int32_t column = 0;  // of the window, 0 to 144
  std::int32_t band = 0;    // 0 to 31
  float share = 0;          // of the largest ratio
};

// What one frame tells the fountains.
struct ShellfieldBeat {
  std::span<const float> samples;
  std::span<const float> spectrum;
  double nyquist = 0;
  bool beat = false;  // the beat tracker's flag
  bool kick = false;
  double seconds = 0;  // the hearing's
  float placeTime = 0;  // seconds since the place's first frame
  float aspect = 1;
  std::int32_t firstColumn = 0;
  std::int32_t firstRow = 0;
  std::int32_t probeMark = 0;
};

class ShellfieldFountains {
 public:
  static constexpr std::size_t kCount = 64;
  static constexpr std::size_t kMostSprays = 5;
  static constexpr std::size_t kBands = 32;

  explicit ShellfieldFountains(std::uint32_t seed) : random_(seed) {}

  // Half the view's width 15 units ahead, in cells, and the column a kick's fountain rises from.
  static std::int32_t cellsAcross(float aspect);
  static std::int32_t kickColumn(float aspect);

  // Starts this frame's fountains, if any.
  void step(const ShellfieldBeat& beat);
  // Up to five sprays from where the spectrum rose most since the last call that found a spectrum; `largest`
  // receives the largest band ratio.
  std::size_t pickSprays(std::span<const float> spectrum, double nyquist, std::int32_t across,
                         std::array<ShellfieldSpray, kMostSprays>& sprays, float& largest);

  const std::array<ShellfieldFountain, kCount>& records() const { return records_; }
  std::size_t next() const { return next_; }
  float peak() const { return peak_; }
  double lastOnset() const { return lastOnset_; }
  double lastKick() const { return lastKick_; }

 private:
  float draw();
  void start(std::int32_t column, const ShellfieldBeat& beat, float strength);
  void bandFlux(std::span<const float> spectrum, double nyquist);

  std::array<ShellfieldFountain, kCount> records_{};
  std::size_t next_ = 0;
  double lastOnset_ = -1000;
  double lastKick_ = -1000;
  float peak_ = 0;
  std::uint32_t random_;
  std::vector<float> previous_;
  std::vector<float> baselines_;
  std::array<float, kBands> flux_{};
  std::array<float, kBands> ratios_{};
};

}  // namespace lum
