#pragma once
// How the formation flies with the music once it holds its station: the flash on each move heard, the rolls
// (six kinds in turn, all together or rippling), the figures (a climb, a dive that owes the next figure a
// 600-metre climb, or a loop), the changes of the formation's shape, and the rest height the eye rides on.
// Stepped once a frame; the jets' own bands and the approach are in FormationBands.
#include <array>
#include <cstdint>

namespace lum {

// A climb's or dive's shape at a clock: x the share of its height made, y its rate a second, z the roll angle.
struct FigurePoint {
  double x = 0, y = 0, z = 0;
};

enum FormationFigure : std::int32_t { kNoFigure = 0, kClimb = 1, kDive = -1, kLoop = 2 };

// What one frame of music asks of the flight.
struct FlightCue {
  std::int32_t move = 0;  // 0 none, 1 louder, 2 quieter, another code a neutral move
  bool settled = false;   // the formation holds its station, fully present
  bool melodyPrimed = false;
  bool leanUp = false;    // the melody lean is at 0 or above
  bool allSteady = true;  // every jet is in the formation, none showing off
};

struct FormationFlight {
  static constexpr double kLoopSpeed = 220;
  static constexpr double kCeiling = 1053.1999999999998;
  static constexpr double kLoopHeight = 240.33669646420955;
  static constexpr double kOwedAfterDive = 600;

  std::int32_t figure = kNoFigure;
  std::int32_t lastFigure = kNoFigure;
  double figureClock = 0;
  double figureSize = 0;
  double owedClimb = 0;
  double figureStart = 0;
  double figureHeight = 0;
  double climbRate = 0;
  double figureRoll = 0;
  double sinceFigure = 2.5;
  double rest = 0;
  double restSpeed = 0;
  double rollClock = -1;
  std::int32_t rollCount = 0;
  double flash = 0;
  bool flashRising = false;
  std::int32_t moveCount = 0;
  bool shapeCue = false;
  std::int32_t loopCount = 0;
  double loopAngle = 0;
  double loopBack = 0;
  double loopCatchUp = 0;
  double bandWeight = 1;

  void step(const FlightCue& cue, double dt);

  // The angle jet j has turned about its flight path in the roll under way (0 when none).
  double rollAngle(int jet) const;
  // How many seconds a figure of this kind and size lasts.
  static double figureLength(std::int32_t kind, double size);

 private:
  void beginFigure(const FlightCue& cue);
  void rollOrReshape();
  void flyLoop(double step);
  void flyFigure();
  void settleRest(double step);
};

FigurePoint figureProfile(std::int32_t figure, double clock, double size);

// How much further ahead than the echelon shape k (0..5) puts jet j, in metres.
double formationShapeLead(int shape, int jet);

// The smooth step w²(3 − 2w) of v held to 0..1, the easing of rolls, shapes and the figures' ends.
double formationEase(double v);

}  // namespace lum
