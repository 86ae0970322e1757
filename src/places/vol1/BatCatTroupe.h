#pragma once
// BatCat's troupe on the processor: how many places the ring has, where each figure stands, when a figure hops
// to another place or jumps on the spot, and how the ring drifts and turns. Every draw comes from one xorshift64*
// generator of a fixed seed, so the same sound always plays the same troupe.
#include <array>
#include <cstdint>

namespace lum {

struct BatCatFigure {
  std::array<float, 2> position{};
  std::array<float, 2> hopFrom{};
  std::array<float, 2> hopControl{};
  std::array<float, 2> hopTo{};
  double hopStart = -1;  // seconds; −1 when not hopping
  double hopSeconds = 0;
  std::uint64_t place = 0;
  unsigned hopsInRow = 0;  // jumps on the same place in a row
  float heading = 0;       // radians, facing away from the centre
  bool hasHeading = false;
  float fade = 0;
  float fadeGoal = 1;
  bool active = false;
};

// What the troupe hears of one frame.
struct BatCatEvents {
  bool onset = false;
  bool kick = false;
  float tempo = 0;  // beats a minute, 0 when there is no guess
};

class BatCatTroupe {
 public:
  static constexpr std::size_t kFigures = 5;
  static constexpr float kRingRadius = 0.44f;

  // The length of a hop for a tempo guess (0: none): 0.55 beats, held within 0.09 to 0.45 seconds.
  static double hopSeconds(float tempo);

  // One frame at `now` seconds, `dt` seconds after the last.
  void step(double now, double dt, const BatCatEvents& events);

  // Where place k of the ring stands, in ring coordinates round the centre.
  std::array<float, 2> placePosition(std::size_t k) const;

  const std::array<BatCatFigure, kFigures>& figures() const { return figures_; }
  std::uint64_t sides() const { return sides_; }
  std::array<float, 2> centre() const { return centre_; }
  float turn() const { return turn_; }
  float frameTurn() const { return frameTurn_; }
  float turnCosine() const { return turnCosine_; }
  float turnSine() const { return turnSine_; }
  std::int32_t countdown() const { return countdown_; }

 private:
  float draw();
  void newJitters();
  void drift(double dt);
  void reshuffle();
  void figureStep(BatCatFigure& figure, double now, double beatSeconds, double dt, bool event);
  void hop(BatCatFigure& figure, double now, std::uint64_t place, double seconds);

  std::uint64_t random_ = 0x9E3779B97F4A7C15ull;
  std::array<BatCatFigure, kFigures> figures_{};
  std::uint64_t sides_ = 0;
  float baseAngle_ = 0;
  std::array<float, 2> centre_{};
  std::array<float, 2> centreGoal_{};
  double goalTimer_ = 0;
  double lastStep_ = -1;
  float turn_ = 0;
  float turnRate_ = 0;
  float frameTurn_ = 0;
  float turnCosine_ = 1;
  float turnSine_ = 0;
  std::array<float, kFigures> jitter_{};
  std::array<float, kFigures> radiusFactor_{};
  std::int32_t countdown_ = 0;
};

}  // namespace lum
