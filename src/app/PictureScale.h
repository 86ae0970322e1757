#pragma once
// The picture scale: when a place's graphics take too long for the picture interval it draws a smaller picture
// (one of six scales of width and height) instead of dropping frames, and gets the whole picture back when there
// is room. It lowers quickly, raises only after the time has stayed low for a while, remembers what each scale
// cost, holds still after every change, penalises a scale that ran over, and gives up on a place whose graphics
// get no faster on a smaller picture. Fed once for each new picture on the main thread.
#include <cstdint>
#include <string>
#include <vector>

namespace lum::win {

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  bool operator==(const PictureSize&) const = default;
};

// The drawing size at scale s: each side rounded to the nearest whole pixel and at least 1.
PictureSize scaledSize(PictureSize size, double scale);

// What a place settled at for one picture size.
struct RememberedScale {
  std::uint64_t level = 5;
  bool leftWhole = false;
};

struct PictureScale {
  struct Level {
    double scale = 1;
    double area = 1;
    std::string label;
  };

  std::vector<Level> levelList;  // the levels in use, smallest first
  std::vector<double> measured;    // ms last measured at each level (0: none)
  std::vector<double> measuredAt;  // the clock when measured was written
  std::vector<double> penalty;     // 0..1, set to 1 when the level runs over
  std::uint64_t level = 0;
  double budget = 1;  // ms
  double clock = 0;
  double smoothed = 0;  // ms
  bool hasSmoothed = false;
  std::int32_t framesAtLevel = 0;
  std::int32_t overCount = 0;
  double underSeconds = 0;
  double envelope = 0;  // ms
  double sinceChange = 1e9;
  double raiseWait = 0;
  double hold = 1;
  std::uint64_t raises = 0;
  std::uint64_t lowers = 0;
  double pictureInterval = 1.0 / 60.0;
  bool fixed = false;
  bool leftWhole = false;
  bool trying = false;
  double triedFrom = 0;     // ms
  double longSmoothed = 0;  // ms
  double longSeconds = 0;
  double secondsAtLevel = 0;

  // The six levels, smallest first.
  static std::vector<Level> levels();

  void reset(std::vector<Level> newLevels, double budgetMs, std::uint64_t startLevel);
  void configure(double interval, RememberedScale remembered, bool placeWantsWhole);
  // Feeds one new picture; true when the level changed or scaling was given up.
  bool observe(double gpuSeconds, double elapsed, bool counts);
  void choose(double ms, double elapsed);

  std::uint64_t topLevel() const { return levelList.empty() ? 0 : levelList.size() - 1; }
  const Level& current() const { return levelList[level]; }

 private:
  double target() const;
  double estimate(std::uint64_t candidate) const;
  bool measuredLately(std::uint64_t index) const;
  void changeTo(std::uint64_t candidate);
  void advanceClocks(double e);
  void lower(double ms);
  void considerRaising(double e);
};

}  // namespace lum::win
