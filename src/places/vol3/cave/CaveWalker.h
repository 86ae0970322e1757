#pragma once
// The unseen walker of the cave: one footprint a beat along a looping path on the floor, left and right feet in
// turn, the newest twelve kept and fading with their age in beats.
#include <array>
#include <cstdint>

namespace lum {

struct CavePrint {
  float x = 0;
  float y = 0;
  float angle = 0;
  bool right = false;
  float alpha = 1;
};

// The footprints as the compose shader reads them: the count, the box round them, and each print's
// (x, y, angle, alpha), the alpha negative for a left foot, newest first.
struct CaveFootprints {
  std::array<float, 4> count{};
  std::array<float, 4> box{};
  std::array<std::array<float, 4>, 12> prints{};
};

class CaveWalker {
 public:
  static constexpr std::size_t kPrints = 12;

  CaveWalker(double parameter, std::uint32_t counter) : parameter_(parameter), counter_(counter) {}

  // At most one step: on the first whole beat after the last one seen (the very first beat seen only counts).
  void step(double beats);
  // The prints' uniforms at this beat position; vectors beyond the count keep what they held.
  void fill(double beats, CaveFootprints& out) const;

  std::size_t count() const { return count_; }
  const CavePrint& print(std::size_t age) const { return prints_[age]; }
  double parameter() const { return parameter_; }

 private:
  void takeStep();

  double parameter_ = 0;
  std::uint32_t counter_ = 0;
  double lastBeat_ = -1;
  bool started_ = false;
  std::array<CavePrint, kPrints> prints_{};
  std::size_t count_ = 0;
};

}  // namespace lum
