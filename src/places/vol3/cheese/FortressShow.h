#pragma once
// Fortress Fromage's story on the processor: bouts of seven cheeses in turn, the cannon loading, easing onto its
// target and firing on every other beat, the balls landing as holes (the cheddar's bouncing off), the Stilton's
// lobs and the cannon's knock, the American's story and shouts, the banner in the wind. Everything the shaders
// draw from is written into one block.
#include <array>
#include <cstdint>
#include <vector>

#include "places/vol3/cheese/FortressAim.h"
#include "places/vol3/cheese/FortressBanner.h"
#include "places/vol3/cheese/FortressWords.h"

namespace lum {

struct FortressBlock {
  std::array<float, 4> head{};  // aspect, time, holes made, drawable width
  std::array<std::array<float, 4>, 64> holes{};
  std::array<float, 4> cannon{0, 0, -100, 0};  // yaw, pitch, time of the last shot
  std::array<std::array<float, 4>, 8> ballLaunch{};
  std::array<std::array<float, 4>, 8> ballVelocity{};
  std::array<std::array<float, 4>, 8> ballNumber{};
  std::array<float, 4> cheese{};  // offset, number
  std::array<std::array<float, 4>, 4> lobLaunch{};
  std::array<std::array<float, 4>, 4> lobVelocity{};
  std::array<float, 4> beat{0, -84, 0, 10};  // beat clock, last shot, knock, rack index
  std::array<float, 4> loading{-1, 0, 10, 0};  // start, billiard number, rack index
  std::array<float, 4> story{};
};
static_assert(sizeof(FortressBlock) == 1632);

// What the show reads of a frame.
struct FortressHeard {
  double dt = 0;
  bool paused = false;
  double beats = 0;  // the hearing's beat clock
  std::uint32_t width = 1, height = 1;
  bool baked = false;
};

enum class FortressBout : std::uint8_t { playing = 0, leaving = 1, arriving = 2 };

class FortressShow {
 public:
  FortressShow(std::uint32_t cheese, std::uint32_t targetSeed, std::uint32_t lobCounter, std::uint32_t wordCounter);

  // The number of words each cheese has to shout (the words the text service could set).
  void setWordCounts(const std::array<std::uint32_t, kFortressCheeses>& counts) { wordCounts_ = counts; }
  void step(const FortressHeard& heard);

  const FortressBlock& block() const { return block_; }
  const FortressBanner& banner() const { return banner_; }
  bool bannerMoved() const { return bannerMoved_; }
  const FortressWords& words() const { return words_; }
  std::uint32_t cheese() const { return cheese_; }
  FortressBout bout() const { return bout_; }
  std::uint32_t holesMade() const { return holesMade_; }
  std::uint32_t shotsFired() const { return shots_; }
  std::uint32_t steps() const { return steps_; }
  const FortressTarget& target() const { return target_; }
  FortressAngles aim() const { return aim_; }
  bool armed() const { return armed_; }
  double cannonHit() const { return cannonHit_; }
  double time() const { return time_; }
  const std::array<float, 5>& story() const { return story_; }

 private:
  void ease(double dt);
  void turnBouts(double dt, double beats);
  void tellStory(const FortressHeard& heard, double dt);
  void load();
  void shoutForTheAmerican(std::int64_t step);
  void fire(std::int64_t step);
  void lob(const FortressHeard& heard);
  void knock(double dt);
  void land();
  void addHole(std::size_t slot);
  void bounce(std::size_t slot);
  bool done() const;
  bool allLanded() const;
  std::uint32_t ballsInFlight() const;
  void placeTarget();

  double time_ = 0;
  FortressBlock block_;
  std::uint32_t cheese_ = 0;
  FortressBout bout_ = FortressBout::arriving;
  double boutTimer_ = 0;
  std::uint32_t steps_ = 0;
  double boutBeats_ = 0;
  std::int64_t lastStep_ = -1, lastLobStep_ = -1;
  bool armed_ = false;
  std::uint32_t loaded_ = 0;
  double nextLoad_ = 0.5;
  std::uint32_t rack_ = 10;
  double loadStart_ = -1;
  FortressTarget target_;
  FortressAngles aim_;
  std::array<FortressTarget, 8> ballTargets_{};
  std::array<bool, 8> landed_{}, bounced_{}, fired_{};
  std::array<bool, 4> lobHits_{};
  std::vector<FortressHole> holes_;
  std::uint32_t holesMade_ = 0, shots_ = 0;
  double cannonHit_ = -1;
  std::array<float, 5> story_{};
  FortressBanner banner_;
  bool bannerMoved_ = false;
  FortressWords words_;
  std::uint32_t targetSeed_ = 0, lobCounter_ = 0;
  std::array<std::uint32_t, kFortressCheeses> wordCounts_{};
};

}  // namespace lum
