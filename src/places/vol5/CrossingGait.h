#pragma once
// How a walker of the crossing moves its legs: one step record built when a step is planned (where the swinging
// foot lands, where the body goes, how high the hip rides and how the foot flies), and from it, at any phase of
// the step, the body's point and the pose of both feet, with each foot rolling on its heel or its ball when the
// leg cannot reach it flat. Plain arithmetic on doubles, on the main thread.
#include <array>
#include <cstdint>

namespace lum {

struct CrossingWalker;

// The body's lengths for a walker of size s: fixed multiples of it.
struct CrossingMeasures {
  double thigh = 0, shin = 0, ankle = 0, heel = 0, ball = 0, toe = 0, hipHalf = 0, spread = 0;
  double legSum = 0;  // (thigh + shin) / 0.86

  static CrossingMeasures of(double size);
  // Hip to ankle with the knee bent by an angle whose cosine is given (1: straight).
  double leg(double cosBend) const;
};

struct CrossingFoot {
  double x = 0, height = 0, z = 0, yaw = 0, pitch = 0, toeBend = 0;
  bool planted = true;
};

struct CrossingBody {
  double x = 0, z = 0, heading = 0, hip = 0;
};

struct CrossingPose {
  CrossingBody body;
  std::array<CrossingFoot, 2> feet;
};

// A foot point (x, z) with its yaw turned to a pitch: on its heel when the pitch is positive, on its ball when
// negative, the toes bending once the heel rises past about 0.8 rad.
CrossingFoot crossingFootAt(double x, double z, double yaw, double pitch, const CrossingMeasures& m);

// The foot's pose as a leg from the hip can reach it: flat when it can, else pitched just enough, up to 0.4 on
// the heel (hip behind the foot) or -1.4 on the ball. `behindReach` and `aheadReach` bound the leg's length.
CrossingFoot crossingSolveLeg(const std::array<double, 3>& hip, double x, double z, double yaw, double behindReach,
                              double aheadReach, const CrossingMeasures& m);

struct CrossingStep {
  std::int32_t swingFoot = 0;
  std::array<double, 3> swingStart{}, target{}, stance{};
  double landingPitch = 0;
  std::array<double, 2> bodyStart{}, bodyEnd{}, driftStart{}, driftEnd{}, sway{};
  double headingStart = 0, headingEnd = 0, hipStart = 0, hipEnd = 0, hipBump = 0, kneeFlex = 0;
  std::array<double, 3> liftOff{}, liftOffRate{}, landing{}, landingRate{};
  double liftPitch = 0, liftPitchRate = 0, liftToeOverPitch = 0, clearance = 0;

  // The step of `walker` moving its foot `foot` to `target` (x, z, yaw) with the body turning to `heading` and
  // carried by `displacement` (none for a step in place).
  static CrossingStep build(const CrossingWalker& walker, std::int32_t foot, const std::array<double, 3>& target,
                            double heading, const std::array<double, 2>& displacement, const CrossingMeasures& m);
  CrossingBody body(double phase, const CrossingMeasures& m) const;
  CrossingPose pose(double phase, const CrossingMeasures& m) const;

 private:
  std::array<double, 3> swingHip(double phase, const CrossingMeasures& m) const;
  CrossingFoot flight(double along, const CrossingBody& body, const CrossingMeasures& m) const;
};

// The two radii about a walker's body point that hold the whole figure (umbrella and legs) and the legs alone,
// from its 32 floats in the frame block.
std::array<float, 2> crossingReach(const std::array<float, 32>& record);

// Angle difference wrapped into -pi .. pi.
double crossingWrap(double angle);
// 6t^5 - 15t^4 + 10t^3.
double crossingEase(double t);

}  // namespace lum
