/*
 * Turns the music's stereo balance into a horizontal turn of a painting's eye. EyeSwing::step
 * smooths the balance and learns how far it usually strays, then eases a target and the swing
 * toward a turn of up to 5 degrees. The helpers map a turn onto the stops at -5, 0 and 5 degrees,
 * either the two it lies between with a blend or the nearest one. swungBlock turns the middle
 * block's eye to both neighbouring stops and blends their x and z.
 */
#include "painting/EyeSwing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lum {
namespace {

constexpr double kMostDegrees = 5;
constexpr double kRadians = 0.017453292;
constexpr double kBalanceSeconds = 1.6;  // how quickly the balance and the eye follow the music
constexpr double kSpreadSeconds = 20;    // how slowly the usual stray of the balance is learnt
constexpr double kLeastSpread = 0.004;
constexpr std::array<float, 3> kStopDegrees = {-5.0f, 0.0f, 5.0f};

double meanSquare(std::span<const float> samples, std::size_t n) {
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += double{samples[i]} * samples[i];
  return n > 0 ? sum / static_cast<double>(n) : 0.0;
}

}  // namespace

void EyeSwing::step(std::span<const float> first, std::span<const float> second, double dt) {
  const std::size_t n = std::min(first.size(), second.size());
  const double a = meanSquare(first, n), b = meanSquare(second, n);
  const double sum = a + b;
  // The negated comparisons also reject NaN; a mean power below 1e-6 counts as silence and leaves
  // all state still.
  if (!std::isfinite(a) || !std::isfinite(b) || !(sum / 2 >= 1e-6) || !(dt > 0)) return;
  // For example mean squares a 0.01 and b 0.03 give (0.03 - 0.01) / 0.04 = 0.5, toward the second
  // channel.
  const double toward = std::clamp((b - a) / sum, -1.0, 1.0);
  // Smoothing that holds at any frame rate: at dt 1/60 s, k is about 0.0104 and slow about
  // 0.00083.
  const double k = 1 - std::exp(-dt / kBalanceSeconds), slow = 1 - std::exp(-dt / kSpreadSeconds);
  balance += k * (toward - balance);
  balanceSpread += slow * (std::max(std::abs(balance), kLeastSpread) - balanceSpread);
  // Scaled by its usual stray, a track mixed nearly mono still swings the eye as far as a wide one.
  const double x = balance / (1.5 * balanceSpread);
  swingTarget += k * (kMostDegrees * std::clamp(x, -1.0, 1.0) - swingTarget);
  // The swing follows the target, which follows the scaled balance, so there are two smoothing
  // stages in series.
  swing += k * (swingTarget - swing);
}

SwingBetween swingBetween(double degrees) {
  const double turn = std::isfinite(degrees) ? degrees : 0.0;
  const double u = (std::clamp(turn, -kMostDegrees, kMostDegrees) + kMostDegrees) / kMostDegrees;
  // u runs from 0 to 2, and a turn below 0 picks stops 0 and 1; -2.5 degrees gives u 0.5, lower 0
  // and blend 0.5, while 5 degrees gives u 2, lower 1 and blend 1.
  const int lower = u >= 1 ? 1 : 0;
  const double blend = u - lower;
  return {lower, static_cast<float>(std::clamp(std::isnan(blend) ? 0.5 : blend, 0.0, 1.0))};
}

int swingStopShown(double degrees) {
  const double turn = std::isfinite(degrees) ? degrees : 0.0;
  // t is rounded half up: -2.5 degrees gives t 0.5 and stop 1, and 2.5 degrees gives t 1.5 and
  // stop 2.
  const double t = turn > kMostDegrees ? 2.0 : (std::max(turn, -kMostDegrees) + kMostDegrees) / kMostDegrees;
  const double whole = std::floor(t);
  return std::min(2, static_cast<int>(whole) + (t - whole >= 0.5 ? 1 : 0));
}

// A stop out of range is clamped to the nearest end.
float swingStopDegrees(int stop) { return kStopDegrees[static_cast<std::size_t>(std::clamp(stop, 0, 2))]; }

void turnEye(PaintingParameters& block, double degrees) {
  // Rotates about the vertical through the look point, keeping y and the distance in x-z; an eye 3
  // units out along z (dx 0, dz 3) turned 90 degrees ends at dx 3, dz 0.
  const double theta = degrees * kRadians, c = std::cos(theta), s = std::sin(theta);
  std::array<float, 4>& eye = block.rows[0];
  const std::array<float, 4>& look = block.rows[1];
  const double dx = eye[0] - look[0], dz = eye[2] - look[2];
  eye[0] = static_cast<float>(look[0] + dx * c + dz * s);
  eye[2] = static_cast<float>(look[2] + dz * c - dx * s);
}

PaintingParameters swungBlock(const PaintingParameters& middle, double degrees) {
  const SwingBetween between = swingBetween(degrees);
  PaintingParameters low = middle, high = middle;
  turnEye(low, swingStopDegrees(between.lower));
  turnEye(high, swingStopDegrees(between.lower + 1));
  PaintingParameters out = middle;
  // Only the eye's x and z are blended, linearly, so the result lies on the chord between the two
  // stop eyes rather than on their circle.
  for (int lane : {0, 2}) {
    const auto l = static_cast<std::size_t>(lane);
    out.rows[0][l] = low.rows[0][l] + between.blend * (high.rows[0][l] - low.rows[0][l]);
  }
  return out;
}

}  // namespace lum
