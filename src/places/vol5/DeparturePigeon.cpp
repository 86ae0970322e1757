/*
 * Moves the pigeon along a closed-form path by two linked clocks. step caps the frame, advance
 * turns the music's beat count into progress of the wing clock `flap`, and fly turns that same
 * progress into a change of the path parameter `flight`, measured by arc length. With no new beats
 * the wings run on to a resting phase and stop there; because fly's distance scales with the same
 * advance, the bird then also holds its place.
 */
#include "places/vol5/DeparturePigeon.h"

#include <algorithm>
#include <cmath>

#include "places/vol5/DepartureTally.h"

namespace lum {
namespace {

// Smoothstep of t clamped to 0..1: 0 at or below 0, 1 at or above 1, 0.5 at 0.5.
double smooth(double t) {
  const double x = std::clamp(t, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

double floorDistance(double x, double z, double px, double pz) { return std::hypot(x - px, z - pz); }

PathPoint minus(const PathPoint& a, const PathPoint& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double length(const PathPoint& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

constexpr double kProbe = 0.001;

// Path units a unit of parameter, measured across a small step either side.
double speedAt(double t) { return length(minus(pigeonPathPoint(t + kProbe), pigeonPathPoint(t - kProbe))) / (2 * kProbe); }

}  // namespace

PathPoint pigeonPathPoint(double s) {
  const double a = std::sin(s), b = std::cos(s), e = a * a;
  const double h = 20.5 + 13.5 * (0.72 * std::sin((s - b) / 6.7 + 2.6) + 0.28 * std::sin((s - b) / 3.9 + 2.9));
  const double g = 50.5 + 5 * std::sin((s + b) / 4.1 + 1.7);
  const double m = (g - h) / 2, r = (g + h) / 2;
  const double k = 4.9 + 0.105 * m + 0.9 * std::sin(s / 3.7) + 0.4 * std::sin(1 + s / 6.1);
  // A soft minimum of k and 0.95 m: the -4th powers let the smaller of the two dominate the sum.
  const double A = std::pow(std::pow(k, -4.0) + std::pow(0.95 * m, -4.0), -0.25);
  // At sin s = ±1 (e = 1) the polynomial is (15 - 10 + 3) / 8 = 1, so z reaches r ± m, which is
  // exactly g or h; at sin s = 0, z is the midpoint r.
  const double z = r + A * a + (m - A) * a * (15 - 10 * e + 3 * e * e) / 8;
  const double x = 0.8 * std::sin(0.37 * s + z / 6.5) + 0.9 * std::sin(0.3 + s / 5.3) + A * b;
  const double J = (12 - floorDistance(x, z, 0, 42)) / 6;
  const double K = (15 - floorDistance(x, z, -8.5, 9)) / 9.5;
  const double L = (23 - floorDistance(x, z, 10.5, 34)) / 18;
  // The low bound rises near the floor points (-8.5, 9) and (0, 42), and the high bound drops near
  // (10.5, 34), each through a smoothstep that fades with horizontal distance; at (0, 42) itself J
  // = 2, so the full 1.9 is added.
  const double low = 2.7 + 3.1 * smooth(K) + 1.9 * smooth(J);
  const double high = 12 - 6 * smooth(L);
  const double q = 0.5 + 0.3 * std::sin(0.5 + s / 9) + 0.14 * std::sin(2 + 0.25 * s) + 0.06 * std::sin(s / 3);
  return {x, low + q * q * (high - low) + 0.2 * std::sin(2 * s + 0.8), z};
}

void DepartureBird::step(const DepartureTally& tally, double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return;
  // One long frame moves the clocks no further than 0.1 s would.
  const double a = advance(tally, std::min(seconds, 0.1));
  flap += a;
  fly(a);
}

double DepartureBird::advance(const DepartureTally& tally, double h) {
  // A non-finite count is treated as unchanged; the first call only records the count and gives d
  // = 0.
  const double counted = std::isfinite(tally.beats) ? tally.beats : lastBeats;
  double d = hasBeat ? counted - lastBeats : 0;
  lastBeats = counted;
  hasBeat = true;
  // Counts that go backwards or jump by four or more are treated as no beat.
  if (!(d > 0 && d < 4)) d = 0;
  if (d > 0) {
    // Beats a second, clamped to 1..4; flapRate eases toward it with a 0.6 s time constant.
    const double target = std::clamp(d / h, 1.0, 4.0);
    flapRate += (target - flapRate) * (1 - std::exp(-h / 0.6));
    double a = std::max(h, d);
    if (std::isfinite(tally.lastBeat)) {
      // Pulls the clock's phase toward lastBeat: the gap is wrapped into -0.5..0.5, and a share 1
      // - exp(-0.8 d) of it is taken, larger when more beats passed.
      double gap = tally.lastBeat - (flap + a);
      gap -= std::floor(gap + 0.5);
      a += gap * (1 - std::exp(-0.8 * d));
    }
    return a;
  }
  // Without beats, x is the distance in half-strokes to the next point where frac(2 flap) =
  // 0.2554; flap 0.1 gives x = 0.0554 and an advance of 0.0277. At that point x is 0, or just
  // under 1 right after it, and both count as resting.
  double x = std::floor(2 * flap) - 2 * flap + 0.2554;
  if (x < 0) x += 1;
  x = x > 0.999999999 || x < 1e-9 ? 0 : x / 2;
  return std::min(x, h * flapRate);
}

void DepartureBird::fly(double advance) {
  const double t = flight;
  const PathPoint across = minus(pigeonPathPoint(t + kProbe), pigeonPathPoint(t - kProbe));
  const double span = length(across);
  const double slope = span > 0 ? across[1] / span : 0;
  // Climbing shortens the step and descending lengthens it, within 0.7..1.35 times 2.2 path units
  // per clock unit.
  const double distance = advance * 2.2 * std::clamp(1 - 0.45 * slope, 0.7, 1.35);
  // Midpoint rule: first estimate the parameter halfway through the step from the local speed
  // (floored at 0.5), then divide the distance by the speed measured there.
  const double middle = t + distance / 2 / std::max(0.5, span / (2 * kProbe));
  flight = t + distance / std::max(0.5, speedAt(middle));
}

}  // namespace lum
