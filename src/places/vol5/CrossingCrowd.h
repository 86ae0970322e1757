#pragma once
// The crossing's walkers: up to 100 figures under umbrellas on six lanes of three street crossings, each
// stepping foot by foot toward the far side and steering around the others. Set out by the music, one a lane
// at a time, retired at the end of their path. Fixed arrays, no allocation after creation, repeatable from a
// seed.
#include <array>
#include <cstdint>

#include "places/vol5/CrossingGait.h"

namespace lum {

struct CrossingBlock;

struct CrossingWalker {
  std::array<std::array<double, 3>, 2> feet{};  // x, z, angle
  std::array<double, 2> body{};
  std::array<double, 2> drift{};
  double heading = 0;
  double hip = 0;
  CrossingStep step;
  bool stepping = false;
  double phase = 0;
  bool stopped = true;
  std::int32_t nextFoot = 0;
  std::array<double, 2> position{};
  std::array<double, 2> previous{};
  double plannedHeading = 0;
  double rate = 1.8;
  double stride = 0.66;
  double size = 1;
  std::uint32_t identity = 0;
  std::int32_t lane = 0;
  std::int32_t laneCode = 0;
  std::int32_t crossing = 0;
  bool forward = true;
  double lateral = 0;
};

class CrossingCrowd {
 public:
  static constexpr std::int32_t kLanes = 6;
  static constexpr std::int32_t kMost = 100;
  using Ends = std::array<double, kLanes>;

  void fill(double warmUp, const Ends& left, const Ends& right, std::uint32_t seed);
  // Answers the lanes (bit i for lane i) in which a walker set out.
  std::uint32_t step(double dt, std::uint32_t lanesAsked);
  // `place` is a share of the path (0 to 1), or negative: at the lane's start or as close behind it as there is
  // room.
  bool setOut(double place, std::int32_t lane);
  void planStep(std::int32_t index);
  // The walkers' records and the ground cells into the block; answers the walkers no cell had room for.
  std::int32_t writeWalkers(CrossingBlock& block) const;

  void setEnds(const Ends& left, const Ends& right);
  const Ends& leftEnds() const { return left_; }
  const Ends& rightEnds() const { return right_; }
  Ends& leans() { return leans_; }
  std::int32_t count() const { return count_; }
  std::uint32_t serial() const { return serial_; }
  const CrossingWalker& walker(std::int32_t i) const { return walkers_[std::size_t(i)]; }
  CrossingWalker& walker(std::int32_t i) { return walkers_[std::size_t(i)]; }

  // The lane's line across the street (its lean left out) and its path's two ends along x.
  static double laneLine(std::int32_t lane);
  std::array<double, 2> path(std::int32_t lane) const;

 private:
  double along(const CrossingWalker& w, std::array<double, 2>& onPath) const;
  bool retired(const CrossingWalker& w) const;
  double crowdCost(std::int32_t self, const std::array<double, 2>& reference, const std::array<double, 2>& velocity,
                   double stepTime, bool& refused) const;

  std::array<CrossingWalker, kMost> walkers_{};
  std::int32_t count_ = 0;
  std::uint32_t serial_ = 0;
  Ends left_{12, 12, 12, 12, 12, 12};
  Ends right_{-1, -1, -1, -1, -1, -1};
  Ends leans_{};
};

// The crowd's uniform draw in [0, 1): the top 24 bits of the shared integer hash.
double crossingUniform(std::uint32_t v);

}  // namespace lum
