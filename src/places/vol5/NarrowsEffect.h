#pragma once
// The Narrows: from the bow of a bulk carrier at dusk, under one bridge after another without end, every
// vertical cable of the bridges a meter of the music. The ship moves on eight metres a beat and meets a bridge
// every 1,024 metres. The processor keeps 64 cable meters, two smoothed means, the beat count and a silence
// clock, and packs them with the next three bridges' measures into one block for a single full-screen fragment
// function drawn in the program's screen pass; the place has no passes of its own.
#include <cstdint>
#include <memory>
#include <span>

#include "effect/Effect.h"

namespace lum {

class Pipeline;

// The block "narrowsFragment" reads: 25 rows of four values.
struct NarrowsBlock {
  float rows[25][4] = {};
};
static_assert(sizeof(NarrowsBlock) == 400);

// A shooting streak across the sky while the music is silent, in picture-height units from the centre, y up.
struct NarrowsStreak {
  bool shows = false;
  float headX = 0, headY = 0, tailX = 0, tailY = 0;
  float weight = 0;
};

// How far the journey has come at a beat count: the metres, the bridges passed and the distance to the next.
struct NarrowsPosition {
  double metres = 0;
  std::uint64_t bridge = 0;
  double distance = 1024;
};

class NarrowsEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "NarrowsEffect 1.0";
  static constexpr int kCables = 64;
  // The most beats the journey counts; a larger count, from the hearing or the environment, stands here.
  static constexpr double kMostBeats = 1e9;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& table) override;

  static void stepCables(std::span<float, kCables> levels, std::span<double, kCables> peaks,
                         std::span<const float> bands, double dt);
  static void stepMeans(float& low, float& high, std::span<const float, kCables> levels, double dt);
  static void fillBlock(NarrowsBlock& block, float aspect, double beats, std::span<const float, kCables> levels,
                        float low, float high, double silentSeconds, float quiet);
  static NarrowsStreak streak(double silentSeconds);
  static float unit(std::uint32_t x);
  static NarrowsPosition position(double beats);
  // A `LUM_NARROWS_BEATS` text as beats: a word reads 0, and the count is held between 0 and the most beats.
  static double beatsFromText(const char* text);

 private:
  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  float cableLevels_[kCables] = {};
  double cablePeaks_[kCables] = {};
  float lowLevel_ = 0, highLevel_ = 0;
  double silentSeconds_ = 0;
  float quiet_ = 0;
  double beats_ = 0;
  float aspect_ = 1;
};

std::unique_ptr<EffectModule> makeNarrows();

}  // namespace lum
