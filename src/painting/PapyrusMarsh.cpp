/*
 * Moves the marsh's state through time from the hearing's level, band levels, onsets and tempo.
 * stepMarsh splits each frame into substeps of at most 1/240 s. In each substep it updates the
 * wind and the chain of delayed stalk springs, then the pace, then the three kingfishers' spline
 * flights, which read that pace, then the scrolling drift. The flushed flock moves once a frame.
 * The birds' next flight points come from hashes of their path counters, so one seed gives one
 * sequence of flights.
 */
#include "painting/PapyrusMarsh.h"

#include <algorithm>
#include <cmath>

namespace lum {

const std::array<KingfisherRow, 3> kKingfisherRows{{
    {400, 250, 1.2, 150, -230, 600, -110, 170, 180, 360, 0.15, 2.6, 2.2},
    {947, 260, 0.38, 75, -260, 180, -120, 100, 80, 180, 0.3, 3.4, 2.6},
    {1098, 148, 0.3, 65, -300, 50, -60, 110, 70, 160, 0.3, 3.9, 2.8},
}};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kStageTime = 0.055;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double smoothstep(double x) { return x * x * (3 - 2 * x); }
double smootherstep(double x) { return x * x * x * (x * (6 * x - 15) + 10); }
double finiteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }
double wrapAngle(double a) { return std::remainder(a, kTwoPi); }

// Exact exponential approach over time s: after s = tau the gap is cut to e^-1, about 37%,
// whatever the substep size.
void follow(double& value, double target, double tau, double s) {
  value = target + (value - target) * std::exp(-s / tau);
}

// 53 mixed bits as a fraction in [0, 1).
double unitOf(std::uint64_t z, int lastShift) {
  return static_cast<double>((z >> 11) ^ (z >> lastShift)) * 0x1.0p-53;
}

double flockHash(std::uint64_t n, std::uint64_t o, std::uint64_t salt) {
  std::uint64_t z = (n * 0x9e3779b97f4a7c15ull) ^ (o + salt);
  z ^= z >> 31;
  z *= 0x94d049bb133111ebull;
  return unitOf(z, 40);
}

double pathHash(std::uint64_t z) {
  z ^= z >> 30;
  z *= 0xbf58476d1ce4e5b9ull;
  z ^= z >> 27;
  z *= 0x94d049bb133111ebull;
  return unitOf(z, 42);
}

// A damped spring's exact motion over s toward its drive's target.
void stepSpring(PapyrusSpring& spring, double drive, double gain, double omega, double s) {
  // Damping ratio 0.34; 0.9404… is √(1 − 0.34²), the damped frequency as a fraction of omega.
  const double target = drive * -1.6 * gain;
  const double a = 0.34 * omega, wd = 0.9404254356406998 * omega, d = spring.position - target;
  const double e = std::exp(-a * s), c = std::cos(wd * s), sn = std::sin(wd * s);
  const double v = spring.velocity;
  spring.position = target + e * (d * c + (v + a * d) * sn / wd);
  spring.velocity = e * (v * c - sn * (a * v + omega * omega * d) / wd);
  // Tiny motion is snapped to rest so it doesn't decay forever.
  if (std::abs(spring.position) < 1e-8 && std::abs(spring.velocity) < 1e-8) spring = {};
  // Bend is capped at 0.6 either way, and any velocity pushing further out is stopped.
  if (std::abs(spring.position) > 0.6) {
    spring.position = std::copysign(0.6, spring.position);
    if (spring.velocity * spring.position > 0) spring.velocity = 0;
  }
}

void launchFlock(PapyrusMarsh& m) {
  // A new launch number gives the flock new hashes each time.
  const std::uint64_t n = ++m.launches;
  for (std::uint64_t i = 0; i < m.flyers.size(); ++i) {
    const std::uint64_t o = i * 0x3b69f3fbca42480full;
    const auto u = [&](std::uint64_t salt) { return flockHash(n, o, salt); };
    // Birds start between x 580 and 1180 and between y 150 and 260, moving left and up (y points
    // down).
    m.flyers[i] = {{580 + 600 * u(0), 150 + 110 * u(0xbf58476d1ce4e5b9ull)},
                   {-(70 + 90 * u(0x7eb08eda39c9cb72ull)), -(120 + 90 * u(0x3e08d64756aeb12bull))},
                   kTwoPi * u(0xfd611db4739396e4ull),
                   1};
  }
}

void moveFlyers(PapyrusMarsh& m, double h) {
  for (PapyrusFlyer& f : m.flyers) {
    if (f.active != 1) continue;
    f.position = {f.position[0] + f.velocity[0] * h, f.position[1] + f.velocity[1] * h};
    // The climb slows with a 3 s time constant while 10 units/s² pulls upward.
    f.velocity[1] = f.velocity[1] * std::exp(-h / 3) - 10 * h;
    f.wingPhase = std::fmod(f.wingPhase + 15 * h, kTwoPi);
    // A bird is retired once it is more than 80 units past the left or top edge.
    if (f.position[0] < -80 || f.position[1] < -80) f.active = 0;
  }
}

void stepWind(PapyrusMarsh& m, double wt, double lt, double ht, double s) {
  // Wind rises quickly (0.12 s) and settles slowly (1.2 s).
  follow(m.wind, wt, m.wind < wt ? 0.12 : 1.2, s);
  follow(m.low, lt, 0.2, s);
  follow(m.high, ht, 0.14, s);
  m.gust *= std::exp(-s / 0.3);
  follow(m.gustSlow, m.gust, 2.0, s);
  // Gust minus its slow follower keeps only the gust's recent change, so a long run of onsets
  // doesn't hold the stalks bent.
  follow(m.force, 0.4 * m.wind + m.gust - m.gustSlow, kStageTime, s);
  const auto rightSpring = [&](int k, double drive) {
    stepSpring(m.stalks[k], drive, (0.2 * m.low + 0.55) * (0.75 + 0.025 * k), 2.3 + 0.09 * k, s);
  };
  rightSpring(14, m.force);
  // Descending order matters: each delay follows the next stalk's delay as already updated this
  // substep, so a push travels from stalk 14 down to 0 one 0.055 s stage at a time, then on into
  // the left stalks.
  for (int k = 13; k >= 0; --k) {
    follow(m.delays[k], k == 13 ? m.force : m.delays[k + 1], kStageTime, s);
    rightSpring(k, m.delays[k]);
  }
  for (int j = 0; j < 5; ++j) {
    follow(m.leftDelays[j], j == 0 ? m.delays[0] : m.leftDelays[j - 1], kStageTime, s);
    stepSpring(m.leftStalks[j], m.leftDelays[j], 0.12 * m.low + 0.33, 2.9 + 0.12 * j, s);
  }
  // The onset count decays with a time constant of 2 s.
  m.newSounds *= std::exp(-0.5 * s);
}

void stepPace(PapyrusMarsh& m, double tempo, double s) {
  // q ramps from 0 at wind 0.03 to 1 at 0.2; r ramps from 0 at newSounds 0.5 to 1 at 6.
  const double q = smoothstep(clamp01((m.wind - 0.03) / 0.17));
  const double r = smoothstep(clamp01((m.newSounds - 0.5) / 5.5));
  const double mix =
      std::isfinite(tempo) && tempo > 0 ? 0.65 * r + 0.35 * smoothstep(clamp01((tempo - 60) / 90)) : r;
  // With any wind, pace is at least 0.3 of q; a known tempo from 60 to 150 supplies up to 0.35 of
  // the rest.
  const double target = q * (0.3 + 0.7 * mix);
  follow(m.pace1, target, 0.45, s);
  follow(m.pace2, m.pace1, 0.45, s);
  follow(m.pace, m.pace2, 0.45, s);
  if (target == 0 && m.pace1 < 1e-12 && m.pace2 < 1e-12 && m.pace < 1e-12) m.pace1 = m.pace2 = m.pace = 0;
}

// Uniform cubic B-spline weights, summing to 1 for any u in [0, 1].
std::array<double, 4> splineWeights(double u) {
  return {(1 - u) * (1 - u) * (1 - u) / 6, (3 * u * u * u - 6 * u * u + 4) / 6,
          (-3 * u * u * u + 3 * u * u + 3 * u + 1) / 6, u * u * u / 6};
}

// Derivatives of those weights with respect to u.
std::array<double, 4> splineSlopes(double u) {
  return {-(1 - u) * (1 - u) / 2, (9 * u * u - 12 * u) / 6, (-9 * u * u + 6 * u + 3) / 6, u * u / 2};
}

void stepKingfisher(PapyrusKingfisher& k, std::uint32_t i, const PapyrusMarsh& m, double s) {
  const KingfisherRow& row = kKingfisherRows[i];
  const auto along = [&k](const std::array<double, 4>& w, int what) {
    double sum = 0;
    for (int c = 0; c < 4; ++c)
      sum += w[c] * (what == 0 ? k.controls[c].x : what == 1 ? k.controls[c].y : k.controls[c].speed);
    return sum;
  };
  const std::array<double, 4> slopes = splineSlopes(k.u);
  const double dx = along(slopes, 0), dy = along(slopes, 1);
  // Advances u by distance over the curve's speed, so a bird covers about row.speed × control
  // speed × pace units a second; reach²/4 under the root keeps the step finite where the curve's
  // speed is near zero.
  k.u += s * m.pace * row.speed * along(splineWeights(k.u), 2) /
         std::sqrt(dx * dx + dy * dy + row.reach * row.reach / 4);
  // Each whole span passed shifts in a new control point and bends the heading toward it, the
  // angle wrapped so it turns the short way.
  while (k.u >= 1) {
    k.u -= 1;
    const FlightPoint next = nextFlightPoint(k, i, m.low, m.high);
    const FlightPoint& last = k.controls[3];
    if (std::hypot(next.x - last.x, next.y - last.y) > 1e-6) {
      k.heading += wrapAngle(std::atan2(next.y - last.y, next.x - last.x) - k.heading);
    }
    k.controls = {k.controls[1], k.controls[2], k.controls[3], next};
    ++k.pathCounter;
  }
  const std::array<double, 4> w = splineWeights(k.u);
  const double x = smootherstep(clamp01(m.pace / 0.55));
  // Below pace 0.55 the flight is pulled toward the origin, reaching it at pace 0.
  const std::array<double, 2> p{x * along(w, 0), x * along(w, 1)};
  k.velocity = {(p[0] - k.position[0]) / s, (p[1] - k.position[1]) / s};
  k.position = p;
  // Facing follows clear horizontal motion beyond ±5 units/s and otherwise keeps its side; a
  // near-still marsh faces 1.
  const double facingTarget =
      m.pace < 0.04 ? 1.0 : k.velocity[0] > 5 ? 1.0 : k.velocity[0] < -5 ? -1.0 : (k.facing < 0 ? -1.0 : 1.0);
  follow(k.facing, facingTarget, 0.06, s);
  follow(k.facing2, k.facing, 0.06, s);
  // Slow control points flap faster: four controls of hop speed 0.3 add 1.26 beats a second.
  const double flap = row.flapBase + row.flapGain * m.pace + 1.8 * (1 - clamp01(along(w, 2)));
  k.wingAmplitude = smootherstep(clamp01(m.pace / 0.75));
  k.wingRate = smoothstep(clamp01(m.pace / 0.08)) * kTwoPi * flap;
  k.wingPhase = std::fmod(k.wingPhase + s * k.wingRate, kTwoPi);
}

void stepDrift(PapyrusMarsh& m, double s) {
  const double target = m.wind > 0.001 ? 140 * std::sqrt(m.wind) : 0.0;
  const double e = std::exp(-s / 0.9), before = m.drift;
  m.drift = target + (before - target) * e;
  // Adds the exact integral of drift over s: target·s plus 0.9·(before − target)·(1 − e), wrapped
  // to 1600.
  m.travel = std::fmod(m.travel + target * s + 0.9 * (before - target) * (1 - e), 1600.0);
  if (target == 0 && m.drift < 1e-7) m.drift = 0;
}

}  // namespace

PapyrusMarsh freshMarsh() {
  PapyrusMarsh m;
  // Staggered phases so the three birds don't beat in step.
  const double phases[3] = {0.15, 2.35, 4.7};
  for (int i = 0; i < 3; ++i) m.kingfishers[i].wingPhase = phases[i];
  return m;
}

// The point depends only on the bird's path counter, index, heading, last control and the band
// levels, so the same inputs always give the same point. With chance hopChance it is a short hop
// of reach/4 near the heading at speed 0.3; otherwise up to 12 candidates are scored and the
// cheapest is taken, stopping at the first that costs nothing.
FlightPoint nextFlightPoint(const PapyrusKingfisher& bird, std::uint32_t index, double low, double high) {
  const KingfisherRow& row = kKingfisherRows[index];
  const std::uint64_t d = bird.pathCounter * 0xd611db4739396e40ull, e = (index + 1ull) * 0x9e3779b97f4a7c15ull;
  const auto v = [&](std::uint64_t salt) { return pathHash((d + salt) ^ e); };
  const FlightPoint& last = bird.controls[3];
  if (v(0x7eb08eda39c9cb72ull) < row.hopChance) {
    const double a = bird.heading + 0.35 * (2 * v(0x3e08d64756aeb12bull) - 1);
    return {std::clamp(last.x + row.reach / 4 * std::cos(a), row.xMin, row.xMax),
            std::clamp(last.y + row.reach / 4 * std::sin(a), row.yMin, row.yMax), 0.3};
  }
  FlightPoint best;
  double bestCost = INFINITY;
  for (std::uint64_t c = 0; c < 12; ++c) {
    const double vy = v(0xbcb9652190787c9dull + c * 0x7eb08eda39c9cb72ull);
    const double vx = v(0xfd611db4739396e4ull + c * 0x7eb08eda39c9cb72ull);
    // Louder lows than highs push the candidate down the canvas (larger y), by up to 0.3 of the
    // box height.
    const double y = std::clamp(row.yMin + (row.yMax - row.yMin) * (vy + 0.3 * (low - high)), row.yMin, row.yMax);
    const double x = row.xMin + (row.xMax - row.xMin) * vx;
    const double dist = std::hypot(x - last.x, y - last.y);
    const double turn = wrapAngle(std::atan2(y - last.y, x - last.x) - bird.heading), ang = bird.heading + turn;
    // Penalises turns beyond 1.75 rad, moves shorter than reach or longer than 1.6 × span, and
    // headings outside −1.92 to 3.49 rad.
    const double cost = std::max(0.0, std::abs(turn) - 1.75) + std::max(0.0, row.reach - dist) / row.reach +
                        std::max(0.0, dist - 1.6 * row.span) / row.span + std::max(0.0, -1.92 - ang) +
                        std::max(0.0, ang - 3.49);
    if (cost < bestCost) {
      bestCost = cost;
      best = {x, y, 1.0};
    }
    if (cost == 0) break;
  }
  return best;
}

void stepMarsh(PapyrusMarsh& m, double level, double low, double high, double dt, bool onset, double tempo,
               bool rise) {
  // A non-finite or non-positive dt leaves the state untouched; long frames are capped at 0.25 s.
  if (!std::isfinite(dt) || dt <= 0) return;
  const double h = std::min(dt, 0.25);
  // A flock is flushed only in a rising section with sound, and not while any bird of the last
  // flock is still flying.
  if (std::isfinite(level) && level > 0 && rise &&
      std::none_of(m.flyers.begin(), m.flyers.end(), [](const PapyrusFlyer& f) { return f.active == 1; })) {
    launchFlock(m);
  }
  moveFlyers(m, h);
  const double wt = clamp01(finiteOrZero(level)), lt = clamp01(finiteOrZero(low)), ht = clamp01(finiteOrZero(high));
  if (onset) {
    m.newSounds = std::min(m.newSounds + 0.5, 40.0);
    if (wt > 0) m.gust = std::min(m.gust + 0.45, 1.2);
  }
  // At 60 frames a second that is 4 substeps of 1/240 s; a capped 0.25 s frame takes 60.
  const int n = static_cast<int>(std::ceil(240 * h));
  for (int step = 0; step < n; ++step) {
    const double s = h / n;
    stepWind(m, wt, lt, ht, s);
    stepPace(m, tempo, s);
    for (std::uint32_t i = 0; i < 3; ++i) stepKingfisher(m.kingfishers[i], i, m, s);
    stepDrift(m, s);
  }
}

}  // namespace lum
