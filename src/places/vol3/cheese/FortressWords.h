#pragma once
// What the cheeses shout: four slots of words shown for 2.2 seconds at four places on the screen, the side
// following the hit, in one of five styles; and the American's little story, five values that follow the beats
// of its bout.
#include <array>
#include <cstdint>

namespace lum {

inline constexpr double kFortressWordShown = 2.2;

struct FortressWordSlot {
  std::int32_t word = -1;  // -1: none
  std::uint32_t cheese = 0;
  std::uint32_t style = 0;  // 0 to 4
  std::uint32_t position = 0;  // 0 to 3
  double shown = -100;
  std::array<float, 2> offset{};
  float tilt = 0;
};

class FortressWords {
 public:
  static constexpr std::array<std::array<float, 2>, 4> kPlaces = {{{-0.52f, 0.62f}, {0.52f, 0.6f}, {-0.46f, 0.3f},
                                                                  {0.48f, 0.32f}}};

  explicit FortressWords(std::uint32_t counter = 0) : counter_(counter) {}

  // Puts up a word of cheese `cheese` (which has `words` words) for a hit at side `x`; `fixedWord` (the
  // American's) replaces the counter's choice when 0 or more. False when every place is busy or there are no words.
  bool putUp(std::uint32_t cheese, std::uint32_t words, float x, double now, std::int32_t fixedWord = -1);
  bool busy(std::uint32_t position, double now) const;
  const std::array<FortressWordSlot, 4>& slots() const { return slots_; }
  std::uint32_t counter() const { return counter_; }

 private:
  std::uint32_t counter_ = 0;
  std::array<FortressWordSlot, 4> slots_{};
};

// The American's five story targets `x` beats into its bout (all 0 while x is not above 0).
std::array<float, 5> fortressStory(double x);

}  // namespace lum
