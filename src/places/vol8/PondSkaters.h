#pragma once
// The skating pond's five skaters in three groups (a woman alone, a couple, a parent and child). The groups
// steer and travel as one (PondSteering.cpp); each skater pushes, swings its free blade back, throws spray and
// cuts lines into the ice (PondStride.cpp). The music reaches them as a few levels with slow peaks.
#include <array>
#include <cstdint>
#include <vector>

#include "places/vol8/PondRecords.h"

namespace lum {

struct SkaterGroup {
  std::int32_t first = 0;
  std::int32_t count = 0;
  float x = 0, z = 0;
  float heading = 0;
  float speed = 0;
  float curvature = 0;
  float melodyTurn = 0;
  float avoiding = 0;
  float pushForce = 0;
  float correction[2] = {0, 0};
  float pathCentre[2] = {0, 0};
  float pathRadii[2] = {0, 0};
  float pathDirection = 1;
  float noteAverage = 60;
  std::uint8_t noteAverageSet = 0;
  std::uint8_t figureOn = 0;
  std::int32_t figureStage = 0;
  float figureTarget[2] = {0, 22};
};

struct Skater {
  std::uint8_t kind = 0;
  std::int32_t group = 0;
  float size = 1;
  float side = 0;
  float x = 0, z = 0;
  float heading = 0;
  float speed = 0;
  std::uint8_t placed = 0;
  std::int32_t pushFoot = 0;
  float sincePush = 0;
  float pushPhase = -1;
  float pushTime = 0.45f;
  float pushStrength = 0;
  float pushAngle = 0.4f;
  float pushWidth = 0.3f;
  float pushOffset = 0;
  float forwardOffset = 0;
  float forwardRate = 0;
  std::uint8_t pushWanted = 0;
  float wantedStrength = 0;
  float recoverPhase = -1;
  float recoverTime = 0.32f;
  float releasePoint[2] = {0.08f, 0};
  float releaseSpeed = 0, releaseRate = 0;
  float hangTime = 0;
  float setDown = -1;
  float lean = 0;
  float pitch = 0.05f;
  float kneeBend = 0.02f;
  float braking = 0;
  float weightShift = 0;
  float sinceStride = 1;
  float odometer = 0;
  float armSwing = 0;
  std::array<SkaterBlade, 2> blades{};
  std::array<IceSpray, 12> sprays{};
  std::int32_t nextSpray = 0;
};

// Slow peaks of bass, mids, treble and loudness, which the fast and slow levels are measured against.
struct PondPeaks {
  struct Row {
    double timeConstant = 8;
    double floor = 0;
    double peak = 0;
  };
  std::array<Row, 4> rows{};

  void reset();
  void hear(const PondHearing& hearing, PondLevels& levels);
};

struct PondSkaters {
  std::array<SkaterGroup, 3> groups{};
  std::array<Skater, 5> skaterList{};
  PondPeaks peaks;
  PondLevels levels;
  std::vector<IceCut> cuts;
  LearnerObstacle obstacle;
  std::int32_t marksThisStep = 0;
  std::uint32_t random = 1;

  void step(const PondHearing& hearing);
  void steerGroup(SkaterGroup& group, int type, const PondHearing& hearing, double step);
  void moveGroup(SkaterGroup& group, double step);
  void stride(Skater& skater, const SkaterGroup& group, const PondHearing& hearing, double step, bool cue);
  void throwSpray(Skater& skater, int blade, float amount, float spread);
  void moveSpray(Skater& skater, double step);
  void layCuts(Skater& skater);

  // A fraction in [0, 1) from one step of the generator.
  float fraction();
  // Half the width of a group's box across its heading: 0.65 beyond its widest skater.
  float boxHalfWidth(const SkaterGroup& group) const;

 private:
  bool arcIsClear(const SkaterGroup& group, float curvature, float length, float halfWidth) const;
  float figureCurvature(SkaterGroup& group, float halfWidth);
  float melodyCurvature(SkaterGroup& group, const PondHearing& hearing, double step);
  float learnerCurvature(SkaterGroup& group, float wanted, float lookAhead, float halfWidth);
};

// Resets the skaters for a seed (0 stands for 0x9E3779B9) and places each with a step of 0.
void resetPondSkaters(PondSkaters& skaters, std::uint32_t seed);
// Places a skater beside its group's centre after its stride, with its two blades.
void placeSkater(PondSkaters& skaters, Skater& skater, double step);

// value += (target - value)(1 - e^(-step/tau)), jumping to the target within 0.00001.
float approach(float value, float target, double step, double tau);
// The pursuit curvature from (x, z) with heading h towards (tx, tz).
float pursuit(float x, float z, float heading, float tx, float tz);

}  // namespace lum
