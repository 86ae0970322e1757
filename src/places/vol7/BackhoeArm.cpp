// The backhoe's starting sandpit and its arm: where the boom, the stick and the bucket stand at each point of the
// dig cycle, and where the truck's bed pours.
#include <algorithm>
#include <cmath>

#include "places/common/JourneyHash.h"
#include "places/vol7/BackhoeState.h"

namespace lum {
namespace {

constexpr double kPi = 3.141592653589793;
// These are the boom and stick lengths. reachArm clamps the reach to 0.061..1.219, just inside
// their difference of 0.06 and sum of 1.22, so the elbow triangle always closes.
constexpr double kBoom = 0.64;
constexpr double kStick = 0.58;

// Smoothstep: 0.25 gives 0.15625 and 0.5 gives 0.5, with both ends held.
double smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Draw k from the seed, in [0, 1).
double seededDraw(std::uint32_t seed, std::uint32_t k) {
  return double(journeyHash(seed ^ (k * 0x9E3779B9u))) / 4294967296.0;
}

// Quadratic Bezier with control point b; t = 0.5 gives (a + 2b + c) / 4.
double bezier(double a, double b, double c, double t) {
  const double u = 1.0 - t;
  return u * u * a + 2.0 * t * u * b + t * t * c;
}

}  // namespace

// The peak falls by e^(-dt/decay), never goes below floor, and jumps to x at once. A negative or
// non-finite x reads as 0.
double BackhoePeak::level(double x, double dt) {
  if (!std::isfinite(x) || x < 0) x = 0;
  if (dt > 0) peak *= std::exp(-dt / decay);
  peak = std::max({floor, peak, x});
  return std::clamp(x / peak, 0.0, 1.0);
}

// Steps in substeps of at most 1/240 s, updating velocity before position; a 1/60 s step runs
// about four substeps.
void BackhoeSpring::step(double dt) {
  const double omega = 2.0 * kPi * hertz;
  while (dt > 0) {
    const double s = std::min(dt, 1.0 / 240.0);
    velocity += s * (-omega * omega * position - 2.0 * damping * omega * velocity);
    position += velocity * s;
    dt -= s;
  }
}

void BackhoeState::resetArm(std::uint32_t newSeed) {
  *this = BackhoeState{};
  seed = newSeed;
  const auto pick = [&](double unseeded, double seeded) { return newSeed ? seeded : unseeded; };
  const auto u = [&](std::uint32_t k) { return seededDraw(newSeed, k); };
  const double heapCentre = pick(-1.22, (u(1) - 0.5) * 0.3 - 1.22);
  const double heapHeight = pick(0.1, 0.07 + 0.06 * u(2));
  const double pitCentre = pick(-0.06, (u(3) - 0.5) * 0.1 - 0.06);
  const double pitDepth = pick(0.03, 0.02 + 0.02 * u(4));
  digSpot = pitCentre;
  for (std::size_t k = 0; k < kColumns; ++k) {
    const double x = columnCentre(k);
    // Heap columns get a triangle falling 0.75 per unit from the heap's centre, held at 0 or
    // above. Pit columns get a Gaussian dent of the pit's depth.
    if (inHeap(k)) profile[k] = std::max(0.0, heapHeight - 0.75 * std::fabs(x - heapCentre));
    if (inPit(k)) profile[k] = -pitDepth * std::exp(-std::pow((x - pitCentre) / 0.16, 2.0));
  }
  wiggle = pick(0.3, 0.2 + 0.25 * u(5));
  digPhase = pick(0, std::fmod(0.78 + 0.34 * u(6), 1.0));
  dustTime = pick(0, 260 * u(7));
  phaseA = pick(0, 128 * kPi * u(8));
  phaseB = pick(0, 2 * kPi * u(9));
  // floor(3u) is 0, 1 or 2, so the offset is one of those values.
  songOffset = pick(0, std::min(2.0, std::floor(3 * u(10))));
  songIndex = songOffset;
  nextFlag = std::int32_t(pick(0, std::min(7.0, std::floor(8 * u(11)))));
  digOffset = pick(0, u(12));
  dumpOffset = pick(0, u(13));
  toyOffset = pick(0, u(14));
  for (BackhoeSpring& flag : flags) flag = BackhoeSpring{0, 0, 1.6, 0.25};
  // Places the arm to match the new sand, dig spot and phase.
  reachArm();
}

double BackhoeState::sandHeight(double x) const {
  // q counts column widths from the first column's centre. Beyond either end, the nearest column's
  // height holds, and 0.4 is taken off every height.
  const double q = (x - kLeft) / kColumnWidth - 0.5;
  const double fi = std::clamp(std::floor(q), 0.0, double(kColumns - 1));
  const std::size_t i = std::size_t(fi);
  const std::size_t j = std::min<std::size_t>(i, kColumns - 2) + 1;
  const double f = std::clamp(q - fi, 0.0, 1.0);
  return (1 - f) * profile[i] + f * profile[j] - 0.4;
}

double BackhoeState::heapSand() const {
  double sum = 0;
  for (std::size_t k = 0; k < kColumns; ++k) {
    if (inHeap(k)) sum += profile[k];
  }
  return sum * kColumnWidth;
}

void BackhoeState::reachArm() {
  const double m = digPhase;
  const double e = digSpot;
  const double b = bodyBounce.position;
  const double tilt = 0.3 * b;
  const double bite = 0.1 * b + 0.03;
  arm.pivot = {0.51 - 0.25 * std::cos(tilt) - 0.16 * std::sin(tilt),
               -0.23 + 0.16 * std::cos(tilt) - 0.25 * std::sin(tilt) - 0.012 * b};
  double px = 0, py = 0, beta = 0;
  if (m < 0.12) {
    const double k = smooth(m / 0.12);
    px = e - 0.2445060 * k;
    py = k * (sandHeight(e - 0.14) + 0.1076034 + 0.1) - 0.1;
    beta = -1.05 + 0.25 * k;
  } else if (m < 0.4) {
    const double k = smooth((m - 0.12) / 0.28);
    const double tipX = e - 0.14 + 0.26 * k;
    beta = 1.6 * smooth((k - 0.35) / 0.65) - 0.8;
    const double tipY = sandHeight(tipX) + 0.12 * smooth((k - 0.7) / 0.3) - bite * std::sin(kPi * std::min(1.0, k / 0.75));
    px = tipX - 0.15 * std::cos(beta);
    py = tipY - 0.15 * std::sin(beta);
  } else if (m < 0.62) {
    const double k = smooth((m - 0.4) / 0.22);
    const double x0 = e + 0.12 - 0.1045060;
    const double y0 = sandHeight(e + 0.12) + 0.12 - 0.1076034;
    px = bezier(x0, (x0 - 0.68) / 2, -0.68, k);
    py = bezier(y0, 0.26, 0.16, k);
    beta = 0.8 + 0.06 * wiggle * std::sin(phaseA / 2);
  } else if (m < 0.78) {
    px = -0.68;
    py = 0.16;
    beta = 0.8 - 3.4 * smooth((m - 0.62) / 0.16);
  } else {
    const double k = smooth((m - 0.78) / 0.22);
    px = bezier(-0.68, (e - 0.68) / 2, e, k);
    py = bezier(0.16, 0.2, -0.1, k);
    beta = 1.55 * k - 2.6;
  }
  py += 0.12 * raise;
  arm.pin = {px, py};
  bucketAngle = beta;

  const double dx = px - arm.pivot[0];
  const double dy = py - arm.pivot[1];
  const double reach = std::clamp(std::hypot(dx, dy), 0.061, 1.219);
  const double phi = std::atan2(dy, dx);
  // The law of cosines gives the angle alpha between the pin's direction and the boom. Of the two
  // elbows this allows, the higher one is kept.
  const double alpha = std::acos(std::clamp((reach * reach + kBoom * kBoom - kStick * kStick) / (2 * kBoom * reach), -1.0, 1.0));
  const double upY = arm.pivot[1] + kBoom * std::sin(phi + alpha);
  const double downY = arm.pivot[1] + kBoom * std::sin(phi - alpha);
  const double turn = downY > upY ? phi - alpha : phi + alpha;
  arm.elbow = {arm.pivot[0] + kBoom * std::cos(turn), arm.pivot[1] + kBoom * std::sin(turn)};

  arm.tip = {px + 0.15 * std::cos(beta), py + 0.15 * std::sin(beta)};
  arm.bucketCentre = {(arm.tip[0] + px + 0.1 * std::cos(beta + 1.4)) / 2, (arm.tip[1] + py + 0.1 * std::sin(beta + 1.4)) / 2};
  bucketX = arm.tip[0];
  bucketY = arm.tip[1];
  const double ty = truckY + 0.02 * truckBounce.position;
  arm.truckTip = {truckX - 0.34, ty - 0.23};
  arm.truckGround = {ty - 0.1, sandHeight(truckX - 0.37)};
}

}  // namespace lum
